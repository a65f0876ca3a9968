#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How long a text saved on computer A takes to reach the Kladdo running on
# computer B through Syncthing, in three shares per round:
#   Kladdo A   from SIGTERM to A's Kladdo (it saves every sheet and ends)
#              until A's 01.txt is in place
#   Syncthing  from there until B's 01.txt is replaced
#   Kladdo B   from there until B's running Kladdo has taken the text: it keeps
#              its own text as a version first, a new a_*.txt in verlauf/
#              (it looks 300 ms after the first change of a burst)
# Two Syncthing instances on the loopback (watcher on, fsWatcherDelayS 1), each
# computer with its own home, XDG folders and host name. Every round A's
# Kladdo starts, a new text is typed at the start of sheet a, and it gets
# SIGTERM; B's Kladdo runs all along with sheet a shown and untouched. One
# warm-up round goes first and is not counted. Prints each round, then
# minimum, median and maximum per share in ms. Syncthing leaves verlauf/ out
# here: A keeps the text its save replaces as a version, and were that version
# carried over, B's Kladdo would find its own text kept already and write
# none, leaving nothing to see when it takes the new text.
#   ROUNDS=N bench/sync_latency.sh <path of the built kladdo>   (N defaults to 10)
# Without syncthing, inotifywait, unshare (or the right to use it), curl or jq
# it says so and ends with 0 (scripts/install-e2e-deps.sh --bench).
set -uo pipefail
umask 077

exe=${1:-}
if [ -z "$exe" ] || [ ! -x "$exe" ]; then
  echo "usage: ROUNDS=N $0 <path of the built kladdo> (got '${exe}')" >&2
  exit 2
fi
exe=$(readlink -f "$exe")
rounds=${ROUNDS:-10}
if ! [[ "$rounds" =~ ^[1-9][0-9]*$ ]]; then
  echo "sync_latency: ROUNDS must be a whole number above 0 (got '$rounds')" >&2
  exit 2
fi

not_measured() {
  echo "sync_latency: not measured, $1"
  exit 0
}
missing=()
for tool in syncthing inotifywait unshare hostname curl jq sha1sum; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ ${#missing[@]} -eq 0 ] || not_measured "not installed: ${missing[*]} (scripts/install-e2e-deps.sh --bench)"
# Each computer needs its own host name: Kladdo names its files after it.
unshare --uts sh -c 'hostname probe' >/dev/null 2>&1 || not_measured "unshare --uts is not permitted here"

# shellcheck source=../scripts/syncthing-pair.sh
. "$(dirname "$0")/../scripts/syncthing-pair.sh"
pair_begin latency

fail() {
  echo "sync_latency: $1" >&2
  shift
  local f
  for f in "$@"; do
    [ -s "$f" ] && { echo "--- $f" && tail -n 15 "$f"; } >&2
  done
  exit 1
}
now_us() { echo "${EPOCHREALTIME/./}"; }

# --- the two computers -----------------------------------------------------------
A=$tmp/a
B=$tmp/b
declare -A HOST=([$A]=laptop [$B]=buero)
for dir in "$A" "$B"; do
  mkdir -p "$dir"/{home,data/kladdo/datenblatt,state,cache,config,runtime,tmp,logs}
done
data_of() { echo "$1/data/kladdo/datenblatt"; }
DA=$(data_of "$A")
DB=$(data_of "$B")
# B's Kladdo keeps a version only of a text that is not blank.
printf 'Anfang\r\n' >"$DA/01.txt"
mkdir "$DA/verlauf" "$DB/verlauf"
printf '/verlauf\n' >"$DA/.stignore"
printf '/verlauf\n' >"$DB/.stignore"

# kladdo_start COMPUTER LOG [TEXT]: TEXT is typed at the start of sheet a.
kladdo_start() {
  local dir=$1 log=$2 text=${3:-}
  (
    export HOME=$dir/home XDG_DATA_HOME=$dir/data XDG_STATE_HOME=$dir/state XDG_CACHE_HOME=$dir/cache
    export XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/runtime TMPDIR=$dir/tmp
    export KLADDO_TEST_DIALOG_LOG=$log
    [ -n "$text" ] && export KLADDO_TEST_INPUT=$text
    # shellcheck disable=SC2016 # expanded by the inner shell
    exec unshare --uts sh -c 'hostname "$1" && shift && exec "$@"' sh "${HOST[$dir]}" "$exe"
  ) >>"$dir/kladdo.out" 2>&1 &
  kpid=$!
  pids+=("$kpid")
}
logged_started() { grep -qx STARTED "$1" 2>/dev/null; }
ended() { ! kill -0 "$1" 2>/dev/null; }
journal_holds() { # TEXT: the typed text has reached A's editor
  local j
  for j in "$DA"/wiederherstellung-*.journal; do
    [ -e "$j" ] && grep -qaF -- "$1" "$j" && return 0
  done
  return 1
}

# --- Syncthing -------------------------------------------------------------------
ST_SIDES=("$A" "$B")
st_folders() { # ME OTHER
  st_folder_xml kladdo "$(data_of "$1")" 3600 "$1" "$2"
}
in_sync() {
  st_side_done "$A" kladdo && st_side_done "$B" kladdo && [ "$(digest "$DA" verlauf)" = "$(digest "$DB" verlauf)" ]
}
# Between rounds both folders agree and nothing is on its way.
settle() {
  wait_until 40 in_sync || fail "the two folders were not in sync after 40 s" \
    "${ST_HOME[$A]}/syncthing.log" "${ST_HOME[$B]}/syncthing.log"
  # B's Kladdo looks 300 ms after the last change it saw.
  sleep 0.5
}

for side in "$A" "$B"; do
  ST_HOME[$side]=$side/syncthing
  st_generate "$side" "${HOST[$side]}" "$side/home"
  case $? in
  1) fail "syncthing generate failed" "${ST_HOME[$side]}/generate.log" ;;
  2) fail "syncthing gave no device ID" ;;
  esac
