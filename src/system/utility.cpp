#include "system/utility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/drives.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "system/paths.h"
#include "system/screen_services.h"

namespace cordalis::sys {
namespace {

UtilityState g_utility;

} // namespace

UtilityState& Utility() { return g_utility; }

void ResetUtility() { g_utility = UtilityState{}; }

// ---- Number texts ------------------------------------------------------------------------

namespace {

std::string FormatWithDigits(double value, int16_t places, int digits)
{
    std::string t;
    if (places < 0) {
        t = platform::Trim(platform::NumberText(value, digits));
        if (t.find("E-") != std::string::npos || t.find("D-") != std::string::npos) t = "0";
    } else {
        int p = std::min<int>(places, 6);
        double r = Round(value, p);
        if (digits == 7) r = static_cast<double>(static_cast<float>(r));
        t = platform::Trim(platform::NumberText(r, digits));
        if (t.find("E-") != std::string::npos || t.find("D-") != std::string::npos) t = "0";
        if (t.find_first_of("ED") != std::string::npos) {
            // A value too large for the plain form keeps its exponent; cutting its digits after
            // the point would lose the exponent.
            if (t.find('.') == std::string::npos) t += "." + std::string(static_cast<size_t>(p), '0');
            if (p == 0 && t.back() == '.') t.pop_back();
            return t;
        }
        if (t.find('.') == std::string::npos) t += ".000000";
        else if (t.front() == '.') t = "0" + t + "000000";
        else t += "000000";
        size_t point = t.find('.');
        t = p == 0 ? t.substr(0, point) : t.substr(0, point + 1 + static_cast<size_t>(p));
    }
    if (!t.empty() && t.front() == '.') t = "0" + t;
    else if (t.size() >= 2 && t[0] == '-' && t[1] == '.') t = "-0" + t.substr(1);
    return t;
}

} // namespace

std::string FormatNumber(double value, int16_t places) { return FormatWithDigits(value, places, 15); }

std::string FormatNumber(float value, int16_t places)
{
    return FormatWithDigits(static_cast<double>(value), places, 7);
}

std::string FormatNumber(int32_t value, int16_t places)
{
    return FormatWithDigits(static_cast<double>(value), places, 15);
}

std::string IntToText(int16_t value) { return std::to_string(value); }

std::string LongToText(int32_t value) { return std::to_string(value); }

std::string ZeroPad(int16_t n, int16_t width)
{
    if (width < 1) return {};
    std::string t = std::string(static_cast<size_t>(width), '0') + IntToText(n);
    return t.substr(t.size() - static_cast<size_t>(width));
}

std::string PadRight(std::string_view text, int32_t width)
{
    std::string t = platform::Trim(text);
    t.resize(static_cast<size_t>(std::max<int32_t>(width, 0)), ' ');
    return t;
}

// ---- Angles and points ---------------------------------------------------------------

double NormaliseAngle(double angle)
{
    if (!std::isfinite(angle)) return 0;
    // A huge angle is brought near the range first so that the steps of 360 still count.
    if (std::fabs(angle) >= 1e6) angle = std::fmod(angle, 360.0);
    while (angle < 0) angle += 360;
    while (angle >= 360) angle -= 360;
    return angle;
}

double RadToDeg(double radians) { return radians * 180 / Pi; }

double DegToRad(double degrees) { return degrees / 180 * Pi; }

void PolarToXY(double length, double angle, double& dx, double& dy)
{
    double r = DegToRad(NormaliseAngle(angle));
    dx = length * std::cos(r);
    dy = length * std::sin(r);
}

void PolarToXY(double length, double angle, float& dx, float& dy)
{
    double x, y;
    PolarToXY(length, angle, x, y);
    dx = static_cast<float>(x);
    dy = static_cast<float>(y);
}

void XYToPolar(double dx, double dy, double& length, double& angle)
{
    length = std::sqrt(dx * dx + dy * dy);
    if (dx == 0) {
        angle = dy > 0 ? 90 : (dy < 0 ? 270 : 0);
    } else if (dy == 0) {
        angle = dx > 0 ? 0 : 180;
    } else {
        double d = RadToDeg(std::atan(std::fabs(dy) / std::fabs(dx)));
        if (dx > 0) angle = dy > 0 ? d : 360 - d;
        else angle = dy > 0 ? 180 - d : 180 + d;
    }
    angle = NormaliseAngle(angle);
}

void XYToPolar(double dx, double dy, float& length, float& angle)
{
    double l, a;
    XYToPolar(dx, dy, l, a);
    length = static_cast<float>(l);
    angle = static_cast<float>(a);
}

void RotatePoint(double centreX, double centreY, double& x, double& y, double angle)
{
    double length, a, dx, dy;
    XYToPolar(x - centreX, y - centreY, length, a);
    PolarToXY(length, a + angle, dx, dy);
    x = centreX + dx;
    y = centreY + dy;
}

void RotatePoint(double centreX, double centreY, float& x, float& y, double angle)
{
    double px = x, py = y;
    RotatePoint(centreX, centreY, px, py, angle);
    x = static_cast<float>(px);
    y = static_cast<float>(py);
}

bool InsideBox(float x1, float y1, float x2, float y2, double px, double py)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    return x1 <= px && px <= x2 && y1 <= py && py <= y2;
}

