#include "system/machine_messages.h"

#include <optional>

#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "system/library.h"
#include "system/numbers.h"
#include "system/paths.h"
#include "system/screen_services.h"
#include "system/settings_lines.h"
#include "system/utility.h"

namespace cordalis::sys {

using platform::FileErrorCode;
using platform::MakeFileError;
using platform::Status;
using platform::TextReader;

namespace {

MachineMessagesState g_messages;

const std::string TextBackground = "Text Background";
const std::string TextColour = "Text";
const std::string BlankLine(80, ' ');

// One line of a message table: the message number before the first comma (rounded, halves
// to even) and the text after it; nullopt when the line has no comma or the number lies
// outside first..last.
struct TableLine {
    int16_t number = 0;
    std::string rest;
};

std::optional<TableLine> SplitTableLine(const std::string& line, int16_t first, int16_t last)
{
    size_t comma = line.find(',');
    if (comma == std::string::npos) return std::nullopt;
    auto number = ToInt16(Val(platform::Trim(line.substr(0, comma))));
    if (!number || *number < first || *number > last) return std::nullopt;
    return TableLine{*number, platform::Trim(line.substr(comma + 1))};
}

// Opens a message table; a missing or empty file cannot be read.
platform::Result<TextReader> OpenTable(const std::string& path)
{
    RecordLastFile(path);
    auto reader = TextReader::Open(path);
    if (!reader) return reader.error();
    if (reader->AtEnd()) return MakeFileError(FileErrorCode::EndOfFile, reader->path(), "Message table is empty");
    return reader;
}

Status LoadIoMessages(const std::string& path)
{
    auto reader = OpenTable(path);
    if (!reader) return reader.error();
    auto& table = MachineMessages().IoMessages;
    while (auto line = NextListLine(*reader)) {
        auto entry = SplitTableLine(*line, 1, IoMessageCount - 1);
        if (!entry) break;
        table[static_cast<size_t>(entry->number)] = entry->rest;
    }
    return {};
}

Status LoadLogicMessages(const std::string& path)
{
    auto reader = OpenTable(path);
    if (!reader) return reader.error();
    auto& table = MachineMessages().LogicMessages;
    while (auto line = NextListLine(*reader)) {
        auto entry = SplitTableLine(*line, 0, LogicMessageCount - 1);
        if (!entry) break;
        // The text ends at a second comma; what follows it is not used.
        size_t comma = entry->rest.find(',');
        if (comma == std::string::npos) break;
        table[static_cast<size_t>(entry->number)] = platform::Trim(entry->rest.substr(0, comma));
    }
    return {};
}

} // namespace

MachineMessagesState& MachineMessages() { return g_messages; }

void ResetMachineMessages() { g_messages = MachineMessagesState{}; }

Status LoadMessageTables()
{
    auto& state = MachineMessages();
    state.IoMessages = {};
    state.LogicMessages = {};
    if (Status s = LoadIoMessages(Paths().MessagesPath + "IO.msg"); !s) return s;
    return LoadLogicMessages(Paths().MessagesPath + "Logic.msg");
}

void ClearMessageHelpNames() { MachineMessages().MessageHelpFiles = {}; }

void RefreshMachineMessages(int32_t ioMessage, int32_t logicBits)
{
    auto& state = MachineMessages();
    if (ioMessage == state.LastIoMessage && logicBits == state.LastLogicBits &&
        state.ProgramsReceived == state.ProgramsReceivedShown &&
        state.MessageSelection == state.ShownMessageSelection) {
        return;
    }

    ClearMessageHelpNames();
    std::array<std::string, MessageLineCount + 1> lines;   // [1..18]; empty = not in use
    int16_t count = 0;
    auto addLine = [&](const std::string& text, const std::string& helpFile) {
        ++count;
        lines[static_cast<size_t>(count)] = text;
        state.MessageHelpFiles[static_cast<size_t>(count)] = helpFile;
    };

    const std::string& help = Paths().HelpPath;
    if (ioMessage > 0) {
        // A number beyond the table still gets a line, so the operator sees that the
        // controller reports something.
        std::string text = ioMessage < IoMessageCount ? platform::Trim(state.IoMessages[static_cast<size_t>(ioMessage)])
                                                      : "IO Message " + LongToText(ioMessage);
        addLine(" " + text, help + "IO/" + LongToText(ioMessage) + ".hlp");
    }
    // Bit 31 is never examined: a negative word shows no logic line.
    if (logicBits > 0) {
        for (int16_t bit = 0; bit <= 30 && count < MessageLineCount; ++bit) {
            if ((logicBits & (int32_t{1} << bit)) == 0) continue;
            addLine(" " + platform::Trim(state.LogicMessages[static_cast<size_t>(bit)]),
                    help + "Logic/" + IntToText(bit) + ".hlp");
        }
    }
    if (state.ProgramsReceived && count < MessageLineCount) addLine(" New Program(s) Received", state.ReceiveLogPath);

    int16_t selection = state.MessageSelection;
    if (selection < 1 && count >= 1) selection = 1;
    if (selection > MessageLineCount) selection = MessageLineCount;
    if (selection > count) selection = count;
    state.MessageSelection = selection;

    // Each line is written once in its final form: lines not in use are blank, the selected
    // line is shown inverted.
    for (int16_t i = 1; i <= MessageLineCount; ++i) {
        const std::string& text = i <= count ? lines[static_cast<size_t>(i)] : BlankLine;
        if (i == selection) MainWindowView().SetMessageLine(i, text, TextColour, TextBackground);
        else MainWindowView().SetMessageLine(i, text, TextBackground, TextColour);
    }

    state.LastIoMessage = ioMessage;
    state.LastLogicBits = logicBits;
    state.ProgramsReceivedShown = state.ProgramsReceived;
    state.ShownMessageSelection = selection;
}

int16_t UpdateMessageButtonColours(int32_t statusWord, bool feedholdActive)
{
    const auto warningBit = static_cast<int16_t>(statusWord & WarningStatusBit);
    std::string back;
    std::string text;
    if (feedholdActive) {
        back = "Critical Message Button";
        text = "Critical Message Button Text";
    } else if (warningBit != 0 || MachineMessages().ProgramsReceived) {
        back = "Warning Message Button";
        text = "Warning Message Button Text";
    } else {
        back = "Ok Message Button";
        text = "Ok Message Button Text";
    }
    if (!MainWindowView().MessageButtonHasBackColour(back)) MainWindowView().SetMessageButtonColours(back, text);
    return warningBit;
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{BaseLibraryResets(), &ResetMachineMessages};

} // namespace cordalis::sys
