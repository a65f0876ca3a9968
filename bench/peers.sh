#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kladdo beside its peers, measured black-box on a virtual X server: Kladdo,
# a bare QScintilla window (bench/peers/bare_qscintilla.cpp: a file in a plain
# QsciScintilla with a fixed-pitch font; "bare-builtin" is the same window
# linked with the QScintilla built into Kladdo), FeatherPad and Mousepad
# (Debian's light editors). Prints a Markdown table of medians (min–max) and each
# program's ratio to Kladdo. Figures only: nothing here passes or fails, and
# they depend on the machine and its load.
#
#   bench/peers.sh [--runs N] [--keys N] [--programs "kladdo bare featherpad mousepad"]
#                  [--line-timeout S] [--key-timeout S] [--shots DIR] [--figures LIST] [--keep]
#     --runs N          rounds; every round runs each figure for each program in
#                       turn (a, b, c, d, a, b, c, d, ...). Default 5.
#     --keys N          keys typed per spacing in the 50 MB figure. Default 8.
#     --programs LIST   which programs, in this order (kladdo first for ratios);
#                       bare-builtin is left out unless named.
#     --line-timeout S  how long the 20 MB line may take to be drawn. Default 60.
#     --key-timeout S   how long to wait for a typed key on the screen. Default 5.
#     --shots DIR       keep a screenshot of every measured picture there.
#     --figures LIST    which figures: start text10 text100 line20 keys50 (default all;
#                       the text figures need start, which gives the empty window).
#     --keep            keep the working folder (files, logs, raw figures).
#
# It installs what is missing (scripts/install-e2e-deps.sh --peers: Xvfb,
# openbox, FeatherPad, Mousepad, D-Bus and the X libraries of the probe),
# builds Kladdo, the bare window and the probe in build-bench/ (Release), and
# starts one Xvfb (1280x1024x24) with openbox for the whole run.
#
# Method. Every program is started and measured by bench/peers/peer_probe in
# the same way, only through the X server:
# - Each run gets a new, empty HOME (XDG_CONFIG/DATA/STATE/CACHE_HOME and
#   XDG_RUNTIME_DIR inside it), so no settings, session or notes leak between
#   runs or from the user (Kladdo built in a CMake tree keeps its notes under
#   XDG_DATA_HOME), and a D-Bus session bus of its own whose accessibility bus
#   is started before the program, as on a desktop (no screen reader runs).
#   One start of each program before the first round warms the disk cache.
#   The test file is the only argument (Kladdo shows it in sheet "a"): an
#   empty file; 10 MB, 50 MB and 100 MB of note-like lines with umlauts
#   (about 82 bytes a line, LF; 607,887 lines in 50 MB); one line of 20 MB.
# - "window mapped": from fork/exec to the MapNotify of the program's top-level
#   window (the one whose _NET_WM_PID is the program), that is when the window
#   manager has put it on the screen.
# - Pictures: the probe reads the window's pixels from the screen (an MIT-SHM
#   image of the root window over the window's rectangle, so it sees what a
#   user sees, dialogs on top included) at every X DAMAGE event of the window
#   and at least every 50 ms. The desktop behind is plain black, so a window
#   that is mapped but not drawn shows nothing that looks like text. Changes
#   in at most 4 pixel columns (a blinking caret) do not count as changes.
# - "text drawn": text is many sharp light/dark steps along pixel rows; a
#   picture holds text when it has at least 1000 such steps more than the
#   same program's empty window (the median of its "start" runs so far; one
#   screen row of glyphs gives 2000 and more). Once a picture holding text
#   has stayed unchanged for 0.5 s, the time taken is that of the earliest
#   picture since text appeared that differs from this final one in under a
#   tenth of its pixels: an info bar or status bar that changes later does
#   not move it, a scroll or a new layout does. A window that is frozen,
#   blank or half drawn is not text drawn. On timeout: "> S s".
# - Keys at the end of 50 MB: after the text is drawn, Ctrl+End, then the
#   picture settles and the process gets quiet (at most 2 % CPU over a
#   second; at most 60 s). Idle CPU is taken over as long as the first run
#   of keys lasts. Then a first key "x" (timed on its own, since a program
#   may start work of its own at the first change), quiet again, then 8 keys
#   1.3 s apart and 8 keys 2.1 s apart, through XTEST. Latency: from sending
#   the key to the first picture that differs from the one before the key
#   in more than 4 pixel columns; on timeout "> 5000 ms".
# - "CPU per key": utime+stime of the process (/proc/PID/stat) across the keys
#   of one spacing, minus its idle CPU scaled to as long, divided by the keys.
# - "peak memory": VmHWM of the process once the empty window has settled,
#   and for the 100 MB file once its text was drawn.
# Resolution: a change is seen by the screen read that follows the damage
# event announcing it; a read takes 1-3 ms on an idle X server (more while a
# program keeps it busy) and the time taken is that of the read's start, so
# a latency is good to about one read. Without damage events the 50 ms poll
# would be the limit. CPU time comes in 10 ms clock ticks: with 8 keys a CPU
# figure per key is good to about +-2.5 ms.
# Programs are closed like a user closes them (the window manager's close)
# unless text was typed (then SIGTERM, so no "save?" question waits); anything
# left is killed, and everything started and the working folder are removed
# at exit. The programs run as the calling user (as root both peers show a
# warning bar, which the empty-window baseline takes in).
set -euo pipefail
caller_dir=$PWD
cd "$(dirname "$0")/.."
repo=$PWD

