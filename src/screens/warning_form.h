#pragma once
// The system's only message box: a modal screen with a text, one of three button sets
// (1 OK; 2 OK and CANCEL; 3 YES and NO) and one of three pictures (1 warning, 2 question,
// 3 information). One box at a time: a call made while a box is up returns false at once.
#include <array>
#include <cstdint>
#include <string>

#include "screens/screen.h"

class QFont;
class QLabel;
class QString;

namespace cordalis::screens {

struct WarningState {
    std::string WarningText;     // lines separated by LF
    int16_t WarningButtons = 0;  // the set on the way in, 0 while up, the pressed index after
    int16_t WarningIcon = 0;
    bool WarningShowing = false;
    bool WarningAnswer = false;  // where callers keep the last answer; the box never writes it
};

WarningState& Warning();
void ResetWarning();

// Shows the box and waits for the operator: true for OK or YES; false for CANCEL, NO, C or N,
// and at once (no box) while another box is up.
bool ShowWarning(const std::string& text, int16_t buttons, int16_t icon);

// The message as the box shows it: every line wrapped to `width` pixels in `font`, at word
// boundaries where it can and anywhere in a long unbroken run; at most `maxLines` lines, the
// middle ones given up for a line "..." so that the first lines and the last (the question)
// stay. A very long line or text is cut in its middle before it is laid out, so that even a
// megabyte of text is shown at once.
QString WarningLayoutText(const std::string& text, const QFont& font, int width, int maxLines);

// The small picture at each end of the box's title panel.
class WarningPicture : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Warning = 1, Question = 2, Information = 3 };
    WarningPicture(QWidget* parent, Kind kind);
    Kind PictureKind() const { return kind_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
};

class WarningForm : public Screen {
    Q_OBJECT
public:
    WarningForm();

    std::array<platform::Panel3D*, 2> WarningPanel{};
    // Elements 1 and 2 of each picture pair (element 0 unused).
    std::array<WarningPicture*, 3> WarningImage{};
    std::array<WarningPicture*, 3> QuestionImage{};
    std::array<WarningPicture*, 3> InformationImage{};
    QLabel* WarningLabel = nullptr;
    std::array<platform::CommandButton*, 3> WarningButton{};

protected:
    void Open() override;
    void Closing() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;

private:
    void ButtonClick(int16_t index);
    void HideImages();
    // Sizes and places the panels, pictures, label and buttons for a box of this size.
    void Arrange(int width, int height);
    // The label's text for the message, and the box grown to show it.
    void FitText(const std::string& text);
};

} // namespace cordalis::screens
