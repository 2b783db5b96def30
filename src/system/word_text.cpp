/*
 * Finds an address in a line and passes the text behind it to SimpleWordText with a rule that ends
 * the word at the first character outside the expression set.
 */
#include "system/word_text.h"

namespace cordalis::sys {

bool IsExpressionChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == '*' || c == '/' || c == '('
        || c == ')';
}

size_t FindAddress(std::string_view block, std::string_view address)
{
    if (address != "R")
        return block.find(address);
    size_t p = block.find('R');
    // In "ROUND R5" the search passes over index 0 and returns 6.
    while (p != std::string_view::npos && block.substr(p).starts_with("ROUND"))
        p = block.find('R', p + 1);
    return p;
}

std::string LeadingWordText(std::string_view block, std::string_view address)
{
    return SimpleWordText(block, address, [](char c, const std::string&) {
        return IsExpressionChar(c) ? Take::Copy : Take::End;
    });
}

} // namespace cordalis::sys
