// SPDX-License-Identifier: GPL-3.0-or-later
#include "pgn/pgn.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/notation.h"

// ------------------------------------------------------------ positions

namespace {

// Variant tag values of Chess960, lower case and without blanks.
constexpr const char* chess960Names[] = {"chess960", "fischerandom", "960"};
// A Chess960 game without a FEN tag starts from the standard position,
// number 518 of the 960.
constexpr int StandardChess960Start = 518;

}  // namespace

bool isChess960Game(const PgnGame& game) {
    const std::string* variant = findTag(game, "Variant");
    if (!variant) return false;
    std::string name;
    for (const char c : *variant)
        if (c != ' ') name += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const char* known : chess960Names)
        if (name == known) return true;
    return false;
}

bool startPosition(const PgnGame& game, Position& pos, std::string* reason) {
    const bool chess960 = isChess960Game(game);
    if (game.fen.empty()) {
        if (chess960)
            setChess960StartOn(pos, StandardChess960Start);
        else
            setInitialPositionOn(pos);
        return true;
    }
    const char* why = nullptr;
    const bool set = chess960 ? setChess960FromFenOn(pos, game.fen.c_str(), &why)
                              : setPositionFromFenOn(pos, game.fen.c_str(), &why);
    if (!set) {
        if (reason) *reason = why ? why : "unreadable";
        return false;
    }
    if (squareAttacked(pos, pos.kingSquare[pos.xside], pos.side)) {
        if (reason) *reason = "the side not to move is in check";
        return false;
    }
    return true;
}

int firstMoveNumber(const PgnGame& game) {
    // The sixth field of the FEN.
    const char* p = game.fen.c_str();
    for (int field = 0; field < 5; ++field) {
        while (*p == ' ') ++p;
        if (!*p) return 1;
        while (*p && *p != ' ') ++p;
    }
    const long n = std::strtol(p, nullptr, 10);
    return n >= 1 && n <= 100000 ? int(n) : 1;
}

const std::string* findTag(const PgnGame& game, const char* name) {
    for (const PgnTag& t : game.tags)
        if (t.name == name) return &t.value;
    return nullptr;
}

// ------------------------------------------------------------ characters

// The reading place: the line being read and the place in it. A block of
// text is cut into lines; a file is read a chunk at a time into a block of
// its own and cut the same way, so that every byte of either (a NUL too)
// reaches the tokens alike.
struct PgnInput {
    std::FILE* file = nullptr;
    std::unique_ptr<char[]> chunk;  // the file's bytes read ahead, FileChunkBytes of room
    const char* text = nullptr;
    std::size_t size = 0, at = 0;  // the block of text (or the chunk) and the reading place in it
    std::string current;           // the line being read, without its line feed
    std::size_t column = 0;
    bool loaded = false;
    bool ended = false;
    long line = 0;            // of the line being read, from 1
    bool tagPending = false;  // a tag met in the move text begins the next game
    std::string lost;         // why the rest of the input was not read as games, until a game takes it
    long lostLine = 0;        // where that input begins
    Position pos;             // the game being replayed
};

void PgnInputDelete::operator()(PgnInput* input) const { delete input; }

PgnReader pgnFileReader(std::FILE* file) {
    PgnReader reader{std::unique_ptr<PgnInput, PgnInputDelete>(new PgnInput())};
    reader.input->file = file;
    return reader;
}

PgnReader pgnTextReader(const char* text, std::size_t size) {
    PgnReader reader{std::unique_ptr<PgnInput, PgnInputDelete>(new PgnInput())};
    reader.input->text = text;
    reader.input->size = size;
    return reader;
}

