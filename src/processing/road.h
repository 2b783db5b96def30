#pragma once
// The processing road of a program loaded into a program slot: the slot's working copy of the
// program (base "prg") is converted, interpreted, kerf-compensated, blended and turned into
// TABLE lines, in that order, each pass handing the next its files in the installation root
// (base = RootPath & "Actvprg" & slot & "."). A program that any pass cannot accept is refused
// with the text the operator is shown. Nothing here touches a screen or the controller: the
// program screen runs it and then makes the slot live.
#include <cstdint>
#include <string>

#include "platform/file_result.h"
#include "processing/blend.h"
#include "processing/kerf.h"
#include "processing/table_builder.h"
#include "system/program_slots.h"
#include "system/slot_files.h"

namespace cordalis::processing {

// How far a road got.
enum class RoadStep : int16_t {
    Copy,            // the working copy and its laser file (LoadProgramIntoSlot only)
    Conversion,
    Interpretation,
    Kerf,
    Blending,
    Table,
    SlotFiles,       // line records and slot description (LoadProgramIntoSlot only)
    Done,
};
const char* RoadStepName(RoadStep step);

struct RoadResult {
    RoadStep Reached = RoadStep::Conversion;  // the step that refused, or Done

    platform::Status Conversion;
    int16_t CriticalErrors = 0;               // of the interpreter (Reverse.txt lists them)
    std::string MaterialReport;
    std::string SheetReport;
    std::string ClampReport;
    float LoadPointY = 0;
    sys::JobStatistics Statistics;
    sys::BlockFileHeader Drawing;             // record 1 of base "drw"
    KerfResult Kerf;
    BlendResult Blend;
    int16_t KerfRecordCount = 0;              // record 1 of base "krw"
    TableResult Table;

    bool Refused = false;
    // The message for the operator when refused, lines separated by LF: the program's name,
    // then the reason ("Can Not Be Selected Due To Errors in Code !", "... Illegal Kerf
    // Width !"), then, for a failure of a pass itself, what failed.
    std::string RefusalText;
};

// The passes on a slot's working copy, in the order of the program-selection road: conversion,
// interpretation (refused on critical errors), the drawing's header, kerf with the header's
// kerf width (refused for an illegal kerf width), blending, the kerf file's header, the table.
// `directory` and `program` name the program as the slot does. The blocks stay in memory
// from the interpreter to the table; base "drw" is written once, whole, when kerf has numbered
// its copies, base "krw" once the table has given every block its row.
RoadResult RunProcessingRoad(const std::string& directory, const std::string& program, const std::string& base,
                             int16_t slot);

// The working copy of a program in a slot: source & ".prg" (source is the program's path
// without extension) copied to base "prg" with every line trimmed and empty lines left out;
// a program without a laser file first gets one from SettingsPath (Default.lsr, else the first
// *.lsr there), then its laser file is copied to base "lsr". A program that is not 8-bit text
// (NUL bytes, a UTF-16 byte-order mark) is refused with ReadFailed saying so.
platform::Status CopyProgramToSlot(const std::string& source, const std::string& base);

// The whole road of loading a program into slot n, without screens and controller: the slot
// emptied and named, the working copy, the passes, then the slot's record filled and its line
// records, description, statistics and zeroed batch counters written. A refused program leaves
// the slot empty. The slot is not marked loaded: making it live is the caller's.
RoadResult LoadProgramIntoSlot(int16_t n, const std::string& directory, const std::string& program);

} // namespace cordalis::processing
