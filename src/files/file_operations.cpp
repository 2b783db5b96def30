/*
 * Carries out the operations on part programs and their directories, with the questions and
 * messages that go with them. RunProgramOperation and RunDirectoryOperation choose the operation
 * and return an AfterOk, which says whether the screen stays open for a correction or closes.
 * Renaming, copying and moving programs all go through WriteProgram, which makes complete copies
 * beside the target before it clears the target's name. Questions and messages leave their answer
 * in the shared FileHandlingState, which also holds the operation the menu chose.
 */
#include "files/file_operations.h"

#include <string_view>

#include "files/base/operator_names.h"
#include "files/library.h"
#include "platform/file_family.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/screen_services.h"
#include "system/utility.h"

namespace cordalis::files {

namespace {

FileHandlingState g_fileHandling;

constexpr const char* Q = "\"";

std::string Quoted(const std::string& text)
{
    return Q + text + Q;
}

// There is only an OK button, so the message box's result is ignored and LastAnswer is set to
// true. A message that follows a refused question therefore overwrites that refusal.
void Tell(const std::string& text)
{
    sys::MessageBox().ShowWarning(text, sys::ButtonsOk, sys::IconWarning);
    FileHandling().LastAnswer = true;
}

bool Ask(const std::string& text)
{
    const bool answer = sys::MessageBox().ShowWarning(text, sys::ButtonsCancelOk, sys::IconWarning);
    FileHandling().LastAnswer = answer;
    return answer;
}

// A file operation that failed: what was being done, then the reason in plain words.
void TellFailure(const std::string& what, const platform::FileError& error)
{
    Tell("\n" + what + "\n\n" + error.message + " !");
}

std::string OverwriteQuestion(const std::string& name)
{
    return Quoted(name) + "\nAlready Exists !\n\nOverwrite It ?";
}

std::string ProgramPath(const std::string& dir, const std::string& name, const char* ext)
{
    // The parts are joined as they are, so dir must already end in its separator; callers pass the
    // result of DirectoryPrefix().
    return dir + name + ext;
}

// A count in the results: "1 Program Moved !", "3 Programs Moved !", "No Programs Moved !".
std::string CountResult(int count, const std::string& verb, bool noneAsNo)
{
    // noneAsNo only matters for a count of zero: true gives "No Programs Moved !", false gives "0
    // Programs Deleted !".
    if (count == 0 && noneAsNo) return "\n\nNo Programs " + verb + " !";
    if (count == 1) return "\n\n1 Program " + verb + " !";
    return "\n\n" + std::to_string(count) + " Programs " + verb + " !";
}

AfterOk DeletePrograms(const std::string& source, const std::vector<std::string>& selected)
{
    const size_t n = selected.size();
    if (n == 0) {
        Tell("\n\nNo Programs Selected !");
        return AfterOk::Stay;
    }
    const std::string question = n == 1 ? "\n\nDelete " + Quoted(selected.front()) + " !"
                                        : "\n\nDelete " + std::to_string(n) + " Programs !";
    if (!Ask(question)) return AfterOk::Close;
    int deleted = 0;
    for (const std::string& entry : selected) {
        const std::string name = sys::Trim(entry);
        sys::DeleteProgramFiles(source, name);
        // Success is judged by whether the .prg file is gone. The first program that remains ends
        // the run: if the third of five cannot be deleted, the operator reads "2 Programs Deleted
        // !" and the last two are not tried.
        if (platform::FileExists(ProgramPath(source, name, ".prg"))) {
            Tell("\n\nCan Not Delete " + Quoted(name) + " !");
            Tell(CountResult(deleted, "Deleted", false));
            return AfterOk::Close;
        }
        ++deleted;
    }
    Tell(CountResult(deleted, "Deleted", false));
    return AfterOk::Close;
}

// RENAME (move) and COPY AS (copy) of the current program within its directory.
AfterOk RenameOrCopyAs(bool rename, const std::string& source, const ProgramChoice& choice)
{
    if (!choice.Current) {
        Tell("\n\nNo Programs Selected !");
        return AfterOk::Stay;
    }
    const std::string oldName = sys::Trim(*choice.Current);
    const std::string newName = sys::Trim(choice.NewName);
    // Changing "part1" to "PART1" is allowed as a rename but refused as a copy, because both names
    // would stand for the same program.
    const bool caseOnly = platform::EqualsIgnoringCase(oldName, newName);
    if (!IsValidName(newName) || (!rename && caseOnly)) {
        Tell("\n\nInvalid Program Name !");
        return AfterOk::Stay;
    }
    const std::string verb = rename ? "Rename " : "Copy ";
    if (!Ask("\n" + verb + Quoted(oldName) + "\nAs " + Quoted(newName) + " ?")) return AfterOk::Close;
    // When only the case changes, a file found under the new name would be the program itself, so
    // there is nothing to ask about overwriting.
    if (!caseOnly && platform::FileExists(ProgramPath(source, newName, ".prg"))) {
        if (!Ask(OverwriteQuestion(newName))) return AfterOk::Close;
    }
    // A rename is a move within one directory, so the rename flag is passed on as WriteProgram's
    // move.
    const platform::Status written = WriteProgram(source, oldName, source, newName, rename);
    if (!written) {
        TellFailure("Can Not " + verb + Quoted(oldName) + " !", written.error());
        return AfterOk::Close;
    }
    Tell(rename ? "\n\n1 Program Renamed !" : "\n\n1 Program Copied !");
    return AfterOk::Close;
}

// MOVE TO (move) and COPY TO (copy) of the picked programs into another directory or drive.
AfterOk MoveOrCopyTo(bool move, const std::string& source, const ProgramChoice& choice)
{
    const size_t n = choice.Selected.size();
    if (n == 0) {
        Tell("\n\nNo Programs Selected !");
        return AfterOk::Stay;
    }
    if (!choice.Destination) {
        Tell("\n\nNo Destination Selected !");
        return AfterOk::Stay;
    }
    const std::string& dest = *choice.Destination;
    const std::string target = sys::DirectoryPrefix(dest);
    // Two names of one directory (a link, a drive's mount point, another spelling) are the
    // same directory: copying a program onto itself would clear its own files.
    const auto same = [&] { return choice.Source == dest || platform::SameDirectory(source, target); };
    const char* sameText = "\n\nOriginal & Destination Directories Are The Same !";
    if (same()) {
        Tell(sameText);
        return AfterOk::Stay;
    }
    const std::string verb = move ? "Move " : "Copy ";
    const std::string question = n == 1 ? "\n" + verb + Quoted(choice.Selected.front()) + "\nTo " + Quoted(dest) + " !"
                                        : "\n" + verb + std::to_string(n) + " Programs\nTo " + Quoted(dest) + " !";
    if (!Ask(question)) return AfterOk::Close;
    // A drive that is not ready gets a second chance: the operator can put the disc in while the
    // message is up, and the drive is tested again afterwards. The directories are then compared
    // again too, since the first comparison was made without the disc.
    if (sys::HasDriveLetter(dest) && !sys::DriveIsReady(dest)) {
        Tell("\n\nDisc Not Ready !");
        if (!sys::DriveIsReady(dest)) return AfterOk::Stay;
        if (same()) {
            Tell(sameText);
            return AfterOk::Stay;
        }
    }
    const std::string done = move ? "Moved" : "Copied";
    int count = 0;
    for (const std::string& entry : choice.Selected) {
        const std::string name = sys::Trim(entry);
        // Refusing to overwrite skips only this program and leaves it out of the count: with three
        // picked and one refused, the result is "2 Programs Moved !".
        if (platform::FileExists(ProgramPath(target, name, ".prg")) && !Ask(OverwriteQuestion(name))) continue;
        const platform::Status written = WriteProgram(source, name, target, name, move);
        if (!written) {
            TellFailure("Can Not " + verb + Quoted(name) + " !", written.error());
            // A failure ends the run, but the programs already written stay where they are and are
            // counted in the closing message.
            break;
        }
        ++count;
    }
    Tell(CountResult(count, done, true));
    return AfterOk::Close;
}

// The directory of a slot's program, by its name or as the same directory under another
// name (a link).
bool BelongsToSlot(const std::string& dir)
{
    // The names are compared first and the disk is asked only when they differ. A slot directory
    // with a drive letter is compared by name alone, and an empty slot is passed over.
    for (int16_t n = 1; n <= 2; ++n) {
        const std::string slotDir = sys::Trim(sys::Slot(n).Directory);
        if (slotDir.empty()) continue;
        if (platform::EqualsIgnoringCase(slotDir, dir)) return true;
        if (!sys::HasDriveLetter(slotDir) &&
            platform::SameDirectory(sys::DirectoryPrefix(slotDir), sys::DirectoryPrefix(dir)))
            return true;
    }
    return false;
}

// A new directory name: valid and not yet used under DataRoot (ignoring case).
bool CheckNewDirectoryName(const std::string& name)
{
    // The reason for a refusal is shown here, so the caller only has to keep the screen open.
    if (!IsValidName(name)) {
        Tell("\n\nInvalid Directory Name !");
        return false;
    }
    if (sys::DirectoryExists(name)) {
        Tell("\n\nDirectory " + Quoted(name) + " Already Exists !");
        return false;
    }
    return true;
}

} // namespace

FileHandlingState& FileHandling()
{
    return g_fileHandling;
}

void ResetFileHandling()
{
    // The state is assigned afresh in place, so references obtained from FileHandling() stay
    // valid.
    g_fileHandling = FileHandlingState();
}

// Works in four steps: stage copies in the target directory, clear the target's name, commit the
// copies under the new name and, for a move, delete the source. Both directories must end in their
// separator. The .prg file is required, the .stg file is copied only if it exists, and success is
// returned only when each step that applies has succeeded.
platform::Status WriteProgram(const std::string& from, const std::string& name, const std::string& to,
                              const std::string& newName, bool move)
{
    struct Staged {
        std::string temp;
        const char* ext;
    };
    std::vector<Staged> staged;
    const auto discard = [&staged] {
        for (const Staged& s : staged) platform::DiscardStaged(s.temp);
    };
    for (const char* ext : {".prg", ".stg"}) {
        const std::string path = ProgramPath(from, name, ext);
        if (std::string_view(ext) == ".stg" && !platform::FileExists(path)) continue;
        sys::RecordLastFile(path);
        auto temp = platform::StageCopy(path, to);
        if (!temp) {
            // Nothing under the target's name has been touched yet. If the .stg copy fails, the
            // finished .prg copy is thrown away as well, so half a program is never put in place.
            discard();
            return temp.error();
        }
        staged.push_back({*temp, ext});
    }
    // The copies are complete: the target's name is cleared and they take its place. When
    // only the case of the name changes, the name's files are the source's own, whose data
    // the copies now hold: from then on the copies are never thrown away.
    const auto sourceWhole = [&] { return platform::FileExists(ProgramPath(from, name, ".prg")); };
    // A failed clearing stops the work only while the source still exists. If its .prg file is
    // already gone, the staged copies hold the only data, so they are committed in spite of the
    // error.
    if (platform::Status cleared = platform::DeleteNameFamily(to, newName); !cleared && sourceWhole()) {
        discard();
        return cleared;
    }
    platform::Status result;
    for (const Staged& s : staged) {
        platform::Status committed = platform::CommitStaged(s.temp, ProgramPath(to, newName, s.ext));
        // The loop goes on after a failure so that the other file still gets its place; result
        // keeps the first error.
        if (committed) continue;
        if (sourceWhole()) {
            platform::DiscardStaged(s.temp);
        } else {
            // The copy is the last one left, so it stays on the disk and the error names the
            // temporary file that holds it.
            committed = platform::MakeFileError(platform::FileErrorCode::WriteFailed, s.temp,
                                                "The program is kept in a temporary file");
        }
        if (result) result = committed;
    }
    if (!result) return result;
    // After a rename from "part1" to "PART1" in one directory, deleting the old name could remove
    // the files just written, so the source is left alone. A move of "part1" to another directory
    // keeps its name too, but there the directories differ and the source is deleted.
    const bool sameName = platform::EqualsIgnoringCase(name, newName) && platform::SameDirectory(from, to);
    if (move && !sameName) return platform::DeleteNameFamily(from, name);
    return {};
}

AfterOk RunProgramOperation(int16_t operation, const ProgramChoice& choice)
{
    // Left behind by an earlier run. (Before start-up has set the installation root there is
    // no such place, and the working directory is not it.)
    if (const std::string& rootPath = sys::Paths().RootPath; !rootPath.empty())
        platform::DeleteMatching(rootPath, "Temp.*");
    const std::string source = sys::DirectoryPrefix(choice.Source);
    switch (operation) {
    case FileDelete: return DeletePrograms(source, choice.Selected);
    case FileRename: return RenameOrCopyAs(true, source, choice);
    case FileCopyAs: return RenameOrCopyAs(false, source, choice);
    case FileMoveTo: return MoveOrCopyTo(true, source, choice);
    case FileCopyTo: return MoveOrCopyTo(false, source, choice);
    // An unknown operation number changes no program and closes the screen.
    default: return AfterOk::Close;
    }
}

AfterOk RunDirectoryOperation(int16_t operation, const DirectoryChoice& choice)
{
    const std::string& root = sys::Paths().DataRoot;
    // Creating comes first because it needs only a new name, whereas deleting and renaming need a
    // selected directory. If the directory cannot be made, the screen stays open so that another
    // name can be tried.
    if (operation == DirectoryCreate) {
        const std::string name = sys::Trim(choice.NewName);
        if (!CheckNewDirectoryName(name)) return AfterOk::Stay;
        if (platform::Status made = platform::MakeDirectory(root + name); !made) {
            TellFailure("Can Not Create Directory " + Quoted(name) + " !", made.error());
            return AfterOk::Stay;
        }
        return AfterOk::Close;
    }
    if (operation != DirectoryDelete && operation != DirectoryRename) return AfterOk::Close;

    if (!choice.Selected) {
        Tell("\n\nNo Directory Selected !");
        return AfterOk::Stay;
    }
    const std::string dir = sys::Trim(*choice.Selected);
    // This is tested before any question, so a directory in use by a program slot is neither
    // deleted nor renamed.
    if (BelongsToSlot(dir)) {
        Tell(std::string("\n\nCan Not ") + (operation == DirectoryDelete ? "Delete" : "Rename") +
             " Directory !\nIt Contains Currently Selected Program.");
        return AfterOk::Stay;
    }
    if (operation == DirectoryDelete) {
        if (!Ask("\n\nDelete " + Quoted(dir) + " !")) return AfterOk::Close;
        // The second question appears only when the directory holds files. Cancelling either
        // question closes the screen with nothing deleted.
        if (platform::HoldsFiles(root + dir) &&
            !Ask("Directory " + Quoted(dir) + " Is Not Empty !\n\nDelete it Anyway ?"))
            return AfterOk::Close;
        if (platform::Status gone = platform::DeleteDirectoryAndFiles(root + dir); !gone)
            TellFailure("Can Not Delete Directory " + Quoted(dir) + " !", gone.error());
        return AfterOk::Close;
    }
    const std::string newName = sys::Trim(choice.NewName);
    // The new name is checked before the question, so a bad name keeps the screen open for
    // correction, while a refused question or a failed rename closes it.
    if (!CheckNewDirectoryName(newName)) return AfterOk::Stay;
    if (!Ask("\nRename\n" + Quoted(dir) + "\nAs\n" + Quoted(newName) + " ?")) return AfterOk::Close;
    if (platform::Status renamed = platform::RenamePath(root + dir, root + newName); !renamed)
        TellFailure("Can Not Rename Directory " + Quoted(dir) + " !", renamed.error());
    return AfterOk::Close;
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetFileHandling};

} // namespace cordalis::files
