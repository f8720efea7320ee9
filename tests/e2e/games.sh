#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Real games: the engine plays short games under real clocks against other
# engines, through a referee that speaks both protocols and checks every
# move. Any illegal move, time forfeit, crash, hang, protocol error or false
# result claim of the engine fails the run.
#
#   tests/e2e/games.sh ENGINE [GAMES_PER_MATCH]
#
# The opponents come from Debian's packages and are installed when missing
# (as root); the referee installs its move checker from the npm registry on
# its first run.
set -u
engine=$(readlink -f "$1")
games=${2:-2}
here=$(cd "$(dirname "$0")" && pwd)
openings="$here/../data/openings.pgn"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

need=()
command -v node >/dev/null || need+=(nodejs)
[ -x /usr/games/stockfish ] || need+=(stockfish)
[ -x /usr/games/phalanx ] || need+=(phalanx)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "games: missing ${need[*]} and not root to install them" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null 2>&1 || true
  apt-get install -y -qq "${need[@]}" >/dev/null || { echo "games: could not install ${need[*]}" >&2; exit 1; }
fi

passed=0
failed=0
match() {
  local title=$1; shift
  echo "== $title"
  if (cd "$work" && timeout 600 node "$here/referee.mjs" --openings "$openings" --plies 8 --maxplies 100 \
        --games "$games" "$@"); then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
}

stockfish="cmd=/usr/games/stockfish proto=uci name=stockfish opt.UCI_LimitStrength=true opt.UCI_Elo=1350 opt.Hash=16"
phalanx="cmd=/usr/games/phalanx proto=xboard name=phalanx"

match "UCI, increment, pondering" --engine "cmd=$engine proto=uci name=zarn opt.Hash=16" --engine "$stockfish" \
  --tc 2+0.05 --ponder
match "UCI, fixed time per move" --engine "cmd=$engine proto=uci name=zarn opt.Hash=16" --engine "$stockfish" \
  --movetime 100
match "xboard, moves per control, pondering" --engine "cmd=$engine proto=xboard name=zarn" --engine "$phalanx" \
  --tc 3 --moves 20 --ponder
match "xboard, increment" --engine "cmd=$engine proto=xboard name=zarn" --engine "$phalanx" --tc 2+0.05

echo "games: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
