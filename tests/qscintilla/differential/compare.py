#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the harness built against Kladdo's QScintilla and the one built against
Debian's stock library, and compares what they print, case by case.

Where the stock library is right the two must agree: every character's x and
y, every hit test, the picture to the pixel (a line of over 4,000 bytes in a
proportional face: x to a pixel, see below). Where it is known to be wrong the
built one must be right instead:
  - a line of right-to-left words only: stock draws nothing; ours draws it;
  - the caret and the hit test in a line with right-to-left words: stock puts
    them where the characters would stand read from left to right; ours
    where Qt's own text layout puts them (the harness prints what it says,
    "qtpos" and "qthit", for the first line), to a pixel. The selection
    follows the characters, so its picture differs from stock's there too;
  - past x = 262,144 stock loses pixels (its positions are floats); ours stays
    exact: a text that repeats every 10 characters moves on by the same width
    every 10 characters.
usage: compare.py HARNESS_BUILT HARNESS_STOCK"""
import os
import subprocess
import sys

STOCK_EXACT_BELOW = 262144
RIGHT_TO_LEFT_ONLY = "right to left only"
VERY_LONG = "very long line"


def run(harness):
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    out = subprocess.run([harness], env=env, capture_output=True, text=True, check=True).stdout
    cases, current = {}, None
    for line in out.splitlines():
        kind, _, rest = line.partition(" ")
        if kind == "case":
            current = cases.setdefault(rest, {"pos": {}, "hit": {}, "picture": None, "selected": None,
                                              "qtpos": {}, "qthit": {}})
        elif kind == "pos":
            pos, x, y = map(int, rest.split())
            current["pos"][pos] = (x, y)
        elif kind == "hit":
            x, pos = map(int, rest.split())
            current["hit"][x] = pos
        elif kind in ("qtpos", "qthit"):
            key, value = map(int, rest.split())
            current[kind][key] = value
        elif kind in ("picture", "selected"):
            digest, dark = rest.split()
            current[kind] = (digest, int(dark))
    return cases


def main():
    built, stock = run(sys.argv[1]), run(sys.argv[2])
    problems, agreed, mended = [], 0, 0
    if set(built) != set(stock) or not built:
        problems.append("the two harnesses have different corpora")
    for name in sorted(built):
        b, s = built[name], stock.get(name)
        if s is None:
            continue
        if b["qtpos"]:
            # The first line against Qt's own layout: caret and hits.
            first = [p for p in b["qtpos"] if b["pos"].get(p, (0, 1))[1] == b["pos"][0][1]]
            off = [p for p in first if abs(b["pos"][p][0] - b["qtpos"][p]) > 1]
            if off:
                p = off[0]
                problems.append(f"{name}: the caret stands apart from Qt's at {len(off)} positions, "
                                f"first {p}: {b['pos'][p][0]} vs {b['qtpos'][p]}")
            hits = [x for x in b["qthit"] if b["hit"].get(x) != b["qthit"][x]]
            if hits:
                problems.append(f"{name}: hit test apart from Qt's at x {hits[:5]}")
            stock_off = (any(abs(s["pos"][p][0] - b["qtpos"][p]) > 1 for p in first if p in s["pos"]) or
                         any(s["hit"].get(x) != b["qthit"][x] for x in b["qthit"]))
            if stock_off:
                mended += 1
                if name.endswith(RIGHT_TO_LEFT_ONLY):
                    if b["picture"][1] == 0:
                        problems.append(f"{name}: nothing drawn")
                elif b["picture"] != s["picture"]:
                    problems.append(f"{name}: the picture differs ({b['picture'][1]} vs {s['picture'][1]} dark pixels)")
                continue
        if name.endswith(RIGHT_TO_LEFT_ONLY):
            if s["picture"][1] == 0:
                mended += 1
            if b["picture"][1] == 0:
                problems.append(f"{name}: nothing drawn")
            continue
        if name.endswith(VERY_LONG):
            exact = {p: xy for p, xy in s["pos"].items() if xy[0] < STOCK_EXACT_BELOW}
            wrong = [p for p in exact if b["pos"].get(p) != exact[p]]
            if wrong:
                problems.append(f"{name}: x differs below {STOCK_EXACT_BELOW} at {wrong[:5]}")
            # Every 10 characters the same width: x grows in a straight line,
            # to the pixel it is rounded to.
            ends = sorted(p for p in b["pos"] if p % 1000 == 0)
            if len(ends) < 2:
                problems.append(f"{name}: too short for the test")
                continue
            x0, last = b["pos"][0][0], ends[-1]
            slope = (b["pos"][last][0] - x0) / last
            off = [p for p in ends if abs(b["pos"][p][0] - (x0 + slope * p)) > 1]
            if off:
                problems.append(f"{name}: not exact far out, at {off[:5]}")
            if any(s["pos"][p] != b["pos"][p] for p in s["pos"] if p not in exact):
                mended += 1
            agreed += 1
            continue
        # Kladdo draws with a fixed-pitch face. In a proportional one a line of
        # over 4,000 bytes is measured in pieces, and the kerning across a
        # piece's edge is lost: a pixel at most, and only from there on.
        tolerance = 1 if name.startswith("Liberation Sans") and max(s["pos"]) > 4000 else 0
        differ = [p for p in s["pos"]
                  if p not in b["pos"] or b["pos"][p][1] != s["pos"][p][1]
                  or abs(b["pos"][p][0] - s["pos"][p][0]) > tolerance]
        if differ:
            p = differ[0]
            problems.append(f"{name}: x,y of {len(differ)} positions differ, first {p}: {b['pos'].get(p)} vs stock {s['pos'][p]}")
        hits = [x for x in s["hit"] if b["hit"].get(x) != s["hit"][x]]
        if hits:
            problems.append(f"{name}: hit test differs at x {hits[:5]}")
        if b["picture"] != s["picture"]:
            problems.append(f"{name}: the picture differs ({b['picture'][1]} vs {s['picture'][1]} dark pixels)")
        if b["selected"] != s["selected"]:
            problems.append(f"{name}: the picture with a selection differs")
        if not differ and not hits and b["picture"] == s["picture"] and b["selected"] == s["selected"]:
            agreed += 1
    for p in problems:
        print("FAIL:", p)
    print(f"differential: {len(built)} cases, {agreed} as stock, {mended} where stock is wrong and ours right, "
          f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
