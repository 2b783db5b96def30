#pragma once
// The table builder: turns the blended, kerf-compensated block file of a program slot (base
// "krw") into the controller's table, one or two "TABLE(index,values...)" commands per block,
// which store a run of numbers into the controller's TABLE memory at a given index. The lines
// go to base "tbl" (80-byte records, streamed to the controller row by row) and base "tbx" (the
// same lines as text); every block of base "krw" gets the number of rows written up to and
// including it in its TableRow.
//
// Each slot has its own ring of indices in the controller: slot 1 from 500, slot 2 from 750.
// Before a line is composed an index beyond the ring's limit (700, 950) goes back to its start,
// so a line may start at the limit itself and run a few indices past it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "processing/block_file.h"

namespace cordalis::processing {

// Longest line a record of base "tbl" holds.
inline constexpr std::size_t TableRecordLength = 80;
// Most rows a table can have (row numbers are 16-bit).
inline constexpr int32_t MaxTableRows = 32767;

// The index ring of a slot (any slot other than 2 is slot 1).
struct TableRing {
    int16_t Start = 500;
    int16_t Limit = 700;
};
TableRing TableRingOf(int16_t slot);

struct TableResult {
    // Rows written, the end row included: the slot's table row count.
    int16_t Rows = 0;
    // Not empty when the table could not be made whole: a line longer than its record, more
    // rows than a table can number, or a file that failed. Such a table must not be used.
    std::string Error;
    // The error is the program's (a line too long, too many rows), not a file's.
    bool Critical = false;

    bool Completed() const { return Error.empty(); }
};

// Builds the table of slot `slot` from base & "krw" (base is trimmed first): base "tbl" is
// deleted and written anew, base "tbx" rewritten, and base "krw", read whole, is written
// whole again with the TableRow of every block.
TableResult BuildTable(int16_t slot, std::string_view base);
// The same on the records of base "krw" held in memory (record 1 the header): the table files
// are written, each in order from its first row, and every block gets its TableRow in memory
// only.
TableResult BuildTable(int16_t slot, std::string_view base, BlockRecords& blocks);

// The table's two files as texts: base "tbl"'s records and base "tbx"'s lines.
struct TableTexts {
    std::string Records;
    std::string Lines;
};
// The same, with the rows composed onto the texts in memory and no file written.
TableResult BuildTable(int16_t slot, BlockRecords& blocks, TableTexts& texts);
class TableBuilder;

// The table built block by block, as the road hands the blocks on: each block of base "krw"
// in turn, from record 2 on, gets its rows on the texts and its TableRow; End adds the end
// row. Each call returns an error text, empty when it went well; after an error the rows must
// not be used.
class TableStream {
public:
    // `records`: about how many blocks will come, for the room the texts take at once.
    TableStream(int16_t slot, TableTexts& texts, std::size_t records);
    ~TableStream();

    std::string Block(int32_t r, BlockRecord& block);
    std::string End();
    int16_t Rows() const;
    bool Critical() const;

private:
    std::unique_ptr<TableBuilder> builder_;
};

} // namespace cordalis::processing
