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

char moveTextHistory[MaxHistoryPly][MoveTextSize];
char gameStartText[CommandArgumentSize];
char searchMovesText[SearchMovesTextSize] = "";
GoLimits goLimits;
SearchMemory searchMemory;
SearchResult lastSearch;

// The game position's legal moves, at ply 0 of a stack of their own.
static MoveStack gameMoves;

// Why the last position given was refused; null while the game has one.
static const char* positionRefusal = nullptr;

bool gameHasNoPosition() { return positionRefusal != nullptr; }

void refuseLostPosition(const char* reason) {
    positionRefusal = reason;
    requestSearchEvent(SearchEvent::Abort);
}

void leaveAnalysis() {
    if (!analysisMode) return;
    analysisMode = 0;
    timeControl.moveTimeLimit = gameControl.savedMoveTimeLimit;
    timeControl.maxDepth = gameControl.savedMaxDepth;
}

void reportIllegalMove(const char* text) {
    out("Illegal move: %s\n", text);
    outFlush();
}

// Copies at most MoveTextSize - 1 characters.
static void storeMoveText(int slot, const char* text) {
    std::snprintf(moveTextHistory[slot], MoveTextSize, "%s", text);
}

// Appends a mark ("+") to a slot when it fits.
static void appendMoveMark(int slot, char mark) {
    char* text = moveTextHistory[slot];
    std::size_t n = std::strlen(text);
    if (n + 1 < std::size_t(MoveTextSize)) {
        text[n] = mark;
        text[n + 1] = '\0';
    }
}

static void generateGameMoves() {
    resetMoveStack(gameMoves);
    genAllOrEvasions(game, gameMoves, 0, analysisMode ? Promotions::All : Promotions::NoBishop);
}

static bool legalMoveExists() {
    generateGameMoves();
    return listHasLegalMove(game, gameMoves, gameMoves.first[0], gameMoves.first[1]);
}

static int promotionFromLetter(int letter) {
    switch (letter) {
    case 'b': case 'B': return Bishop;
    case 'n': case 'N': return Knight;
    case 'r': case 'R': return Rook;
    default: return Queen;
    }
}

Move findGameMove(int from, int to, int promotionLetter) {
    if (from < 0 || from > 63 || to < 0 || to > 63) return 0;
    generateGameMoves();
    for (int i = gameMoves.first[0]; i < gameMoves.first[1]; ++i) {
        Move m = gameMoves.entry[i].move;
        if (fromSquare(m) != from || toSquare(m) != to) continue;
        // Bishop promotions may be missing from the list outside analysis,
        // so the piece is set from the letter, not looked for.
        if (isPromotion(m)) m = (m & ~PromotionTypeBits) | promotionBits(promotionFromLetter(promotionLetter));
        return m;
    }
    return 0;
}

bool playGameMove(Move move) {
    const int slot = game.historyPly;
    if (move == 0 || slot >= MaxHistoryPly - 1) return false;
    // The quick test: a piece of the side to move leaves, none of its own is hit.
    if (!isColour(game.board[fromSquare(move)], game.side) || isColour(game.board[toSquare(move)], game.side))
        return false;
    storeMoveText(slot, moveToSan(game, move));
    if (!makeMove(game, move)) return false;
    if (inCheck(game)) appendMoveMark(slot, '+');
    return true;
}

static void takeBackPly() {
    unmakeMove(game);
}

void newGame(bool clearTables) {
    if (clearTables) ttClearAll();
    positionRefusal = nullptr;
    restartGameClock();
    gameStartText[0] = '\0';
    searchMovesText[0] = '\0';
    goLimits.searchMoves[0] = 0;
    setInitialPosition();
    forgetPreviousSearches(searchMemory);
    generateGameMoves();
    timeControl.clock[White] = timeControl.clock[Black] = timeControl.baseTime;
    settings.optionFlags &= ~FlagComputer;
    lastSearch = SearchResult{};
    gameControl.gameOver = 0;
    gameControl.resignCount = 0;
    gameControl.lastPlyIndex = -1;
    gameControl.lastBookPly = 0;
    timeControl.lagEstimate = InitialLagEstimate;
    gameControl.engineColour = NoColour;
    gameControl.pendingMove = PendingMove{-1, -1, 0};
    gameControl.pondering = 0;
    gameControl.bookTries = BookTries;
}

