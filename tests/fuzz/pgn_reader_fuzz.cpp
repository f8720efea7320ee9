// SPDX-License-Identifier: GPL-3.0-or-later
// The full PGN reader and writer on arbitrary bytes. Every game read is
// written in export format: the move-text lines keep to the line length
// (a ';' comment that holds a brace is the one exception), no line starts
// an escape, and reading the written game gives one game with the same
// main line that writes the same text again. Passing over the move text
// (as a count of the games does) finds the same games, and so does the
// reader of a file holding the same bytes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pgn/pgn.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::vector<Move> mainLine(const PgnGame& game) {
    std::vector<Move> moves;
    for (const PgnNode& n : game.line.moves) moves.push_back(n.move);
    return moves;
}

void checkLines(const std::string& text) {
    bool tags = true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.empty()) tags = false;
        fuzzCheck(line.empty() || line[0] != '%', "no escape line is written");
        if (!tags && line.find(';') == std::string::npos)
            fuzzCheck(line.size() <= std::size_t(ExportLineLength), "a move-text line within the length");
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::silenceOutput();
    PgnReader reader = pgnTextReader(reinterpret_cast<const char*>(data), size);
    PgnGame game;
    std::vector<long> starts;
    for (int n = 0; n < 64 && readPgnGame(reader, game); ++n) {
        starts.push_back(game.firstLine);
        const std::string written = writePgnGame(game);
        checkLines(written);
        PgnReader again = pgnTextReader(written.data(), written.size());
        PgnGame copy;
        fuzzCheck(readPgnGame(again, copy), "the written game reads back");
        fuzzCheck(mainLine(copy) == mainLine(game), "the same main line");
        fuzzCheck(writePgnGame(copy) == written, "written the same way again");
        PgnGame extra;
        fuzzCheck(!readPgnGame(again, extra), "one game written, one read");
    }
    // The same bytes in a file read as the same games, with the same notes.
    if (std::FILE* file = std::tmpfile()) {
        PgnReader fromFile = pgnFileReader(file);
        PgnReader fromText = pgnTextReader(reinterpret_cast<const char*>(data), size);
        const bool written = std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0;
        std::rewind(file);
        PgnGame other;
        for (int n = 0; written && n < 64; ++n) {
            const bool inText = readPgnGame(fromText, game), inFile = readPgnGame(fromFile, other);
            fuzzCheck(inText == inFile, "as many games in the file");
            if (!inText) break;
            fuzzCheck(other.firstLine == game.firstLine && other.stopped == game.stopped && other.lost == game.lost,
                      "the same place and notes from the file");
            fuzzCheck(writePgnGame(other) == writePgnGame(game), "the same game from the file");
        }
        std::fclose(file);
    }
    // Passing over the move text finds the same games.
    PgnReader counting = pgnTextReader(reinterpret_cast<const char*>(data), size);
    std::vector<long> counted;
    for (int n = 0; n < 64 && readPgnGame(counting, game, false); ++n) counted.push_back(game.firstLine);
    fuzzCheck(counted == starts, "the games found without reading their moves");
    return 0;
}
