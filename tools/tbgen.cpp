// zarn-tbgen: writes the distance-to-mate tables.
//   zarn-tbgen --out DIR [--pieces N] [--threads N] [SIGNATURE ...]
//   zarn-tbgen --verify DIR [--samples N] [--pieces N] [SIGNATURE ...]
//   zarn-tbgen --help
// Without signatures every table of up to N men (default 4, kings included)
// is meant; the tables a table needs are generated first. --verify checks
// sampled entries (every entry with --samples 0) against their moves.
// --threads shares each table's work among that many threads (default every
// core); the files do not depend on it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "tablebase/generate.h"

namespace {

// The usage text on `stream`: standard output when asked for with --help,
// standard error after a mistake.
void printUsage(std::FILE* stream) {
    std::fprintf(stream,
                 "usage: zarn-tbgen --out DIR [--pieces N] [--threads T] [SIGNATURE ...]\n"
                 "       zarn-tbgen --verify DIR [--samples N] [--pieces N] [SIGNATURE ...]\n"
                 "       zarn-tbgen --help\n"
                 "N is 3..%d men, kings included; T is 1..%d threads (default every core);\n"
                 "a SIGNATURE is like KQKR or KRPKR\n",
                 TablebaseMaxMen, MaxGeneratorThreads);
}

int usage() {
    printUsage(stderr);
    return 2;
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
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0) {
            printUsage(stdout);
            return 0;
        } else if (std::strcmp(argv[i], "--out") == 0 && hasValue) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--verify") == 0 && hasValue) {
            verify = argv[++i];
        } else if (std::strcmp(argv[i], "--pieces") == 0 && hasValue) {
            if (!readNumber(argv[++i], 3, TablebaseMaxMen, &pieces)) return usage();
        } else if (std::strcmp(argv[i], "--threads") == 0 && hasValue) {
            if (!readNumber(argv[++i], 1, MaxGeneratorThreads, &threads)) {
                std::fprintf(stderr, "zarn-tbgen: --threads takes 1 to %d, not %s\n", MaxGeneratorThreads, argv[i]);
                return usage();
            }
        } else if (std::strcmp(argv[i], "--samples") == 0 && hasValue) {
            if (!readNumber(argv[++i], 0, 1LL << 40, &samples)) return usage();
        } else {
            Signature sig;
            if (!parseSignature(argv[i], &sig) || signatureMen(sig) < 3) {
                std::fprintf(stderr, "zarn-tbgen: %s is not a material of 3 to %d men\n", argv[i], TablebaseMaxMen);
                return usage();
            }
            wanted.push_back(sig);
        }
    }
    if (out.empty() == verify.empty()) return usage();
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
    ::mkdir(out.c_str(), 0777);  // an existing folder is fine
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
