// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/annotate_svg.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "board/makemove.h"
#include "board/notation.h"
#include "search/values.h"

namespace {

// Length of the UTF-8 sequence at `at` that XML accepts as one character,
// or 0 when the bytes there are not one.
std::size_t utf8Length(const std::string& s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned c = byte(at);
    const auto cont = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return cont(at + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned c1 = byte(at + 1);
        if (!cont(at + 1) || !cont(at + 2)) return 0;
        if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
        if (c == 0xED && c1 >= 0xA0) return 0;  // surrogates
        if (c == 0xEF && c1 == 0xBF && byte(at + 2) >= 0xBE) return 0;  // U+FFFE, U+FFFF
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned c1 = byte(at + 1);
        if (!cont(at + 1) || !cont(at + 2) || !cont(at + 3)) return 0;
        if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) return 0;
        return 4;
    }
    return 0;
}

// A tag value that says nothing: empty, or only question marks, dots and
// blanks ("?", "????.??.??").
bool unknownValue(const std::string& value) {
    return value.find_first_not_of("?. ") == std::string::npos;
}

std::string knownTag(const PgnGame& game, const char* name) {
    const std::string* value = findTag(game, name);
    return value && !unknownValue(*value) ? *value : "";
}

// The known leading parts of a date: "2026.03.??" as "2026.03", "2026.??.??"
// as "2026"; nothing when the year is unknown.
std::string knownDate(const PgnGame& game) {
    const std::string date = knownTag(game, "Date");
    std::string known;
    for (std::size_t at = 0; at < date.size();) {
        std::size_t dot = date.find('.', at);
        if (dot == std::string::npos) dot = date.size();
        const std::string part = date.substr(at, dot - at);
        if (unknownValue(part) || part.find('?') != std::string::npos) break;
        known += (known.empty() ? "" : ".") + part;
        at = dot + 1;
    }
    return known;
}

// The players, event, date and result, each left out when the game does
// not say it (a result "*" is a game still going or of unknown end).
std::string graphTitle(const PgnGame& game) {
    const std::string white = knownTag(game, "White"), black = knownTag(game, "Black");
    std::string result = knownTag(game, "Result");
    if (result == "*") result.clear();
    std::vector<std::string> parts;
    if (!white.empty() && !black.empty())
        parts.push_back(white + " - " + black);
    else if (!white.empty())
        parts.push_back(white + " (White)");
    else if (!black.empty())
        parts.push_back(black + " (Black)");
    for (const std::string& part : {knownTag(game, "Event"), knownDate(game), result})
        if (!part.empty()) parts.push_back(part);
    std::string title;
    for (const std::string& part : parts) title += (title.empty() ? "" : ", ") + part;
    return title.empty() ? "Evaluation graph" : title;
}

// Each main-line move in standard SAN, replayed from the game's start
// position; shorter than the line when a move does not play (it always
// does in a game the reader accepted).
std::vector<std::string> sanOfMoves(const PgnGame& game) {
    std::vector<std::string> san;
    auto pos = std::make_unique<Position>();
    if (!startPosition(game, *pos)) return san;
    for (const PgnNode& node : game.line.moves) {
        const std::string text = moveToStandardSan(*pos, node.move);
        if (!makeMove(*pos, node.move)) break;
        san.push_back(text);
    }
    return san;
}

struct MarkStyle {
    int nag;
    const char* colour;
    const char* suffix;  // after the move in the hover text
    const char* name;    // in the legend and the mark's class
};

constexpr MarkStyle MarkStyles[] = {
    {0, "#1f4e99", "", "plain"},
    {NagDubious, "#e6c200", "?!", "dubious"},
    {NagMistake, "#ff7f0e", "?", "mistake"},
    {NagBlunder, "#d62728", "??", "blunder"},
};

const MarkStyle& markStyle(int nag) {
    for (const MarkStyle& style : MarkStyles)
        if (style.nag == nag) return style;
    return MarkStyles[0];
}

// A mark centred on (x, y) with half its width `half` (pixels): a circle for
// White's moves, a square for Black's. The element has no child, so that
// every renderer draws it (a title inside a shape makes some drop it); a
// thin white rim sets it off from the line beneath.
std::string markShape(int side, double x, double y, double half, const char* colour) {
    char text[200];
    if (side == White)
        std::snprintf(text, sizeof text,
                      "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"%s\" stroke=\"white\" stroke-width=\"0.8\"/>", x,
                      y, half, colour);
    else
        std::snprintf(text, sizeof text,
                      "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\" stroke=\"white\" "
                      "stroke-width=\"0.8\"/>",
                      x - half, y - half, 2 * half, 2 * half, colour);
    return text;
}

std::string textElement(double x, double y, const char* anchor, int size, const std::string& text) {
    char head[160];
    std::snprintf(head, sizeof head,
                  "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"%s\" font-family=\"sans-serif\" font-size=\"%d\">", x, y,
                  anchor, size);
    return head + xmlText(text) + "</text>\n";
}

}  // namespace

std::string xmlText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c < 32 || c == 127 ? ' ' : char(c);
            }
            ++i;
            continue;
        }
        const std::size_t n = utf8Length(text, i);
        if (n > 0) {
            out.append(text, i, n);
            i += n;
        } else {
            char ref[16];
            std::snprintf(ref, sizeof ref, "&#x%X;", c);
            out += ref;
            ++i;
        }
    }
    return out;
}

