// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/annotate_svg.h"

#include <cstdio>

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

std::string tagOr(const PgnGame& game, const char* name, const char* fallback) {
    const std::string* value = findTag(game, name);
    return value && !value->empty() && *value != "?" ? *value : fallback;
}

const char* markColour(int nag) {
    switch (nag) {
    case NagBlunder: return "#d62728";
    case NagMistake: return "#ff7f0e";
    case NagDubious: return "#e6c200";
    default: return "#1f4e99";
    }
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
    constexpr int width = 720, height = 320, left = 50, right = 20, top = 50, bottom = 40;
    constexpr int plotWidth = width - left - right, plotHeight = height - top - bottom;
    const int plies = report.plies > 1 ? report.plies : 2;
    const auto x = [&](int plyIndex) { return left + double(plotWidth) * plyIndex / (plies - 1); };
    const auto y = [&](int whiteScore) {
        const int s = whiteScore > GraphScoreCap ? GraphScoreCap : whiteScore < -GraphScoreCap ? -GraphScoreCap : whiteScore;
        return top + double(plotHeight) * (GraphScoreCap - s) / (2 * GraphScoreCap);
    };

    const std::string title = tagOr(game, "White", "?") + " - " + tagOr(game, "Black", "?") + ", " +
                              tagOr(game, "Event", "?") + ", " + tagOr(game, "Date", "?") + ", " +
                              tagOr(game, "Result", "*");
    std::string svg;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n",
                  width, height, width, height);
    svg += buffer;
    svg += "<title>" + xmlText(title) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + std::to_string(width / 2) +
           "\" y=\"24\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"15\">" + xmlText(title) +
           "</text>\n";
    // Grid: a line per pawn, the middle one darker, labelled on the left.
    for (int pawns = -5; pawns <= 5; ++pawns) {
        const double gy = y(pawns * 100);
        std::snprintf(buffer, sizeof buffer,
                      "<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"1\"/>\n"
                      "<text x=\"%d\" y=\"%.1f\" text-anchor=\"end\" font-family=\"sans-serif\" font-size=\"10\">%s%d</text>\n",
                      left, gy, width - right, gy, pawns == 0 ? "#555555" : "#dddddd", left - 6, gy + 3,
                      pawns > 0 ? "+" : "", pawns);
        svg += buffer;
    }
    // Move numbers along the bottom, every five moves (ten in long games).
    const int firstNumber = firstMoveNumber(game);
    const int every = report.plies > 120 ? 10 : 5;
    for (int i = 0; i < report.plies; ++i) {
        const int number = firstNumber + i / 2;  // close enough for a label when Black moved first
        if (i % 2 != 0 || number % every != 0) continue;
        std::snprintf(buffer, sizeof buffer,
                      "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"10\">%d</text>\n",
                      x(i), height - bottom + 16, number);
        svg += buffer;
    }
    svg += "<text x=\"" + std::to_string(left + plotWidth / 2) + "\" y=\"" + std::to_string(height - 6) +
           "\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"11\">move</text>\n";

    if (!report.moves.empty()) {
        svg += "<polyline fill=\"none\" stroke=\"#1f4e99\" stroke-width=\"1.5\" points=\"";
        for (const MoveVerdict& m : report.moves) {
            std::snprintf(buffer, sizeof buffer, "%.1f,%.1f ", x(m.plyIndex), y(m.whiteScore));
            svg += buffer;
        }
        svg.back() = '"';
        svg += "/>\n";
    }
    for (const MoveVerdict& m : report.moves) {
        std::snprintf(buffer, sizeof buffer, "<circle class=\"move\" cx=\"%.1f\" cy=\"%.1f\" r=\"%d\" fill=\"%s\">",
                      x(m.plyIndex), y(m.whiteScore), m.nag ? 5 : 2, markColour(m.nag));
        svg += buffer;
        std::snprintf(buffer, sizeof buffer, "<title>%d%s</title></circle>\n", m.moveNumber,
                      m.side == White ? "." : "...");
        svg += buffer;
    }
    svg += "</svg>\n";
    return svg;
}
