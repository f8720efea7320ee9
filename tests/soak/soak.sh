#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Soak: many short games of the engine through the referee
# (tests/e2e/referee.mjs), against itself and against engines from Debian's
# packages, over both protocols, under increments, moves per control and a
# fixed time per move, part of them pondering. Every move is checked; any
# illegal move, time forfeit, crash, hang, protocol error or false result
# claim of the engine is a fault, and the run keeps the PGN, the dialogue
# of every engine and the referee's command of each match that had one.
#
#   tests/soak/soak.sh [-n GAMES] [-j MATCHES] [-t THREADS] [-m MARGIN_MS]
#                      [-o DIR] [-e ENGINE] [-k] [MATCH_FILTER]
#   tests/soak/soak.sh -s DIR
#
#   -n GAMES      games in all, shared out over the matches by weight (1000)
#   -j MATCHES    matches played at the same time (2)
#   -t THREADS    search threads of the engine, MAX_THREADS of its zarn.cfg (1)
#   -m MARGIN_MS  the referee's grace before a move counts as a time forfeit
#                 (250): a slow machine must not pass for a slow engine
#   -o DIR        where matches are kept (a new folder under /tmp)
#   -e ENGINE     the engine (build/x64/zarn-3.1-x64)
#   -k            keep the dialogues of matches without a fault as well
#   -s DIR        only print the summary of the soak in DIR (one may be running)
#   MATCH_FILTER  an extended regular expression; only matches whose title
#                 it finds are played
#
# Exit status: 0 when the engine made no fault, 1 when it made one, 2 on bad
# arguments or a missing tool. Opponents' faults are reported, not counted.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
games=1000 parallel=2 threads=1 margin=250 out="" keep=0 only_summary=0
engine="$root/build/x64/zarn-3.1-x64"
usage() { sed -n '9,27p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while getopts "n:j:t:m:o:e:ks:h" opt; do
  case $opt in
    n) games=$OPTARG ;; j) parallel=$OPTARG ;; t) threads=$OPTARG ;;
    m) margin=$OPTARG ;; o) out=$OPTARG ;; e) engine=$OPTARG ;; k) keep=1 ;;
    s) out=$OPTARG only_summary=1 ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
filter=${1:-}
# What every match of DIR played so far, and the engine's faults; fails
# when there was one. Also usable on a soak still running (-s).
summary() {
  local dir g score zf of played=0 zfaults=0
  printf '%-52s %5s %-13s %s\n' match games "engine score" "faults (engine / opponent)"
  for dir in "$out"/[0-9]*-*/; do
    [ -f "$dir/referee.out" ] || continue
    g=$(grep -c '^game [0-9]*:' "$dir/referee.out")
    score=$(grep -E '^zarn-[a-z0-9]+ vs ' "$dir/referee.out" | sed 's/.*: //')
    zf=$(grep -c '^FAULT zarn' "$dir/referee.out")
    of=$(grep '^FAULT ' "$dir/referee.out" | grep -vc '^FAULT zarn')
    if [ ! -f "$dir/status" ]; then    # the referee lists faults when the match ends
      score="(playing)"
      zf=$(grep -cE '^game .*\{zarn-[a-z0-9]+ (hang|crash|protocol|loses on time|exceeds move time|illegal move|false claim)' "$dir/referee.out")
    fi
    printf '%-52s %5d %-13s %d / %d\n' "$(cat "$dir/title")" "$g" "${score:-?}" "$zf" "$of"
    played=$((played + g)) zfaults=$((zfaults + zf))
  done
  grep -H '^FAULT' "$out"/[0-9]*-*/referee.out | sed "s|^$out/|  |; s|/referee.out:| |"
  echo "soak: $played games, $zfaults faults by the engine; kept in $out"
  [ "$zfaults" -eq 0 ]
}

if [ "$only_summary" -eq 1 ]; then
  out=$(readlink -f "$out"); summary; exit $(( $? ? 1 : 0 ))
fi
[ -x "$engine" ] || { echo "soak: no engine at $engine (make x64 builds it)" >&2; exit 2; }
engine=$(readlink -f "$engine")
[ -n "$out" ] || out=$(mktemp -d /tmp/zarn-soak.XXXXXX)
mkdir -p "$out" && out=$(readlink -f "$out")
referee="$root/tests/e2e/referee.mjs"
openings="$root/tests/data/openings.pgn"

# ---------- opponents, installed when missing ----------
need=()
command -v node >/dev/null || need+=(nodejs npm)
for pkg in stockfish phalanx gnuchess sjeng toga2; do
  [ -x /usr/games/$pkg ] || need+=($pkg)
done
if [ ${#need[@]} -gt 0 ]; then
  "$root/tools/ensure-deps.sh" packages "the soak" "${need[@]}" || exit 2
fi

# ---------- players ----------
# Each engine plays from a folder of its own; the engine's folder holds the
# zarn.cfg that sets its threads and a small hash (two matches at a time
# share the machine's memory with the builders).
player() {    # player KIND MATCH_DIR -> referee engine desc
  local kind=$1 dir=$2
  case $kind in
    zarn-uci|zarn-xboard|zarn-uci2|zarn-xboard2)
      mkdir -p "$dir/$kind"
      printf 'TT_SIZE 16\nMAX_THREADS %s\n' "$threads" >"$dir/$kind/zarn.cfg"
      local proto=${kind#zarn-}; proto=${proto%2}
      echo "cmd=$engine proto=$proto name=$kind dir=$dir/$kind" ;;
    stockfish) echo "cmd=/usr/games/stockfish proto=uci name=stockfish opt.UCI_LimitStrength=true opt.UCI_Elo=1350 opt.Hash=16" ;;
    toga2) echo "cmd=/usr/games/toga2 proto=uci name=toga2 opt.Hash=16" ;;
    gnuchess-uci) echo "cmd=/usr/games/gnuchess args=--uci,--memory=16 proto=uci name=gnuchess-uci" ;;
    phalanx) echo "cmd=/usr/games/phalanx proto=xboard name=phalanx" ;;
    sjeng) echo "cmd=/usr/games/sjeng proto=xboard name=sjeng" ;;
    *) echo "soak: unknown player $kind" >&2; exit 2 ;;
  esac
}

