/*
 * Holds the edited text as a vector of lines plus a selected index and a top row, and keeps the
 * three consistent after each operation. Insert, Change and Remove edit at the selection and then
 * go through Settle, which limits both indexes and calls ShowSelection. Load decides through
 * readable_ whether a later Save may write at all.
 */
#include "files/line_editing.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace cordalis::files {

std::string NotReadText(const std::string& reason)
{
    return "\nCan Not Read The File !\n\n" + reason;
}

std::string NotSavedText(const std::string& reason)
{
    return "\nFile Not Saved !\n\n" + reason + "\n\nThe file is unchanged.";
}

std::optional<std::string> LineEditing::Load(const std::string& path)
{
    auto read = platform::ReadTextLines(path);
    readable_ = read.ok() || read.error().code == platform::FileErrorCode::NotFound;
    SetLines(read.ok() ? std::move(*read) : std::vector<std::string>{});
    if (readable_) return std::nullopt;
    return read.error().Text();
}

void LineEditing::SetLines(std::vector<std::string> lines)
{
    Lines.clear();
    Lines.reserve(lines.size());
    for (const std::string& line : lines) Lines.push_back(platform::Trim(line));
    Selected = Lines.empty() ? -1 : 0;
    TopRow = 0;
}

void LineEditing::Insert(const std::string& text)
{
    // With nothing selected (-1) this gives 0, the front of the list; with row 4 of 5 selected it
    // gives 5, the end.
    const int at = std::clamp(Selected + 1, 0, Count());
    Lines.insert(Lines.begin() + at, text);
    Selected = at;
    Settle();
}

bool LineEditing::Change(const std::string& text)
{
    const bool done = HasSelection();
    if (done) Lines[static_cast<size_t>(Selected)] = text;
    Settle();
    return done;
}

bool LineEditing::Remove()
{
    const bool done = HasSelection();
    if (done) Lines.erase(Lines.begin() + Selected);
    Settle();
    return done;
}

void LineEditing::Settle()
{
    const int n = Count();
    // A list shorter than the 21 visible rows makes the inner minimum negative, so the outer
    // maximum must come last. With 30 lines and TopRow 12 the result is 9.
    TopRow = std::max(std::min(TopRow, n - kVisibleRows), 0);
    if (n == 0) Selected = -1;
    else if (Selected > n - 1) Selected = n - 1;
    ShowSelection();
}

void LineEditing::Page(PageMove move)
{
    const int n = Count();
    int t = TopRow, s = Selected;
    switch (move) {
    case PageMove::Home: t = 0; s = 0; break;
    case PageMove::Up: t -= kPageStep; s -= kPageStep; break;
    case PageMove::Down: t += kPageStep; s += kPageStep; break;
    case PageMove::End: t = n - kVisibleRows; s = n - 1; break;
    }
    TopRow = std::max(std::min(t, n - kVisibleRows), 0);
    // The upper limit is applied last, so an empty list ends at -1, not 0.
    Selected = std::min(std::max(s, 0), n - 1);
    ShowSelection();
}

void LineEditing::ShowSelection()
{
    if (Selected < 0) return;
    // Selecting row 25 with TopRow 0 gives TopRow 5, which shows rows 5 to 25.
    if (Selected < TopRow) TopRow = Selected;
    else if (Selected >= TopRow + kVisibleRows) TopRow = Selected - kVisibleRows + 1;
}

std::string LineEditing::Text() const
{
    std::string text;
    for (const std::string& line : Lines) {
        // Insert and Change store their text as given, so trimming happens again here.
        text += platform::Trim(line);
        text += "\r\n";
    }
    return text;
}

std::optional<std::string> LineEditing::Save(const std::string& path) const
{
    if (!readable_) return "The file could not be read when the editor opened: " + path;
    const platform::Status written = platform::WriteFileBytes(path, Text());
    if (written) return std::nullopt;
    return written.error().Text();
}

} // namespace cordalis::files
