#pragma once
// Names of programs and program directories that reach the system from outside: typed by
// the operator or received over the transfer port. Such a name becomes one component of a
// path, so it must stand for exactly one file or directory name in its directory.
#include <cstddef>
#include <string_view>

namespace cordalis::files {

inline constexpr std::size_t MaxNameLength = 32;

// True for a name (already trimmed) of 1 to 32 characters holding no "/", "\", NUL or
// control character, other than "." and "..".
bool IsValidName(std::string_view name);

} // namespace cordalis::files
