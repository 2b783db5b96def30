// The libraries depend one way: a file under src/ includes headers of its own library and of
// the libraries below it, never of one above it or beside it. A file's library is its folder
// (each folder of src/ is one library, see src/CMakeLists.txt); a folder that is not in the
// table below fails the test until it is given its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each folder with the folders its library links directly, as src/CMakeLists.txt links them.
// A library may include the headers of everything it reaches through these.
const std::map<std::string, std::vector<std::string>>& Layers()
{
    static const std::map<std::string, std::vector<std::string>> layers = {
        {"platform", {}},
        {"system", {"platform"}},
        {"processing", {"system"}},
        {"platform/qt", {"platform"}},
        {"system/qt", {"system", "platform/qt"}},
        {"plot", {"processing", "system/qt"}},
        {"files/base", {"processing", "system/qt", "plot"}},
        {"screens", {"system/qt", "plot"}},
        {"files", {"files/base", "screens"}},
        {"app", {"files", "screens"}},
    };
    return layers;
}

// The folders a library may include from: itself and everything below it.
std::set<std::string> Reachable(const std::string& folder)
{
    std::set<std::string> seen{folder};
    std::vector<std::string> open{folder};
    while (!open.empty()) {
        const std::string next = open.back();
        open.pop_back();
        for (const std::string& below : Layers().at(next))
            if (seen.insert(below).second) open.push_back(below);
    }
    return seen;
}

std::string FolderOf(const std::string& relativePath)
{
    return fs::path(relativePath).parent_path().generic_string();
}

struct Include {
    std::string file;    // relative to src/
    int line = 0;
    std::string header;  // as written, relative to src/
};

// Every `#include "..."` of the sources under src/ that names a file there.
std::vector<Include> SourceIncludes(const fs::path& src, std::set<std::string>& folders)
{
    static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> out;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string file = entry.path().lexically_relative(src).generic_string();
        folders.insert(FolderOf(file));
        std::ifstream in(entry.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (std::regex_search(text, m, includeLine) && fs::exists(src / m[1].str()))
                out.push_back({file, n, m[1].str()});
        }
    }
    return out;
}

TEST(Layering, EverySourceFolderHasItsPlace)
{
    std::set<std::string> folders;
    (void)SourceIncludes(fs::path(CORDALIS_SOURCE_DIR) / "src", folders);
    ASSERT_FALSE(folders.empty());
    for (const std::string& folder : folders)
        EXPECT_TRUE(Layers().count(folder)) << "src/" << folder
                                            << " is not in the layer table of tests/tools/layering_test.cpp";
}

TEST(Layering, NoFileIncludesALibraryAboveOrBesideItsOwn)
{
    std::set<std::string> folders;
    const std::vector<Include> includes = SourceIncludes(fs::path(CORDALIS_SOURCE_DIR) / "src", folders);
    ASSERT_FALSE(includes.empty());
    for (const Include& inc : includes) {
        const std::string own = FolderOf(inc.file);
        const std::string target = FolderOf(inc.header);
        if (!Layers().count(own) || !Layers().count(target)) continue;   // the test above says so
        EXPECT_TRUE(Reachable(own).count(target))
            << "src/" << inc.file << ":" << inc.line << " includes \"" << inc.header << "\": " << target
            << " is not below " << own;
    }
}

TEST(Layering, TheTableRunsOneWay)
{
    for (const auto& [folder, below] : Layers()) {
        for (const std::string& b : below) {
            ASSERT_TRUE(Layers().count(b)) << b;
            EXPECT_FALSE(Reachable(b).count(folder)) << folder << " and " << b << " reach each other";
        }
    }
}

} // namespace
