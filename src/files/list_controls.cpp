/*
 * Lets the list fills drive Qt's combo and list boxes through positions counted from 0, with -1
 * for none. Changes made from code mostly run under a signal blocker, and SetListIndex then raises
 * Click itself, even when the entry was already current. Out-of-range positions are ignored there,
 * and no Click follows.
 */
#include "files/list_controls.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include "platform/qt/controls.h"

namespace cordalis::files {

using platform::FromQString;
using platform::ToQString;

// ---- ComboBox ----

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // An entry typed into the text is not completed from the list.
    setCompleter(nullptr);
    // Qt emits activated for the operator's choice but not for setCurrentIndex, so a selection
    // from code does not raise Click twice.
    connect(this, &QComboBox::activated, this, [this](int) { emit Click(); });
}

void ComboBox::Clear()
{
    const QSignalBlocker quiet(this);
    clear();
    setCurrentIndex(-1);
    setEditText(QString());
}

int ComboBox::AddItem(const std::string& entry)
{
    // The first entry of an empty combo box would become its selection; the fills decide that.
    const QSignalBlocker quiet(this);
    const int before = currentIndex();
    const QString text = lineEdit() ? lineEdit()->text() : QString();
    addItem(ToQString(entry));
    // On an empty box the index goes from -1 to 0 here. Setting it back to -1 clears the edit
    // text, so the saved text is restored afterwards.
    if (currentIndex() != before) {
        setCurrentIndex(before);
        setEditText(text);
    }
    return count() - 1;
}

int ComboBox::ListCount() const
{
    return count();
}

std::string ComboBox::List(int position) const
{
    return FromQString(itemText(position));
}

int ComboBox::ListIndex() const
{
    return currentIndex();
}

void ComboBox::SetListIndex(int position)
{
    if (position < -1 || position >= count()) return;
    {
        const QSignalBlocker quiet(this);
        setCurrentIndex(position);
        // The same entry chosen again still puts its text back.
        setEditText(position >= 0 ? itemText(position) : QString());
    }
    // Raised after the inner block ends, because the blocker would swallow this signal too.
    if (position >= 0) emit Click();
}

std::string ComboBox::Text() const
{
    return FromQString(currentText());
}

void ComboBox::SetText(const std::string& text)
{
    const QSignalBlocker quiet(this);
    setEditText(ToQString(text));
}

// ---- DropDownList ----

DropDownList::DropDownList(QWidget* parent) : ComboBox(parent)
{
    // Without an editable text there is no line edit, which is why AddItem tests lineEdit() for
    // null.
    setEditable(false);
}

// ---- ListBox ----

ListBox::ListBox(QWidget* parent, bool sorted) : QListWidget(parent), sorted_(sorted)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) emit Click();
    });
}

void ListBox::Clear()
{
    const QSignalBlocker quiet(this);
    clear();
}

int ListBox::AddItem(const std::string& entry)
{
    const QSignalBlocker quiet(this);
    const QString text = ToQString(entry);
    int at = count();
    if (sorted_) {
        // Passes entries that compare equal, so duplicates keep the order they were added in: "a"
        // added after "A" lands behind it.
        at = 0;
        while (at < count() && QString::compare(item(at)->text(), text, Qt::CaseInsensitive) <= 0) ++at;
    }
    const int before = currentRow();
    insertItem(at, text);
    // Inserting moves the selected entry down; the selection stays on it.
    if (before >= 0 && at <= before) setCurrentRow(before + 1);
    return at;
}

int ListBox::ListCount() const
{
    return count();
}

std::string ListBox::List(int position) const
{
    // A position outside the list, such as -1 from ListIndex, has no item and gives an empty
    // string.
    const QListWidgetItem* it = item(position);
    return it ? FromQString(it->text()) : std::string();
}

int ListBox::ListIndex() const
{
    return currentRow();
}

void ListBox::SetListIndex(int position)
{
    if (position < -1 || position >= count()) return;
    {
        const QSignalBlocker quiet(this);
        setCurrentRow(position);
        // The highlight is kept apart from the current row, so it is dropped explicitly.
        if (position < 0) clearSelection();
    }
    if (position >= 0) emit Click();
}

// ---- MultiListBox ----

MultiListBox::MultiListBox(QWidget* parent) : ListBox(parent)
{
    setSelectionMode(QAbstractItemView::MultiSelection);
}

void MultiListBox::SetListIndex(int position)
{
    if (position < -1 || position >= count()) return;
    // NoUpdate moves the current row and leaves the picked entries alone. No blocker is used:
    // Click comes from the base class's currentRowChanged connection, so a row that is already
    // current raises none.
    selectionModel()->setCurrentIndex(position >= 0 ? model()->index(position, 0) : QModelIndex(),
                                      QItemSelectionModel::NoUpdate);
}

std::vector<std::string> MultiListBox::SelectedEntries() const
{
    std::vector<std::string> entries;
    // Walks the rows by position because Qt does not promise list order for selectedItems().
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected()) entries.push_back(FromQString(item(i)->text()));
    return entries;
}

} // namespace cordalis::files
