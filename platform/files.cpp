// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cctype>
#include <cstring>

const char* fileOpenReason(FileOpen result) {
    switch (result) {
    case FileOpen::Opened:
        return "opened";
    case FileOpen::Missing:
        return "no such file";
    case FileOpen::NotRegular:
        return "not a regular file";
    case FileOpen::Denied:
        return "permission denied";
    case FileOpen::Failed:
        break;
    }
    return "cannot be opened";
}

static FileOpen reasonOfErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileOpen::Missing;
    case EISDIR:  // a folder opened for writing
    case ENXIO:   // a pipe without a reader, a device without its unit
    case ENODEV:
        return FileOpen::NotRegular;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return FileOpen::Denied;
    default:
        return FileOpen::Failed;
    }
}

int openRegularFile(const char* path, int access, FileOpen* result) {
    // O_NONBLOCK: opening a pipe or a device must not wait for a partner;
    // O_NOCTTY: a terminal named by mistake must not become ours.
    int fd;
    do fd = ::open(path, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *result = reasonOfErrno(errno);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *result = FileOpen::NotRegular;
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        *result = FileOpen::Failed;
        return -1;
    }
    *result = FileOpen::Opened;
    return fd;
}

std::FILE* openRegularStream(const char* path, const char* mode, FileOpen* result) {
    const int fd = openRegularFile(path, O_RDONLY, result);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, mode);
    if (file == nullptr) {
        ::close(fd);
        *result = FileOpen::Failed;
    }
    return file;
}

static FileIdentity identityOfStat(const struct stat& info) {
    FileIdentity identity;
    identity.regular = S_ISREG(info.st_mode);
    if (identity.regular) {
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
    }
    return identity;
}

FileIdentity identityOfPath(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 ? identityOfStat(info) : FileIdentity{};
}

FileIdentity identityOfDescriptor(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 ? identityOfStat(info) : FileIdentity{};
}

std::string fileClash(const std::vector<ProgramFile>& files) {
    for (std::size_t a = 0; a < files.size(); ++a)
        for (std::size_t b = a + 1; b < files.size(); ++b) {
            const FileIdentity& x = files[a].identity;
            const FileIdentity& y = files[b].identity;
            if ((files[a].output || files[b].output) && x.regular && y.regular && x.device == y.device &&
                x.inode == y.inode)
                return files[a].name + " and " + files[b].name + " are the same file";
        }
    return "";
}

// ------------------------------------------------------------ temporaries

namespace {

// The temporaries open at this moment, for a signal handler to remove: a
// fixed list, since the handler may neither allocate nor lock. A slot is
// Free, Filling (its path being written or cleared) or Live; the handler
// reads the path of a Live slot only.
enum SlotState : int { SlotFree, SlotFilling, SlotLive };
constexpr int TemporarySlots = 32;
constexpr std::size_t TemporaryPathBytes = 4096;
struct TemporarySlot {
    std::atomic<int> state{SlotFree};
    char path[TemporaryPathBytes];
};
TemporarySlot temporarySlots[TemporarySlots];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slot states");

// The slot that now lists `path`; -1 when the list is full or the path too
// long (the temporary is then left to removeStaleTemporaries).
int listTemporary(const std::string& path) {
    if (path.size() >= TemporaryPathBytes) return -1;
    for (int i = 0; i < TemporarySlots; ++i) {
        int expected = SlotFree;
        if (!temporarySlots[i].state.compare_exchange_strong(expected, SlotFilling, std::memory_order_acquire))
            continue;
        std::memcpy(temporarySlots[i].path, path.c_str(), path.size() + 1);
        temporarySlots[i].state.store(SlotLive, std::memory_order_release);
        return i;
    }
    return -1;
}

void unlistTemporary(int slot) {
    if (slot >= 0) temporarySlots[slot].state.store(SlotFree, std::memory_order_release);
}

extern "C" void removeTemporariesAndEnd(int signalNumber) {
    const int savedErrno = errno;
    for (TemporarySlot& slot : temporarySlots)
        if (slot.state.load(std::memory_order_acquire) == SlotLive) ::unlink(slot.path);
    errno = savedErrno;
    // SA_RESETHAND has put back the default action: the raised signal ends
    // the program as the first would have, once this handler returns.
    ::raise(signalNumber);
}

// "<final name><suffix>.XXXXXX" as mkstemp fills it: six letters or digits.
bool isTemporaryName(const std::string& name, const std::string& suffix) {
    constexpr std::size_t Letters = 6;
    if (name.size() < suffix.size() + 2 + Letters) return false;
    const std::size_t dot = name.size() - Letters - 1;
    if (name[dot] != '.' || name.compare(dot - suffix.size(), suffix.size(), suffix) != 0) return false;
    for (std::size_t i = dot + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

}  // namespace

void removeTemporariesOnSignal() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removeTemporariesAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int removeStaleTemporaries(const std::string& folder, const std::vector<std::string>& suffixes) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        bool ours = false;
        for (const std::string& suffix : suffixes) ours |= isTemporaryName(name, suffix);
        if (!ours) continue;
        // A writer holds its temporary locked until the rename: a lock we
        // can take means the writer is gone.
        const std::string path = folder + "/" + name;
        FileOpen opened;
        const int fd = openRegularFile(path.c_str(), O_RDONLY, &opened);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0) ++removed;
        ::close(fd);
    }
    closedir(dir);
    return removed;
}

ReplacingFile::~ReplacingFile() { abandon(); }

bool ReplacingFile::open(const std::string& finalPath) {
    abandon();
    finalPath_ = finalPath;
    temporary_ = finalPath + ".XXXXXX";
    const int fd = mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd < 0) {
        temporary_.clear();
        return false;
    }
    // mkstemp makes the file 0600; a book or a table is as readable as any
    // file the user creates.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    // The lock tells removeStaleTemporaries that a writer is alive; a second
    // descriptor keeps it held after the stream is closed, until the rename.
    flock(fd, LOCK_EX | LOCK_NB);
    lockFd_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    slot_ = listTemporary(temporary_);
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
        ::close(fd);
        abandon();
        return false;
    }
    return true;
}

bool ReplacingFile::commit() {
    if (file_ == nullptr) return false;
    const bool written = std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (written && closed && std::rename(temporary_.c_str(), finalPath_.c_str()) == 0) {
        temporary_.clear();
        abandon();  // lets the lock and the slot go
        return true;
    }
    abandon();
    return false;
}

void ReplacingFile::abandon() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    unlistTemporary(slot_);
    slot_ = -1;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

bool makeFolders(const std::string& path, std::string* error) {
    // Each prefix ending before a '/' is a folder on the way; the whole path
    // is the last one. An existing entry is checked only at the end, so a
    // file in the way is reported by its name.
    for (std::size_t end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/') continue;
        const std::string folder = path.substr(0, end);
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            *error = "cannot make the folder " + folder + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = path + " is not a folder";
        return false;
    }
    return true;
}
