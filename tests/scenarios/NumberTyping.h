#pragma once
// What is typed into a number field, and how what came of it is judged:
// the number shown is the number the program keeps, or the field is refused
// with a message, the focus back on it and nothing changed. The number-field
// sweep of the commands' dialogs and the tests of the fields beyond them
// (the wizards, the format bar, the picture's save dialog, the scanner's
// settings) share it.

#include "foundation/widgets/NumberSpinBox.h"
#include "platform/Messages.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <optional>

namespace numtyping {

// As the input method gives them: full-width digits, the ideographic point,
// both minus signs of the hiragana mode; then what is no number, an emptied
// field and a number too long for any field. ６。７ is a fraction within the
// range of every whole-number field.
inline const QString kInputs[] = {QStringLiteral("２０"),   QStringLiteral("８０。５"), QStringLiteral("６。７"),
                                  QStringLiteral("－５"),   QStringLiteral("ー５"),     QStringLiteral("１２ａ"),
                                  QStringLiteral("２．３．４"), QString(),              QStringLiteral("９９９９９９９")};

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
};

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
    if (auto *box = qobject_cast<QComboBox *>(field))
        edit = box->lineEdit();
    else if (qobject_cast<QAbstractSpinBox *>(field))
        edit = field->findChild<QLineEdit *>();
    return !edit || edit->text().isEmpty() || edit->selectedText() == edit->text();
}

// The fault, or an empty string.
inline QString Fault(const Outcome &o)
{
    // A point or comma the field dropped as it was typed: 1.5 shown as 15.
    const QString folded = FoldNumberText(o.input).trimmed(), shown = FoldNumberText(o.typed).trimmed();
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')})
        if (folded.contains(separator) && QString(folded).remove(separator) == shown)
            return QStringLiteral("its %1 dropped as it was typed").arg(separator);
    const std::optional<double> number = ReadNumber(o.typed);
    if (o.refused) {
        if (!o.told)
            return QStringLiteral("refused without a message");
        if (!o.warned)
            return QStringLiteral("refused with a message that has no icon");
        if (!o.focused)
            return QStringLiteral("refused, the focus elsewhere");
        if (!o.selected)
            return QStringLiteral("refused, its text not selected: the next key adds to it");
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

// The sources whose number fields are typed into by the tests of the
// fields beyond the commands' dialogs (NumberFieldsBeyondDialogsScenario.cpp),
// not by the sweep.
inline const QStringList kTypedElsewhere = {QStringLiteral("wizard/WizPages.cpp"), QStringLiteral("app/ToolBars.cpp"),
                                            QStringLiteral("image/SaveImageDialog.cpp"),
                                            QStringLiteral("image/ScannerSettingsDlg.cpp")};

} // namespace numtyping
