// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/game_control.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "common/settings.h"
#include "search/root.h"
#include "search/tt.h"
#include "shell/clock_words.h"
#include "shell/debug_log.h"
#include "shell/options.h"
#include "shell/search_lines.h"
#include "shell/words.h"
#include "platform/console_out.h"

bool gameHasNoPosition(Game& game) { return game.positionRefusal != nullptr; }

void refuseLostPosition(Game& game, const char* reason) {
    game.positionRefusal = reason;
    requestSearchEvent(game, SearchEvent::Abort);
}

void leaveAnalysis(Game& game) {
    if (!game.analysing) return;
    game.analysing = 0;
    game.clocks.moveTimeLimit = game.control.savedMoveTimeLimit;
    game.clocks.maxDepth = game.control.savedMaxDepth;
}

void reportIllegalMove(const char* text) {
    out("Illegal move: %s\n", text);
    outFlush();
}

// Copies at most MoveTextSize - 1 characters.
static void storeMoveText(Game& game, int slot, const char* text) {
    std::snprintf(game.moveText[slot], MoveTextSize, "%s", text);
}

// Appends a mark ("+") to a slot when it fits.
static void appendMoveMark(Game& game, int slot, char mark) {
    char* text = game.moveText[slot];
    std::size_t n = std::strlen(text);
    if (n + 1 < std::size_t(MoveTextSize)) {
        text[n] = mark;
        text[n + 1] = '\0';
    }
}

static void generateGameMoves(Game& game) {
    resetMoveStack(game.moves);
    genAllOrEvasions(game.pos, game.moves, 0, game.analysing ? Promotions::All : Promotions::NoBishop);
}

static bool legalMoveExists(Game& game) {
    generateGameMoves(game);
    return listHasLegalMove(game.pos, game.moves, game.moves.first[0], game.moves.first[1]);
}

static int promotionFromLetter(int letter) {
    switch (letter) {
    case 'b': case 'B': return Bishop;
    case 'n': case 'N': return Knight;
    case 'r': case 'R': return Rook;
    default: return Queen;
    }
}

bool chess960Wanted(const Game& game) { return hasFlag(FlagUci) ? hasFlag(FlagChess960) : game.xboardChess960; }

const char* frontEndMoveText(const Game& game, Move move) {
    if (hasFlag(FlagUci)) return moveToUciIn(game.pos, move);
    if (game.pos.chess960 && isCastling(move)) return (move & ShortCastleFlag) ? "O-O" : "O-O-O";
    return moveToCoord(move);
}

Move findGameMove(Game& game, int from, int to, int promotionLetter, Move castling) {
    if (from < 0 || from > 63 || to < 0 || to > 63) return 0;
    generateGameMoves(game);
    for (int i = game.moves.first[0]; i < game.moves.first[1]; ++i) {
        Move m = game.moves.entry[i].move;
        if (fromSquare(m) != from || toSquare(m) != to || (m & CastleFlags) != (castling & CastleFlags)) continue;
        // Bishop promotions may be missing from the list outside analysis,
        // so the piece is set from the letter, not looked for.
        if (isPromotion(m)) m = (m & ~PromotionTypeBits) | promotionBits(promotionFromLetter(promotionLetter));
        return m;
    }
    return 0;
}

bool playGameMove(Game& game, Move move) {
    const int slot = game.pos.historyPly;
    if (move == 0 || slot >= MaxHistoryPly - 1) return false;
    // The quick test: a piece of the side to move leaves, none of its own is
    // hit (a Chess960 king may castle onto its rook's square or stay put).
    if (!isColour(game.pos.board[fromSquare(move)], game.pos.side) ||
        (!isCastling(move) && isColour(game.pos.board[toSquare(move)], game.pos.side)))
        return false;
    storeMoveText(game, slot, moveToSan(game.pos, move));
    if (!makeMove(game.pos, move)) return false;
    if (inCheck(game.pos)) appendMoveMark(game, slot, '+');
    return true;
}

