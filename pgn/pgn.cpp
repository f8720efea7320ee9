#include "pgn/pgn.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"

// ------------------------------------------------------------ moves

namespace {

// The legal moves of the position, generated at ply 0 of a list of their own.
std::vector<Move> legalMoves(Position& pos) {
    static MoveStack list;  // one game at a time: the reader and the writer are not shared between threads
    resetMoveStack(list);
    genAllOrEvasions(pos, list, 0, Promotions::All);
    std::vector<Move> moves;
    for (int i = list.first[0]; i < list.first[1]; ++i) {
        const Move m = list.entry[i].move;
        if (!makeMove(pos, m)) continue;
        unmakeMove(pos);
        moves.push_back(m);
    }
    return moves;
}

bool isCaptureMove(Move m) { return isCapture(m) || isEnPassant(m); }

// SAN without the check mark.
std::string plainSan(Position& pos, Move move, const std::vector<Move>& legal) {
    if (isCastling(move)) return (move & ShortCastleFlag) ? "O-O" : "O-O-O";
    const Square from = fromSquare(move), to = toSquare(move);
    const int type = typeOf(pos.board[from]);
    std::string san;
    if (type == Pawn) {
        if (isCaptureMove(move)) san += char('a' + fileOf(from)), san += 'x';
    } else {
        san += pieceLetters[type];
        bool ambiguous = false, sameFile = false, sameRank = false;
        for (const Move other : legal) {
            const Square f = fromSquare(other);
            if (toSquare(other) != to || f == from || isCastling(other) || typeOf(pos.board[f]) != type) continue;
            ambiguous = true;
            sameFile |= fileOf(f) == fileOf(from);
            sameRank |= rankOf(f) == rankOf(from);
        }
        if (ambiguous && (!sameFile || sameRank)) san += char('a' + fileOf(from));
        if (ambiguous && sameFile) san += char('1' + rankOf(from));
        if (isCaptureMove(move)) san += 'x';
    }
    san += char('a' + fileOf(to));
    san += char('1' + rankOf(to));
    if (isPromotion(move)) san += '=', san += pieceLetters[promotionType(move)];
    return san;
}

}  // namespace

std::string sanForExport(Position& pos, Move move) {
    std::string san = plainSan(pos, move, legalMoves(pos));
    if (makeMove(pos, move)) {
        if (inCheck(pos)) san += legalMoves(pos).empty() ? '#' : '+';
        unmakeMove(pos);
    }
    return san;
}

Move readMoveToken(Position& pos, const char* token) {
    std::string text(token);
    while (!text.empty() && std::strchr("+#!?", text.back())) text.pop_back();
    if (text.size() > 4 && text.compare(text.size() - 4, 4, "e.p.") == 0) text.resize(text.size() - 4);
    if (text.empty()) return 0;
    const std::vector<Move> legal = legalMoves(pos);
    // The lenient reader first (it takes over-disambiguated and sloppy SAN),
    // then coordinates, then the exact SAN of every legal move.
    for (auto parse : {parseSanMove, parseCoordMove}) {
        Move parsed = 0;
        if (!parse(pos, text.c_str(), &parsed)) continue;
        for (const Move m : legal)
            if ((m & MoveIdentity) == (parsed & MoveIdentity)) return m;
    }
    for (const Move m : legal)
        if (plainSan(pos, m, legal) == text) return m;
    return 0;
}

// ------------------------------------------------------------ positions

bool startPosition(const PgnGame& game, Position& pos, std::string* reason) {
    if (game.fen.empty()) {
        setInitialPositionOn(pos);
        return true;
    }
    const char* why = nullptr;
    if (!setPositionFromFenOn(pos, game.fen.c_str(), &why)) {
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

PgnReader::PgnReader(std::FILE* file) : file_(file), pos_(std::make_unique<Position>()) {}
PgnReader::PgnReader(const char* text, std::size_t size) : text_(text), size_(size), pos_(std::make_unique<Position>()) {}
PgnReader::~PgnReader() = default;

bool PgnReader::load() {
    current_.clear();
    column_ = 0;
    if (ended_) return false;
    bool any = false;
    if (file_) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, file_)) {
            any = true;
            const std::size_t n = std::strlen(buffer);
            if (n > 0 && buffer[n - 1] == '\n') {
                current_.append(buffer, n - 1);
                break;
            }
            current_.append(buffer, n);
        }
    } else if (at_ < size_) {
        any = true;
        const char* start = text_ + at_;
        const void* feed = std::memchr(start, '\n', size_ - at_);
        const std::size_t n = feed ? std::size_t(static_cast<const char*>(feed) - start) : size_ - at_;
        current_.assign(start, n);
        at_ += n + (feed ? 1 : 0);
    }
    if (!any) {
        ended_ = true;
        return false;
    }
    if (!current_.empty() && current_.back() == '\r') current_.pop_back();
    ++line_;
    loaded_ = true;
    return true;
}