void SwapIntegers(int16_t& a, int16_t& b) { SwapVariants(a, b); }

bool IsTenOrMore(int16_t n) { return n >= 10; }
bool IsOneToNine(int16_t n) { return n >= 1 && n <= 9; }
bool IsTwentyOrMore(int16_t n) { return n >= 20; }

// ---- Texts ----------------------------------------------------------------------------

std::string Trim(std::string_view text) { return platform::Trim(text); }

std::string UpperCase(std::string_view text) { return platform::UpperCase(text); }

namespace {

// The trimmed text before the first `mark` (all of it when there is none).
std::string Before(std::string_view line, char mark)
{
    return platform::Trim(line.substr(0, line.find(mark)));
}

// The trimmed text after the first `mark`; `whole` decides what a line without it gives.
std::string After(std::string_view line, char mark, bool whole)
{
    size_t pos = line.find(mark);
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

// ---- Key filter -------------------------------------------------------------------------

namespace {

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool OneOf(int c, std::string_view set) { return c > 0 && c < 256 && set.find(static_cast<char>(c)) != set.npos; }

} // namespace

int16_t FilterKeyAscii(int16_t keyCode, int16_t mode, std::string_view currentText, int32_t selectionLength)
{
    if (mode == KeyModeAny) return keyCode;
    if (keyCode == KeyBackspace || keyCode == KeyEnter) return keyCode;

    const int c = keyCode;
    bool accepted = false;
    int32_t limit = -1;   // no limit
    bool nameLike = false;
    switch (mode) {
    case KeyModeDigits: accepted = IsDigit(c); break;
    case KeyModeSigned: accepted = IsDigit(c) || c == '-'; break;
    case KeyModeDecimal: accepted = IsDigit(c) || c == '.'; break;
    case KeyModeSignedDecimal: accepted = IsDigit(c) || c == '-' || c == '.'; break;
    case KeyModeArithmetic: accepted = IsDigit(c) || OneOf(c, "()*+-./"); break;
    case KeyModeShortName:
        accepted = IsLetter(c) || IsDigit(c) || c == '-' || c == '_';
        limit = 8;
        break;
    case KeyModeName:
    case KeyModeLongName:
    case KeyModeNamePattern:
        nameLike = true;
        accepted = IsLetter(c) || IsDigit(c) || c == ' ' || OneOf(c, "!#$%&()+-.=_") ||
                   (mode == KeyModeNamePattern && (c == '*' || c == '?'));
        limit = mode == KeyModeName ? 32 : 36;
        break;
    default:
        if (mode < 0) return keyCode;   // modes not listed take every key
        nameLike = true;
        accepted = IsLetter(c) || IsDigit(c) || c == ' ' || OneOf(c, ";!#$%&()+-.=_");
        limit = mode;
        break;
    }
    if (accepted && nameLike && c == ' ' && currentText.empty()) accepted = false;
    if (accepted && limit >= 0 && selectionLength <= 0 &&
        static_cast<int64_t>(currentText.size()) >= limit)
        accepted = false;
    if (accepted) return keyCode;
    MessageBox().Beep();
    return 0;
}

// ---- Files and directories -----------------------------------------------------------

void RecordLastFile(const std::string& path)
{
    // The breadcrumb is best effort: a failure to write it must not stop the open it
    // precedes.
    auto writer = platform::TextWriter::Open(Paths().ServicePath + "LastFile.txt", platform::WriteMode::Create);
    if (!writer) return;
    (void)writer->WriteLine(path);
    (void)writer->Close();
}

std::string DirectoryPrefix(std::string_view entry)
{
    std::string t = platform::Trim(entry);
    if (HasDriveLetter(t)) return t.substr(0, 2) + "/";
    return Paths().DataRoot + t + "/";
}

bool DirectoryExists(std::string_view entry)
{
    std::string path = DirectoryPrefix(platform::Trim(entry));
    path.pop_back();
    return platform::Exists(path);
}

bool DriveIsReady(std::string_view path) { return platform::DriveReady(path); }

void DeleteProgramFiles(const std::string& directory, const std::string& programName)
{
    for (const char* ext : {".prg", ".inf", ".rpt", ".stg"}) {
        std::string path = directory + programName + ext;
        if (platform::FileExists(path)) (void)platform::DeleteFile(path);
    }
}

void ClearSearchRecord(SearchRecord& record)
{
    record.Flag = 0;
    record.SearchDirectory.clear();
    record.SearchProgram.clear();
}

} // namespace cordalis::sys