static void takeBackPly(Game& game) {
    unmakeMove(game.pos);
}

void newGame(Game& game, bool clearTables) {
    if (clearTables) ttClearAll();
    game.positionRefusal = nullptr;
    forgetColourlessClocks(game);
    restartGameClock();
    game.startText[0] = '\0';
    game.searchMovesText[0] = '\0';
    game.go.searchMoves[0] = 0;
    setInitialPositionOn(game.pos);
    if (chess960Wanted(game)) setChess960StartOn(game.pos, StandardStartNumber);
    forgetPreviousSearches(game.memory);
    generateGameMoves(game);
    game.clocks.clock[White] = game.clocks.clock[Black] = game.clocks.baseTime;
    settings.optionFlags &= ~FlagComputer;
    game.lastSearch = SearchResult{};
    game.control.gameOver = 0;
    game.control.resignCount = 0;
    game.control.lastPlyIndex = -1;
    game.control.lastBookPly = 0;
    game.clocks.lagEstimate = InitialLagEstimate;
    game.control.engineColour = NoColour;
    game.control.pendingMove = PendingMove{-1, -1, 0};
    game.control.pondering = 0;
    game.control.bookTries = BookTries;
}

// ------------------------------------------------------------ result check

static void printResult(const char* result, const char* reason) {
    out("%s {%s}\n", result, reason);
    outFlush();
}

// The last move's first "+" becomes "#".
static void markMate(Game& game) {
    if (game.pos.historyPly < 1) return;
    if (char* plus = std::strchr(game.moveText[game.pos.historyPly - 1], '+')) *plus = '#';
}

// A mate score, or the bound itself: the game control's tests (no draw claim,
// no pondering) count a score of exactly +-MateBound with the mates, unlike
// isMateScore.
static bool mateOrBound(int score) { return std::abs(score) >= MateBound; }

// A dead position: no sequence of moves can mate. King against king, a
// single minor piece, or bishops of one square colour only.
static bool insufficientMaterial(Game& game) {
    const Position& p = game.pos;
    for (int c = White; c <= Black; ++c)
        if (p.pieceCount[c][Pawn] + p.pieceCount[c][Rook] + p.pieceCount[c][Queen] > 0) return false;
    const int knights = p.pieceCount[White][Knight] + p.pieceCount[Black][Knight];
    const int bishops = p.pieceCount[White][Bishop] + p.pieceCount[Black][Bishop];
    if (knights + bishops <= 1) return true;
    if (knights > 0) return false;
    const U64 allBishops = p.pieces[White][Bishop] | p.pieces[Black][Bishop];
    constexpr U64 lightSquares = 0x55AA55AA55AA55AAULL;
    return (allBishops & lightSquares) == 0 || (allBishops & ~lightSquares) == 0;
}

void checkResult(Game& game) {
    const int side = game.pos.side;
    if (!legalMoveExists(game)) {
        if (inCheck(game.pos)) {
            const char* reason = side == game.control.engineColour             ? "You win"
                                 : (side ^ 1) == game.control.engineColour     ? "Computer wins"
                                 : side == White                              ? "Black wins"
                                                                              : "White wins";
            printResult(side == White ? "0-1" : "1-0", reason);
            markMate(game);
        } else {
            printResult("1/2-1/2", "Stalemate");
        }
        game.control.gameOver = 1;
    } else if (repetitionCount(game.pos) == 2) {
        printResult("1/2-1/2", "Draw by repetition");
        game.control.gameOver = 1;
    } else if (game.pos.fifty >= FiftyMovePlies) {
        printResult("1/2-1/2", "Draw by fifty move rule");
        game.control.gameOver = 1;
    } else if (insufficientMaterial(game) && !mateOrBound(game.memory.lastScore)) {
        // A claim only: the game goes on and the line comes again after each move.
        printResult("1/2-1/2", "Insufficient material");
    }
}

