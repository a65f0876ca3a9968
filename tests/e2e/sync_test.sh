#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two computers, "laptop" and "buero", share one data folder through a real
# sync tool: two Syncthing instances talking over the loopback, and unison run
# as a sync step between actions. Each computer is Kladdo with its own home,
# XDG folders and host name (a UTS namespace), driven by its test hooks: typed
# text, SIGTERM to save and close, kill -9 to crash, dialogs written to a log
# and answered "Ja". After every case both computers must hold every typed
# text in sheet a or among its versions, no question may have been asked that
# a single computer would not ask, and no journal may have been taken away.
#   tests/e2e/sync_test.sh <path of the built kladdo>
# Without unshare (or the right to use it), curl, jq or both sync tools it
# says so and is skipped; without one sync tool only its cases are skipped
# (scripts/install-e2e-deps.sh installs them all).
set -uo pipefail
umask 077

skip_all() {
  echo "skipped: $1"
  echo "sync: 0 passed, 0 failed, 1 skipped ($1)"
  exit 0
}

exe=${1:-}
if [ -z "$exe" ] || [ ! -x "$exe" ]; then
  echo "usage: $0 <path of the built kladdo> (got '${exe}')"
  echo "sync: 0 passed, 1 failed, 0 skipped"
  exit 1
fi
exe=$(readlink -f "$exe")

