#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package into build-pkg/ and checks it: lintian --pedantic
# finds no error and no warning, its contents and dependencies, the manual
# page renders, then the installed program, unpacked into a temporary root,
# answers --help and --version without a display, starts (offscreen) and
# keeps its sheets in the user's data folder.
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
./scripts/install-package-deps.sh || { fail "installing lintian and the validators"; finish; }

# --- build the package -------------------------------------------------------------
log=$build/package.log
mkdir -p "$build"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKLADDO_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr &&
  cmake --build "$build" -j"$(nproc)"; } >"$log" 2>&1; then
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

# --- lintian -----------------------------------------------------------------------
# Errors and warnings fail the check; pedantic and informational tags are shown.
lintian_out=$(lintian --pedantic --display-info --tag-display-limit 0 "$deb" 2>&1)
lintian_status=$?
serious=$(grep -E '^[EW]: ' <<<"$lintian_out")
minor=$(grep -E '^[IPX]: ' <<<"$lintian_out")
if [ -n "$minor" ]; then
  echo "lintian, pedantic and informational tags:"
  sed 's/^/  /' <<<"$minor"
fi
if [ -z "$serious" ] && [ "$lintian_status" -eq 0 ]; then
  pass "lintian --pedantic reports no error and no warning"
else
  echo "$lintian_out"
  fail "lintian reports errors or warnings (status $lintian_status)"
fi

# --- control fields and dependencies ---------------------------------------------
name=$(dpkg-deb -f "$deb" Package)
depends=$(dpkg-deb -f "$deb" Depends)
if [ "$name" = kladdo ] && [[ "$depends" == *libqt6widgets6* ]]; then
  pass "package kladdo depends on Qt 6"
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
    # A virtual package (qt6-base-abi, Debian's marker of one Qt release):
    # an installed package provides it, in the version it names.
    provided=$(dpkg-query -W -f='${db:Status-Abbrev} ${Provides}\n' 2>/dev/null | grep '^ii' | cut -c5- |
      tr ',' '\n' | sed 's/^ *//' | grep -E "^$pkg( |$)" | head -n1)
    if [ -n "$provided" ]; then
      have=$(sed -n 's/.*(= *\([^)]*\)).*/\1/p' <<<"$provided")
      [ -n "$have" ] || have=0
    fi
  fi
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
for f in ./usr/bin/kladdo ./usr/share/applications/kladdo.desktop \
  ./usr/share/icons/hicolor/scalable/apps/kladdo.svg ./usr/share/metainfo/de.kladdo.Kladdo.metainfo.xml \
  ./usr/share/man/man1/kladdo.1.gz ./usr/share/doc/kladdo/copyright ./usr/share/doc/kladdo/changelog.gz; do
  grep -qxF "$f" <<<"$contents" || missing+=("$f")
done
for size in 48 64 128 256; do
  f=./usr/share/icons/hicolor/${size}x${size}/apps/kladdo.png
  grep -qxF "$f" <<<"$contents" || missing+=("$f")
done
if [ ${#missing[@]} -eq 0 ]; then
  pass "package holds the program, manual page, copyright, changelog, launcher, icons and metadata"
else
  fail "missing from the package: ${missing[*]}"
fi
# The manual is inside the program; no loose copy is needed beside it.
if grep -q 'handbuch' <<<"$contents"; then
  fail "a separate manual file is in the package: $(grep handbuch <<<"$contents" | tr '\n' ' ')"
else
  pass "no separate manual file: the program carries it"
fi
maintainer=$(dpkg-deb -f "$deb" Maintainer)
if [[ "$maintainer" =~ \<[^@\>]+@[^@\>]+\.[a-z]+\> ]] && [[ "$maintainer" != *localhost* ]]; then
  pass "maintainer with a real mail address: $maintainer"
else
  fail "maintainer field '$maintainer'"
fi

# --- unpack and run the installed program ---------------------------------------
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kladdo-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# The unpacked program lies in <tmp>/root/usr/bin: a system program folder.
dpkg -x "$deb" "$tmp/root"
exe=$tmp/root/usr/bin/kladdo

# QScintilla is either built into the program (the default), and then the
# copyright file says so, or Debian's shared library, and then a dependency.
copyright_file=$tmp/root/usr/share/doc/kladdo/copyright
if readelf -d "$exe" | grep -q 'NEEDED.*libqscintilla2'; then
  if [[ "$depends" == *libqscintilla2-qt6-15* ]]; then
    pass "the program links Debian's QScintilla and depends on it"
  else
    fail "the program links libqscintilla2 but Depends lacks libqscintilla2-qt6-15: '$depends'"
  fi
elif grep -q "modified copy of QScintilla" "$copyright_file" && grep -q "^License: Scintilla" "$copyright_file" &&
  [[ "$depends" != *libqscintilla2* ]]; then
  pass "QScintilla is built in, named with its licences in the copyright file, and no dependency"
else
  fail "QScintilla is built into the program but the copyright file does not say so (or it is a dependency)"
fi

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

# The icons are PNG pictures of the size their folder names.
bad_icons=()
for size in 48 64 128 256; do
  png=$tmp/root/usr/share/icons/hicolor/${size}x${size}/apps/kladdo.png
  head=$(od -An -tx1 -N24 "$png" 2>/dev/null | tr -d ' \n')
  w=$((16#${head:32:8})) h=$((16#${head:40:8}))
  [ "${head:0:16}" = 89504e470d0a1a0a ] && [ "$w" = "$size" ] && [ "$h" = "$size" ] || bad_icons+=("${size}: ${w}x${h}")
done
if [ ${#bad_icons[@]} -eq 0 ]; then
  pass "PNG icons of 48, 64, 128 and 256 pixels"
else
  fail "icons of the wrong size or no PNG: ${bad_icons[*]}"
fi

# The manual page renders without a groff warning and says what matters.
page=$tmp/root/usr/share/man/man1/kladdo.1.gz
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$tmp/man.err")
man_status=$?
missing_sections=()
for section in BEZEICHNUNG ÜBERSICHT OPTIONEN DATENORDNER DATEIEN SPERRE RÜCKGABEWERT LIZENZ; do
  grep -q "^$section" <<<"$rendered" || missing_sections+=("$section")
done
if [ "$man_status" -eq 0 ] && [ ! -s "$tmp/man.err" ] && [ ${#missing_sections[@]} -eq 0 ] &&
  grep -q -- '--version' <<<"$rendered" && grep -q 'verlauf/' <<<"$rendered"; then
  pass "man -l renders kladdo.1 without warnings"
else
  cat "$tmp/man.err"
  fail "man -l kladdo.1: status $man_status, missing sections: ${missing_sections[*]}"
fi

# --help and --version answer without a window, even with no display at all.
for option in --help --version; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME="$tmp/home" timeout 20 "$exe" "$option" 2>"$tmp/opt.err")
  status=$?
  case "$option" in
    --help) want="Aufruf: kladdo" ;;
    --version) want="Kladdo $(dpkg-deb -f "$deb" Version)" ;;
  esac
  if [ "$status" -eq 0 ] && [[ "$out" == "$want"* ]] && [ ! -s "$tmp/opt.err" ]; then
    pass "kladdo $option prints its text and ends without a display"
  else
    cat "$tmp/opt.err"
    fail "kladdo $option: status $status, output '${out:0:80}'"
  fi
done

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
