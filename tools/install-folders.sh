#!/bin/sh
# The folders of `make install` and `make uninstall`:
#   install-folders.sh check DIR ...   fails at once, saying what to do, when a
#                                      folder cannot be written or created
#   install-folders.sh missing DIR ... the folders that do not exist yet,
#                                      each parent before its children
#   install-folders.sh remove RECORD   removes the folders RECORD names, when
#                                      empty, children first, and RECORD
# Only folders an install created are ever removed, so a folder that was
# there before (Debian's empty /usr/local/games) or holds other files stays.
set -u

# The first folder of DIR and its parents that exists.
existing_parent() {
  d=$1
  while [ ! -e "$d" ] && [ "$d" != / ] && [ "$d" != . ]; do d=$(dirname "$d"); done
  printf '%s\n' "$d"
}

command=$1
shift
case $command in
check)
  refused=
  for dir in "$@"; do
    at=$(existing_parent "$dir")
    if [ ! -d "$at" ] || [ ! -w "$at" ] || [ ! -x "$at" ]; then refused="$refused $at"; fi
  done
  [ -z "$refused" ] && exit 0
  {
    echo "make install: $(id -un) may not write$(printf '%s\n' $refused | sort -u | sed 's/^/ /' | tr -d '\n');"
    echo "nothing was built. Install as root (sudo make install), into your own"
    echo "folders (make install PREFIX=~/.local: the engine is then ~/.local/games/zarn),"
    echo "or stage the tree in a folder of yours (make install DESTDIR=/tmp/stage)."
  } >&2
  exit 1
  ;;
missing)
  for dir in "$@"; do
    chain=
    d=$dir
    while [ ! -e "$d" ] && [ "$d" != / ] && [ "$d" != . ]; do chain="$d
$chain"; d=$(dirname "$d"); done
    printf '%s' "$chain"
  done | awk 'NF && !seen[$0]++'
  ;;
remove)
  record=$1
  [ -f "$record" ] || exit 0
  # Deepest first: a child is always longer than its parent.
  awk '{ print length($0) "\t" $0 }' "$record" | sort -rn | cut -f 2- | while IFS= read -r d; do
    [ -d "$d" ] && rmdir "$d" 2>/dev/null
  done
  rm -f "$record"
  ;;
*)
  echo "usage: $0 check|missing DIR ... | remove RECORD" >&2
  exit 2
  ;;
esac
