#pragma once
// The MESSAGES screen: the machine's current messages, at most 18 lines, built by the poll
// cycle while the screen is visible; HELP shows the selected message's help file and
// ACKNOWLEDGE clears the notice of received programs.
#include <array>

#include "screens/screen.h"

class QListWidget;

namespace cordalis::screens {

inline constexpr int HelpBoxLines = 28;

class MessageForm : public Screen {
    Q_OBJECT
public:
    MessageForm();

    std::array<platform::Panel3D*, 2> MessagePanel{};
    QWidget* MessageBox = nullptr;
    std::array<platform::TextBox*, 19> Message{};   // 1 to 18
    QListWidget* HelpBox = nullptr;
    platform::CommandButton* HelpButton = nullptr;
    platform::CommandButton* ClearButton = nullptr;
    platform::CommandButton* ExitButton = nullptr;

    bool HelpShowing() const;
    // The first help line in view (0-based) and the number of help lines.
    int HelpTopLine() const;
    int HelpLineCount() const;

protected:
    void SetColours() override;
    void Open() override;
    void Closing() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;

private:
    void HelpButton_Click();
    void ClearButton_Click();
    void SetHelpTopLine(int line);
    void ShowListView();
};

void RegisterMessageScreen();

} // namespace cordalis::screens
