#include "book/book.h"

#include <cstdlib>

#include "book/book_file.h"

// The library's generator scaled to 0..BookRandomMax whatever its RAND_MAX.
static int libraryRandom() { return int(std::rand() / (RAND_MAX / (BookRandomMax + 1) + 1)); }

int (*bookRandom)() = libraryRandom;

void bookOpenPath(const char* path) {
    if (!bookFileIsOpen(engineBook)) bookFileOpen(engineBook, path);
}

void bookClose() { bookFileClose(engineBook); }

bool bookIsOpen() { return bookFileIsOpen(engineBook); }
