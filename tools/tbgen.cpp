// SPDX-License-Identifier: GPL-3.0-or-later
// zarn-tbgen: writes the distance-to-mate tables.
//   zarn-tbgen --out DIR [--pieces N] [--threads N] [SIGNATURE ...]
//   zarn-tbgen --verify DIR [--samples N] [--pieces N] [SIGNATURE ...]
//   zarn-tbgen --help | --version
// Without signatures every table of up to N men (default 4, kings included)
// is meant; the tables a table needs are generated first. --verify checks
// sampled entries (every entry with --samples 0) against their moves.
// --threads shares each table's work among that many threads (default every
// core); the files do not depend on it.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "shell/command_line.h"
#include "tablebase/generate.h"
#include "tools/version.h"

namespace {

// The usage text on `stream`: standard output when asked for with --help,
// standard error after a mistake.
void printUsage(std::FILE* stream) {
    std::fprintf(stream,
                 "usage: zarn-tbgen --out DIR [--pieces N] [--threads T] [SIGNATURE ...]\n"
                 "       zarn-tbgen --verify DIR [--samples N] [--pieces N] [SIGNATURE ...]\n"
                 "       zarn-tbgen --help | --version\n"
                 "N is 3..%d men, kings included; T is 1..%d threads (default every core);\n"
                 "a SIGNATURE is like KQKR or KRPKR\n",
                 TablebaseMaxMen, MaxGeneratorThreads);
}

// "zarn-tbgen: <why>" and the usage on standard error; exit status 2.
int usage(const std::string& why) {
    std::fprintf(stderr, "zarn-tbgen: %s\n", why.c_str());
    printUsage(stderr);
    return 2;
}

// The names of the files the generator writes and keeps its temporaries of.
const std::vector<std::string> TableSuffixes = {".w.ztb", ".b.ztb"};

// The tables of `folder` (each read, and in --out mode replaced) against
// standard output: a progress line written into a table would damage it.
std::string outputClash(const std::string& folder) {
    std::vector<ProgramFile> files{{"standard output", identityOfDescriptor(STDOUT_FILENO), true}};
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            for (const std::string& suffix : TableSuffixes)
                if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                    files.push_back({folder + "/" + name, identityOfPath(folder + "/" + name), false});
        }
        closedir(dir);
    }
    return fileClash(files);
}

bool readNumber(const char* text, long long low, long long high, long long* value) {
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, verify;
    long long pieces = 4, samples = 100000;
    long long threads = std::clamp<long long>(std::thread::hardware_concurrency(), 1, MaxGeneratorThreads);
    std::vector<Signature> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help") {
            printUsage(stdout);
            return 0;
        }
        if (word == "--version") {
            printProgramVersion("zarn-tbgen", releaseVersion);
            return 0;
        }
        const bool takesValue = word == "--out" || word == "--verify" || word == "--pieces" || word == "--threads" ||
                                word == "--samples";
        if (takesValue && i + 1 >= argc) return usage(word + " needs a value");
        if (word == "--out") {
            out = argv[++i];
        } else if (word == "--verify") {
            verify = argv[++i];
        } else if (word == "--pieces") {
            if (!readNumber(argv[++i], 3, TablebaseMaxMen, &pieces))
                return usage("--pieces takes 3 to " + std::to_string(TablebaseMaxMen) + ", not " + argv[i]);
        } else if (word == "--threads") {
            if (!readNumber(argv[++i], 1, MaxGeneratorThreads, &threads))
                return usage("--threads takes 1 to " + std::to_string(MaxGeneratorThreads) + ", not " + argv[i]);
        } else if (word == "--samples") {
            if (!readNumber(argv[++i], 0, 1LL << 40, &samples))
                return usage("--samples takes 0 (every entry) or more, not " + std::string(argv[i]));
        } else if (word.rfind("--", 0) == 0) {
            return usage("unknown option " + word);
        } else {
            Signature sig;
            if (!parseSignature(argv[i], &sig) || signatureMen(sig) < 3)
                return usage(word + " is not a material of 3 to " + std::to_string(TablebaseMaxMen) + " men");
            wanted.push_back(sig);
        }
    }
    if (!out.empty() && !verify.empty()) return usage("--out and --verify exclude each other");
    if (out.empty() && verify.empty()) return usage("--out DIR or --verify DIR is needed");
    const std::string clash = outputClash(out.empty() ? verify : out);
    if (!clash.empty()) {
        std::fprintf(stderr, "zarn-tbgen: %s\n", clash.c_str());
        return 1;
    }
    if (wanted.empty()) wanted = signaturesUpTo(int(pieces));
    std::string error;
    if (!verify.empty()) {
        std::uint64_t mismatches = 0;
        if (!verifyTables(verify, wanted, std::uint64_t(samples), stdout, &mismatches, &error)) {
            std::fprintf(stderr, "zarn-tbgen: %s\n", error.c_str());
            return 1;
        }
        std::printf("%llu wrong entries\n", (unsigned long long)mismatches);
        return mismatches == 0 ? 0 : 1;
    }
    if (!makeFolders(out, &error)) {
        std::fprintf(stderr, "zarn-tbgen: %s\n", error.c_str());
        return 1;
    }
    // A generator killed while writing left its temporaries; a signal now
    // removes this run's own.
    removeStaleTemporaries(out, TableSuffixes);
    removeTemporariesOnSignal();
    std::vector<GenerateReport> reports;
    if (!generateTables(out, wanted, int(threads), stdout, &reports, &error)) {
        std::fprintf(stderr, "zarn-tbgen: %s\n", error.c_str());
        return 1;
    }
    double seconds = 0;
    unsigned long long bytes = 0;
    for (const GenerateReport& r : reports) {
        seconds += r.seconds;
        bytes += r.fileBytes;
    }
    std::printf("%zu tables generated in %.1f s, %llu bytes\n", reports.size(), seconds, bytes);
    return 0;
}