void stopAtFullRecord(Game& game) {
    if (game.pos.historyPly <= MaxGamePly || game.control.gameOver) return;
    out("ERROR (maximum number of moves reached): main\n");
    outFlush();
    game.control.gameOver = 1;
    // A UCI front end that sent "go" waits for an answer.
    if (hasFlag(FlagUci) && game.control.engineColour == game.pos.side) {
        out("bestmove 0000\n");
        outFlush();
        game.control.engineColour = NoColour;
    }
}

// ----------------------------------------------------------- front-end moves

// A promotion letter, when the front end sent one, names the piece of a
// promotion (n, b, r or q in either case); no other move carries a letter.
static bool promotionLetterFits(Move move, int letter) {
    if (letter == 0) return true;
    if (!isPromotion(move)) return false;
    return letter == 'n' || letter == 'b' || letter == 'r' || letter == 'q' || letter == 'N' || letter == 'B' ||
           letter == 'R' || letter == 'Q';
}

// The legal move a front end's coordinates name: castling by the king's two
// squares, or in Chess960 (and after a castling field of rook files) by the
// king taking its own rook; a king step that a Chess960 castling shares
// stays the step.
static Move coordinateGameMove(Game& game, const PendingMove& received) {
    if (received.castling) {
        const Square king = game.pos.kingSquare[game.pos.side];
        const CastlingPath& path = game.pos.castlePath[game.pos.side][(received.castling & ShortCastleFlag) ? 0 : 1];
        return findGameMove(game, king, path.kingTo, 0, received.castling);
    }
    const char text[5] = {char('a' + fileOf(received.from)), char('1' + rankOf(received.from)),
                          char('a' + fileOf(received.to)), char('1' + rankOf(received.to)), '\0'};
    Move parsed;
    if (typeOf(game.pos.board[received.from]) == King && parseCoordMove(game.pos, text, &parsed)) {
        if (hasFlag(FlagKingTakesRook)) parsed = kingTakesRookAsCastling(game.pos, parsed);
        if (isCastling(parsed)) return findGameMove(game, fromSquare(parsed), toSquare(parsed), 0, parsed & CastleFlags);
    }
    return findGameMove(game, received.from, received.to, received.promotion);
}

void applyPendingMove(Game& game) {
    const PendingMove received = game.control.pendingMove;
    game.control.pendingMove = PendingMove{-1, -1, 0};
    if (!received.castling && (received.from < 0 || received.from > 63 || received.to < 0 || received.to > 63)) return;
    const Move move = gameHasNoPosition(game) ? 0 : coordinateGameMove(game, received);
    if (promotionLetterFits(move, received.promotion) && playGameMove(game, move)) {
        // Clocks sent without a colour named the sides as this move left them.
        forgetColourlessClocks(game);
        if (!game.control.forceMode) game.control.engineColour = game.pos.side;
        game.control.lastPlyIndex = game.pos.historyPly - 1;
        checkResult(game);
        return;
    }
    if (received.castling) {
        reportIllegalMove((received.castling & ShortCastleFlag) ? "O-O" : "O-O-O");
        return;
    }
    char text[8];
    int n = std::snprintf(text, sizeof text, "%c%c%c%c", 'a' + fileOf(received.from), '1' + rankOf(received.from),
                          'a' + fileOf(received.to), '1' + rankOf(received.to));
    if (received.promotion > ' ' && received.promotion < 127) text[n++] = char(received.promotion);
    text[n] = '\0';
    reportIllegalMove(text);
    debugPrint("Illegal Move-> %d %d (%lu)\n", received.from, received.to, static_cast<unsigned long>(gameClockMs()));
}

// -------------------------------------------------------------- set position

