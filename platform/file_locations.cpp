// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_locations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Builds the engine's folder paths from environment variables, the working directory and
// /proc/self/exe, and tests paths with stat. userFolder joins an absolute XDG variable, or HOME,
// with the engine folder name; installedDataFolder is derived from programFolder; firstRegularFile
// tries its candidates in order.
constexpr const char* EngineFolderName = "zarn";

// An environment variable that may serve as a base folder: set, not empty
// and absolute (the XDG rules ignore a relative value).
const char* absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

// "<$variable>/zarn", else "<$HOME>/<fallback>/zarn", else empty.
std::string userFolder(const char* variable, const char* fallbackUnderHome) {
    if (const char* base = absoluteVariable(variable)) return std::string(base) + "/" + EngineFolderName;
    if (const char* home = absoluteVariable("HOME"))
        return std::string(home) + "/" + fallbackUnderHome + "/" + EngineFolderName;
    return "";
}

}  // namespace

std::string workingFolder() {
    // A working path longer than the buffer makes getcwd fail, which also gives ".".
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string(".");
}

std::string userConfigFolder() { return userFolder("XDG_CONFIG_HOME", ".config"); }

std::string userDataFolder() { return userFolder("XDG_DATA_HOME", ".local/share"); }

std::string programFolder() {
    char buffer[4096];
    // readlink writes no terminating NUL, so one byte is held back for it.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // A result that fills all the space offered may be truncated, so it is refused.
    if (n <= 0 || std::size_t(n) >= sizeof buffer - 1) return "";
    buffer[n] = '\0';
    const std::string program(buffer);
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos) return "";
    // "/usr/games/zarn" gives "/usr/games"; a program in the root gives "/" rather than an empty
    // text.
    return slash == 0 ? std::string("/") : program.substr(0, slash);
}

std::string installedDataFolder() {
    const std::string folder = programFolder();
    if (folder.empty()) return "";
    // The program's path has no links left, so ".." may be taken lexically.
    const std::filesystem::path data = std::filesystem::path(folder) / ".." / "share" / "games" / EngineFolderName;
    // A program folder "/usr/games" gives "/usr/share/games/zarn".
    return data.lexically_normal().string();
}

std::string pathIn(const std::string& folder, const char* name) {
    return folder.empty() ? std::string() : folder + "/" + name;
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    // An empty path is refused without a system call; stat follows links, so a link to a file
    // counts.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isFolder(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string firstRegularFile(std::initializer_list<std::string> candidates) {
    for (const std::string& path : candidates)
        if (isRegularFile(path)) return path;
    return "";
}
