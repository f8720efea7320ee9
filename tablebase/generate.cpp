// SPDX-License-Identifier: GPL-3.0-or-later
#include "tablebase/generate.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>

#include "platform/check.h"
#include "tablebase/chunked_range.h"
#include "tablebase/generator_board.h"
#include "tablebase/index.h"
#include "tablebase/table_file.h"

namespace tbgen {
namespace {

// Working values in plies from the side to move's view: an odd p wins (the
// mate comes with the (p + 1) / 2-th move), an even p loses (mated after
// p / 2 moves). Three codes above the longest mate mark the rest.
using Ply = std::uint8_t;
constexpr int MaxMatePly = 2 * TbLongestMate;  // plies of the longest mate a table holds (252)
constexpr Ply PlyDraw = 253, PlyBroken = 254, PlyUnknown = 255;
constexpr int Unlimited = 1000;             // a layer past every mate: all values known
constexpr std::uint8_t ForwardOnly = 255;   // count marker: valued by looking forward
constexpr std::uint8_t ExitDraw = 255;      // exit marker: a capture or promotion draws
// Room for the positions one position's quiet moves lead to within the
// table, and for those its unmoves come from. Five men make at most 89 of
// either (a king and three queens: 8 + 3 x 27); an overflow would lose
// entries, so a debug build stops on it. The count of quiet moves is kept in
// a byte beside the ForwardOnly marker and must stay below it.
constexpr int MaxQuietChildren = 128;
constexpr int MaxParents = 256;
static_assert(MaxQuietChildren < ForwardOnly);

bool isWin(Ply p) { return p <= MaxMatePly && (p & 1); }
bool isLoss(Ply p) { return p <= MaxMatePly && !(p & 1); }

Ply byteToPly(std::uint8_t b) {
    TablebaseResult r;
    if (!decodeTableEntry(b, &r)) return PlyBroken;
    switch (r.outcome) {
    case TablebaseOutcome::Win: return Ply(2 * r.moves - 1);
    case TablebaseOutcome::Loss: return Ply(2 * r.moves);
    default: return PlyDraw;
    }
}

std::uint8_t plyToByte(Ply p) {
    if (p == PlyBroken) return TbNoPosition;
    if (p > MaxMatePly) return encodeTableEntry({TablebaseOutcome::Draw, 0});
    if (p & 1) return encodeTableEntry({TablebaseOutcome::Win, (p + 1) / 2});
    return encodeTableEntry({TablebaseOutcome::Loss, p / 2});
}

// Higher is better for the side to move.
int goodness(Ply p) {
    if (isWin(p)) return 1000 - p;
    if (isLoss(p)) return -1000 + p;
    return 0;
}
Ply better(Ply a, Ply b) { return goodness(a) >= goodness(b) ? a : b; }

// ---------------------------------------------------------------- library

struct Table {
    TbLayout layout;
    std::vector<Ply> codes[2];
};

// Every table in memory, by table number.
struct Library {
    std::vector<std::unique_ptr<Table>> tables = std::vector<std::unique_ptr<Table>>(storedSignatures().size());
    // Set by the lookups of any worker thread, read once the workers are done.
    std::atomic<bool> missing{false};       // a lookup found no table: the caller reports it
    std::atomic<bool> inconsistent{false};  // a legal position had no entry in its table

    Table* find(const Signature& sig) const { return tables[std::size_t(tableNumber(sig) - 1)].get(); }

