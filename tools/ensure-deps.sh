#!/usr/bin/env bash
# Installs what the 32-bit programs need when it is missing: the multilib
# toolchain (for -m32) and qemu-user (to start an i386 program on a kernel
# that refuses to run it directly).
set -eu
need=()
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'int main(){return 0;}\n' > "$tmp/t.cpp"
if ! g++ -m32 "$tmp/t.cpp" -o "$tmp/t32" 2>/dev/null; then
  need+=(g++-multilib)
elif ! "$tmp/t32" 2>/dev/null && ! command -v qemu-i386 >/dev/null; then
  need+=(qemu-user)
fi
if ! command -v qemu-i386 >/dev/null && [ ${#need[@]} -gt 0 ]; then
  need+=(qemu-user)
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing missing packages for the 32-bit build: ${need[*]}"
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq >/dev/null 2>&1 || true
  if ! $sudo apt-get install -y -qq "${need[@]}" >/dev/null; then
    echo "ERROR: could not install ${need[*]}" >&2
    exit 1
  fi
fi
