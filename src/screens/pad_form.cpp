/*
 * Carries a pad from its initial text to its result. RunPad puts text and mode into the shared pad
 * state and shows the form; FormLoad copies them in, and keys on screen and on the keyboard edit
 * the box through the same PadEdit functions. OK writes the result back to the shared state and
 * CANCEL leaves it as it was, so RunPad reads the answer from one place in both cases.
 */
#include "screens/pad_form.h"

#include "platform/text.h"
#include "screens/screen_conventions.h"

namespace cordalis::screens {

using platform::CommandButton;

PadForm::PadForm(const std::string& name, const std::string& panelArray, const std::string& title, QSize size,
                 const std::string& boxName)
    : Screen(name)
{
    setFixedSize(size);
    // Centres the pad on a screen of 1024 by 768: a pad of 394 by 410 lands at 315, 179.
    move((1024 - size.width()) / 2, (768 - size.height()) / 2);
    Panels = MakePanels(panelArray, title, QRect(0, 0, size.width(), TitleHeight),
                        QRect(0, TitleHeight, size.width(), size.height() - TitleHeight));

    box_ = new platform::TextBox(Panels[1]);
    box_->setObjectName(platform::ToQString(boxName));
    box_->SetLocked(true);
    QFont big = box_->font();
    big.setPointSize(16);
    big.setBold(true);
    box_->setFont(big);

    // The shared keys are made without a place; the derived pad sets their geometry.
    DeleteButton[0] = MakeKey("DeleteButton(0)", "&CLEAR ALT+C", {});
    DeleteButton[1] = MakeKey("DeleteButton(1)", "DEL", {});
    CursorButton[1] = MakeKey("CursorButton(1)", "<<<", {});
    CursorButton[2] = MakeKey("CursorButton(2)", ">>>", {});
    OkButton = MakeKey("OkButton", "OK", {});
    ExitButton = MakeKey("ExitButton", "CANCEL", {});
    SetDefaultButton(OkButton);
    SetCancelButton(ExitButton);

    connect(DeleteButton[0], &CommandButton::clicked, this, [this] { Edit(ClearText); });
    connect(DeleteButton[1], &CommandButton::clicked, this, [this] { Edit(DeleteBefore); });
    connect(CursorButton[1], &CommandButton::clicked, this, [this] { Edit(CaretLeft); });
    connect(CursorButton[2], &CommandButton::clicked, this, [this] { Edit(CaretRight); });
    connect(OkButton, &CommandButton::clicked, this, [this] {
        // The text is stored before Unload, since RunPad reads it as soon as the modal form has
        // closed.
        Pad().PadText = OkText(box_->Text());
        Unload();
    });
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });
}

CommandButton* PadForm::MakeKey(const std::string& name, const std::string& caption, const QRect& rect)
{
    CommandButton* key = MakeButton(Panels[1], name, caption, rect);
    // A key that took the focus would draw it away from the box, whose caret and selection the
    // edit works on.
    key->setFocusPolicy(Qt::NoFocus);
    QFont f = key->font();
    f.setBold(true);
    key->setFont(f);
    return key;
}

void PadForm::FormLoad()
{
    Screen::FormLoad();
    FilterMode = Pad().PadMode;
    box_->SetText(Pad().PadText);
    // The whole initial text starts out selected, so the first accepted character replaces it,
    // while a cursor key keeps it for editing.
    if (!Pad().PadText.empty()) box_->setSelection(0, static_cast<int>(Pad().PadText.size()));
}

void PadForm::Open()
{
    box_->setFocus();
}

PadEdit PadForm::Read() const
{
    PadEdit e;
    e.text = box_->Text();
    if (box_->hasSelectedText()) {
        e.start = box_->selectionStart();
        e.length = static_cast<int32_t>(box_->selectedText().size());
    } else {
        // Without a selection, selectionStart gives -1, so the caret position is used instead.
        e.start = box_->cursorPosition();
    }
    return e;
}

void PadForm::Apply(const PadEdit& e)
{
    // The text goes in first, because setting it moves the caret and drops the selection.
    box_->SetText(e.text);
    if (e.length > 0) box_->setSelection(e.start, e.length);
    else box_->setCursorPosition(e.start);
    box_->setFocus();
}

template <class Operation>
void PadForm::Edit(Operation op)
{
    // The box is read, changed as a copy and written back in full; this suits operations that
    // cannot be refused.
    PadEdit e = Read();
    op(e);
    Apply(e);
}

void PadForm::InsertKey(char c)
{
    PadEdit e = Read();
    // After a refusal the box is not rewritten, so its text, caret and selection stay as they
    // were.
    if (InsertCharacter(e, c, FilterMode)) Apply(e);
    else box_->setFocus();
}

bool PadForm::FormKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // This test has to come before the one below that turns away Alt combinations.
    if (keyCode == 'C' && (modifiers & Qt::AltModifier)) {
        DeleteButton[0]->click();
        return true;
    }
    switch (keyCode) {
    case platform::KeyBack:
        Edit(DeleteBefore);
        return true;
    case platform::KeyDelete:
        Edit(DeleteAfter);
        return true;
    case platform::KeyReturn:
    case platform::KeyEscape:
        // Enter and Escape are left to the base screen, where OK and CANCEL are the default and
        // cancel buttons.
        return Screen::FormKeyDown(keyCode, modifiers, text);
    default:
        break;
    }
    if (modifiers & (Qt::AltModifier | Qt::ControlModifier)) return false;
    // Control characters, those below 32 and 127, are not text and are reported as unhandled.
    if (text.isEmpty() || text.at(0).unicode() < 32 || text.at(0).unicode() == 127) return false;
    const char16_t ch = text.at(0).unicode();
    // The box text is edited as single bytes: code 233 fits, while the euro sign, 8364, beeps and
    // still counts as handled.
    if (ch > 255) Beep();   // not a character of the system's 8-bit text
    else InsertKey(static_cast<char>(ch));
    return true;
}

std::string RunPad(PadForm* pad, const std::string& initialText, int16_t mode)
{
    auto& state = Pad();
    state.PadText = platform::Trim(initialText);
    // Text and mode must be in place before ShowModal, because FormLoad reads them.
    state.PadMode = mode;
    pad->ShowModal();
    // The result is copied out before the shared state is emptied for the next pad.
    std::string result = state.PadText;
    state.PadText.clear();
    state.PadMode = 0;
    return result;
}

} // namespace cordalis::screens
