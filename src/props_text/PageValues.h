#pragma once
// What the text sheet's pages share in reading typed values and showing
// radio groups that may have no choice.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QString>

#include <cmath>

namespace pagevalues {

// A number as typed: blanks around it are allowed, nothing else.
inline bool ReadNumber(const QString &text, double &value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

// Buttons numbered 0..; any other choice shows none pressed (an exclusive
// group keeps one down unless told otherwise).
inline void ShowChoice(QButtonGroup *group, int choice)
{
    if (QAbstractButton *b = group->button(choice)) {
        b->setChecked(true);
        return;
    }
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace pagevalues
