/*
 * Takes the two search texts from the shared handover record, runs the search while the screen
 * loads and fills two lists in step, so one row number names a program and its directory.
 * Selections go through SearchList_Click, which copies the row to the other list and moves the
 * bar; SearchBar_Change then scrolls both lists to the bar. OK puts the chosen pair into the
 * record, hands it over and clears the record. An empty result sets NoMatchesFound, on which Open
 * closes the screen.
 */
#include "files/search_form.h"

#include <QPointer>

#include "files/base/program_handover.h"
#include "plot/colour_scheme.h"
#include "screens/screen_conventions.h"
#include "screens/warning_form.h"
#include "system/screen_services.h"
#include "system/utility.h"

namespace cordalis::files {

namespace {

constexpr int kWidth = 820;
constexpr int kTitleHeight = 27;
constexpr int kMargin = 8;
constexpr int kBarWidth = 22;
constexpr int kButtonHeight = 48;

// The height of a list box that shows `rows` rows of its font.
int ListHeight(ListBox* list, int rows)
{
    // The row height depends on the font, so the font must be set before. clear() takes out the
    // sample row and anything else, so the list must be empty when this is called.
    list->addItem("Xy");
    const int row = list->sizeHintForRow(0);
    list->clear();
    return rows * row + 2 * list->frameWidth();
}

} // namespace

SearchForm::SearchForm() : ProgramChoiceScreen("SearchForm")
{
    const QFont listFont = Arial(15.75);
    const QFont viewFont = Arial(14.25);

    // The lists view: captions, the two lists with the bar, the search texts, the buttons.
    const int frameWidth = kWidth - 2 * kMargin;
    // The lists start without a parent: the frame's height depends on theirs, so they are measured
    // first and put into SearchFrame once MakeLayout has made it.
    for (int i = 1; i <= 2; ++i) {
        SearchList[i] = new ListBox(nullptr);
        SearchList[i]->setObjectName(QString("SearchList(%1)").arg(i));
        SearchList[i]->setFont(listFont);
        SearchList[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        SearchList[i]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        SearchList[i]->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    }
    const int listHeight = ListHeight(SearchList[1], SearchListRows);
    const int listTop = 34;
    const int labelTop = listTop + listHeight + 6;
    const int labelHeight = 3 * QFontMetrics(font()).lineSpacing() + 4;
    const int buttonTop = labelTop + labelHeight + 6;
    const int frameHeight = std::max(buttonTop + kButtonHeight + kMargin, ViewerHeight(viewFont));

    SearchFrame = MakeLayout(SearchPanel, "SearchPanel", "SEARCH", kTitleHeight, QSize(frameWidth, frameHeight),
                             "SearchFrame");

    // The frame is 804 wide, so a list gets (804 - 24 - 22) / 2 = 379: the lists start at 12 and
    // 391, the bar at 770, and 12 remain on the right.
    const int listWidth = (frameWidth - 2 * 12 - kBarWidth) / 2;
    const int left1 = 12;
    const int left2 = left1 + listWidth;
    const int barLeft = left2 + listWidth;
    ProgramLabel = new platform::Label(SearchFrame, "PROGRAM");
    ProgramLabel->setObjectName("ProgramLabel");
    ProgramLabel->setGeometry(left1, 8, listWidth, 24);
    DirectoryLabel = new platform::Label(SearchFrame, "DIRECTORY");
    DirectoryLabel->setObjectName("DirectoryLabel");
    DirectoryLabel->setGeometry(left2, 8, listWidth, 24);
    for (int i = 1; i <= 2; ++i) {
        SearchList[i]->setParent(SearchFrame);
        SearchList[i]->setGeometry(i == 1 ? left1 : left2, listTop, listWidth, listHeight);
    }
    SearchBar = new QScrollBar(Qt::Vertical, SearchFrame);
    SearchBar->setObjectName("SearchBar");
    SearchBar->setGeometry(barLeft, listTop, kBarWidth, listHeight);
    SearchBar->setRange(0, 0);
    SearchBar->setPageStep(SearchListRows);

    SearchLabel = new QLabel(SearchFrame);
    SearchLabel->setObjectName("SearchLabel");
    SearchLabel->setTextFormat(Qt::PlainText);
    SearchLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SearchLabel->setGeometry(left1, labelTop, frameWidth - 2 * left1, labelHeight);

    MakeChoiceButtons(SearchFrame, buttonTop, kButtonHeight);
    MakeViewer(SearchPanel[1], SearchFrame, viewFont, "");

    for (int i = 1; i <= 2; ++i) {
        connect(SearchList[i], &ListBox::Click, this, [this, i] { SearchList_Click(i); });
        // itemPressed also comes for a press on the row already selected, so the lists are lined
        // up again and the focus goes back to the left one.
        connect(SearchList[i], &QListWidget::itemPressed, this, [this, i] { SearchList_Click(i); });
        connect(SearchList[i], &QListWidget::itemDoubleClicked, this, [this, i] { SearchList_DblClick(i); });
    }
    connect(SearchBar, &QScrollBar::valueChanged, this, [this] { SearchBar_Change(); });
}

void SearchForm::FormLoad()
{
    screens::Conventions().ActiveFormName = "SearchForm";
    LockOthers();
    ProgramChoiceScreen::FormLoad();
    NoMatchesFound = false;

    sys::SearchRecord& record = Handover().Search;
    const std::string directoryText = sys::Trim(record.SearchDirectory);
    const std::string programText = sys::Trim(record.SearchProgram);
    sys::ClearSearchRecord(record);

    sys::MessageBox().SetBusyPointer(true);
    SearchList[1]->Clear();
    SearchList[2]->Clear();
    const std::vector<SearchMatch> matches = SearchPrograms(directoryText, programText);
    for (const SearchMatch& match : matches) {
        SearchList[1]->AddItem(match.Program);
        SearchList[2]->AddItem(match.Directory);
    }
    sys::MessageBox().SetBusyPointer(false);

    if (matches.empty()) {
        // If the screen is destroyed while the warning is open, this pointer turns null and the
        // flag is not written into a dead object.
        const QPointer<SearchForm> self(this);
        sys::MessageBox().ShowWarning(NoMatchingProgramsText, sys::ButtonsOk, sys::IconWarning);
        if (self) NoMatchesFound = true;
        return;
    }
    // While the flag is set, a Click raised by SetListIndex returns at once from SearchList_Click,
    // so nothing is lined up while only one list has its row.
    SearchListsBusy = true;
    SearchBar->setValue(0);
    SearchBar->setMaximum(SearchBarMaximum(static_cast<int>(matches.size())));
    SearchList[1]->SetListIndex(0);
    SearchList[2]->SetListIndex(0);
    SearchLabel->setText(platform::ToQString(SearchLabelText(directoryText, programText)));
    SearchListsBusy = false;
    SetDefaultButton(OkButton);
    SetCancelButton(ExitButton);
}

void SearchForm::SetColours()
{
    ProgramChoiceScreen::SetColours();
    plot::PaintFore(SearchLabel, plot::ColourName::PanelText);
}

void SearchForm::Open()
{
    // FormLoad only sets the flag; the screen unloads here, and the return keeps the focus call
    // away from a screen being unloaded.
    if (NoMatchesFound) {
        Unload();
        return;
    }
    SearchList[1]->setFocus();
}

void SearchForm::FocusList(ListFocus)
{
    SearchList[1]->setFocus();
}

void SearchForm::SearchList_Click(int index)
{
    // Selecting the row in the other list may raise its Click, which would come back in here; the
    // flag ends that round.
    if (SearchListsBusy) return;
    const int sel = SearchList[index]->ListIndex();
    SearchListsBusy = true;
    for (int i = 1; i <= 2; ++i)
        if (SearchList[i]->ListIndex() != sel) SearchList[i]->SetListIndex(sel);
    if (sel >= 0) SearchList[1]->scrollToItem(SearchList[1]->item(sel));
    SearchListsBusy = false;
    SearchBar->setValue(SearchList[1]->verticalScrollBar()->value());
    // Called outright because setValue sends no valueChanged when the bar already stands at that
    // value, and the right list may still be scrolled elsewhere.
    SearchBar_Change();
    SearchList[1]->setFocus();
}

void SearchForm::SearchList_DblClick(int index)
{
    // Lining up the lists first makes OkButton_Click read both halves of the pair from the same
    // row.
    SearchList_Click(index);
    if (SearchList[index]->ListIndex() >= 0) OkButton_Click();
}

void SearchForm::SearchBar_Change()
{
    for (int i = 1; i <= 2; ++i) SearchList[i]->verticalScrollBar()->setValue(SearchBar->value());
}

void SearchForm::OkButton_Click()
{
    sys::SearchRecord& record = Handover().Search;
    record.SearchDirectory = sys::Trim(SearchList[2]->List(SearchList[2]->ListIndex()));
    record.SearchProgram = sys::Trim(SearchList[1]->List(SearchList[1]->ListIndex()));
    HandToProgramScreen(record.SearchDirectory, record.SearchProgram);
    // Cleared only after the hand-over: the arguments come from the record, and clearing it first
    // would lose the chosen pair.
    sys::ClearSearchRecord(record);
    Unload();
}

void SearchForm::ViewButton_Click()
{
    View(SearchList[2]->List(SearchList[2]->ListIndex()), SearchList[1]->List(SearchList[1]->ListIndex()));
}

void SearchForm::ExitButton_Click()
{
    sys::ClearSearchRecord(Handover().Search);
    Unload();
}

} // namespace cordalis::files