namespace {

constexpr std::size_t FileChunkBytes = 1 << 16;

// Notes the first place from which the input is not read as games, and why.
void loseInput(PgnInput& r, long line, const std::string& why) {
    if (!r.lost.empty()) return;
    r.lost = "Input lost from line " + std::to_string(line) + ": " + why;
    r.lostLine = line;
}

// Whether a byte is left to read, reading the next chunk of a file when the
// last one is used up.
bool haveBytes(PgnInput& r) {
    if (r.at < r.size) return true;
    if (!r.file) return false;
    if (!r.chunk) r.chunk.reset(new char[FileChunkBytes]);
    r.text = r.chunk.get();
    r.at = 0;
    r.size = std::fread(r.chunk.get(), 1, FileChunkBytes, r.file);
    if (r.size == 0 && std::ferror(r.file))
        loseInput(r, r.line + 1, std::string("the file cannot be read further (") + std::strerror(errno) + ")");
    return r.size > 0;
}

bool loadLine(PgnInput& r) {
    r.current.clear();
    r.column = 0;
    if (r.ended) return false;
    bool any = false;
    while (haveBytes(r)) {
        any = true;
        const char* start = r.text + r.at;
        const void* feed = std::memchr(start, '\n', r.size - r.at);
        const std::size_t n = feed ? std::size_t(static_cast<const char*>(feed) - start) : r.size - r.at;
        r.current.append(start, n);
        r.at += n + (feed ? 1 : 0);
        if (feed) break;
    }
    if (!any) {
        r.ended = true;
        return false;
    }
    if (!r.current.empty() && r.current.back() == '\r') r.current.pop_back();
    ++r.line;
    r.loaded = true;
    return true;
}

// The character `ahead` places on: '\n' at the end of a line, EOF at the
// end of the input.
int peek(PgnInput& r, std::size_t ahead = 0) {
    if (!r.loaded && !loadLine(r)) return EOF;
    const std::size_t at = r.column + ahead;
    if (at < r.current.size()) return static_cast<unsigned char>(r.current[at]);
    return at == r.current.size() ? '\n' : EOF;
}

int get(PgnInput& r) {
    const int c = peek(r);
    if (c == EOF) return EOF;
    if (r.column < r.current.size())
        ++r.column;
    else
        r.loaded = false;  // the line feed: the next character is on the next line
    return c;
}

// Whether the next character begins its line.
bool atLineStart(PgnInput& r) { return peek(r) != EOF && r.column == 0; }

void skipLine(PgnInput& r) {
    if (peek(r) != EOF) r.loaded = false;
}

}  // namespace

// ------------------------------------------------------------ tokens

