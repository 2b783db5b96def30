/*
 * Builds a fixed dialog from a title panel, a question label and three buttons, and ties each
 * button to its outcome. OK and SERVICE change the label through AnnounceEnd before they call the
 * sys function that ends the system, while CANCEL only unloads the form. Key presses go through
 * the base class and are then reported as handled whatever it returned.
 */
#include "screens/shutdown_form.h"

#include <QLabel>

#include "plot/colour_scheme.h"
#include "screens/warning_form.h"
#include "system/qt/shutdown.h"

namespace cordalis::screens {

using platform::CommandButton;
using plot::ColourName;

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 230;
constexpr int kTitleHeight = 36;

} // namespace

ShutdownForm::ShutdownForm() : Screen("ShutdownForm")
{
    setFixedSize(kWidth, kHeight);
    // Centres the dialog in an area of 1024 by 768: x is (1024 - 440) / 2 = 292 and y is (768 -
    // 230) / 2 = 269.
    move((1024 - kWidth) / 2, (768 - kHeight) / 2);
    ShutdownPanel = MakePanels("ShutdownPanel", "PAXTEL 32", QRect(0, 0, kWidth, kTitleHeight),
                               QRect(0, kTitleHeight, kWidth, kHeight - kTitleHeight));
    for (int i = 1; i <= 2; ++i) {
        auto* picture = new WarningPicture(ShutdownPanel[0], WarningPicture::Kind::Question);
        picture->setObjectName(QString("QuestionImage(%1)").arg(i));
        // The pictures go to x 8 and 408, both at y (36 - 24) / 2 = 6. With a width of 24 the
        // right one keeps the same margin of 8 as the left one.
        picture->move(i == 1 ? 8 : kWidth - 32, (kTitleHeight - 24) / 2);
        picture->show();
        // Element 0 stays null, because the index follows the number in the object name.
        QuestionImage[static_cast<size_t>(i)] = picture;
    }

    QWidget* body = ShutdownPanel[1];
    ShutdownLabel = new QLabel(ShutdownQuestion, body);
    ShutdownLabel->setObjectName("ShutdownLabel");
    ShutdownLabel->setAlignment(Qt::AlignCenter);
    ShutdownLabel->setGeometry(16, 18, kWidth - 32, 60);
    QFont big = ShutdownLabel->font();
    big.setBold(true);
    big.setPointSize(16);
    ShutdownLabel->setFont(big);

    QFont buttons = font();
    buttons.setBold(true);
    buttons.setPointSize(11);
    const int top = kHeight - kTitleHeight - 70;
    // Three equal buttons share the width left by four gaps of 16: (440 - 64) / 3 gives 125 in
    // whole numbers. They start at x 16, 157 and 298, and the last ends at 423.
    const int width = (kWidth - 4 * 16) / 3;
    ShutdownButton = MakeButton(body, "ShutdownButton", "&OK", QRect(16, top, width, 50));
    ServiceButton = MakeButton(body, "ServiceButton", "&SERVICE", QRect(32 + width, top, width, 50));
    CancelButton = MakeButton(body, "CancelButton", "&CANCEL", QRect(48 + 2 * width, top, width, 50));
    for (CommandButton* b : {ShutdownButton, ServiceButton, CancelButton}) b->setFont(buttons);
    SetDefaultButton(ShutdownButton);
    SetCancelButton(CancelButton);

    connect(ShutdownButton, &CommandButton::clicked, this, [this] {
        AnnounceEnd();
        sys::ShutdownSystem(true);
    });
    connect(ServiceButton, &CommandButton::clicked, this, [this] {
        AnnounceEnd();
        sys::ExitToService();
    });
    connect(CancelButton, &CommandButton::clicked, this, [this] { Unload(); });
}

void ShutdownForm::SetColours()
{
    // The base class paints first, so that the label's own colour set afterwards is the one that
    // remains.
    Screen::SetColours();
    plot::PaintFore(ShutdownLabel, ColourName::PanelText);
}

void ShutdownForm::Open()
{
    ShutdownButton->setFocus();
}

void ShutdownForm::AnnounceEnd()
{
    plot::PaintFore(ShutdownLabel, ColourName::BoldPanelText);
    ShutdownLabel->setText(ShuttingDownText);
    // Shown before the orderly end takes over the user-interface thread.
    ShutdownLabel->repaint();
}

bool ShutdownForm::FormKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // Its letters, Enter and Escape; nothing else reaches a control or GlobalKeyDown.
    Screen::FormKeyDown(keyCode, modifiers, text);
    return true;
}

} // namespace cordalis::screens