int PgnReader::peek(std::size_t ahead) {
    if (!loaded_ && !load()) return EOF;
    const std::size_t at = column_ + ahead;
    if (at < current_.size()) return static_cast<unsigned char>(current_[at]);
    return at == current_.size() ? '\n' : EOF;
}

int PgnReader::get() {
    const int c = peek();
    if (c == EOF) return EOF;
    if (column_ < current_.size())
        ++column_;
    else
        loaded_ = false;  // the line feed: the next character is on the next line
    return c;
}

bool PgnReader::atLineStart() { return peek() != EOF && column_ == 0; }

void PgnReader::skipLine() {
    if (peek() != EOF) loaded_ = false;
}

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

bool isEllipsis(PgnReader& r) { return r.peek() == 0xE2 && r.peek(1) == 0x80 && r.peek(2) == 0xA6; }

Token nextToken(PgnReader& r) {
    Token t;
    for (;;) {
        if (r.peek() == '%' && r.atLineStart()) {
            r.skipLine();  // an escape line
            continue;
        }
        const int c = r.peek();
        if (c == EOF) return t;
        if (isSpace(c) || c == '.') {
            r.get();
            continue;
        }
        if (isEllipsis(r)) {
            for (int i = 0; i < 3; ++i) r.get();
            continue;
        }
        t.line = r.lineNumber();
        r.get();
        switch (c) {
        case '[': t.kind = Kind::Tag; return t;
        case '(': t.kind = Kind::Open; return t;
        case ')': t.kind = Kind::Close; return t;
        case '*': t.kind = Kind::Result, t.text = "*"; return t;
        case '{':
            t.kind = Kind::Comment;
            for (int d; (d = r.get()) != '}' && d != EOF;) addText(t.text, d);
            trimEnd(t.text);
            return t;
        case ';':
            t.kind = Kind::Comment;
            for (int d; (d = r.get()) != '\n' && d != EOF;) addText(t.text, d);
            trimEnd(t.text);
            return t;
        case '$': {
            t.kind = Kind::Nag;
            long value = 0;
            bool digits = false;
            while (r.peek() >= '0' && r.peek() <= '9') {
                digits = true;
                value = value * 10 + (r.get() - '0');
                if (value > MaxNag) value = MaxNag + 1;
            }
            t.nag = digits && value <= MaxNag ? int(value) : 0;
            return t;
        }
        case '!':
        case '?': {
            t.kind = Kind::Nag;
            std::string s(1, char(c));
            while (r.peek() == '!' || r.peek() == '?') s += char(r.get());
            t.nag = suffixNag(s);
            return t;
        }
        case '<':  // reserved for expansion: passed over up to its '>'
            for (int d; (d = r.get()) != '>' && d != EOF;) {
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
        while (isSymbolChar(r.peek())) t.text += char(r.get());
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
bool readTag(PgnReader& r, PgnTag& tag) {
    while (r.peek() == ' ' || r.peek() == '\t') r.get();
    while (isSymbolChar(r.peek()) && r.peek() != '\n') tag.name += char(r.get());
    while (r.peek() == ' ' || r.peek() == '\t') r.get();
    if (tag.name.empty() || r.peek() != '"') {
        r.skipLine();
        return false;
    }
    r.get();
    for (int c; (c = r.peek()) != '"' && c != '\n' && c != EOF;) {
        r.get();
        if (c == '\\' && (r.peek() == '"' || r.peek() == '\\')) c = r.get();
        addText(tag.value, c);
    }
    trimEnd(tag.value);
    if (r.peek() == '"') r.get();
    while (r.peek() == ' ' || r.peek() == '\t') r.get();
    if (r.peek() == ']') r.get();
    return true;
}

enum class LineEnd { Game, Variation, Fault };

struct MoveText {
    PgnReader& reader;
    PgnGame& game;
    Position& pos;
    int moveNumber;  // of the side to move
    int openVariations = 0;  // at a fault: variations still open, for passing over the rest
};

std::string moveLabel(const Position& pos, int moveNumber) {
    return std::to_string(moveNumber) + (pos.side == White ? ". " : "... ");
}

LineEnd fault(MoveText& m, const Token& t, int openVariations, const char* why) {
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
        const Token t = first ? *first : nextToken(m.reader);
        first = nullptr;
        switch (t.kind) {
        case Kind::End:
            return LineEnd::Game;
        case Kind::Tag:
            m.reader.tagPending = true;  // a game without its termination marker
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
            if (m.pos.historyPly >= MaxGamePly) return fault(m, t, depth, "the game is too long");
            const Move move = readMoveToken(m.pos, text.c_str());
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
void skipMoveText(PgnReader& r, PgnGame* game, int depth) {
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

bool PgnReader::next(PgnGame& game, bool withMoves) {
    game = PgnGame{};
    // The first tag, or the first token of a game without tags.
    Token t;
    if (tagPending) {
        t.kind = Kind::Tag;
        t.line = line_;
    } else {
        do t = nextToken(*this);
        while (t.kind == Kind::Comment || t.kind == Kind::Close || t.kind == Kind::Nag || t.kind == Kind::Unknown);
        if (t.kind == Kind::End) return false;
    }
    tagPending = false;
    game.firstLine = t.line;

    bool textStarted = t.kind != Kind::Tag;
    while (!textStarted) {
        PgnTag tag;
        if (readTag(*this, tag)) {
            if (tag.name == "FEN") game.fen = tag.value;
            game.tags.push_back(std::move(tag));
        }
        // The next token decides: another tag, or the move text.
        while (isSpace(peek()) || (peek() == '%' && atLineStart())) {
            if (peek() == '%')
                skipLine();
            else
                get();
        }
        if (peek() == '[') {
            get();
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
        skipMoveText(*this, &game, opened);
        return true;
    }
    Position& pos = *pos_;
    std::string reason;
    if (!startPosition(game, pos, &reason)) {
        game.stopped = "Reading stopped: the FEN tag is not a usable position (" + reason + ")";
        skipMoveText(*this, nullptr, opened);
        return true;
    }
    MoveText m{*this, game, pos, firstMoveNumber(game)};
    const Token* first = t.kind == Kind::Tag ? nullptr : &t;
    if (readLine(m, game.line, 0, first) == LineEnd::Fault) skipMoveText(*this, nullptr, m.openVariations);
    return true;
}

// ------------------------------------------------------------ writing

namespace {

// Move text wrapped into lines of at most ExportLineLength characters.
class Wrapper {
public:
    explicit Wrapper(std::string& out) : out_(out) {}

    void word(const std::string& w) {
        const std::string text = prefix_ + w;
        prefix_.clear();
        if (length_ > 0 && length_ + 1 + text.size() > std::size_t(ExportLineLength)) newLine();
        if (length_ > 0) {
            out_ += ' ';
            ++length_;
        } else if (text[0] == '%') {
            out_ += ' ';  // a line beginning with '%' would be an escape line
            ++length_;
        }
        out_ += text;
        length_ += text.size();
    }
    // Joined to the next word: "(" before a variation's first move.
    void prefix(const std::string& p) { prefix_ += p; }
    // Joined to the last word when the line has room: ")" after a variation.
    void suffix(const std::string& s) {
        if (length_ > 0 && length_ + s.size() <= std::size_t(ExportLineLength)) {
            out_ += s;
            length_ += s.size();
        } else {
            word(s);
        }
    }
    void newLine() {
        if (length_ > 0) out_ += '\n';
        length_ = 0;
    }

    void comment(const std::string& text) {
        if (text.find('}') != std::string::npos) {
            // A ';' comment that holds a brace: written as one again, ending its line.
            word(";" + text);
            newLine();
            return;
        }
        std::vector<std::string> words;
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t space = text.find(' ', i);
            const std::size_t end = space == std::string::npos ? text.size() : space;
            // A word longer than a line is cut into pieces that fit.
            for (std::size_t at = i; at < end; at += ExportLineLength - 2)
                words.push_back(text.substr(at, std::min<std::size_t>(end - at, ExportLineLength - 2)));
            i = end + 1;
        }
        if (words.empty()) words.emplace_back();
        words.front().insert(0, "{");
        words.back() += '}';
        for (const std::string& w : words) word(w);
    }

private:
    std::string& out_;
    std::string prefix_;
    std::size_t length_ = 0;
};

void writeLine(Wrapper& w, Position& pos, const PgnLine& line, int moveNumber) {
    for (const std::string& c : line.comments) w.comment(c);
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
        w.word(number + sanForExport(pos, node.move));
        for (const int nag : node.nags) w.word("$" + std::to_string(nag));
        for (const std::string& c : node.comments) w.comment(c);
        for (const PgnLine& variation : node.variations) {
            w.prefix("(");
            writeLine(w, pos, variation, moveNumber);
            w.suffix(")");
            for (const std::string& c : variation.after) w.comment(c);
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
    Wrapper w(text);
    auto pos = std::make_unique<Position>();
    if (startPosition(game, *pos)) writeLine(w, *pos, game.line, firstMoveNumber(game));
    if (!game.stopped.empty()) w.comment(game.stopped);
    const std::string* tagResult = findTag(game, "Result");
    std::string result = game.result;
    if (!isResult(result)) result = tagResult && isResult(*tagResult) ? *tagResult : "*";
    w.word(result);
    w.newLine();
    out += text;  // ends with its line feed
    out += '\n';
    return out;
}
