#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fischer random (Chess960) games of an engine against another, played and
# judged by xboard (Debian's package) under a virtual X server (xvfb): xboard
# draws a random start position for each game, checks every move, and ends a
# game on checkmate, a draw, an illegal move, a lost engine or a flag.
#
#   tools/chess960-games.sh ENGINE xboard|uci OPPONENT xboard|uci GAMES [SECONDS [INCREMENT]] > games.pgn
#
# A UCI engine is driven through polyglot (Debian's package), which turns on
# its UCI_Chess960 option. Standard output gets the games as PGN; standard
# error the score and every game that ended otherwise than by the rules of
# play (an illegal move, a lost connection, a loss on time), with its
# result line. Exit status 0 when no game ended so.
set -u
if [ $# -lt 5 ]; then
    sed -n '2,14p' "$0" >&2
    exit 2
fi
engine=$1 engineProtocol=$2 opponent=$3 opponentProtocol=$4 games=$5
seconds=${6:-10} increment=${7:-0.1}
export PATH="$PATH:/usr/games"
for tool in xboard Xvfb polyglot; do
    command -v "$tool" > /dev/null || { echo "chess960-games: $tool is missing (apt-get install xboard xvfb polyglot)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'kill $xvfb 2> /dev/null; rm -rf "$work"' EXIT
display=:$((100 + $$ % 100))
Xvfb "$display" -screen 0 1024x768x24 > "$work/xvfb.log" 2>&1 &
xvfb=$!
sleep 1

uciFlag() { [ "$1" = uci ] && echo "$2"; }
# A game lasts at most the two clocks and their increments (xboard flags
# the side that runs out); the margin covers start-up and slow moves.
limit=$((games * (2 * ${seconds%.*} + 60) + 60))
(cd "$work" && DISPLAY=$display timeout "$limit" xboard -fcp "$engine" -fd "$work" $(uciFlag "$engineProtocol" -fUCI) \
    -scp "$opponent" -sd "$work" $(uciFlag "$opponentProtocol" -sUCI) \
    -variant fischerandom -defaultFrcPosition -1 -mg "$games" -tc "0:$seconds" -inc "$increment" \
    -sgf "$work/games.pgn" -autoCallFlag true -testClaims true -popupExitMessage false \
    -popupMoveErrors false -xponder -noGUI > "$work/xboard.log" 2>&1)

status=$?
[ $status -eq 124 ] && echo "chess960-games: xboard did not finish within $limit s (a dialog or a hung engine)" >&2
touch "$work/games.pgn"
cat "$work/games.pgn"
# The result line of each game: "{comment} 1-0".
grep -h -E '^\{[^}]*\} (1-0|0-1|1/2-1/2|\*)$|\} (1-0|0-1|1/2-1/2|\*)$' "$work/games.pgn" | sed 's/.*{/{/' > "$work/results"
played=$(grep -c '^\[Result ' "$work/games.pgn")
faults=$(grep -i -E 'illegal|disconnect|terminat|crash|forfeit|time|exited|abort|\*$' "$work/results")
score=$(tail -1 "$work/xboard.log" | grep -o 'final score.*')
echo "games: $played of $games; ${score:-no final score}" >&2
if [ -n "$faults" ] || [ "$played" -lt "$games" ]; then
    echo "games not ended by the rules of play:" >&2
    echo "$faults" >&2
    exit 1
fi
echo "games not ended by the rules of play: none" >&2