runs=5
keys=8
programs="kladdo bare featherpad mousepad"
figures="start text10 text100 line20 keys50"
line_timeout=60
key_timeout=5
shots=""
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    --programs) programs=$2; shift 2 ;;
    --figures) figures=$2; shift 2 ;;
    --line-timeout) line_timeout=$2; shift 2 ;;
    --key-timeout) key_timeout=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h | --help) sed -n '3,/--keep /p' "$0"; exit 0 ;;
    *) echo "peers: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
case "$runs$keys$line_timeout$key_timeout" in
  *[!0-9]*) echo "peers: --runs, --keys, --line-timeout and --key-timeout take whole numbers" >&2; exit 2 ;;
esac
if [ "$runs" -lt 1 ] || [ "$keys" -lt 1 ]; then
  echo "peers: --runs and --keys must be at least 1" >&2
  exit 2
fi
for p in $programs; do
  case "$p" in kladdo | bare | bare-builtin | featherpad | mousepad) ;; *) echo "peers: unknown program $p" >&2; exit 2 ;; esac
done

# --- tools and builds -------------------------------------------------------------
./scripts/install-e2e-deps.sh --peers
missing=()
for tool in Xvfb openbox wmctrl dbus-daemon dbus-send featherpad mousepad cmake; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "peers: not installed: ${missing[*]} (scripts/install-e2e-deps.sh --peers installs them)" >&2
  exit 1
fi
build=$repo/build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKLADDO_BUILD_BENCH=ON -DKLADDO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target kladdo bare_qscintilla bare_builtin_qscintilla peer_probe >/dev/null
probe=$build/bench/peers/peer_probe
for f in "$probe" "$build/bench/peers/bare_qscintilla" "$build/src/app/kladdo"; do
  [ -x "$f" ] || { echo "peers: the build made no $f" >&2; exit 1; }
done

