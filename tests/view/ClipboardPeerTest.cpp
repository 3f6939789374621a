// Parts copied in one running program and pasted in another, through the
// clipboard of a real X server: the second process gets the same parts, and
// what a text editor or a picture program would take (the text, a picture).
// The test starts this test program twice more as the two peers.
#include "../support/PrivateDisplay.h"
#include "../textparts/TextPartTestSupport.h"
#include "ViewFixture.h"
#include "parts/LbFigParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbPage.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>

namespace {

// The parts of a selection as lines of class name and box, relative to the
// selection's bounds, front-most first; then the text and picture that
// other programs see.
QString Describe(CLbPage &page)
{
    QString out;
    CRectD bounds;
    page.GetSelectionBounds(bounds);
    for (CLbParts *p : page.GetParts()) {
        if (!page.IsSelected(p))
            continue;
        CPointD c[4];
        p->GetBoundPolygon(c, 0);
        CRectD box;
        GetBoundingRectD(4, c, box);
        out += QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(QString::fromLatin1(p->GetRuntimeClass()->name))
                   .arg(std::lround(box.left - bounds.left))
                   .arg(std::lround(box.top - bounds.top))
                   .arg(std::lround(box.Width()))
                   .arg(std::lround(box.Height()));
    }
    return out;
}

void WriteFile(const QString &path, const QString &text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
}

QString ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct ClipboardPeer : ViewFixture {
};

} // namespace

// One of the two peers, when the two-process test starts this program as
// one (VESK_CLIP_PEER is "copy" or "paste"); nothing otherwise.
TEST_F(ClipboardPeer, Run)
{
    const QByteArray role = qgetenv("VESK_CLIP_PEER");
    const QString folder = QString::fromLocal8Bit(qgetenv("VESK_CLIP_FOLDER"));
    if (role.isEmpty())
        GTEST_SKIP() << "runs only as a peer of the two-process test";
    Open(0);
    CLbPage &page = *view->CurPage;
    if (role == "copy") {
        page.AddPart(sample::Figure(CLbFigParts::ELLIPSE, -300, -100, -150, 50, RGB(250, 200, 100)));
        page.AddPart(sample::Line(-200, -50, 100, 80));
        auto text = TextPart(Sjis("宛名ラベル"));
        text->Move(-100, -150);
        page.AddPart(text.release());
        for (CLbParts *p : page.GetParts())
            page.Select(p, 0);
        ASSERT_TRUE(view->CopySelection());
        WriteFile(folder + "/copied.txt", Describe(page));
        // The clipboard is served while this process lives: until the
        // other peer has pasted.
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(folder + "/done") && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return;
    }
    // The paste peer waits for the clipboard to offer the parts.
    QElapsedTimer clock;
    clock.start();
    const QMimeData *data = nullptr;
    while (clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        data = QGuiApplication::clipboard()->mimeData();
        if (data && data->hasFormat("application/x-vesk12parts"))
            break;
    }
    view->OnCmdMsg(57637, nullptr);
    QString out = Describe(page);
    out += QStringLiteral("text: %1\n").arg(QGuiApplication::clipboard()->text());
    const QImage picture = QGuiApplication::clipboard()->image();
    out += QStringLiteral("picture: %1\n").arg(picture.isNull() ? QStringLiteral("none") : QStringLiteral("yes"));
    WriteFile(folder + "/pasted.txt", out);
}

TEST(ClipboardBetweenProcesses, PartsCopiedInOneProcessArePastedInAnother)
{
    PrivateDisplay x;
    if (x.display.isEmpty())
        GTEST_SKIP() << "no X server to share a clipboard on";
    QTemporaryDir dir;
    auto start = [&](QProcess &p, const char *role) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        UseDisplay(env, x.display);
        env.insert("VESK_CLIP_PEER", role);
        env.insert("VESK_CLIP_FOLDER", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ClipboardPeer.Run"});
        ASSERT_TRUE(p.waitForStarted(10000));
    };
    QProcess copier, paster;
    start(copier, "copy");
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(dir.filePath("copied.txt")) && clock.elapsed() < 60000 &&
           copier.state() == QProcess::Running)
        copier.waitForFinished(100);
    ASSERT_TRUE(QFile::exists(dir.filePath("copied.txt"))) << copier.readAllStandardOutput().toStdString();
    start(paster, "paste");
    EXPECT_TRUE(paster.waitForFinished(60000));
    WriteFile(dir.filePath("done"), QString());
    EXPECT_TRUE(copier.waitForFinished(30000));
    EXPECT_EQ(paster.exitCode(), 0) << paster.readAllStandardOutput().toStdString();

    const QString copied = ReadFile(dir.filePath("copied.txt"));
    const QString pasted = ReadFile(dir.filePath("pasted.txt"));
    ASSERT_EQ(copied.count('\n'), 3);
    EXPECT_EQ(pasted, copied + QStringLiteral("text: 宛名ラベル\npicture: yes\n"));
}
