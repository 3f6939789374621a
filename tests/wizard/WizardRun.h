#pragma once
// A wizard run as a new user runs it: the sheet shown, its pages driven by
// clicks on their buttons and keys to the focused field, the dialogs they
// open answered where they come up, the document adopted by the application
// and printed.
#include "app/TestApp.h"
#include "support/PdfTools.h"
#include "support/Sjis.h"

#include "codeparts/LbFrameParts.h"
#include "data/AtenaItemDlg.h"
#include "document/ViewFileDialog.h"
#include "foundation/Geometry.h"
#include "parts/LbImageParts.h"
#include "platform/Codepage.h"
#include "platform/DcRecording.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DocTemplate.h"
#include "textparts/LbTextParts.h"
#include "view/VeskView.h"
#include "view/ViewPrintJob.h"
#include "view/ViewServices.h"
#include "wizard/WizPages.h"
#include "wizard/WizSheet.h"
#include "support/PartBox.h"
#include "support/WizardPaper.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QImage>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

struct WizardRun : ::testing::Test {
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    std::unique_ptr<CVeskPrintApp> app;
    // The dialogs the wizard opens, answered in the order they come up.
    std::deque<std::function<void(QWidget *)>> answers;
    QStringList unexpected;

    void SetUp() override
    {
        Profile::setApp(&profile);
        QDir().mkpath(tmp.filePath("docs")); // the user's documents folder
        app = MakeTestApp(tmp, profile);
        QDirIterator it(VESK_SOURCE_DIR "/data/WIZDATA", QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target =
                QDir(tmp.filePath("prog/WIZDATA")).filePath(QDir(VESK_SOURCE_DIR "/data/WIZDATA").relativeFilePath(file));
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
        InstallWizard(*app);
        ASSERT_TRUE(app->InitInstance());
        app->MainFrame()->show();
        m_watch.setInterval(10);
        QObject::connect(&m_watch, &QTimer::timeout, [this] { AnswerModal(); });
        m_watch.start();
    }
    void TearDown() override
    {
        m_watch.stop();
        if (app)
            app->CloseAllDocuments(true);
        app.reset();
        Profile::setApp(nullptr);
    }

    template <class T> static T *PageOf(CWizSheet &sheet, int id) { return static_cast<T *>(sheet.Page(id)); }

    // A click on a button of the sheet or of a page, by its id.
    static void Click(QWidget *where, unsigned id)
    {
        auto *button = ui::FindControl<QAbstractButton>(where, id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << id;
        // A radio button or check box takes the click on its mark.
        const bool mark = qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, mark ? QPoint(8, button->height() / 2) : button->rect().center());
        QApplication::processEvents();
    }
    static void Next(CWizSheet &sheet) { Click(&sheet, 12324); }
    static void Finish(CWizSheet &sheet) { Click(&sheet, 12325); }

    // The user clicks into a field and types; what the keyboard has no key
    // for comes as the keyboard layer delivers it, a key event with its text.
    static void Type(QLineEdit *field, const QString &text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), field);
        for (qsizetype i = 0; i < text.size(); ++i) {
            QWidget *focus = QApplication::focusWidget();
            const QChar c = text[i];
            if (c.unicode() < 0x80) {
                QTest::keyClick(focus, c.toLatin1());
                continue;
            }
            // A character beyond the basic plane comes whole, as its pair.
            const QString typed = c.isHighSurrogate() && i + 1 < text.size() ? text.mid(i++, 2) : QString(c);
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, typed);
            QApplication::sendEvent(focus, &press);
            QApplication::sendEvent(focus, &release);
        }
        EXPECT_EQ(field->text(), text);
    }
    static void Keys(QKeyCombination key)
    {
        QWidget *at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        QTest::keyClick(at, key.key(), key.keyboardModifiers());
        QApplication::processEvents();
    }

    // The paper page on a maker's line.
    static void ChoosePaper(CWizSheet &sheet, const char *maker, const char *model)
    {
        ChooseWizardPaper(sheet, maker, model);
    }
    // Runs the wizard of a kind through the application, which adopts the
    // document it builds; drive works the shown sheet.
    CVeskDoc *Run(int kind, const std::function<void(CWizSheet &)> &drive)
    {
        app->wizardSheetHook = [&](int k, CVeskDoc *&built) {
            CWizSheet sheet(*app, k, app->MainFrame());
            sheet.OnInitDialog();
            sheet.resize(640, 480);
            sheet.show();
            QApplication::setActiveWindow(&sheet);
            QApplication::processEvents();
            drive(sheet);
            built = sheet.result() == CWizSheet::kFinished ? sheet.TakeBuiltDocument() : nullptr;
            return sheet.result() == 0 ? int(CWizSheet::kCancelled) : sheet.result();
        };
        app->RunWizard(kind);
        return app->ActiveLayoutDocument();
    }
    CVeskView *ViewOf(CVeskDoc &doc) { return dynamic_cast<CVeskView *>(doc.GetViews().front()); }
    // The document printed to a PDF file; the path.
    QString Print(CVeskDoc &doc, const char *name)
    {
        const QString pdf = tmp.filePath(QString::fromLatin1(name));
        PrintJobResult result;
        EXPECT_TRUE(PrintViewToPrinter(*ViewOf(doc), pdf, app->JobOptionsForDocument(doc), &result))
            << result.error.toStdString();
        return pdf;
    }
    static CRectD Box(CLbParts *part) { return PartBox(part); }

private:
    void AnswerModal()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_answered)
            return;
        m_answered = modal;
        if (answers.empty()) {
            unexpected << modal->windowTitle();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        auto act = std::move(answers.front());
        answers.pop_front();
        const QPointer<QWidget> answered = modal;
        act(modal);
        // An answer that stopped at a failed check closes its dialog: the
        // test then fails instead of waiting for ever.
        if (::testing::Test::HasFatalFailure() && answered && answered->isVisible())
            if (auto *dialog = qobject_cast<QDialog *>(answered.data()))
                dialog->reject();
    }
    QTimer m_watch;
    QPointer<QWidget> m_answered;
};
