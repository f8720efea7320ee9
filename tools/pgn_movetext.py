# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the main lines of the games in a PGN text, for the annotation tools.

read_games(text) returns one record per game: its tags and its main-line
moves in order, each move its SAN (as written, with any check mark) and the
NAG numbers that follow it. Comments ({...} and ; to the end of the line),
variations at any depth and move numbers are skipped; a suffix such as "?!"
after a move, glued to it or not, counts as its NAG ($6). The ply index of a move is its
position in the list, 0 for the first move of the game.
"""
import re

# Suffix annotations written after a move, as NAG numbers.
SUFFIX_NAGS = {"!": 1, "?": 2, "!!": 3, "??": 4, "!?": 5, "?!": 6}

RESULTS = ("1-0", "0-1", "1/2-1/2", "*")

_TOKEN = re.compile(r'''
    \[\s*(?P<tag>[A-Za-z0-9_]+)\s+"(?P<value>(?:[^"\\]|\\.)*)"\s*\]
  | (?P<comment>\{[^}]*\}?|;[^\n]*)
  | (?P<open>\()
  | (?P<close>\))
  | \$(?P<nag>\d+)
  | (?P<result>1-0|0-1|1/2-1/2|\*)
  | (?P<number>\d+\.+)
  | (?P<word>[^\s\[\]{}();$]+)
''', re.VERBOSE)


class Game:
    def __init__(self):
        self.tags = {}
        self.moves = []      # [san, [nag, ...]] per main-line ply
        self.result = None

    def __repr__(self):
        return "Game(%r, %d plies)" % (self.tags.get("White", "?"), len(self.moves))


def split_suffix(word):
    """'Nf3?!' -> ('Nf3', 6); a move without a suffix gives None."""
    m = re.match(r"^(.*?)([!?]{1,2})$", word)
    if m and m.group(2) in SUFFIX_NAGS:
        return m.group(1), SUFFIX_NAGS[m.group(2)]
    return word, None


def read_games(text):
    games = []
    game = Game()
    depth = 0            # nesting of variations; main line at 0
    for m in _TOKEN.finditer(text):
        if m.group("tag"):
            if game.moves or game.result:
                games.append(game)
                game, depth = Game(), 0
            game.tags[m.group("tag")] = m.group("value").replace('\\"', '"').replace("\\\\", "\\")
        elif m.group("comment") is not None or m.group("number"):
            continue
        elif m.group("open"):
            depth += 1
        elif m.group("close"):
            depth = max(0, depth - 1)
        elif depth:
            continue
        elif m.group("nag"):
            if game.moves:
                game.moves[-1][1].append(int(m.group("nag")))
        elif m.group("result"):
            game.result = m.group("result")
            games.append(game)
            game = Game()
        elif m.group("word") in SUFFIX_NAGS:
            if game.moves:  # a suffix set apart from its move
                game.moves[-1][1].append(SUFFIX_NAGS[m.group("word")])
        else:
            san, nag = split_suffix(m.group("word"))
            game.moves.append([san, [nag] if nag else []])
    if game.moves or game.tags:
        games.append(game)
    return games


def plain_san(san):
    """SAN without check or mate marks, for comparing two writers' moves."""
    return san.rstrip("+#")
