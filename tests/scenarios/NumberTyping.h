#pragma once
// What is typed into a number field, and how what came of it is judged:
// the number shown is the number the program keeps, or the field is refused
// with a message, the focus back on it and nothing changed. The number-field
// sweep of the commands' dialogs and the tests of the fields beyond them
// (the wizards, the format bar, the picture's save dialog, the scanner's
// settings) share it.

#include "foundation/widgets/NumberSpinBox.h"
#include "foundation/widgets/SpinEdit.h"
#include "platform/Messages.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace numtyping {

// As the input method gives them: full-width digits, the ideographic point,
// both minus signs of the hiragana mode and the ideographic comma; then
// what is no number, an emptied field, digits past the maximum of nearly
// every field and digits past an int. ６。７ is a fraction within the range
// of every whole-number field.
inline const QString kInputs[] = {QStringLiteral("１５"),      QStringLiteral("８０。５"), QStringLiteral("６。７"),
                                  QStringLiteral("－５"),      QStringLiteral("ー５"),     QStringLiteral("２、５"),
                                  QStringLiteral("１２ａ"),    QStringLiteral("２．３．４"), QString(),
                                  QStringLiteral("９９９９９９９"), QStringLiteral("２１４７４８３６４８")};
// The input after which the arrows beside a field are tried: a number
// within the range of nearly every field, the undo count's (0 to 16) too.
inline const QString kArrowsInput = QStringLiteral("１５");

inline QString Shown(const QString &input) { return input.isEmpty() ? QStringLiteral("(emptied)") : input; }

// One input typed and the field left.
struct Outcome {
    QString typed;        // what the field showed when it was left
    QString before;       // what the program kept before
    QString back;         // what it keeps after
    bool refused = false; // the way out was refused (the dialog or page stayed)
    bool told = false;    // a message came
    bool focused = false; // the focus came back to the field
    QString input = {};   // what was typed
    bool selected = true; // a refused field's text is selected, so the next key replaces it
    bool warned = true;   // every message of a refusal shows its icon
    // What the arrows beside the field showed after ▲ and then ▼, clicked
    // after the typing; empty when the field has none (or they were not
    // tried).
    QString up = {}, down = {};
    // What a refused field shows after the refusal (null when not read).
    QString after = {};
};

// The characters of a text that a number holds (digits, signs, points and
// commas), folded: a letter a field drops as it is typed ("12a" shown as
// 12) changes no number; any other character dropped does.
inline QString NumberCharacters(const QString &text)
{
    QString out;
    for (const QChar c : FoldNumberText(text))
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
            c == QLatin1Char('.') || c == QLatin1Char(','))
            out += c;
    return out;
}

// Every box shown since the first'th carries an icon: a refusal is told
// with the warning sign, not as a plain note.
inline bool EachWithIcon(const MessageRecorder &messages, size_t first)
{
    for (size_t i = first; i < messages.shown.size(); ++i)
        if (!(messages.shown[i].type & MB_ICONMASK))
            return false;
    return true;
}

// The field's whole text is selected (an empty text is).
inline bool AllSelected(QWidget *field)
{
    QLineEdit *edit = qobject_cast<QLineEdit *>(field);
    QString all;
    if (auto *box = qobject_cast<QComboBox *>(field)) {
        edit = box->lineEdit();
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(field)) {
        edit = field->findChild<QLineEdit *>();
        // A spin box's whole number lies between its prefix and suffix.
        all = spin->text();
        for (const char *affix : {"prefix", "suffix"})
            all.remove(spin->property(affix).toString());
    }
    if (edit && all.isNull())
        all = edit->text();
    return !edit || all.isEmpty() || edit->selectedText() == all;
}

