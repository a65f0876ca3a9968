# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the desktop and sync tests: neither X nor a sync tool offers an
# event a shell can wait on, so conditions are polled, each within a deadline.
#   wait_until SECONDS CMD...    polls CMD until it succeeds, at most SECONDS

wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
}
