/*
 * Collects material, sheet size and clamp positions from the comments at the top of a program and
 * formats them for the report. Each comment is upper-cased, split at its first colon and matched
 * by label, and the text after the colon is tried against several notations. One header is passed
 * along from line to line, so what an earlier line settled stays.
 */
#include "processing/program_header.h"

#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "processing/word_reader.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

using Keys = std::vector<std::string_view>;

// The clamp forms of a machine, tried in order; the first two keys of a form decide whether
// it applies.
std::vector<Keys> ClampForms(int16_t clampCount)
{
    // The forms for one clamp count have equally many keys, so a later form overwrites every value
    // that a failed one left.
    if (clampCount == 3)
        return {{"L", "M", "R"}, {"L=", "M=", "R="}, {"A", "B", "C"}, {"A=", "B=", "C="},
                {"1=", "2=", "3="}};
    if (clampCount == 4)
        return {{"A", "B", "C", "D"}, {"A=", "B=", "C=", "D="}, {"1=", "2=", "3=", "4="}};
    // Any count other than 3 and 4 is read as two clamps.
    return {{"L", "R"}, {"L=", "R="}, {"A", "B"}, {"A=", "B="}, {"1=", "2="}};
}

double ValueAfter(std::string_view text, std::string_view key)
{
    // The reader's error is not passed on; the sheet sizes and the first two clamps count only
    // when they are above 0.
    return ReadWordValue(text, key).Value;
}

// True when `second` occurs in the text and its first occurrence follows the first
// occurrence of `first`.
bool FollowsIn(std::string_view text, std::string_view first, std::string_view second)
{
    const size_t a = text.find(first);
    const size_t b = text.find(second);
    return a != std::string_view::npos && b != std::string_view::npos && b > a;
}

bool LabelBeforeColon(std::string_view upper, std::string_view label, size_t colon)
{
    const size_t p = upper.find(label);
    return p != std::string_view::npos && p < colon;
}

void ReadSheet(std::string_view upper, size_t colon, ProgramHeader& header)
{
    const std::string_view after = upper.substr(colon + 1);
    // A size counts only as a pair: if either value is not above 0, both are cleared, so no
    // half-read sheet remains and the next form gets its turn.
    auto settle = [&] {
        if (!header.SheetGiven()) {
            header.SheetX = 0;
            header.SheetY = 0;
        }
    };
    // X.. Y..
    if (!header.SheetGiven() && FollowsIn(after, "X", "Y")) {
        header.SheetX = static_cast<float>(ValueAfter(after, "X"));
        header.SheetY = static_cast<float>(ValueAfter(after, "Y"));
        settle();
    }
    // X=.. Y=..
    if (!header.SheetGiven() && FollowsIn(after, "X=", "Y=")) {
        header.SheetX = static_cast<float>(ValueAfter(after, "X="));
        header.SheetY = static_cast<float>(ValueAfter(after, "Y="));
        settle();
    }
    // width X height
    const size_t x = after.find('X');
    // For 900 X 600 the width is the number after the colon, which is why the colon stays in that
    // text, and the height follows the X. A Y after the first X rules this form out, so a failed
    // X.. Y.. text is not tried as width and height.
    if (!header.SheetGiven() && x != std::string_view::npos
        && after.find('Y', x + 1) == std::string_view::npos) {
        header.SheetX = static_cast<float>(ValueAfter(upper.substr(colon), ":"));
        header.SheetY = static_cast<float>(ValueAfter(after, "X"));
        settle();
    }
}

void ReadClamps(std::string_view upper, size_t colon, int16_t clampCount, ProgramHeader& header)
{
    const std::string_view after = upper.substr(colon + 1);
    auto& c = header.Clamps;
    for (const Keys& form : ClampForms(clampCount)) {
        if (c[0] > 0 && c[1] > 0)
            break;
        if (!FollowsIn(after, form[0], form[1]))
            continue;
        for (size_t i = 0; i < form.size(); ++i)
            c[i] = ValueAfter(after, form[i]);
    }
}

} // namespace

void ApplyHeaderComment(const std::string& comment, int16_t clampCount, ProgramHeader& header)
{
    const std::string upper = sys::UpperCase(comment);
    const size_t colon = upper.find(':');
    if (colon == std::string::npos)
        return;

    // The first material that is not blank wins. It is cut from the original comment to keep its
    // case, at the colon's position in the upper-cased copy, so upper-casing must not change the
    // length.
    if (header.Material.empty() && LabelBeforeColon(upper, "MATERIAL", colon))
        header.Material = sys::Trim(std::string_view(comment).substr(colon + 1));

    if (!header.SheetGiven() && LabelBeforeColon(upper, "SHEET", colon))
        ReadSheet(upper, colon, header);

    if (LabelBeforeColon(upper, "CLAMP", colon)) {
        ReadClamps(upper, colon, clampCount, header);
        // Without both of the first two clamps, everything a failed form left is dropped, the
        // third and fourth values too.
        if (header.Clamps[0] <= 0 || header.Clamps[1] <= 0)
            header.Clamps = {};
    }
}

ProgramHeader ParseProgramHeader(const std::string& programTextPath, int16_t clampCount)
{
    sys::RecordLastFile(programTextPath);
    auto reader = platform::TextReader::Open(programTextPath);
    if (!reader)
        return {};
    return ParseProgramHeader(*reader, clampCount);
}

ProgramHeader ParseProgramHeader(platform::TextReader program, int16_t clampCount)
{
    ProgramHeader header;
    // The last line of the file is examined like every other: a program may end in its
    // header.
    while (true) {
        auto line = program.ReadLine();
        if (!line)
            break;
        const std::string text = sys::Trim(*line);
        if (!text.empty() && text.find('!') == std::string::npos)
            break;
        ApplyHeaderComment(sys::TextAfterBang(text), clampCount, header);
    }
    return header;
}

HeaderReports MakeHeaderReports(const ProgramHeader& header, int16_t clampCount)
{
    HeaderReports reports;
    auto number = [](double v) { return sys::FormatNumber(v, -1); };
    auto single = [](float v) { return sys::FormatNumber(v, -1); };
    if (!header.Material.empty())
        reports.Material = "Material :  " + header.Material;
    reports.Sheet = "Sheet Size :  " + single(header.SheetX) + "x" + single(header.SheetY);

    const auto& c = header.Clamps;
    int set = 0;
    // Counts the clamps up to the first one not set, and never past the four stored. Positions
    // 200, 800 and 0 on a machine with three clamps give 2, so the text is 200 & 800; with none
    // set it is 0 & 0.
    while (set < clampCount && set < 4 && c[set] > 0)
        ++set;
    reports.Clamps = "Clamps :  " + number(c[0]);
    if (set == 3 || set == 4) {
        reports.Clamps += ", " + number(c[1]) + ", " + number(c[2]);
        if (set == 4)
            reports.Clamps += ", " + number(c[3]);
    } else {
        reports.Clamps += " & " + number(c[1]);
    }
    return reports;
}

} // namespace cordalis::processing
