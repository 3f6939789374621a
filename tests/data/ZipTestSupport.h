#pragma once
// The shipped postal-code dictionary opened once for the data tests, and
// helpers to drive the address search dialog's lists.
#include "platform/Codepage.h"
#include "platform/postal/ZipQuery.h"

#include <QCheckBox>
#include <QListWidget>
#include <gtest/gtest.h>

#include <string>

inline std::string sj(const char *utf8) { return *codepage::fromUtf8(utf8); }
inline std::string u8(const std::string &cp932) { return codepage::toUtf8(cp932); }

inline ZIPQUERY &ShippedZipQuery()
{
    static ZIPQUERY *q = [] {
        auto *block = new ZIPQUERY;
        OpenZipDictionary(*block, std::string(VESK_SOURCE_DIR) + "/data");
        return block;
    }();
    return *q;
}

// Selects the first line whose text is text (or, with contains, holds it)
// as a user's click would, so that the list's change handler runs.
inline bool SelectLine(QListWidget *list, const char *text, bool contains = false)
{
    const QString want = QString::fromUtf8(text);
    for (int i = 0; i < list->count(); ++i) {
        const QString line = list->item(i)->text();
        if (contains ? line.contains(want) : line == want) {
            list->setCurrentRow(i);
            return true;
        }
    }
    return false;
}
