#pragma once
// What the text sheet's pages share in reading typed values and showing
// radio groups that may have no choice.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QString>

#include <cmath>

#include "foundation/widgets/NumberSpinBox.h"
#include "platform/ui/Dialog.h"

namespace pagevalues {

// A number as typed, as every number field reads it; false for none.
inline bool ReadNumber(const QString &text, double &value)
{
    const std::optional<double> typed = ::ReadNumber(text);
    value = typed.value_or(0.0);
    return typed.has_value();
}

// A typed number in tenths (a point size or a margin in millimetres),
// truncated; false when it is no number.
inline bool ReadTenths(const QString &text, int &tenths)
{
    double v = 0;
    if (!ReadNumber(text, v) || std::fabs(v) > 1e6)
        return false;
    tenths = int(std::trunc(v * 10 + (v >= 0 ? 1e-9 : -1e-9)));
    return true;
}

// A message of the string table with its two "%d" filled in.
inline QString RangeText(const QString &format, int lo, int hi)
{
    QString s = format;
    for (int v : {lo, hi})
        if (const int at = s.indexOf(QStringLiteral("%d")); at >= 0)
            s.replace(at, 2, QString::number(v));
    return s;
}

// A caption at a fixed place on a page; id 0: none.
inline QLabel *PlacedLabel(QWidget *page, const QString &text, unsigned id, QRect at)
{
    auto *l = new QLabel(text, page);
    if (id)
        ui::SetControlId(l, id);
    l->setGeometry(at);
    return l;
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
