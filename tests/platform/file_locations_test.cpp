// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_locations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// Sets (or removes) one environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(FileLocations, UserFoldersFollowTheXdgRules) {
    using Value = std::optional<std::string>;
    struct Case {
        Value xdg;
        Value home;
        const char* config;
        const char* data;
    };
    const Case cases[] = {
        {"/x", "/h", "/x/zarn", "/x/zarn"},
        {std::nullopt, "/h", "/h/.config/zarn", "/h/.local/share/zarn"},
        {"", "/h", "/h/.config/zarn", "/h/.local/share/zarn"},             // empty: as if unset
        {"rel/x", "/h", "/h/.config/zarn", "/h/.local/share/zarn"},        // relative: ignored
        {std::nullopt, std::nullopt, "", ""},                              // nowhere to look
        {std::nullopt, "home", "", ""},                                    // a relative HOME is no home
        {"/x", std::nullopt, "/x/zarn", "/x/zarn"},
    };
    for (const Case& c : cases) {
        ScopedVariable home("HOME", c.home);
        ScopedVariable config("XDG_CONFIG_HOME", c.xdg);
        ScopedVariable data("XDG_DATA_HOME", c.xdg);
        const std::string what = c.xdg.value_or("(unset)") + " / " + c.home.value_or("(unset)");
        EXPECT_EQ(userConfigFolder(), c.config) << what;
        EXPECT_EQ(userDataFolder(), c.data) << what;
    }
}

TEST(FileLocations, TheFirstRegularFileIsFound) {
    char pattern[] = "/tmp/zarn-locate-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string file = dir + "/file", folder = dir + "/folder", pipe = dir + "/pipe", link = dir + "/link";
    std::ofstream(file) << "x";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink(file, link);

    // A place where the name is a folder, a pipe or a device holds no file:
    // the lookup goes on to the next place.
    const struct {
        const char* what;
        std::initializer_list<std::string> candidates;
        std::string found;
    } cases[] = {
        {"missing and empty places skipped", {dir + "/missing", "", file, folder}, file},
        {"a pipe passed over", {"", pipe, file}, file},
        {"a folder passed over", {folder, file}, file},
        {"a device passed over", {"/dev/null", file}, file},
        {"a link to a file is a file", {folder, link, file}, link},
        {"nothing regular", {dir + "/missing", "", folder, pipe}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(firstRegularFile(c.candidates), c.found) << c.what;
    EXPECT_TRUE(isFolder(folder));
    EXPECT_FALSE(isFolder(file));
    // An unknown folder gives no candidate, not a path at the root.
    EXPECT_EQ(pathIn("", "zarn.cfg"), "");
    EXPECT_EQ(pathIn(dir, "file"), file);
    std::filesystem::remove_all(dir);
}

TEST(FileLocations, TheInstalledDataSitsBesideTheProgramsFolder) {
    const std::string program = programFolder();
    ASSERT_FALSE(program.empty());
    // The test program itself: its folder holds it, and the data folder is
    // the sibling "share/games/zarn" of that folder, without any "..".
    EXPECT_TRUE(isFolder(program));
    const std::filesystem::path expected = std::filesystem::path(program).parent_path() / "share/games/zarn";
    EXPECT_EQ(installedDataFolder(), expected.string());
    EXPECT_EQ(installedDataFolder().find(".."), std::string::npos);
}

}  // namespace
