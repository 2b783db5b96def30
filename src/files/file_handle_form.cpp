#include "files/file_handle_form.h"

#include "files/directory_form.h"
#include "files/file_form.h"
#include "files/file_operations.h"
#include "files/base/program_handover.h"
#include "files/library.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "system/paths.h"

namespace cordalis::files {

using platform::CommandButton;
using platform::Twips;

namespace {

constexpr int kButtonWidth = 132;
constexpr int kButtonHeight = 56;
constexpr int kGap = 10;
constexpr int kFrameHeight = kButtonHeight + 40;
constexpr int kFrameInset = 12;
constexpr int kTitleHeight = 27;
constexpr int kWidth = 2 * kFrameInset + 5 * kButtonWidth + 4 * kGap + 2 * kFrameInset;
constexpr int kHeight = kTitleHeight + 3 * kFrameHeight + 4 * kGap + 6;

bool CommsAvailable()
{
    return FileHandleScreenHooks().CommsAvailable();
}

// Opens an operation screen for `operation`. An operation screen already open for another
// operation is closed first, so that its OK can never carry out an operation it does not
// show; one open for the same operation is only brought to the front.
template <class ScreenClass>
void OpenOperationScreen(const char* name, int16_t operation, int16_t& handOver)
{
    if (auto* open = qobject_cast<ScreenClass*>(platform::FindLoadedForm(name)); open && open->Operation() != operation)
        open->Unload();
    handOver = operation;
    screens::ShowWorkingScreen(name);
}

} // namespace

void ResetFileHandleScreenHooks()
{
    sys::InstallHook<FileHandleHooks>(nullptr);
}

void RegisterFileScreens()
{
    screens::RegisterScreen("FileHandleForm", [] { return new FileHandleForm; });
    screens::RegisterScreen("FileForm", [] { return new FileForm; });
    screens::RegisterScreen("DirectoryForm", [] { return new DirectoryForm; });
}

void ReturnToFileHandleMenu()
{
    auto* menu = qobject_cast<FileHandleForm*>(platform::FindLoadedForm("FileHandleForm"));
    if (!menu || !menu->isVisible()) return;
    screens::Conventions().ActiveFormName = "FileHandleForm";
    menu->ExitButton->setFocus();
}

FileHandleForm::FileHandleForm() : Screen("FileHandleForm")
{
    setFixedSize(kWidth, kHeight);
    move((1024 - kWidth) / 2, 150);
    FilePanel = MakePanels("FilePanel", "FILE HANDLING", QRect(0, 0, kWidth, kTitleHeight),
                           QRect(0, kTitleHeight, kWidth, kHeight - kTitleHeight));
    QWidget* body = FilePanel[1];

    // Three frames of equal height, aligned on the left, each just wide enough for its
    // buttons, so that the columns of buttons line up from frame to frame.
    const auto frame = [&](const char* name, const char* caption, int row, int buttons) {
        auto* f = new platform::Frame3D(body, caption);
        f->setObjectName(name);
        const int width = 2 * kFrameInset + buttons * kButtonWidth + (buttons - 1) * kGap;
        f->setGeometry(kFrameInset, kGap + row * (kFrameHeight + kGap), width, kFrameHeight);
        return f;
    };
    const auto slot = [](int column) {
        return QRect(kFrameInset + column * (kButtonWidth + kGap), 28, kButtonWidth, kButtonHeight);
    };
    ProgramFrame = frame("ProgramFrame", "PROGRAMS", 0, 5);
    DirectoryFrame = frame("DirectoryFrame", "DIRECTORIES", 1, 3);
    CommsFrame = frame("CommsFrame", "RS232 COMMS", 2, 2);

    const char* programCaptions[] = {"", "DELETE  (&1)", "RENAME (&2)", "COPY AS (&3)", "MOVE TO (&4)", "COPY TO (&5)"};
    for (int16_t i = 1; i <= 5; ++i) {
        ProgramButton[i] =
            MakeButton(ProgramFrame, "ProgramButton(" + std::to_string(i) + ")", programCaptions[i], slot(i - 1));
        connect(ProgramButton[i], &CommandButton::clicked, this, [this, i] { ProgramButton_Click(i); });
    }
    const char* directoryCaptions[] = {"", "CREATE  (&6)", "DELETE  (&7)", "RENAME (&8)"};
    for (int16_t i = 1; i <= 3; ++i) {
        DirectoryButton[i] =
            MakeButton(DirectoryFrame, "DirectoryButton(" + std::to_string(i) + ")", directoryCaptions[i], slot(i - 1));
        connect(DirectoryButton[i], &CommandButton::clicked, this, [this, i] { DirectoryButton_Click(i); });
    }
    const char* commsCaptions[] = {"", "&SEND", "SET&UP"};
    for (int16_t i = 1; i <= 2; ++i) {
        CommsButton[i] =
            MakeButton(CommsFrame, "CommsButton(" + std::to_string(i) + ")", commsCaptions[i], slot(i - 1));
        connect(CommsButton[i], &CommandButton::clicked, this, [this, i] { CommsButton_Click(i); });
    }
    // Bottom right, level with the buttons of the transfer frame, in the column of the last
    // program button.
    const QRect last = slot(4);
    const QRect exitRect(ProgramFrame->x() + last.x(), CommsFrame->y() + last.y(), kButtonWidth, kButtonHeight);
    ExitButton = MakeButton(body, "ExitButton", "E&XIT", exitRect);
    connect(ExitButton, &CommandButton::clicked, this, [this] { ExitButton_Click(); });
}

void FileHandleForm::Open()
{
    CommsButton[1]->setEnabled(CommsAvailable());
    ExitButton->setFocus();
}

void FileHandleForm::ProgramButton_Click(int16_t index)
{
    ExitButton->setFocus();
    OpenOperationScreen<FileForm>("FileForm", index, FileHandling().FileOperation);
}

void FileHandleForm::DirectoryButton_Click(int16_t index)
{
    ExitButton->setFocus();
    OpenOperationScreen<DirectoryForm>("DirectoryForm", index, FileHandling().DirectoryOperation);
}

void FileHandleForm::CommsButton_Click(int16_t index)
{
    ExitButton->setFocus();
    if (index == 1) {
        if (CommsAvailable()) screens::ShowWorkingScreen("SendForm");
        return;
    }
    // The transfer settings are edited as text; the editor names itself when it opens.
    ProgramHandoverState& handover = Handover();
    handover.EditTitle = "RS232 Communication Settings";
    handover.EditPath = sys::Paths().RootPath + "Control.cms";
    screens::ShowScreen("EditProgForm");
}

void FileHandleForm::ExitButton_Click()
{
    Unload();
}

bool FileHandleForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    if (keyCode >= '1' && keyCode <= '5') {
        ProgramButton_Click(static_cast<int16_t>(keyCode - '0'));
        return true;
    }
    if (keyCode >= '6' && keyCode <= '8') {
        DirectoryButton_Click(static_cast<int16_t>(keyCode - '5'));
        return true;
    }
    switch (keyCode) {
    case 'S': CommsButton_Click(1); return true;   // also while SEND is greyed out
    case 'U': CommsButton_Click(2); return true;
    case 'X': ExitButton_Click(); return true;
    default: return false;
    }
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetFileHandleScreenHooks};

} // namespace cordalis::files
