// The program under a desktop's session manager (the test's own, speaking
// the X session protocol) on an X server with a window manager: the session
// saved while it goes on (a checkpoint) and the session's end, each answered
// はい, いいえ and キャンセル by keys on the program's question.
#include "../support/Openbox.h"
#include "../support/PrivateDisplay.h"
#include "../support/SampleLayout.h"
#include "../support/SessionManager.h"

#include "document/VeskDoc.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct SessionTest : ::testing::Test {
    PrivateDisplay x{QStringLiteral("1600x1000x24")};
    QTemporaryDir dir;
    QProcess wm;
    SessionManager sm;
    QProcess vesk;
    QString document;
    QString lastQuestion; // the window of the question answered last

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        UseDisplay(env, x.display);
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        env.remove("SESSION_MANAGER");
        return env;
    }
    // False when there is no X server, window manager, xdotool or session
    // manager here.
    bool Ready()
    {
        if (x.display.isEmpty() || sm.Address().isEmpty() || QStandardPaths::findExecutable("openbox").isEmpty() ||
            QStandardPaths::findExecutable("xdotool").isEmpty())
            return false;
        return StartOpenbox(wm, Environment(), dir.filePath("wm-ready"));
    }
    void SetUp() override
    {
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, 2);
        document = dir.filePath("labels.VPF");
        ASSERT_TRUE(doc.SaveFile(document, DOCMODE_DOCUMENT));
        // The layout opens at once, without the start menu.
        Profile p(dir.filePath("config/PELOR SYSTEMS/Vesk.ini"));
        p.WriteProfileInt("Config", "OpeningType", 1);
    }
    void TearDown() override
    {
        for (QProcess *p : {&vesk, &wm})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
    }
    // Runs xdotool on the test's display; unless quiet, a failure fails
    // the test.
    bool XDo(const QStringList &args, bool quiet = false, QString *out = nullptr)
    {
        QByteArray error;
        const bool ok = RunXDoTool(Environment(), args, out, &error);
        if (!ok && !quiet)
            ADD_FAILURE() << "xdotool " << args.join(' ').toStdString() << ": " << error.toStdString();
        return ok;
    }
    // The program's shown window whose title matches the pattern, once
    // there is one other than the window passed over (a question answered
    // a moment ago may not have gone from the display yet); empty when none
    // came in a minute. Every condition must hold: xdotool's search matches
    // any one of them unless told otherwise.
    QString Window(const QString &title, const QString &passOver = {})
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            QString found;
            XDo({"search", "--all", "--onlyvisible", "--pid", QString::number(vesk.processId()), "--name", title}, true,
                &found);
            for (const QString &id : found.split('\n', Qt::SkipEmptyParts))
                if (id.trimmed() != passOver)
                    return id.trimmed();
            if (waited.elapsed() > 60000) {
                ADD_FAILURE() << "no window " << title.toStdString();
                return {};
            }
            sm.Until([] { return false; }, 200);
        }
    }
    // Gives the window the keyboard and waits until it has it: a key
    // pressed before then would go to another window (or be dropped by one
    // that a question blocks).
    bool GiveKeys(const QString &window)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            QString focus;
            if (XDo({"getwindowfocus"}, true, &focus) && focus.trimmed() == window)
                return true;
            if (waited.elapsed() > 60000) {
                ADD_FAILURE() << "window " << window.toStdString() << " never had the keyboard";
                return false;
            }
            XDo({"windowactivate", window}, true);
            sm.Until([] { return false; }, 200);
        }
    }
    QByteArray Saved() const
    {
        QFile f(document);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1)
                                           : QByteArray();
    }
    // Starts the program on the document under the session manager and
    // waits until it registered and its window shows.
    bool Start()
    {
        sm.client = {};
        QProcessEnvironment env = Environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("SESSION_MANAGER", sm.Address());
        vesk.setProcessEnvironment(env);
        vesk.start(QCoreApplication::applicationDirPath() + "/vesk", {"--no-splash", document});
        if (!vesk.waitForStarted(60000))
            return false;
        // Registered, and its first, quiet save done.
        if (!sm.Until([&] { return sm.client.saveDones == 1 || vesk.state() == QProcess::NotRunning; }) ||
            vesk.state() == QProcess::NotRunning)
            return false;
        return XDo({"search", "--sync", "--onlyvisible", "--pid", QString::number(vesk.processId())});
    }
    // Changes the layout as a user does: every part selected and moved by
    // one step with the arrow key, in the design view that has the focus.
    bool Change()
    {
        const QString window = Window("^Vesk - ");
        return !window.isEmpty() && GiveKeys(window) && XDo({"key", "--clearmodifiers", "ctrl+a", "Right"});
    }
    // A request to save, after the layout was changed when change is set;
    // the question the program asks is answered with the key. Then the
    // client's answer to the session manager is awaited. Keys typed at a
    // program that is still starting may be lost: a request it answers
    // without asking is called off, and the change and the request made
    // again.
    bool AskAndAnswer(bool shutdown, const char *key, bool change = false)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            if (change && !Change())
                return false;
            const int dones = sm.client.saveDones;
            const int requests = sm.client.interactRequests;
            sm.SaveYourself(shutdown);
            if (!sm.Until([&] { return sm.client.interactRequests > requests || sm.client.saveDones > dones; })) {
                ADD_FAILURE() << "no answer to the request to save";
                return false;
            }
            if (sm.client.interactRequests > requests)
                break;
            if (shutdown)
                sm.ShutdownCancelled();
            else
                sm.SaveComplete();
            if (waited.elapsed() > 60000) {
                ADD_FAILURE() << "nothing to ask about";
                return false;
            }
            sm.Until([] { return false; }, 500);
        }
        const int dones = sm.client.saveDones;
        sm.Interact();
        // The answer is pressed once, when the question has the keyboard,
        // on a display without key repeat: a second press, or a repeat of
        // a key held while the machine is busy, would answer the next
        // question.
        const QString question = Window("^Vesk$", lastQuestion);
        if (question.isEmpty() || !GiveKeys(question) || !XDo({"key", key}))
            return false;
        lastQuestion = question;
        if (!sm.Until([&] { return sm.client.saveDones > dones; }, 120000)) {
            ADD_FAILURE() << "the question stayed";
            return false;
        }
        return true;
    }
    bool Running() { return !vesk.waitForFinished(500); }
    // Waits for the program to end by itself; its exit code, -1 when it did
    // not end in a minute.
    int Ended()
    {
        if (!vesk.waitForFinished(60000))
            return -1;
        return vesk.exitStatus() == QProcess::NormalExit ? vesk.exitCode() : -1;
    }
};

} // namespace

