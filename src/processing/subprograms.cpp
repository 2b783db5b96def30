/*
 * Cuts a program's sub-programs into separate texts and manages the stack of levels on which the
 * interpreter reads them. A call computes its own move, checks the nesting limit and pushes a
 * level whose reader comes from the pass's file cache. EndRepetition then either rewinds that
 * level or drops back to the caller. Sections differ from sub-programs in that many share one
 * file, so entering or repeating one also starts a search for its block number. Everything but the
 * splitting works on the shared state behind Interpreter().
 */
#include "processing/subprograms.h"

#include <map>
#include <optional>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "processing/interpreter_state.h"
#include "processing/motion_blocks.h"
#include "processing/word_reader.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

// The call line's own move, in the caller's coordinates, and room for one level more.
bool PrepareCall(const LineCode& code)
{
    auto& st = Interpreter();
    ComputeTargetPosition(code);
    // Computing the target can itself end the pass, so this is tested before the nesting limit and
    // no level is pushed after such an end.
    if (st.Ended)
        return false;
    // PushLevel raises the level without a check of its own, so the limit is kept here: a call
    // from MaxSubProgramLevel - 1 is the last one accepted.
    if (st.Stack.Level >= MaxSubProgramLevel) {
        EndPassWithError(code, reverse_message::SubProgramNesting);
        return false;
    }
    return true;
}

// A new level that reads `path` from its start, its origin where the head stands; the pass
// ends when the file cannot be opened.
SubProgramLevel* PushLevel(const LineCode& code, LevelKind kind, int16_t number, const std::string& path,
                           int16_t repeats)
{
    auto& st = Interpreter();
    ++st.Stack.Level;
    SubProgramLevel& level = st.Stack.Current();
    // The slot may still hold the values of an earlier call at the same depth, so it is reset
    // before the new call's values go in.
    level = SubProgramLevel{};
    level.Kind = kind;
    level.SubProgramNumber = number;
    level.SubProgramFile = path;
    level.RepeatCount = repeats;
    level.CallPosition = {st.CurrentPosition.X, st.CurrentPosition.Y};
    if (!OpenLevelFile(level, path)) {
        EndPassWithError(code, reverse_message::SubProgramNotFound);
        return nullptr;
    }
    return &level;
}

void EnterSubProgram(const LineCode& code, std::string_view numberAddress, bool withRotation)
{
    auto& st = Interpreter();
    if (!PrepareCall(code))
        return;
    const WordInteger number = ReadWordInteger(code, numberAddress, WordFlavour::Marker);
    if (number.HasError() || number.WordAbsent) {
        EndPassWithError(code, reverse_message::SubProgramNumber);
        return;
    }
    const std::string path = SubProgramFilePath(st.SubProgramDirectory, number.Value);
    // A sub-program already read is called from the pass's copy (as OpenLevelFile does), so
    // only a first call looks for the file on the disk.
    if (!st.FileCache.contains(path) && (st.MemoryOnly || !platform::FileExists(path))) {
        EndPassWithError(code, reverse_message::SubProgramNotFound);
        return;
    }
    const float rotation = withRotation ? static_cast<float>(WordOr(code, "A", 0)) : 0.0f;
    if (SubProgramLevel* level = PushLevel(code, LevelKind::SubProgramFile, number.Value, path, 1)) {
        // Set only after the push, because PushLevel resets the whole level. Calls by Q pass no
        // rotation, so an A word on their line is not read.
        level->Rotation = rotation;
        // A search still under way in the caller must not make the interpreter skip lines of the
        // file just entered.
        st.GotoTarget = 0;
        st.Skipping = false;
    }
}

} // namespace

