// SPDX-License-Identifier: GPL-3.0-or-later
// zarn.cfg reading on arbitrary bytes, both as single lines and as a file.
// Afterwards every setting must obey the configuration rule of its option
// row: a number within the row's file bounds, a combo index that names a
// choice, a hash mask that is a table size. The bounds are the rows' own, so
// a row that gains a range is checked against it without a change here.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include "common/settings.h"
#include "search/tt.h"
#include "shell/config.h"
#include "shell/options.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const OptionRule& configRule(const OptionRow& row, int edition) {
    return edition == 30 && row.rule30 ? *row.rule30 : row.rule;
}

bool withinBounds(const OptionBounds& b, std::int32_t value) {
    return (value >= b.low && value <= b.high) || value == b.raisedTo || value == b.loweredTo;
}

void checkSettings(int edition) {
    for (int i = 0; i < optionRowCount; ++i) {
        const OptionRow& row = optionRows[i];
        if (!row.field) continue;
        const std::int32_t value = settings.*row.field;
        if (row.type == OptionType::Combo) {
            fuzzCheck(value >= 0 && value < row.choiceCount, row.name);
        } else if (row.toField) {
            // Hash: the mask of a table of whole megabytes.
            fuzzCheck(ttMaskForMegabytes(ttMegabytes(value)) == value, row.name);
        } else if (row.type == OptionType::Spin) {
            fuzzCheck(value == row.defaultValue || withinBounds(configRule(row, edition).config, value), row.name);
        }
    }
}

// The bytes as a file the reader can open by name.
void loadFromBytes(const std::string& bytes, int edition) {
    const int fd = memfd_create("zarn.cfg", 0);
    if (fd < 0) return;
    if (write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        loadConfiguration(path, edition);
        checkSettings(edition);
    }
    close(fd);
}

}  // namespace

// The first byte picks the edition whose keys and ranges apply.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int edition = (data[0] & 1) ? 30 : 31;
    const std::string bytes = fuzz::asText(data + 1, size - 1);

    // Line by line as given, line ends attached and of any length.
    setDefaultSettings();
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        applyConfigurationLine(bytes.substr(start, end + 1 - start).c_str(), edition);
        start = end + 1;
    }
    checkSettings(edition);

    loadFromBytes(bytes, edition);
    setDefaultSettings();
    return 0;
}
