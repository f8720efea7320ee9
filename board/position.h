// The position record every search thread owns: the board in three forms
// (square array, bitboards, nearest-neighbour table), the incremental material
// and key state, the move and undo stacks and the per-ply search state.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/types.h"
#include "platform/relaxed_counter.h"
#include "platform/spin_lock.h"

constexpr int MaxPly = 64;           // search plies with their own stacks
constexpr int MoveListSlots = 3072;  // generated moves of all plies together
constexpr int MaxHistoryPly = 800;   // undo entries per record
constexpr int MaxGamePly = 735;      // game control stops the game beyond this
constexpr int FiftyMovePlies = 100;   // reversible plies (fifty moves each) that draw the game
constexpr int MaxSearchThreads = 8;  // the main thread and up to seven helpers

// Values used by nonPawnMaterial (centipawns).
constexpr int nonPawnValue[6] = {0, 300, 300, 500, 1000, 0};
// Material-key additions per colour and type (kings add 0).
constexpr std::int32_t materialKeyValue[2][6] = {
    {(1 << 24) + 6561, (3 << 24) + 729, (3 << 24) + 81, (5 << 24) + 9, (10 << 24) + 1, 0},
    {-(1 << 24) + 59049, -(3 << 24) + 2187, -(3 << 24) + 243, -(5 << 24) + 27, -(10 << 24) + 3, 0},
};

// The material key is a plain sum kept modulo 2^32: its top byte is the
// balance read as a signed byte, so a position with far more material than a
// game can reach wraps instead of overflowing.
inline std::int32_t materialKeyPlus(std::int32_t key, std::int32_t value) {
    return std::int32_t(std::uint32_t(key) + std::uint32_t(value));
}
inline std::int32_t materialKeyMinus(std::int32_t key, std::int32_t value) {
    return std::int32_t(std::uint32_t(key) - std::uint32_t(value));
}

struct MoveEntry {
    Move move;
    U32 score;  // ordering score, compared unsigned, greatest first
};

struct UndoEntry {
    Move move;            // 0 for a null move
    std::int32_t captured;  // type that stood on the to-square, 6 when empty (also en passant)
    std::int32_t castling;
    std::int32_t epSquare;
    std::int32_t fifty;
    std::int32_t materialKey;  // a null move stores a score here instead
    U64 key;                   // a null move stores only the low 32 bits
    U64 pawnKey;
    // neighbour row of the from-square before the move: unmake links the
    // piece back in from it instead of searching the lines again
    std::uint8_t fromRow[8];
};

// Staged move picker state of one search ply.
struct MovePicker {
    std::int32_t stage;   // 0 pre-sorted, 1 hash move, 2 gen captures, 3 captures,
                          // 4..7 killers, 8 quiets, 9 deferred captures
    std::int32_t cursor;
    Move hashMove;
    Move killerTried[4];
    Move deferred[16];
    std::int32_t deferredCount;
};

// The fields a split node shares with the threads that help it. The node
// that splits fills them; helpers read them and, under the node's lock, take
// moves (picker or nextIndex), count them (movesSearched) and merge their
// results (alpha, best, bestMove). Fields a node kind does not use stay 0.
struct SplitState {
    std::int32_t nodeType = 0;        // SplitPV, SplitZW or SplitCheck (search/parallel.h)
    std::int32_t depth = 0;           // quarter plies
    std::int32_t alpha = 0;           // raised by merged results
    std::int32_t beta = 0;
    std::int32_t flags = 0;           // zero-window node flags, AllowIID already cleared
    std::int32_t best = 0;            // best score so far, raised by merged results
    std::int32_t bestMove = 0;        // the move of the best score above alpha
    std::int32_t eval = 0;            // the node's static evaluation, centipawns
    std::int32_t parentEval = 0;      // PV: the parent's static evaluation, centipawns
    Move previousMove = 0;            // PV: the move that led to the node
    std::int32_t movesSearched = 0;   // zero-window and in-check: moves handed out so far
    std::int32_t lateMoveMargin = 0;  // zero-window: margin of the late-move pruning test, centipawns
    std::int32_t lateBase = 0;        // zero-window: base of the late-move count
    std::int32_t nextIndex = 0;       // in-check: the next evasion list entry to hand out
};