    // The value of any position of at most TablebaseMaxMen men, from its side to
    // move's view (colour 0 may be either side of the stored table).
    Ply lookup(const Board& b) {
        if (b.men == 2) return PlyDraw;
        Signature sig{};
        for (int i = 0; i < b.men; ++i)
            if (b.type[i] != King) sig.count[b.colour[i]][b.type[i]]++;
        const int number = tableNumber(sig);
        const bool reversed = number < 0;
        Table* t = number == 0 ? nullptr : tables[std::size_t((reversed ? -number : number) - 1)].get();
        if (t == nullptr) {
            missing.store(true, std::memory_order_relaxed);
            return PlyDraw;
        }
        int squares[TablebaseMaxMen];
        bool used[TablebaseMaxMen] = {};
        for (int slot = 0; slot < t->layout.men; ++slot) {
            const int colour = t->layout.colour[slot] ^ (reversed ? 1 : 0);
            for (int i = 0; i < b.men; ++i)
                if (!used[i] && b.colour[i] == colour && b.type[i] == t->layout.type[slot]) {
                    used[i] = true;
                    squares[slot] = b.sq[i] ^ (reversed ? 56 : 0);
                    break;
                }
        }
        const std::uint64_t index = encodeIndex(t->layout, squares);
        const Ply v = index == NoIndex ? PlyBroken : t->codes[reversed ? b.stm ^ 1 : b.stm][index];
        if (v == PlyBroken) inconsistent.store(true, std::memory_order_relaxed);
        return v;
    }
};

// ------------------------------------------------------------- generation

struct Work {
    Library& library;
    Table& table;  // the table being built; its codes are the working values
    int threads;   // workers of each pass over the entries
    std::vector<std::uint8_t> count[2];
    std::vector<std::uint8_t> exitInfo[2];
    std::vector<std::uint64_t> forward[2];

