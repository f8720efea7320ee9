#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Games inside Debian's xboard, as a GUI user plays them: xboard runs on a
# virtual display (Xvfb) in match mode, the engine in the xboard protocol
# against an engine from Debian's packages (or itself), pondering on, and
# saves the games; then every game of the saved PGN must have ended with a
# result, and none by a fault of the engine (time, illegal move, false
# claim, crash).
#
#   tests/soak/xboard.sh [-n GAMES] [-c OPPONENT] [-t TIME] [-i INC]
#                        [-T THREADS] [-o DIR] [-e ENGINE]
#
#   -n GAMES     games of the match (4)
#   -c OPPONENT  phalanx, sjeng, zarn (itself) or stockfish (UCI, through
#                polyglot) (phalanx)
#   -t TIME      xboard's -tc: minutes per game, M or M:SS (0:20)
#   -i INC       xboard's -inc: seconds added per move (0.2)
#   -T THREADS   search threads of the engine, MAX_THREADS of its zarn.cfg (1)
#   -o DIR       where the PGN, xboard's debug log and the engine folders
#                are kept (a new folder under /tmp)
#   -e ENGINE    the engine (build/x64/zarn-3.1-x64)
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
games=4 opponent=phalanx tc=0:20 inc=0.2 threads=1 out=""
engine="$root/build/x64/zarn-3.1-x64"
while getopts "n:c:t:i:T:o:e:h" opt; do
  case $opt in
    n) games=$OPTARG ;; c) opponent=$OPTARG ;; t) tc=$OPTARG ;; i) inc=$OPTARG ;;
    T) threads=$OPTARG ;; o) out=$OPTARG ;; e) engine=$OPTARG ;;
    *) sed -n '9,20p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
[ -x "$engine" ] || { echo "xboard soak: no engine at $engine (make x64 builds it)" >&2; exit 2; }
engine=$(readlink -f "$engine")
[ -n "$out" ] || out=$(mktemp -d /tmp/zarn-xboard.XXXXXX)
mkdir -p "$out" && out=$(readlink -f "$out")

need=()
[ -x /usr/games/xboard ] || need+=(xboard)
command -v Xvfb >/dev/null || need+=(xvfb)
case $opponent in
  phalanx|sjeng) [ -x /usr/games/$opponent ] || need+=("$opponent") ;;
  stockfish) [ -x /usr/games/stockfish ] || need+=(stockfish)
             [ -x /usr/games/polyglot ] || need+=(polyglot) ;;
  zarn) ;;
  *) echo "xboard soak: unknown opponent $opponent" >&2; exit 2 ;;
esac
if [ ${#need[@]} -gt 0 ]; then
  "$root/tools/ensure-deps.sh" packages "the xboard soak" "${need[@]}" || exit 2
fi

# A display nobody holds: neither its lock file nor its socket exists.
display=99
while [ -e /tmp/.X$display-lock ] || [ -e /tmp/.X11-unix/X$display ]; do display=$((display + 1)); done
Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.1; done
[ -e /tmp/.X11-unix/X$display ] || { echo "xboard soak: Xvfb did not start on :$display" >&2; exit 2; }

# Each engine plays from a folder of its own, with the zarn.cfg that sets
# its threads and a small hash.
for side in first second; do
  mkdir -p "$out/$side"
  printf 'TT_SIZE 16\nMAX_THREADS %s\n' "$threads" >"$out/$side/zarn.cfg"
done
second=(-scp "$engine" -sd "$out/second")
case $opponent in
  phalanx|sjeng) second=(-scp /usr/games/$opponent -sd "$out/second") ;;
  stockfish) second=(-scp /usr/games/stockfish -sd "$out/second" -sUCI true) ;;
esac
export PATH="$PATH:/usr/games"    # xboard starts polyglot by its bare name
pgn=$out/games.pgn
rm -f "$pgn"
# Match mode plays the games and exits; the engines alternate colours.
DISPLAY=:$display timeout -k 30 $((120 + games * 300)) /usr/games/xboard \
  -fcp "$engine" -fd "$out/first" "${second[@]}" \
  -mm -matchGames "$games" -matchPause 500 \
  -tc "$tc" -inc "$inc" -ponderNextMove true -autoCallFlag true -testClaims true \
  -saveGameFile "$pgn" -popupExitMessage false \
  -debugMode true -nameOfDebugFile "$out/xboard.debug" -defaultHashSize 16 \
  -smpCores "$threads" -timeDelay 0 \
  -soundMove "" -soundProgram "" >"$out/xboard.out" 2>&1
status=$?
[ "$status" -eq 0 ] || echo "xboard soak: xboard exited with $status (124: it did not finish in time)"

# The verdict, from the saved games: each has a result, and the comment of
# a decisive one never blames the engine's side for time, an illegal or
# invalid move, a false claim or a lost connection.
[ -f "$pgn" ] || { echo "xboard soak: no games saved (see $out/xboard.debug)"; exit 1; }
self=0; [ "$opponent" = zarn ] && self=1
awk -v want="$games" -v self="$self" '
  BEGIN { RS = "" }    # a PGN game: a paragraph of tags, then one of moves
  /^\[/ {
    white = black = ""
    if (match($0, /\[White "[^"]*"/)) white = substr($0, RSTART + 8, RLENGTH - 9)
    if (match($0, /\[Black "[^"]*"/)) black = substr($0, RSTART + 8, RLENGTH - 9)
    next
  }
  {
    n++
    text = $0; gsub(/\n/, " ", text)
    result = "*"
    if (match(text, /(1-0|0-1|1\/2-1\/2|\*)[ \t]*$/)) result = substr(text, RSTART, RLENGTH)
    sub(/[ \t]+$/, "", result)
    comment = ""
    if (match(text, /\{[^}]*\}[ \t]*(1-0|0-1|1\/2-1\/2|\*)[ \t]*$/)) {
      comment = substr(text, RSTART, RLENGTH); sub(/\}[^}]*$/, "}", comment)
    }
    loser = result == "1-0" ? black : result == "0-1" ? white : ""
    bad = result == "*" ||
          (loser != "" && (self || loser ~ /Zarn/) &&
           comment ~ /time|flag|[Ii]llegal|invalid|[Ff]orfeit|[Ff]alse|claim|crash|exit|connection|died/)
    printf "game %d: %s - %s %s %s%s\n", n, white, black, result, comment, bad ? "  <- FAULT" : ""
    faults += bad
  }
  END {
    if (n < want) { printf "only %d of %d games saved\n", n, want; faults++ }
    printf "xboard soak: %d games, %d faults by the engine\n", n, faults
    exit faults > 0
  }' "$pgn"
verdict=$?
echo "kept in $out"
exit $verdict
