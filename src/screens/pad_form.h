#pragma once
// What the number pad and the key pad share: the locked text box that only the pad's own
// rules change, CLEAR (also Alt+C), DEL, the caret buttons <<< and >>>, OK and CANCEL, the
// keys Backspace, Delete, Enter and Escape, and typed characters inserted through the key
// filter. A pad is modal, hands no key to the hot keys, has no hot letters and leaves the
// working screen's name alone.
#include <array>
#include <cstdint>
#include <string>

#include "screens/pad_editing.h"
#include "screens/screen.h"

namespace cordalis::screens {

// The key grid of a pad's body: equal keys in columns and rows.
struct PadGrid {
    int left, top, keyWidth, keyHeight, gapX, gapY;
    // The place of the key at a column and row, `columns` keys wide.
    QRect Cell(int column, int row, int columns = 1) const
    {
        return QRect(left + column * (keyWidth + gapX), top + row * (keyHeight + gapY),
                     columns * keyWidth + (columns - 1) * gapX, keyHeight);
    }
};

class PadForm : public Screen {
    Q_OBJECT
public:
    // The key-filter mode, taken from PadMode when the pad loads.
    int16_t FilterMode = 0;

    std::array<platform::CommandButton*, 2> DeleteButton{};   // CLEAR, DEL
    std::array<platform::CommandButton*, 3> CursorButton{};   // elements 1 <<< and 2 >>>
    platform::CommandButton* OkButton = nullptr;
    platform::CommandButton* ExitButton = nullptr;

    // Inserts one character at the caret through the key filter (as a key of the pad does).
    void InsertKey(char c);

protected:
    static constexpr int TitleHeight = 32;

    // Makes the panels (title and body across the whole width), the text box named `boxName`
    // and the shared buttons; the pad places them and adds its keys.
    PadForm(const std::string& name, const std::string& panelArray, const std::string& title, QSize size,
            const std::string& boxName);

    std::array<platform::Panel3D*, 2> Panels{};
    platform::TextBox* Box() const { return box_; }
    // A key of the pad: no focus of its own, so the text keeps its caret and selection.
    platform::CommandButton* MakeKey(const std::string& name, const std::string& caption, const QRect& rect);
    // The text that OK hands back in PadText.
    virtual std::string OkText(const std::string& boxText) = 0;

    void FormLoad() override;
    void Open() override;
    bool FormKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers, const QString& text) override;

private:
    PadEdit Read() const;
    void Apply(const PadEdit& edit);
    template <class Operation>
    void Edit(Operation op);

    platform::TextBox* box_ = nullptr;
};

// Hands the trimmed initial text and the mode to the pad, shows it modally and returns the
// PadText it leaves (the result after OK, the initial text after CANCEL); PadText and PadMode
// are emptied afterwards.
std::string RunPad(PadForm* pad, const std::string& initialText, int16_t mode);

} // namespace cordalis::screens
