/*
 * Gives the operation screens their common frame building and their path from OK to closing.
 * TakeOperation copies the menu's value into operation_, and the derived screen lays itself out
 * from that. The OK button and the O key both reach the derived OkButton_Click, which can pass its
 * work to RunOk; an answer of Close unloads the screen. Closing then clears the menu's value and
 * brings the menu back.
 */
#include "files/operation_screen.h"

#include <QEvent>
#include <QPointer>

#include "files/file_handle_form.h"
#include "platform/qt/screen_fonts.h"
#include "screens/keyboard_form.h"
#include "screens/pad_editing.h"
#include "screens/warning_form.h"
#include "system/utility.h"

namespace cordalis::files {

using platform::CommandButton;
using platform::Twips;

namespace {

constexpr int kTitleTwips = 405;
constexpr int kMargin = 10;

} // namespace

// The hand-over is kept by reference and written again in Closing, so the variable must outlive
// the screen.
OperationScreen::OperationScreen(const std::string& name, int16_t& handOver) : Screen(name), handOver_(handOver) {}

platform::Frame3D* OperationScreen::MakeFrame(QWidget* body, const std::string& name, int topTwips, int heightTwips,
                                              platform::Label** label, const std::string& labelName,
                                              const std::string& caption)
{
    auto* frame = new platform::Frame3D(body);
    frame->setObjectName(QString::fromStdString(name));
    // Top and height are converted from twips, while the margin and the width are already pixels.
    frame->setGeometry(kMargin, Twips(topTwips), body->width() - 2 * kMargin, Twips(heightTwips));
    frame->hide();
    if (label) {
        *label = new platform::Label(frame, caption);
        (*label)->setObjectName(QString::fromStdString(labelName));
        (*label)->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        (*label)->setGeometry(8, 4, frame->width() - 16, 20);
    }
    return frame;
}

void OperationScreen::MakeButtonFrame(QWidget* body, int topTwips, int heightTwips)
{
    ButtonFrame = MakeFrame(body, "ButtonFrame", topTwips, heightTwips);
    ButtonFrame->show();
    // Leaves 10 pixels above and below the buttons. CANCEL starts 142 from the right edge: 130 for
    // its width and 12 for the margin.
    const int buttonHeight = ButtonFrame->height() - 20;
    OkButton = MakeButton(ButtonFrame, "OkButton", "&OK", QRect(12, 10, 130, buttonHeight));
    ExitButton =
        MakeButton(ButtonFrame, "ExitButton", "&CANCEL", QRect(ButtonFrame->width() - 142, 10, 130, buttonHeight));
    SetDefaultButton(OkButton);
    SetCancelButton(ExitButton);
    connect(OkButton, &CommandButton::clicked, this, [this] { OkButton_Click(); });
    connect(ExitButton, &CommandButton::clicked, this, [this] { ExitButton_Click(); });
}

platform::Readout* OperationScreen::MakeNameBox(platform::Frame3D* frame, const std::string& name)
{
    // One box is remembered; after a second call, AskName and the click filter serve the newer
    // box.
    nameBox_ = new platform::Readout(frame);
    nameBox_->setObjectName(QString::fromStdString(name));
    QFont textFont = nameBox_->font();
    textFont.setFamily(platform::ArialFamily());
    textFont.setPointSize(12);
    nameBox_->setFont(textFont);
    nameBox_->setFrameStyle(QFrame::Box | QFrame::Plain);
    nameBox_->setGeometry(8, 28, frame->width() - 16, 34);
    nameBox_->installEventFilter(this);
    return nameBox_;
}

void OperationScreen::AskName()
{
    if (!nameBox_) return;
    screens::PadState& pad = screens::Pad();
    pad.AskMode = sys::KeyModeName;
    // The box can be destroyed while the key pad is open; the guarded pointer is then null and the
    // text is dropped.
    const QPointer<platform::Readout> box(nameBox_);
    const std::string text = screens::AskText(nameBox_->Caption(), pad.AskMode);
    if (box) box->SetCaption(text);
}

void OperationScreen::RunOk(const std::function<AfterOk()>& operation)
{
    // The operation can show message boxes, during which this screen may be destroyed. The answer
    // is therefore passed on without touching members, and Unload runs only if the screen still
    // exists.
    const QPointer<OperationScreen> self(this);
    const AfterOk after = operation();
    screens::Warning().WarningAnswer = FileHandling().LastAnswer;
    if (self && after == AfterOk::Close) Unload();
}

bool OperationScreen::TakeOperation(int16_t last)
{
    // The value is checked against the range before use: with `last` 3, a hand-over of 4 becomes 0
    // and the result is false.
    operation_ = handOver_ >= 1 && handOver_ <= last ? handOver_ : int16_t{0};
    return operation_ != 0;
}

void OperationScreen::FitWindow(int heightTwips, int topTwips)
{
    setFixedSize(width(), Twips(heightTwips));
    move(x(), Twips(topTwips));
    // The body gets what the title leaves: a window of 6000 twips has a body of 5595, starting at
    // 405.
    if (BodyPanel()) BodyPanel()->setGeometry(0, Twips(kTitleTwips), width(), Twips(heightTwips - kTitleTwips));
}

void OperationScreen::ExitButton_Click()
{
    Unload();
}

void OperationScreen::Closing()
{
    // Cleared before the menu is called, so the menu does not resume with this operation still
    // set.
    handOver_ = 0;
    ReturnToFileHandleMenu();
}

bool OperationScreen::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    switch (keyCode) {
    case 'O': OkButton_Click(); return true;
    case 'C': ExitButton_Click(); return true;
    default: return false;
    }
}

bool OperationScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release of any mouse button and consumes the event, so the box itself does not
    // see it. Other events go on to the base class.
    if (nameBox_ && watched == nameBox_ && event->type() == QEvent::MouseButtonRelease) {
        AskName();
        return true;
    }
    return Screen::eventFilter(watched, event);
}

} // namespace cordalis::files
