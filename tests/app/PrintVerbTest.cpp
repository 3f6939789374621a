// The print verbs of the command line: the program opens a document,
// prints it to a PDF file or to the default printer of a private cupsd,
// and ends without a window.
#include "../support/PdfTools.h"
#include "../support/PrivateCupsd.h"
#include "../support/SampleLayout.h"

#include "document/VeskDoc.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct PrintVerbTest : ::testing::Test {
    QTemporaryDir dir;
    Profile profile{dir.filePath("profile.ini")};
    QString document;

    void SetUp() override
    {
        Profile::setApp(&profile);
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, 3);
        document = dir.filePath("labels.VPF");
        ASSERT_TRUE(doc.SaveFile(document, DOCMODE_DOCUMENT));
    }
    void TearDown() override { Profile::setApp(nullptr); }

    int RunVesk(const QStringList &args, const QString &cupsServer = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("HOME", dir.path());
        if (!cupsServer.isEmpty())
            env.insert("CUPS_SERVER", cupsServer);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + "/vesk", QStringList{"--no-splash"} + args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitCode();
    }
};

} // namespace

TEST_F(PrintVerbTest, PrintToPdfFile)
{
    const QString out = dir.filePath("out.pdf");
    ASSERT_EQ(RunVesk({"--print-to", document, out}), 0);
    const QString info = pdftools::Info(out);
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]"))) << info.toStdString();
}

TEST_F(PrintVerbTest, PrintToDefaultPrinter)
{
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Start("vesk_verb", VESK_FIXTURES "/print/pdffile.ppd"));
    ASSERT_EQ(RunVesk({"--print", document}, cupsd.Socket()), 0);
    const QByteArray spooled = cupsd.WaitForOutput();
    ASSERT_FALSE(spooled.isEmpty());
    ASSERT_TRUE(pdftools::Save(dir.filePath("spooled.pdf"), spooled));
    const QString info = pdftools::Info(dir.filePath("spooled.pdf"));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]"))) << info.toStdString();
    // The document's paper goes with the job.
    EXPECT_TRUE(cupsd.ControlFile(1).contains("iso_a4_210x297mm"));
    // A printer that does not exist: the program says so and fails.
    EXPECT_NE(RunVesk({"--print-to", document, "no_such_printer"}, cupsd.Socket()), 0);
}
