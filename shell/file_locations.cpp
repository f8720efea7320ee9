// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/file_locations.h"

#include "book/book.h"
#include "common/settings.h"
#include "platform/file_locations.h"
#include "shell/note.h"
#include "tablebase/kit.h"
#include "tablebase/probe.h"

namespace {

std::string bookInUse;           // path of the book last found, opened or not

}  // namespace

// The list order is the search order, so a zarn.cfg in the working folder hides the one in the
// user's folder.
std::string locateConfigurationFile() {
    return firstRegularFile({pathIn(workingFolder(), ConfigurationFileName),
                             pathIn(userConfigFolder(), ConfigurationFileName)});
}

std::string locateBookFile() {
    return firstRegularFile({pathIn(workingFolder(), BookFileName), pathIn(userDataFolder(), BookFileName),
                             pathIn(installedDataFolder(), BookFileName)});
}

// The book the user named (BookFile, BOOK_FILE) takes the place of the one found.
void openLocatedBook() {
    // Returning early keeps the path of the open book, so a second call neither reopens it nor
    // changes what printBookInUse names.
    if (bookIsOpen()) return;
    // A named book stops the search for a found one even when it cannot be opened; its path stays
    // recorded, so the note calls it unreadable.
    if (!settings.bookFile.empty()) {
        bookInUse = settings.bookFile;
        bookOpenNamed(bookInUse.c_str());
        return;
    }
    bookInUse = locateBookFile();
    if (!bookInUse.empty()) bookOpenFound(bookInUse.c_str());
}

void printBookInUse() {
    // The order picks the note: an open book first, then a recorded path that failed, and an empty
    // path only when nothing was named or found.
    if (bookIsPolyglot())
        printNote("opening book: %s (Polyglot)", bookInUse.c_str());
    else if (bookIsOpen())
        printNote("opening book: %s", bookInUse.c_str());
    else if (!bookInUse.empty())
        printNote("opening book: %s cannot be read, no book in use", bookInUse.c_str());
    else
        printNote("opening book: no %s found", BookFileName);
}

void printTablebasesFound() {
    // With folders set, tablebaseMaxPieces above zero means tables were found; otherwise the
    // folders are named without tables.
    const std::string folders = tablebaseFolders();
    if (folders.empty())
        printNote("tablebases: no folder set");
    else if (tablebaseMaxPieces > 0)
        printNote("tablebases: %d tables of up to %d pieces found in %s", kitTableCount(), tablebaseMaxPieces,
                  folders.c_str());
    else
        printNote("tablebases: no usable tables found in %s", folders.c_str());
}
