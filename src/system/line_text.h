#pragma once
// The texts of settings and NC lines: trimming, the parts around ":", "!" and ";", and names
// of files.
#include <cstdint>
#include <string>
#include <string_view>

namespace cordalis::sys {

// Removes blanks (0x20) at both ends only.
std::string Trim(std::string_view text);
// Upper case of the letters (Latin-1).
std::string UpperCase(std::string_view text);

// The text after the first ":", trimmed; a line without ":" whole, trimmed.
std::string ValueAfterColon(std::string_view line);
// The code part of an NC line: the text before the first "!", trimmed.
std::string TextBeforeBang(std::string_view line);
// The comment part: the text after the first "!", trimmed; empty without "!".
std::string TextAfterBang(std::string_view line);
// A controller command without its comment: the text before the first ";", trimmed.
std::string TextBeforeSemicolon(std::string_view line);
// Every blank removed.
std::string RemoveSpaces(std::string_view text);
// The trimmed name up to its last "." (unchanged, trimmed, without a ".").
std::string StripExtension(std::string_view name);
// The characters after the last "\", "/" or ":" of the trimmed path.
std::string FileNameOfPath(std::string_view path);
// True when the text contains ":" (a drive entry).
bool HasDriveLetter(std::string_view text);


// The text trimmed, padded with blanks and cut to exactly `width` characters.
std::string PadRight(std::string_view text, int32_t width);

} // namespace cordalis::sys
