#include "files/base/operator_names.h"

#include <algorithm>

namespace cordalis::files {

bool IsValidName(std::string_view name)
{
    if (name.empty() || name.size() > MaxNameLength) return false;
    if (name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // DEL and 0x80 to 0x9F are control characters in Latin-1 as well.
        return c == '/' || c == '\\' || byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
    });
}

} // namespace cordalis::files
