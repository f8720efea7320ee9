#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the build lacks, naming each package before it installs it.
#   ensure-deps.sh base  cmake, g++ and GoogleTest for the 64-bit programs and tests,
#                        and polyglot, which makes the Polyglot books the tests read
#   ensure-deps.sh fuzz  clang and its libFuzzer and sanitizer runtimes
#   ensure-deps.sh x86   the multilib toolchain when -m32 does not link, and
#                        qemu-user when the kernel cannot start an i386 program
#   ensure-deps.sh deb   dpkg-dev and binutils for `make deb`
#   ensure-deps.sh lintian  lintian, which checks the package
#   ensure-deps.sh packages WHY PACKAGE...
#                        the packages given, which the caller found missing
# Debian packages; runs apt-get as root, or through sudo for other users.
set -eu
mode=${1:-x86}

install_packages() {
  local why=$1
  shift
  echo "Installing missing packages for $why: $*"
  local sudo=
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "ERROR: $* must be installed (as root: apt-get install $*)" >&2
      exit 1
    fi
    sudo=sudo
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq >/dev/null 2>&1 || true
  if ! $sudo apt-get install -y -qq --no-install-recommends "$@" >/dev/null; then
    echo "ERROR: could not install $*" >&2
    exit 1
  fi
}

has_gtest() {
  [ -f /usr/include/gtest/gtest.h ] || return 1
  local lib
  for lib in /usr/lib/*/libgtest.a /usr/lib/libgtest.a; do
    [ -f "$lib" ] && return 0
  done
  return 1
}

case "$mode" in
base)
  need=()
  command -v cmake >/dev/null || need+=(cmake)
  command -v g++ >/dev/null || need+=(g++)
  has_gtest || need+=(libgtest-dev)
  [ -x /usr/games/polyglot ] || command -v polyglot >/dev/null || need+=(polyglot)
  [ ${#need[@]} -eq 0 ] || install_packages "the 64-bit build" "${need[@]}"
  ;;
x86)
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  # Threads and the C++ library are what the engine needs of the 32-bit runtime.
  printf '#include <cstdio>\n#include <thread>\nint main(){std::thread t([]{});t.join();std::puts("ok");}\n' >"$tmp/t.cpp"
  link32() { g++ -m32 -pthread "$tmp/t.cpp" -o "$tmp/t32" 2>/dev/null; }
  if ! link32; then
    install_packages "the 32-bit build (-m32 does not link)" g++-multilib
    link32 || { echo "ERROR: g++ -m32 still does not link" >&2; exit 1; }
  fi
  if ! "$tmp/t32" >/dev/null 2>&1; then
    if ! command -v qemu-i386 >/dev/null; then
      install_packages "running 32-bit programs (this kernel cannot start them)" qemu-user
    fi
    qemu-i386 -L / "$tmp/t32" >/dev/null 2>&1 || { echo "ERROR: qemu-i386 cannot run a 32-bit program" >&2; exit 1; }
  fi
  ;;
fuzz)
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' >"$tmp/f.cpp"
  link_fuzzer() { clang++ -fsanitize=fuzzer,address,undefined "$tmp/f.cpp" -o "$tmp/f" 2>/dev/null; }
  command -v clang++ >/dev/null || install_packages "the fuzz targets" clang
  if ! link_fuzzer; then
    # Debian keeps the fuzzer runtime apart from the compiler of the same version.
    major=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
    install_packages "the fuzz targets (the libFuzzer runtime is missing)" "libclang-rt-$major-dev"
    link_fuzzer || { echo "ERROR: clang++ -fsanitize=fuzzer still does not link" >&2; exit 1; }
  fi
  ;;
deb)
  need=()
  command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
  command -v strip >/dev/null || need+=(binutils)
  [ ${#need[@]} -eq 0 ] || install_packages "the Debian package" "${need[@]}"
  ;;
lintian)
  command -v lintian >/dev/null || install_packages "checking the Debian package" lintian
  ;;
packages)
  [ $# -ge 3 ] || { echo "usage: $0 packages WHY PACKAGE..." >&2; exit 2; }
  install_packages "$2" "${@:3}"
  ;;
*)
  echo "usage: $0 base|x86|fuzz|deb|lintian|packages" >&2
  exit 2
  ;;
esac
