#pragma once
// Names of parameterised test cases (INSTANTIATE_TEST_SUITE_P's name generator): the case's
// number, for uniqueness, then its text with every character that a test name cannot hold
// made "_", so that CTest lists a case by what it tests.
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace cordalis::test {

inline std::string CaseName(std::size_t index, std::string_view text)
{
    std::string name = std::to_string(index) + "_";
    for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

} // namespace cordalis::test
