#!/usr/bin/env bash
# Builds the Debian package into build-pkg/ and checks it: its contents and
# dependencies, then the installed program, unpacked into a temporary root,
# starts (offscreen) and keeps its sheets in the user's data folder.
#   scripts/package.sh
set -uo pipefail
cd "$(dirname "$0")/.."
root_dir=$PWD
build=build-pkg

passed=0
failed=0
pass() { echo "ok: $1"; passed=$((passed + 1)); }
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }
finish() {
  echo "package: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

./scripts/install-deps.sh || { fail "installing the build packages"; finish; }

# --- build the package -------------------------------------------------------------
log=$build/package.log
mkdir -p "$build"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKLADDO_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr &&
  cmake --build "$build" -j"$(nproc)" --target kladdo; } >"$log" 2>&1; then
  tail -n 30 "$log"
  fail "building kladdo (log: $log)"
  finish
fi
if [ ! -f "$build/CPackConfig.cmake" ]; then
  fail "no CPack configuration in $build: the top-level CMakeLists.txt needs add_subdirectory(packaging)"
  finish
fi
rm -f "$build"/kladdo_*.deb
if ! (cd "$build" && cpack -G DEB) >>"$log" 2>&1; then
  tail -n 30 "$log"
  fail "cpack -G DEB (log: $log)"
  finish
fi
debs=("$build"/kladdo_*.deb)
deb=${debs[0]}
if [ ! -f "$deb" ]; then
  fail "cpack wrote no kladdo_*.deb into $build"
  finish
fi
pass "package built: $deb"

# --- control fields and dependencies ---------------------------------------------
name=$(dpkg-deb -f "$deb" Package)
depends=$(dpkg-deb -f "$deb" Depends)
if [ "$name" = kladdo ] && [[ "$depends" == *libqt6widgets6* ]] && [[ "$depends" == *libqscintilla2-qt6-15* ]]; then
  pass "package kladdo depends on Qt 6 and QScintilla"
else
  fail "control fields: Package='$name' Depends='$depends'"
fi
# Without Qt's German translations its own buttons and dialogs are English.
if [[ "$depends" == *qt6-translations-l10n* ]]; then
  pass "package depends on Qt's German translations"
else
  fail "Depends lacks qt6-translations-l10n: '$depends'"
fi

# Every dependency names a Debian package that is installed here in a version
# that satisfies it (this machine runs the program from those packages).
unmet=()
IFS=',' read -ra deps <<<"$depends"
for dep in "${deps[@]}"; do
  dep=$(echo "$dep" | xargs)
  pkg=${dep%% *}
  have=$(dpkg-query -W -f='${Version}' "$pkg" 2>/dev/null | head -n1)
  if [ -z "$have" ]; then
    unmet+=("$dep (not installed)")
    continue
  fi
  if [[ "$dep" =~ \(([<>=]+)\ *([^\)]+)\) ]]; then
    op=${BASH_REMATCH[1]}
    want=${BASH_REMATCH[2]}
    case "$op" in
      '>=') rel=ge ;; '<=') rel=le ;; '=') rel=eq ;; '>>') rel=gt ;; '<<') rel=lt ;; *) rel=ge ;;
    esac
    dpkg --compare-versions "$have" "$rel" "$want" || unmet+=("$dep (have $have)")
  fi
done
if [ ${#unmet[@]} -eq 0 ]; then
  pass "all ${#deps[@]} dependencies are installed Debian packages"
else
  fail "dependencies not met: ${unmet[*]}"
fi

# --- contents --------------------------------------------------------------------
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
missing=()
for f in ./usr/bin/kladdo ./usr/share/kladdo/handbuch.html ./usr/share/applications/kladdo.desktop \
  ./usr/share/icons/hicolor/scalable/apps/kladdo.svg ./usr/share/metainfo/de.kladdo.Kladdo.metainfo.xml; do
  grep -qxF "$f" <<<"$contents" || missing+=("$f")
done
if [ ${#missing[@]} -eq 0 ]; then
  pass "package holds the program, manual, launcher, icon and metadata"
else
  fail "missing from the package: ${missing[*]}"
fi

# --- unpack and run the installed program ---------------------------------------
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kladdo-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# The unpacked program lies in <tmp>/root/usr/bin: a system program folder.
dpkg -x "$deb" "$tmp/root"
exe=$tmp/root/usr/bin/kladdo

if command -v desktop-file-validate >/dev/null; then
  if out=$(desktop-file-validate "$tmp/root/usr/share/applications/kladdo.desktop" 2>&1) && [ -z "$out" ]; then
    pass "desktop-file-validate accepts kladdo.desktop"
  else
    fail "desktop-file-validate: $out"
  fi
else
  echo "skipped: desktop-file-validate not installed (package desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null; then
  if out=$(appstreamcli validate --no-net "$tmp/root/usr/share/metainfo/de.kladdo.Kladdo.metainfo.xml" 2>&1); then
    pass "appstreamcli validates the metainfo"
  else
    fail "appstreamcli validate: $out"
  fi
else
  echo "skipped: appstreamcli not installed (package appstream)"
fi

mkdir -p "$tmp/home/.local/share" "$tmp/runtime"
chmod 700 "$tmp/runtime"
data=$tmp/home/.local/share/kladdo/datenblatt
status=0
(cd "$tmp" && env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY HOME="$tmp/home" \
  XDG_DATA_HOME="$tmp/home/.local/share" XDG_CONFIG_HOME="$tmp/home/.config" XDG_RUNTIME_DIR="$tmp/runtime" \
  QT_QPA_PLATFORM=offscreen KLADDO_QUIT_AFTER_START=1 KLADDO_TEST_INPUT=x \
  timeout 60 "$exe") >"$tmp/run.log" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
  pass "the installed program starts and closes by itself"
else
  cat "$tmp/run.log"
  fail "the installed program exited with status $status"
fi

# The typed "x" went into sheet a and was saved at the close.
if [ -f "$data/01.txt" ] && [ "$(cat "$data/01.txt")" = $'x\r' ] && [ -f "$data/kladdo.ini" ]; then
  pass "sheets and settings are in \$XDG_DATA_HOME/kladdo/datenblatt"
else
  ls -la "$data" 2>&1
  fail "no sheet a holding \"x\" and no kladdo.ini in $data"
fi
if [ ! -e "$tmp/root/usr/bin/datenblatt" ]; then
  pass "nothing written beside the installed program"
else
  fail "a datenblatt folder appeared beside the installed program"
fi

finish
