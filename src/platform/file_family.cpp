/*
 * Lists a directory into names and kinds, and bases the matching and deleting of a program's files
 * on that list. Matching ignores case and uses no patterns; deleting joins each name as listed to
 * the resolved directory path. Kinds are read without following links, so a link counts as a link
 * whatever it points to. Both bulk deletions go on after a failed entry and return the first
 * failure.
 */
#include "platform/file_family.h"

#include <algorithm>
#include <filesystem>

#include "platform/file_system.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace cordalis::platform {

namespace {

// The entries directly in a directory, without following any link: name and kind.
struct RawEntry {
    std::string name;
    fs::file_type type;
};

Result<std::vector<RawEntry>> RawEntries(std::string_view dir)
{
    const std::string shown(dir);
    const std::string native = ResolvePath(dir);
    std::error_code ec;
    if (!fs::is_directory(fs::status(native, ec)))
        return MakeFileError(FileErrorCode::NotFound, shown, "Directory not found");
    fs::directory_iterator it(native, ec), end;
    if (ec) return MakeFileError(FileErrorCode::CannotOpen, shown, "Cannot list directory");
    std::vector<RawEntry> entries;
    for (; it != end; it.increment(ec)) {
        if (ec) return MakeFileError(FileErrorCode::ReadFailed, shown, "Cannot list directory");
        std::error_code sec;
        entries.push_back({it->path().filename().string(), it->symlink_status(sec).type()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const RawEntry& a, const RawEntry& b) { return FoldedLess(a.name, b.name); });
    return entries;
}

Status RemoveEntry(const std::string& path)
{
    std::error_code ec;
    // remove() gives false without an error code when nothing was there, so an entry that vanished
    // after the listing counts as a failure too.
    if (!fs::remove(path, ec) || ec) return MakeFileError(FileErrorCode::WriteFailed, path, "Cannot delete");
    return {};
}

} // namespace

bool BelongsToName(std::string_view fileName, std::string_view name)
{
    if (name.empty() || fileName.size() < name.size()) return false;
    if (!EqualsIgnoringCase(fileName.substr(0, name.size()), name)) return false;
    // For the name "Part", "Part.One.prg" leaves ".One.prg", whose second point at index 4 rejects
    // it; "Party" leaves "y" and fails on its first character. "Part." is accepted, as no further
    // point follows.
    const std::string_view rest = fileName.substr(name.size());
    return rest.empty() || (rest.front() == '.' && rest.find('.', 1) == std::string_view::npos);
}

std::vector<std::string> NameFamily(std::string_view dir, std::string_view name)
{
    std::vector<std::string> family;
    auto entries = RawEntries(dir);
    if (!entries) return family;
    for (const RawEntry& e : *entries) {
        const bool fileLike = e.type == fs::file_type::regular || e.type == fs::file_type::symlink;
        if (fileLike && BelongsToName(e.name, name)) family.push_back(e.name);
    }
    return family;
}

Status DeleteNameFamily(std::string_view dir, std::string_view name)
{
    const std::string base = DirectoryPath(ResolvePath(dir));
    Status first;
    for (const std::string& file : NameFamily(dir, name)) {
        Status s = RemoveEntry(base + file);
        // A Status is true on success, so first stays true until one failure is stored and is not
        // overwritten after that.
        if (!s && first) first = s;
    }
    return first;
}

bool HoldsFiles(std::string_view dir)
{
    auto entries = RawEntries(dir);
    if (!entries) return false;
    return std::any_of(entries->begin(), entries->end(),
                       [](const RawEntry& e) { return e.type == fs::file_type::regular; });
}

Status DeleteDirectoryAndFiles(std::string_view dir)
{
    const std::string shown(dir);
    // With a trailing slash, symlink_status() would look through a link to the directory behind
    // it, and the link test below would miss it.
    std::string native = ResolvePath(dir);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    std::error_code ec;
    const fs::file_status self = fs::symlink_status(native, ec);
    if (ec || !fs::exists(self)) return MakeFileError(FileErrorCode::NotFound, shown, "Directory not found");
    if (fs::is_symlink(self)) return RemoveEntry(native);
    if (!fs::is_directory(self)) return MakeFileError(FileErrorCode::CannotOpen, shown, "Not a directory");

    auto entries = RawEntries(native);
    if (!entries) return entries.error();
    Status first;
    for (const RawEntry& e : *entries) {
        if (e.type == fs::file_type::directory) continue;
        Status s = RemoveEntry(native + "/" + e.name);
        if (!s && first) first = s;
    }
    // A failed deletion is returned here, before RemoveDirectory could hide its cause behind a
    // plain NotEmpty.
    if (!first) return first;
    return RemoveDirectory(native);
}

} // namespace cordalis::platform