done
for side in "$A" "$B"; do
  st_serve "$side"
done
wait_until 60 both_connected || fail "the two Syncthing instances did not connect within 60 s" \
  "${ST_HOME[$A]}/syncthing.log" "${ST_HOME[$B]}/syncthing.log"
settle

# --- the stopwatch ---------------------------------------------------------------
# Every rename into place and every finished write in A's and B's data folders
# and in B's verlauf/, stamped as it arrives (bash's clock: no process per line).
mkfifo "$tmp/events.fifo"
inotifywait -m -e moved_to,close_write --format '%w|%e|%f' "$DA/" "$DB/" "$DB/verlauf/" \
  >"$tmp/events.fifo" 2>"$tmp/inotifywait.err" &
pids+=($!)
(while IFS= read -r line; do printf '%s|%s\n' "${EPOCHREALTIME/./}" "$line"; done) <"$tmp/events.fifo" >"$tmp/events.log" &
pids+=($!)
wait_until 10 grep -q 'Watches established' "$tmp/inotifywait.err" || fail "inotifywait did not start" "$tmp/inotifywait.err"

# The first stamp, after line MARK of the log and not before AFTER (µs), of
# 01.txt in DIR, or with "version" of a new version of sheet a.
stamp_of() { # MARK DIR AFTER [version]
  tail -n +"$(($1 + 1))" "$tmp/events.log" |
    awk -F'|' -v dir="$2/" -v after="$3" -v version="${4:-}" '
      $2 == dir && $1 >= after && (version ? $4 ~ /^a_.*[.]txt$/ : $4 == "01.txt") { print $1; exit }'
}

# --- B's Kladdo, running throughout ------------------------------------------------
kladdo_start "$B" "$B/logs/b.log"
wait_until 20 logged_started "$B/logs/b.log" || fail "B's Kladdo logged no STARTED within 20 s" "$B/kladdo.out"
settle

