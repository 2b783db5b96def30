/*
 * Composes the opening lines of a pass log and writes them to disk, and turns the result of an
 * evaluated IF line into message text. The head is built in memory from the trimmed names and the
 * local time, then replaces the earlier log with a single write.
 */
#include "processing/pass_log.h"

#include <ctime>

#include "platform/run_file.h"
#include "processing/interpreter_state.h"
#include "system/utility.h"

namespace cordalis::processing {

std::string PassTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d/%m/%y %H:%M", &local);
    return text;
}

std::vector<std::string> PassLogHeader(const std::string& program, const std::string& directory)
{
    return {"PROGRAM   :  " + sys::Trim(program), "DIRECTORY :  " + sys::Trim(directory),
            "TIME      :  " + PassTimeText()};
}

platform::Status StartPassLog(const std::string& path, const std::string& program, const std::string& directory)
{
    std::string text;
    for (const std::string& line : PassLogHeader(program, directory))
        text += line + "\r\n";
    auto log = platform::RunFile::Overwrite(path);
    if (!log)
        return log.error();
    const platform::Status written = log->WriteAt(0, text);
    // The log is closed even after a failed write; when both fail, the write's error is the one
    // returned.
    const platform::Status closed = log->Close();
    return written ? closed : written;
}

std::string IfLineProblem(const IfResult& result)
{
    if (result.Error != WordError::None)
        return WordErrorMessage(result.Error);
    if (result.Problem == IfProblem::NoJump)
        return std::string(reverse_message::IfWithoutJump);
    if (result.Problem == IfProblem::NoOperator)
        return std::string(reverse_message::IfWithoutOperator);
    // A condition that merely does not hold is no problem and gives empty text too.
    return {};
}

} // namespace cordalis::processing
