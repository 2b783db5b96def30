#pragma once
// The line editor's text and list position without any widget: the file read as trimmed
// lines, INSERT, EDIT and DELETE on the selected line, paging, and writing the lines back as
// CR LF text. The screen shows `Lines` in its list with `TopRow` as the first visible row and
// `Selected` as the selection, and asks the operator for the texts.
#include <optional>
#include <string>
#include <vector>

namespace cordalis::files {

// The message boxes' texts when the file cannot be read when the editor opens, and when OK
// cannot write it (the file then stays as it was).
std::string NotReadText(const std::string& reason);
std::string NotSavedText(const std::string& reason);

enum class PageMove { Home = 1, Up = 2, Down = 3, End = 4 };

class LineEditing {
public:
    static constexpr int kVisibleRows = 21;
    static constexpr int kPageStep = 20;
    static constexpr int kLineMode = 80;   // key-pad mode of a line entry

    std::vector<std::string> Lines;
    int Selected = -1;   // -1: nothing selected
    int TopRow = 0;

    // Reads the file into trimmed lines (CR LF, LF or CR line ends; empty lines kept) and
    // selects the first. A missing file gives an empty list that OK writes as a new file.
    // Any other failure to read gives the reason, an empty list, and saving is refused, so
    // that a file that could not be shown is never overwritten.
    std::optional<std::string> Load(const std::string& path);
    // The lines as given, trimmed, the first selected.
    void SetLines(std::vector<std::string> lines);

    int Count() const { return static_cast<int>(Lines.size()); }
    bool HasSelection() const { return Selected >= 0 && Selected < Count(); }

    // A new line after the selected one (first when none is selected), then selected.
    void Insert(const std::string& text);
    // Replaces the selected line. False (nothing changes) when none is selected.
    bool Change(const std::string& text);
    // Removes the selected line. False (nothing changes) when none is selected.
    bool Remove();
    // Moves the top row and the selection a page or to either end.
    void Page(PageMove move);

    // Every line trimmed and ended by CR LF; an empty list gives no bytes.
    std::string Text() const;
    // Writes Text() over the file by way of a temporary file beside it, so that on any
    // failure the old file stays as it was. The reason when it failed.
    std::optional<std::string> Save(const std::string& path) const;

private:
    // After a line operation: the top row kept in range and the selection limited to the list.
    void Settle();
    // The top row moved as little as needed to keep the selection in view.
    void ShowSelection();

    bool readable_ = true;
};

} // namespace cordalis::files
