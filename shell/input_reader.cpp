#include "shell/input_reader.h"

#include <cstring>

#include "common/settings.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "shell/words.h"

InputReader inputReader;

// While the buffer is full of complete lines the reader waits this long
// between looks for free space (milliseconds).
constexpr int RoomWaitMs = 5;

static constexpr char QuitLine[] = "quit\n";
constexpr std::int32_t QuitLineLength = 5;

bool isQuitLine(const char* text, std::size_t length) {
    std::size_t i = 0;
    while (i < length && isBlank(text[i])) ++i;
    for (const char* word = "quit"; *word != '\0'; ++word, ++i) {
        if (i >= length) return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != *word) return false;
    }
    while (i < length && isBlank(text[i])) ++i;
    return i == length;
}

// Length of the line from `start` to the line feed at `lineFeed`, without
// the line feed and without a carriage return just before it.
static std::size_t lineLength(const char* start, const char* lineFeed) {
    std::size_t n = std::size_t(lineFeed - start);
    if (n > 0 && start[n - 1] == '\r') --n;
    return n;
}

static const char* findLineFeed(const char* text, std::size_t length) {
    return static_cast<const char*>(std::memchr(text, '\n', length));
}

// Appends bytes that fit into the free space; the caller holds the lock.
// Bytes of a line being dropped are skipped up to its line feed. Returns
// true when a line completed by these bytes is the quit command.
static bool appendBytes(InputReader& reader, const char* bytes, std::size_t count) {
    if (reader.dropping) {
        const char* lineFeed = findLineFeed(bytes, count);
        if (!lineFeed) return false;
        count -= std::size_t(lineFeed + 1 - bytes);
        bytes = lineFeed + 1;
        reader.dropping = false;
    }
    // The line still open before this append starts after the last line feed.
    std::size_t open = std::size_t(reader.length);
    while (open > 0 && reader.pending[open - 1] != '\n') --open;
    std::memcpy(reader.pending + reader.length, bytes, count);
    reader.length += std::int32_t(count);
    reader.pending[reader.length] = '\0';

    bool quit = false;
    const char* start = reader.pending + open;
    const char* end = reader.pending + reader.length;
    while (const char* lineFeed = findLineFeed(start, std::size_t(end - start))) {
        if (isQuitLine(start, lineLength(start, lineFeed))) quit = true;
        start = lineFeed + 1;
    }
    return quit;
}

// Free bytes of the pending buffer. A buffer full without a single line feed
// holds the start of a line that can never fit: it is dropped, and so is the
// rest of that line as it arrives.
static std::size_t makeRoom(InputReader& reader) {
    SpinGuard hold(reader.lock);
    std::size_t room = std::size_t(InputBufferSize - 1 - reader.length);
    if (room == 0 && !findLineFeed(reader.pending, std::size_t(reader.length))) {
        reader.length = 0;
        reader.pending[0] = '\0';
        reader.dropping = true;
        room = InputBufferSize - 1;
    }
    return room;
}

// End of a terminal's or pipe's input: an unfinished last line is dropped
// and a quit line appended after the complete ones, so that every command
// sent before is still carried out and the engine then ends.
static void appendQuitLine(InputReader& reader) {
    for (;;) {
        {
            SpinGuard hold(reader.lock);
            while (reader.length > 0 && reader.pending[reader.length - 1] != '\n') --reader.length;
            reader.pending[reader.length] = '\0';
            reader.dropping = false;
            if (reader.length + QuitLineLength < InputBufferSize) {
                appendBytes(reader, QuitLine, QuitLineLength);
                return;
            }
        }
        sleepMs(RoomWaitMs);
    }
}

// One read. Returns 1 when bytes arrived, -1 when the reader must stop (a
// quit line arrived, or the input of a terminal or pipe ended) and 0 at the
// end of a file.
static int readStep(InputReader& reader) {
    std::size_t room;
    while ((room = makeRoom(reader)) == 0) sleepMs(RoomWaitMs);
    char chunk[InputBufferSize];
    long count = readInput(reader.fd, chunk, room);
    if (count > 0) {
        SpinGuard hold(reader.lock);
        return appendBytes(reader, chunk, std::size_t(count)) ? -1 : 1;
    }
    if (reader.kind == InputKind::File) return 0;
    appendQuitLine(reader);
    return -1;
}

static void readerThread(void* argument) {
    InputReader& reader = *static_cast<InputReader*>(argument);
    bool reading = true;
    while (reading) {
        if (!waitForInput(reader.fd)) {
            // A descriptor that cannot be waited on ends like any other input.
            appendQuitLine(reader);
            break;
        }
        reading = readStep(reader) > 0;
    }
    reader.ended.store(true);
}

void startInputReaderOn(InputReader& reader, int fd) {
    reader.length = 0;
    reader.pending[0] = '\0';
    reader.dropping = false;
    reader.fd = fd;
    reader.line[0] = '\0';
    reader.ended.store(false);
    reader.kind = inputKindOf(fd);
    if (reader.kind == InputKind::File) return;
    if (reader.kind == InputKind::Terminal) prepareTerminal(fd);
    if (!startThread(readerThread, &reader)) {
        appendQuitLine(reader);
        reader.ended.store(true);
    }
}

void startInputReader() {
    startInputReaderOn(inputReader, StandardInput);
    if (inputReader.kind == InputKind::File) settings.optionFlags |= FlagInputFile;
}

static char* extractLine(InputReader& reader) {
    SpinGuard hold(reader.lock);
    const char* lineFeed = findLineFeed(reader.pending, std::size_t(reader.length));
    if (!lineFeed) return nullptr;
    std::size_t n = lineLength(reader.pending, lineFeed);
    std::memcpy(reader.line, reader.pending, n);
    reader.line[n] = '\0';
    std::size_t used = std::size_t(lineFeed + 1 - reader.pending);
    reader.length -= std::int32_t(used);
    std::memmove(reader.pending, lineFeed + 1, std::size_t(reader.length) + 1);
    return reader.line;
}

char* takeLineFrom(InputReader& reader) {
    if (char* line = extractLine(reader)) return line;
    // A file is read here, on the caller's thread: one read at most per call,
    // so that the caller never stalls on an endless line.
    if (reader.kind != InputKind::File || reader.ended.load()) return nullptr;
    if (readStep(reader) == 0) reader.ended.store(true);
    return extractLine(reader);
}

char* takeLine() { return takeLineFrom(inputReader); }
