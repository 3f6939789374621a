// Alt with a letter on a wizard page: Alt+N and Alt+B belong to 次へ(&N) and
// 戻る(&B) on every page, also where a page's own captions carry the same
// letters, and captions reach their fields.
#include "app/TestApp.h"

#include "wizard/WizPages.h"
#include "wizard/WizRules.h"
#include "wizard/WizSheet.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct WizardKeys : ::testing::Test {
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    std::unique_ptr<CVeskPrintApp> app;

    void SetUp() override
    {
        app = MakeTestApp(tmp, profile);
        InstallWizard(*app);
        ASSERT_TRUE(app->InitInstance());
    }
    void TearDown() override
    {
        if (app)
            app->CloseAllDocuments(true);
        app.reset();
    }
    static void AltKey(char key)
    {
        QWidget *at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        QTest::keyClick(at, key, Qt::AltModifier);
        QApplication::processEvents();
    }
};

TEST_F(WizardKeys, AltNGoesOnAndAltBGoesBackOverThePagesOwnLetters)
{
    // The sender page names its name field 名前(&N); the data file page has
    // a choice 指定しない(&N).
    for (int id : {int(wiz::kPageSender), int(wiz::kPageDataFile)}) {
        SCOPED_TRACE(id);
        CWizSheet sheet(*app, wiz::kAddressLabel, app->MainFrame());
        // Typed-in addresses: Next goes on to the addressee page without a
        // file dialog.
        sheet.m_nDataChoice = 1;
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        sheet.SetActivePage(id);
        CWizPage *page = sheet.CurrentPage();
        ASSERT_EQ(page, sheet.Page(id));
        sheet.SetWizardButtons(CWizSheet::kBack | CWizSheet::kNext);
        page->setFocus();
        QApplication::processEvents();
        sheet.m_history.push_back(wiz::kPageDesign);
        AltKey('N');
        EXPECT_NE(sheet.CurrentPage(), page);
        sheet.m_nDataChoice = 1;
        sheet.SetActivePage(id);
        sheet.SetWizardButtons(CWizSheet::kBack | CWizSheet::kNext);
        sheet.m_history = {wiz::kPageDesign};
        page->setFocus();
        AltKey('B');
        EXPECT_NE(sheet.CurrentPage(), page);
    }
}

TEST_F(WizardKeys, ACaptionsLetterReachesItsField)
{
    CWizSheet sheet(*app, wiz::kAddressLabel, app->MainFrame());
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    sheet.SetActivePage(wiz::kPageCutLetters);
    QApplication::processEvents();
    CWizPage *page = sheet.CurrentPage();
    ASSERT_EQ(page, sheet.Page(wiz::kPageCutLetters));
    page->setFocus();
    AltKey('J');
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("id1151"));
    AltKey('T');
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("id1125"));
}

} // namespace