// A FEN the engine can play from: set up, and the side not to move is not
// in check (its king could be taken). Returns why it is not, or null.
static const char* setGamePosition(Game& game, const char* fen) {
    const char* reason = nullptr;
    bool rookFiles = false;
    if (chess960Wanted(game) ? !setChess960FromFenOn(game.pos, fen, &reason)
                             : !setPositionFromFenOn(game.pos, fen, &reason, &rookFiles))
        return reason;
    // A castling field with rook files: castling is read and written as king
    // takes rook from now on.
    if (rookFiles) settings.optionFlags |= FlagKingTakesRook;
    const int other = game.pos.xside;
    if (squareAttacked(game.pos, game.pos.kingSquare[other], game.pos.side)) {
        setInitialPositionOn(game.pos);
        return "the side not to move is in check";
    }
    return nullptr;
}

// The refusal of a position, in the protocol's words. The game keeps the
// initial position of the new game, but has no position to play from.
static void refusePosition(Game& game, const char* reason) {
    game.positionRefusal = reason;
    if (hasFlag(FlagUci))
        out("info string Illegal position: %s\n", reason);
    else
        out("tellusererror Illegal position\n");
    outFlush();
}

static void startFrom(Game& game, const char* fen) {
    newGame(game, !hasFlag(FlagPreserveHash));
    std::snprintf(game.startText, sizeof game.startText, "%s", fen);
    if (fen[0] == RefusedPositionMark) {
        refusePosition(game, fen + 1);
    } else if (fen[0] != '\0') {
        if (const char* reason = setGamePosition(game, fen)) refusePosition(game, reason);
    }
    generateGameMoves(game);
}

// The game's moves agree with the first parked texts: the same four
// coordinate characters, and the same promotion letter in any case.
static bool gameIsPrefixOfParked(Game& game, int parked) {
    if (game.pos.historyPly > parked) return false;
    for (int i = 0; i < game.pos.historyPly; ++i) {
        const char* played = frontEndMoveText(game, game.pos.undo[i].move);
        const char* text = game.parked[i];
        if (std::strncmp(played, text, 4) != 0) return false;
        if (played[4] != '\0') {
            char a = played[4], b = text[4];
            if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
            if (a != b) return false;
        }
    }
    return true;
}

// A coordinate text (a parked move, a "searchmoves" word) as a legal move of
// the game position, or 0.
static Move parkedMove(Game& game, const char* text) {
    Move parsed;
    if (!parseCoordMove(game.pos, text, &parsed)) return 0;
    if (hasFlag(FlagKingTakesRook)) parsed = kingTakesRookAsCastling(game.pos, parsed);
    // The reader does not check the rules; only a generated move is played.
    Move legal = findGameMove(game, fromSquare(parsed), toSquare(parsed), 'q', parsed & CastleFlags);
    if (!legal) return 0;
    if (isPromotion(legal)) legal = (legal & ~PromotionTypeBits) | (parsed & PromotionTypeBits);
    return legal;
}

void setPositionCommand(Game& game, const char* argument) {
    if (argument[0] != ParkedMovesMark) {
        startFrom(game, argument);
        game.control.engineColour = NoColour;
        return;
    }
    const char* fen = argument[1] == ' ' ? argument + 2 : argument + 1;
    const int parked = game.parkedCount;
    // A game without a position has nothing to keep.
    if (gameHasNoPosition(game) || !(game.pos.historyPly > 0 && std::strcmp(fen, game.startText) == 0 &&
                                 gameIsPrefixOfParked(game, parked))) {
        startFrom(game, fen);
    }
    game.control.engineColour = NoColour;
    if (gameHasNoPosition(game)) return;
    // The record must keep room for a search below the last game ply.
    for (int i = game.pos.historyPly; i < parked && game.pos.historyPly <= MaxGamePly; ++i) {
        const char* text = game.parked[i];
        if (!playGameMove(game, parkedMove(game, text))) {
            out("info string Illegal move: %s (the moves from it on are not played)\n", text);
            outFlush();
            break;
        }
    }
    game.control.lastPlyIndex = game.pos.historyPly - 1;
    checkResult(game);
}

// --------------------------------------------------------- pending commands

