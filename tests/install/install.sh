#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installing, uninstalling and packaging, checked on the built tree:
#  - `make install` into a staging folder puts every file where Debian puts
#    its engines, and the manual pages render without a warning;
#  - `make install` where the user may not write stops before building,
#    saying what to do;
#  - `make uninstall` from there removes every file it installed and every
#    folder it created, and no folder that was there before;
#  - `make deb` builds a package with exactly the expected paths, the
#    README and a machine-readable copyright file naming the licence of
#    COPYING, a description naming every program, and lintian -I finds no
#    error and no hardening tag in it;
#  - every installed program's --version ends with the licence notice;
#  - the installed engine, started in an empty folder with an empty home,
#    names the installed book and plays its first move from it.
#
#   tests/install/install.sh [MAKE ARGUMENT ...]
#
# The arguments go to every make call (X64=build/dev -o install-programs
# -o install-book -o x64 -o book tries a build other than the release one). Run by `make test` after its builds.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
make_args=("$@")
x64=build/x64
x86=build/x86
for arg in "$@"; do
  case $arg in X64=*) x64=${arg#X64=} ;; X86=*) x86=${arg#X86=} ;; esac
done
work=$(mktemp -d /tmp/zarn-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
pass() { echo "ok   $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; shift; printf '     | %s\n' "$@"; failed=$((failed + 1)); }

run_make() { make --no-print-directory -C "$root" "${make_args[@]}" "$@"; }

# The programs the build has, by installed name.
programs=(zarn zarn-3.0 zarn-tbgen zarn-book)
[ -x "$root/$x64/zarn-annotate" ] && programs+=(zarn-annotate)
deb_programs=("${programs[@]}")
for p in zarn-3.1-x86 zarn-3.0-x86; do [ -x "$root/$x86/$p" ] && programs+=("$p"); done

# -- install into a staging folder
stage=$work/stage
if ! run_make install DESTDIR="$stage" PREFIX=/usr >"$work/install.log" 2>&1; then
  fail "make install" "$(tail -n 20 "$work/install.log")"
else
  expected=()
  for p in "${programs[@]}"; do expected+=("usr/games/$p" "usr/share/man/man6/$p.6"); done
  expected+=(usr/share/games/zarn/ZarnBook.bin usr/share/games/plugins/xboard/zarn.eng)
  for page in "$root"/doc/man/*.6; do expected+=("usr/share/man/man6/${page##*/}"); done
  want=$(printf '%s\n' "${expected[@]}" | sort -u)
  have=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
  if [ "$want" = "$have" ]; then pass "make install: every file, nothing else"
  else fail "make install: the files differ (< expected, > installed)" "$(diff <(echo "$want") <(echo "$have") | grep '^[<>]')"
  fi

  bad=()
  for p in "${programs[@]}"; do [ -x "$stage/usr/games/$p" ] || bad+=("$p is not executable"); done
  cmp -s "$root/ZarnBook.bin" "$stage/usr/share/games/zarn/ZarnBook.bin" || bad+=("the installed book differs from ZarnBook.bin")
  [ "$(head -n 1 "$stage/usr/share/games/plugins/xboard/zarn.eng")" = "plugin spec 0.0" ] \
    && [ "$(sed -n 2p "$stage/usr/share/games/plugins/xboard/zarn.eng")" = zarn ] \
    || bad+=("zarn.eng does not register the command zarn")
  if [ ${#bad[@]} -eq 0 ]; then pass "make install: programs, book and xboard registration"
  else fail "make install: programs, book and xboard registration" "${bad[@]}"
  fi

  # The licence notice ends every program's --version.
  bad=()
  for p in "${programs[@]}"; do
    case $p in *-x86) continue ;; esac  # may need an emulator; same source as the 64-bit ones
    version=$("$stage/usr/games/$p" --version 2>/dev/null </dev/null)
    tail -n 3 <<<"$version" | grep -q '^License GPLv3+: GNU GPL version 3 or later' \
      || bad+=("$p --version: $(tr '\n' '|' <<<"$version")")
  done
  if [ ${#bad[@]} -eq 0 ]; then pass "every program's --version names the licence"
  else fail "every program's --version names the licence" "${bad[@]}"
  fi

  # Every page renders without a warning, a shared page through its .so line.
  bad=()
  for page in "$stage"/usr/share/man/man6/*.6; do
    warnings=$(cd "$stage/usr/share/man" && LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    text=$(cd "$stage/usr/share/man" && LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
    if [ -n "$warnings" ]; then bad+=("${page##*/}: $warnings")
    elif ! grep -q '^NAME' <<<"$text" || ! grep -q '^SYNOPSIS' <<<"$text"; then bad+=("${page##*/}: no NAME or SYNOPSIS")
    fi
  done
  if [ ${#bad[@]} -eq 0 ]; then pass "manual pages render without warnings"
  else fail "manual pages render without warnings" "${bad[@]}"
  fi

  # -- the installed engine in an empty folder (needs the engine to look for
  # its book beside the program; an engine without --version predates that)
  engine=$stage/usr/games/zarn
  if ! (cd "$work" && "$engine" --version </dev/null 2>/dev/null | grep -q 'release'); then
    echo "SKIP the installed engine plays from the installed book: this engine does not look for it yet (no --version)"
  else
    empty=$work/empty
    mkdir -p "$empty"
    coproc ENGINE { cd "$empty" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$empty" timeout 60 "$engine" 2>&1; }
    printf 'uci\nposition startpos\ngo wtime 60000 btime 60000\n' >&"${ENGINE[1]}"
    transcript=$work/engine.txt
    : >"$transcript"
    while IFS= read -r -t 60 line <&"${ENGINE[0]}"; do
      echo "$line" >>"$transcript"
      case $line in bestmove*) break ;; esac
    done
    echo quit >&"${ENGINE[1]}"
    wait "$ENGINE_PID" 2>/dev/null
    book=$(readlink -f "$stage/usr/share/games/zarn/ZarnBook.bin")
    after_go=$(sed -n '/^uciok$/,$p' "$transcript")
    if ! grep -qx "info string opening book: $book" "$transcript"; then
      fail "the installed engine names the installed book" "$(cat "$transcript")"
    elif ! grep -q '^bestmove ' <<<"$after_go" || grep -q '^info depth' <<<"$after_go"; then
      fail "the installed engine plays its first move from the book, without searching" "$(cat "$transcript")"
    else
      pass "the installed engine names the installed book and plays from it"
    fi
  fi
fi

# -- uninstall from the same folder: the staging folder was made by the
# install, so nothing at all is left
if ! run_make uninstall DESTDIR="$stage" PREFIX=/usr >"$work/uninstall.log" 2>&1; then
  fail "make uninstall" "$(tail -n 20 "$work/uninstall.log")"
else
  left=$(find "$stage" 2>/dev/null)
  if [ -z "$left" ]; then pass "make uninstall removes every file and folder it made"
  else fail "make uninstall leaves files or folders" "$left"
  fi
fi

# -- folders that were there before stay, empty or not
kept=$work/kept
mkdir -p "$kept/usr/games" "$kept/usr/share/man/man6"
echo other >"$kept/usr/share/man/man6/other.6"
if ! run_make install DESTDIR="$kept" PREFIX=/usr >"$work/install-kept.log" 2>&1 \
   || ! run_make uninstall DESTDIR="$kept" PREFIX=/usr >>"$work/install-kept.log" 2>&1; then
  fail "make install and uninstall beside other folders" "$(tail -n 20 "$work/install-kept.log")"
else
  want=$(printf '%s\n' . ./usr ./usr/games ./usr/share ./usr/share/man ./usr/share/man/man6 ./usr/share/man/man6/other.6)
  have=$(cd "$kept" && find . | sort)
  if [ "$want" = "$have" ]; then pass "make uninstall keeps the folders that were there before"
  else fail "make uninstall: the tree differs from the one before (< before, > after)" "$(diff <(echo "$want") <(echo "$have") | grep '^[<>]')"
  fi
fi

# -- a user who may not write the folders: refused before anything is built
locked=$work/locked
mkdir -p "$locked"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  chmod 555 "$locked"
fi
refusal=$("${as_user[@]}" make --no-print-directory -C "$root" install PREFIX="$locked/usr" 2>&1)
code=$?
if [ $code -eq 0 ] || ! grep -q "may not write $locked" <<<"$refusal" || ! grep -q 'sudo make install' <<<"$refusal" \
   || ! grep -q 'PREFIX=~/.local' <<<"$refusal" || grep -q 'Building\|Recording' <<<"$refusal" || [ -e "$locked/usr" ]; then
  fail "make install without permission stops at once, saying what to do" "exit code $code" "$refusal"
else
  pass "make install without permission stops at once, saying what to do"
fi

# -- the Debian package
if ! run_make deb >"$work/deb.log" 2>&1; then
  fail "make deb" "$(tail -n 20 "$work/deb.log")"
else
  deb=$(ls -t "$root"/zarn_*_"$(dpkg --print-architecture)".deb | head -n 1)
  expected=(usr/share/games/zarn/ZarnBook.bin usr/share/games/plugins/xboard/zarn.eng
            usr/share/doc/zarn/copyright usr/share/doc/zarn/changelog.Debian.gz
            usr/share/doc/zarn/README.md.gz)
  for p in "${deb_programs[@]}"; do expected+=("usr/games/$p" "usr/share/man/man6/$p.6.gz"); done
  for page in "$root"/doc/man/*.6; do expected+=("usr/share/man/man6/${page##*/}.gz"); done
  want=$(printf '%s\n' "${expected[@]}" | sort -u)
  have=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort)
  if [ "$want" = "$have" ]; then pass "make deb: the package holds every file, nothing else"
  else fail "make deb: the package's files differ (< expected, > packaged)" "$(diff <(echo "$want") <(echo "$have") | grep '^[<>]')"
  fi

  # The copyright file: machine-readable, GPL version 3 or later, pointing at
  # Debian's copy of the licence, whose text COPYING is; the README beside it.
  unpacked=$work/deb
  dpkg-deb -x "$deb" "$unpacked"
  copyright=$unpacked/usr/share/doc/zarn/copyright
  bad=()
  [ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] \
    || bad+=("the copyright file is not in the machine-readable format")
  grep -qx 'License: GPL-3+' "$copyright" || bad+=("the copyright file does not name GPL-3+")
  grep -q '/usr/share/common-licenses/GPL-3' "$copyright" || bad+=("the copyright file does not point at common-licenses/GPL-3")
  grep -qi 'all rights reserved\|no licence' "$copyright" && bad+=("the copyright file still reserves all rights")
  [ ! -f /usr/share/common-licenses/GPL-3 ] || cmp -s "$root/COPYING" /usr/share/common-licenses/GPL-3 \
    || bad+=("COPYING is not the text of common-licenses/GPL-3")
  zcmp -s "$unpacked/usr/share/doc/zarn/README.md.gz" "$root/README.md" 2>/dev/null \
    || bad+=("usr/share/doc/zarn/README.md.gz is not the tree's README.md")
  description=$(dpkg-deb -f "$deb" Description)
  for p in "${deb_programs[@]}"; do
    case $p in zarn) ;; *) grep -qw -- "$p" <<<"$description" || bad+=("the description does not name $p") ;; esac
  done
  if [ ${#bad[@]} -eq 0 ]; then pass "make deb: licence, copyright file, README and description"
  else fail "make deb: licence, copyright file, README and description" "${bad[@]}"
  fi

  if ! "$root/tools/ensure-deps.sh" lintian >"$work/lintian-install.log" 2>&1; then
    echo "SKIP lintian: it is not installed and could not be installed"
  else
    lintian -I "$deb" >"$work/lintian.log" 2>&1
    status=$?
    errors=$(grep '^E:' "$work/lintian.log")
    hardening=$(grep ' hardening-' "$work/lintian.log")
    if [ $status -eq 0 ] && [ -z "$errors" ] && [ -z "$hardening" ]; then
      pass "lintian -I finds no error and no hardening tag in ${deb##*/}"
      grep '^[WI]:' "$work/lintian.log" | sed 's/^/     /'
    else
      fail "lintian -I finds errors or hardening tags in ${deb##*/}" "$(grep -v '^N:' "$work/lintian.log")"
    fi
  fi
fi

echo "install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
