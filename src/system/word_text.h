#pragma once
// The simple words of a line: an address ("X", "SYS(3)") and the characters after it. The
// processing passes read program lines with them, the controller link its parameter files.
#include <cstddef>
#include <string>
#include <string_view>

namespace cordalis::sys {

// Characters copied into an expression as they stand: digits and ". + - * / ( )".
bool IsExpressionChar(char c);

// The first occurrence of the address; for "R" an "R" that begins "ROUND" is passed over.
size_t FindAddress(std::string_view block, std::string_view address);

enum class Take { Copy, Pass, End };

// The text of a simple word: blanks are skipped until something has been copied, after
// which a blank ends the word; `rule` says of every other character whether it is copied,
// passed over or ends the word.
template <class Rule>
std::string SimpleWordText(std::string_view block, std::string_view address, Rule rule)
{
    std::string copied;
    const size_t p = FindAddress(block, address);
    if (p == std::string_view::npos)
        return copied;
    for (size_t i = p + address.size(); i < block.size(); ++i) {
        const char c = block[i];
        if (c == ' ') {
            if (!copied.empty())
                break;
            continue;
        }
        const Take take = rule(c, copied);
        if (take == Take::End)
            break;
        if (take == Take::Copy)
            copied += c;
    }
    return copied;
}

// The expression characters that follow the address up to the first other character (blanks
// before them skipped): "SYS(3) 250" gives "250", "SYS(3)=250" nothing. Empty when the
// address does not occur.
std::string LeadingWordText(std::string_view block, std::string_view address);

} // namespace cordalis::sys
