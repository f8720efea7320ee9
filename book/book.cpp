// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/book.h"

#include <cstdlib>
#include <string>

#include "book/book_file.h"
#include "book/polyglot.h"
#include "common/settings.h"
#include "platform/console_out.h"

// The library's generator scaled to 0..BookRandomMax whatever its RAND_MAX.
static int libraryRandom() { return int(std::rand() / (RAND_MAX / (BookRandomMax + 1) + 1)); }

int (*bookRandom)() = libraryRandom;

// A note for the user that the front end keeps in its log without showing
// it as a message: "info string" under UCI, a "#" comment line under xboard.
static void noteToFrontEnd(const char* text, const char* path) {
    out("%s%s %s\n", hasFlag(FlagUci) ? "info string " : "# ", text, path);
    outFlush();
}

// The file the open book came from, for the notes.
static std::string openedPath;

void bookOpenPath(const char* path) {
    if (bookFileIsOpen(engineBook)) return;
    FileOpen opened;
    const bool open = bookFileOpen(engineBook, path, BookAccess::ReadWrite, &opened);
    // Each note is given once a run, not again at every protocol restart.
    static bool refusalNoted = false;
    if (!open && opened == FileOpen::NotRegular && !refusalNoted) {
        refusalNoted = true;
        noteToFrontEnd("book refused, not a regular file:", path);
    }
    if (open) openedPath = path;
    bookNoteLearningCannotWrite();
}

void bookNoteLearningCannotWrite() {
    static bool noted = false;
    if (noted || !hasFlag(FlagLearn) || !bookFileIsOpen(engineBook) || engineBook.writable) return;
    noted = true;
    noteToFrontEnd("book opened read-only, learning is off:", openedPath.c_str());
}

void bookOpenFound(const char* path) {
    if (bookIsOpen()) return;
    if (bookFormatOf(path, nullptr) == BookFormat::Polyglot && polyglotOpen(enginePolyglot, path, nullptr)) {
        openedPath = path;
        return;
    }
    bookOpenPath(path);
}

void bookOpenNamed(const char* path) {
    if (bookIsOpen()) return;
    std::string problem;
    switch (bookFormatOf(path, &problem)) {
    case BookFormat::Zarn:
        bookOpenPath(path);
        return;
    case BookFormat::Polyglot:
        if (polyglotOpen(enginePolyglot, path, &problem)) {
            openedPath = path;
            return;
        }
        problem = "Polyglot book refused, " + problem + ":";
        break;
    case BookFormat::Unreadable:
    case BookFormat::Damaged:
        problem = "book refused, " + problem + ":";
        break;
    }
    noteToFrontEnd(problem.c_str(), path);
}

void bookClose() {
    bookFileClose(engineBook);
    polyglotClose(enginePolyglot);
}

bool bookIsOpen() { return bookFileIsOpen(engineBook) || polyglotIsOpen(enginePolyglot); }

bool bookIsPolyglot() { return polyglotIsOpen(enginePolyglot); }

bool bookHasPosition(const Position& pos) {
    if (bookIsPolyglot()) {
        PolyglotEntry entry;
        return polyglotFind(enginePolyglot, polyglotKey(pos), &entry, 1) > 0;
    }
    BookHit hit;
    return bookFileProbe(engineBook, 0, pos.key, &hit) || bookFileProbe(engineBook, 1, pos.key, &hit);
}
