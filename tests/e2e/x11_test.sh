#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real window under a virtual X server with a real window manager (Xvfb
# and openbox): it stays above a window raised after it, comes back where it
# was after a restart, opens its popup menu on a right-click, the sheet
# button "c" and the key Alt+2 switch sheets, the caption is the start time
# alone, the window has Kladdo's icon, a window closed maximised comes back
# fitting the screen, the help menu's "Kladdo-Seite (Handbuch)" opens the
# manual that the copied binary carries (a fake opener on PATH records the
# address), a sheet replaced by a sync tool survives a switch, and typing
# survives kill -9 and a lost display.
#   tests/e2e/x11_test.sh <path of the built kladdo>
# Without Xvfb, openbox or the X tools it says so and is skipped
# (scripts/install-e2e-deps.sh installs them).
set -uo pipefail

skip() {
  echo "skipped: $1"
  echo "x11: 0 passed, 0 failed, 15 skipped"
  exit 0
}

exe=${1:-}
if [ -z "$exe" ] || [ ! -x "$exe" ]; then
  echo "usage: $0 <path of the built kladdo> (got '${exe}')"
  echo "x11: 0 passed, 1 failed"
  exit 1
fi

missing=()
for tool in Xvfb openbox xdotool wmctrl xprop xwininfo xmessage xeyes; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ ${#missing[@]} -eq 0 ] || skip "not installed: ${missing[*]} (scripts/install-e2e-deps.sh installs them)"

passed=0
failed=0
pass() { echo "ok: $1"; passed=$((passed + 1)); }
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }

# shellcheck source=../../scripts/x11-session.sh
. "$(dirname "$0")/../../scripts/x11-session.sh"
x11_session_begin x11 "$exe"
# The desktop's opener, as Qt calls it for a local page: it only records the address.
mkdir -p "$tmp/bin"
cat >"$tmp/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$1" >>"$tmp/opened.txt"
OPENER
chmod +x "$tmp/bin/xdg-open"
export PATH="$tmp/bin:$PATH"
x11_start_desktop || skip "the virtual desktop did not start"
echo "X server $DISPLAY with $(wmctrl -m | sed -n 's/^Name: //p')"

# --- helpers ----------------------------------------------------------------------
# The managed window of process $1, or nothing.
window_of_pid() { wmctrl -lp | awk -v p="$1" '$3 == p { print $1; exit }'; }
# The managed window whose WM_CLASS is $1 (instance.class), or nothing.
window_of_class() { wmctrl -lx | awk -v c="$1" '$3 == c { print $1; exit }'; }

# Position of window $1 in the window manager's stacking list, bottom first.
stack_index() {
  local n=0 w
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g'); do
    n=$((n + 1))
    if [ $((w)) -eq $(($1)) ]; then
      echo "$n"
      return
    fi
  done
}
above() { # $1 above $2
  local a b
  a=$(stack_index "$1")
  b=$(stack_index "$2")
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" -gt "$b" ]
}

# Screen position of the inside of window $1: "x,y".
client_position() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x "," y }'
}
position_is() { [ "$(client_position "$1")" = "$2" ]; }
position_is_not() { [ "$(client_position "$1")" != "$2" ]; }
is_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
is_active() {
  local w
  w=$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //')
  [[ "$w" == 0x* ]] && [ $((w)) -eq $(($1)) ]
}

# Viewable override-redirect windows of Kladdo (its popup menus), one id a line.
popup_windows() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
    is_viewable "$w" || continue
    xwininfo -id "$w" -all 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
    xprop -id "$w" WM_CLASS 2>/dev/null | grep -q '"kladdo"' && echo "$w"
  done
}
new_popup() { comm -13 <(echo "$1" | sort) <(popup_windows | sort) | head -n1; }
has_new_popup() { [ -n "$(new_popup "$1")" ]; }
no_popup() { [ -z "$(popup_windows)" ]; }