// The fault, or an empty string.
inline QString Fault(const Outcome &o)
{
    // A point or comma the field dropped as it was typed: 1.5 shown as 15.
    const QString folded = FoldNumberText(o.input).trimmed(), shown = FoldNumberText(o.typed).trimmed();
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')})
        if (folded.contains(separator) && QString(folded).remove(separator) == shown)
            return QStringLiteral("its %1 dropped as it was typed").arg(separator);
    // The field keeps what was typed, to take it or refuse it: a digit past
    // its maximum or a minus dropped by the field gives another number
    // ("120" shown as 12).
    if (NumberCharacters(o.input) != NumberCharacters(o.typed))
        return QStringLiteral("not kept as typed: the field shows \"%1\"").arg(o.typed);
    const std::optional<double> number = ReadNumber(o.typed);
    // The arrows step the number the field shows: ▲ a step up from it (or
    // it again at the field's maximum), ▼ back to it.
    if (!o.refused && number && !o.up.isEmpty()) {
        const std::optional<double> up = ReadNumber(o.up), down = ReadNumber(o.down);
        if (!up || *up < *number || (*up > *number && down != number))
            return QStringLiteral("its arrows stepped %1 to \"%2\" and back to \"%3\"").arg(*number).arg(o.up, o.down);
    }
    if (o.refused) {
        if (!o.told)
            return QStringLiteral("refused without a message");
        if (!o.warned)
            return QStringLiteral("refused with a message that has no icon");
        if (!o.focused)
            return QStringLiteral("refused, the focus elsewhere");
        if (!o.selected)
            return QStringLiteral("refused, its text not selected: the next key adds to it");
        if (!o.after.isNull() && NumberCharacters(o.after) != NumberCharacters(o.typed))
            return QStringLiteral("refused, what was typed replaced by \"%1\"").arg(o.after);
        // The same number written anew ("0" shown again as "0.0") is no
        // change.
        if (o.back != o.before && !(ReadNumber(o.back) && ReadNumber(o.back) == ReadNumber(o.before)))
            return QStringLiteral("refused, but changed to \"%1\"").arg(o.back);
        return {};
    }
    if (!number) {
        // An emptied field may mean "leave it as it is" on the pages shared
        // by several parts; anything else is no number.
        if (o.back != o.before)
            return QStringLiteral("\"%1\" taken as \"%2\"").arg(o.typed, o.back);
        if (!o.typed.trimmed().isEmpty())
            return QStringLiteral("\"%1\" passed without a word").arg(o.typed);
        return {};
    }
    if (ReadNumber(o.back) != number && o.back != o.before)
        return QStringLiteral("%1 taken as \"%2\"").arg(*number).arg(o.back);
    if (ReadNumber(o.back) != number)
        return QStringLiteral("%1 taken without a word, nothing changed").arg(*number);
    return {};
}

// Where ▲ and ▼ of the arrows that step a field are clicked: the field's
// own (a spin box's), those inside its right edge, or those beside it (an
// arrows-only spin box or a pair of arrow buttons); false when it has none.
inline bool ArrowsOf(QWidget *field, std::pair<QWidget *, QPoint> &up, std::pair<QWidget *, QPoint> &down)
{
    auto halves = [&](QWidget *w) {
        up = {w, QPoint(w->width() - std::min(8, w->width() / 2), w->height() / 4)};
        down = {w, QPoint(w->width() - std::min(8, w->width() / 2), w->height() * 3 / 4)};
        return true;
    };
    auto usable = [](QWidget *w) { return w->isVisible() && w->isEnabled(); };
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        return spin->buttonSymbols() != QAbstractSpinBox::NoButtons && halves(spin);
    if (SpinArrows *inside = field->findChild<SpinArrows *>(); inside && usable(inside))
        return halves(inside);
    QWidget *window = field->window();
    const QRect at(field->mapTo(window, QPoint(0, 0)), field->size());
    auto beside = [&](QWidget *w) {
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        return r.center().y() >= at.top() - 2 && r.center().y() <= at.bottom() + 2 && r.left() >= at.right() - 2 &&
               r.left() <= at.right() + 24;
    };
    for (auto *spin : window->findChildren<QAbstractSpinBox *>())
        if (spin != field && spin->focusPolicy() == Qt::NoFocus && usable(spin) && beside(spin))
            return halves(spin);
    for (auto *button : window->findChildren<QToolButton *>())
        if (button->arrowType() == Qt::UpArrow && usable(button) && button->parentWidget() &&
            beside(button->parentWidget()))
            for (auto *other : button->parentWidget()->findChildren<QToolButton *>())
                if (other->arrowType() == Qt::DownArrow) {
                    up = {button, button->rect().center()};
                    down = {other, other->rect().center()};
                    return true;
                }
    return false;
}

// Clicks ▲ beside the field, then ▼ unless ▲ left the number as it was (its
// maximum), noting what the field shows after each.
inline void TryArrows(QWidget *field, const std::function<QString()> &shown, Outcome &o)
{
    std::pair<QWidget *, QPoint> up, down;
    if (!ArrowsOf(field, up, down))
        return;
    QTest::mouseClick(up.first, Qt::LeftButton, {}, up.second);
    QApplication::processEvents();
    o.up = shown();
    if (ReadNumber(o.up) == ReadNumber(o.typed))
        return;
    QTest::mouseClick(down.first, Qt::LeftButton, {}, down.second);
    QApplication::processEvents();
    o.down = shown();
}

// The sources whose number fields are typed into by the tests of the
// fields beyond the commands' dialogs (NumberFieldsBeyondDialogsScenario.cpp),
// not by the sweep.
inline const QStringList kTypedElsewhere = {QStringLiteral("wizard/WizPages.cpp"), QStringLiteral("app/ToolBars.cpp"),
                                            QStringLiteral("image/SaveImageDialog.cpp"),
                                            QStringLiteral("image/ScannerSettingsDlg.cpp")};

} // namespace numtyping