bool OpenLevelFile(SubProgramLevel& level, const std::string& path)
{
    auto& st = Interpreter();
    // The old reader goes first, so a failed open leaves the level with no reader instead of one
    // on the previous file.
    level.Reader.reset();
    level.LineCounter = 0;
    Breadcrumb(path);
    auto cached = st.FileCache.find(path);
    if (cached == st.FileCache.end()) {
        // In a memory-only pass the cache is the sole source: a path it does not hold counts as
        // not found, and the disk is not tried.
        if (st.MemoryOnly)
            return false;
        auto reader = platform::TextReader::Open(path);
        if (!reader)
            return false;
        cached = st.FileCache.emplace(path, std::move(*reader)).first;
    }
    // The level is assigned from the cached reader, which is not itself read here; this is how a
    // rewind or a second call begins at the first line without opening the file again.
    level.Reader = cached->second;
    return true;
}

std::string SubProgramFilePath(const std::string& directory, int16_t number)
{
    // Nothing is put between the two parts, so the directory must end in its own separator:
    // "subs/" and 12 give "subs/12.sub".
    return directory + sys::IntToText(number) + ".sub";
}

namespace {

// Writes the sections (into files when `toFiles`), keeping the text of each file as written.
platform::Status WriteSubPrograms(platform::TextReader& reader, const std::string& directory,
                                  std::map<std::string, std::string>& texts, bool toFiles)
{
    std::optional<platform::TextWriter> output;
    std::string path;
    bool collecting = false;   // inside a section
    auto close = [&]() -> platform::Status {
        collecting = false;
        if (!output)
            return {};
        platform::Status closed = output->Close();
        output.reset();
        return closed;
    };
    while (auto line = reader.ReadLine()) {
        const std::string text = sys::Trim(*line);
        const std::string codePart = sys::TextBeforeBang(text);
        // An S outside a G98 line opens a new sub-program, and lines before the first such heading
        // belong to none and are dropped. The heading also closes a sub-program that had no M02.
        // If its number cannot be read, collecting stays off until the next valid heading.
        if (codePart.find('S') != std::string::npos && codePart.find("G98") == std::string::npos) {
            if (auto s = close(); !s)
                return s;
            const WordInteger n = ReadWordInteger(text, "S", WordFlavour::Marker);
            if (!n.HasError() && !n.WordAbsent) {
                path = SubProgramFilePath(directory, n.Value);
                if (toFiles) {
                    auto writer = platform::TextWriter::Open(path, platform::WriteMode::Create);
                    if (!writer)
                        return writer.error();
                    output = std::move(*writer);
                }
                // When a number occurs twice the later sub-program replaces the earlier one, where
                // appending would run both together.
                texts[path].clear();
                collecting = true;
            }
        }
        if (collecting) {
            if (output) {
                if (auto s = output->WriteLine(text); !s)
                    return s;
            }
            texts[path] += text + "\r\n";
        }
        // Tested after the line is stored, so M02 is the last line of its sub-program. From S5,
        // G01 X10, M02, G00 X0 the first three lines go to number 5 and the fourth is dropped.
        if (codePart.find("M02") != std::string::npos) {
            if (auto s = close(); !s)
                return s;
        }
    }
    return close();
}

} // namespace

platform::Status SplitSubPrograms(const std::string& programTextPath, const std::string& directory)
{
    sys::RecordLastFile(programTextPath);
    auto reader = platform::TextReader::Open(programTextPath);
    return SplitSubPrograms(reader ? std::move(*reader) : platform::TextReader{}, directory);
}

platform::Status SplitSubPrograms(platform::TextReader program, const std::string& directory,
                                  std::map<std::string, platform::TextReader>* files, bool toFiles)
{
    // The files of an earlier program must not answer a call of this one.
    if (toFiles)
        platform::DeleteMatching(directory, "*.sub");
    std::map<std::string, std::string> texts;
    platform::Status written = WriteSubPrograms(program, directory, texts, toFiles);
    if (!written) {
        // A failed write may leave some files whole and others cut short, so the set is removed,
        // and `files` is left as it was.
        if (toFiles)
            platform::DeleteMatching(directory, "*.sub");
        return written;
    }
    if (files) {
        // The keys are paths made by SubProgramFilePath, the same form EnterSubProgram looks up in
        // the cache. Entries under other paths stay in the map.
        for (auto& [path, text] : texts)
            files->insert_or_assign(path, platform::TextReader::FromText(std::move(text), path));
    }
    return written;
}