# --- the rounds ----------------------------------------------------------------------
s1=() s2=() s3=() total=()
odd=()
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
previous="Anfang"
for ((round = 0; round <= rounds; round++)); do
  text="Runde $round $(date +%s%N)"
  log=$A/logs/a$round.log
  kladdo_start "$A" "$log" "$text"
  apid=$kpid
  wait_until 20 logged_started "$log" || fail "A's Kladdo logged no STARTED within 20 s (round $round)" "$A/kladdo.out"
  wait_until 10 journal_holds "$text" || fail "A's typed text reached no journal within 10 s (round $round)"
  settle

  mark=$(wc -l <"$tmp/events.log")
  t0=$(now_us)
  kill -TERM "$apid"
  t1='' t2='' t3=''
  deadline=$((SECONDS + 60))
  while [ -z "$t3" ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.02
    [ -n "$t1" ] || t1=$(stamp_of "$mark" "$DA" "$t0")
    [ -n "$t1" ] && [ -z "$t2" ] && t2=$(stamp_of "$mark" "$DB" "$t1")
    [ -n "$t2" ] && t3=$(stamp_of "$mark" "$DB/verlauf" "$t2" version)
  done
  wait_until 20 ended "$apid" || fail "A's Kladdo did not end within 20 s of SIGTERM"
  wait "$apid"
  status=$?
  [ "$status" = 0 ] || odd+=("round $round: A's Kladdo ended with status $status after SIGTERM")
  if [ -z "$t3" ]; then
    if [ -z "$t1" ]; then
      missed="save on A"
    elif [ -z "$t2" ]; then
      missed="01.txt on B"
    else
      missed="new version on B"
    fi
    echo "round $round: not measured, no $missed within 60 s"
    odd+=("round $round was not measured")
    settle
    previous=$text
    continue
  fi
  # What B took is this round's text, and what it kept is the one before.
  grep -qF -- "$text" "$DB/01.txt" || odd+=("round $round: B's 01.txt lacks this round's text")
  newest=$(find "$DB/verlauf" -maxdepth 1 -name 'a_*.txt' -printf '%T@ %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-)
  if [ -z "$newest" ] || ! grep -qF -- "$previous" "$newest" || grep -qF -- "$text" "$newest"; then
    odd+=("round $round: B's newest version of sheet a is not the text it showed before")
  fi
  previous=$text
  d1=$((t1 - t0)) d2=$((t2 - t1)) d3=$((t3 - t2))
  label="round $round"
  [ "$round" = 0 ] && label="warm-up"
  echo "$label: Kladdo A $(ms $d1), Syncthing $(ms $d2), Kladdo B $(ms $d3), total $(ms $((t3 - t0))) ms"
  if [ "$round" -gt 0 ]; then
    s1+=("$d1") s2+=("$d2") s3+=("$d3") total+=("$((t3 - t0))")
  fi
  settle
done

for log in "$A"/logs/*.log "$B"/logs/*.log; do
  n=$(grep -cxE 'QUESTION|MESSAGE' "$log" 2>/dev/null)
  [ "${n:-0}" -eq 0 ] || odd+=("$(basename "$log" .log) showed $n dialogs")
done

summary() { # LABEL µs...
  local label=$1
  shift
  printf '%s\n' "$@" | sort -n | awk -v label="$label" '
    { v[NR] = $1 }
    END {
      med = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%-40s %9.1f %9.1f %9.1f\n", label, v[1] / 1000, med / 1000, v[NR] / 1000
    }'
}
echo
if [ ${#total[@]} -gt 0 ]; then
  echo "$(syncthing --version | cut -d' ' -f1-2), watcher on, fsWatcherDelayS 1; ${#total[@]} of $rounds rounds measured"
  printf '%-40s %9s %9s %9s\n' "share (ms)" min median max
  summary "Kladdo A: SIGTERM to 01.txt in place" "${s1[@]}"
  summary "Syncthing: A's 01.txt to B's 01.txt" "${s2[@]}"
  summary "Kladdo B: B's 01.txt to text taken" "${s3[@]}"
  summary "total" "${total[@]}"
else
  echo "sync_latency: no round measured"
fi
if [ ${#odd[@]} -gt 0 ]; then
  echo "notes:"
  printf '  %s\n' "${odd[@]}"
fi
[ ${#total[@]} -gt 0 ]