// ------------------------------------------------------------ result check

static void printResult(const char* result, const char* reason) {
    out("%s {%s}\n", result, reason);
    outFlush();
}

// The last move's first "+" becomes "#".
static void markMate() {
    if (game.historyPly < 1) return;
    if (char* plus = std::strchr(moveTextHistory[game.historyPly - 1], '+')) *plus = '#';
}

// A mate score, or the bound itself: the game control's tests (no draw claim,
// no pondering) count a score of exactly +-MateBound with the mates, unlike
// isMateScore.
static bool mateOrBound(int score) { return std::abs(score) >= MateBound; }

// A dead position: no sequence of moves can mate. King against king, a
// single minor piece, or bishops of one square colour only.
static bool insufficientMaterial() {
    const Position& p = game;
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

void checkResult() {
    const int side = game.side;
    if (!legalMoveExists()) {
        if (inCheck(game)) {
            const char* reason = side == gameControl.engineColour             ? "You win"
                                 : (side ^ 1) == gameControl.engineColour     ? "Computer wins"
                                 : side == White                              ? "Black wins"
                                                                              : "White wins";
            printResult(side == White ? "0-1" : "1-0", reason);
            markMate();
        } else {
            printResult("1/2-1/2", "Stalemate");
        }
        gameControl.gameOver = 1;
    } else if (repetitionCount(game) == 2) {
        printResult("1/2-1/2", "Draw by repetition");
        gameControl.gameOver = 1;
    } else if (game.fifty >= FiftyMovePlies) {
        printResult("1/2-1/2", "Draw by fifty move rule");
        gameControl.gameOver = 1;
    } else if (insufficientMaterial() && !mateOrBound(searchMemory.lastScore)) {
        // A claim only: the game goes on and the line comes again after each move.
        printResult("1/2-1/2", "Insufficient material");
    }
}

void stopAtFullRecord() {
    if (game.historyPly <= MaxGamePly || gameControl.gameOver) return;
    out("ERROR (maximum number of moves reached): main\n");
    outFlush();
    gameControl.gameOver = 1;
    // A UCI front end that sent "go" waits for an answer.
    if (hasFlag(FlagUci) && gameControl.engineColour == game.side) {
        out("bestmove 0000\n");
        outFlush();
        gameControl.engineColour = NoColour;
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

void applyPendingMove() {
    const PendingMove received = gameControl.pendingMove;
    gameControl.pendingMove = PendingMove{-1, -1, 0};
    if (received.from < 0 || received.from > 63 || received.to < 0 || received.to > 63) return;
    const Move move = gameHasNoPosition() ? 0 : findGameMove(received.from, received.to, received.promotion);
    if (promotionLetterFits(move, received.promotion) && playGameMove(move)) {
        if (!gameControl.forceMode) gameControl.engineColour = game.side;
        gameControl.lastPlyIndex = game.historyPly - 1;
        checkResult();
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
static const char* setGamePosition(const char* fen) {
    const char* reason = nullptr;
    bool rookFiles = false;
    if (!setPositionFromFen(fen, &reason, &rookFiles)) return reason;
    // A castling field with rook files: castling is read and written as king
    // takes rook from now on.
    if (rookFiles) settings.optionFlags |= FlagKingTakesRook;
    const int other = game.xside;
    if (squareAttacked(game, game.kingSquare[other], game.side)) {
        setInitialPosition();
        return "the side not to move is in check";
    }
    return nullptr;
}

// The refusal of a position, in the protocol's words. The game keeps the
// initial position of the new game, but has no position to play from.
static void refusePosition(const char* reason) {
    positionRefusal = reason;
    if (hasFlag(FlagUci))
        out("info string Illegal position: %s\n", reason);
    else
        out("tellusererror Illegal position\n");
    outFlush();
}

static void startFrom(const char* fen) {
    newGame(!hasFlag(FlagPreserveHash));
    std::snprintf(gameStartText, sizeof gameStartText, "%s", fen);
    if (fen[0] == RefusedPositionMark) {
        refusePosition(fen + 1);
    } else if (fen[0] != '\0') {
        if (const char* reason = setGamePosition(fen)) refusePosition(reason);
    }
    generateGameMoves();
}

// Number of parked move texts (the list ends at an empty slot).
static int parkedMoveCount() {
    int n = 0;
    while (n < MaxHistoryPly && moveTextHistory[n][0] != '\0') ++n;
    return n;
}

// The game's moves agree with the first parked texts: the same four
// coordinate characters, and the same promotion letter in any case.
static bool gameIsPrefixOfParked(int parked) {
    if (game.historyPly > parked) return false;
    for (int i = 0; i < game.historyPly; ++i) {
        const char* played = moveToCoord(game.undo[i].move);
        const char* text = moveTextHistory[i];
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
static Move parkedMove(const char* text) {
    Move parsed;
    if (!parseCoordMove(game, text, &parsed)) return 0;
    if (hasFlag(FlagKingTakesRook)) parsed = kingTakesRookAsCastling(game, parsed);
    // The reader does not check the rules; only a generated move is played.
    Move legal = findGameMove(fromSquare(parsed), toSquare(parsed), 'q');
    if (!legal || isCastling(legal) != isCastling(parsed)) return 0;
    if (isPromotion(legal)) legal = (legal & ~PromotionTypeBits) | (parsed & PromotionTypeBits);
    return legal;
}

void setPositionCommand(const char* argument) {
    if (argument[0] != ParkedMovesMark) {
        startFrom(argument);
        gameControl.engineColour = NoColour;
        return;
    }
    const char* fen = argument[1] == ' ' ? argument + 2 : argument + 1;
    const int parked = parkedMoveCount();
    // A game without a position has nothing to keep.
    if (gameHasNoPosition() || !(game.historyPly > 0 && std::strcmp(fen, gameStartText) == 0 &&
                                 gameIsPrefixOfParked(parked))) {
        // startFrom overwrites no parked text: new game touches only the board.
        startFrom(fen);
    }
    gameControl.engineColour = NoColour;
    if (gameHasNoPosition()) return;
    // The record must keep room for a search below the last game ply.
    for (int i = game.historyPly; i < parked && game.historyPly <= MaxGamePly; ++i) {
        char text[MoveTextSize];
        std::memcpy(text, moveTextHistory[i], MoveTextSize);
        if (!playGameMove(parkedMove(text))) {
            out("info string Illegal move: %s (the moves from it on are not played)\n", text);
            outFlush();
            break;
        }
    }
    gameControl.lastPlyIndex = game.historyPly - 1;
    checkResult();
}

// --------------------------------------------------------- pending commands

static void takeBack(const char* argument) {
    if (game.historyPly <= 0) return;
    if (game.historyPly < gameControl.lastPlyIndex) gameControl.bookTries = BookTries;
    gameControl.gameOver = 0;
    gameControl.engineColour = NoColour;
    searchMemory.lastScore = 0;
    takeBackPly();
    if (argument[0] == '2' && game.historyPly > 0) takeBackPly();
    generateGameMoves();
}

void runPendingCommand() {
    switch (gameControl.pendingCommand) {
    case CommandNewGame:
        newGame(true);
        gameControl.forceMode = 0;
        break;
    case CommandTakeBack:
        takeBack(gameControl.commandArgument);
        break;
    case CommandGo:
        if (gameControl.engineColour == White || gameControl.engineColour == Black) {
            std::int32_t& mine = timeControl.clock[gameControl.engineColour];
            std::int32_t& toMove = timeControl.clock[game.side];
            std::int32_t t = mine;
            mine = toMove;
            toMove = t;
        }
        gameControl.forceMode = 0;
        gameControl.engineColour = game.side;
        break;
    case CommandForce:
        gameControl.engineColour = NoColour;
        searchMemory.lastScore = 0;
        gameControl.forceMode = 1;
        break;
    case CommandSetPosition:
        setPositionCommand(gameControl.commandArgument);
        break;
    case CommandAnalyze:
        // Entering analysis saves the limits; analysing on keeps the saved ones.
        if (!analysisMode) {
            gameControl.savedMoveTimeLimit = timeControl.moveTimeLimit;
            gameControl.savedMaxDepth = timeControl.maxDepth;
        }
        analysisMode = 1;
        timeControl.moveTimeLimit = 0;
        timeControl.maxDepth = MaxDepthPlies;
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------- think

BookGame currentBookGame() { return BookGame{gameStartText[0] != '\0', hasFlag(FlagComputer)}; }

// A move of the opening book for the game position, section 0 first, or 0.
// A book move that would repeat a position of the game is refused.
static Move bookMove() {
    if (gameControl.bookTries <= 0 || gameControl.pondering || analysisMode) return 0;
    const BookGame bookGame = currentBookGame();
    Move move = bookChooseMove(game, 0, BookMode::Play, bookGame);
    if (move == 0) move = bookChooseMove(game, 1, BookMode::Play, bookGame);
    if (move == 0 || !makeMove(game, move)) return 0;
    const bool repeats = repetitionCount(game) > 0;
    takeBackPly();
    return repeats ? 0 : move;
}

constexpr int LearnAfterMoves = 5;  // searched moves of the engine after the book
constexpr int LearnScore = 200;     // centipawns the search must be sure of

// Once per game, when the engine has searched a while after leaving the
// book and its score is clear, the book learns from its line.
static void learnFromBookLine(int score) {
    const int b = gameControl.lastBookPly;
    if ((game.historyPly - b - 1) / 2 < LearnAfterMoves || !hasFlag(FlagLearn) || b <= 0) return;
    if (std::abs(score) < LearnScore) return;
    bookLearn(game, b, score, currentBookGame());
    gameControl.lastBookPly = 0;
}

static Move bestLineMove(int index) {
    for (int i = 0; i < index; ++i)
        if (lastSearch.line[i] == 0) return 0;
    return lastSearch.line[index];
}

// The move is one of the game position's legal moves.
static bool isLegalInGame(Move move) {
    if (move == 0) return false;
    const Move found = findGameMove(fromSquare(move), toSquare(move), pieceLetters[promotionType(move)]);
    if (found == 0 || (found & MoveIdentity) != (move & MoveIdentity) || !makeMove(game, found)) return false;
    takeBackPly();
    return true;
}

// A stop before the first iteration ended leaves no best line; the first
// legal move is played then rather than nothing, and with a "searchmoves"
// list the first move of the list (checked legal before the search).
static Move firstLegalMove() {
    if (goLimits.searchMoves[0] != 0) return goLimits.searchMoves[0];
    generateGameMoves();
    for (int i = gameMoves.first[0]; i < gameMoves.first[1]; ++i) {
        const Move m = gameMoves.entry[i].move;
        if (makeMove(game, m)) {
            takeBackPly();
            return m;
        }
    }
    return 0;
}

// The answer to a UCI search that was stopped: its best move, or the first
// legal move when the stop came before the first root move was searched
// (input is read from the first node on). "0000" only without a legal move.
static Move stoppedSearchMove() {
    const Move best = bestLineMove(0);
    return best != 0 ? best : firstLegalMove();
}

static void printBestMove(Move move) {
    out("bestmove %s\n", move ? moveToCoord(move) : "0000");
    outFlush();
}

// The UCI answer to a search whose move (`coordinate`) has just been made on
// the game position: the best line's reply goes with it as the ponder move
// when pondering is on, the score is no mate and the reply is legal here.
static void printBestMoveAndReply(const char* coordinate, int score) {
    const Move reply = bestLineMove(1);
    if (hasFlag(FlagPonder) && !mateOrBound(score) && isLegalInGame(reply))
        out("bestmove %s ponder %s\n", coordinate, moveToCoord(reply));
    else
        out("bestmove %s\n", coordinate);
    outFlush();
}

// "stop" (or another command) ended a UCI ponder search: its best move and
// reply answer the "go ponder", as a normal search's would. The move is made
// only to test the reply: the game record and its move texts stay as they
// are (a "position" may have parked its moves there).
static void answerStoppedPonderSearch() {
    const Move best = stoppedSearchMove();
    char coordinate[8];
    std::snprintf(coordinate, sizeof coordinate, "%s", moveToCoord(best));
    if (best == 0 || !makeMove(game, best)) {
        printBestMove(0);
        return;
    }
    printBestMoveAndReply(coordinate, lastSearch.score);
    takeBackPly();
}

constexpr int ResignScore = -800;        // centipawns: resign below this ...
constexpr int ResignSearches = 3;        // ... after this many searches in a row
constexpr int ResignOpponentTime = 500;  // centiseconds per move left to the control

// The engine resigns a lost game only when the opponent has more than five
// seconds for each move left to the time control (xboard, can-resign on).
static bool decideResignation(int score) {
    const TimeControl& tc = timeControl;
    if (!hasFlag(FlagResign) || tc.movesPerControl <= 0) return false;
    if (score >= ResignScore) {
        gameControl.resignCount = 0;
        return false;
    }
    if (++gameControl.resignCount < ResignSearches) return false;
    const int movesLeft = tc.movesPerControl - (game.historyPly / 2) % tc.movesPerControl;
    return movesLeft > 0 && tc.clock[game.side] / movesLeft + tc.increment > ResignOpponentTime;
}

// The xboard announcement: the SAN as stored, or the coordinates when the
// SAN did not fit its slot.
static const char* announcedText(Move move, const char* fullSan) {
    const char* stored = moveTextHistory[game.historyPly - 1];
    if (std::strncmp(stored, fullSan, std::strlen(fullSan)) == 0) return stored;
    return moveToCoord(move);
}

static void chargeClock() {
    const int me = gameControl.engineColour;
    if (me != White && me != Black) return;
    TimeControl& tc = timeControl;
    const std::int32_t elapsed = std::int32_t((gameClockMs() - gameControl.thinkStart) / 10);
    long long clock = (long long)tc.clock[me] - elapsed;
    if (tc.movesPerControl > 0 && ((me + game.historyPly) / 2 + game.side) % tc.movesPerControl == 0)
        clock += tc.baseTime;
    if (tc.increment > 0) clock += tc.increment;
    tc.clock[me] = saturateClock(clock);  // a game without "time" words adds up controls and increments
    debugPrint("CLOCK-> %ld\n", long(tc.clock[me]));
}

// xboard pondering: the expected reply is played and searched until the
// opponent moves.
static void startPondering(int score) {
    if (!hasFlag(FlagPonder) || gameControl.gameOver || gameControl.pendingCommand != CommandNone) return;
    const Move reply = bestLineMove(1);
    if (mateOrBound(score) || reply == 0) return;
    if (!isLegalInGame(reply) || !playGameMove(reply)) return;
    gameControl.ponderMove = reply;
    gameControl.pondering = 1;
}

// The engine's turn without a position to play from: no move from another
// position. UCI answers the "go" with the null move at once (a front end
// waits for a bestmove line, also after "go infinite"); xboard refuses the
// move and analysis waits silently for a position.
static void refuseToThink() {
    gameControl.pondering = 0;
    if (hasFlag(FlagUci)) {
        leaveAnalysis();
        out("info string Illegal position: %s\n", positionRefusal);
        printBestMove(0);
    } else if (!analysisMode) {
        out("Error (illegal position): go\n");
        outFlush();
    }
    gameControl.engineColour = NoColour;
}

// UCI "searchmoves": each word must name a legal move of the game position,
// once; the others are dropped with a word. The words become the limits'
// move list, once. False, with a word, when no move is left.
static bool checkSearchMoves() {
    if (searchMovesText[0] == '\0') return true;
    char given[SearchMovesTextSize];
    std::memcpy(given, searchMovesText, sizeof given);
    searchMovesText[0] = '\0';
    Move* kept = goLimits.searchMoves;  // distinct legal moves: never more than a position has
    int count = 0;
    char* rest = given;
    for (char* word = cutWord(rest); *word != '\0'; word = cutWord(rest)) {
        const Move move = parkedMove(word);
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
static SearchResult searchGame(SearchEvent (*poll)(void* owner)) {
    SearchControl control;
    control.poll = poll;
    control.reporter = protocolReporter();
    SearchLimits limits;
    limits.clocks = &timeControl;
    limits.movesToGo = hasFlag(FlagUci);
    limits.thinkStartMs = gameControl.thinkStart;
    limits.searchMoves = goLimits.searchMoves;
    limits.nodes = goLimits.nodes;
    limits.mateMoves = goLimits.mateMoves;
    limits.ponder = gameControl.pondering != 0;
    limits.analyse = analysisMode != 0;
    limits.options = searchOptionsInForce();
    limits.control = &control;
    gameControl.searchEvent = SearchEvent::Read;
    gameControl.statusWanted = StatusWanted::None;
    gameControl.searching = true;
    const SearchResult result = search(game, limits, searchMemory);
    gameControl.searching = false;
    gameControl.statusWanted = StatusWanted::None;
    return result;
}

void think(SearchEvent (*poll)(void* owner)) {
    const bool uci = hasFlag(FlagUci);
    if (gameHasNoPosition()) {
        refuseToThink();
        return;
    }
    if (!checkSearchMoves()) {
        // Nothing to search: the front end is answered at once, as after "go
        // infinite" on a position without a move.
        gameControl.pondering = 0;
        leaveAnalysis();
        printBestMove(0);
        gameControl.engineColour = NoColour;
        return;
    }
    do {
        const Move fromBook = bookMove();
        gameControl.thinkStart = gameClockMs();
        Move best = fromBook;
        if (fromBook) {
            gameControl.bookTries = BookTries;
            gameControl.searchEvent = SearchEvent::Read;
            gameControl.lastBookPly = game.historyPly;
            lastSearch = SearchResult{};
        } else {
            lastSearch = searchGame(poll);
            gameControl.thinkStart = lastSearch.thinkStartMs;
            applyParkedOptions();
            if (lastSearch.pondering) {
                // The ponder search ended without a ponder hit.
                gameControl.pondering = 0;
                if (uci) answerStoppedPonderSearch();
                if (game.historyPly > 0) takeBackPly();
                return;
            }
            if (gameControl.bookTries > 0) gameControl.bookTries--;
            learnFromBookLine(searchMemory.lastScore);
            if (lastSearch.stop == SearchStop::Aborted) {
                if (uci) printBestMove(stoppedSearchMove());
                gameControl.engineColour = NoColour;
                return;
            }
            best = bestLineMove(0);
            if (!isLegalInGame(best)) best = firstLegalMove();
        }

        const int score = searchMemory.lastScore;
        if (best == 0) {
            out("ERROR (no legal moves): think\n");
            outFlush();
            gameControl.engineColour = NoColour;
            gameControl.gameOver = 1;
            if (uci) printBestMove(0);
            gameControl.lastPlyIndex = game.historyPly - 1;
            checkResult();
            return;
        }

        char fullSan[32];
        std::snprintf(fullSan, sizeof fullSan, "%s", moveToSan(game, best));
        char coordinate[8];
        std::snprintf(coordinate, sizeof coordinate, "%s", moveToCoord(best));
        if (!playGameMove(best)) {
            out("ERROR (unexpected illegal move error): think\n");
            outFlush();
            gameControl.gameOver = 1;
            if (uci) printBestMove(0);
            return;
        }
        const char* text = moveTextHistory[game.historyPly - 1];

        if (uci) {
            printBestMoveAndReply(coordinate, score);
            debugPrint("SENT MOVE-> %s\n", text);
        } else {
            if (decideResignation(score)) {
                out("resign\n");
                outFlush();
                gameControl.gameOver = 1;
            } else {
                out("move %s\n", announcedText(best, fullSan));
                outFlush();
                debugPrint("SENT MOVE-> %s\n", text);
            }
        }
        gameControl.lastPlyIndex = game.historyPly - 1;
        checkResult();
        chargeClock();
        if (!uci) startPondering(score);
    } while (gameControl.pondering);
}