# --- the desktop --------------------------------------------------------------
# shellcheck source=scripts/x11-session.sh
. "$repo/scripts/x11-session.sh"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kladdo-peers.XXXXXX")
probe_pid=""
# The probe leads a process group of its own with everything it started.
end_probe_group() { kill -KILL -- "-$1" 2>/dev/null || true; }
finish() {
  # A process ended by a signal makes `wait` fail: nothing here may stop the cleanup.
  set +e
  if [ -n "$probe_pid" ]; then
    kill "$probe_pid" 2>/dev/null && wait "$probe_pid" 2>/dev/null
    end_probe_group "$probe_pid"
  fi
  if [ "$keep" = 1 ]; then
    echo "working folder kept: $tmp" >&2
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null && wait "${pids[i]}" 2>/dev/null; done
  else
    x11_cleanup
  fi
}
trap finish EXIT
trap 'exit 130' INT TERM HUP
unset WAYLAND_DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS XDG_SESSION_TYPE XDG_CURRENT_DESKTOP \
  DESKTOP_SESSION QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
  GTK_THEME GTK_MODULES GDK_SCALE GDK_BACKEND
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
# openbox gets a home of its own, outside the programs' homes.
export HOME=$tmp/desktop-home XDG_CONFIG_HOME=$tmp/desktop-home/.config XDG_RUNTIME_DIR=$tmp/desktop-runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
x11_start_desktop || { echo "peers: the virtual desktop did not start" >&2; exit 1; }
mkdir -p "$tmp/files" "$tmp/logs"
if [ -n "$shots" ]; then
  case "$shots" in /*) ;; *) shots=$caller_dir/$shots ;; esac
  mkdir -p "$shots"
fi

# --- the files ----------------------------------------------------------------
# Note-like lines of varying length with umlauts; the same every time.
notes() { # BYTES
  awk -v bytes="$1" 'BEGIN {
    split("Einkauf: Äpfel, Birnen, Öl und Käse|Anruf bei Frau Müller wegen der Überweisung|Termin beim Zahnarzt, Donnerstag 14:30|Geburtstag von Jürgen, Geschenk besorgen|Straße 12, 3. Stock, Klingel „Schäfer“|Rechnung 2024-117 über 349,90 € prüfen|TODO: Gießkanne, Blumenerde, Übertopf|Zugfahrt München – Köln, Platz 45, Wagen 7", w, "|")
    n = 0; size = 0
    while (size < bytes) {
      n++
      line = sprintf("%05d %s", n, w[(n % 8) + 1])
      if (n % 3 == 0) line = line " – " w[((n * 7) % 8) + 1]
      if (n % 5 == 0) line = line "; " w[((n * 3) % 8) + 1] " " w[((n * 5) % 8) + 1]
      print line
      size += length(line) + 1
    }
  }'
}
one_line() { # BYTES
  awk -v bytes="$1" 'BEGIN {
    s = "Überweisung an Müller über 12,50 € für Äpfel, Öl und Süßes; "
    while (length(t) < 4096) t = t s
    for (size = 0; size < bytes; size += length(t)) printf "%s", t
    printf "\n"
  }'
}
: >"$tmp/files/empty.txt"
# In the C locale awk counts bytes.
wants() { case " $figures " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
if wants text10; then LC_ALL=C notes 10000000 >"$tmp/files/notes-10mb.txt"; fi
if wants line20; then LC_ALL=C one_line 20000000 >"$tmp/files/line-20mb.txt"; fi
if wants keys50; then LC_ALL=C notes 50000000 >"$tmp/files/notes-50mb.txt"; fi
if wants text100; then LC_ALL=C notes 100000000 >"$tmp/files/notes-100mb.txt"; fi

# --- one run ------------------------------------------------------------------
command_of() { # PROGRAM
  case "$1" in
    kladdo) echo "$build/src/app/kladdo" ;;
    bare) echo "$build/bench/peers/bare_qscintilla" ;;
    bare-builtin) echo "$build/bench/peers/bare_builtin_qscintilla" ;;
    featherpad) command -v featherpad ;;
    mousepad) command -v mousepad ;;
  esac
}
name_of() {
  case "$1" in kladdo) echo Kladdo ;; bare) echo "bare QScintilla window" ;; bare-builtin) echo "bare window, Kladdo's QScintilla" ;; featherpad) echo FeatherPad ;; mousepad) echo Mousepad ;; esac
}

results=$tmp/results.tsv
: >"$results"
record() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$results"; }

# Baseline of light/dark steps of a program's empty window: median of its
# start runs so far; nothing before one succeeded.
baseline() {
  awk -F'\t' -v p="$1" '$1 == p && $2 == "start.edges" { print $3 }' "$results" | sort -n |
    awk '{ a[NR] = $1 } END { if (NR) print a[int((NR + 1) / 2)] }'
}
# Runs a text figure only once the program's empty window gave a baseline:
# without it a toolbar could pass for text.
run_text_probe() { # PROGRAM ROUND FIGURE PROBE-ARGS... -- FILE
  local b
  b=$(baseline "$1")
  if [ -z "$b" ]; then
    echo "  $(name_of "$1"), $3, round $2: skipped, no empty window measured yet" >&2
    return
  fi
  run_probe "$@" --baseline "$b"
}

run_probe() { # PROGRAM ROUND FIGURE PROBE-ARGS... -- FILE [MORE PROBE-ARGS...]
  local prog=$1 round=$2 figure=$3
  shift 3
  local args=() file
  while [ "$1" != "--" ]; do args+=("$1"); shift; done
  file=$2
  shift 2
  args+=("$@")
  local run=$tmp/run
  rm -rf "$run"
  mkdir -p "$run/home" "$run/runtime"
  chmod 700 "$run/runtime"
  local shot=()
  [ -z "$shots" ] || shot=(--shot "$shots/$figure-$prog-$round.png")
  local out=$tmp/logs/$figure-$prog-$round.out
  (
    export HOME=$run/home XDG_CONFIG_HOME=$run/home/.config XDG_DATA_HOME=$run/home/.local/share \
      XDG_STATE_HOME=$run/home/.local/state XDG_CACHE_HOME=$run/home/.cache XDG_RUNTIME_DIR=$run/runtime
    cd "$run/home"
    exec "$probe" "${args[@]}" "${shot[@]}" --log "$tmp/logs/$figure-$prog-$round.log" -- \
      "$(command_of "$prog")" "$file"
  ) >"$out" 2>>"$tmp/logs/$figure-$prog-$round.log" &
  probe_pid=$!
  local rc=0
  wait "$probe_pid" || rc=$?
  # Should the probe itself have failed, nothing it started stays behind.
  end_probe_group "$probe_pid"
  probe_pid=""
  if [ "$rc" -ne 0 ] || grep -q '^error=' "$out"; then
    echo "  $(name_of "$prog"), $figure, round $round: $(sed -n 's/^error=//p' "$out" | head -1) (exit $rc; log $tmp/logs/$figure-$prog-$round.log)" >&2
  fi
  local key value
  while IFS='=' read -r key value; do
    case "$key" in
      map_ms | peak_kib | text_ms | edges | first_key_ms) record "$prog" "$figure.$key" "$value" ;;
      k[0-9]_latency_ms) tr ',' '\n' <<<"$value" | while read -r v; do record "$prog" "$figure.$key" "$v"; done ;;
      k[0-9]_cpu_per_key_ms) record "$prog" "$figure.$key" "$value" ;;
    esac
  done <"$out"
  rm -rf "$run"
}

echo "peers: $runs rounds of ${programs// /, } on $DISPLAY; the files are in $tmp/files" >&2
# One start of each before measuring, so none of them pays alone for a cold disk cache.
for p in $programs; do run_probe "$p" 0 warmup --mode start -- "$tmp/files/empty.txt"; done
for ((round = 1; round <= runs; round++)); do
  echo "round $round of $runs: $(cut -d' ' -f1-3 /proc/loadavg) load" >&2
  if wants start; then
    for p in $programs; do
      run_probe "$p" "$round" start --mode start -- "$tmp/files/empty.txt"
    done
  fi
  if wants text10; then
    for p in $programs; do
      run_text_probe "$p" "$round" text10 --mode text --timeout 60 -- "$tmp/files/notes-10mb.txt"
    done
  fi
  if wants text100; then
    for p in $programs; do
      run_text_probe "$p" "$round" text100 --mode text --timeout 60 -- "$tmp/files/notes-100mb.txt"
    done
  fi
  if wants line20; then
    for p in $programs; do
      run_text_probe "$p" "$round" line20 --mode text --timeout "$line_timeout" -- "$tmp/files/line-20mb.txt"
    done
  fi
  if wants keys50; then
    for p in $programs; do
      run_text_probe "$p" "$round" keys50 --mode keys --timeout 120 --keys "$keys" --spacing 1.3,2.1 \
        --key-timeout "$key_timeout" -- "$tmp/files/notes-50mb.txt"
    done
  fi
done

# --- the table ----------------------------------------------------------------
# Values of one program and figure; "timeout" sorts last.
values() { awk -F'\t' -v p="$1" -v m="$2" '$1 == p && $2 == m { print ($3 == "timeout" ? 1e15 : $3) }' "$results" | sort -g; }
# "median min max count above", or nothing; above=1: the median lies between
# a figure and a timeout, and the median given is the least it can be.
stats() { # PROGRAM METRIC [LIMIT-IN-RAW-UNITS]
  values "$1" "$2" | awk -v limit="${3:-0}" '{ a[NR] = $1 } END {
    if (!NR) exit
    above = 0
    if (NR % 2) m = a[(NR + 1) / 2]
    else if (a[NR / 2 + 1] >= 1e15 && a[NR / 2] < 1e15) { m = (a[NR / 2] + limit) / 2; above = 1 }
    else m = (a[NR / 2] + a[NR / 2 + 1]) / 2
    printf "%s %s %s %d %d\n", m, a[1], a[NR], NR, above }'
}
# One cell: median (min–max) in UNIT, with the ratio to Kladdo's median.
cell() { # PROGRAM METRIC UNIT SCALE DECIMALS LIMIT
  local s k
  s=$(stats "$1" "$2" "$(awk -v l="${6:-0}" -v s="$4" 'BEGIN { print l * s }')")
  [ -n "$s" ] || { echo "—"; return; }
  k=$(stats kladdo "$2" "$(awk -v l="${6:-0}" -v s="$4" 'BEGIN { print l * s }')" | cut -d' ' -f1)
  awk -v s="$s" -v k="${k:-}" -v unit="$3" -v scale="$4" -v dec="$5" -v limit="$6" -v self="$([ "$1" = kladdo ] && echo 1)" '
  function ratio(r,   a) {
    a = r < 0 ? -r : r
    return sprintf(a >= 10 ? "%.0f×" : a >= 1 ? "%.1f×" : a >= 0.01 ? "%.2f×" : "%.3f×", r)
  }
  BEGIN {
    split(s, v, " ")
    f = "%." dec "f"
    for (i = 1; i <= 3; i++) {
      t[i] = (v[i] >= 1e15) ? "> " limit : sprintf(f, v[i] / scale)
      if (t[i] ~ /^-0(\.0*)?$/) t[i] = substr(t[i], 2)
    }
    if (v[5]) t[1] = "> " t[1]
    out = (t[2] == t[3]) ? t[1] " " unit : t[1] " " unit " (" t[2] "–" t[3] ")"
    if (v[1] >= 1e15) out = "> " limit " " unit
    if (!self && k != "" && k > 0 && k < 1e15 && v[1] < 1e15) out = out ", " (v[5] ? "> " : "") ratio(v[1] / k)
    else if (!self && k != "" && k >= 1e15 && v[1] < 1e15) out = out ", < " ratio(v[1] / (limit * scale))
    print out
  }'
}
row() { # LABEL METRIC UNIT SCALE DECIMALS LIMIT
  local line="| $1 |" p
  for p in $programs; do line+=" $(cell "$p" "$2" "$3" "$4" "$5" "$6") |"; done
  echo "$line"
}

version_of() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo "?"; }
header="| figure |"
rule="|---|"
for p in $programs; do header+=" $(name_of "$p") |"; rule+="---|"; done
{
  echo
  echo "Kladdo $(git -C "$repo" describe --always --dirty 2>/dev/null || echo '?'), FeatherPad $(version_of featherpad)," \
    "Mousepad $(version_of mousepad), Qt $(version_of libqt6core6), QScintilla $(version_of libqscintilla2-qt6-15) (Debian's library in the bare window, Kladdo's own patched build of it in Kladdo);" \
    "$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores; Xvfb 1280x1024 with openbox;" \
    "interleaved rounds: $runs, keys per spacing and round: $keys; load average at the end $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "Medians (min–max) and the ratio to Kladdo's median; latency over all keys of all rounds."
  echo
  echo "$header"
  echo "$rule"
  row "start to window mapped, empty" start.map_ms ms 1 0 ""
  row "peak memory, empty" start.peak_kib MiB 1024 0 ""
  row "10 MB file: text drawn" text10.text_ms s 1000 2 60
  row "100 MB file: text drawn" text100.text_ms s 1000 2 60
  row "same, peak memory" text100.peak_kib MiB 1024 0 ""
  row "one 20 MB line: text drawn" line20.text_ms s 1000 2 "$line_timeout"
  row "first key typed at the end of 50 MB: latency" keys50.first_key_ms ms 1 0 "$((key_timeout * 1000))"
  row "key at the end of 50 MB, typed 1.3 s apart: latency" keys50.k1_latency_ms ms 1 0 "$((key_timeout * 1000))"
  row "same, typed 2.1 s apart" keys50.k2_latency_ms ms 1 0 "$((key_timeout * 1000))"
  row "CPU per key at the end of 50 MB, 1.3 s apart" keys50.k1_cpu_per_key_ms ms 1 1 ""
  row "same, 2.1 s apart" keys50.k2_cpu_per_key_ms ms 1 1 ""
  echo
} | tee "$tmp/table.md"
if [ "$keep" = 1 ]; then echo "raw figures: $results" >&2; fi
