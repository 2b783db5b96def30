/*
 * Cuts lines and file names into trimmed pieces, returned as new strings that do not depend on the
 * caller's text. The functions for ":", "!" and ";" share Before and After, which split at the
 * first mark, so later marks stay in the value.
 */
#include "system/line_text.h"

#include <algorithm>

#include "platform/text.h"

namespace cordalis::sys {

std::string Trim(std::string_view text) { return platform::Trim(text); }

std::string UpperCase(std::string_view text) { return platform::UpperCase(text); }

namespace {

// The trimmed text before the first `mark` (all of it when there is none).
std::string Before(std::string_view line, char mark)
{
    // Without the mark, find gives npos and substr then takes the whole line.
    return platform::Trim(line.substr(0, line.find(mark)));
}

// The trimmed text after the first `mark`; `whole` decides what a line without it gives.
std::string After(std::string_view line, char mark, bool whole)
{
    size_t pos = line.find(mark);
    // A settings line without ":" is all value, whereas an NC line without "!" has no comment.
    if (pos == std::string_view::npos) return whole ? platform::Trim(line) : std::string();
    return platform::Trim(line.substr(pos + 1));
}

} // namespace

std::string ValueAfterColon(std::string_view line) { return After(line, ':', true); }
std::string TextBeforeBang(std::string_view line) { return Before(line, '!'); }
std::string TextAfterBang(std::string_view line) { return After(line, '!', false); }
std::string TextBeforeSemicolon(std::string_view line) { return Before(line, ';'); }

std::string RemoveSpaces(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ') out.push_back(c);
    }
    return out;
}

std::string StripExtension(std::string_view name)
{
    std::string t = platform::Trim(name);
    // The last dot counts: "A.B.prg" gives "A.B".
    size_t dot = t.rfind('.');
    return dot == std::string::npos ? t : t.substr(0, dot);
}

std::string FileNameOfPath(std::string_view path)
{
    std::string t = platform::Trim(path);
    size_t sep = t.find_last_of("\\/:");
    return sep == std::string::npos ? t : t.substr(sep + 1);
}

bool HasDriveLetter(std::string_view text) { return text.find(':') != std::string_view::npos; }


std::string PadRight(std::string_view text, int32_t width)
{
    std::string t = platform::Trim(text);
    // resize both pads and cuts: at width 3, "AB" gains one blank and "ABCD" becomes "ABC". A
    // negative width counts as 0.
    t.resize(static_cast<size_t>(std::max<int32_t>(width, 0)), ' ');
    return t;
}

} // namespace cordalis::sys
