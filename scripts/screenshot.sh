#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/screenshot.png: the real Kladdo window under a virtual X server
# with openbox, showing the sample birthday list that its help menu writes;
# with --rechner docs/rechner.png: the adding calculator over the sample
# amounts after 13 presses of "+" (the manual's worked example).
#   scripts/screenshot.sh [--rechner] [path of a built kladdo] [output.png]
# Without a path it builds build/src/app/kladdo first.
# Needs: scripts/install-e2e-deps.sh --screenshot
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

shot_kind=geburtstage
if [ "${1:-}" = "--rechner" ]; then
  shot_kind=rechner
  shift
fi
exe=${1:-}
out=${2:-$repo/docs/$([ "$shot_kind" = rechner ] && echo rechner || echo screenshot).png}
case "$out" in /*) ;; *) out=$repo/$out ;; esac

missing=()
for tool in Xvfb openbox xdotool wmctrl xwininfo import; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "screenshot: not installed: ${missing[*]}; run scripts/install-e2e-deps.sh --screenshot" >&2
  exit 1
fi

if [ -z "$exe" ]; then
  ./scripts/install-deps.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target kladdo
  exe=build/src/app/kladdo
fi
[ -x "$exe" ] || { echo "screenshot: no program at $exe" >&2; exit 1; }

# shellcheck source=x11-session.sh
. scripts/x11-session.sh
x11_session_begin shot "$exe"
unset LC_ALL
die() {
  echo "screenshot: $1" >&2
  [ -f "$tmp/kladdo.log" ] && cat "$tmp/kladdo.log" >&2
  exit 1
}
x11_start_desktop || die "the virtual desktop did not start"

# A German desktop: the caption's weekday in German.
(cd "$tmp/app" && LANG=de_DE.UTF-8 LANGUAGE=de exec ./kladdo) >"$tmp/kladdo.log" 2>&1 &
kladdo_pid=$!
pids+=("$kladdo_pid")

windows_of_kladdo() { wmctrl -lp | awk -v p="$kladdo_pid" '$3 == p { print $1 }'; }
main_window=
has_window() {
  main_window=$(windows_of_kladdo | head -n1)
  [ -n "$main_window" ] && xwininfo -id "$main_window" | grep -q IsViewable
}
wait_until 30 has_window || die "Kladdo showed no window"

# Viewable override-redirect windows (the popup menu).
popup_open() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
    xwininfo -id "$w" -all 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
    xwininfo -id "$w" | grep -q IsViewable || continue
    xprop -id "$w" WM_CLASS 2>/dev/null | grep -q '"kladdo"' && return 0
  done
  return 1
}
# A message box of Kladdo: any of its windows but the main one.
dialog=
dialog_open() {
  dialog=$(windows_of_kladdo | grep -vx "$main_window" | head -n1)
  [ -n "$dialog" ]
}
no_dialog() { ! dialog_open; }

close_boxes() { # closes $1 message boxes in a row
  local box
  for box in $(seq "$1"); do
    wait_until 10 dialog_open || die "message box $box did not appear"
    wmctrl -ic "$dialog"
    wait_until 10 no_dialog || die "message box $box did not close"
  done
}

wmctrl -ia "$main_window"
xdotool mousemove --window "$main_window" 367 10 click 1
wait_until 10 popup_open || die "the help menu did not open"
if [ "$shot_kind" = geburtstage ]; then
  # Help button "?" (left 352, 30 wide), then "Beispiel Geburtstagskalender",
  # the fourth entry of the help menu. Two message boxes follow: which sheet
  # gets the sample, then the reminder report.
  xdotool key Down Down Down Down Return
  close_boxes 2
  sample_saved() { grep -qa '[0-9][0-9]\.[0-9][0-9]\.' "$data"/0*.txt "$data"/10.txt 2>/dev/null; }
  wait_until 10 sample_saved || die "no sheet holds the sample birthday list"
else
  # "Beispiel aufaddieren", the fifth entry; two boxes: the free sheet and the hint.
  xdotool key Down Down Down Down Down Return
  close_boxes 2
  sample_saved() { grep -qa 'Zwischensumme' "$data"/0*.txt "$data"/10.txt 2>/dev/null; }
  wait_until 10 sample_saved || die "no sheet holds the sample amounts"
  # The caret in front of "356,06" on the third line, then 13 presses of "+",
  # the button at the calculator's top left (it keeps 18 pixels to the right edge).
  wmctrl -ia "$main_window"
  xdotool key ctrl+Home Down Down End Left Left Left Left Left Left
  width=$(xwininfo -id "$main_window" | awk '/^ +Width:/ { print $2 }')
  plus_x=$((width - 18 - 346 + 21))
  plus_y=$((24 + 8 + 12))
  for _ in $(seq 13); do
    xdotool mousemove --window "$main_window" "$plus_x" "$plus_y" click 1
    sleep 0.2
  done
fi

# The pointer off the window (no hover highlight), then the frame with its title bar.
xdotool mousemove 1270 1010
frame=$(xwininfo -id "$main_window" -tree | awk '/Parent window id/ { print $4 }')
# The window has settled once two pictures in a row are the same.
shot() { import -window "$frame" "png:$1" 2>/dev/null; }
stable() {
  shot "$tmp/b.png"
  if [ -f "$tmp/a.png" ] && cmp -s "$tmp/a.png" "$tmp/b.png"; then return 0; fi
  mv "$tmp/b.png" "$tmp/a.png"
  return 1
}
wait_until 10 stable || echo "screenshot: the window kept changing; taking the last picture" >&2
mkdir -p "$(dirname "$out")"
cp "$tmp/b.png" "$out" 2>/dev/null || cp "$tmp/a.png" "$out"
echo "screenshot: wrote $out ($(identify -format '%wx%h' "$out" 2>/dev/null))"
