// SPDX-License-Identifier: GPL-3.0-or-later
// zarn-annotate's evaluation graphs and the choice of games, seen from
// outside: the graph read by an XML parser (marks without children, each in
// a group with its move in SAN and its score, mates in rows of their own
// beyond the scale, only the known tags in the title), the graph drawn by
// ImageMagick and librsvg with every mark in its colour, --player writing
// only the player's games, and a --range that runs past the file's end.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/engine_process.h"

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string quoted(const std::string& word) {
    std::string out = "'";
    for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Annotated {
    int status = -1;
    std::string out, err;
};

// zarn-annotate with standard output and error in files of `dir`.
Annotated annotate(const ScratchDir& dir, const std::vector<std::string>& args) {
    std::string command = quoted(ZARN_ANNOTATE);
    for (const std::string& a : args) command += " " + quoted(a);
    command += " </dev/null >" + quoted(dir.file("run.out")) + " 2>" + quoted(dir.file("run.err"));
    const int status = std::system(command.c_str());
    Annotated run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = fileText(dir.file("run.out"));
    run.err = fileText(dir.file("run.err"));
    return run;
}

// The output of a shell command, and whether it ended with status 0.
bool commandOutput(const std::string& command, std::string* out) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    out->clear();
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out->append(buffer, n);
    const int status = pclose(p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool haveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// ------------------------------------------------------------ the graph as XML

// One element of a parsed document, in document order.
struct Element {
    int depth = 0;
    int parent = -1;  // index of the enclosing element, -1 for the root
    int children = 0;
    std::string tag, text;  // the text before its first child, trimmed
    std::map<std::string, std::string> attributes;

    std::string attribute(const std::string& name) const {
        const auto it = attributes.find(name);
        return it == attributes.end() ? "" : it->second;
    }
    double number(const std::string& name) const { return std::atof(attribute(name).c_str()); }
    bool hasClass(const std::string& name) const {
        std::istringstream words(attribute("class"));
        for (std::string word; words >> word;)
            if (word == name) return true;
        return false;
    }
};

// Python's XML parser reads the file (a malformed one fails the test) and
// writes each element as a line: depth, tag, text and attributes, apart by tabs.
const char* const XmlDump =
    "import sys, xml.etree.ElementTree as E\n"
    "def flat(s): return ' '.join((s or '').split())\n"
    "def walk(e, depth):\n"
    "    attrs = '\\t'.join(k + '=' + flat(v) for k, v in sorted(e.attrib.items()))\n"
    "    print(f\"{depth}\\t{e.tag.split('}')[-1]}\\t{flat(e.text)}\\t{attrs}\")\n"
    "    for c in e: walk(c, depth + 1)\n"
    "walk(E.parse(sys.argv[1]).getroot(), 0)\n";

// The elements of an SVG file; fails the test when it is not well-formed XML.
std::vector<Element> parseSvg(const ScratchDir& dir, const std::string& path) {
    dir.write("dump.py", XmlDump);
    std::string lines;
    const bool parsed = commandOutput("PYTHONIOENCODING=utf-8 python3 " + quoted(dir.file("dump.py")) + " " +
                                          quoted(path) + " 2>&1",
                                      &lines);
    EXPECT_TRUE(parsed) << path << ": " << lines;
    std::vector<Element> elements;
    std::vector<int> open;  // the enclosing elements of the next one
    std::istringstream in(lines);
    for (std::string line; parsed && std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
        if (fields.size() < 3) fields.resize(3);
        Element e;
        e.depth = std::atoi(fields[0].c_str());
        e.tag = fields[1];
        e.text = fields[2];
        for (std::size_t i = 3; i < fields.size(); ++i) {
            const std::size_t eq = fields[i].find('=');
            e.attributes[fields[i].substr(0, eq)] = fields[i].substr(eq + 1);
        }
        open.resize(e.depth);
        if (!open.empty()) {
            e.parent = open.back();
            ++elements[e.parent].children;
        }
        open.push_back(int(elements.size()));
        elements.push_back(e);
    }
    return elements;
}

std::vector<int> childrenOf(const std::vector<Element>& doc, int parent) {
    std::vector<int> out;
    for (int i = 0; i < int(doc.size()); ++i)
        if (doc[i].parent == parent) out.push_back(i);
    return out;
}

// A mark: its group's hover text and its shape.
struct Mark {
    std::string hover;
    const Element* group = nullptr;
    const Element* shape = nullptr;
    double x = 0, y = 0;  // the shape's centre
};

std::vector<Mark> marksOf(const std::vector<Element>& doc) {
    std::vector<Mark> marks;
    for (int i = 0; i < int(doc.size()); ++i) {
        if (doc[i].tag != "g" || !doc[i].hasClass("move")) continue;
        Mark m;
        m.group = &doc[i];
        for (const int c : childrenOf(doc, i)) {
            if (doc[c].tag == "title")
                m.hover = doc[c].text;
            else
                m.shape = &doc[c];
        }
        if (m.shape && m.shape->tag == "circle") {
            m.x = m.shape->number("cx"), m.y = m.shape->number("cy");
        } else if (m.shape) {
            m.x = m.shape->number("x") + m.shape->number("width") / 2;
            m.y = m.shape->number("y") + m.shape->number("height") / 2;
        }
        marks.push_back(m);
    }
    return marks;
}

// The baseline of the text element that reads `label`, or NaN.
double labelY(const std::vector<Element>& doc, const std::string& label) {
    for (const Element& e : doc)
        if (e.tag == "text" && e.text == label) return e.number("y");
    return NAN;
}

std::string headingOf(const std::vector<Element>& doc) {
    for (const Element& e : doc)
        if (e.tag == "text") return e.text;
    return "";
}

std::string titleOf(const std::vector<Element>& doc) {
    for (const int c : childrenOf(doc, 0))
        if (doc[c].tag == "title") return doc[c].text;
    return "";
}

const char* const blunderGame =
    "[Event \"Blunder\"]\n[Date \"2026.03.04\"]\n[White \"Hanger\"]\n[Black \"Misser\"]\n[Result \"*\"]\n\n"
    "1. e4 e5 2. Qh5 Nc6 3. Qxe5+ Qe7 4. Nf3 a6 *\n\n";
// White mates (4. Qxf7#), and Black does (2... Qh4#).
const char* const matingGames =
    "[Event \"Scholar\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n\n"
    "[Event \"Fool\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n";

// "12. Nc3 +2.11", "9... Qe7?? #-3": the move number, the move in SAN, its
// mark, the score from White's side.
const std::regex hoverText(R"((\d+)(\.|\.\.\.) (\S+?)(\?!|\?\?|\?)? ([+-]?\d+\.\d\d|#-?\d+))");

TEST(AnnotateGraph, MarksAreChildlessShapesWithTheMoveInSan) {
    ScratchDir dir;
    dir.write("games.pgn", blunderGame);
    const Annotated run = annotate(dir, {"--depth", "3", "--quiet", "--svg", dir.file("graphs"), dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Element> doc = parseSvg(dir, dir.file("graphs/game-1.svg"));
    ASSERT_FALSE(doc.empty());
    // No shape anywhere holds a child: ImageMagick leaves out a shape that does.
    for (const Element& e : doc) {
        if (e.tag == "circle" || e.tag == "rect" || e.tag == "path" || e.tag == "polygon" || e.tag == "ellipse") {
            EXPECT_EQ(e.children, 0) << e.tag << " " << e.attribute("class");
        }
    }

    const std::vector<Mark> marks = marksOf(doc);
    const std::vector<std::string> san = {"e4", "e5", "Qh5", "Nc6", "Qxe5+", "Qe7", "Nf3", "a6"};
    ASSERT_EQ(marks.size(), san.size());
    const std::map<std::string, std::string> suffixOfClass = {
        {"plain", ""}, {"dubious", "?!"}, {"mistake", "?"}, {"blunder", "??"}};
    int marked = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const Mark& m = marks[i];
        ASSERT_NE(m.shape, nullptr) << m.hover;
        EXPECT_EQ(m.group->children, 2) << m.hover;  // the hover text and the shape
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(m.hover, parts, hoverText)) << m.hover;
        const bool white = i % 2 == 0;
        EXPECT_EQ(std::atoi(parts[1].str().c_str()), int(i / 2 + 1)) << m.hover;
        EXPECT_EQ(parts[2].str(), white ? "." : "...") << m.hover;
        EXPECT_EQ(parts[3].str(), san[i]) << m.hover;
        // A circle for White's moves, a square for Black's.
        EXPECT_EQ(m.shape->tag, white ? "circle" : "rect") << m.hover;
        EXPECT_TRUE(m.group->hasClass(white ? "white" : "black")) << m.hover;
        if (m.shape->tag == "rect") {
            EXPECT_EQ(m.shape->attribute("width"), m.shape->attribute("height"));
        }
        // The mark in the hover text is the one the colour says.
        int classes = 0;
        for (const auto& [name, suffix] : suffixOfClass) {
            if (!m.group->hasClass(name)) continue;
            ++classes;
            EXPECT_EQ(parts[4].str(), suffix) << m.hover;
            marked += name != "plain";
        }
        EXPECT_EQ(classes, 1) << m.group->attribute("class");
    }
    EXPECT_GE(marked, 1);  // the hung queen at least

    // The legend names the shapes, the marks and the unit of the scale.
    for (const char* label : {"White's move", "Black's move", "no mark", "?! dubious", "? mistake", "?? blunder",
                              "pawns, White's view"})
        EXPECT_FALSE(std::isnan(labelY(doc, label))) << label;
}

TEST(AnnotateGraph, MatesAreDrawnInTheirOwnRowsBeyondTheScale) {
    ScratchDir dir;
    dir.write("games.pgn", std::string(matingGames) + blunderGame);
    const Annotated run = annotate(dir, {"--depth", "3", "--quiet", "--svg", dir.file("graphs"), dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    int mates[2] = {};  // White's, Black's
    for (int game = 1; game <= 3; ++game) {
        const std::vector<Element> doc = parseSvg(dir, dir.file("graphs/game-" + std::to_string(game) + ".svg"));
        // Labels sit 3 pixels below their lines.
        const double top = labelY(doc, "+5") - 3, bottom = labelY(doc, "-5") - 3;
        const double whiteMates = labelY(doc, "#") - 3, blackMates = labelY(doc, "#-") - 3;
        ASSERT_LT(whiteMates, top);
        ASSERT_GT(blackMates, bottom);
        for (const Mark& m : marksOf(doc)) {
            std::smatch parts;
            ASSERT_TRUE(std::regex_match(m.hover, parts, hoverText)) << m.hover;
            const std::string score = parts[5];
            if (score[0] == '#') {
                const bool white = score[1] != '-';
                ++mates[white ? 0 : 1];
                EXPECT_TRUE(m.group->hasClass("mate")) << m.hover;
                EXPECT_NEAR(m.y, white ? whiteMates : blackMates, 0.5) << m.hover;
            } else {
                // Any other score within the scale, a larger one at its edge.
                EXPECT_FALSE(m.group->hasClass("mate")) << m.hover;
                const double pawns = std::atof(score.c_str());
                EXPECT_GE(m.y, top - 0.5) << m.hover;
                EXPECT_LE(m.y, bottom + 0.5) << m.hover;
                if (std::fabs(pawns) >= 5) {
                    EXPECT_NEAR(m.y, pawns > 0 ? top : bottom, 0.5) << m.hover;
                }
            }
        }
    }
    EXPECT_GE(mates[0], 1);  // 3... Nf6 allows Qxf7#
    EXPECT_GE(mates[1], 1);  // 2. g4 allows Qh4#
}

TEST(AnnotateGraph, TitleLeavesOutUnknownTags) {
    const struct {
        const char* tags;
        const char* title;
    } cases[] = {
        {"[Event \"Club\"]\n[Date \"2026.03.04\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n[Result \"1-0\"]\n",
         "Ann - Bob, Club, 2026.03.04, 1-0"},
        {"[Event \"?\"]\n[Date \"????.??.??\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n[Result \"*\"]\n", "Ann - Bob"},
        {"[Event \"Club\"]\n[Date \"2026.??.??\"]\n[White \"?\"]\n[Black \"Bob\"]\n[Result \"0-1\"]\n",
         "Bob (Black), Club, 2026, 0-1"},
        {"[Event \"\"]\n[Date \"2026.03.??\"]\n[White \"Ann\"]\n[Black \"\"]\n[Result \"*\"]\n", "Ann (White), 2026.03"},
        {"[Event \"?\"]\n[Date \"????.03.04\"]\n[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n", "Evaluation graph"},
        {"[Result \"1/2-1/2\"]\n", "1/2-1/2"},
    };
    ScratchDir dir;
    std::string games;
    for (const auto& c : cases) games += std::string(c.tags) + "\n1. e4 e5 *\n\n";
    dir.write("games.pgn", games);
    const Annotated run = annotate(dir, {"--depth", "1", "--quiet", "--svg", dir.file("graphs"), dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<Element> doc = parseSvg(dir, dir.file("graphs/game-" + std::to_string(i + 1) + ".svg"));
        EXPECT_EQ(titleOf(doc), cases[i].title) << cases[i].tags;
        EXPECT_EQ(headingOf(doc), cases[i].title) << cases[i].tags;
    }
}

// ------------------------------------------------------------ the graph drawn

struct Picture {
    int width = 0, height = 0;
    std::string rgb;  // 3 bytes a pixel, row by row
};

// A binary PPM (P6, 8 bits a channel); an empty picture when it is not one.
Picture readPpm(const std::string& bytes) {
    Picture p;
    std::istringstream in(bytes);
    std::string magic;
    int maximum = 0;
    in >> magic >> p.width >> p.height >> maximum;
    in.get();
    if (magic != "P6" || maximum != 255) return {};
    p.rgb = bytes.substr(std::size_t(in.tellg()));
    if (p.rgb.size() != std::size_t(p.width) * p.height * 3) return {};
    return p;
}

// "#d62728" as its three channels.
std::vector<int> channelsOf(const std::string& colour) {
    const long value = std::strtol(colour.c_str() + 1, nullptr, 16);
    return {int(value >> 16 & 255), int(value >> 8 & 255), int(value & 255)};
}

// ImageMagick (its own SVG reader) and librsvg draw every mark: the pixel at
// each mark's centre has the mark's colour.
TEST(AnnotateGraph, RenderersDrawEveryMarkInItsColour) {
    if (!haveProgram("convert")) GTEST_SKIP() << "ImageMagick's convert is missing (apt-get install imagemagick)";
    ScratchDir dir;
    dir.write("games.pgn", std::string(blunderGame) + matingGames);
    // Low margins: small losses get marks too, so that every kind is drawn.
    const Annotated run = annotate(
        dir, {"--depth", "3", "--quiet", "--margins", "1,2,30", "--svg", dir.file("graphs"), dir.file("games.pgn")});
    ASSERT_EQ(run.status, 0) << run.err;
    struct Renderer {
        const char* name;
        const char* program;
        std::string command;  // with SVG and PPM in place of the files
    };
    const Renderer renderers[] = {
        {"ImageMagick", "convert", "convert msvg:SVG -depth 8 ppm:PPM"},
        {"librsvg", "rsvg-convert", "rsvg-convert SVG | convert png:- -depth 8 ppm:PPM"},
    };
    for (const Renderer& r : renderers) {
        if (!haveProgram(r.program)) {
            std::printf("%s is not installed: its drawing is not checked\n", r.program);
            continue;
        }
        std::map<std::string, int> colours;  // the mark kinds seen
        for (int game = 1; game <= 3; ++game) {
            const std::string svg = dir.file("graphs/game-" + std::to_string(game) + ".svg");
            const std::string ppm = dir.file("game.ppm");
            std::string command = r.command;
            command.replace(command.find("SVG"), 3, quoted(svg));
            command.replace(command.find("PPM"), 3, quoted(ppm));
            std::string said;
            ASSERT_TRUE(commandOutput(command + " 2>&1", &said)) << r.name << ": " << said;
            const Picture picture = readPpm(fileText(ppm));
            const std::vector<Element> doc = parseSvg(dir, svg);
            ASSERT_EQ(picture.width, int(doc.at(0).number("width"))) << r.name;
            ASSERT_EQ(picture.height, int(doc.at(0).number("height"))) << r.name;
            for (const Mark& m : marksOf(doc)) {
                const std::vector<int> want = channelsOf(m.shape->attribute("fill"));
                const std::size_t at = (std::size_t(m.y) * picture.width + std::size_t(m.x)) * 3;
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(static_cast<unsigned char>(picture.rgb[at + c]), want[c], 12)
                        << r.name << ", game " << game << ": " << m.hover << " at " << m.x << "," << m.y;
                }
                ++colours[m.shape->attribute("fill")];
            }
        }
        EXPECT_GE(colours.size(), 3u) << r.name;  // plain moves and at least two kinds of mark
    }
}

// ------------------------------------------------------------ choosing games

const char* const threePlayers =
    "[Event \"One\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n[Result \"1-0\"]\n\n1. d4 d5 2. c4 e6 1-0\n\n"
    "[Event \"Two\"]\n[White \"Cid\"]\n[Black \"ANN\"]\n[Result \"0-1\"]\n\n1. e4 c5 2. Nf3 d6 0-1\n\n"
    "[Event \"Three\"]\n[White \"Cid\"]\n[Black \"Bob\"]\n[Result \"*\"]\n\n1. Nf3 Nf6 2. g3 *\n\n";

std::vector<std::string> eventsOf(const std::string& pgn) {
    std::vector<std::string> events;
    const std::regex event(R"re(\[Event "([^"]*)"\])re");
    for (auto it = std::sregex_iterator(pgn.begin(), pgn.end(), event); it != std::sregex_iterator(); ++it)
        events.push_back((*it)[1]);
    return events;
}

TEST(AnnotateGames, PlayerChoosesTheGamesWrittenAndDrawn) {
    ScratchDir dir;
    dir.write("games.pgn", threePlayers);
    const std::string games = dir.file("games.pgn");
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> events;
        std::string error;  // the whole of standard error
    } cases[] = {
        {{"--player", "ann"}, {"One", "Two"}, ""},  // letter case aside
        {{"--player", "Bob", "--range", "2-3"}, {"Three"}, ""},
        {{"--player", "Bo"}, {}, "zarn-annotate: no game of Bo in " + games + "\n"},
        {{"--player", "Ann", "--range", "3"}, {}, "zarn-annotate: no game of Ann in " + games + "\n"},
        {{}, {"One", "Two", "Three"}, ""},
    };
    for (const auto& c : cases) {
        const std::string graphs = dir.file("graphs" + std::to_string(&c - cases));
        std::vector<std::string> args = {"--depth", "1", "--quiet", "--svg", graphs};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(games);
        const Annotated run = annotate(dir, args);
        const std::string what = c.options.empty() ? "no --player" : c.options[1];
        EXPECT_EQ(run.status, 0) << what;
        EXPECT_EQ(run.err, c.error) << what;
        EXPECT_EQ(eventsOf(run.out), c.events) << what;
        // A graph for each game written, by its number in the file, and no other.
        const std::map<std::string, int> numbers = {{"One", 1}, {"Two", 2}, {"Three", 3}};
        for (const auto& [event, n] : numbers) {
            const bool written = std::find(c.events.begin(), c.events.end(), event) != c.events.end();
            EXPECT_EQ(exists(graphs + "/game-" + std::to_string(n) + ".svg"), written) << what << ", game " << n;
        }
    }
}

TEST(AnnotateGames, RangePastTheEndIsSaid) {
    ScratchDir dir;
    dir.write("games.pgn", threePlayers);
    const std::string games = dir.file("games.pgn");
    const struct {
        const char* range;
        std::vector<std::string> events;
        std::string error;  // the whole of standard error
    } cases[] = {
        {"2-9", {"Two", "Three"}, "zarn-annotate: " + games + " holds 3 games; games 4-9 are not there\n"},
        {"3-4", {"Three"}, "zarn-annotate: " + games + " holds 3 games; game 4 is not there\n"},
        {"4-6", {}, "zarn-annotate: " + games + " holds 3 games, none from game 4 on\n"},
        {"2-", {"Two", "Three"}, ""},  // to the end, wherever it is
        {"1-3", {"One", "Two", "Three"}, ""},
    };
    for (const auto& c : cases) {
        const Annotated run = annotate(dir, {"--depth", "1", "--quiet", "--range", c.range, games});
        EXPECT_EQ(run.status, 0) << c.range;
        EXPECT_EQ(run.err, c.error) << c.range;
        EXPECT_EQ(eventsOf(run.out), c.events) << c.range;
    }
}

}  // namespace