    Ply inTable(int side, std::uint64_t index, int layer) const {
        const Ply c = table.codes[side][index];
        if (c == PlyDraw) return c;
        return c <= MaxMatePly && c < layer ? c : PlyUnknown;
    }
};

// The best en-passant capture of the child (its side to move's view).
Ply bestEnPassant(Library& library, const Board& child, int passed) {
    Ply best = PlyUnknown;
    forEachChild(child, passed, [&](const Child& g) {
        if (!g.enPassant) return;
        Ply v = library.lookup(g.board);
        // From the child's view the grandchild's value is turned around.
        Ply mine = v == PlyDraw ? PlyDraw : Ply(v + 1);
        best = best == PlyUnknown ? mine : better(best, mine);
    });
    return best;
}

// The value of a child from its side to move's view, as far as it is known
// below `layer` (PlyUnknown when not yet).
Ply childValue(Work& w, const Child& ch, int layer) {
    if (ch.changed) return w.library.lookup(ch.board);
    const Ply plain = w.inTable(ch.board.stm, encodeIndex(w.table.layout, ch.board.sq), layer);
    if (ch.passed < 0) return plain;
    const Ply ep = bestEnPassant(w.library, ch.board, ch.passed);
    if (ep == PlyUnknown) return plain;
    if (plain != PlyUnknown) return better(plain, ep);
    // The plain position is a win of layer plies or more, a draw or a loss:
    // an earlier win through the capture beats all of them.
    return isWin(ep) && ep < layer ? ep : PlyUnknown;
}

// The value of b from its moves' values known below `layer`.
Ply forwardValue(Work& w, const Board& b, int layer) {
    bool any = false, allKnown = true, anyDraw = false;
    int bestWin = Unlimited, longestLoss = -1;
    forEachChild(b, -1, [&](const Child& ch) {
        any = true;
        const Ply v = childValue(w, ch, layer);
        if (v == PlyUnknown || v == PlyBroken) {
            allKnown = false;
        } else if (v == PlyDraw) {
            anyDraw = true;
        } else if (isLoss(v)) {
            bestWin = std::min(bestWin, v + 1);
        } else {
            longestLoss = std::max(longestLoss, v + 1);
        }
    });
    if (!any) return inCheck(b) ? Ply(0) : PlyDraw;
    if (bestWin <= layer && bestWin <= MaxMatePly) return Ply(bestWin);
    if (!allKnown) return PlyUnknown;
    if (anyDraw) return PlyDraw;
    return longestLoss <= MaxMatePly ? Ply(longestLoss) : PlyUnknown;
}

// Whether the entry stands for a legal position under its own index.
bool decodeValid(const TbLayout& layout, std::uint64_t index, int stm, Board* b) {
    int squares[TablebaseMaxMen];
    decodeIndex(layout, index, squares);
    *b = boardOf(layout, squares, stm);
    if (popCount(b->occ) != layout.men) return false;
    if (encodeIndex(layout, squares) != index) return false;
    return !attackedBy(*b, kingOf(*b, stm ^ 1), stm);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One position's moves: a mate, a stalemate, or the best of its captures
// and promotions through the smaller tables (its exit) and the count of its
// moves that stay in the table. Writes the entry `index` of each array and
// nothing else; *maxExit grows to the longest exit seen.
void firstLook(Work& w, int side, std::uint64_t index, int* maxExit) {
    const TbLayout& layout = w.table.layout;
    std::vector<Ply>& codes = w.table.codes[side];
    Board b;
    if (!decodeValid(layout, index, side, &b)) {
        codes[index] = PlyBroken;
        return;
    }
    std::uint64_t inside[MaxQuietChildren];
    int n = 0;
    bool any = false, ep = false, draw = false;
    int win = Unlimited, loss = 0;
    forEachChild(b, -1, [&](const Child& ch) {
        any = true;
        if (ch.changed) {
            const Ply v = w.library.lookup(ch.board);
            if (v == PlyDraw)
                draw = true;
            else if (isLoss(v))
                win = std::min(win, v + 1);
            else
                loss = std::max(loss, v + 1);
            return;
        }
        if (ch.passed >= 0) {
            const Ply e = bestEnPassant(w.library, ch.board, ch.passed);
            if (e != PlyUnknown) {
                ep = true;
                if (e <= MaxMatePly) *maxExit = std::max(*maxExit, e + 1);
            }
        }
        ZARN_ASSERT(n < MaxQuietChildren);
        if (n < MaxQuietChildren) inside[n++] = encodeIndex(layout, ch.board.sq);
    });
    codes[index] = PlyUnknown;
    if (!any) {
        codes[index] = inCheck(b) ? 0 : PlyDraw;
        return;
    }
    int exit = win != Unlimited ? win : draw ? ExitDraw : loss;
    if (exit != ExitDraw) *maxExit = std::max(*maxExit, std::max(exit, loss));
    if (exit != ExitDraw && exit > MaxMatePly) exit = MaxMatePly + 1;  // cannot be stored: caught by the caller
    if (ep) {
        w.count[side][index] = ForwardOnly;
        return;
    }
    std::sort(inside, inside + n);
    w.count[side][index] = std::uint8_t(std::unique(inside, inside + n) - inside);
    w.exitInfo[side][index] = std::uint8_t(exit);
}

// Every position's first look, the entries shared among the workers; then
// the list of positions valued by looking forward, in index order. Large
// tables report every eighth of the pass with the time it still needs.
void initialPass(Work& w, int side, int& maxExit, std::FILE* progress) {
    const TbLayout& layout = w.table.layout;
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t eighth = layout.size / 8;
    std::uint64_t nextReport = eighth;
    std::vector<int> longest(std::size_t(w.threads), 0);  // maxExit of each worker
    forEachChunk(
        w.threads, layout.size,
        [&](std::uint64_t begin, std::uint64_t end, int worker) {
            int exit = longest[std::size_t(worker)];
            for (std::uint64_t index = begin; index < end; ++index) firstLook(w, side, index, &exit);
            longest[std::size_t(worker)] = exit;
        },
        [&](std::uint64_t claimed) {
            if (!progress || layout.size < 50000000 || claimed < nextReport) return;
            while (nextReport <= claimed) nextReport += eighth;
            const double done = double(claimed) / double(layout.size);
            if (done >= 1) return;
            std::fprintf(progress, "  %s: first pass, side %d, %.0f%%, about %.0f s left in this side\n",
                         signatureName(layout.sig).c_str(), side, 100 * done,
                         secondsSince(start) / done * (1 - done));
            std::fflush(progress);
        });
    for (int exit : longest) maxExit = std::max(maxExit, exit);
    for (std::uint64_t index = 0; index < layout.size; ++index)
        if (w.count[side][index] == ForwardOnly) w.forward[side].push_back(index);
}

// The positions of `side` settled at `layer` through their own entries: an
// exit of that many plies, or a move into a position settled last layer.
// A worker writes its own entries of `side`; the entries of the other side
// that several workers may reach are read and written through atomics, and
// each lands on the one value the layer gives it whatever the order: a win
// of `layer` plies at an odd layer, a loss when the last of its moves is
// counted off at an even one (one worker sees the count reach zero).
// Returns how many positions it settled.
std::uint64_t settleSide(Work& w, int side, int layer) {
    const TbLayout& layout = w.table.layout;
    std::vector<Ply>& codes = w.table.codes[side];
    std::vector<Ply>& theirs = w.table.codes[side ^ 1];
    std::vector<std::uint8_t>& theirCount = w.count[side ^ 1];
    std::vector<std::uint64_t> found(std::size_t(w.threads), 0);  // of each worker
    forEachChunk(w.threads, layout.size, [&](std::uint64_t begin, std::uint64_t end, int worker) {
        std::uint64_t settled = 0;
        for (std::uint64_t index = begin; index < end; ++index) {
            const Ply c = codes[index];
            if (c == PlyUnknown) {
                const std::uint8_t count = w.count[side][index];
                const int exit = w.exitInfo[side][index];
                if (count != ForwardOnly && exit == layer && (layer & 1 || count == 0)) {
                    codes[index] = Ply(layer);
                    settled++;
                }
                continue;
            }
            if (c != layer - 1) continue;
            // Positions one move before a position settled last layer.
            int squares[TablebaseMaxMen];
            decodeIndex(layout, index, squares);
            std::uint64_t parents[MaxParents];
            int n = 0;
            forEachParent(boardOf(layout, squares, side), [&](const Board& q) {
                const std::uint64_t p = encodeIndex(layout, q.sq);
                if (p == NoIndex) return;
                ZARN_ASSERT(n < MaxParents);
                if (n < MaxParents) parents[n++] = p;
            });
            std::sort(parents, parents + n);
            n = int(std::unique(parents, parents + n) - parents);
            for (int k = 0; k < n; ++k) {
                const std::uint64_t p = parents[k];
                std::atomic_ref<Ply> code(theirs[p]);
                std::atomic_ref<std::uint8_t> left(theirCount[p]);
                if (left.load(std::memory_order_relaxed) == ForwardOnly) continue;
                if (layer & 1) {
                    Ply unknown = PlyUnknown;
                    if (code.compare_exchange_strong(unknown, Ply(layer), std::memory_order_relaxed)) settled++;
                } else if (code.load(std::memory_order_relaxed) == PlyUnknown &&
                           left.fetch_sub(1, std::memory_order_relaxed) == 1) {
                    const int exit = w.exitInfo[side ^ 1][p];
                    if (exit == ExitDraw || (exit & 1) || exit > layer) continue;
                    code.store(Ply(layer), std::memory_order_relaxed);
                    settled++;
                }
            }
        }
        found[std::size_t(worker)] += settled;
    });
    std::uint64_t total = 0;
    for (std::uint64_t f : found) total += f;
    return total;
}

// The positions of `side` valued by looking forward, as far as the values
// below `layer` tell. The workers only read the codes and each writes its
// own slots of a list; the values enter the table after all have finished.
// Returns how many were settled as wins or losses.
std::uint64_t settleForward(Work& w, int side, int layer) {
    const TbLayout& layout = w.table.layout;
    const std::vector<std::uint64_t>& list = w.forward[side];
    std::vector<Ply>& codes = w.table.codes[side];
    std::vector<Ply> values(list.size(), PlyUnknown);
    forEachChunk(w.threads, list.size(), [&](std::uint64_t begin, std::uint64_t end, int) {
        for (std::uint64_t k = begin; k < end; ++k) {
            if (codes[list[k]] != PlyUnknown) continue;
            int squares[TablebaseMaxMen];
            decodeIndex(layout, list[k], squares);
            values[k] = forwardValue(w, boardOf(layout, squares, side), layer);
        }
    });
    std::uint64_t found = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (values[k] == PlyUnknown) continue;
        codes[list[k]] = values[k];
        if (values[k] != PlyDraw) found++;
    }
    return found;
}

// One layer: positions whose value is `layer` plies. Returns how many.
std::uint64_t runLayer(Work& w, int layer) {
    std::uint64_t found = 0;
    for (int side = 0; side < 2; ++side) found += settleSide(w, side, layer);
    for (int side = 0; side < 2; ++side) found += settleForward(w, side, layer);
    return found;
}

// --------------------------------------------------------------- planning

std::vector<Signature> successors(const Signature& sig) {
    std::vector<Signature> list;
    auto add = [&](Signature s) {
        if (signatureMen(s) < 3) return;
        if (!isStoredOrientation(s)) s = reversedSignature(s);
        if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
    };
    for (int side = 0; side < 2; ++side)
        for (int t = 0; t < TbPieceTypes; ++t) {
            if (sig.count[side][t] == 0) continue;
            Signature captured = sig;
            captured.count[side][t]--;
            add(captured);
            if (t != Pawn) continue;
            for (int p = Knight; p <= Queen; ++p) {
                Signature promoted = sig;
                promoted.count[side][Pawn]--;
                promoted.count[side][p]++;
                add(promoted);
                for (int v = 0; v < TbPieceTypes; ++v) {
                    if (promoted.count[side ^ 1][v] == 0) continue;
                    Signature both = promoted;
                    both.count[side ^ 1][v]--;
                    add(both);
                }
            }
        }
    return list;
}

void addWithNeeds(const Signature& sig, std::vector<Signature>& plan) {
    if (std::find(plan.begin(), plan.end(), sig) != plan.end()) return;
    for (const Signature& s : successors(sig)) addWithNeeds(s, plan);
    plan.push_back(sig);
}

std::string pathOf(const std::string& folder, const Signature& sig, int side) {
    return folder + "/" + tableFileName(sig, side);
}

// Loads both files of a table; on failure *reason names the file that failed.
bool loadTable(Library& library, const std::string& folder, const Signature& sig, std::string* reason) {
    auto table = std::make_unique<Table>();
    table->layout = makeLayout(sig);
    for (int side = 0; side < 2; ++side) {
        std::vector<std::uint8_t> bytes;
        const std::string path = pathOf(folder, sig, side);
        if (!loadTableFile(path, sig, side, &bytes, reason)) {
            *reason = path + ": " + *reason;
            return false;
        }
        table->codes[side].resize(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) table->codes[side][i] = byteToPly(bytes[i]);
    }
    library.tables[std::size_t(tableNumber(sig) - 1)] = std::move(table);
    return true;
}

int longestMateOf(const Table& t) {
    int longest = 0;
    for (const std::vector<Ply>& codes : t.codes)
        for (Ply c : codes)
            if (isWin(c)) longest = std::max(longest, (c + 1) / 2);
    return longest;
}

bool buildTable(Library& library, const Signature& sig, int threads, std::FILE* progress, std::string* error) {
    auto table = std::make_unique<Table>();
    table->layout = makeLayout(sig);
    const std::uint64_t size = table->layout.size;
    Work w{library, *table, threads, {}, {}, {}};
    int maxExit = 0;
    for (int side = 0; side < 2; ++side) {
        table->codes[side].assign(size, PlyUnknown);
        w.count[side].assign(size, 0);
        w.exitInfo[side].assign(size, 0);
    }
    for (int side = 0; side < 2; ++side) initialPass(w, side, maxExit, progress);
    if (library.missing || library.inconsistent) {
        *error = signatureName(sig) + (library.missing ? ": a smaller table is missing"
                                                       : ": a smaller table has no entry for a legal position");
        return false;
    }
    if (maxExit > MaxMatePly) {
        *error = signatureName(sig) + ": a mate longer than a table can hold";
        return false;
    }
    int lastFound = 0;
    for (int layer = 1;; ++layer) {
        if (layer > MaxMatePly) {
            *error = signatureName(sig) + ": a mate longer than a table can hold";
            return false;
        }
        if (runLayer(w, layer) > 0) lastFound = layer;
        if (layer > lastFound + 2 && layer > maxExit + 1) break;
        if (progress && layer % 20 == 0) {
            std::fprintf(progress, "  %s: %d plies settled\n", signatureName(sig).c_str(), layer);
            std::fflush(progress);
        }
    }
    for (std::vector<Ply>& codes : table->codes)
        for (Ply& c : codes)
            if (c == PlyUnknown) c = PlyDraw;
    library.tables[std::size_t(tableNumber(sig) - 1)] = std::move(table);
    return true;
}

}  // namespace
}  // namespace tbgen

