#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one build step quietly: prints MESSAGE and where its output goes, sends
# everything the COMMAND prints to LOG, and on failure shows the end of LOG.
#   step.sh LOG MESSAGE COMMAND
# COMMAND is one shell command line (steps may chain with &&). The exit
# status is the command's.
set -u
log=$1
message=$2
command=$3
mkdir -p "$(dirname "$log")"
echo "$message (log: $log)"
if bash -c "$command" >"$log" 2>&1; then
  exit 0
else
  status=$?
  echo "FAILED: $message; the end of $log:"
  tail -n 40 "$log" | sed 's/^/  | /'
  exit $status
fi
