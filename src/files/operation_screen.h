#pragma once
// What the program and directory operation screens share: the operation they were laid out
// for, their captioned frames, the name box that opens the key pad, the OK and CANCEL frame
// with its keys O and C, and the hand-back to the file handling menu when they close.
#include <cstdint>
#include <functional>
#include <string>

#include "files/file_operations.h"
#include "screens/screen.h"

namespace cordalis::files {

class OperationScreen : public screens::Screen {
    Q_OBJECT
public:
    // `handOver` is the menu's value that chose the operation (FileOperation or
    // DirectoryOperation); the screen reads it when it loads and clears it when it closes.
    OperationScreen(const std::string& name, int16_t& handOver);

    // The operation the screen was laid out for; 0 when the hand-over named none.
    int16_t Operation() const { return operation_; }

    platform::Frame3D* ButtonFrame = nullptr;
    platform::CommandButton* OkButton = nullptr;
    platform::CommandButton* ExitButton = nullptr;

    virtual void OkButton_Click() = 0;
    void ExitButton_Click();

protected:
    // A hidden frame across the body at a top and height in twips, its caption label (when
    // asked for) at its top centre.
    platform::Frame3D* MakeFrame(QWidget* body, const std::string& name, int topTwips, int heightTwips,
                                 platform::Label** label = nullptr, const std::string& labelName = {},
                                 const std::string& caption = {});
    // The frame of OK (left) and CANCEL (right), shown.
    void MakeButtonFrame(QWidget* body, int topTwips, int heightTwips);
    // A bordered box in the frame that shows a name; a click on it opens the key pad.
    platform::Readout* MakeNameBox(platform::Frame3D* frame, const std::string& name);
    // The key pad on the name box's text, for a program or directory name.
    void AskName();
    // OK: runs the operation, keeps the operator's last answer, and closes the screen when
    // the operation says so.
    void RunOk(const std::function<AfterOk()>& operation);

    // Takes the operation from the hand-over; false (the design layout stays) when it is not
    // between 1 and `last`.
    bool TakeOperation(int16_t last);
    // Fits the window to a height and top in twips, the body below the title panel.
    void FitWindow(int heightTwips, int topTwips);

    void Closing() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int16_t& handOver_;
    int16_t operation_ = 0;
    platform::Readout* nameBox_ = nullptr;
};

} // namespace cordalis::files
