#pragma once
// The files that belong to one program name, and the emptying of a program directory, both
// found by listing the directory and comparing names in code: a name is never made into a
// pattern, so a program called "A*" stands for itself and not for every name that begins
// with A. Deletions remove a symbolic link itself and never what it points to.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"

namespace cordalis::platform {

// True when `fileName` is `name` itself or `name`, ".", and one extension without a further
// point, ignoring case ("Part.prg" and "PART.STG" belong to Part; "Part.One.prg" does not).
bool BelongsToName(std::string_view fileName, std::string_view name);

// The entries of `dir` (regular files and symbolic links, not directories) that belong to
// `name`, as they are spelt on disc, sorted. An unreadable directory gives none.
std::vector<std::string> NameFamily(std::string_view dir, std::string_view name);

// Deletes every entry of NameFamily(dir, name). The first failure is returned; the other
// entries are still tried.
Status DeleteNameFamily(std::string_view dir, std::string_view name);

// True when the directory holds at least one regular file directly in it (symbolic links
// and subdirectories do not count).
bool HoldsFiles(std::string_view dir);

// Deletes a directory with the files directly in it. A directory that is itself a symbolic
// link loses only the link. Inside, regular files and symbolic links are removed (a link
// itself, never its target); a subdirectory is never entered, so a directory holding one
// stays, reported as NotEmpty, with its files gone.
Status DeleteDirectoryAndFiles(std::string_view dir);

} // namespace cordalis::platform
