#pragma once
// What the SEARCH and PROGRAMS screens share: the row of OK, VIEW and CANCEL under the lists
// view, the viewer that takes the lists view's place to show a program's text, the hand-over
// of the chosen directory and program to the program screen, and the return to the program
// screen when they close. Both lock the other screens while they are open.
#include <QListWidget>

#include <array>
#include <cstdint>
#include <string>

#include "files/program_search.h"
#include "screens/screen.h"

namespace cordalis::files {

class ProgramChoiceScreen : public screens::Screen {
    Q_OBJECT
public:
    platform::CommandButton* OkButton = nullptr;
    platform::CommandButton* ViewButton = nullptr;
    platform::CommandButton* ExitButton = nullptr;
    platform::Frame3D* ViewFrame = nullptr;
    QListWidget* ViewBox = nullptr;
    platform::CommandButton* ViewOkButton = nullptr;

    // The first row the viewer shows.
    int ViewTop() const;
    bool Viewing() const;

    virtual void OkButton_Click() = 0;
    virtual void ViewButton_Click() = 0;
    virtual void ExitButton_Click();
    // Back from the viewer to the lists.
    void ViewOkButton_Click();

protected:
    explicit ProgramChoiceScreen(const std::string& name);

    // The screen's size for a lists view of `frameSize` under a title panel `titleHeight`
    // high, centred on the screen area; the title and body panels (`panels`) and the lists
    // view (a frame named `frameName` inside the body) made.
    platform::Panel3D* MakeLayout(std::array<platform::Panel3D*, 2>& panels, const std::string& arrayName,
                                  const std::string& title, int titleHeight, QSize frameSize,
                                  const char* frameName);
    // The screen's font in Arial of that size.
    QFont Arial(double points) const;

    // OK, VIEW and CANCEL along the bottom of the lists view, left to right, `top` pixels
    // down and `height` high.
    void MakeChoiceButtons(QWidget* listsView, int top, int height);
    // The viewer in the same place as the lists view, hidden; its box shows 23 rows in
    // `font`.
    void MakeViewer(QWidget* body, QWidget* listsView, const QFont& font, const std::string& caption);
    // The viewer's height for 23 rows of that font, with its caption and border.
    static int ViewerHeight(const QFont& font);

    // VIEW of the directory and program: a refusal shows its message and the focus goes to
    // the list it names; otherwise the viewer shows the program's lines.
    void View(const std::string& directory, const std::string& program);
    // The focus after a refusal, and back from the viewer.
    virtual void FocusList(ListFocus focus) = 0;

    // The chosen directory becomes the program directory and the program screen's lists show
    // it and the program selected.
    static void HandToProgramScreen(const std::string& directory, const std::string& program);
    // Shows a refusal in the message box, keeping the answer as the last warning answer.
    static void Refuse(const std::string& message);

    // Locks the other screens until this one closes.
    void LockOthers();

    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;
    // The lock is given up and the program screen takes the focus again.
    void Closing() override;

private:
    void SetViewTop(int top);

    QWidget* listsView_ = nullptr;
    bool locked_ = false;
    int rowHeight_ = 0;
};

// Registers "SearchForm" and "ProgListForm" with the screen registry.
void RegisterProgramChoiceScreens();

} // namespace cordalis::files
