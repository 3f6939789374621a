/*
 * Steps the number in an edit field.
 */
#include "props_parts/SpinBuddy.h"

#include "sheets/dialogs/DialogSupport.h"

#include <QLineEdit>

#include <algorithm>

void AttachSpinBuddy(SpinButton *spin, QLineEdit *edit)
{
    // Starts from the typed text, so 9 plus 5 under an upper bound of 10 gives 10.
    spin->onStep = [spin, edit](int step) {
        const int v = std::clamp(sheetdlg::fieldInteger(edit->text()) + step, spin->lower(), spin->upper());
        spin->setPos(v);
        edit->setText(QString::number(v));
    };
}
