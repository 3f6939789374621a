#pragma once

// The wizard's paper page set to a maker's line as a user sets it: the maker
// chosen, the line clicked in the list of models.

#include "support/Sjis.h"

#include "wizard/WizPages.h"
#include "wizard/WizSheet.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

inline void ChooseWizardPaper(CWizSheet &sheet, const char *maker, const char *model)
{
    auto *form = static_cast<CWizForm *>(sheet.Page(wiz::kPagePaper));
    form->SelectMaker(Sjis(maker));
    for (int i = 0; i < form->m_models->count(); ++i)
        if (form->m_models->item(i)->text().startsWith(QString::fromUtf8(model))) {
            form->m_models->scrollToItem(form->m_models->item(i));
            QTest::mouseClick(form->m_models->viewport(), Qt::LeftButton, {},
                              form->m_models->visualItemRect(form->m_models->item(i)).center());
            EXPECT_EQ(form->m_models->currentRow(), i);
            return;
        }
    ADD_FAILURE() << "no line " << model;
}