missing=()
for tool in unshare hostname curl jq find sha1sum; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ ${#missing[@]} -eq 0 ] || skip_all "not installed: ${missing[*]}"
have_syncthing=0
have_unison=0
command -v syncthing >/dev/null 2>&1 && have_syncthing=1
command -v unison >/dev/null 2>&1 && have_unison=1
[ $((have_syncthing + have_unison)) -gt 0 ] || skip_all "syncthing and unison not installed"
# Each computer needs its own host name: Kladdo names its files after it.
unshare --uts sh -c 'hostname probe' >/dev/null 2>&1 || skip_all "unshare --uts not permitted here"

# shellcheck source=../../scripts/syncthing-pair.sh
. "$(dirname "$0")/../../scripts/syncthing-pair.sh"
pair_begin sync

started_at=$SECONDS
passed=0
failed=0
skipped=0
row_failed=0
why=

# check DESCRIPTION COMMAND...: COMMAND may set $why to say what it saw.
check() {
  local what=$1
  shift
  why=
  if "$@"; then
    echo "ok - $what"
    passed=$((passed + 1))
  else
    echo "not ok - $what"
    [ -n "$why" ] && printf '%s\n' "$why" | sed 's/^/#   /'
    failed=$((failed + 1))
    row_failed=1
  fi
}
skip_check() {
  echo "ok - $1 # SKIP $2"
  skipped=$((skipped + 1))
}

# --- computers and Kladdo runs ------------------------------------------------------
# A computer is a folder: host name, home, XDG folders and one dialog log per run.
declare -A KPID KLOG KDIR KINPUT KSTATUS

new_computer() { # folder host
  mkdir -p "$1"/{home,data/kladdo/datenblatt,state,cache,config,runtime,tmp,logs}
  printf '%s\n' "$2" >"$1/host"
}
host_of() { cat "$1/host"; }
data_of() { echo "$1/data/kladdo/datenblatt"; }

problems=()
never_started=0
problem() { problems+=("$1"); }

# kladdo_start RUN COMPUTER [TEXT]: TEXT is typed at the start of sheet a;
# questions are answered "Ja".
kladdo_start() {
  local run=$1 dir=$2 text=${3:-}
  KDIR[$run]=$dir
  KLOG[$run]=$dir/logs/$run.log
  KINPUT[$run]=$text
  KSTATUS[$run]=running
  (
    export HOME=$dir/home XDG_DATA_HOME=$dir/data XDG_STATE_HOME=$dir/state XDG_CACHE_HOME=$dir/cache
    export XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/runtime TMPDIR=$dir/tmp
    export KLADDO_TEST_DIALOG_LOG=${KLOG[$run]}
    [ -n "$text" ] && export KLADDO_TEST_INPUT=$text
    # shellcheck disable=SC2016 # expanded by the inner shell
    exec unshare --uts sh -c 'hostname "$1" && shift && exec "$@"' sh "$(host_of "$dir")" "$exe"
  ) >>"$dir/kladdo.out" 2>&1 &
  KPID[$run]=$!
  pids+=($!)
}
logged_started() { grep -qx STARTED "${KLOG[$1]}" 2>/dev/null; }
running() { kill -0 "${KPID[$1]}" 2>/dev/null; }
gone() { ! running "$1"; }
# The typed text has reached the editor once a journal in the data folder holds it.
journal_holds() {
  local j
  for j in "$(data_of "${KDIR[$1]}")"/wiederherstellung-*.journal; do
    [ -e "$j" ] && grep -qaF -- "${KINPUT[$1]}" "$j" && return 0
  done
  return 1
}
# Waits for STARTED and, when text was typed, for the journal to hold it.
kladdo_up() {
  local run=$1
  if ! wait_until 20 logged_started "$run"; then
    problem "$run ($(host_of "${KDIR[$run]}")) logged no STARTED within 20 s$(running "$run" || echo ' and ended')"
    never_started=$((never_started + 1))
    kill_quietly "$run"
    KSTATUS[$run]=killed
    return 1
  fi
  if [ -n "${KINPUT[$run]}" ] && ! wait_until 10 journal_holds "$run"; then
    echo "# note: no journal of $run holds its typed text after 10 s"
  fi
  return 0
}
# SIGTERM saves every sheet and ends with 0.
kladdo_stop() {
  local run
  for run in "$@"; do
    [ "${KSTATUS[$run]}" = running ] && kill -TERM "${KPID[$run]}" 2>/dev/null
  done
  for run in "$@"; do
    [ "${KSTATUS[$run]}" = running ] || continue
    if wait_until 20 gone "$run"; then
      wait "${KPID[$run]}" 2>/dev/null
      KSTATUS[$run]=$?
      [ "${KSTATUS[$run]}" = 0 ] || problem "$run ended with status ${KSTATUS[$run]} after SIGTERM"
    else
      problem "$run did not end within 20 s of SIGTERM"
      kill_quietly "$run"
      KSTATUS[$run]=killed
    fi
  done
}
# bash reports a job killed by a signal on its standard error: not here.
kill_quietly() {
  {
    kill -9 "${KPID[$1]}"
    wait_until 10 gone "$1"
    wait "${KPID[$1]}"
  } 2>/dev/null
}
kladdo_crash() {
  kill_quietly "$1"
  KSTATUS[$1]=crashed
}
# Starts, waits until it is up, closes.
kladdo_once() { # RUN COMPUTER [TEXT]
  kladdo_start "$@"
  kladdo_up "$1"
  kladdo_stop "$1"
}

# Dialog log blocks of one kind, one block a line (lines joined by " | ").
blocks() { # KIND LOG...
  local kind=$1
  shift
  awk -v k="$kind" '
    $0 == k && !inside { inside = 1; text = ""; next }
    inside && $0 == "----" { print text; inside = 0; next }
    inside { text = (text == "" ? $0 : text " | " $0) }' "$@" 2>/dev/null
}
logs_of() { compgen -G "$1/logs/*.log"; }

# --- what a case leaves behind ----------------------------------------------------
version_holds() { # COMPUTER TEXT: a version of sheet a holds TEXT
  local data
  data=$(data_of "$1")
  compgen -G "$data/verlauf/a_*.txt" >/dev/null && grep -qlF -- "$2" "$data"/verlauf/a_*.txt
}
sheet_or_version_holds() { # COMPUTER TEXT
  grep -qF -- "$2" "$(data_of "$1")/01.txt" 2>/dev/null || version_holds "$1" "$2"
}
sheet_conflict_copies() { # COMPUTER
  find "$(data_of "$1")" -maxdepth 1 -name '[01][0-9].sync-conflict-*' -printf '%f\n' 2>/dev/null
}
listing() { # COMPUTER: every file of the data folder with its size
  (cd "$(data_of "$1")" && find . -path ./.stfolder -prune -o -type f -printf '%P (%s bytes)\n' | sort)
}
versions_of() { # COMPUTER: the file names in verlauf/ on one line
  find "$(data_of "$1")/verlauf" -maxdepth 1 -type f -printf '%f ' 2>/dev/null
}
sheet_a() { # COMPUTER: sheet a as one line
  tr -d '\r' <"$(data_of "$1")/01.txt" 2>/dev/null | tr '\n' '|' | cut -c1-300
}

texts_survive() { # TEXT COMPUTER...
  local text=$1 dir missing_on=()
  shift
  for dir in "$@"; do
    sheet_or_version_holds "$dir" "$text" || missing_on+=("$(host_of "$dir")")
  done
  [ ${#missing_on[@]} -eq 0 ] && return 0
  why="missing on ${missing_on[*]}"
  for dir in "$@"; do
    why+=$'\n'"$(host_of "$dir") sheet a: '$(sheet_a "$dir")'"
    why+=$'\n'"$(host_of "$dir") versions: $(versions_of "$dir")"
  done
  return 1
}

# No question, except in the one run that may ask once (the recovery question).
no_questions() { # ALLOWED_RUN COMPUTER...
  local allowed=$1 dir log run n bad=()
  shift
  for dir in "$@"; do
    for log in $(logs_of "$dir"); do
      run=$(basename "$log" .log)
      n=$(grep -cx QUESTION "$log")
      if [ "$run" = "$allowed" ]; then
        [ "$n" -le 1 ] && continue
      elif [ "$n" -eq 0 ]; then
        continue
      fi
      bad+=("$run on $(host_of "$dir"): $(blocks QUESTION "$log" | head -n3 | cut -c1-300)")
    done
  done
  [ ${#bad[@]} -eq 0 ] && return 0
  why=$(printf '%s\n' "${bad[@]}")
  return 1
}

no_problems() {
  [ ${#problems[@]} -eq 0 ] && return 0
  why=$(printf '%s\n' "${problems[@]}")
  return 1
}

no_sheet_conflict_copies() { # COMPUTER...
  local dir f left=()
  for dir in "$@"; do
    while IFS= read -r f; do
      [ -n "$f" ] && left+=("$(host_of "$dir"): $f")
    done < <(sheet_conflict_copies "$dir")
  done
  [ ${#left[@]} -eq 0 ] && return 0
  why=$(printf '%s\n' "${left[@]}")
  return 1
}

# The user hears of the conflict copy of sheet a, and no run tells it twice.
conflict_told() { # COMPUTER...
  local dir log told=0 n twice=()
  for dir in "$@"; do
    for log in $(logs_of "$dir"); do
      n=$(blocks MESSAGE "$log" | grep -F 'Datenblatt "a"' | grep -cF 'Frühere Fassungen')
      told=$((told + n))
      [ "$n" -gt 1 ] && twice+=("$(basename "$log" .log) told it $n times")
    done
  done
  if [ "$told" -ge 1 ] && [ ${#twice[@]} -eq 0 ]; then
    return 0
  fi
  why="messages naming sheet a and \"Frühere Fassungen\": $told ${twice[*]}"
  for dir in "$@"; do
    for log in $(logs_of "$dir"); do
      while IFS= read -r b; do
        why+=$'\n'"$(basename "$log" .log): MESSAGE $(printf '%s' "$b" | cut -c1-300)"
      done < <(blocks MESSAGE "$log")
    done
  done
  return 1
}

files_exist() { # COMPUTER FILE...: the files are still in the computer's data folder
  local dir=$1 f gone_files=()
  shift
  [ $# -gt 0 ] || { why="no file to look for"; return 1; }
  for f in "$@"; do
    [ -e "$(data_of "$dir")/$f" ] || gone_files+=("$f")
  done
  [ ${#gone_files[@]} -eq 0 ] && return 0
  why="gone from $(host_of "$dir"): ${gone_files[*]}"$'\n'"$(listing "$dir")"
  return 1
}
own_journals() { # COMPUTER: its crash journals, by the computer's name in the file name
  find "$(data_of "$1")" -maxdepth 1 -name "wiederherstellung-*@$(host_of "$1")*.journal" -printf '%f\n' | sort
}

# Kladdo puts what it recovers below a sheet another program changed meanwhile.
recovered_below() { # COMPUTER FIRST_TEXT RECOVERED_TEXT
  local sheet
  sheet=$(tr -d '\r\n' <"$(data_of "$1")/01.txt" 2>/dev/null)
  [[ "$sheet" == *"$2"*"$3"* ]] && return 0
  why="$(host_of "$1") sheet a: '$(sheet_a "$1")'"
  return 1
}

# Run-level evidence for a case with a failed check.
show_state() {
  local dir log
  for dir in "$@"; do
    echo "#   --- $(host_of "$dir"): data folder"
    listing "$dir" | sed 's/^/#     /'
    for log in $(logs_of "$dir"); do
      echo "#   --- $(host_of "$dir"): dialogs of $(basename "$log" .log)"
      sed 's/^/#     /' "$log" | head -n 40
    done
    if [ -s "$dir/kladdo.out" ]; then
      echo "#   --- $(host_of "$dir"): Kladdo's output"
      tail -n 20 "$dir/kladdo.out" | sed 's/^/#     /'
    fi
  done
}

# --- Syncthing ----------------------------------------------------------------------
# Two instances on the loopback; every Syncthing case has its own shared
# folder, so that the cases start from empty data folders.
ST_SIDES=(laptop buero)
st_rows=()
st_folders() { # ME OTHER
  local row
  for row in "${st_rows[@]}"; do
    st_folder_xml "$row" "$(data_of "${rowdir[$row]}/$1")" 10 "$1" "$2"
  done
}

st_disconnected() { ! st_connected "$1"; }
both_disconnected() { st_disconnected laptop && st_disconnected buero; }

st_start() {
  local side
  for side in laptop buero; do
    ST_HOME[$side]=$tmp/syncthing/$side
    st_generate "$side" "$side" "${ST_HOME[$side]}/home" || return 1
  done
  for side in laptop buero; do
    st_serve "$side"
  done
  wait_until 60 both_connected
}
st_log_tail() {
  local side
  for side in laptop buero; do
    echo "--- syncthing $side"
    tail -n 15 "${ST_HOME[$side]}/syncthing.log" 2>/dev/null
  done
}

st_offline() {
  api laptop POST "/rest/system/pause?device=${ST_ID[buero]}" >/dev/null
  api buero POST "/rest/system/pause?device=${ST_ID[laptop]}" >/dev/null
  wait_until 30 both_disconnected || problem "syncthing: the devices stayed connected after the pause"
}
st_online() {
  api laptop POST "/rest/system/resume?device=${ST_ID[buero]}" >/dev/null
  api buero POST "/rest/system/resume?device=${ST_ID[laptop]}" >/dev/null
  wait_until 30 both_connected || problem "syncthing: the devices did not connect again after the resume"
}

st_in_sync() { # FOLDER
  st_side_done laptop "$1" && st_side_done buero "$1" &&
    [ "$(digest "$(data_of "${rowdir[$1]}/laptop")")" = "$(digest "$(data_of "${rowdir[$1]}/buero")")" ]
}
# A scan on both sides takes in what Kladdo wrote; then both must agree.
st_scan() {
  api laptop POST "/rest/db/scan?folder=$row" >/dev/null
  api buero POST "/rest/db/scan?folder=$row" >/dev/null
}
sync_now() {
  if [ "$tool" = syncthing ]; then
    st_scan
    wait_until 40 st_in_sync "$row" || problem "syncthing: the folders of $row were not in sync after 40 s"
  elif [ "$tool" = unison ]; then
    unison_now
  fi
}

# --- unison -------------------------------------------------------------------------
prefer=
unison_rc=
unison_now() {
  local args=("$(data_of "$A")" "$(data_of "$B")" -batch -auto -times -fastcheck false)
  [ -n "$prefer" ] && args+=(-prefer "$(data_of "$prefer")")
  echo "=== unison ${args[*]}" >>"${rowdir[$row]}/unison.log"
  HOME=$tmp/unison-home UNISON=$tmp/unison unison "${args[@]}" >>"${rowdir[$row]}/unison.log" 2>&1
  unison_rc=$?
  [ "$unison_rc" -le 1 ] || problem "unison ended with status $unison_rc (see its output below)"
  return 0
}

# --- a case -------------------------------------------------------------------------
begin_row() { # NAME TOOL
  row=$1
  tool=$2
  A=${rowdir[$row]}/laptop
  B=${rowdir[$row]}/buero
  problems=()
  row_failed=0
  prefer=
  touch "${rowdir[$row]}/unison.log"
  row_start=$SECONDS
  echo "# --- $row ($tool)"
}
# The user opens Kladdo once more on each computer: conflict copies left by
# the sync tool are taken then.
final_look() {
  local dir n=0
  for dir in "$A" "$B"; do
    n=$((n + 1))
    kladdo_start "look$n" "$dir"
    if kladdo_up "look$n"; then
      # Taken at the start; while it is still there, give it a moment.
      wait_until 5 no_sheet_conflict_copies "$dir"
    fi
    kladdo_stop "look$n"
    sync_now
  done
}
# What holds after every case; each "TEXT|COMPUTER..." says where a typed text must be.
end_row() { # ALLOWED_QUESTION_RUN TEXT|COMPUTERS...
  local allowed=$1 pair text dirs d names
  shift
  for pair in "$@"; do
    text=${pair%%|*}
    read -r -a dirs <<<"${pair#*|}"
    names=()
    for d in "${dirs[@]}"; do names+=("$(host_of "$d")"); done
    check "$row: '$text' is in sheet a or its versions on ${names[*]}" texts_survive "$text" "${dirs[@]}"
  done
  if [ -n "$allowed" ]; then
    check "$row: no question on either computer but the recovery question" no_questions "$allowed" "$A" "$B"
  else
    check "$row: no question on either computer" no_questions "" "$A" "$B"
  fi
  check "$row: every Kladdo started, and ended with 0 when closed; the sync tool did its part" no_problems
  if [ "$row_failed" -ne 0 ]; then
    show_state "$A" "$B"
    if [ "$tool" = syncthing ]; then
      st_log_tail | sed 's/^/#   /'
    elif [ "$tool" = unison ]; then
      # Its progress lines left out.
      tr '\r' '\n' <"${rowdir[$row]}/unison.log" |
        grep -E '^===|\[BGN\]|skipped|failed|changed|new file|deleted|Synchroni' | tail -n 30 | sed 's/^/#   /'
    fi
  fi
  echo "# $row took $((SECONDS - row_start)) s"
}

# --- the cases ------------------------------------------------------------------------
# Both offline, both save sheet a; back online the sync tool makes a conflict
# copy, found by Kladdo at its next start or, when it runs on both computers
# while they meet, as it comes.
st_offline_both_save() { # KLADDO_RUNS_WHILE_THEY_MEET (0 or 1)
  local ta="laptop offline notiz" tb="buero offline notiz"
  st_offline
  kladdo_start a1 "$A" "$ta"
  kladdo_start b1 "$B" "$tb"
  kladdo_up a1
  kladdo_up b1
  kladdo_stop a1 b1
  # Each side has taken in its own save before they meet, as after a day apart.
  st_scan
  if [ "$1" = 1 ]; then
    kladdo_start a1r "$A"
    kladdo_start b1r "$B"
    kladdo_up a1r
    kladdo_up b1r
  fi
  st_online
  sync_now
  if [ "$1" = 1 ]; then
    wait_until 10 no_sheet_conflict_copies "$A" "$B"
    kladdo_stop a1r b1r
    sync_now
    check "$row: the running Kladdo took the conflict copy; none is left" no_sheet_conflict_copies "$A" "$B"
  else
    check "$row: syncthing made a conflict copy of sheet a" conflict_copy_seen "$A" "$B"
    final_look
    check "$row: no conflict copy of a sheet is left once Kladdo ran" no_sheet_conflict_copies "$A" "$B"
  fi
  check "$row: the user was told once, naming sheet a and \"Frühere Fassungen\"" conflict_told "$A" "$B"
  end_row "" "$ta|$A $B" "$tb|$A $B"
}
conflict_copy_seen() {
  [ -n "$(sheet_conflict_copies "$1")$(sheet_conflict_copies "$2")" ] && return 0
  why="$(listing "$1")"$'\n'"$(listing "$2")"
  return 1
}

# Both save sheet a within the same second while connected.
st_same_second() {
  local ta="laptop gleichzeitig" tb="buero gleichzeitig"
  kladdo_start a2 "$A" "$ta"
  kladdo_start b2 "$B" "$tb"
  kladdo_up a2
  kladdo_up b2
  kladdo_stop a2 b2
  sync_now
  local conflict=0
  conflict_copy_seen "$A" "$B" && conflict=1
  final_look
  check "$row: no conflict copy of a sheet is left once Kladdo ran" no_sheet_conflict_copies "$A" "$B"
  if [ "$conflict" = 1 ]; then
    check "$row: the user was told once, naming sheet a and \"Frühere Fassungen\"" conflict_told "$A" "$B"
  else
    skip_check "$row: the user was told of the conflict copy" "syncthing made none this time"
  fi
  end_row "" "$ta|$A $B" "$tb|$A $B"
}

# Laptop types without saving while buero saves sheet a; then laptop closes.
unsaved_while_other_saves() {
  local ta="laptop ungespeichert" tb="buero speichert derweil"
  kladdo_start a3 "$A" "$ta"
  kladdo_up a3
  kladdo_once b3 "$B" "$tb"
  sync_now
  kladdo_stop a3
  sync_now
  [ "$tool" = syncthing ] && final_look
  end_row "" "$ta|$A $B" "$tb|$A $B"
}

# Laptop crashes after typing while buero runs; buero restarts; laptop comes
# back and takes its text from its journal.
crash_while_other_restarts() {
  local ta="laptop vor dem absturz" tb="buero schreibt weiter"
  kladdo_start b4 "$B" "$tb"
  kladdo_up b4
  kladdo_start a4 "$A" "$ta"
  kladdo_up a4
  kladdo_crash a4
  local journals
  mapfile -t journals < <(own_journals "$A")
  check "$row: laptop's crash journal is named after its computer" files_exist "$A" "${journals[@]}"
  kladdo_stop b4
  sync_now
  kladdo_start b4b "$B"
  kladdo_up b4b
  sync_now
  check "$row: laptop's journal is still on laptop after buero restarted and synced" files_exist "$A" "${journals[@]}"
  kladdo_stop b4b
  sync_now
  check "$row: laptop's journal is still on laptop after buero closed and synced" files_exist "$A" "${journals[@]}"
  kladdo_start a4r "$A"
  kladdo_up a4r
  kladdo_stop a4r
  check "$row: laptop was asked the recovery question after the crash" asked_once a4r
  check "$row: laptop's typed text is back, below what buero saved meanwhile" recovered_below "$A" "$tb" "$ta"
  sync_now
  [ "$tool" = syncthing ] && final_look
  end_row a4r "$ta|$A $B" "$tb|$A $B"
}
asked_once() {
  local n
  n=$(grep -cx QUESTION "${KLOG[$1]}" 2>/dev/null)
  [ "${n:-0}" -eq 1 ] && return 0
  why="$1 asked ${n:-0} questions: $(head -n 20 "${KLOG[$1]}" 2>/dev/null)"
  return 1
}

# Each computer starts and closes Kladdo while the other one's runs.
st_restart_while_other_runs() {
  local ta="laptop laeuft" tb="buero startet dazwischen"
  kladdo_start a5 "$A" "$ta"
  kladdo_up a5
  sync_now
  kladdo_start b5 "$B" "$tb"
  kladdo_up b5
  check "$row: buero starts while laptop runs" logged_started_check b5
  kladdo_stop b5
  sync_now
  kladdo_start b5b "$B"
  kladdo_up b5b
  kladdo_stop a5
  sync_now
  kladdo_start a5b "$A"
  kladdo_up a5b
  check "$row: laptop starts while buero runs" logged_started_check a5b
  kladdo_stop a5b b5b
  sync_now
  final_look
  end_row "" "$ta|$A $B" "$tb|$A $B"
}
logged_started_check() {
  logged_started "$1" && return 0
  why="$1's dialogs: $(head -n 20 "${KLOG[$1]}" 2>/dev/null)"
  return 1
}

# On one computer a second start hands over to the running copy and ends.
second_start_same_computer() {
  local ta="erste kopie"
  kladdo_start s1 "$A" "$ta"
  kladdo_up s1
  local t0=$SECONDS
  kladdo_start s2 "$A"
  if wait_until 10 gone s2; then
    wait "${KPID[s2]}" 2>/dev/null
    KSTATUS[s2]=$?
  else
    kladdo_crash s2
    KSTATUS[s2]="still running after 10 s"
  fi
  local took=$((SECONDS - t0))
  check "$row: the second start ends within 8 s (its own start-up included) with 0" second_ended "$took"
  check "$row: the second start shows no window of its own" second_silent
  check "$row: the first copy still runs" running s1
  kladdo_stop s1
  end_row "" "$ta|$A"
}
second_ended() {
  [ "${KSTATUS[s2]}" = 0 ] && [ "$1" -le 8 ] && return 0
  why="status ${KSTATUS[s2]} after $1 s; $(tail -n 5 "$A/kladdo.out")"
  return 1
}
second_silent() {
  ! logged_started s2 && [ -z "$(blocks MESSAGE "${KLOG[s2]}")" ] && [ -z "$(blocks QUESTION "${KLOG[s2]}")" ] &&
    return 0
  why="the second start's dialogs: $(head -n 20 "${KLOG[s2]}" 2>/dev/null)"
  return 1
}

# Both save sheet a, then unison runs. Without a preference it leaves the
# sheet alone and each computer keeps its own text; preferring laptop it writes
# laptop's text over buero's, with buero's Kladdo closed or running (it must
# keep its own text as a version when it takes the new one).
unison_both_saved() { # PREFER_LAPTOP BUERO_RUNS_DURING_SYNC (0 or 1 each)
  local ta="laptop fuer unison" tb="buero fuer unison"
  [ "$1" = 1 ] && prefer=$A
  kladdo_start a6 "$A" "$ta"
  kladdo_start b6 "$B" "$tb"
  kladdo_up a6
  kladdo_up b6
  kladdo_stop a6 b6
  if [ "$2" = 1 ]; then
    kladdo_start b6b "$B"
    kladdo_up b6b
  fi
  sync_now
  if [ "$1" = 0 ]; then
    check "$row: unison skipped sheet a, changed on both computers" unison_skipped_sheet
    kladdo_once a6b "$A"
    sync_now
    kladdo_once b6b "$B"
    sync_now
    end_row "" "$ta|$A" "$tb|$B"
    return
  fi
  check "$row: unison put laptop's text into buero's sheet a" sheet_holds "$B" "$ta"
  if [ "$2" = 1 ]; then
    kladdo_stop b6b
  else
    kladdo_once b6b "$B"
  fi
  check "$row: buero's own text is a version on buero once its Kladdo took laptop's" version_holds_check "$B" "$tb"
  sync_now
  kladdo_once a6b "$A"
  sync_now
  end_row "" "$ta|$A $B" "$tb|$A $B"
}
unison_skipped_sheet() {
  [ "$unison_rc" = 1 ] && grep -qE 'skipped: 01\.txt' "${rowdir[$row]}/unison.log" && return 0
  why="unison status $unison_rc; $(tail -n 8 "${rowdir[$row]}/unison.log")"
  return 1
}
sheet_holds() {
  grep -qF -- "$2" "$(data_of "$1")/01.txt" 2>/dev/null && return 0
  why="$(host_of "$1") sheet a: '$(sheet_a "$1")'"
  return 1
}
version_holds_check() {
  version_holds "$1" "$2" && return 0
  why="$(host_of "$1") versions: $(versions_of "$1")"
  why+=$'\n'"sheet a: '$(sheet_a "$1")'"
  return 1
}

# --- the table ------------------------------------------------------------------------
# name | sync tool | case and its arguments
table=(
  "st_offline_both_save|syncthing|st_offline_both_save 0"
  "st_offline_both_save_running|syncthing|st_offline_both_save 1"
  "st_same_second|syncthing|st_same_second"
  "st_unsaved_while_other_saves|syncthing|unsaved_while_other_saves"
  "st_crash_while_other_restarts|syncthing|crash_while_other_restarts"
  "st_restart_while_other_runs|syncthing|st_restart_while_other_runs"
  "second_start_same_computer|none|second_start_same_computer"
  "un_both_save_keep_own|unison|unison_both_saved 0 0"
  "un_both_save_prefer_laptop|unison|unison_both_saved 1 0"
  "un_both_save_prefer_laptop_running|unison|unison_both_saved 1 1"
  "un_unsaved_while_other_saves|unison|unsaved_while_other_saves"
  "un_crash_while_other_restarts|unison|crash_while_other_restarts"
)

# Every case's computers exist before Syncthing starts: it shares their
# folders. Short paths: Kladdo's local socket lives in the computer's TMPDIR.
declare -A rowdir
for i in "${!table[@]}"; do
  IFS='|' read -r name via _ <<<"${table[i]}"
  rowdir[$name]=$tmp/r$i
  new_computer "${rowdir[$name]}/laptop" laptop
  new_computer "${rowdir[$name]}/buero" buero
  [ "$via" = syncthing ] && st_rows+=("$name")
done

syncthing_ok=0
if [ "$have_syncthing" = 1 ]; then
  if st_start; then
    syncthing_ok=1
    echo "# syncthing: laptop ${ST_ID[laptop]:0:7} and buero ${ST_ID[buero]:0:7} connected after $((SECONDS - started_at)) s"
  else
    echo "not ok - syncthing: the two instances did not start and connect within 60 s"
    st_log_tail | sed 's/^/#   /'
    failed=$((failed + 1))
  fi
fi

for entry in "${table[@]}"; do
  IFS='|' read -r name via case_call <<<"$entry"
  if [ "$never_started" -ge 3 ]; then
    echo "not ok - $name: not run, Kladdo logged no STARTED $never_started times"
    failed=$((failed + 1))
    continue
  fi
  if [ "$via" = syncthing ] && [ "$syncthing_ok" != 1 ]; then
    skip_check "$name" "syncthing $([ "$have_syncthing" = 1 ] && echo 'did not start' || echo 'not installed')"
    continue
  fi
  if [ "$via" = unison ] && [ "$have_unison" != 1 ]; then
    skip_check "$name" "unison not installed"
    continue
  fi
  begin_row "$name" "$via"
  read -r -a call <<<"$case_call"
  "${call[@]}"
done

echo "# all cases took $((SECONDS - started_at)) s"
echo "sync: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
