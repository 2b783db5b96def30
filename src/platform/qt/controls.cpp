/*
 * Draws the 3-D look of the screen controls by hand and converts their text, colours and keys
 * between Qt and the system's own forms. Captions enter as Latin-1 bytes and come back the same
 * way, while colours go into the widget's palette, where the paint code finds them, with the raw
 * number kept beside it as a dynamic property. Panels, frames and buttons share one bevel routine,
 * painted over the background and under the text. The text box stays editable in Qt's eyes, so its
 * lock rests on each input handler testing the same flag before passing an event on.
 */
#include "platform/qt/controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace cordalis::platform {

namespace {

const char* const BackProperty = "cordalisBackColour";
const char* const ForeProperty = "cordalisForeColour";

// The raised or sunken edge of a 3-D control: light above and left, dark below and right.
void DrawBevel(QPainter& p, const QRect& r, bool sunken, int width)
{
    const QColor light(255, 255, 255);
    const QColor dark(96, 96, 96);
    for (int i = 0; i < width; ++i) {
        const QRect e = r.adjusted(i, i, -i - 1, -i - 1);
        p.setPen(sunken ? dark : light);
        p.drawLine(e.topLeft(), e.topRight());
        p.drawLine(e.topLeft(), e.bottomLeft());
        // The second colour is drawn last and so takes the two corners both colours share, top
        // right and bottom left.
        p.setPen(sunken ? light : dark);
        p.drawLine(e.bottomLeft(), e.bottomRight());
        p.drawLine(e.topRight(), e.bottomRight());
    }
}

} // namespace