// A checkpoint asks about the modified layout and keeps the program running
// whatever the answer: キャンセル and いいえ leave the file as it was, はい
// saves it.
TEST_F(SessionTest, ACheckpointAsksAndTheProgramGoesOn)
{
    if (!Ready())
        GTEST_SKIP() << "no X server, window manager, xdotool or session listener here";
    ASSERT_TRUE(Start());
    const QByteArray before = Saved();
    ASSERT_TRUE(AskAndAnswer(false, "Escape", true));
    EXPECT_FALSE(sm.client.saveSuccess);
    EXPECT_TRUE(Running());
    EXPECT_EQ(Saved(), before);

    ASSERT_TRUE(AskAndAnswer(false, "n"));
    EXPECT_TRUE(sm.client.saveSuccess);
    sm.SaveComplete();
    EXPECT_TRUE(Running());
    EXPECT_EQ(Saved(), before);

    ASSERT_TRUE(AskAndAnswer(false, "y"));
    EXPECT_TRUE(sm.client.saveSuccess);
    sm.SaveComplete();
    EXPECT_TRUE(Running());
    const QByteArray saved = Saved();
    EXPECT_NE(saved, before);

    // Saved, the layout is asked about no more; the session's end ends the
    // program.
    const int dones = sm.client.saveDones;
    sm.SaveYourself(true);
    ASSERT_TRUE(sm.Until([&] { return sm.client.saveDones > dones; }));
    EXPECT_EQ(sm.client.interactRequests, 3);
    EXPECT_TRUE(sm.client.saveSuccess);
    sm.Die();
    EXPECT_EQ(Ended(), 0);
    EXPECT_EQ(Saved(), saved);
}

