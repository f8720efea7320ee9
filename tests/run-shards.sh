#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a GoogleTest program as N shards at once (GTEST_TOTAL_SHARDS), each
# in a scratch working folder of its own so that no two shards share a file,
# then prints each shard's output in turn. Fails when any shard fails.
#   run-shards.sh N PROGRAM [ARGUMENT ...]
set -u
shards=$1
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
work=$(mktemp -d /tmp/zarn-shards.XXXXXX)
trap 'rm -rf "$work"' EXIT
for ((i = 0; i < shards; i++)); do
  mkdir "$work/$i"
  (cd "$work/$i" && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$program" "$@" >"$work/$i.log" 2>&1
   echo $? >"$work/$i.status") &
done
wait
status=0
for ((i = 0; i < shards; i++)); do
  cat "$work/$i.log"
  [ "$(cat "$work/$i.status" 2>/dev/null)" = 0 ] || status=1
done
exit $status