std::string evaluationGraph(const PgnGame& game, const GameReport& report) {
    // Layout in pixels: the plot of +-5 pawns, a row for mates above and
    // below it, the move numbers, and the legend along the bottom.
    constexpr int width = 800, height = 396, left = 60, right = 20, top = 64, plotHeight = 240;
    constexpr int plotWidth = width - left - right, bottom = top + plotHeight;
    constexpr int mateRow = 18;  // from the +-5 line to the row of mates
    constexpr double plainHalf = 3.5, markedHalf = 5.5;
    const int plies = report.plies > 1 ? report.plies : 2;
    const auto x = [&](int plyIndex) { return left + double(plotWidth) * plyIndex / (plies - 1); };
    const auto y = [&](int whiteScore) {
        if (isMateScore(whiteScore)) return whiteScore > 0 ? double(top - mateRow) : double(bottom + mateRow);
        const int s = std::clamp(whiteScore, -GraphScoreCap, GraphScoreCap);
        return top + double(plotHeight) * (GraphScoreCap - s) / (2 * GraphScoreCap);
    };

    const std::string title = graphTitle(game);
    std::string svg;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n",
                  width, height, width, height);
    svg += buffer;
    svg += "<title>" + xmlText(title) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += textElement(width / 2.0, 24, "middle", 15, title);
    // Grid: a line per pawn, the middle one darker, labelled on the left;
    // the rows of mates dashed, labelled as the scores write mates.
    for (int pawns = -5; pawns <= 5; ++pawns) {
        const double gy = y(pawns * 100);
        std::snprintf(buffer, sizeof buffer, "<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"1\"/>\n",
                      left, gy, width - right, gy, pawns == 0 ? "#555555" : "#dddddd");
        svg += buffer;
        svg += textElement(left - 6, gy + 3, "end", 10, (pawns > 0 ? "+" : "") + std::to_string(pawns));
    }
    for (const int mateY : {top - mateRow, bottom + mateRow}) {
        std::snprintf(buffer, sizeof buffer,
                      "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#bbbbbb\" stroke-width=\"1\" stroke-dasharray=\"4,3\"/>\n",
                      left, mateY, width - right, mateY);
        svg += buffer;
        svg += textElement(left - 6, mateY + 3, "end", 10, mateY < top ? "#" : "#-");
    }
    // The unit above the scale, level: ImageMagick turns rotated text the wrong way.
    svg += textElement(6, top - mateRow - 12, "start", 11, "pawns, White's view");
    // Move numbers along the bottom, every five moves (ten in long games).
    const int firstNumber = firstMoveNumber(game);
    const int every = report.plies > 120 ? 10 : 5;
    for (int i = 0; i < report.plies; ++i) {
        const int number = firstNumber + i / 2;  // close enough for a label when Black moved first
        if (i % 2 != 0 || number % every != 0) continue;
        svg += textElement(x(i), bottom + mateRow + 18, "middle", 10, std::to_string(number));
    }
    svg += textElement(left + plotWidth / 2.0, bottom + mateRow + 34, "middle", 11, "move");

    // Legend: the shapes of the two sides, the colours of the marks, the
    // rows of mates.
    const double legendY = height - 14;
    double lx = left;
    for (const int side : {White, Black}) {
        svg += markShape(side, lx + 5, legendY - 4, 5, "#777777") + "\n";
        svg += textElement(lx + 14, legendY, "start", 11, side == White ? "White's move" : "Black's move");
        lx += 100;
    }
    for (const MarkStyle& style : MarkStyles) {
        std::snprintf(buffer, sizeof buffer, "<rect x=\"%.1f\" y=\"%.1f\" width=\"16\" height=\"7\" fill=\"%s\" stroke=\"none\"/>\n", lx,
                      legendY - 7.5, style.colour);
        svg += buffer;
        const std::string label = style.nag ? std::string(style.suffix) + " " + style.name : "no mark";
        svg += textElement(lx + 20, legendY, "start", 11, label);
        lx += 28 + 6.0 * label.size();
    }
    svg += textElement(lx, legendY, "start", 11, "#, #-: White, Black mates");

    std::vector<std::string> san = sanOfMoves(game);
    // The line paler than the marks, so that each mark shows on it.
    if (!report.moves.empty()) {
        svg += "<polyline fill=\"none\" stroke=\"#9aa7bd\" stroke-width=\"1.5\" points=\"";
        for (const MoveVerdict& m : report.moves) {
            std::snprintf(buffer, sizeof buffer, "%.1f,%.1f ", x(m.plyIndex), y(m.whiteScore));
            svg += buffer;
        }
        svg.back() = '"';
        svg += "/>\n";
    }
    // Each mark in a group that holds its hover text: "12. Nc3 +2.11",
    // "9... Qe7?? #-3".
    for (const MoveVerdict& m : report.moves) {
        const MarkStyle& style = markStyle(m.nag);
        const std::string move = m.plyIndex < int(san.size()) ? san[m.plyIndex] : "";
        const std::string hover = std::to_string(m.moveNumber) + (m.side == White ? ". " : "... ") + move +
                                  style.suffix + " " + scoreText(m.whiteScore, White);
        svg += std::string("<g class=\"move ") + (m.side == White ? "white " : "black ") + style.name +
               (isMateScore(m.whiteScore) ? " mate" : "") + "\"><title>" + xmlText(hover) + "</title>" +
               markShape(m.side, x(m.plyIndex), y(m.whiteScore), m.nag ? markedHalf : plainHalf, style.colour) +
               "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}
