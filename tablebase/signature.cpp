// SPDX-License-Identifier: GPL-3.0-or-later
#include "tablebase/signature.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Enumerates the materials with stored tables, parses and names them, and maps a material to a
// signed table number. buildList walks every multiset of one to TablebaseMaxMen - 2 extra men over
// the ten (side, type) slots, keeps the orientation where side 0 is not weaker, and sorts the
// result. A table's number is its position in that list plus one; buildNumbers indexes those
// numbers by the packed counts, negated for the colour-reversed material, so tableNumber and
// tableForCounts are one array read after the first call.
constexpr char TypeLetters[] = "PNBRQ";  // index = piece type
// Queen first: compareSides and signatureName both walk types in this order.
constexpr int NameOrder[TbPieceTypes] = {4, 3, 2, 1, 0};  // queen first

int sideMen(const Signature& sig, int side) {
    // Starts at 1 for the king.
    int n = 1;
    for (int t = 0; t < TbPieceTypes; ++t) n += sig.count[side][t];
    return n;
}

// Compares the two sides: more men first, then queens, rooks, bishops,
// knights and pawns. > 0 when side 0 is stronger.
int compareSides(const Signature& sig) {
    int d = sideMen(sig, 0) - sideMen(sig, 1);
    if (d != 0) return d;
    // Equal men are compared from queens down: in KRKB side 0 has one rook against none, giving 1,
    // so KRKB is stored and KBKR is not.
    for (int t : NameOrder)
        if (sig.count[0][t] != sig.count[1][t]) return sig.count[0][t] - sig.count[1][t];
    return 0;
}

int pawnCount(const Signature& sig) { return sig.count[0][0] + sig.count[1][0]; }

std::vector<Signature> buildList() {
    std::vector<Signature> list;
    // Every way to give 1..3 extra pieces to the two sides.
    const int extra = TablebaseMaxMen - 2;
    // Multisets of (side, type) slots, walked in ascending slot order.
    auto emit = [&](const std::vector<int>& chosen) {
        Signature sig{};
        for (int s : chosen) sig.count[s / TbPieceTypes][s % TbPieceTypes]++;
        if (!isStoredOrientation(sig)) return;
        for (const Signature& other : list)
            if (other == sig) return;
        list.push_back(sig);
    };
    std::vector<int> chosen;
    auto walk = [&](auto&& self, int from, int left) -> void {
        // Each node emits its multiset, so sizes 1..extra appear; s never drops below `from`, so
        // each multiset is reached once.
        if (!chosen.empty()) emit(chosen);
        if (left == 0) return;
        for (int s = from; s < 2 * TbPieceTypes; ++s) {
            chosen.push_back(s);
            self(self, s, left - 1);
            chosen.pop_back();
        }
    };
    walk(walk, 0, extra);
    // Table numbers follow this order, so changing the sort or the walk renumbers every table.
    std::stable_sort(list.begin(), list.end(), [](const Signature& a, const Signature& b) {
        if (signatureMen(a) != signatureMen(b)) return signatureMen(a) < signatureMen(b);
        return pawnCount(a) < pawnCount(b);
    });
    return list;
}

}  // namespace

int signatureMen(const Signature& sig) { return sideMen(sig, 0) + sideMen(sig, 1); }

bool signatureHasPawns(const Signature& sig) { return pawnCount(sig) > 0; }

bool operator==(const Signature& a, const Signature& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool parseSignature(const char* text, Signature* sig) {
    if (text == nullptr) return false;
    Signature result{};
    int side = -1;
    for (const char* c = text; *c != '\0'; ++c) {
        char u = char(std::toupper(static_cast<unsigned char>(*c)));
        if (u == 'K') {
            // The first K opens side 0, the second side 1, a third fails; "kqKr" gives side 0 a
            // queen and side 1 a rook, case ignored.
            if (++side > 1) return false;
            continue;
        }
        const char* letter = std::strchr(TypeLetters, u);
        // A letter before the first K, or one outside PNBRQ, fails the parse.
        if (side < 0 || letter == nullptr) return false;
        result.count[side][letter - TypeLetters]++;
    }
    // Exactly two kings are required.
    if (side != 1 || signatureMen(result) > TablebaseMaxMen) return false;
    *sig = result;
    return true;
}

std::string signatureName(const Signature& sig) {
    std::string name;
    for (int side = 0; side < 2; ++side) {
        name += 'K';
        for (int t : NameOrder) name.append(sig.count[side][t], TypeLetters[t]);
    }
    return name;
}

Signature reversedSignature(const Signature& sig) {
    Signature r{};
    for (int t = 0; t < TbPieceTypes; ++t) {
        r.count[0][t] = sig.count[1][t];
        r.count[1][t] = sig.count[0][t];
    }
    return r;
}

bool isStoredOrientation(const Signature& sig) { return compareSides(sig) >= 0; }

const std::vector<Signature>& storedSignatures() {
    static const std::vector<Signature> list = buildList();
    return list;
}

namespace {

// Each count is 0..3 (at most three men besides the kings): four bits a
// side and type address a table of signed table numbers.
constexpr int KeyBits = 2;
// Ten 2-bit fields, side 0's pawns in the highest; with five men at most, no count exceeds 3, so
// no field overflows.
std::uint32_t countsKey(const Signature& sig) {
    std::uint32_t key = 0;
    for (int side = 0; side < 2; ++side)
        for (int t = 0; t < TbPieceTypes; ++t) key = key << KeyBits | sig.count[side][t];
    return key;
}

std::vector<std::int16_t> buildNumbers() {
    std::vector<std::int16_t> numbers(std::size_t(1) << (KeyBits * 10), 0);
    const std::vector<Signature>& list = storedSignatures();
    for (std::size_t i = 0; i < list.size(); ++i) {
        numbers[countsKey(list[i])] = std::int16_t(i + 1);
        const Signature r = reversedSignature(list[i]);
        // A material equal to its reverse, such as KNKN, gets only its positive number.
        if (!(r == list[i])) numbers[countsKey(r)] = std::int16_t(-int(i + 1));
    }
    return numbers;
}

}  // namespace

int tableNumber(const Signature& sig) {
    // The men check keeps every count within its 2-bit key field before the lookup.
    if (signatureMen(sig) > TablebaseMaxMen) return 0;
    static const std::vector<std::int16_t> numbers = buildNumbers();
    return numbers[countsKey(sig)];
}

int tableForCounts(const int counts[10]) {
    Signature sig{};
    int men = 2;
    for (int i = 0; i < 10; ++i) {
        // A single count may pass here up to TablebaseMaxMen; the total check below still bounds
        // each to 3.
        if (counts[i] < 0 || counts[i] > TablebaseMaxMen) return 0;
        sig.count[i / 5][i % 5] = std::uint8_t(counts[i]);
        men += counts[i];
    }
    if (men > TablebaseMaxMen) return 0;
    return tableNumber(sig);
}
