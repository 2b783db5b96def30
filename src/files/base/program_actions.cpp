/*
 * Does the checks and preparation that come before the editor, the search screen or a restart, and
 * tells the caller by its result whether to go on. What the next step needs is left in shared
 * state: the hand-over record for the editor and the search, the gather states and the start block
 * for a restart. That state is written only after the checks have passed, so a refused request
 * leaves the earlier values in place.
 */
#include "files/base/program_actions.h"

#include "files/base/operator_names.h"
#include "files/base/program_handover.h"
#include "files/base/program_loading.h"
#include "platform/file_system.h"
#include "processing/gather.h"
#include "processing/restart_block.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/screen_services.h"
#include "system/slot_files.h"
#include "system/utility.h"

namespace cordalis::files {

std::string CreateDirectoryQuestion(const std::string& directory)
{
    return "Directory\n" + directory + "\nDoes Not Exist !\n\nCreate It ?";
}

EditOutcome PrepareEdit(std::string_view directoryText, std::string_view programText)
{
    EditOutcome outcome;
    const std::string prog = sys::Trim(programText);
    const std::string dir = sys::Trim(directoryText);
    // The directory is tested first, so two bad names give one message, about the directory. Both
    // tests must come before the names are joined into paths: ".." or a name with "/" would lead
    // out of the data directory.
    if (!IsValidName(dir)) {
        sys::MessageBox().ShowWarning(InvalidDirectoryNameText, sys::ButtonsOk, sys::IconWarning);
        return outcome;
    }
    if (!IsValidName(prog)) {
        sys::MessageBox().ShowWarning(InvalidProgramNameText, sys::ButtonsOk, sys::IconWarning);
        return outcome;
    }

    const sys::PathState& paths = sys::Paths();
    if (!platform::IsDirectory(paths.DataRoot + dir)) {
        outcome.Asked = true;
        outcome.Answer = sys::MessageBox().ShowWarning(CreateDirectoryQuestion(dir), sys::ButtonsCancelOk, sys::IconWarning);
        // On CANCEL the caller sees Asked true with Answer and Open false; after an invalid name
        // all three are false.
        if (!outcome.Answer) return outcome;
        // A directory that cannot be made leaves the editor a path that does not exist; it
        // says so when it opens it.
        (void)platform::MakeDirectory(paths.DataRoot + dir);
    }

    // The extension is added after the length check, so a program name of 32 characters gives a
    // file name of 36.
    const std::string path = sys::DirectoryPrefix(dir) + prog + ".prg";
    const std::string templatePath = paths.DataRoot + "Template.prg";
    // With no template nothing is created, and the editor is still given the path of the missing
    // file. The same holds when the copy fails, since its result is not used.
    if (!platform::FileExists(path) && platform::FileExists(templatePath)) {
        sys::RecordLastFile(templatePath);
        (void)platform::CopyFile(templatePath, path);
    }

    ProgramHandoverState& handover = Handover();
    handover.EditTitle = prog;
    handover.EditPath = path;
    outcome.Open = true;
    return outcome;
}

bool PrepareSearch(std::string_view directoryText, std::string_view programText)
{
    const std::string dir = sys::Trim(directoryText);
    const std::string prog = sys::Trim(programText);
    // Only the length is tested, because IsValidName would refuse the empty text that a search
    // allows. 32 characters pass, 33 do not.
    if (dir.size() > MaxNameLength) {
        sys::MessageBox().ShowWarning(InvalidDirectorySearchText, sys::ButtonsOk, sys::IconWarning);
        return false;
    }
    if (prog.size() > MaxNameLength) {
        sys::MessageBox().ShowWarning(InvalidProgramSearchText, sys::ButtonsOk, sys::IconWarning);
        return false;
    }
    // Written after both checks, so the record never mixes a new directory with an old program.
    sys::SearchRecord& search = Handover().Search;
    search.SearchDirectory = dir;
    search.SearchProgram = prog;
    return true;
}

bool PrepareRestart()
{
    const int16_t n = sys::ProgramSlots().ActiveSlot;
    bool present = sys::Slot(n).Loaded;
    // Once one test fails, the && skips the remaining file lookups.
    for (const char* ext : {"cfg", "drw", "cnv", "tbl"})
        present = present && platform::FileExists(sys::SlotFilePath(n, ext));
    if (!present) {
        sys::MessageBox().Beep();
        return false;
    }
    processing::ClearGatherState(processing::RestartState());
    processing::ClearGatherState(processing::RestartNextState());
    // The function returns a reference, so this sets the shared start block itself back to 0.
    processing::RestartFromBlock() = 0;
    return true;
}

} // namespace cordalis::files
