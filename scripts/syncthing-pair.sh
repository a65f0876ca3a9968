# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by tests/e2e/sync_test.sh and bench/sync_latency.sh: two Syncthing
# instances on the loopback that share folders between two computers, and a
# $tmp that every process started is ended with at exit.
#   pair_begin NAME              makes $tmp, ends what is in pids at exit and
#                                keeps the calling session away from Kladdo
#   st_generate SIDE NAME HOME   keys, device ID (NAME), ports and API key of
#                                SIDE in ${ST_HOME[SIDE]}; 1 if generate
#                                failed, 2 if it gave no device ID
#   st_serve SIDE                writes SIDE's config.xml and starts it
#   api SIDE METHOD PATH         a call to SIDE's REST API
#   st_side_done SIDE FOLDER     SIDE has FOLDER idle and complete
#   digest DIR [LEFT_OUT]        what Syncthing carries across of a data folder
#   wait_until SECONDS CMD...    polls CMD until it succeeds, at most SECONDS
# The sourcing script sets ST_SIDES to its two sides and ST_HOME[SIDE], and
# defines st_folders ME OTHER, printing the <folder> elements of ME's config
# (st_folder_xml writes one).

# shellcheck source=wait-until.sh
. "$(dirname "${BASH_SOURCE[0]}")/wait-until.sh"

pids=()
# Syncthing runs its work in a child of the process started here.
children_of() {
  local stat line fields
  for stat in /proc/[0-9]*/stat; do
    { read -r line <"$stat"; } 2>/dev/null || continue
    read -r -a fields <<<"${line##*) }"
    [ "${fields[1]}" = "$1" ] && basename "$(dirname "$stat")"
  done
}
pair_cleanup() {
  local i child
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    for child in $(children_of "${pids[i]}"); do kill -9 "$child" 2>/dev/null; done
    kill -9 "${pids[i]}" 2>/dev/null
    wait "${pids[i]}" 2>/dev/null
  done
  rm -rf "$tmp"
}

pair_begin() { # NAME
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/kladdo-$1.XXXXXX")
  trap pair_cleanup EXIT
  trap 'exit 130' INT TERM
  # Nothing of the calling session may reach Kladdo or the sync tools.
  unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER KLADDO_TEST_INPUT \
    KLADDO_TEST_TYPE_INTERVAL_MS KLADDO_TEST_DIALOG_LOG KLADDO_TEST_DIALOG_ANSWER KLADDO_QUIT_AFTER_START
  export QT_QPA_PLATFORM=offscreen
}

declare -A ST_ID ST_GUI ST_LISTEN ST_KEY ST_HOME ST_NAME ST_USER_HOME
ST_SIDES=()
taken_ports=" "
port_in_use() { grep -qi "$(printf ':%04X ' "$1")" /proc/net/tcp /proc/net/tcp6 2>/dev/null; }
free_port() { # VARIABLE: set here, not in a subshell, so that no port is handed out twice
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    [[ "$taken_ports" == *" $p "* ]] && continue
    port_in_use "$p" && continue
    taken_ports+="$p "
    printf -v "$1" '%s' "$p"
    return
  done
}
api() { # SIDE METHOD PATH
  curl -sf --max-time 20 -X "$2" -H "X-API-Key: ${ST_KEY[$1]}" "http://127.0.0.1:${ST_GUI[$1]}$3"
}
other_side() { [ "$1" = "${ST_SIDES[0]}" ] && echo "${ST_SIDES[1]}" || echo "${ST_SIDES[0]}"; }

st_generate() { # SIDE NAME HOME
  local side=$1
  ST_NAME[$side]=$2
  ST_USER_HOME[$side]=$3
  mkdir -p "${ST_HOME[$side]}" "$3"
  HOME=$3 syncthing generate --home="${ST_HOME[$side]}" --no-default-folder \
    >"${ST_HOME[$side]}/generate.log" 2>&1 || return 1
  ST_ID[$side]=$(HOME=$3 syncthing serve --home="${ST_HOME[$side]}" --device-id 2>/dev/null)
  [ -n "${ST_ID[$side]}" ] || return 2
  free_port "ST_GUI[$side]"
  free_port "ST_LISTEN[$side]"
  ST_KEY[$side]=$(head -c 18 /dev/urandom | sha1sum | cut -c1-32)
}

