#pragma once
// Whole tasks as a user does them: the program as it ships (the same
// wiring as its main()), its main window shown offscreen, driven through
// its commands, dialogs and the design view's mouse and keys. Each step is
// named (STEP), so that a failure says where the task went wrong; the end
// state is kept as a picture for the screenshots tool.

#include "../app/TestApp.h"
#include "app/MainFrame.h"
#include "app/ToolButtonBar.h"

#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "foundation/Geometry.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Dialog.h"
#include "program/ProgramWiring.h"
#include "support/PartBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Names the step that the checks below it belong to, up to the next STEP.
#define STEP(name) SCOPED_TRACE(::testing::Message() << "step: " << (name))

// Commands of the main menu that more than one scenario gives.
constexpr unsigned kImportData = 32805, kProperties = 32870, kTextSettings = 32874, kSheetView = 32939,
                   kOpenDataWindow = 32946, kVerticalText = 33042, kHorizontalText = 33043;

// Clicks the button id of a dialog, as the user does.
inline void Press(QWidget *dialog, unsigned id)
{
    auto *button = ui::FindControl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << "no button " << id << " in " << dialog->windowTitle().toStdString();
    button->click();
}

struct Scenario : ::testing::Test {
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    std::unique_ptr<CVeskPrintApp> app;
    std::unique_ptr<ProgramWiring> wiring;

    CMainFrame &Frame() { return *app->MainFrame(); }
    // A click on a tool bar button, as the user gives it.
    void Button(CToolButtonBar &bar, unsigned id)
    {
        app->OnIdle(0);
        CToolButton *b = bar.Button(id);
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        b->click();
        QApplication::processEvents();
    }
    // A click on the item of the main window's menus.
    void Menu(unsigned id)
    {
        QAction *item = MenuItem(Frame(), id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
        QApplication::processEvents();
    }

    // The program started on the test's folders with a new layout shown in
    // its 1200 x 900 main window; false when it did not start.
    // The names the user gives the file dialogs, in order (an empty queue
    // cancels the dialog).
    std::deque<QString> fileAnswers;

    bool Start()
    {
        QDir().mkpath(tmp.filePath("docs")); // the user's documents folder
        app = MakeTestApp(tmp, profile);
        app->fileDialogHook = [this](bool, const QString &, QString &name) {
            if (fileAnswers.empty())
                return false;
            name = fileAnswers.front();
            fileAnswers.pop_front();
            return true;
        };
        wiring = std::make_unique<ProgramWiring>(*app);
        m_watch.setInterval(10);
        QObject::connect(&m_watch, &QTimer::timeout, [this] { AnswerModal(); });
        m_watch.start();
        if (!app->InitInstance())
            return false;
        return ShowNewLayout(*app) != nullptr;
    }
    void TearDown() override
    {
        m_watch.stop();
        if (app)
            app->CloseAllDocuments(true);
        wiring.reset();
        app.reset();
    }

    CVeskDoc *Doc() { return app->ActiveLayoutDocument(); }
    CVeskView *View()
    {
        CVeskDoc *doc = Doc();
        return doc && !doc->GetViews().empty() ? dynamic_cast<CVeskView *>(doc->GetViews().front()) : nullptr;
    }
    CLbPage &Page() { return *View()->CurPage; }
    std::vector<CLbParts *> Parts() { return {Page().GetParts().begin(), Page().GetParts().end()}; }
    std::vector<CLbParts *> Selection() { return {Page().GetSelection().begin(), Page().GetSelection().end()}; }

    // A menu command as the main window's menu or tool bar gives it.
    bool Command(unsigned id)
    {
        const bool done = app->MainFrame()->ExecuteCommand(id);
        QApplication::processEvents();
        return done;
    }

    // The mouse on the design view, at a point of the label in its units.
    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, double x, double y,
               Qt::KeyboardModifiers mods = {})
    {
        CVeskView *view = View();
        const CPointD d = view->LPtoDPExact({x, y});
        const QPointF at(std::round(d.x), std::round(d.y));
        QMouseEvent e(type, at, view->mapToGlobal(at), button, held, mods);
        QApplication::sendEvent(view, &e);
    }
    void Click(double x, double y, Qt::KeyboardModifiers mods = {})
    {
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x, y, mods);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y, mods);
    }
    void DoubleClick(double x, double y)
    {
        Click(x, y);
        Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, x, y);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y);
    }
    // A drag in steps, as a hand makes it.
    void Drag(double x0, double y0, double x1, double y1, Qt::KeyboardModifiers mods = {})
    {
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x0, y0, mods);
        for (int i = 1; i <= 4; ++i)
            Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4,
                  mods);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x1, y1, mods);
        QApplication::processEvents();
    }
    // Keys go where the focus is, as a keyboard sends them.
    void Type(const QString &keys)
    {
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, keys);
        QApplication::processEvents();
    }
    void Key(int key, Qt::KeyboardModifiers mods = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(View(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(View(), &release);
    }

    // Answers the next modal dialog when it shows, as the user would: act
    // gets the dialog. (The command that opens it runs after this call.)
    void WhenModal(std::function<void(QWidget *)> act) { m_answers.push_back(std::move(act)); }
    // The same; a dialog the answer left open (a check failed half-way) is
    // cancelled, so that the test goes on to report it.
    void Then(std::function<void(QWidget *)> act)
    {
        WhenModal([act](QWidget *w) {
            act(w);
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                d->reject();
        });
    }

    // A layout that build makes of a new document, saved under docs/name
    // and opened by the open command, as a user opens a file.
    void OpenBuiltLayout(const QString &name, const std::function<void(CVeskDoc &)> &build)
    {
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        build(doc);
        QDir().mkpath(tmp.filePath("docs"));
        const QString path = tmp.filePath("docs/" + name);
        ASSERT_TRUE(doc.SaveFile(path, DOCMODE_DOCUMENT));
        fileAnswers = {path};
        ASSERT_TRUE(Command(ui::ID_FILE_OPEN));
        ASSERT_NE(View(), nullptr) << messages.lastText().toStdString();
    }

    // Titles of the modal dialogs that came up with no answer waiting: each
    // is closed with Cancel so that the task goes on (and the step fails).
    QStringList unexpectedDialogs;

    // The main window as it stands, kept under the name in the build's
    // scenario-shots folder, where the screenshots tool collects it.
    void Shot(const char *name)
    {
        QApplication::processEvents();
        const QString dir = QStringLiteral(VESK_SCENARIO_SHOTS_DIR);
        QDir().mkpath(dir);
        EXPECT_TRUE(app->MainFrame()->grab().save(QDir(dir).filePath(QString::fromLatin1(name) + ".png")));
    }

    // The box of a part in label units.
    static CRectD Box(CLbParts *part) { return PartBox(part); }

private:
    void AnswerModal()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // A dialog is answered once; what its answer opens is answered in turn.
        if (!modal || modal == m_answered)
            return;
        m_answered = modal;
        if (!m_answers.empty()) {
            auto act = std::move(m_answers.front());
            m_answers.pop_front();
            act(modal);
        } else {
            unexpectedDialogs << modal->windowTitle();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }

    QTimer m_watch;
    std::deque<std::function<void(QWidget *)>> m_answers;
    QPointer<QWidget> m_answered;
};