struct Position {
    PieceCode board[128];  // entries 64..127 always hold Empty
    std::int32_t side;
    std::int32_t xside;
    std::int32_t castling;
    std::int32_t epSquare;  // -1 when none
    std::int32_t fifty;
    std::int32_t pieceCount[2][6];
    std::int32_t pieceTotal;
    std::int32_t nonPawnMaterial[2];
    std::int32_t materialKey;
    U64 occupied;
    U64 colourOcc[2];
    U64 pieces[2][6];
    std::uint8_t pawnFiles[2][10];  // slot f + 1 has bit r for a pawn on file f, rank r
    std::int32_t kingSquare[2];
    std::uint8_t neighbour[65][8];  // row 64 is scratch
    U64 key;
    U64 pawnKey;
    // Castling geometry, written by set-up only.
    std::int8_t castleRookSquare[2][2];  // [colour][0 short, 1 long], -1 when none
    std::uint8_t castleMask[64];         // rights that survive a move touching the square
    std::int32_t ply;
    std::int32_t historyPly;
    // Nodes visited by this thread; a split node also receives its helpers'
    // counts when they merge, under its lock, while the main thread may read
    // the game position's count for a status line.
    RelaxedCounter<std::int32_t> nodes;
    std::int32_t selDepth;  // quarter plies: 4 x the deepest ply this thread reached
    SplitState split;
    std::int32_t killers[MaxPly][4];
    MovePicker pickers[MaxPly];
    MoveEntry moveList[MoveListSlots];
    std::int32_t firstMove[MaxPly];
    UndoEntry undo[MaxHistoryPly];
    std::int32_t checkers[MaxHistoryPly];
    Move pv[MaxPly][MaxPly];
    std::int32_t pvLength[MaxPly];
    // Parallel-search links. nodeLock guards split and the move source of a
    // split node (its picker or list); children and activeChildren change
    // under the global split lock (search/parallel.h has the lock order).
    SpinLock nodeLock;
    std::int32_t threadNumber;  // 0 the main thread, else the helper searching this record
    Position* children[MaxSearchThreads];  // one per thread helping this split node
    Position* parent;                      // the split node this helper record works for
    std::atomic<std::int32_t> activeChildren;  // read unlocked by the waiting splitter
    std::atomic<std::int32_t> stopFlag;
    std::int32_t inUse;  // a helper block handed out and not yet merged
};

// The game position: set up by the protocols, played on by game control.
extern Position game;

// Fixed Zobrist data.
extern const U64 pieceKeys[2][6][64];
extern const U64 castleKeys[16];
extern const U64 epKeys[64];
constexpr U64 sideKey = 0xc139b61d3da793b1ULL;  // XORed into the key when white is to move

// Set-up of the game position. setInitialPosition returns the check state.
// setPositionFromFen returns false, leaving the position unchanged and the
// reason in *reason when asked, when the board field is unusable: null text,
// not 64 squares, not one king per colour, a pawn on rank 1 or 8, or more men
// of a colour than a game can reach (more than 16, more than 8 pawns, more of
// a piece type than promotions give). The other fields are read leniently. A
// position whose side not to move is in check is set up as given: callers
// that take positions from outside test squareAttacked on that king. When
// rookFiles is given, it tells whether the castling field named a rook by its
// file letter (castling is then written as king takes rook).
int setInitialPosition();
bool setPositionFromFen(const char* fen, const char** reason = nullptr, bool* rookFiles = nullptr);
// The same on any record (used by tests, tools and the search threads' copies).
int setInitialPositionOn(Position& pos);
bool setPositionFromFenOn(Position& pos, const char* fen, const char** reason = nullptr, bool* rookFiles = nullptr);

void placePiece(Position& pos, Square s, int colour, int type);
void liftPiece(Position& pos, Square s, int colour, int type);
int computeCheckers(const Position& pos);
void printBoard();

// Current check state of the side to move.
inline int currentCheckers(const Position& pos) { return pos.checkers[pos.historyPly]; }
inline bool inCheck(const Position& pos) { return inCheckState(pos.checkers[pos.historyPly]); }

// Recomputes everything redundant from the square array and compares.
// Returns true when the record is consistent; on failure writes a short reason.
bool positionIsOk(const Position& pos, const char** reason = nullptr);

// The recorded check state of the side to move agrees with the board: the
// in-check and double-check bits of computeCheckers, and a recorded checker
// is an enemy piece (in double check either checker may be the one recorded).
bool checkStateIsOk(const Position& pos);

// Copies the board state (everything up to and including the keys, plus undo
// and check history) from one record to another.
void copyPosition(Position& dst, const Position& src);
