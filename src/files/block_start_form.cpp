/*
 * Shows the program lines of the active slot and turns the chosen one into a restart. The list is
 * read from the slot's "rnd" file, and each entry carries its record number, which is what the
 * later steps work with. SELECT first finds the block to go on from, then gathers the state at the
 * chosen line and the next into the shared restart records, and closes the screen. Closing looks
 * at those records to decide whether the restart screen follows.
 */
#include "files/block_start_form.h"

#include <QScrollBar>

#include <algorithm>

#include "files/list_controls.h"
#include "platform/qt/screen_fonts.h"
#include "platform/record_file.h"
#include "processing/gather.h"
#include "processing/restart_block.h"
#include "screens/restart_program.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "screens/warning_form.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/qt/machine_displays.h"
#include "system/qt/poll_cycle.h"
#include "system/slot_files.h"
#include "system/utility.h"

namespace cordalis::screens {

using platform::CommandButton;

namespace {

constexpr int kTitleHeight = 36;

void Refuse(const char* text)
{
    // The answer to the warning is kept in the shared warning state as well.
    Warning().WarningAnswer = ShowWarning(text, 1, 1);
}

} // namespace

BlockStartForm::BlockStartForm() : Screen("BlockStartForm")
{
    constexpr int width = 720, height = 520;
    setFixedSize(width, height);
    // Centred across a screen 1024 pixels wide: (1024 - 720) / 2 puts the left edge at 152.
    move((1024 - width) / 2, 100);
    BlockStartPanel = MakePanels("BlockStartPanel", "BLOCK RESTART", QRect(0, 0, width, kTitleHeight),
                                 QRect(0, kTitleHeight, width, height - kTitleHeight));
    QWidget* body = BlockStartPanel[1];

    BlockList = new files::ListBox(body);
    BlockList->setObjectName("BlockList");
    BlockList->setGeometry(12, 12, 500, height - kTitleHeight - 24);
    BlockList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    QFont fixed(platform::CourierNewFamily());
    // The hint makes Qt fall back to another fixed-pitch font when the family is not installed, so
    // columns in the lines stay aligned.
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPointSize(12);
    BlockList->setFont(fixed);

    constexpr int bx = 528, bw = width - bx - 12;
    SelectButton = MakeButton(body, "SelectButton", "&SELECT", QRect(bx, 12, bw, 64));
    PageButton[1] = MakeButton(body, "PageButton(1)", "    PAGE      &UP", QRect(bx, 150, bw, 64));
    PageButton[2] = MakeButton(body, "PageButton(2)", "PAGE &DOWN", QRect(bx, 226, bw, 64));
    ExitButton = MakeButton(body, "ExitButton", "E&XIT", QRect(bx, height - kTitleHeight - 76, bw, 64));
    SetDefaultButton(SelectButton);
    SetCancelButton(ExitButton);

    connect(SelectButton, &CommandButton::clicked, this, [this] { SelectButton_Click(); });
    connect(PageButton[1], &CommandButton::clicked, this, [this] { PageButton_Click(1); });
    connect(PageButton[2], &CommandButton::clicked, this, [this] { PageButton_Click(2); });
    connect(ExitButton, &CommandButton::clicked, this, [this] { Unload(); });
}

int BlockStartForm::TopIndex() const
{
    // With scrolling per item the scroll bar counts rows, so its value is the index of the top
    // entry.
    return BlockList->verticalScrollBar()->value();
}

int16_t BlockStartForm::ItemData(int index) const
{
    // An index outside the list gives no item and so 0, which is no record number, as records
    // count from 1.
    const QListWidgetItem* item = BlockList->item(index);
    return item ? static_cast<int16_t>(item->data(Qt::UserRole).toInt()) : int16_t{0};
}

void BlockStartForm::Open()
{
    BlockList->Clear();
    const int16_t slot = sys::ProgramSlots().ActiveSlot;
    const std::string path = sys::SlotFilePath(slot, "rnd");
    sys::RecordLastFile(path);
    // A file that cannot be opened, or holds fewer records than the slot's lines, lists what
    // it has: SELECT then refuses an empty list.
    if (auto file = platform::RecordFile::Open(path, sys::LineRecordLength, platform::RecordMode::Read)) {
        // The smaller count wins: 100 lines in the slot but 80 records in the file list 80
        // entries.
        const int32_t count = std::min<int32_t>(sys::Slot(slot).LineCount, file->Count());
        for (int32_t i = 1; i <= count; ++i) {
            auto record = file->Read(i);
            // A record that fails to read ends the list there; the lines before it stay usable.
            if (!record) break;
            const int at = BlockList->AddItem(sys::Trim(*record));
            // Stored at the position AddItem returned. Entry positions count from 0 and records
            // from 1, so the first line carries 1.
            BlockList->item(at)->setData(Qt::UserRole, static_cast<int>(i));
        }
        (void)file->Close();
    }
    if (BlockList->ListCount() > 0) {
        // A page of lines and the one after it in view, as the paging counts them.
        const int rows = BlockListPage + 1;
        // Needs at least one entry, since Qt has no row height to give for an empty list. The list
        // only ever shrinks: with rows of 20 pixels and a frame of 1, 21 rows take 422 of the 460
        // pixels; with rows of 24 they would need 506, and it stays at 460.
        const int height = rows * BlockList->sizeHintForRow(0) + 2 * BlockList->frameWidth();
        BlockList->resize(BlockList->width(), std::min(height, BlockList->height()));
        BlockList->SetListIndex(0);
    }
    FocusList();
}

void BlockStartForm::FocusList()
{
    if (BlockList->isVisible()) BlockList->setFocus();
}

void BlockStartForm::PageButton_Click(int index)
{
    const int count = BlockList->ListCount();
    if (count == 0) return;
    const int step = index == 1 ? -BlockListPage : BlockListPage;
    int top = TopIndex() + step;
    int sel = BlockList->ListIndex() + step;
    // The view stops with the last 21 lines showing. With 50 lines, top 20 and entry 25 selected,
    // PAGE DOWN asks for top 40 and gets 29, while the selection goes to 45. A list of 10 lines
    // gives -11 here, which is why the check against 0 has to come second.
    if (top > count - (BlockListPage + 1)) top = count - (BlockListPage + 1);
    if (top < 0) top = 0;
    if (sel > count - 1) sel = count - 1;
    if (sel < 0) sel = 0;
    BlockList->SetListIndex(sel);
    // Set after the selection, because selecting an entry can itself scroll the list.
    BlockList->verticalScrollBar()->setValue(top);
    FocusList();
}

void BlockStartForm::SelectButton_Click()
{
    const sys::PollState& poll = sys::Poll();
    if (RestartRefusedByMachine(poll.MachineRunning, poll.ErrorActive, sys::Displays().WarningBit)) {
        Refuse(restart_message::MachineBusy);
        return;
    }
    const int count = BlockList->ListCount();
    const int s = BlockList->ListIndex();
    if (count == 0 || s < 0) {
        Refuse(restart_message::NoLines);
        return;
    }
    const int16_t slot = sys::ProgramSlots().ActiveSlot;
    const sys::ProgramSlot& program = sys::Slot(slot);
    const std::string base = sys::SlotBase(slot);
    // The controller goes on from the first block the program runs after it first reaches the
    // chosen line; a line it never reaches, or after which it runs no block, leaves nothing to
    // restart, and the operator chooses again before anything is gathered.
    bool reached = false;
    // A failed result means the block could not be worked out. A result below 1 means there is
    // none, and `reached` then tells which of the two reasons the operator is shown.
    const platform::Result<int16_t> block = processing::FirstBlockFromLine(base, ItemData(s), &reached);
    if (!block) {
        Refuse(restart_message::NoBlock);
        return;
    }
    if (*block < 1) {
        Refuse(reached ? restart_message::AfterLastBlock : restart_message::NeverReached);
        return;
    }
    processing::GatherState& state = processing::RestartState();
    processing::GatherState& next = processing::RestartNextState();
    processing::GatherProgramState(program.Directory, program.Name, base, BlockList->List(s), ItemData(s), 0, state);
    // The last line has no line after it, so its own state serves as the next one too: with 50
    // entries this happens at index 49.
    if (s + 1 > count - 1)
        processing::CopyGatherState(state, next);
    else
        processing::GatherProgramState(program.Directory, program.Name, base, BlockList->List(s + 1),
                                       ItemData(s + 1), 0, next);
    // Set before the screen closes, because closing is what opens the restart screen.
    processing::RestartFromBlock() = *block;
    Unload();
}

void BlockStartForm::Closing()
{
    hide();
    processing::GatherState& state = processing::RestartState();
    // Zero means that nothing was gathered, so the screen closes without opening another.
    if (state.Gathered == 0) return;
    state.Gathered = processing::GatheredBlockRestart;
    ShowWorkingScreen("RestartForm");
}

} // namespace cordalis::screens
