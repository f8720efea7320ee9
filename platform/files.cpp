#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
}