# ---------- matches ----------
# weight | title | first player (always the engine) | second player | clock
# The weights share out the games; a fixed time per move in xboard is whole
# seconds (st), so those games are slow and few.
matches=$(cat <<'EOF'
6|self, UCI against xboard, bullet increment, pondering|zarn-uci|zarn-xboard|--tc 1+0.02 --ponder
10|self, UCI against xboard, increment|zarn-uci|zarn-xboard|--tc 2+0.05
6|self, UCI, fixed time per move|zarn-uci|zarn-uci2|--movetime 50
4|self, xboard, moves per control, pondering|zarn-xboard|zarn-xboard2|--tc 3 --moves 20 --ponder
12|stockfish, UCI, increment, pondering|zarn-uci|stockfish|--tc 2+0.05 --ponder
8|stockfish, UCI, fixed time per move|zarn-uci|stockfish|--movetime 50
8|toga2, UCI, moves per control|zarn-uci|toga2|--tc 3 --moves 20
6|toga2, UCI, fixed time per move, pondering|zarn-uci|toga2|--movetime 50 --ponder
8|gnuchess, UCI, increment|zarn-uci|gnuchess-uci|--tc 2+0.05
10|phalanx, xboard, increment, pondering|zarn-xboard|phalanx|--tc 2+0.05 --ponder
8|phalanx, xboard, moves per control|zarn-xboard|phalanx|--tc 3 --moves 20
8|sjeng, xboard, increment|zarn-xboard|sjeng|--tc 2+0.05
8|sjeng, xboard, moves per control, pondering|zarn-xboard|sjeng|--tc 3 --moves 20 --ponder
1|stockfish, xboard, fixed time per move|zarn-xboard|stockfish|--movetime 1000 --maxplies 40
1|phalanx, xboard, fixed time per move, pondering|zarn-xboard|phalanx|--movetime 1000 --maxplies 40 --ponder
EOF
)
[ -z "$filter" ] || matches=$(grep -E -- "^[^|]*\|[^|]*($filter)" <<<"$matches")
[ -n "$matches" ] || { echo "soak: no match title fits '$filter'" >&2; exit 2; }
total=$(awk -F'|' '{ s += $1 } END { print s }' <<<"$matches")

# Games of a match: its share of the whole, in pairs (each opening is played
# with both colours), at least one pair.
share() {
  local pairs=$(( ($1 * games + 2 * total - 1) / (2 * total) ))
  echo $(( pairs < 1 ? 2 : 2 * pairs ))
}

run_match() {    # run_match NUMBER WEIGHT TITLE FIRST SECOND CLOCK
  local n=$1 weight=$2 title=$3 dir
  dir=$out/$(printf '%02d' "$n")-$(tr -cs 'a-z0-9' '-' <<<"${title,,}" | sed 's/-$//')
  mkdir -p "$dir/logs"
  echo "$title" >"$dir/title"
  local first second count
  first=$(player "$4" "$dir") second=$(player "$5" "$dir") count=$(share "$weight")
  local cmd=(node "$referee" --engine "$first" --engine "$second" --games "$count"
             --openings "$openings" --plies 8 --maxplies 160 --margin "$margin"
             $6 --pgn "$dir/games.pgn" --log "$dir/logs")
  printf '%q ' "${cmd[@]}" >"$dir/command"; echo >>"$dir/command"
  # The referee ends a game after a silence of 5 s beyond the clock; this
  # bound only catches the referee itself stuck.
  (cd "$dir" && timeout $((120 + count * 90)) "${cmd[@]}" >"$dir/referee.out" 2>&1)
  echo $? >"$dir/status"
  local faults
  faults=$(grep -c '^FAULT zarn' "$dir/referee.out")
  if [ "$(cat "$dir/status")" = 124 ]; then
    echo "FAULT zarn runner: the match did not end within its time" >>"$dir/referee.out"
    faults=$((faults + 1))
  fi
  # A game line that ends with a fault of Zarn's also keeps the dialogue,
  # should the referee's closing fault list be missing (a match cut short).
  local lost
  lost=$(grep -cE '^game [0-9]+: .*\{zarn[^ ]* (loses on time|exceeds move time|illegal move|false claim|[a-z]+: )' \
           "$dir/referee.out")
  [ "$faults" -gt 0 ] || [ "$lost" -gt 0 ] || [ "$keep" -eq 1 ] || rm -rf "$dir/logs" "$dir"/zarn-*
  printf '%-50s %s\n' "$title" "$(grep -E '^zarn-[a-z0-9]+ vs ' "$dir/referee.out" || echo '(no score)')"
}

echo "soak: $games games over $(wc -l <<<"$matches") matches, $parallel at a time," \
     "$threads thread(s), margin $margin ms, in $out"
n=0
while IFS='|' read -r weight title first second clock; do
  n=$((n + 1))
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
  run_match "$n" "$weight" "$title" "$first" "$second" "$clock" &
done <<<"$matches"
wait

# ---------- summary ----------
summary
