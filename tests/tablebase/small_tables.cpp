// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/tablebase/small_tables.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/settings.h"
#include "tablebase/generate.h"
#include "tablebase/probe.h"
#include "tablebase/signature.h"
#include "tablebase/table_file.h"

namespace {

// Built once, in the constructor; `tables.ok` turns true only at the end, so any early return
// leaves a test asserting it with a failed setup.
struct Folders {
    ScratchFolder all{"zarn-tb"};
    ScratchFolder threeOnly{"zarn-tb3"};
    SmallTables tables;
    Folders() {
        // With either folder missing, the paths in `tables` stay empty as well.
        if (all.path.empty() || threeOnly.path.empty()) return;
        tables.all = all.path;
        tables.threeOnly = threeOnly.path;
        std::vector<Signature> wanted = signaturesUpTo(3);
        Signature kqkr;
        parseSignature("KQKR", &kqkr);
        wanted.push_back(kqkr);
        std::string error;
        if (!generateTables(tables.all, wanted, 2, nullptr, nullptr, &error)) {
            std::fprintf(stderr, "generating the test tables: %s\n", error.c_str());
            return;
        }
        // The three-man folder gets copies of both sides of each file just made, instead of a
        // second generation.
        for (const Signature& s : signaturesUpTo(3))
            for (int side = 0; side < 2; ++side)
                std::filesystem::copy_file(tables.all + "/" + tableFileName(s, side),
                                           tables.threeOnly + "/" + tableFileName(s, side));
        tables.ok = true;
    }
};

}  // namespace

ScratchFolder::ScratchFolder(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    // mkdtemp rewrites the XXXXXX in the string's own buffer, so on success `pattern` names the
    // created folder; on failure `path` stays empty.
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::vector<char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, since the stream iterator starts at its
    // end.
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

const SmallTables& smallTables() {
    // Generated on the first call only; the static's destruction at exit removes both folders.
    static Folders folders;
    return folders.tables;
}

void useTablebases(const std::string& folder, int cacheMb) {
    // The old tables go first, so initTablebases reads only the new path and cache size.
    releaseTablebases();
    settings.tablebasePath = folder;
    settings.tablebaseCacheMb = cacheMb;
    initTablebases();
}