using namespace tbgen;

std::vector<Signature> signaturesUpTo(int men) {
    std::vector<Signature> list;
    for (const Signature& s : storedSignatures())
        if (signatureMen(s) <= men) list.push_back(s);
    return list;
}

bool generateTables(const std::string& folder, const std::vector<Signature>& wanted, int threads,
                    std::FILE* progress, std::vector<GenerateReport>* reports, std::string* error) {
    std::vector<Signature> plan;
    for (const Signature& s : wanted) addWithNeeds(isStoredOrientation(s) ? s : reversedSignature(s), plan);
    Library library;
    // Work estimate: entries of the tables still to build.
    std::vector<bool> present(plan.size());
    double totalWork = 0, doneWork = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        std::string reason;
        present[i] = loadTable(library, folder, plan[i], &reason);
        if (!present[i]) totalWork += double(makeLayout(plan[i]).size);
    }
    // A table stays in memory until the last table of the plan that needs it.
    std::vector<std::size_t> lastUse(plan.size());
    for (std::size_t k = 0; k < plan.size(); ++k) {
        lastUse[k] = k;
        for (std::size_t j = k + 1; j < plan.size(); ++j) {
            const std::vector<Signature> needs = successors(plan[j]);
            if (std::find(needs.begin(), needs.end(), plan[k]) != needs.end()) lastUse[k] = j;
        }
    }
    auto release = [&](std::size_t done) {
        for (std::size_t k = 0; k <= done; ++k)
            if (lastUse[k] <= done) library.tables[std::size_t(tableNumber(plan[k]) - 1)].reset();
    };
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (present[i]) {
            release(i);
            continue;
        }
        const Signature& sig = plan[i];
        const auto tableStart = std::chrono::steady_clock::now();
        if (!buildTable(library, sig, threads, progress, error)) return false;
        GenerateReport report;
        report.name = signatureName(sig);
        report.seconds = secondsSince(tableStart);
        const Table& t = *library.find(sig);
        for (int side = 0; side < 2; ++side) {
            std::vector<std::uint8_t> bytes(t.codes[side].size());
            for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = plyToByte(t.codes[side][k]);
            if (!writeTableFile(pathOf(folder, sig, side), sig, side, bytes, error)) return false;
            report.fileBytes += TbHeaderBytes + bytes.size();
        }
        report.workBytes = 2 * 3 * t.layout.size;
        report.longestMate = longestMateOf(t);
        doneWork += double(t.layout.size);
        if (progress) {
            const double elapsed = secondsSince(start);
            const double left = doneWork > 0 ? elapsed / doneWork * (totalWork - doneWork) : 0;
            std::fprintf(progress,
                         "%-6s %10llu positions a side, longest mate %3d, %6.1f s, %llu MB of work arrays; "
                         "about %.0f s left\n",
                         report.name.c_str(), (unsigned long long)t.layout.size, report.longestMate,
                         report.seconds, (unsigned long long)(report.workBytes >> 20), left);
            std::fflush(progress);
        }
        if (reports) reports->push_back(report);
        release(i);
    }
    return true;
}