namespace {

enum class Kind { End, Tag, Comment, Open, Close, Nag, Symbol, Result, Unknown };

struct Token {
    Kind kind = Kind::End;
    std::string text;  // symbol, comment or unknown character
    int nag = 0;       // 0 when the NAG or suffix names none
    long line = 0;
};

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isSymbolStart(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isSymbolChar(int c) { return isSymbolStart(c) || (c != 0 && std::strchr("_+#=:-/.!?", c)); }

int suffixNag(const std::string& s) {
    static const char* const suffixes[] = {"!", "?", "!!", "??", "!?", "?!"};
    for (int i = 0; i < 6; ++i)
        if (s == suffixes[i]) return i + 1;
    return 0;
}

// Text of a comment or tag value as kept: control characters become blanks,
// runs of blanks one blank, none at either end.
void addText(std::string& text, int c) {
    if (c < 32 || c == 127) c = ' ';
    if (c == ' ' && (text.empty() || text.back() == ' ')) return;
    text += char(c);
}
void trimEnd(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

bool isEllipsis(PgnInput& r) { return peek(r) == 0xE2 && peek(r, 1) == 0x80 && peek(r, 2) == 0xA6; }

Token nextToken(PgnInput& r) {
    Token t;
    for (;;) {
        if (peek(r) == '%' && atLineStart(r)) {
            skipLine(r);  // an escape line
            continue;
        }
        const int c = peek(r);
        if (c == EOF) return t;
        if (isSpace(c) || c == '.') {
            get(r);
            continue;
        }
        if (isEllipsis(r)) {
            for (int i = 0; i < 3; ++i) get(r);
            continue;
        }
        t.line = r.line;
        get(r);
        switch (c) {
        case '[': t.kind = Kind::Tag; return t;
        case '(': t.kind = Kind::Open; return t;
        case ')': t.kind = Kind::Close; return t;
        case '*': t.kind = Kind::Result, t.text = "*"; return t;
        case '{':
            t.kind = Kind::Comment;
            for (int d; (d = get(r)) != '}';) {
                if (d == EOF) {
                    loseInput(r, t.line,
                              "the brace comment opened there is not closed, so the rest of the input is read as "
                              "its text");
                    break;
                }
                addText(t.text, d);
            }
            trimEnd(t.text);
            return t;
        case ';':
            t.kind = Kind::Comment;
            for (int d; (d = get(r)) != '\n' && d != EOF;) addText(t.text, d);
            trimEnd(t.text);
            return t;
        case '$': {
            t.kind = Kind::Nag;
            long value = 0;
            bool digits = false;
            while (peek(r) >= '0' && peek(r) <= '9') {
                digits = true;
                value = value * 10 + (get(r) - '0');
                if (value > MaxNag) value = MaxNag + 1;
            }
            t.nag = digits && value <= MaxNag ? int(value) : 0;
            return t;
        }
        case '!':
        case '?': {
            t.kind = Kind::Nag;
            std::string s(1, char(c));
            while (peek(r) == '!' || peek(r) == '?') s += char(get(r));
            t.nag = suffixNag(s);
            return t;
        }
        case '<':  // reserved for expansion: passed over up to its '>'
            for (int d; (d = get(r)) != '>';) {
                if (d == EOF) {
                    loseInput(r, t.line,
                              "the '<' opened there is not closed by '>', so the rest of the input is passed over");
                    break;
                }
            }
            continue;
        default:
            break;
        }
        if (!isSymbolStart(c)) {
            t.kind = Kind::Unknown;
            t.text = std::string(1, char(c));
            return t;
        }
        t.kind = Kind::Symbol;
        t.text = std::string(1, char(c));
        while (isSymbolChar(peek(r))) t.text += char(get(r));
        if (t.text == "1-0" || t.text == "0-1" || t.text == "1/2-1/2") t.kind = Kind::Result;
        return t;
    }
}

// A symbol with its move number taken off ("12.", "12...e5", "12"): the
// move, possibly empty.
std::string withoutMoveNumber(const std::string& symbol) {
    std::size_t i = 0;
    while (i < symbol.size() && symbol[i] >= '0' && symbol[i] <= '9') ++i;
    if (i == 0) return symbol;
    if (i == symbol.size()) return "";
    if (symbol[i] != '.') return symbol;  // castling written with zeros
    while (i < symbol.size() && symbol[i] == '.') ++i;
    return symbol.substr(i);
}

// "e.p.", with or without a check mark.
bool isEnPassantMark(const std::string& text) {
    return text.compare(0, 4, "e.p.") == 0 && text.find_first_not_of("+#", 4) == std::string::npos;
}

// Splits "e4!?" into the move and the NAG of its suffix (0 when none).
int takeSuffix(std::string& move) {
    std::size_t end = move.size();
    while (end > 0 && (move[end - 1] == '!' || move[end - 1] == '?')) --end;
    const int nag = suffixNag(move.substr(end));
    move.resize(end);
    return nag;
}

// Reads a tag pair after its '['; false (the rest of the line passed over)
// when it is not one.
bool readTag(PgnInput& r, PgnTag& tag) {
    while (peek(r) == ' ' || peek(r) == '\t') get(r);
    while (isSymbolChar(peek(r)) && peek(r) != '\n') tag.name += char(get(r));
    while (peek(r) == ' ' || peek(r) == '\t') get(r);
    if (tag.name.empty() || peek(r) != '"') {
        skipLine(r);
        return false;
    }
    get(r);
    for (int c; (c = peek(r)) != '"' && c != '\n' && c != EOF;) {
        get(r);
        if (c == '\\' && (peek(r) == '"' || peek(r) == '\\')) c = get(r);
        addText(tag.value, c);
    }
    trimEnd(tag.value);
    if (peek(r) == '"') get(r);
    while (peek(r) == ' ' || peek(r) == '\t') get(r);
    if (peek(r) == ']') get(r);
    return true;
}

enum class LineEnd { Game, Variation, Fault };

// Moves are replayed on a Position whose history holds MaxGamePly plies.
const std::string longGameNote =
    "the game is longer than " + std::to_string(MaxGamePly) + " plies, the most that is read";

struct MoveText {
    PgnInput& input;
    PgnGame& game;
    Position& pos;
    int moveNumber;  // of the side to move
    int openVariations = 0;  // at a fault: variations still open, for passing over the rest
};

std::string moveLabel(const Position& pos, int moveNumber) {
    return std::to_string(moveNumber) + (pos.side == White ? ". " : "... ");
}

LineEnd fault(MoveText& m, const Token& t, int openVariations, const std::string& why) {
    m.openVariations = openVariations;
    std::string where = t.kind == Kind::Symbol || t.kind == Kind::Unknown ? moveLabel(m.pos, m.moveNumber) + t.text
                                                                          : "move " + moveLabel(m.pos, m.moveNumber);
    // Kept as comments are, so that the note reads back as written.
    std::string note;
    for (const char c : "Reading stopped at " + where) addText(note, static_cast<unsigned char>(c));
    trimEnd(note);
    m.game.stopped = note + " (line " + std::to_string(t.line) + "): " + why;
    return LineEnd::Fault;
}

void play(MoveText& m, Move move) {
    const int mover = m.pos.side;
    makeMove(m.pos, move);
    if (mover == Black) ++m.moveNumber;
}
void takeBack(MoveText& m) {
    unmakeMove(m.pos);
    if (m.pos.side == Black) --m.moveNumber;
}

// Reads a line of moves until the end of the game, the end of its
// variation, or a fault, starting with `first` when one is given. A
// variation comes back with its moves taken back.
LineEnd readLine(MoveText& m, PgnLine& line, int depth, const Token* first = nullptr) {
    for (;;) {
        const Token t = first ? *first : nextToken(m.input);
        first = nullptr;
        switch (t.kind) {
        case Kind::End:
            return LineEnd::Game;
        case Kind::Tag:
            m.input.tagPending = true;  // a game without its termination marker
            return LineEnd::Game;
        case Kind::Result:
            if (depth > 0) break;  // not where a game ends: passed over
            m.game.result = t.text;
            return LineEnd::Game;
        case Kind::Comment:
            if (line.moves.empty())
                line.comments.push_back(t.text);
            else if (!line.moves.back().variations.empty())
                line.moves.back().variations.back().after.push_back(t.text);  // kept after the variation
            else
                line.moves.back().comments.push_back(t.text);
            break;
        case Kind::Nag:
            if (t.nag && !line.moves.empty()) line.moves.back().nags.push_back(t.nag);
            break;
        case Kind::Close:
            if (depth == 0) break;  // a stray parenthesis
            for (std::size_t i = 0; i < line.moves.size(); ++i) takeBack(m);
            return LineEnd::Variation;
        case Kind::Open: {
            if (line.moves.empty()) return fault(m, t, depth + 1, "a variation before any move");
            if (depth + 1 > MaxVariationNesting) return fault(m, t, depth + 1, "variations nested too deeply");
            PgnNode& node = line.moves.back();
            const Move played = node.move;
            takeBack(m);
            PgnLine variation;
            const LineEnd end = readLine(m, variation, depth + 1);
            if (!variation.moves.empty())
                node.variations.push_back(std::move(variation));
            else
                for (std::string& c : variation.comments) node.comments.push_back(std::move(c));
            if (end != LineEnd::Variation) return end;
            play(m, played);
            break;
        }
        case Kind::Unknown:
            return fault(m, t, depth, "unreadable text");
        case Kind::Symbol: {
            std::string text = withoutMoveNumber(t.text);
            if (text.empty()) break;
            const int nag = takeSuffix(text);
            if (text.empty()) {
                if (nag && !line.moves.empty()) line.moves.back().nags.push_back(nag);
                break;
            }
            // "e.p." written apart from the en-passant capture it marks.
            if (isEnPassantMark(text) && !line.moves.empty() && isEnPassant(line.moves.back().move)) break;
            if (m.pos.historyPly >= MaxGamePly) return fault(m, t, depth, longGameNote);
            const Move move = readLegalMove(m.pos, text.c_str());
            if (!move) return fault(m, t, depth, "not a legal move");
            PgnNode& node = line.moves.emplace_back();
            node.move = move;
            if (nag) node.nags.push_back(nag);
            play(m, move);
            break;
        }
        }
    }
}

// Passes over the rest of a game's move text, from inside `depth` open
// variations: where it ends does not depend on whether the moves were read.
void skipMoveText(PgnInput& r, PgnGame* game, int depth) {
    for (;;) {
        const Token t = nextToken(r);
        if (t.kind == Kind::End) return;
        if (t.kind == Kind::Tag) {
            r.tagPending = true;
            return;
        }
        if (t.kind == Kind::Open) ++depth;
        if (t.kind == Kind::Close && depth > 0) --depth;
        if (t.kind == Kind::Result && depth == 0) {
            if (game && game->stopped.empty()) game->result = t.text;
            return;
        }
    }
}

}  // namespace

namespace {

bool readGame(PgnInput& r, PgnGame& game, bool withMoves) {
    game = PgnGame{};
    // The first tag, or the first token of a game without tags.
    Token t;
    if (r.tagPending) {
        t.kind = Kind::Tag;
        t.line = r.line;
    } else {
        do t = nextToken(r);
        while (t.kind == Kind::Comment || t.kind == Kind::Close || t.kind == Kind::Nag || t.kind == Kind::Unknown);
        if (t.kind == Kind::End) return false;
    }
    r.tagPending = false;
    game.firstLine = t.line;

    bool textStarted = t.kind != Kind::Tag;
    while (!textStarted) {
        PgnTag tag;
        if (readTag(r, tag)) {
            if (tag.name == "FEN") game.fen = tag.value;
            game.tags.push_back(std::move(tag));
        }
        // The next token decides: another tag, or the move text.
        while (isSpace(peek(r)) || (peek(r) == '%' && atLineStart(r))) {
            if (peek(r) == '%')
                skipLine(r);
            else
                get(r);
        }
        if (peek(r) == '[') {
            get(r);
            continue;
        }
        textStarted = true;
    }
    // A game without tags begins with the token already read: its result,
    // its first move, or a parenthesis.
    if (t.kind == Kind::Result) {
        game.result = t.text;
        return true;
    }
    const int opened = t.kind == Kind::Open ? 1 : 0;
    if (!withMoves) {
        skipMoveText(r, &game, opened);
        return true;
    }
    std::string reason;
    if (!startPosition(game, r.pos, &reason)) {
        game.stopped = "Reading stopped: the FEN tag is not a usable position (" + reason + ")";
        skipMoveText(r, nullptr, opened);
        return true;
    }
    MoveText m{r, game, r.pos, firstMoveNumber(game)};
    const Token* first = t.kind == Kind::Tag ? nullptr : &t;
    if (readLine(m, game.line, 0, first) == LineEnd::Fault) skipMoveText(r, nullptr, m.openVariations);
    return true;
}

}  // namespace

bool readPgnGame(PgnReader& reader, PgnGame& game, bool withMoves) {
    PgnInput& r = *reader.input;
    const bool read = readGame(r, game, withMoves);
    if (r.lost.empty()) return read;
    // The game being read when the input was lost carries the note; after
    // the last game, a game of its own does, so that the note is never dropped.
    if (!read) game.firstLine = r.lostLine;
    game.lost = std::move(r.lost);
    r.lost.clear();
    return true;
}

// ------------------------------------------------------------ writing

namespace {

// Move text wrapped into lines of at most ExportLineLength characters.
struct Wrapper {
    std::string& out;
    std::string prefix;      // joined to the next word: "(" before a variation's first move
    std::size_t length = 0;  // characters of the line being written
};

void newLine(Wrapper& w) {
    if (w.length > 0) w.out += '\n';
    w.length = 0;
}

void word(Wrapper& w, const std::string& text) {
    const std::string joined = w.prefix + text;
    w.prefix.clear();
    if (w.length > 0 && w.length + 1 + joined.size() > std::size_t(ExportLineLength)) newLine(w);
    if (w.length > 0) {
        w.out += ' ';
        ++w.length;
    } else if (joined[0] == '%') {
        w.out += ' ';  // a line beginning with '%' would be an escape line
        ++w.length;
    }
    w.out += joined;
    w.length += joined.size();
}

// Joined to the last word when the line has room: ")" after a variation.
void suffix(Wrapper& w, const std::string& s) {
    if (w.length > 0 && w.length + s.size() <= std::size_t(ExportLineLength)) {
        w.out += s;
        w.length += s.size();
    } else {
        word(w, s);
    }
}

void comment(Wrapper& w, const std::string& text) {
    if (text.find('}') != std::string::npos) {
        // A ';' comment that holds a brace: written as one again, ending its line.
        word(w, ";" + text);
        newLine(w);
        return;
    }
    std::vector<std::string> words;
    for (std::size_t i = 0; i < text.size();) {
        // A command such as "[%eval 0.35]" stays on one line: readers take
        // it whole, blank and all.
        std::size_t from = i;
        const std::size_t close = text.compare(i, 2, "[%") == 0 ? text.find(']', i) : std::string::npos;
        if (close != std::string::npos && close - i + 1 <= std::size_t(ExportLineLength - 2)) from = close;
        const std::size_t space = text.find(' ', from);
        const std::size_t end = space == std::string::npos ? text.size() : space;
        // A word longer than a line is cut into pieces that fit.
        for (std::size_t at = i; at < end; at += ExportLineLength - 2)
            words.push_back(text.substr(at, std::min<std::size_t>(end - at, ExportLineLength - 2)));
        i = end + 1;
    }
    if (words.empty()) words.emplace_back();
    words.front().insert(0, "{");
    words.back() += '}';
    for (const std::string& piece : words) word(w, piece);
}

void writeLine(Wrapper& w, Position& pos, const PgnLine& line, int moveNumber) {
    for (const std::string& c : line.comments) comment(w, c);
    bool numberBlack = true;  // the first move, and a move after a comment or variation
    int made = 0;
    for (const PgnNode& node : line.moves) {
        if (pos.historyPly >= MaxHistoryPly - 1) break;
        // The move number stays on the line of its move.
        std::string number;
        if (pos.side == White)
            number = std::to_string(moveNumber) + ". ";
        else if (numberBlack)
            number = std::to_string(moveNumber) + "... ";
        word(w, number + moveToStandardSan(pos, node.move));
        for (const int nag : node.nags) word(w, "$" + std::to_string(nag));
        for (const std::string& c : node.comments) comment(w, c);
        for (const PgnLine& variation : node.variations) {
            w.prefix += "(";
            writeLine(w, pos, variation, moveNumber);
            suffix(w, ")");
            for (const std::string& c : variation.after) comment(w, c);
        }
        numberBlack = !node.comments.empty() || !node.variations.empty();
        const int mover = pos.side;
        if (!makeMove(pos, node.move)) break;  // not a move of this position: the line ends here
        ++made;
        if (mover == Black) ++moveNumber;
    }
    for (int i = 0; i < made; ++i) unmakeMove(pos);
}

std::string escaped(const std::string& value) {
    std::string s;
    for (const char c : value) {
        if (c == '"' || c == '\\') s += '\\';
        s += c;
    }
    return s;
}

constexpr const char* sevenTagRoster[7][2] = {{"Event", "?"}, {"Site", "?"},  {"Date", "????.??.??"}, {"Round", "?"},
                                              {"White", "?"}, {"Black", "?"}, {"Result", "*"}};

bool isResult(const std::string& s) { return s == "1-0" || s == "0-1" || s == "1/2-1/2" || s == "*"; }

}  // namespace

std::string writePgnGame(const PgnGame& game) {
    std::string out;
    for (const auto& [name, fallback] : sevenTagRoster) {
        const std::string* value = findTag(game, name);
        out += std::string("[") + name + " \"" + escaped(value ? *value : fallback) + "\"]\n";
    }
    for (const PgnTag& t : game.tags) {
        bool inRoster = false;
        for (const auto& [name, fallback] : sevenTagRoster) inRoster |= t.name == name;
        // A FEN tag goes with SetUp "1", which some readers need to see it.
        if (t.name == "FEN" && !findTag(game, "SetUp")) out += "[SetUp \"1\"]\n";
        if (!inRoster) out += "[" + t.name + " \"" + escaped(t.value) + "\"]\n";
    }
    out += '\n';

    std::string text;
    Wrapper w{text, "", 0};
    auto pos = std::make_unique<Position>();
    const bool moves = startPosition(game, *pos);
    if (moves) writeLine(w, *pos, game.line, firstMoveNumber(game));
    if (!game.stopped.empty()) comment(w, game.stopped);
    // The move text of a game without a usable start is passed over when
    // read back, comments and all: there the note of lost input would not
    // read back as written, and its reader says it by other means.
    if (moves && !game.lost.empty()) comment(w, game.lost);
    const std::string* tagResult = findTag(game, "Result");
    std::string result = game.result;
    if (!isResult(result)) result = tagResult && isResult(*tagResult) ? *tagResult : "*";
    word(w, result);
    newLine(w);
    out += text;  // ends with its line feed
    out += '\n';
    return out;
}
