// Installing from a build folder into a prefix, as scripts/install does: the
// menu entry starts the installed program by its full path, and the program
// goes in stripped with its debug information kept where debuggers find it,
// its PDF reader where it looks for it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Ran {
    int code = -1;
    QString out;
};

Ran RunTool(const QString &program, const QStringList &args, const QProcessEnvironment &env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Ran r;
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.out = QString::fromLocal8Bit(p.readAll());
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

QString BuildId(const QString &elf)
{
    const QRegularExpressionMatch m =
        QRegularExpression("Build ID: ([0-9a-f]+)").match(RunTool("readelf", {"-n", elf}).out);
    return m.captured(1);
}

bool HasDebugInfo(const QString &elf)
{
    return RunTool("readelf", {"-S", elf}).out.contains(".debug_info");
}

} // namespace

TEST(Install, TheMenuEntryStartsTheInstalledProgramWhichGoesInStripped)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath("prefix with space");
    const Ran install = RunTool("cmake", {"--install", QCoreApplication::applicationDirPath(), "--prefix", prefix});
    ASSERT_EQ(install.code, 0) << install.out.toStdString();
    const QString program = prefix + "/bin/vesk";

    // The desktop's search path need not hold the prefix.
    QFile entry(prefix + "/share/applications/vesk.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains("\nExec=\"" + program + "\" %f\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nTryExec=" + program + "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nMimeType=application/x-vesk-layout;")) << text.toStdString();
    // Not even a hint: an entry in two main categories shows twice in
    // some menus.
    const Ran valid = RunTool("desktop-file-validate", {entry.fileName()});
    if (valid.code >= 0) {
        EXPECT_EQ(valid.code, 0) << valid.out.toStdString();
        EXPECT_TRUE(valid.out.trimmed().isEmpty()) << valid.out.toStdString();
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", "/usr/bin:/bin");
    const Ran version = RunTool(program, {"--version"}, env);
    EXPECT_EQ(version.code, 0) << version.out.toStdString();
    EXPECT_TRUE(version.out.startsWith("vesk ")) << version.out.toStdString();

    // Stripped, with its debug information under lib/debug by build id.
    EXPECT_FALSE(HasDebugInfo(program));
    EXPECT_LT(QFileInfo(program).size(), QFileInfo(QCoreApplication::applicationDirPath() + "/vesk").size());
    const QString id = BuildId(program);
    ASSERT_GT(id.size(), 2) << "the build gives no build id";
    const QString debug = prefix + "/lib/debug/.build-id/" + id.left(2) + "/" + id.mid(2) + ".debug";
    ASSERT_TRUE(QFile::exists(debug)) << debug.toStdString();
    EXPECT_TRUE(HasDebugInfo(debug));
    EXPECT_EQ(BuildId(debug), id);

    // The install manifest lists every file the install wrote, the menu
    // entry and the debug file too: removing an install goes by it.
    auto manifest = [] {
        QFile file(QCoreApplication::applicationDirPath() + "/install_manifest.txt");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList();
    };
    // The PDF reader goes in where the installed program looks for it, and
    // the program itself does not load poppler at every start.
    const QString pdfReader = QDir::cleanPath(prefix + "/bin/" VESK_PDF_MODULE_FROM_BIN "/" VESK_PDF_MODULE_NAME);
    EXPECT_TRUE(QFile::exists(pdfReader)) << pdfReader.toStdString();
    EXPECT_FALSE(RunTool("readelf", {"-d", program}).out.contains("libpoppler"));
    for (const QString &written : {program, entry.fileName(), debug, pdfReader}) {
        EXPECT_TRUE(manifest().contains(written)) << written.toStdString();
    }

    // Installed again over itself, the debug information stays, and so
    // does its line in the manifest.
    const Ran again = RunTool("cmake", {"--install", QCoreApplication::applicationDirPath(), "--prefix", prefix});
    ASSERT_EQ(again.code, 0) << again.out.toStdString();
    EXPECT_TRUE(HasDebugInfo(debug));
    EXPECT_TRUE(manifest().contains(debug));
    EXPECT_TRUE(manifest().contains(entry.fileName()));
}
