#include "tests/tablebase/small_tables.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/settings.h"
#include "tablebase/generate.h"
#include "tablebase/probe.h"
#include "tablebase/signature.h"
#include "tablebase/table_file.h"

namespace {

struct Folders {
    SmallTables tables;
    Folders() {
        char allTemplate[] = "/tmp/zarn-tb-XXXXXX";
        char threeTemplate[] = "/tmp/zarn-tb3-XXXXXX";
        if (mkdtemp(allTemplate) == nullptr || mkdtemp(threeTemplate) == nullptr) return;
        tables.all = allTemplate;
        tables.threeOnly = threeTemplate;
        std::vector<Signature> wanted = signaturesUpTo(3);
        Signature kqkr;
        parseSignature("KQKR", &kqkr);
        wanted.push_back(kqkr);
        std::string error;
        if (!generateTables(tables.all, wanted, nullptr, nullptr, &error)) {
            std::fprintf(stderr, "generating the test tables: %s\n", error.c_str());
            return;
        }
        for (const Signature& s : signaturesUpTo(3))
            for (int side = 0; side < 2; ++side)
                std::filesystem::copy_file(tables.all + "/" + tableFileName(s, side),
                                           tables.threeOnly + "/" + tableFileName(s, side));
        tables.ok = true;
    }
    ~Folders() {
        std::error_code ignored;
        if (!tables.all.empty()) std::filesystem::remove_all(tables.all, ignored);
        if (!tables.threeOnly.empty()) std::filesystem::remove_all(tables.threeOnly, ignored);
    }
};

}  // namespace

const SmallTables& smallTables() {
    static Folders folders;
    return folders.tables;
}

void useTablebases(const std::string& folder, int cacheMb) {
    releaseTablebases();
    std::snprintf(settings.tablebasePath, TablebasePathSize, "%s", folder.c_str());
    settings.tablebaseCacheMb = cacheMb;
    initTablebases();
}