// The session's end: キャンセル cancels it and the program stays; いいえ lets
// it end, and the program ends when told to without asking again; はい saves
// before it ends.
TEST_F(SessionTest, TheSessionsEndAsksOnceAndEndsTheProgramWhenTold)
{
    if (!Ready())
        GTEST_SKIP() << "no X server, window manager, xdotool or session listener here";
    ASSERT_TRUE(Start());
    const QByteArray before = Saved();
    ASSERT_TRUE(AskAndAnswer(true, "Escape", true));
    EXPECT_TRUE(sm.client.cancelShutdown);
    EXPECT_FALSE(sm.client.saveSuccess);
    sm.ShutdownCancelled();
    EXPECT_TRUE(Running());

    ASSERT_TRUE(AskAndAnswer(true, "n"));
    EXPECT_FALSE(sm.client.cancelShutdown);
    EXPECT_TRUE(sm.client.saveSuccess);
    EXPECT_TRUE(Running());
    sm.Die();
    EXPECT_EQ(Ended(), 0) << "a second question would keep it waiting";
    EXPECT_EQ(Saved(), before);

    ASSERT_TRUE(Start());
    ASSERT_TRUE(AskAndAnswer(true, "y", true));
    EXPECT_TRUE(sm.client.saveSuccess);
    EXPECT_NE(Saved(), before);
    sm.Die();
    EXPECT_EQ(Ended(), 0);
}

// A checkpoint while a cell of the data window is being typed: the cell is
// a change of the layout, so the program asks, and はい saves it with the
// cell.
TEST_F(SessionTest, ACheckpointAsksAboutACellBeingTyped)
{
    if (!Ready())
        GTEST_SKIP() << "no X server, window manager, xdotool or session listener here";
    ASSERT_TRUE(Start());
    // ウィンドウ > ﾃﾞｰﾀ作成ｳｨﾝﾄﾞｳを開く, then the text typed into its first
    // cell, with no Enter after it.
    const QStringList window = {"search", "--sync", "--onlyvisible", "--pid", QString::number(vesk.processId()),
                                "--name", "^Vesk - ", "windowactivate", "--sync", "key", "--clearmodifiers"};
    ASSERT_TRUE(XDo(window + QStringList{"alt+w", "d"}));
    // To the window that has the keys: a search now could meet the menu's
    // pop-up as it goes.
    ASSERT_TRUE(XDo({"key", "--clearmodifiers", "X", "S", "E", "S", "S", "Q"}));
    ASSERT_TRUE(AskAndAnswer(false, "y"));
    EXPECT_TRUE(sm.client.saveSuccess);
    sm.SaveComplete();
    EXPECT_TRUE(Running());
    CVeskDoc saved;
    saved.m_bAutoDelete = false;
    ASSERT_TRUE(saved.LoadFile(document, DOCMODE_DOCUMENT));
    ASSERT_EQ(saved.Records.size(), 1u);
    // Keys pressed the moment the data window opens may still reach the
    // layout, which has the keys until the window system's activation
    // arrives; the session manager's request travels by a connection of its
    // own and may overtake the last keys on a slow machine (they go into the
    // cell, which stays open). Neither can be waited for from outside: what
    // the cell held when the request came is what is saved, never nothing.
    const std::string cell(saved.Records[0]->Cell(0));
    EXPECT_TRUE(!cell.empty() && std::string("XSESSQ").find(cell) != std::string::npos) << cell;
}
