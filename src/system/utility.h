#pragma once
// The shared routines of the whole system: the arithmetic evaluator of the number pad and
// the NC words, the number formatter, angle and point geometry, text routines for settings
// and NC lines, the key filter of the on-screen pads, and small file and directory routines.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/arithmetic.h"
#include "system/numbers.h"

namespace cordalis::sys {

// ---- Arithmetic and numbers -----------------------------------------------------------

// A number as text: places below 0 give the plain form (Str trimmed, "0.5", "-0.5"); places
// 0 to 6 (more count as 6) give exactly that many decimals after rounding halves to even
// ("3.00", "2", "0.2"). A tiny value that would need an exponent prints as 0; a value that
// rounds to zero prints without a sign. A single is written with its 7 digits.
std::string FormatNumber(double value, int16_t places);
std::string FormatNumber(float value, int16_t places);
std::string FormatNumber(int32_t value, int16_t places);

// Digits of the value without blanks ("-5", "12").
std::string IntToText(int16_t value);
std::string LongToText(int32_t value);
// The last `width` characters of `width` zeros followed by IntToText(n): 7 with width 2 is
// "07", 125 is "25". A width below 1 gives an empty text.
std::string ZeroPad(int16_t n, int16_t width);
// The text trimmed, padded with blanks and cut to exactly `width` characters.
std::string PadRight(std::string_view text, int32_t width);

// ---- Angles and points (degrees; pi is taken as 3.14159265) ---------------------------

inline constexpr double Pi = 3.14159265;

// Into [0, 360).
double NormaliseAngle(double angle);
double RadToDeg(double radians);
double DegToRad(double degrees);
// dx, dy of a vector of `length` at `angle` (normalised first).
void PolarToXY(double length, double angle, double& dx, double& dy);
void PolarToXY(double length, double angle, float& dx, float& dy);
// Length and angle in [0, 360) of a vector; the axis directions are exact.
void XYToPolar(double dx, double dy, double& length, double& angle);
void XYToPolar(double dx, double dy, float& length, float& angle);
// Turns (x, y) about the centre by `angle` degrees, counter-clockwise when positive.
void RotatePoint(double centreX, double centreY, double& x, double& y, double angle);
void RotatePoint(double centreX, double centreY, float& x, float& y, double angle);
// True when the point lies in the box of the two corners (either order), edges included.
bool InsideBox(float x1, float y1, float x2, float y2, double px, double py);

// Copies X, Y and Z of one point into another (any point type with members X, Y, Z).
template <class Point>
void CopyPoint(const Point& source, Point& destination)
{
    destination.X = source.X;
    destination.Y = source.Y;
    destination.Z = source.Z;
}
template <class T>
void SwapVariants(T& a, T& b)
{
    T t = a;
    a = b;
    b = t;
}
void SwapIntegers(int16_t& a, int16_t& b);

// ---- Tests of small integers -----------------------------------------------------------

bool IsTenOrMore(int16_t n);
bool IsOneToNine(int16_t n);
bool IsTwentyOrMore(int16_t n);

// ---- Texts of settings and NC lines ---------------------------------------------------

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

// Key filter modes of the pads.
enum : int16_t {
    KeyModeAny = 0,
    KeyModeDigits = -1,
    KeyModeSigned = -2,
    KeyModeDecimal = -4,
    KeyModeSignedDecimal = -5,
    KeyModeArithmetic = -6,
    KeyModeShortName = -8,
    KeyModeName = -32,
    KeyModeLongName = -321,
    KeyModeNamePattern = -322,
};
inline constexpr int16_t KeyBackspace = 8;
inline constexpr int16_t KeyEnter = 13;

// Returns the key code when the mode accepts the key for the current text (of which
// `selectionLength` characters are selected), else beeps (through the screen services) and
// returns 0. Modes n >= 1 accept program-line characters up to n characters.
int16_t FilterKeyAscii(int16_t keyCode, int16_t mode, std::string_view currentText,
                       int32_t selectionLength);

// ---- Files and directories ------------------------------------------------------------

// Rewrites ServicePath & "LastFile.txt" to hold the one line `path` (CR LF), so that after a
// failure the file names the file touched last. A failure to write it is ignored.
void RecordLastFile(const std::string& path);

// The full path of a directory entry: a drive entry (it holds ":") gives its first two
// characters and "/"; any other entry DataRoot & entry & "/". The entry is trimmed.
std::string DirectoryPrefix(std::string_view entry);
// True when DirectoryPrefix(entry) without its final "/" names an existing directory or
// file (ignoring case).
bool DirectoryExists(std::string_view entry);
// True when the drive named by the first two characters of the path can be listed; false
// after any failure.
bool DriveIsReady(std::string_view path);
// Deletes directory & name & ".prg", ".inf", ".rpt" and ".stg", each only when it exists.
// `directory` ends in "/".
void DeleteProgramFiles(const std::string& directory, const std::string& programName);

// The hand-over between the program and search screens.
struct SearchRecord {
    int16_t Flag = 0;
    std::string SearchDirectory;
    std::string SearchProgram;
};
void ClearSearchRecord(SearchRecord& record);

// ---- Module state ----------------------------------------------------------------------

struct UtilityState {
    bool EvaluateError = false;   // the last EvaluateArithmetic gave no value
};
UtilityState& Utility();
void ResetUtility();

} // namespace cordalis::sys
