#pragma once
// The working files of the program slots, in the installation root, named
// "Actvprg" & n & "." & extension for slot n. The small text files (.cfg, .btc, .sts) carry a
// slot from one run to the next; .lsr is the program's laser file; .rnd holds the program's
// lines as 80-byte records for the running view; .tbl the controller's TABLE rows; .drw and
// .krw are the block files, whose header record describes the sheet.
//
// Text files are 8-bit text with CR LF line ends; a number is printed with a blank before it
// when it is not negative (a "-" otherwise) and a blank after it, with 7 significant digits
// for a single (" 5 ", " .5 ", "-2.25 "); every text file the system writes ends with a line
// "******".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"
#include "system/program_slots.h"

namespace cordalis::sys {

// Every working file of a slot, by extension.
inline constexpr std::array<std::string_view, 12> SlotFileExtensions = {
    "prg", "bdy", "cnv", "drw", "krw", "tbl", "tbx", "rnd", "cfg", "sts", "btc", "lsr"};
// The files a slot needs to be restored at start-up: its description, the program and its
// texts (the body and the normalised program that a restart reads), the line records, the
// block files and the table.
inline constexpr std::array<std::string_view, 8> RestoreFileExtensions = {"cfg", "prg", "bdy", "cnv",
                                                                          "rnd", "drw", "krw", "tbl"};

inline constexpr int32_t BlockRecordLength = 516;
inline constexpr int32_t LineRecordLength = 80;
inline constexpr int32_t TableRecordLength = 80;

// RootPath & "Actvprg" & n & "." (the base that the processing passes are given).
std::string SlotBase(int16_t n);
// SlotBase(n) & extension.
std::string SlotFilePath(int16_t n, std::string_view extension);

// ---- Batch counters (.btc): the five counters, then "******" -----------------------------

platform::Status SaveBatchCounters(int16_t n, const BatchCounters& counters);
// All five 0, then the file's values when it exists. Each must be a whole number, and the
// four that go to the controller not negative; a value that is not, or any failure while
// reading, leaves all five 0 (the failure, naming the file and the line, comes back).
platform::Status LoadBatchCounters(int16_t n, BatchCounters& counters);

// ---- Job statistics (.sts): the three values, then "******" ------------------------------

platform::Status SaveJobStatistics(int16_t n, const JobStatistics& statistics);
// All three 0, then the file's values when it exists; a file that cannot be read comes back
// as an error and leaves them 0.
platform::Status LoadJobStatistics(int16_t n, JobStatistics& statistics);

// ---- Program laser file (.lsr): a title line, then the ten values as delimited fields ----

// When the file exists its values replace the settings (nothing changes when it does not,
// or when it cannot be read: the error comes back). An index below 1 or above the laser
// list's upper bound becomes 1 (or, when 1 lies outside the list, its lower bound 0).
platform::Status LoadProgramLaserSettings(const std::string& path, LaserSettings& settings);

// ---- Slot description (.cfg) --------------------------------------------------------------

// Seven lines: name, directory entry, source path, line count, table row count, load point
// Y, "******".
platform::Status SaveSlotDescription(int16_t n, const ProgramSlot& slot);
// Reads lines 1 to 3 (trimmed) and the three numbers into the slot record.
platform::Status LoadSlotDescription(int16_t n, ProgramSlot& slot);

// Whether every file of RestoreFileExtensions is there for slot n; the first missing one
// comes back named.
platform::Status SlotFilesPresent(int16_t n);

// Whether slot n's files agree with the record read from them, as a program load leaves
// them: every file of RestoreFileExtensions is there, the .rnd and .tbl hold exactly the line
// and row counts of the description, each block file holds the records its header counts, and
// the load point lies within the machine's Y travel. The first disagreement comes back naming
// the file.
platform::Status CheckSlotFilesAgree(int16_t n, const ProgramSlot& slot);

// ---- Line records (.rnd) -----------------------------------------------------------------

// Writes slot n's .rnd from its .bdy: record i holds the i-th line that is not empty after
// trimming, trimmed, padded with blanks and cut to 80 bytes. Returns the number of records
// (a body of more than 32,767 such lines is refused).
platform::Result<int16_t> WriteLineRecords(int16_t n);

// ---- Table rows (.tbl) --------------------------------------------------------------------

// Rows first to last of slot n's table file, each trimmed of blanks.
platform::Result<std::vector<std::string>> ReadTableRows(int16_t n, int32_t first, int32_t last);

// ---- Block-file header ---------------------------------------------------------------------

// The header record (record 1) of a block file as the slots use it.
struct BlockFileHeader {
    std::string Material;          // trimmed
    float SheetX = 0.0f;
    float SheetY = 0.0f;
    std::array<float, 4> Clamps{};
    float KerfWidth = 0.0f;
    int16_t RecordCount = 0;       // records of the file, header included
    bool Inch = false;             // the program works in inch
};
platform::Result<BlockFileHeader> ReadBlockFileHeader(const std::string& path);
// The TableRow of every block of a block file (records 2 to the count of its header), in
// order: the last table row of block b is element b - 1.
platform::Result<std::vector<int16_t>> ReadBlockTableRows(const std::string& path);
// The same from the bytes of a header record (516 of them).
BlockFileHeader BlockFileHeaderOf(const std::string& record);
// Material, sheet, clamps, kerf width, path record count and inch flag of a slot from the
// header of its .drw file.
void ApplyDrawingHeader(const BlockFileHeader& header, ProgramSlot& slot);

// Slot n's block-file record of block b (b + 1, after the header): its main-program line,
// sub-program number and sub-program line. All zero when the record cannot be read (the
// error comes back).
struct BlockSourceLine {
    int32_t RecordNumber = 0;
    int16_t MainLine = 0;
    int16_t SubNumber = 0;
    int16_t SubLine = 0;
};
platform::Status ReadBlockSourceLine(int16_t n, int16_t block, BlockSourceLine& line);

} // namespace cordalis::sys
