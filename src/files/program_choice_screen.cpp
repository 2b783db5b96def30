/*
 * Lays out and runs what two screens of program lists have in common. The lists view and the
 * viewer share one rectangle of the body and one of them shows at a time; the visibility of
 * ViewFrame is the state that Viewing() reads and that key handling depends on. MakeLayout comes
 * first, because the buttons and the viewer are placed from the geometry of the frame it returns.
 * View switches to the viewer and ViewOkButton_Click switches back, each moving the default and
 * cancel buttons along. HandToProgramScreen and Closing reach over to a loaded ProgramForm and do
 * without it when there is none.
 */
#include "files/program_choice_screen.h"

#include <QPointer>
#include <QScrollBar>

#include "files/prog_list_form.h"
#include "files/program_form.h"
#include "files/base/program_lists.h"
#include "files/base/scoped_flag.h"
#include "files/search_form.h"
#include "platform/qt/screen_fonts.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "screens/warning_form.h"
#include "system/program_slots.h"
#include "system/screen_services.h"

namespace cordalis::files {

using platform::CommandButton;

namespace {

constexpr int kMargin = 8;         // around the lists view in the body
constexpr int kViewerCaption = 24;   // the frame's caption line
constexpr int kViewerMargin = 8;

// The one source of the row height: the viewer's height, its box and its items all use it, so that
// whole rows fill the box. A line spacing of 16 gives rows of 18 pixels.
int RowHeight(const QFont& font)
{
    return QFontMetrics(font).lineSpacing() + 2;
}

} // namespace

void RegisterProgramChoiceScreens()
{
    screens::RegisterScreen("SearchForm", [] { return new SearchForm; });
    screens::RegisterScreen("ProgListForm", [] { return new ProgListForm; });
}

ProgramChoiceScreen::ProgramChoiceScreen(const std::string& name) : Screen(name) {}

platform::Panel3D* ProgramChoiceScreen::MakeLayout(std::array<platform::Panel3D*, 2>& panels,
                                                   const std::string& arrayName, const std::string& title,
                                                   int titleHeight, QSize frameSize, const char* frameName)
{
    // A frame 600 wide gives a screen of 600 + 2 * 8 = 616, placed at x = (1024 - 616) / 2 = 204.
    // The max keeps the title on the screen when the height exceeds 768.
    const int width = frameSize.width() + 2 * kMargin;
    setFixedSize(width, titleHeight + frameSize.height() + 2 * kMargin);
    move((1024 - width) / 2, std::max(0, (768 - height()) / 2));
    panels = MakePanels(arrayName, title, QRect(0, 0, width, titleHeight),
                        QRect(0, titleHeight, width, height() - titleHeight));
    auto* frame = new platform::Panel3D(panels[1]);
    frame->setObjectName(frameName);
    frame->setGeometry(QRect(QPoint(kMargin, kMargin), frameSize));
    return frame;
}

QFont ProgramChoiceScreen::Arial(double points) const
{
    QFont f = font();
    f.setFamily(platform::ArialFamily());
    f.setPointSizeF(points);
    return f;
}

void ProgramChoiceScreen::MakeChoiceButtons(QWidget* listsView, int top, int height)
{
    const int width = 180;
    // Three buttons leave four equal gaps. A view 600 wide gives (600 - 540) / 4 = 15, so the
    // buttons start at 15, 210 and 405; the view must be wider than 540 for any gap to remain.
    const int gap = (listsView->width() - 3 * width) / 4;
    const auto at = [&](int i) { return QRect(gap + i * (width + gap), top, width, height); };
    OkButton = MakeButton(listsView, "OkButton", "&OK", at(0));
    ViewButton = MakeButton(listsView, "ViewButton", "&VIEW", at(1));
    ExitButton = MakeButton(listsView, "ExitButton", "&CANCEL", at(2));
    SetDefaultButton(OkButton);
    SetCancelButton(ExitButton);
    // The lambdas call the virtual methods at the time of the click, so the derived screen's own
    // OK and VIEW run although the connection is made here.
    connect(OkButton, &CommandButton::clicked, this, [this] { OkButton_Click(); });
    connect(ViewButton, &CommandButton::clicked, this, [this] { ViewButton_Click(); });
    connect(ExitButton, &CommandButton::clicked, this, [this] { ExitButton_Click(); });
}

int ProgramChoiceScreen::ViewerHeight(const QFont& font)
{
    // With rows of 18 pixels, 24 + 23 * 18 + 4 + 8 = 450. The 4 is the same allowance MakeViewer
    // adds to the box, so the two must change together.
    return kViewerCaption + ViewerRows * RowHeight(font) + 4 + kViewerMargin;
}

void ProgramChoiceScreen::MakeViewer(QWidget* body, QWidget* listsView, const QFont& font,
                                     const std::string& caption)
{
    listsView_ = listsView;
    rowHeight_ = RowHeight(font);
    ViewFrame = new platform::Frame3D(body, caption);
    ViewFrame->setObjectName("ViewFrame");
    // The geometry is copied once, so the lists view must have its final place and size before
    // this call.
    ViewFrame->setGeometry(listsView->geometry());
    ViewFrame->hide();

    const int buttonWidth = 90;
    ViewBox = new QListWidget(ViewFrame);
    ViewBox->setObjectName("ViewBox");
    ViewBox->setFont(font);
    ViewBox->setSelectionMode(QAbstractItemView::NoSelection);
    ViewBox->setFocusPolicy(Qt::NoFocus);
    ViewBox->setUniformItemSizes(true);
    // Scrolling by item makes the scroll bar's value a row index, which is what ViewTop and
    // SetViewTop rely on.
    ViewBox->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    ViewBox->setGeometry(kViewerMargin, kViewerCaption,
                         ViewFrame->width() - buttonWidth - 3 * kViewerMargin, ViewerRows * rowHeight_ + 4);
    // QRect's right() is the last pixel inside, hence the + 1. In a frame 600 wide the box covers
    // 8 to 493 and the button 502 to 591, which leaves a margin of 8.
    ViewOkButton = MakeButton(ViewFrame, "ViewOkButton", "&OK",
                              QRect(ViewBox->geometry().right() + 1 + kViewerMargin, kViewerCaption, buttonWidth,
                                    ViewBox->height()));
    HandFocusOn(ViewBox, ViewOkButton, [this] { ViewBox->clearSelection(); });
    connect(ViewOkButton, &CommandButton::clicked, this, [this] { ViewOkButton_Click(); });
}

int ProgramChoiceScreen::ViewTop() const
{
    return ViewBox->verticalScrollBar()->value();
}

bool ProgramChoiceScreen::Viewing() const
{
    // Asks for visibility relative to this screen, so the answer holds even while the screen
    // itself is hidden.
    return ViewFrame->isVisibleTo(this);
}

void ProgramChoiceScreen::SetViewTop(int top)
{
    ViewBox->verticalScrollBar()->setValue(top);
}

void ProgramChoiceScreen::Refuse(const std::string& message)
{
    screens::Warning().WarningAnswer = sys::MessageBox().ShowWarning(message, sys::ButtonsOk, sys::IconWarning);
}

void ProgramChoiceScreen::View(const std::string& directory, const std::string& program)
{
    const ProgramView view = ViewProgram(directory, program);
    if (!view.Check.Ok) {
        // The screen may be destroyed while the message is up; the pointer is then null and the
        // focus step is skipped.
        const QPointer<ProgramChoiceScreen> self(this);
        Refuse(view.Check.Message);
        if (self) FocusList(view.Check.Focus);
        return;
    }
    ViewBox->clear();
    for (const std::string& line : view.Lines) {
        // Constructing the item with ViewBox appends it and gives the list ownership; clear()
        // deletes it.
        auto* item = new QListWidgetItem(platform::ToQString(line), ViewBox);
        item->setSizeHint(QSize(0, rowHeight_));
    }
    ViewFrame->SetCaption(view.Caption);
    // The buttons in the hidden lists view must not keep these roles, so one button takes both
    // until ViewOkButton_Click returns them.
    SetDefaultButton(ViewOkButton);
    SetCancelButton(ViewOkButton);
    ViewFrame->show();
    listsView_->hide();
    SetViewTop(0);
    ViewOkButton->setFocus();
}

void ProgramChoiceScreen::ViewOkButton_Click()
{
    SetDefaultButton(OkButton);
    SetCancelButton(ExitButton);
    listsView_->show();
    ViewFrame->hide();
    ViewBox->clear();
    FocusList(ListFocus::Programs);
}

void ProgramChoiceScreen::ExitButton_Click()
{
    Unload();
}

void ProgramChoiceScreen::HandToProgramScreen(const std::string& directory, const std::string& program)
{
    // Control.cfg follows the choice; a failure to rewrite it is not the operator's to handle.
    (void)sys::SetProgramDirectory(directory);
    auto* programForm = dynamic_cast<ProgramForm*>(platform::FindLoadedForm("ProgramForm"));
    if (!programForm) return;
    // One flag covers both fills. Without it, selecting the directory entry would run the program
    // screen's DirectoryCombo_Click, which fills the program list again without the chosen
    // program.
    const ScopedFlag filling(ProgramLists().FillingLists);
    FillProgramList(*programForm->ProgramCombo, directory, program, SelectKept);
    FillDirectoryList(*programForm->DirectoryCombo, directory, false, true, SelectKept);
}

bool ProgramChoiceScreen::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    if (!Viewing()) return false;
    const int top = ViewerTopAfterKey(keyCode, ViewTop(), ViewBox->count());
    // A negative row means that the key does not scroll, so it is left to the caller.
    if (top < 0) return false;
    SetViewTop(top);
    return true;
}

void ProgramChoiceScreen::LockOthers()
{
    screens::LockForms(true, FormName());
    // Remembered so that Closing releases a lock this screen took and leaves the locks alone
    // otherwise.
    locked_ = true;
}

void ProgramChoiceScreen::Closing()
{
    if (locked_) screens::LockForms(false, FormName());
    // The base has given up the screen's name; the program screen beneath takes it back.
    auto* programForm = dynamic_cast<ProgramForm*>(platform::FindLoadedForm("ProgramForm"));
    if (programForm && programForm->ProgramCombo->isVisible()) {
        screens::Conventions().ActiveFormName = "ProgramForm";
        programForm->ProgramCombo->setFocus();
    }
}

} // namespace cordalis::files
