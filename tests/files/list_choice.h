#pragma once
// The operator's side of the lists of the program and file screens in tests: the entries a
// list holds, and an entry picked from a combo box's drop-down list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/list_controls.h"

namespace cordalis::test {

inline std::vector<std::string> Entries(const files::ListTarget* list)
{
    std::vector<std::string> entries;
    for (int i = 0; i < list->ListCount(); ++i) entries.push_back(list->List(i));
    return entries;
}

// The operator picks an entry from the drop-down list.
inline void Choose(files::ComboBox* combo, const std::string& entry)
{
    const int at = combo->findText(QString::fromLatin1(entry.c_str()));
    ASSERT_GE(at, 0) << entry;
    combo->setCurrentIndex(at);
    emit combo->activated(at);
}

} // namespace cordalis::test