bool RewindCurrentLevel()
{
    auto& st = Interpreter();
    SubProgramLevel& level = st.Stack.Current();
    // Level 0 is the main program, which has no sub-program file of its own.
    const std::string path = st.Stack.Level == 0 ? st.ProgramTextPath : level.SubProgramFile;
    return OpenLevelFile(level, path);
}

void CallSubProgramS(const LineCode& code) { EnterSubProgram(code, "S", true); }

void CallSubProgramQ(const LineCode& code) { EnterSubProgram(code, "Q", false); }

// Ends one run of the current level, which must be a called one, since level 0 has no caller to
// return to. A count of 3 goes to 2 and 1 with a rewind each time, then to 0 and back to the
// caller: three runs in all.
void EndRepetition()
{
    auto& st = Interpreter();
    SubProgramLevel& level = st.Stack.Current();
    const bool section = level.Kind == LevelKind::Section;
    level.Reader.reset();
    level.LineCounter = 0;
    --level.RepeatCount;
    st.GotoTarget = 0;
    st.Skipping = false;
    if (level.RepeatCount > 0) {
        // Rewinding puts a section at the start of the shared file, not at its own first block, so
        // the search has to be started again.
        if (!RewindCurrentLevel())
            EndPassWithError(st.Code, reverse_message::SubProgramNotFound);
        else if (section)
            SeekSection(level, st.GotoCode);
    } else {
        --st.Stack.Level;
        // Runs once the level has dropped, so that the caller's level is the current one.
        SyncLocalPosition();
    }
    // Parameter 0 follows the repetitions left: a section called with Q3 from the main program
    // sees 3, 2 and 1, and afterwards it is 0. Back in an enclosing level it takes that level's
    // count.
    if (section)
        st.Parameters.Set(0, st.Stack.Level == 0 ? 0 : st.Stack.Current().RepeatCount);
}

void EndAllRepetitions()
{
    // With the count at 1, EndRepetition takes it to 0 and leaves the level, however many
    // repetitions remained.
    Interpreter().Stack.Current().RepeatCount = 1;
    EndRepetition();
}

void EnterSection(const LineCode& code, const std::string& sectionFile)
{
    auto& st = Interpreter();
    if (!PrepareCall(code))
        return;
    const WordInteger number = IntegerWord(code, "S");
    // Section 0 is accepted, and so is MaxSectionNumber itself.
    if (number.HasError() || number.WordAbsent || number.Value < 0 || number.Value > MaxSectionNumber) {
        EndPassWithError(code, reverse_message::SectionNumber);
        return;
    }
    // A repeat count that is missing, 0 or negative gives one repetition.
    const WordInteger q = IntegerWord(code, "Q");
    const int16_t repeats = (q.WordAbsent || q.Value <= 0) ? int16_t{1} : q.Value;
    if (SubProgramLevel* level = PushLevel(code, LevelKind::Section, number.Value, sectionFile, repeats)) {
        st.Parameters.Set(0, repeats);
        SeekSection(*level, code);
    }
}

void SeekSection(const SubProgramLevel& level, std::string_view code)
{
    auto& st = Interpreter();
    st.Skipping = true;
    // Section 3 is sought at block 3 times SectionBlockStep. The product is narrowed to 16 bits,
    // so MaxSectionNumber and the step have to be chosen together.
    st.GotoTarget = static_cast<int16_t>(level.SubProgramNumber * SectionBlockStep);
    st.SearchIsGoto = false;
    // EndRepetition passes a view of GotoCode itself, so a separate string is built before the
    // assignment replaces the text being viewed.
    st.GotoCode = std::string(code);
}

} // namespace cordalis::processing
