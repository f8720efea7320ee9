#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts each program given once: checks that it is an executable of its
# architecture, that it names its edition, and that it answers "uci" with the
# memory report and ends with code 0 on "quit". A 32-bit program that this
# kernel cannot start ("Exec format error") runs under qemu-i386.
set -u
passed=0
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL $1: $2"
  failed=$((failed + 1))
}

# ELF class (1 = 32-bit, 2 = 64-bit) and machine (3 = i386, 62 = x86-64).
elf_kind() {
  local class machine
  class=$(od -An -tu1 -j4 -N1 "$1" | tr -d ' ')
  machine=$(od -An -tu2 -j18 -N2 "$1" | tr -d ' ')
  echo "$class/$machine"
}

for given in "$@"; do
  name=$(basename "$given")
  if [ ! -x "$given" ]; then
    fail "$name" "no such program: $given"
    continue
  fi
  program=$(realpath "$given")
  case "$name" in
    zarn-3.1-*) want_name="Zarn 3.1" ;;
    zarn-3.0-*) want_name="Zarn 3" ;;
    *) want_name="?" ;;
  esac
  case "$name" in
    *-x86) want_kind="1/3" ;;
    *) want_kind="2/62" ;;
  esac
  kind=$(elf_kind "$program")
  if [ "$kind" != "$want_kind" ]; then
    fail "$name" "ELF class/machine $kind, expected $want_kind"
    continue
  fi

  runner=()
  (cd "$work" && "$program" /CB </dev/null >/dev/null 2>&1)
  if [ $? -eq 126 ]; then
    if ! command -v qemu-i386 >/dev/null; then
      fail "$name" "cannot start and qemu-i386 is missing (tools/ensure-deps.sh x86)"
      continue
    fi
    runner=(qemu-i386 -L /)
  fi

  output=$(cd "$work" && printf 'uci\nquit\n' | timeout 60 "${runner[@]}" "$program" 2>&1)
  code=$?
  first=$(printf '%s\n' "$output" | head -n 1)
  if [ $code -ne 0 ]; then
    fail "$name" "exit code $code"
  elif [ "$first" != "$want_name" ]; then
    fail "$name" "names itself '$first', expected '$want_name'"
  elif ! printf '%s\n' "$output" | grep -qx 'info string EGTB Status: Not set yet by UCI'; then
    fail "$name" "no memory report after uci"
  elif ! printf '%s\n' "$output" | grep -qx 'info string Threads: 1'; then
    fail "$name" "no thread count in the memory report"
  else
    echo "ok   $name${runner:+ (under ${runner[*]})}"
    passed=$((passed + 1))
  fi
  [ $code -eq 0 ] || printf '%s\n' "$output" | sed 's/^/     | /' | tail -n 20
done

echo "smoke: $passed passed, $failed failed"
[ $failed -eq 0 ] && [ $passed -gt 0 ]
