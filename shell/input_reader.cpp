// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/input_reader.h"

#include <cstring>

#include "common/settings.h"
#include "platform/clock.h"
#include "platform/console_out.h"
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

static bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// The first line feed or carriage return of the text, or null.
static const char* findLineEnd(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (isLineEnd(text[i])) return text + i;
    return nullptr;
}

// Appends bytes that fit into the free space; the caller holds the lock.
// Bytes of a line being dropped are skipped up to its line end. Returns
// true when a line completed by these bytes is the quit command.
static bool appendBytes(InputReader& reader, const char* bytes, std::size_t count) {
    if (reader.dropping) {
        const char* lineEnd = findLineEnd(bytes, count);
        if (!lineEnd) return false;
        reader.skipLineFeed = *lineEnd == '\r';
        count -= std::size_t(lineEnd + 1 - bytes);
        bytes = lineEnd + 1;
        reader.dropping = false;
    }
    // The line still open before this append starts after the last line end.
    std::size_t open = std::size_t(reader.length);
    while (open > 0 && !isLineEnd(reader.pending[open - 1])) --open;
    std::memcpy(reader.pending + reader.length, bytes, count);
    reader.length += std::int32_t(count);
    reader.pending[reader.length] = '\0';

    bool quit = false;
    const char* start = reader.pending + open;
    const char* end = reader.pending + reader.length;
    while (const char* lineEnd = findLineEnd(start, std::size_t(end - start))) {
        if (isQuitLine(start, std::size_t(lineEnd - start))) quit = true;
        start = lineEnd + 1;
    }
    return quit;
}

// Free bytes of the pending buffer. A buffer full without a single line end
// holds the start of a line that can never fit: it is dropped, and so is the
// rest of that line as it arrives; its start is kept for the message. While
// the last dropped line is not yet reported the buffer stays full, so that no
// dropped line goes without its report.
static std::size_t makeRoom(InputReader& reader) {
    SpinGuard hold(reader.lock);
    std::size_t room = std::size_t(InputBufferSize - 1 - reader.length);
    if (room == 0 && reader.droppedLines == 0 && !findLineEnd(reader.pending, std::size_t(reader.length))) {
        std::memcpy(reader.droppedStart, reader.pending, DroppedStartSize - 1);
        reader.droppedStart[DroppedStartSize - 1] = '\0';
        reader.droppedLines++;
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
            while (reader.length > 0 && !isLineEnd(reader.pending[reader.length - 1])) --reader.length;
            reader.pending[reader.length] = '\0';
            reader.dropping = false;
            if (reader.length + QuitLineLength < InputBufferSize) {
                appendBytes(reader, QuitLine, QuitLineLength);
                break;
            }
        }
        sleepMs(RoomWaitMs);
    }
    eventSet(reader.arrived);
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
        bool quit;
        {
            SpinGuard hold(reader.lock);
            quit = appendBytes(reader, chunk, std::size_t(count));
        }
        eventSet(reader.arrived);
        return quit ? -1 : 1;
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
    reader.skipLineFeed = false;
    reader.droppedLines = 0;
    reader.droppedStart[0] = '\0';
    reader.fd = fd;
    reader.line[0] = '\0';
    reader.lostLine = nullptr;
    reader.ended.store(false);
    reader.kind = inputKindOf(fd);
    if (reader.kind == InputKind::File) return;
    if (reader.kind == InputKind::Terminal) prepareTerminal(fd);
    if (!startThread(readerThread, &reader)) {
        appendQuitLine(reader);
        reader.ended.store(true);
    }
}

void waitForInput(InputReader& reader, int milliseconds) { eventWaitFor(reader.arrived, milliseconds); }

void startInputReader() {
    startInputReaderOn(inputReader, StandardInput);
    if (inputReader.kind == InputKind::File) settings.optionFlags |= FlagInputFile;
}

// Removes the first `count` bytes of the pending text; the caller holds the lock.
static void consume(InputReader& reader, std::size_t count) {
    reader.length -= std::int32_t(count);
    std::memmove(reader.pending, reader.pending + count, std::size_t(reader.length) + 1);
}

static char* extractLine(InputReader& reader) {
    SpinGuard hold(reader.lock);
    if (reader.skipLineFeed && reader.length > 0) {
        reader.skipLineFeed = false;
        if (reader.pending[0] == '\n') consume(reader, 1);
    }
    const char* lineEnd = findLineEnd(reader.pending, std::size_t(reader.length));
    if (!lineEnd) return nullptr;
    std::size_t n = std::size_t(lineEnd - reader.pending);
    std::memcpy(reader.line, reader.pending, n);
    reader.line[n] = '\0';
    std::size_t used = n + 1;
    if (*lineEnd == '\r') {
        // A line feed after it belongs to the same line end; when it has not
        // arrived yet, the next take drops it.
        if (used < std::size_t(reader.length))
            used += reader.pending[used] == '\n' ? 1 : 0;
        else
            reader.skipLineFeed = true;
    }
    consume(reader, used);
    return reader.line;
}

// Says that over-long lines were dropped: the UCI way, or the xboard way,
// which is also the engine's until a protocol is chosen. True when it did.
static bool reportDroppedLines(InputReader& reader) {
    char start[DroppedStartSize];
    {
        SpinGuard hold(reader.lock);
        if (reader.droppedLines == 0) return false;
        reader.droppedLines = 0;
        std::memcpy(start, reader.droppedStart, DroppedStartSize);
    }
    for (char* c = start; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) < ' ') *c = ' ';
    constexpr int longest = InputBufferSize - 2;
    if (hasFlag(FlagUci))
        out("info string input line longer than %d characters ignored: %s...\n", longest, start);
    else
        out("Error (line too long, more than %d characters): %s...\n", longest, start);
    outFlush();
    if (reader.lostLine) reader.lostLine(start);
    return true;
}

// A dropped line is reported on a call of its own, which returns no line:
// the reaction to it (a stop request, say) takes effect before the next line
// is taken, as the line's own command would have.
char* takeLineFrom(InputReader& reader) {
    if (reportDroppedLines(reader)) return nullptr;
    if (char* line = extractLine(reader)) return line;
    // A file is read here, on the caller's thread: one read at most per call,
    // so that the caller never stalls on an endless line.
    if (reader.kind != InputKind::File || reader.ended.load()) return nullptr;
    if (readStep(reader) == 0) reader.ended.store(true);
    return reportDroppedLines(reader) ? nullptr : extractLine(reader);
}

char* takeLine() { return takeLineFrom(inputReader); }
