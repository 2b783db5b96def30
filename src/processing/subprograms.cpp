#include "processing/subprograms.h"

#include <optional>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "processing/interpreter_state.h"
#include "processing/motion_blocks.h"
#include "processing/word_reader.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

void EnterSubProgram(std::string_view code, std::string_view numberAddress, bool withRotation)
{
    auto& st = Interpreter();
    ComputeTargetPosition(code);
    if (st.Ended)
        return;
    if (st.Stack.Level >= MaxSubProgramLevel) {
        EndPassWithError(code, reverse_message::SubProgramNesting);
        return;
    }
    const WordInteger number = ReadWordInteger(code, numberAddress, WordFlavour::Marker);
    if (number.HasError() || number.WordAbsent) {
        EndPassWithError(code, reverse_message::SubProgramNumber);
        return;
    }
    const std::string path = SubProgramFilePath(st.SubProgramDirectory, number.Value);
    // A sub-program already read is called from the pass's copy (as OpenLevelFile does), so
    // only a first call looks for the file on the disk.
    if (!st.FileCache.contains(path) && !platform::FileExists(path)) {
        EndPassWithError(code, reverse_message::SubProgramNotFound);
        return;
    }

    const float rotation = withRotation ? static_cast<float>(WordOr(code, "A", 0)) : 0.0f;
    ++st.Stack.Level;
    SubProgramLevel& level = st.Stack.Current();
    level = SubProgramLevel{};
    level.SubProgramNumber = number.Value;
    level.SubProgramFile = path;
    level.RepeatCount = 1;
    level.Rotation = rotation;
    level.CallPosition = {st.CurrentPosition.X, st.CurrentPosition.Y};
    level.LocalPosition = {0, 0};
    if (!OpenLevelFile(level, path)) {
        EndPassWithError(code, reverse_message::SubProgramNotFound);
        return;
    }
    st.GotoTarget = 0;
    st.Skipping = false;
}

} // namespace

bool OpenLevelFile(SubProgramLevel& level, const std::string& path)
{
    auto& st = Interpreter();
    level.Reader.reset();
    level.LineCounter = 0;
    Breadcrumb(path);
    auto cached = st.FileCache.find(path);
    if (cached == st.FileCache.end()) {
        auto reader = platform::TextReader::Open(path);
        if (!reader)
            return false;
        cached = st.FileCache.emplace(path, std::move(*reader)).first;
    }
    level.Reader = cached->second;
    return true;
}

std::string SubProgramFilePath(const std::string& directory, int16_t number)
{
    return directory + sys::IntToText(number) + ".sub";
}

namespace {

platform::Status WriteSubPrograms(platform::TextReader& reader, const std::string& directory)
{
    std::optional<platform::TextWriter> output;
    auto close = [&]() -> platform::Status {
        if (!output)
            return {};
        platform::Status closed = output->Close();
        output.reset();
        return closed;
    };
    while (auto line = reader.ReadLine()) {
        const std::string text = sys::Trim(*line);
        const std::string codePart = sys::TextBeforeBang(text);
        if (codePart.find('S') != std::string::npos && codePart.find("G98") == std::string::npos) {
            if (auto s = close(); !s)
                return s;
            const WordInteger n = ReadWordInteger(text, "S", WordFlavour::Marker);
            if (!n.HasError() && !n.WordAbsent) {
                auto writer = platform::TextWriter::Open(SubProgramFilePath(directory, n.Value),
                                                         platform::WriteMode::Create);
                if (!writer)
                    return writer.error();
                output = std::move(*writer);
            }
        }
        if (output) {
            if (auto s = output->WriteLine(text); !s)
                return s;
        }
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
    // The files of an earlier program must not answer a call of this one.
    platform::DeleteMatching(directory, "*.sub");

    sys::RecordLastFile(programTextPath);
    auto reader = platform::TextReader::Open(programTextPath);
    if (!reader)
        return {};
    platform::Status written = WriteSubPrograms(*reader, directory);
    if (!written)
        platform::DeleteMatching(directory, "*.sub");
    return written;
}

bool RewindCurrentLevel()
{
    auto& st = Interpreter();
    SubProgramLevel& level = st.Stack.Current();
    const std::string path = st.Stack.Level == 0 ? st.ProgramTextPath : level.SubProgramFile;
    return OpenLevelFile(level, path);
}

void CallSubProgramS(std::string_view code) { EnterSubProgram(code, "S", true); }

void CallSubProgramQ(std::string_view code) { EnterSubProgram(code, "Q", false); }

void EndRepetition()
{
    auto& st = Interpreter();
    SubProgramLevel& level = st.Stack.Current();
    level.Reader.reset();
    level.LineCounter = 0;
    --level.RepeatCount;
    st.GotoTarget = 0;
    st.Skipping = false;
    if (level.RepeatCount > 0) {
        if (!RewindCurrentLevel())
            EndPassWithError(st.Code, reverse_message::SubProgramNotFound);
        return;
    }
    --st.Stack.Level;
    SyncLocalPosition();
}

} // namespace cordalis::processing
