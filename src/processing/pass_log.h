#pragma once
// The head of a pass log (Reverse.txt of the interpreter, Gather.txt of the gather pass): the
// program, its directory and the time of the pass, in the layout both logs share.
#include <string>
#include <vector>

#include "platform/file_result.h"
#include "processing/program_flow.h"

namespace cordalis::processing {

// The present local date and time as "dd/mm/yy hh:mm" (hours 00 to 23).
std::string PassTimeText();

// The three head lines: "PROGRAM   :  " & program, "DIRECTORY :  " & directory (both trimmed)
// and "TIME      :  " & the present date and time.
std::vector<std::string> PassLogHeader(const std::string& program, const std::string& directory);

// Starts the log at `path` with its head lines, written over an earlier log in place and cut
// to them (a log rewritten at every pass need not wait for the last one to reach the disk).
platform::Status StartPassLog(const std::string& path, const std::string& program, const std::string& directory);

// The critical message of an IF line that cannot act: an error of the block in its condition,
// no GOTO or ABORT after it, or no comparison operator in it. Empty when the line can act.
std::string IfLineProblem(const IfResult& result);

} // namespace cordalis::processing