kladdo_pid=
kladdo_window=
start_kladdo() {
  (cd "$tmp/app" && exec ./kladdo) >>"$tmp/kladdo.log" 2>&1 &
  kladdo_pid=$!
  pids+=("$kladdo_pid")
  has_window() { kladdo_window=$(window_of_pid "$kladdo_pid") && [ -n "$kladdo_window" ] && is_viewable "$kladdo_window"; }
  wait_until 30 has_window
}
kladdo_gone() { ! kill -0 "$kladdo_pid" 2>/dev/null; }
# Closes the window as a user does (the window manager's close) and waits for the end.
close_kladdo() {
  wmctrl -ic "$kladdo_window"
  kladdo_status=none
  if wait_until 30 kladdo_gone; then
    wait "$kladdo_pid" 2>/dev/null
    kladdo_status=$?
  fi
}

# --- first run --------------------------------------------------------------------
if ! start_kladdo; then
  cat "$tmp/kladdo.log"
  fail "Kladdo showed no window"
  echo "x11: $passed passed, $failed failed"
  exit 1
fi
echo "Kladdo window $kladdo_window (process $kladdo_pid)"

# (1) Two plain windows open after Kladdo; the first of them is then raised.
xmessage -geometry 320x120+300+300 "Anderes Fenster" >/dev/null 2>&1 &
pids+=($!)
xeyes -geometry 200x200+350+350 >/dev/null 2>&1 &
pids+=($!)
both_open() {
  message_window=$(window_of_class xmessage.Xmessage) && [ -n "$message_window" ] &&
    eyes_window=$(window_of_class xeyes.XEyes) && [ -n "$eyes_window" ]
}
if wait_until 20 both_open; then
  wmctrl -ia "$message_window"
  # The raise has taken effect once the raised window is above the other plain one.
  if ! wait_until 10 above "$message_window" "$eyes_window"; then
    fail "stays on top: the raise of another window had no effect ($(xprop -root _NET_CLIENT_LIST_STACKING))"
  elif above "$kladdo_window" "$message_window"; then
    pass "stays on top: Kladdo is above a window raised after it"
  else
    fail "stays on top: a window raised after Kladdo covers it ($(xprop -root _NET_CLIENT_LIST_STACKING))"
  fi
else
  fail "stays on top: xmessage and xeyes showed no windows"
fi

