#pragma once
// The list box and the combo box of the program and file screens, as the list fills see
// them (ListTarget): entries added without touching the selection, and a click event raised
// both by the operator's choice and by a selection made from code.
#include <QComboBox>
#include <QListWidget>

#include <string>
#include <vector>

#include "files/base/program_lists.h"

namespace cordalis::files {

// A combo box with an editable text and a drop-down list. Choosing an entry (with the mouse
// or the arrow keys) or selecting one from code sets the text to it and raises Click; the
// text can also be set on its own (SetText), leaving the selection as it was.
class ComboBox : public QComboBox, public ListTarget {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

    void Clear() override;
    int AddItem(const std::string& entry) override;
    int ListCount() const override;
    std::string List(int position) const override;
    int ListIndex() const override;
    void SetListIndex(int position) override;

    std::string Text() const;
    void SetText(const std::string& text);

signals:
    void Click();
};

// A combo box whose text is always one of its entries: a drop-down list to choose from.
class DropDownList : public ComboBox {
    Q_OBJECT
public:
    explicit DropDownList(QWidget* parent = nullptr);
};

// A list box, optionally sorting its entries as they are added (ignoring case). Selecting an
// entry, by the operator or from code, raises Click.
class ListBox : public QListWidget, public ListTarget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr, bool sorted = false);

    void Clear() override;
    int AddItem(const std::string& entry) override;
    int ListCount() const override;
    std::string List(int position) const override;
    int ListIndex() const override;
    void SetListIndex(int position) override;

signals:
    void Click();

protected:
    // Taking the focus chooses nothing: a list with no entry selected stays so.
    void focusInEvent(QFocusEvent* event) override;

private:
    bool sorted_ = false;
};

// A list box of multiple choice: a click toggles the selection of one entry, without any
// modifier key, and any number of entries can be selected. The current entry (the one a fill
// makes current) is only where the list stands, not a selection: the operations act on the
// entries the operator picked.
class MultiListBox : public ListBox {
    Q_OBJECT
public:
    explicit MultiListBox(QWidget* parent = nullptr);

    // Makes the entry current without selecting it.
    void SetListIndex(int position) override;

    // The picked entries, in list order.
    std::vector<std::string> SelectedEntries() const;
};

} // namespace cordalis::files
