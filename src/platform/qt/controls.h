#pragma once
// The controls the screens are built from: captioned 3-D panels and frames, 3-D command
// buttons (also as toggle buttons for check boxes drawn as buttons), locked text boxes and
// read-out labels, with back and fore colours given as the system's 24-bit colour values
// (red in the lowest byte). Text is 8-bit: captions are set from std::string as Latin-1.
#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <cstdint>
#include <string>

class QKeyEvent;

namespace cordalis::platform {

// 8-bit text at a widget, always Latin-1.
QString ToQString(const std::string& text);
std::string FromQString(const QString& text);

// Positions and sizes of the designs are in twips; the screen has 15 twips to a pixel
// (rounded to the nearest pixel).
constexpr int Twips(int twips)
{
    return twips >= 0 ? (twips + 7) / 15 : -((-twips + 7) / 15);
}

// The display colour of a colour value (&HBBGGRR).
QColor ColourOf(int32_t value);

// Back and fore colours of any widget. The value given is kept, so that it can be read back
// exactly; -1 when the colour was never set.
void SetBackColour(QWidget* widget, int32_t value);
void SetForeColour(QWidget* widget, int32_t value);
int32_t BackColour(const QWidget* widget);
int32_t ForeColour(const QWidget* widget);

// The 16-bit key code of a key event: letters as the code of the upper-case letter whatever
// the shift state, digits 48 to 57 (those of the numeric keypad 96 to 105), F1 to F12 112 to 123,
// Backspace 8, Tab 9, Enter 13, Shift 16, Ctrl 17, Alt 18, Escape 27, blank 32, Page Up 33,
// Page Down 34, End 35, Home 36, Left 37, Up 38, Right 39, Down 40, Insert 45, Delete 46;
// 0 for any other key.
int16_t VirtualKeyCode(const QKeyEvent& event);
enum : int16_t {
    KeyBack = 8, KeyTab = 9, KeyReturn = 13, KeyEscape = 27, KeySpace = 32,
    KeyPageUp = 33, KeyPageDown = 34, KeyEnd = 35, KeyHome = 36,
    KeyLeft = 37, KeyUp = 38, KeyRight = 39, KeyDown = 40, KeyInsert = 45, KeyDelete = 46,
    KeyNumpad0 = 96, KeyF1 = 112, KeyF12 = 123,
};

// A captioned 3-D panel. It can hold other controls.
class Panel3D : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { Raised, Inset, None };

    explicit Panel3D(QWidget* parent = nullptr, const std::string& caption = {});

    void SetCaption(const std::string& caption);
    const std::string& Caption() const { return caption_; }
    void SetAlignment(Qt::Alignment alignment);
    void SetBevel(Bevel bevel);
    void SetBevelWidth(int pixels);

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string caption_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    Bevel bevel_ = Bevel::Raised;
    int bevelWidth_ = 2;
};

// A 3-D frame: a panel whose caption stands at its top left, over the controls it groups.
class Frame3D : public Panel3D {
    Q_OBJECT
public:
    explicit Frame3D(QWidget* parent = nullptr, const std::string& caption = {});

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A 3-D command button. The caption's "&" underlines the next letter (the button's hot key;
// "&&" shows one "&"). Made checkable, it is a check box drawn as a button: pressed in while
// ticked, and Value() gives 1 or 0.
class CommandButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent = nullptr, const std::string& caption = {});

    void SetCaption(const std::string& caption);
    std::string Caption() const;
    // The upper-case letter after the single "&" of the caption; 0 when there is none.
    char HotKey() const;

    int16_t Value() const { return isChecked() ? 1 : 0; }
    // Ticking or unticking runs the click action, as a click on the button does.
    void SetValue(int16_t value);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A text box. Locked, it keeps its caret and selection movable (arrows, Home, End, the mouse)
// but no key, paste, drop or input method changes its text: only code does.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    void SetLocked(bool locked);
    bool Locked() const { return locked_; }

    void SetText(const std::string& text);
    std::string Text() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool locked_ = false;
};

// A caption label. As on the buttons, "&" underlines the next letter (the hot letter of the
// control the label names; "&&" shows one "&"), never drawn as a literal ampersand.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr, const std::string& caption = {});
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label that shows a value the operator cannot type into.
class Readout : public QLabel {
    Q_OBJECT
public:
    explicit Readout(QWidget* parent = nullptr);
    void SetCaption(const std::string& text);
    std::string Caption() const;
};

} // namespace cordalis::platform
