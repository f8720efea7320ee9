#include "book/book.h"

#include <cstdlib>

#include "book/book_file.h"

int (*bookRandom)() = std::rand;

void bookOpenPath(const char* path) {
    if (!bookFileIsOpen(engineBook)) bookFileOpen(engineBook, path);
}

void bookOpen() { bookOpenPath(BookFileName); }

void bookClose() { bookFileClose(engineBook); }

bool bookIsOpen() { return bookFileIsOpen(engineBook); }