QString ToQString(const std::string& text)
{
    // The length is passed, so a zero byte inside the text does not cut it short.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQString(const QString& text)
{
    // Only characters up to 255 have a Latin-1 byte; others do not survive the conversion.
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QColor ColourOf(int32_t value)
{
    // Unsigned, so that the shifts are well defined for a negative value; the top byte is ignored.
    // 0xFF8000 gives red 0, green 128, blue 255.
    const auto v = static_cast<uint32_t>(value);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

namespace {

// Shared by both setters because the greyed caption depends on text and face together and must be
// worked out again when either changes. A null widget is ignored.
void SetPaletteColour(QWidget* widget, int32_t value, std::initializer_list<QPalette::ColorRole> roles,
                      const char* property)
{
    if (!widget) return;
    QPalette pal = widget->palette();
    for (auto role : roles) pal.setColor(role, ColourOf(value));
    // A button that cannot be pressed shows its caption greyed: halfway between its text and
    // its face, so that it reads as disabled in every colour scheme.
    const QColor text = pal.color(QPalette::Active, QPalette::ButtonText);
    const QColor face = pal.color(QPalette::Active, QPalette::Button);
    // This must follow the loop: setColor without a group sets the disabled colours too and would
    // overwrite the grey. Black text on a face of 192 gives 96.
    pal.setColor(QPalette::Disabled, QPalette::ButtonText,
                 QColor((text.red() + face.red()) / 2, (text.green() + face.green()) / 2,
                        (text.blue() + face.blue()) / 2));
    widget->setPalette(pal);
    widget->setProperty(property, value);
    widget->update();
}

} // namespace

void SetBackColour(QWidget* widget, int32_t value)
{
    // Three roles, because controls paint their background from different ones: panels from
    // Window, text boxes from Base, command buttons from Button.
    SetPaletteColour(widget, value, {QPalette::Window, QPalette::Base, QPalette::Button}, BackProperty);
    if (widget) widget->setAutoFillBackground(true);
}

void SetForeColour(QWidget* widget, int32_t value)
{
    SetPaletteColour(widget, value, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, ForeProperty);
}

int32_t BackColour(const QWidget* widget)
{
    const QVariant v = widget ? widget->property(BackProperty) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

int32_t ForeColour(const QWidget* widget)
{
    const QVariant v = widget ? widget->property(ForeProperty) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

int16_t VirtualKeyCode(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<int16_t>(key);   // 65..90
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The numeric keypad's digits have codes of their own: the screens' digit keys are
        // those of the main keyboard.
        if (event.modifiers() & Qt::KeypadModifier) return static_cast<int16_t>(KeyNumpad0 + (key - Qt::Key_0));
        return static_cast<int16_t>(key);   // 48..57
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<int16_t>(KeyF1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return KeyBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab, so a caller that needs the direction must look at the
    // modifiers.
    case Qt::Key_Backtab: return KeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return KeyReturn;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return KeyEscape;
    case Qt::Key_Space: return KeySpace;
    case Qt::Key_PageUp: return KeyPageUp;
    case Qt::Key_PageDown: return KeyPageDown;
    case Qt::Key_End: return KeyEnd;
    case Qt::Key_Home: return KeyHome;
    case Qt::Key_Left: return KeyLeft;
    case Qt::Key_Up: return KeyUp;
    case Qt::Key_Right: return KeyRight;
    case Qt::Key_Down: return KeyDown;
    case Qt::Key_Insert: return KeyInsert;
    case Qt::Key_Delete: return KeyDelete;
    default: return 0;
    }
}

// ---- Panel3D ----

Panel3D::Panel3D(QWidget* parent, const std::string& caption) : QFrame(parent), caption_(caption)
{
    // paintEvent draws only the bevel and the caption; the background comes from this fill.
    setAutoFillBackground(true);
}

void Panel3D::SetCaption(const std::string& caption)
{
    caption_ = caption;
    update();
}

void Panel3D::SetAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void Panel3D::SetBevel(Bevel bevel)
{
    bevel_ = bevel;
    update();
}

void Panel3D::SetBevelWidth(int pixels)
{
    bevelWidth_ = pixels;
    update();
}

void Panel3D::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (bevel_ != Bevel::None) DrawBevel(p, rect(), bevel_ == Bevel::Inset, bevelWidth_);
    if (!caption_.empty()) {
        p.setPen(palette().color(QPalette::WindowText));
        // The caption keeps 3 pixels clear of the bevel, 5 from the edge at the default width of
        // 2. The margin stays when the bevel is None.
        const int m = bevelWidth_ + 3;
        p.drawText(rect().adjusted(m, m, -m, -m), static_cast<int>(alignment_) | Qt::TextWordWrap,
                   ToQString(caption_));
    }
}

void Panel3D::mouseReleaseEvent(QMouseEvent* event)
{
    // Any mouse button counts, but a release outside the panel does not. The base handler still
    // runs on this object afterwards, so a slot must not delete the panel directly; deleteLater is
    // fine.
    if (rect().contains(event->position().toPoint())) emit Clicked();
    QFrame::mouseReleaseEvent(event);
}

// ---- Frame3D ----

Frame3D::Frame3D(QWidget* parent, const std::string& caption) : Panel3D(parent, caption)
{
    SetBevel(Bevel::Inset);
    SetBevelWidth(1);
}

void Frame3D::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The box starts half a text line down, so that its top edge runs through the middle of the
    // caption: with a height of 16, the edge is at 8.
    const int top = fontMetrics().height() / 2;
    const QRect box = rect().adjusted(0, top, 0, 0);
    DrawBevel(p, box, true, 1);
    // A raised ring just inside the sunken one makes the edge look like an engraved groove.
    DrawBevel(p, box.adjusted(1, 1, -1, -1), false, 1);
    if (!Caption().empty()) {
        const QString text = ToQString(Caption());
        const QRect tr(8, 0, fontMetrics().horizontalAdvance(text) + 6, fontMetrics().height());
        // Blanks the groove behind the caption, so it must come after the bevels and before the
        // text.
        p.fillRect(tr, palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(tr, Qt::AlignCenter, text);
    }
}

// ---- CommandButton ----

CommandButton::CommandButton(QWidget* parent, const std::string& caption) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    SetCaption(caption);
}

void CommandButton::SetCaption(const std::string& caption)
{
    setText(ToQString(caption));
}

std::string CommandButton::Caption() const
{
    return FromQString(text());
}

char CommandButton::HotKey() const
{
    const std::string c = Caption();
    // Stops one short of the end, so a final "&" names no key. In "A&&B&c" the pair is skipped
    // whole and the result is "C".
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        if (c[i] != '&') continue;
        if (c[i + 1] == '&') {
            ++i;
            continue;
        }
        const char k = c[i + 1];
        return (k >= 'a' && k <= 'z') ? static_cast<char>(k - 'a' + 'A') : k;
    }
    return 0;
}

void CommandButton::SetValue(int16_t value)
{
    const bool tick = value != 0;
    // Setting the value it already has runs no action. A button that is not checkable always reads
    // as unticked, so there zero does nothing and any other value runs the click action each time.
    if (isChecked() == tick) return;
    setChecked(tick);
    // setChecked does not emit clicked, so it is emitted here, after the change, and handlers read
    // the new Value().
    emit clicked(tick);
}

QSize CommandButton::sizeHint() const
{
    const QSize t = fontMetrics().size(Qt::TextShowMnemonic, text());
    return QSize(t.width() + 16, t.height() + 12);
}

void CommandButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool sunken = isDown() || isChecked();
    // A ticked toggle button stays pressed in, a shade darker, so that its state shows.
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(rect(), isChecked() ? face.darker(125) : face);
    p.setPen(QColor(0, 0, 0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    DrawBevel(p, rect().adjusted(1, 1, -1, -1), sunken, 2);
    // Leaves room for the outline (1), the bevel (2) and one spare pixel.
    QRect textRect = rect().adjusted(4, 4, -4, -4);
    if (sunken) textRect.translate(1, 1);
    // Greyed only when the button itself is disabled: a screen locked as a whole keeps its
    // buttons' look.
    const bool shownEnabled = isEnabled() || !testAttribute(Qt::WA_ForceDisabled);
    QPalette pal = palette();
    // Under a disabled parent the palette's current group is Disabled, so Active has to be chosen
    // explicitly to keep the normal text colour. Qt sets WA_ForceDisabled only when the widget
    // itself was disabled.
    pal.setCurrentColorGroup(shownEnabled ? QPalette::Active : QPalette::Disabled);
    style()->drawItemText(&p, textRect, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextWordWrap, pal,
                          shownEnabled, text(), QPalette::ButtonText);
    if (hasFocus()) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = rect().adjusted(5, 5, -5, -5);
        opt.backgroundColor = palette().color(QPalette::Button);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }
}

// ---- Label ----

Label::Label(QWidget* parent, const std::string& caption) : QLabel(parent)
{
    SetCaption(caption);
}

void Label::SetCaption(const std::string& caption)
{
    setText(ToQString(caption));
    updateGeometry();
    update();
}

std::string Label::Caption() const
{
    return FromQString(text());
}

QSize Label::sizeHint() const
{
    // Measured without word wrap and without the "&" marks. As this is also the minimum size, a
    // layout does not squeeze the caption.
    const QSize t = fontMetrics().size(Qt::TextShowMnemonic, text());
    const QMargins m = contentsMargins();
    return QSize(t.width() + m.left() + m.right() + 2 * margin(), t.height() + m.top() + m.bottom() + 2 * margin());
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // QLabel shows "&" literally unless it has a buddy, and hides the underline on some
    // styles; the operator screens always show the hot letter.
    QStyleOption opt;
    opt.initFrom(this);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int flags = static_cast<int>(alignment()) | Qt::TextShowMnemonic;
    if (wordWrap()) flags |= Qt::TextWordWrap;
    style()->drawItemText(&p, r, flags, palette(), isEnabled(), text(), foregroundRole());
}

// ---- TextBox ----

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {}

void TextBox::SetLocked(bool locked)
{
    locked_ = locked;
    setAcceptDrops(!locked);
    // Qt does not know the box is locked, and dragging a selection out can move the text, which
    // would remove it here.
    setDragEnabled(!locked);
}

void TextBox::SetText(const std::string& text)
{
    setText(ToQString(text));
}

std::string TextBox::Text() const
{
    return FromQString(text());
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    if (locked_) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            break;
        default:
            if (!event->matches(QKeySequence::Copy) && !event->matches(QKeySequence::SelectAll)) {
                // An ignored key goes on to the parent widget, so the screen can still act on it.
                event->ignore();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

// The middle button pastes the selection on X11; a locked box takes no paste.
void TextBox::mousePressEvent(QMouseEvent* event)
{
    if (locked_ && event->button() == Qt::MiddleButton) return;
    QLineEdit::mousePressEvent(event);
}

void TextBox::mouseReleaseEvent(QMouseEvent* event)
{
    // QLineEdit pastes on the release, so stopping the press alone would not be enough.
    if (locked_ && event->button() == Qt::MiddleButton) return;
    QLineEdit::mouseReleaseEvent(event);
}

void TextBox::contextMenuEvent(QContextMenuEvent* event)
{
    // The standard menu offers Cut, Paste and Delete.
    if (locked_) return;
    QLineEdit::contextMenuEvent(event);
}

void TextBox::inputMethodEvent(QInputMethodEvent* event)
{
    // An input method can commit text without a key press, past the test in keyPressEvent.
    if (locked_) return;
    QLineEdit::inputMethodEvent(event);
}

// ---- Readout ----

Readout::Readout(QWidget* parent) : QLabel(parent)
{
    setAutoFillBackground(true);
    // Otherwise QLabel guesses the format, and a value that looks like markup would be rendered
    // instead of shown as it is.
    setTextFormat(Qt::PlainText);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
}

void Readout::SetCaption(const std::string& text)
{
    setText(ToQString(text));
}

std::string Readout::Caption() const
{
    return FromQString(text());
}

} // namespace cordalis::platform