st_folder_xml() { # ID PATH RESCAN_S ME OTHER
  cat <<FOLDER
  <folder id="$1" label="$1" path="$2" type="sendreceive" rescanIntervalS="$3" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
    <filesystemType>basic</filesystemType>
    <device id="${ST_ID[$4]}"></device>
    <device id="${ST_ID[$5]}"></device>
    <minDiskFree unit="%">0</minDiskFree>
    <maxConflicts>10</maxConflicts>
    <markerName>.stfolder</markerName>
  </folder>
FOLDER
}

st_config() { # SIDE
  local me=$1 other
  other=$(other_side "$me")
  {
    echo '<configuration version="36">'
    st_folders "$me" "$other"
    cat <<REST
  <device id="${ST_ID[$me]}" name="${ST_NAME[$me]}" compression="metadata"><address>dynamic</address></device>
  <device id="${ST_ID[$other]}" name="${ST_NAME[$other]}" compression="metadata"><address>tcp://127.0.0.1:${ST_LISTEN[$other]}</address></device>
  <gui enabled="true" tls="false">
    <address>127.0.0.1:${ST_GUI[$me]}</address>
    <apikey>${ST_KEY[$me]}</apikey>
  </gui>
  <options>
    <listenAddress>tcp://127.0.0.1:${ST_LISTEN[$me]}</listenAddress>
    <globalAnnounceEnabled>false</globalAnnounceEnabled>
    <localAnnounceEnabled>false</localAnnounceEnabled>
    <relaysEnabled>false</relaysEnabled>
    <natEnabled>false</natEnabled>
    <stunKeepaliveStartS>0</stunKeepaliveStartS>
    <urAccepted>-1</urAccepted>
    <crashReportingEnabled>false</crashReportingEnabled>
    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
    <startBrowser>false</startBrowser>
    <reconnectionIntervalS>1</reconnectionIntervalS>
    <setLowPriority>false</setLowPriority>
  </options>
</configuration>
REST
  } >"${ST_HOME[$me]}/config.xml"
}

st_serve() { # SIDE
  st_config "$1"
  HOME=${ST_USER_HOME[$1]} STNODEFAULTFOLDER=1 STNOUPGRADE=1 \
    syncthing serve --home="${ST_HOME[$1]}" --no-browser --no-restart --no-upgrade \
    >"${ST_HOME[$1]}/syncthing.log" 2>&1 &
  pids+=($!)
}

st_connected() { # SIDE
  api "$1" GET /rest/system/connections 2>/dev/null |
    jq -e --arg d "${ST_ID[$(other_side "$1")]}" '.connections[$d].connected == true' >/dev/null
}
both_connected() { st_connected "${ST_SIDES[0]}" && st_connected "${ST_SIDES[1]}"; }

digest() { # DATA_FOLDER [LEFT_OUT]: names and contents of what Syncthing carries across
  local prune=(-path ./.stfolder)
  [ -n "${2:-}" ] && prune=(\( -path ./.stfolder -o -path "./$2" \))
  (cd "$1" && find . "${prune[@]}" -prune -o -type f ! -name .stignore \
    ! -name '.syncthing.*.tmp' ! -name '~syncthing~*.tmp' -printf '%P\0' | sort -z | xargs -0 -r sha1sum) 2>/dev/null
}
st_side_done() { # SIDE FOLDER
  local status completion
  status=$(api "$1" GET "/rest/db/status?folder=$2") || return 1
  completion=$(api "$1" GET "/rest/db/completion?folder=$2&device=${ST_ID[$(other_side "$1")]}") || return 1
  jq -e '.state == "idle" and .needTotalItems == 0' <<<"$status" >/dev/null &&
    jq -e '.completion == 100' <<<"$completion" >/dev/null
}