bool verifyTables(const std::string& folder, const std::vector<Signature>& which, std::uint64_t samples,
                  std::FILE* progress, std::uint64_t* mismatches, std::string* error) {
    *mismatches = 0;
    Library library;
    std::vector<Signature> plan;
    for (const Signature& s : which) addWithNeeds(isStoredOrientation(s) ? s : reversedSignature(s), plan);
    for (const Signature& s : plan)
        if (!loadTable(library, folder, s, error)) return false;
    std::mt19937_64 random(12345);
    for (const Signature& s : which) {
        Table& t = *library.find(isStoredOrientation(s) ? s : reversedSignature(s));
        Work w{library, t, 1, {}, {}, {}};
        std::uint64_t checked = 0, wrong = 0;
        for (int side = 0; side < 2; ++side) {
            const std::uint64_t n = samples == 0 ? t.layout.size : samples;
            for (std::uint64_t k = 0; k < n; ++k) {
                const std::uint64_t index = samples == 0 ? k : random() % t.layout.size;
                Board b;
                const bool valid = decodeValid(t.layout, index, side, &b);
                if (!valid) {
                    if (t.codes[side][index] != PlyBroken) wrong++;
                    continue;
                }
                checked++;
                if (forwardValue(w, b, Unlimited) != t.codes[side][index]) wrong++;
            }
        }
        *mismatches += wrong;
        if (progress) {
            std::fprintf(progress, "%-6s %10llu positions checked, %llu wrong\n", signatureName(t.layout.sig).c_str(),
                         (unsigned long long)checked, (unsigned long long)wrong);
            std::fflush(progress);
        }
    }
    if (library.missing) {
        *error = "a smaller table is missing";
        return false;
    }
    return true;
}