static void takeBack(Game& game, const char* argument) {
    if (game.pos.historyPly <= 0) return;
    if (game.pos.historyPly < game.control.lastPlyIndex) game.control.bookTries = BookTries;
    game.control.gameOver = 0;
    game.control.engineColour = NoColour;
    game.memory.lastScore = 0;
    takeBackPly(game);
    if (argument[0] == '2' && game.pos.historyPly > 0) takeBackPly(game);
    generateGameMoves(game);
}

void runPendingCommand(Game& game) {
    switch (game.control.pendingCommand) {
    case CommandNewGame:
        newGame(game, true);
        game.control.forceMode = 0;
        break;
    case CommandTakeBack:
        takeBack(game, game.control.commandArgument);
        break;
    case CommandGo:
        if (game.control.engineColour == White || game.control.engineColour == Black) {
            std::int32_t& mine = game.clocks.clock[game.control.engineColour];
            std::int32_t& toMove = game.clocks.clock[game.pos.side];
            std::int32_t t = mine;
            mine = toMove;
            toMove = t;
        } else {
            // The clocks xboard sent before "go" name the engine's and its
            // opponent's, whichever side the engine now takes.
            for (int k = 0; k < 2; ++k)
                if (game.colourlessClocks[k] >= 0) game.clocks.clock[game.pos.side ^ k] = game.colourlessClocks[k];
        }
        forgetColourlessClocks(game);
        game.control.forceMode = 0;
        game.control.engineColour = game.pos.side;
        break;
    case CommandForce:
        forgetColourlessClocks(game);
        game.control.engineColour = NoColour;
        game.memory.lastScore = 0;
        game.control.forceMode = 1;
        break;
    case CommandSetPosition:
        setPositionCommand(game, game.control.commandArgument);
        break;
    case CommandAnalyze:
        // Entering analysis saves the limits; analysing on keeps the saved ones.
        if (!game.analysing) {
            game.control.savedMoveTimeLimit = game.clocks.moveTimeLimit;
            game.control.savedMaxDepth = game.clocks.maxDepth;
        }
        game.analysing = 1;
        game.clocks.moveTimeLimit = 0;
        game.clocks.maxDepth = MaxDepthPlies;
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------- think

BookGame currentBookGame(Game& game) { return BookGame{game.startText[0] != '\0', hasFlag(FlagComputer)}; }

// A move of the opening book for the game position, section 0 first, or 0.
// A book move that would repeat a position of the game is refused.
static Move bookMove(Game& game) {
    if (game.control.bookTries <= 0 || game.control.pondering || game.analysing) return 0;
    const BookGame bookGame = currentBookGame(game);
    Move move = bookChooseMove(game.pos, 0, BookMode::Play, bookGame);
    if (move == 0) move = bookChooseMove(game.pos, 1, BookMode::Play, bookGame);
    if (move == 0 || !makeMove(game.pos, move)) return 0;
    const bool repeats = repetitionCount(game.pos) > 0;
    takeBackPly(game);
    return repeats ? 0 : move;
}

constexpr int LearnAfterMoves = 5;  // searched moves of the engine after the book
constexpr int LearnScore = 200;     // centipawns the search must be sure of

// Once per game, when the engine has searched a while after leaving the
// book and its score is clear, the book learns from its line.
static void learnFromBookLine(Game& game, int score) {
    const int b = game.control.lastBookPly;
    if ((game.pos.historyPly - b - 1) / 2 < LearnAfterMoves || !hasFlag(FlagLearn) || b <= 0) return;
    if (std::abs(score) < LearnScore) return;
    bookLearn(game.pos, b, score, currentBookGame(game));
    game.control.lastBookPly = 0;
}

static Move bestLineMove(Game& game, int index) {
    for (int i = 0; i < index; ++i)
        if (game.lastSearch.line[i] == 0) return 0;
    return game.lastSearch.line[index];
}

// The move is one of the game position's legal moves.
static bool isLegalInGame(Game& game, Move move) {
    if (move == 0) return false;
    const Move found =
        findGameMove(game, fromSquare(move), toSquare(move), pieceLetters[promotionType(move)], move & CastleFlags);
    if (found == 0 || (found & MoveIdentity) != (move & MoveIdentity) || !makeMove(game.pos, found)) return false;
    takeBackPly(game);
    return true;
}

// A stop before the first iteration ended leaves no best line; the first
// legal move is played then rather than nothing, and with a "searchmoves"
// list the first move of the list (checked legal before the search).
static Move firstLegalMove(Game& game) {
    if (game.go.searchMoves[0] != 0) return game.go.searchMoves[0];
    generateGameMoves(game);
    for (int i = game.moves.first[0]; i < game.moves.first[1]; ++i) {
        const Move m = game.moves.entry[i].move;
        if (makeMove(game.pos, m)) {
            takeBackPly(game);
            return m;
        }
    }
    return 0;
}

// The answer to a UCI search that was stopped: its best move, or the first
// legal move when the stop came before the first root move was searched
// (input is read from the first node on). "0000" only without a legal move.
static Move stoppedSearchMove(Game& game) {
    const Move best = bestLineMove(game, 0);
    return best != 0 ? best : firstLegalMove(game);
}

static void printBestMove(const Game& game, Move move) {
    out("bestmove %s\n", move ? frontEndMoveText(game, move) : "0000");
    outFlush();
}

// The UCI answer to a search whose move (`coordinate`) has just been made on
// the game position: the best line's reply goes with it as the ponder move
// when pondering is on, the score is no mate and the reply is legal here.
static void printBestMoveAndReply(Game& game, const char* coordinate, int score) {
    const Move reply = bestLineMove(game, 1);
    if (hasFlag(FlagPonder) && !mateOrBound(score) && isLegalInGame(game, reply))
        out("bestmove %s ponder %s\n", coordinate, frontEndMoveText(game, reply));
    else
        out("bestmove %s\n", coordinate);
    outFlush();
}

// "stop" (or another command) ended a UCI ponder search: its best move and
// reply answer the "go ponder", as a normal search's would. The move is made
// only to test the reply: the game record and its move texts stay as they
// are (a "position" may have parked its moves there).
static void answerStoppedPonderSearch(Game& game) {
    const Move best = stoppedSearchMove(game);
    char coordinate[8];
    std::snprintf(coordinate, sizeof coordinate, "%s", frontEndMoveText(game, best));
    if (best == 0 || !makeMove(game.pos, best)) {
        printBestMove(game, 0);
        return;
    }
    printBestMoveAndReply(game, coordinate, game.lastSearch.score);
    takeBackPly(game);
}

constexpr int ResignScore = -800;        // centipawns: resign below this ...
constexpr int ResignSearches = 3;        // ... after this many searches in a row
constexpr int ResignOpponentTime = 500;  // centiseconds per move left to the control

// The engine resigns a lost game only when the opponent has more than five
// seconds for each move left to the time control (xboard, can-resign on).
static bool decideResignation(Game& game, int score) {
    const TimeControl& tc = game.clocks;
    if (!hasFlag(FlagResign) || tc.movesPerControl <= 0) return false;
    if (score >= ResignScore) {
        game.control.resignCount = 0;
        return false;
    }
    if (++game.control.resignCount < ResignSearches) return false;
    const int movesLeft = tc.movesPerControl - (game.pos.historyPly / 2) % tc.movesPerControl;
    return movesLeft > 0 && tc.clock[game.pos.side] / movesLeft + tc.increment > ResignOpponentTime;
}

// The xboard announcement: the SAN as stored, or the coordinates when the
// SAN did not fit its slot.
static const char* announcedText(Game& game, Move move, const char* fullSan) {
    const char* stored = game.moveText[game.pos.historyPly - 1];
    if (std::strncmp(stored, fullSan, std::strlen(fullSan)) == 0) return stored;
    return frontEndMoveText(game, move);
}

static void chargeClock(Game& game) {
    const int me = game.control.engineColour;
    if (me != White && me != Black) return;
    TimeControl& tc = game.clocks;
    const std::int32_t elapsed = std::int32_t((gameClockMs() - game.control.thinkStart) / 10);
    long long clock = (long long)tc.clock[me] - elapsed;
    if (tc.movesPerControl > 0 && ((me + game.pos.historyPly) / 2 + game.pos.side) % tc.movesPerControl == 0)
        clock += tc.baseTime;
    if (tc.increment > 0) clock += tc.increment;
    tc.clock[me] = saturateClock(clock);  // a game without "time" words adds up controls and increments
    debugPrint("CLOCK-> %ld\n", long(tc.clock[me]));
}

// xboard pondering: the expected reply is played and searched until the
// opponent moves.
static void startPondering(Game& game, int score) {
    if (!hasFlag(FlagPonder) || game.control.gameOver || game.control.pendingCommand != CommandNone) return;
    const Move reply = bestLineMove(game, 1);
    if (mateOrBound(score) || reply == 0) return;
    if (!isLegalInGame(game, reply) || !playGameMove(game, reply)) return;
    game.control.ponderMove = reply;
    game.control.pondering = 1;
}

// The engine's turn without a position to play from: no move from another
// position. UCI answers the "go" with the null move at once (a front end
// waits for a bestmove line, also after "go infinite"); xboard refuses the
// move and analysis waits silently for a position.
static void refuseToThink(Game& game) {
    game.control.pondering = 0;
    if (hasFlag(FlagUci)) {
        leaveAnalysis(game);
        out("info string Illegal position: %s\n", game.positionRefusal);
        printBestMove(game, 0);
    } else if (!game.analysing) {
        out("Error (illegal position): go\n");
        outFlush();
    }
    game.control.engineColour = NoColour;
}

// UCI "searchmoves": each word must name a legal move of the game position,
// once; the others are dropped with a word. The words become the limits'
// move list, once. False, with a word, when no move is left.
static bool checkSearchMoves(Game& game) {
    if (game.searchMovesText[0] == '\0') return true;
    char given[SearchMovesTextSize];
    std::memcpy(given, game.searchMovesText, sizeof given);
    game.searchMovesText[0] = '\0';
    Move* kept = game.go.searchMoves;  // distinct legal moves: never more than a position has
    int count = 0;
    char* rest = given;
    for (char* word = cutWord(rest); *word != '\0'; word = cutWord(rest)) {
        const Move move = parkedMove(game, word);
        bool named = false;
        for (int i = 0; i < count && !named; ++i) named = (kept[i] & MoveIdentity) == (move & MoveIdentity);
        if (move == 0 || named) {
            const char* why = move == 0 ? "is not a legal move" : "is named twice";
            out("info string searchmoves: %s %s, dropped\n", word, why);
            continue;
        }
        kept[count++] = move;
    }
    kept[count] = 0;
    if (count == 0) out("info string searchmoves: no legal move left to search\n");
    outFlush();
    return count > 0;
}

// The options a search of the game plays with.
SearchOptions searchOptionsInForce() {
    SearchOptions o;
    o.threads = settings.threads;
    o.multiPv = settings.multiPv;
    o.pruningLevel = settings.pruningLevel;
    o.pruningType = settings.pruningType;
    o.drawContempt = settings.drawContempt;
    o.minEgtbDepth = settings.minEgtbDepth;
    o.ponderOn = hasFlag(FlagPonder);
    o.preserveHash = hasFlag(FlagPreserveHash);
    return o;
}

// Searches the game position for the engine's move, or ponders, or analyses,
// as the game stands; commands are read through `poll` meanwhile.
static SearchResult searchGame(Game& game, SearchEvent (*poll)(void* owner)) {
    SearchControl control;
    control.poll = poll;
    control.owner = &game;
    control.reporter = protocolReporter(game);
    SearchLimits limits;
    limits.clocks = &game.clocks;
    limits.movesToGo = hasFlag(FlagUci);
    limits.thinkStartMs = game.control.thinkStart;
    limits.searchMoves = game.go.searchMoves;
    limits.nodes = game.go.nodes;
    limits.mateMoves = game.go.mateMoves;
    limits.moveTime = game.go.moveTime;
    limits.ponder = game.control.pondering != 0;
    limits.analyse = game.analysing != 0;
    limits.options = searchOptionsInForce();
    limits.control = &control;
    game.control.searchEvent = SearchEvent::Read;
    game.control.statusWanted = StatusWanted::None;
    game.control.searching = true;
    const SearchResult result = search(game.pos, limits, game.memory);
    game.control.searching = false;
    game.control.statusWanted = StatusWanted::None;
    return result;
}

void think(Game& game, SearchEvent (*poll)(void* owner)) {
    const bool uci = hasFlag(FlagUci);
    if (gameHasNoPosition(game)) {
        refuseToThink(game);
        return;
    }
    if (!checkSearchMoves(game)) {
        // Nothing to search: the front end is answered at once, as after "go
        // infinite" on a position without a move.
        game.control.pondering = 0;
        leaveAnalysis(game);
        printBestMove(game, 0);
        game.control.engineColour = NoColour;
        return;
    }
    do {
        const Move fromBook = bookMove(game);
        game.control.thinkStart = gameClockMs();
        Move best = fromBook;
        if (fromBook) {
            game.control.bookTries = BookTries;
            game.control.searchEvent = SearchEvent::Read;
            game.control.lastBookPly = game.pos.historyPly;
            game.lastSearch = SearchResult{};
        } else {
            game.lastSearch = searchGame(game, poll);
            game.control.thinkStart = game.lastSearch.thinkStartMs;
            applyParkedOptions();
            if (game.lastSearch.pondering) {
                // The ponder search ended without a ponder hit.
                game.control.pondering = 0;
                if (uci) answerStoppedPonderSearch(game);
                if (game.pos.historyPly > 0) takeBackPly(game);
                return;
            }
            if (game.control.bookTries > 0) game.control.bookTries--;
            learnFromBookLine(game, game.memory.lastScore);
            if (game.lastSearch.stop == SearchStop::Aborted) {
                if (uci) printBestMove(game, stoppedSearchMove(game));
                game.control.engineColour = NoColour;
                return;
            }
            best = bestLineMove(game, 0);
            if (!isLegalInGame(game, best)) best = firstLegalMove(game);
        }

        const int score = game.memory.lastScore;
        if (best == 0) {
            out("ERROR (no legal moves): think\n");
            outFlush();
            game.control.engineColour = NoColour;
            game.control.gameOver = 1;
            if (uci) printBestMove(game, 0);
            game.control.lastPlyIndex = game.pos.historyPly - 1;
            checkResult(game);
            return;
        }

        char fullSan[32];
        std::snprintf(fullSan, sizeof fullSan, "%s", moveToSan(game.pos, best));
        char coordinate[8];
        std::snprintf(coordinate, sizeof coordinate, "%s", frontEndMoveText(game, best));
        if (!playGameMove(game, best)) {
            out("ERROR (unexpected illegal move error): think\n");
            outFlush();
            game.control.gameOver = 1;
            if (uci) printBestMove(game, 0);
            return;
        }
        const char* text = game.moveText[game.pos.historyPly - 1];

        if (uci) {
            printBestMoveAndReply(game, coordinate, score);
            debugPrint("SENT MOVE-> %s\n", text);
        } else {
            if (decideResignation(game, score)) {
                out("resign\n");
                outFlush();
                game.control.gameOver = 1;
            } else {
                out("move %s\n", announcedText(game, best, fullSan));
                outFlush();
                debugPrint("SENT MOVE-> %s\n", text);
            }
        }
        game.control.lastPlyIndex = game.pos.historyPly - 1;
        checkResult(game);
        chargeClock(game);
        if (!uci) startPondering(game, score);
    } while (game.control.pondering);
}