# (3) A right-click in the editor opens the popup menu at the pointer.
before=$(popup_windows)
origin=$(client_position "$kladdo_window")
xdotool mousemove --window "$kladdo_window" 300 200 click 3
if wait_until 10 has_new_popup "$before"; then
  menu=$(new_popup "$before")
  at=$(client_position "$menu")
  want_x=$((${origin%,*} + 300))
  want_y=$((${origin#*,} + 200))
  dx=$((${at%,*} - want_x))
  dy=$((${at#*,} - want_y))
  if [ "${dx#-}" -le 5 ] && [ "${dy#-}" -le 5 ]; then
    pass "popup menu: a right-click opens it at the pointer"
  else
    fail "popup menu: opened at $at, the pointer was at $want_x,$want_y"
  fi
  xdotool key Escape
  wait_until 10 no_popup || fail "popup menu: Escape did not close it"
else
  fail "popup menu: no menu window appeared after a right-click"
fi

# (5) The caption is the start time with a German weekday, nothing appended;
# the window carries Kladdo's icon in several sizes.
caption=$(xprop -id "$kladdo_window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
weekdays="Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|Sonntag"
if [[ "$caption" =~ ^($weekdays)\ [0-9]{2}\.[0-9]{2}\.[0-9]{4}\ {9}[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]]; then
  pass "caption: '$caption'"
else
  fail "caption: '$caption' is not the start time alone"
fi
# Qt's stand-in icon has a single size; Kladdo's may come a moment after the window.
has_icons() {
  icons=$(xprop -id "$kladdo_window" _NET_WM_ICON | grep -c 'Icon (')
  xprop -id "$kladdo_window" _NET_WM_ICON | grep -q 'Icon (128 x 128)' && [ "$icons" -ge 5 ]
}
if wait_until 10 has_icons; then
  pass "icon: $icons sizes up to 128 x 128"
else
  fail "icon: _NET_WM_ICON holds $icons sizes: $(xprop -id "$kladdo_window" _NET_WM_ICON | grep 'Icon (' | tr '\n' ' ')"
fi

# (4) The button "c" (x 68..98 once the buttons are laid out) switches to sheet c;
# what is typed then lands in 03.txt at the close. Alt+2 then switches to "b".
typed="zettel c aus dem x11 test"
typed_b="zettel b per Alt+2"
wmctrl -ia "$kladdo_window"
wait_until 10 is_active "$kladdo_window" || echo "note: Kladdo did not become the active window"
xdotool mousemove --window "$kladdo_window" 83 10 click 1
xdotool type --delay 20 "$typed"
# The editor has the text once its recovery copy holds it.
recovered() { grep -qF "$1" "$data"/wiederherstellung-* 2>/dev/null; }
wait_until 10 recovered "$typed" || echo "note: no recovery copy with the typed text yet"
xdotool key alt+2
xdotool type --delay 20 "$typed_b"
wait_until 10 recovered "$typed_b" || echo "note: no recovery copy with the text typed after Alt+2 yet"

# (5) Another program (a sync tool) replaces 04.txt while another sheet is
# shown; a click on "d" must not write Kladdo's old copy over it, but show it:
# what is typed then lands at the start of the other program's text.
printf 'von drueben\r\n' >"$data/.sync-tmp" && mv "$data/.sync-tmp" "$data/04.txt"
xdotool mousemove --window "$kladdo_window" 116 10 click 1
xdotool type --delay 20 "D: "
# Taken once sheet d's journal holds the keys.
journal_holds() { grep -qaF "$2" "$data"/wiederherstellung-"$1"-*.journal 2>/dev/null; }
wait_until 10 journal_holds 04 "D: " || echo "note: sheet d's journal does not hold the keys yet"

# (2) Move the window to a known place, close it as a user does, start again.
start_position=$(client_position "$kladdo_window")
xdotool windowmove "$kladdo_window" 150 120
if wait_until 10 position_is_not "$kladdo_window" "$start_position"; then
  moved_position=$(client_position "$kladdo_window")
else
  moved_position=
fi
close_kladdo
first_status=$kladdo_status

if [ -f "$data/03.txt" ] && grep -qF "$typed" "$data/03.txt" && ! grep -qF "$typed" "$data/01.txt" 2>/dev/null; then
  pass "sheet button c: the text typed after the click is saved in 03.txt"
else
  fail "sheet button c: 03.txt='$(cat "$data/03.txt" 2>/dev/null)' 01.txt='$(cat "$data/01.txt" 2>/dev/null)'"
fi
if [ -f "$data/02.txt" ] && grep -qF "$typed_b" "$data/02.txt" && ! grep -qF "$typed_b" "$data/03.txt"; then
  pass "Alt+2: the text typed after the key is saved in 02.txt"
else
  fail "Alt+2: 02.txt='$(cat "$data/02.txt" 2>/dev/null)' 03.txt='$(cat "$data/03.txt" 2>/dev/null)'"
fi

if [ "$(cat "$data/04.txt" 2>/dev/null)" = $'D: von drueben\r' ]; then
  pass "sync: a sheet file replaced by another program survives the switch and is shown"
else
  fail "sync: 04.txt='$(cat -A "$data/04.txt" 2>/dev/null)'"
fi

setting() { # value line below the key line "|°$1°|"
  awk -v k="|°$1°|" '{ sub(/\r$/, "") } found { print; exit } $0 == k { found = 1 }' "$data/kladdo.ini" 2>/dev/null
}
stored_left=$(setting form1.left)
stored_top=$(setting form1.top)
if [ "$first_status" != 0 ]; then
  fail "position: closed by the window manager, Kladdo ended with status $first_status"
elif [ -z "$moved_position" ]; then
  fail "position: xdotool windowmove did not move the window from $start_position"
elif ! start_kladdo; then
  fail "position: Kladdo showed no window after the restart"
else
  back_at=
  wait_until 10 position_is "$kladdo_window" "$moved_position" || back_at=$(client_position "$kladdo_window")
  close_kladdo
  if [ -n "$back_at" ]; then
    fail "position: after a restart the window is at $back_at, before it was at $moved_position (stored left '$stored_left', top '$stored_top')"
  elif [ "$kladdo_status" != 0 ]; then
    fail "position: after the restart Kladdo ended with status $kladdo_status"
  else
    pass "position: after a restart the window is back at $moved_position (stored left $stored_left, top $stored_top)"
  fi
fi

# Answers the recovery question of a new start with Return ("Ja", the default).
# xdotool matches any one condition unless told --all (the main window has the
# same process): only the shown box with that title counts, and the key is
# sent again until the box is gone.
answer_recovery() {
  local box attempt
  box_up() { box=$(xdotool search --all --onlyvisible --pid "$kladdo_pid" --name '^Wiederherstellung$' 2>/dev/null | head -n1) && [ -n "$box" ]; }
  box_gone() { ! xdotool search --all --onlyvisible --pid "$kladdo_pid" --name '^Wiederherstellung$' >/dev/null 2>&1; }
  for attempt in 1 2 3; do
    wait_until 20 box_up || return 1
    xdotool windowactivate --sync "$box" 2>/dev/null
    if is_active "$box"; then
      xdotool key Return 2>/dev/null
    else
      xdotool key --window "$box" Return 2>/dev/null
    fi
    wait_until 5 box_gone && return 0
  done
  return 1
}
journal_written() { compgen -G "$data/wiederherstellung-*.journal" >/dev/null; }
# A question nobody answered would keep this copy running and take every
# later start's file: it goes.
give_up_on_kladdo() { kill -9 "$kladdo_pid" 2>/dev/null; wait_until 10 kladdo_gone; }
typed_prefix_back() { # $1 the text typed; true when 01.txt holds its first $2 bytes or more, in order
  local saved
  saved=$(tr -d '\r\n' <"$data/01.txt" 2>/dev/null)
  [ "${#saved}" -ge "$2" ] && [ "${1:0:${#saved}}" = "$saved" ]
}

# (6) kill -9 while typing never pauses: the next start offers the text back.
rm -f "$data/01.txt"
long=$(printf 'wort%d ' $(seq 1 200))
if start_kladdo; then
  wmctrl -ia "$kladdo_window"
  # Keys sent while the window manager still moves the focus can go astray.
  wait_until 10 is_active "$kladdo_window"
  xdotool mousemove --window "$kladdo_window" 16 10 click 1
  # The click on "a" saves every sheet: then it has been taken.
  wait_until 10 test -e "$data/01.txt"
  xdotool type --delay 60 "$long" &
  typer=$!
  # Counted from the first key Kladdo has taken (a slow machine queues them).
  wait_until 30 journal_written
  # Keys keep coming; the kill comes once some 40 of them are in the journal.
  journal_grown() { [ "$(cat "$data"/wiederherstellung-01-*.journal 2>/dev/null | wc -c)" -ge 300 ]; }
  wait_until 30 journal_grown
  kill -9 "$kladdo_pid"
  kill "$typer" 2>/dev/null
  wait "$typer" 2>/dev/null
  # Killed between a press and its release, xdotool leaves a key down, and the
  # server then drops the next press of that key (a lost "r" in section 7).
  xdotool keyup w o r t 0 1 2 3 4 5 6 7 8 9 space 2>/dev/null
  wait_until 10 kladdo_gone
  if start_kladdo && answer_recovery; then
    wait_until 10 test -s "$data/01.txt"  # "Ja" saves the text
    close_kladdo
    # Keys came every 60 ms or so; everything up to two seconds before the kill is back.
    if typed_prefix_back "$long" 20; then
      pass "kill -9 while typing: $(tr -d '\r\n' <"$data/01.txt" | wc -c) bytes typed came back"
    else
      fail "kill -9 while typing: 01.txt='$(head -c 200 "$data/01.txt" 2>/dev/null)'"
    fi
  else
    fail "kill -9 while typing: no recovery question after the restart"
    give_up_on_kladdo
  fi
else
  fail "kill -9 while typing: Kladdo showed no window"
fi

# (7) The X server ends a second after typing: the text is offered at the next start.
rm -f "$data/01.txt"
if start_kladdo; then
  wmctrl -ia "$kladdo_window"
  # Keys sent while the window manager still moves the focus can go astray.
  wait_until 10 is_active "$kladdo_window"
  xdotool mousemove --window "$kladdo_window" 16 10 click 1
  # The click on "a" saves every sheet: then it has been taken.
  wait_until 10 test -e "$data/01.txt"
  xdotool type --delay 60 "vor dem Ende der Anzeige"
  # The display ends once the journal holds what was typed (within a second).
  wait_until 30 journal_holds 01 "Anzeige"
  kill "$xvfb_pid" 2>/dev/null
  wait_until 20 kladdo_gone
  if x11_start_desktop && start_kladdo && answer_recovery; then
    wait_until 10 test -s "$data/01.txt"  # "Ja" saves the text
    close_kladdo
    if [ "$(cat "$data/01.txt" 2>/dev/null)" = $'vor dem Ende der Anzeige\r' ]; then
      pass "lost display: the text typed a second before comes back"
    else
      fail "lost display: 01.txt='$(cat -A "$data/01.txt" 2>/dev/null)'"
    fi
  else
    fail "lost display: no recovery question after the restart (windows: $(wmctrl -lp 2>&1 | tr '\n' ';'))"
    give_up_on_kladdo
  fi
fi

# (5) "?" and the help menu's third entry, "Kladdo-Seite (Handbuch)": after the
# notice the manual is written into the cache folder and handed to the opener;
# the window goes out of the way. The copy in $tmp/app has no manual beside it.
manual=$XDG_CACHE_HOME/kladdo/handbuch/handbuch.html
rm -f "$tmp/opened.txt"
# Kladdo's windows other than the main one (its message boxes).
dialog=
dialog_open() {
  dialog=$(wmctrl -lp | awk -v p="$kladdo_pid" '$3 == p { print $1 }' | grep -vx "$kladdo_window" | head -n1)
  [ -n "$dialog" ]
}
opened() { [ -s "$tmp/opened.txt" ]; }
is_hidden() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_HIDDEN || ! is_viewable "$1"; }
if [ -e "$tmp/app/handbuch.html" ]; then
  fail "manual: the test needs a program folder without handbuch.html"
elif ! start_kladdo; then
  fail "manual: Kladdo showed no window"
else
  wmctrl -ia "$kladdo_window"
  before=$(popup_windows)
  xdotool mousemove --window "$kladdo_window" 367 10 click 1
  if ! wait_until 10 has_new_popup "$before"; then
    fail "manual: the help menu did not open"
  else
    xdotool key Down Down Down Return
    if ! wait_until 10 dialog_open; then
      fail "manual: no notice before the browser"
    else
      wmctrl -ia "$dialog"
      wait_until 5 is_active "$dialog"
      xdotool key Return
      if ! wait_until 10 opened; then
        fail "manual: nothing was handed to the opener"
      else
        address=$(head -n1 "$tmp/opened.txt")
        if [ "$address" = "file://$manual" ] && grep -q '<title>Kladdo – Handbuch</title>' "$manual" &&
          grep -q 'id="wer-macht-kladdo"' "$manual" && [ -s "$(dirname "$manual")/screenshot.png" ]; then
          pass "manual: the copied binary writes its manual to the cache folder and opens $address"
        else
          fail "manual: opener got '$address'; $manual: $(head -c 200 "$manual" 2>/dev/null)"
        fi
        wait_until 10 is_hidden "$kladdo_window" || fail "manual: the window was not minimised"
      fi
    fi
  fi
  close_kladdo
fi

# (6) A window closed maximised comes back with its frame inside the screen.
# Height of the window with its frame: the client's plus the frame's top and bottom.
framed_height() {
  local h extents
  h=$(xwininfo -id "$1" | awk '/^ +Height:/ { print $2 }')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=',' read -r _ _ top bottom <<<"$extents"
  echo $((h + ${top:-0} + ${bottom:-0}))
}
screen_height=$(xwininfo -root | awk '/^ +Height:/ { print $2 }')
is_maximised() { xprop -id "$kladdo_window" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
if ! start_kladdo; then
  fail "maximised: Kladdo showed no window"
else
  wmctrl -ir "$kladdo_window" -b add,maximized_vert,maximized_horz
  if ! wait_until 10 is_maximised; then
    fail "maximised: the window manager did not maximise the window"
    close_kladdo
  else
    close_kladdo
    if ! start_kladdo; then
      fail "maximised: Kladdo showed no window after the restart"
    else
      fits() { [ "$(framed_height "$kladdo_window")" -le "$screen_height" ]; }
      if wait_until 10 fits; then
        pass "maximised: back with its frame $(framed_height "$kladdo_window") high on a screen $screen_height high"
      else
        fail "maximised: back $(framed_height "$kladdo_window") high with its frame, the screen is $screen_height (stored height '$(setting form1.height)')"
      fi
      close_kladdo
    fi
  fi
fi

# (8) The keyboard as a user has it under X11, where Shift or AltGr come as
# keys of their own: a sheet button pressed with Space gives the keyboard back
# to the text; typing over a column (Ctrl+Shift+C: openbox takes Shift+Alt with
# the arrows) types on every line; a word typed in overwrite mode, capitals
# and all, is one undo step; the Menu key on a button opens the editor's menu
# below the caret's line. (Not an emoji: xdotool maps a free key to it just
# before typing, and the X server now and then delivers the key first.)
printf 'eins zwei\r\nabcd\r\nefgh\r\nijkl\r\n' >"$data/01.txt"
printf 'Blatt c\r\n' >"$data/03.txt"
if ! start_kladdo; then
  fail "keyboard: Kladdo showed no window"
else
  xdotool windowactivate --sync "$kladdo_window" 2>/dev/null
  wait_until 10 is_active "$kladdo_window" || echo "note: Kladdo did not become the active window"
  recovered() { grep -qF "$1" "$data"/wiederherstellung-* 2>/dev/null; }
  xdotool key --delay 40 ctrl+Tab Tab Tab space
  xdotool type --delay 20 "fokus "
  wait_until 10 recovered "fokus" || echo "note: no recovery copy with the text typed after the button"
  xdotool key --delay 40 alt+1 ctrl+Home Down ctrl+shift+c shift+Down shift+Down shift+Right
  xdotool type --delay 20 "X"
  xdotool key --delay 40 ctrl+shift+n ctrl+Home Insert
  xdotool type --delay 20 "HALLO"
  xdotool key --delay 40 ctrl+z Insert ctrl+End
  xdotool type --delay 20 " Ende"
  wait_until 10 recovered "Xjkl Ende" || echo "note: no recovery copy with the last text yet"
  # The Menu key on a button, with the caret on the first line and on the
  # fourth: the menu's top moves by three lines, and lies a whole line below
  # the first line's top (opened over the line it lay half a line higher).
  menu_top_for() { # $1 the key that puts the caret
    local before
    xdotool key --delay 40 Escape "$1" ctrl+Tab Tab
    before=$(popup_windows)
    xdotool key Menu
    wait_until 10 has_new_popup "$before" || return 1
    client_position "$(new_popup "$before")" | cut -d, -f2
    xdotool key Escape
    wait_until 10 no_popup
  }
  editor_top=$(($(client_position "$kladdo_window" | cut -d, -f2) + 20))
  if top1=$(menu_top_for ctrl+Home) && top4=$(menu_top_for ctrl+End); then
    line=$(((top4 - top1) / 3))
    if [ "$line" -gt 5 ] && [ "$top1" -ge $((editor_top + line - 1)) ]; then
      pass "keyboard: the Menu key on a button opened the menu below the caret's line (y $top1 and $top4, lines of $line)"
    else
      fail "keyboard: the Menu key's menu at y $top1 covers the first line (editor at y $editor_top, lines of $line)"
    fi
  else
    fail "keyboard: the Menu key on a button opened no menu"
  fi
  xdotool key Escape
  close_kladdo
  sheet_a=$(tr -d '\r' <"$data/01.txt")
  sheet_c=$(tr -d '\r' <"$data/03.txt")
  want_a=$'eins zwei\nXbcd\nXfgh\nXjkl Ende'
  if [ "$sheet_c" = "fokus Blatt c" ] && [ "$sheet_a" = "$want_a" ]; then
    pass "keyboard: focus back after a button, a column typed, an overwritten word undone at once"
  else
    fail "keyboard: sheet c '$sheet_c' (want 'fokus Blatt c'), sheet a '$sheet_a' (want '$want_a')"
  fi
fi

if [ "$failed" -ne 0 ]; then
  echo "--- Kladdo's output ---"
  cat "$tmp/kladdo.log"
fi
echo "x11: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
