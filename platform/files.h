// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the files a user names (configuration, book, games, tables).
//
// Such a name may lead to anything: a named pipe, a device, a folder. A
// reader that opened one of those the ordinary way could block for ever
// (a pipe nobody writes) or read without end (/dev/zero), so every reader
// opens through openRegularFile, which never blocks and hands back only
// regular files. Files are written under a unique temporary name beside the
// final one and renamed over it, so that a reader never sees half a file and
// two writers in one folder never share a temporary.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

enum class FileOpen {
    Opened,
    Missing,     // no such file (or a folder on the way is missing)
    NotRegular,  // a pipe, a device, a folder, a socket
    Denied,      // the access asked for is not allowed
    Failed,      // any other error
};

// The words for a refusal: "not a regular file", "cannot be opened".
const char* fileOpenReason(FileOpen result);

// Opens `path` with `access` (O_RDONLY or O_RDWR, plus O_CLOEXEC and the
// like) without blocking on a pipe or a device, and keeps the descriptor
// only when it names a regular file; the descriptor then blocks as usual.
// -1 and the reason in *result otherwise.
int openRegularFile(const char* path, int access, FileOpen* result);

// The same for reading through a stdio stream (`mode` "r" or "rb").
std::FILE* openRegularStream(const char* path, const char* mode, FileOpen* result);

// Which regular file a name or a descriptor leads to (links followed), as
// the device and inode that stay the same under every name of the file.
struct FileIdentity {
    bool regular = false;  // false: missing, or not a regular file
    dev_t device = 0;
    ino_t inode = 0;
};
FileIdentity identityOfPath(const std::string& path);
FileIdentity identityOfDescriptor(int fd);

// A file a program reads (an input) or writes (an output), by the name it
// was given. Outputs that are not regular files (a terminal, a pipe,
// /dev/null) never clash.
struct ProgramFile {
    std::string name;
    FileIdentity identity;
    bool output = false;
};
// Empty when no output is the same file as another file of the list (an
// input, which it would overwrite or read back, or another output); else
// "A and B are the same file" for the first such pair. Programs check
// every pair before they write anything.
std::string fileClash(const std::vector<ProgramFile>& files);

// A file written beside `finalPath` under a unique temporary name and put
// in its place by commit (an atomic rename); the old file stays until then.
// A ReplacingFile that is neither committed nor open is removed by its end.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary (mode 0666 less the umask) for binary writing;
    // false when it cannot be created.
    bool open(const std::string& finalPath);
    std::FILE* file() const { return file_; }
    // Closes the temporary and renames it over the final name; false, with
    // the temporary removed and the old file untouched, when any write,
    // the close or the rename failed.
    bool commit();
    // Removes the temporary; the old file is untouched.
    void abandon();

private:
    std::string finalPath_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    int lockFd_ = -1;  // holds the temporary's lock from open to the rename
    int slot_ = -1;    // the temporary's place in the list removed on a signal
};

// The temporaries of ReplacingFile are the final name, a dot and six
// letters or digits. After this call SIGINT and SIGTERM remove every
// temporary still open, then end the program by the same signal.
void removeTemporariesOnSignal();

// Removes from `folder` the temporaries of files whose final name ends in
// one of `suffixes` that no running program writes (a program killed while
// writing leaves them behind). Returns the number removed.
int removeStaleTemporaries(const std::string& folder, const std::vector<std::string>& suffixes);

// Makes the folder `path` and every missing folder above it (mode 0777 less
// the umask), as a user expects of an output folder like
// ~/.local/share/zarn/tablebases. True when `path` is a folder afterwards;
// otherwise false with the failing folder and the reason in *error.
bool makeFolders(const std::string& path, std::string* error);
