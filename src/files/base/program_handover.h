#pragma once
// What the program screen hands to the screens it opens: the program that the line editor
// edits (EditTitle, EditPath) and the texts that the search screen searches for.
#include <string>

#include "system/utility.h"

namespace cordalis::files {

struct ProgramHandoverState {
    std::string EditTitle;   // the program's name, shown in the editor's title
    std::string EditPath;    // the file the editor opens
    sys::SearchRecord Search;
};

ProgramHandoverState& Handover();
void ResetHandover();

} // namespace cordalis::files
