// The print verbs of the command line: the program opens a document,
// prints it to a PDF file or to the default printer of a private cupsd,
// and ends without a window.
#include "../support/Fifo.h"
#include "../support/LockedFolder.h"
#include "../support/PdfTools.h"
#include "../support/PrivateCupsd.h"
#include "../support/PrivateDisplay.h"
#include "../support/SampleLayout.h"

#include "codeparts/LbCustomerBarParts.h"
#include "document/VeskDoc.h"
#include "platform/Profile.h"
#include "platform/Strings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>


namespace {

struct PrintVerbTest : ::testing::Test {
    QTemporaryDir dir;
    Profile profile{dir.filePath("profile.ini")};
    QString document;
    QString dataFolder;          // the program's data folder when not the checkout's
    bool exitAtIdle = false;     // the windowed program ends at its first idle pass
    bool noDisplay = false;      // started as from cron: no display, no platform chosen, no runtime folder
    QString program;             // the program started, when not the build's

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

    // The twelve labels of the sample with n parts each and a header and a
    // footer line (none when empty), saved as the document.
    void SaveWithHeader(int parts, const std::string &header, const std::string &footer = {})
    {
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, parts);
        doc.HeaderPosition = 1;
        doc.HeaderText = header;
        if (!footer.empty()) {
            doc.FooterPosition = 3;
            doc.FooterText = footer;
        }
        ASSERT_TRUE(doc.SaveFile(document, DOCMODE_DOCUMENT));
    }

    // The checkout's data folder copied as the program's, less the files
    // named.
    void CopyDataFolder(const QStringList &leftOut = {})
    {
        dataFolder = dir.filePath("share/vesk");
        QDirIterator it(VESK_SOURCE_DIR "/data", QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = dataFolder + from.mid(int(strlen(VESK_SOURCE_DIR "/data")));
            if (it.fileInfo().isDir()) {
                ASSERT_TRUE(QDir().mkpath(to));
            } else if (!leftOut.contains(it.fileName())) {
                ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to)) << to.toStdString();
            }
        }
    }

    // The program's exit code, -1 when it did not end in time or crashed.
    // On a display (an X server's), message boxes could really show.
    int RunVesk(const QStringList &args, const QString &cupsServer = QString(), QString *errors = nullptr,
                const QString &display = QString(), int timeoutMs = 120000)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", display.isEmpty() ? "offscreen" : "xcb");
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("XDG_CACHE_HOME", dir.filePath(".cache"));
        env.insert("HOME", dir.path());
        if (!dataFolder.isEmpty())
            env.insert("VESK_DATA_DIR", dataFolder);
        if (exitAtIdle)
            env.insert("VESK_EXIT_AT_IDLE", "1");
        if (!cupsServer.isEmpty())
            env.insert("CUPS_SERVER", cupsServer);
        if (!display.isEmpty()) {
            UseDisplay(env, display);
        }
        if (noDisplay)
            for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
                env.remove(name);
        p.setProcessEnvironment(env);
        p.start(program.isEmpty() ? QCoreApplication::applicationDirPath() + "/vesk" : program,
                QStringList{"--no-splash"} + args);
        const bool ended = p.waitForFinished(timeoutMs);
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        if (errors)
            *errors = QString::fromLocal8Bit(p.readAllStandardError());
        return ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

} // namespace

TEST_F(PrintVerbTest, PrintToPdfFile)
{
    const QString out = dir.filePath("out.pdf");
    // A job from cron mails what it writes: a good print writes nothing.
    QString errors;
    ASSERT_EQ(RunVesk({"--print-to", document, out}, {}, &errors), 0) << errors.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    const QString info = pdftools::Info(out);
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]"))) << info.toStdString();
}

// Labels that print without a code or a picture: the sheets print, the
// labels are named on the error output and the program ends with a status
// of its own, which a script tells from a good print and from a failed one.
TEST_F(PrintVerbTest, APrintThatLostPartsOfLabelsEndsWithItsOwnStatusAndNamesThem)
{
    CVeskDoc doc;
    doc.m_bAutoDelete = false;
    sample::MakeTwelveLabels(doc, 1);
    // QR codes of model 1, which cannot be made, on labels 2 and 5.
    for (size_t label : {1, 4}) {
        CLbQRcodeParts *qr = sample::QrCode("LOST", CPointD(-150, -150), 300);
        qr->m_param.m_nModel = 0;
        doc.FrontPages[label]->AddPart(qr);
    }
    ASSERT_TRUE(doc.SaveFile(document, DOCMODE_DOCUMENT));

    const QString out = dir.filePath("out.pdf");
    QString errors;
    EXPECT_EQ(RunVesk({"--print-to", document, out}, {}, &errors), 3) << errors.toStdString();
    EXPECT_EQ(pdftools::Pages(out), 1);
    EXPECT_TRUE(errors.startsWith("vesk: ")) << errors.toStdString();
    for (const char *label : {"ラベル 2", "ラベル 5"})
        EXPECT_TRUE(errors.contains(QString::fromUtf8(label))) << label << "\n" << errors.toStdString();
}

// A customer barcode of 10 points is 83.7 mm long: on a label 70 mm wide
// its bars are cut at the label's edges, and the print says so as for a
// code it could not make; one of 8 points fits and prints without a word.
TEST_F(PrintVerbTest, ACustomerBarcodeLongerThanItsLabelIsTold)
{
    CVeskDoc doc;
    doc.m_bAutoDelete = false;
    FORMDATA narrow = sample::TwelveLabelSheet();
    narrow.front.fixed[0].labelWidth = 700;
    narrow.back = narrow.front;
    doc.ChangePaper(narrow, 1, 0, false);
    ASSERT_EQ(doc.FrontPages.size(), 12u);
    for (auto [label, points] : {std::pair{6, 10.0}, std::pair{7, 8.0}}) {
        auto *bar = new CLbCustomerBarParts;
        bar->m_strData = "2630023-3-3-5";
        bar->m_dSize = points;
        bar->UpdateBarDimensions();
        const IntSize size = bar->CalcSymbolSize(nullptr);
        bar->AddPoint(CPointD(-size.cx / 2.0, -size.cy / 2.0));
        bar->m_nBoxWidth = size.cx;
        bar->m_nBoxHeight = size.cy;
        bar->FitToContent(nullptr, nullptr);
        doc.FrontPages[size_t(label)]->AddPart(bar);
    }
    ASSERT_TRUE(doc.SaveFile(document, DOCMODE_DOCUMENT));

    QString errors;
    EXPECT_EQ(RunVesk({"--print-to", document, dir.filePath("out.pdf")}, {}, &errors), 3) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QString::fromUtf8("ラベル 7:"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QString::fromUtf8("ラベル 8:"))) << errors.toStdString();
}

// What the program cannot print to is told with where it is: a PDF file in
// a folder that is not there names the folder it looked for.
TEST_F(PrintVerbTest, AFolderThatIsNotThereIsNamed)
{
    const QString folder = dir.filePath("no such folder/below");
    QString errors;
    EXPECT_EQ(RunVesk({"--print-to", document, folder + "/out.pdf"}, {}, &errors), 1);
    EXPECT_TRUE(errors.contains(folder + "/out.pdf")) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QString::fromUtf8("フォルダー %1 がありません").arg(folder))) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(PrintVerbTest, AWizardThatCannotBeUsedIsRefusedOnTheCommandLine)
{
    // No wizard has kind 1: the usage text, as for any unknown argument.
    QString errors;
    const int code = RunVesk({"--wizard", "1"}, {}, &errors);
    EXPECT_EQ(code, 2) << errors.toStdString();
    EXPECT_TRUE(errors.contains("usage: vesk")) << errors.toStdString();
    // It names the kinds that can be given.
    EXPECT_TRUE(errors.contains("32970 address labels")) << errors.toStdString();
    // Kinds whose wizard would open empty say why and end.
    struct Case {
        const char *kind, *message;
    } cases[] = {
        {"32956", "該当する用紙情報が見つかりません。"},  // no paper is made for CD cases
        {"32962", "ｳｨｻﾞｰﾄﾞﾃﾞｰﾀが見つかりません。"}, // photo seals have papers, no design
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RunVesk({"--wizard", c.kind}, {}, &errors, {}, 60000), 1) << c.kind;
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.message))) << errors.toStdString();
    }
}

// Asked for its usage from a terminal without a desktop (no display, no
// platform chosen): the program prints it and ends as having done what was
// asked, whichever way the question is spelt. An argument it does not know,
// or an option without its value, gets the usage too, on the error output
// after a line that names it, and ends with 2 before the window system
// starts (which would abort the program without a display); Qt's own
// options are no such argument.
TEST_F(PrintVerbTest, TheUsageIsToldWithoutADisplay)
{
    struct Case {
        QStringList args;
        int code;
        const char *told; // the first line on the error output
    } cases[] = {
        {{"--help"}, 0, nullptr},
        {{"-h"}, 0, nullptr},
        {{"--bogus"}, 2, "vesk: unknown argument: --bogus"},
        {{"-style", "fusion", "--wizard", "99"}, 2, "vesk: --wizard 99: no wizard has this kind"},
        {{"--wizard", "12345"}, 2, "vesk: --wizard 12345: no wizard has this kind"},
        {{"--wizard", "labels"}, 2, "vesk: --wizard labels: KIND is a number"},
        {{"--style=fusion", "a.VPF", "b.VPF"}, 2, "vesk: unknown argument: b.VPF"},
        {{"--print-to", "a.VPF"}, 2, "vesk: --print-to: PRINTER is missing"},
        {{"--print"}, 2, "vesk: --print: FILE is missing"},
        {{"--wizard"}, 2, "vesk: --wizard: KIND is missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + "/vesk", c.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(p.exitCode(), c.code) << errors.toStdString();
        const QString &usage = c.told ? errors : out;
        EXPECT_TRUE(usage.contains("usage: vesk")) << usage.toStdString();
        EXPECT_TRUE(usage.contains("vesk --version")) << usage.toStdString();
        EXPECT_TRUE(usage.contains("32970 address labels")) << usage.toStdString();
        // The statuses a script tests the print verbs by.
        EXPECT_TRUE(usage.contains("exit status: 0 done; 1 nothing printed")) << usage.toStdString();
        EXPECT_TRUE(usage.contains("3 printed, but")) << usage.toStdString();
        if (c.told) {
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
            EXPECT_TRUE(errors.startsWith(QString::fromLatin1(c.told) + '\n')) << errors.toStdString();
        } else {
            EXPECT_TRUE(out.startsWith("usage: vesk")) << out.toStdString();
            EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
        }
    }
}

namespace {

// Every file under a folder with its size and time of change, to tell
// whether anything there was written.
QStringList FolderState(const QString &folder)
{
    QStringList state;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        state << QStringLiteral("%1 %2 %3")
                     .arg(info.filePath())
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    state.sort();
    return state;
}

} // namespace

TEST_F(PrintVerbTest, NothingIsWrittenIntoTheDataFolder)
{
    // An installed program's data folder is read-only: the windowed start
    // and a print leave it as it was, and neither fails for it.
    ASSERT_NO_FATAL_FAILURE(CopyDataFolder());
    const QStringList before = FolderState(dataFolder);
    {
        LockedFolder locked(dataFolder);
        exitAtIdle = true;
        EXPECT_EQ(RunVesk({}), 0);
        exitAtIdle = false;
        EXPECT_EQ(RunVesk({"--print-to", document, dir.filePath("out.pdf")}), 0);
    }
    EXPECT_EQ(FolderState(dataFolder), before);
}

// A print searches no address: without the postcode dictionary it prints
// as well, and says nothing of it.
TEST_F(PrintVerbTest, APrintNeedsNoPostcodeDictionary)
{
    ASSERT_NO_FATAL_FAILURE(CopyDataFolder({"ZIPDIC.IDX"}));
    ASSERT_FALSE(QFileInfo::exists(dataFolder + "/ZIPDIC.IDX"));
    const QString out = dir.filePath("out.pdf");
    QString errors;
    ASSERT_EQ(RunVesk({"--print-to", document, out}, {}, &errors), 0) << errors.toStdString();
    EXPECT_EQ(pdftools::Pages(out), 1);
    EXPECT_FALSE(errors.contains(QString::fromUtf8("郵便番号辞書"))) << errors.toStdString();
}

// Without its data (an installed copy without its share folder, a data
// folder named that does not hold it) the program says what it could not
// read and where it looked: the file in the folder named, or every folder
// it searched.
TEST_F(PrintVerbTest, MissingDataIsToldWithWhereItWasLookedFor)
{
    // Started with a new layout on the paper used last, which needs the
    // paper list.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("config/PELOR SYSTEMS")));
    QFile ini(dir.filePath("config/PELOR SYSTEMS/") + strings::text(strings::kAppTitle) + ".ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly) && ini.write("[Config]\nOpeningType=1\n") > 0);
    ini.close();
    exitAtIdle = true;

    dataFolder = dir.filePath("empty");
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    QString errors;
    EXPECT_EQ(RunVesk({}, {}, &errors), 0) << errors.toStdString();
    for (const QString &told : {QString::fromUtf8("郵便番号辞書の初期化ができませんでした\n%1/ZIPDIC.IDX がありません。"),
                                QString::fromUtf8("用紙情報が読み込めませんでした。\n%1/Vesk15.VLI がありません。")})
        EXPECT_TRUE(errors.contains(told.arg(dataFolder))) << errors.toStdString();

    // A copy of the program far from any data folder.
    dataFolder.clear();
    program = dir.filePath("inst/bin/vesk");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("inst/bin")));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/vesk", program));
    EXPECT_EQ(RunVesk({}, {}, &errors), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QString::fromUtf8("次の場所を探しました:\n  %1\n  %2\n")
                                    .arg(dir.filePath("inst/share/vesk"), dir.filePath("inst/bin/data"))))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains("VESK_DATA_DIR")) << errors.toStdString();
}

// Over ssh, from cron or in a container there is no display: the print
// verbs print as on a desktop, and a start that needs a window says so
// instead of aborting in the window system.
TEST_F(PrintVerbTest, TheVerbsPrintWithoutADisplay)
{
    ASSERT_NO_FATAL_FAILURE(SaveWithHeader(2, "HEADLESSMARK"));
    noDisplay = true;

    const QString out = dir.filePath("out.pdf");
    QString errors;
    ASSERT_EQ(RunVesk({"--print-to", document, out}, {}, &errors), 0) << errors.toStdString();
    // A job from cron mails what it writes: a good print writes nothing.
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    EXPECT_EQ(pdftools::Pages(out), 1);
    EXPECT_TRUE(pdftools::Run("pdftotext", {out, "-"}).contains("HEADLESSMARK"));

    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Start("vesk_headless", VESK_FIXTURES "/print/pdffile.ppd"));
    ASSERT_EQ(RunVesk({"--print", document}, cupsd.Socket(), &errors), 0) << errors.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    const QByteArray spooled = cupsd.WaitForOutput();
    ASSERT_TRUE(pdftools::Save(dir.filePath("spooled.pdf"), spooled));
    EXPECT_TRUE(pdftools::Run("pdftotext", {dir.filePath("spooled.pdf"), "-"}).contains("HEADLESSMARK"));

    for (const QStringList &args : {QStringList{}, QStringList{document}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(RunVesk(args, {}, &errors, {}, 60000), 1);
        EXPECT_TRUE(errors.startsWith("vesk: no display")) << errors.toStdString();
    }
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
    // The document's paper goes with the job, as the queue's driver names it.
    EXPECT_TRUE(cupsd.ControlFile(1).contains("A4"));
    // A printer that does not exist: the program says so and fails.
    EXPECT_NE(RunVesk({"--print-to", document, "no_such_printer"}, cupsd.Socket()), 0);
}

namespace {

// The box of a word on the first page, in points, from pdftotext; empty
// when the word is not there.
QRectF WordBox(const QString &pdf, const QString &word)
{
    const QString html = pdftools::Run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    const QRegularExpression re(QStringLiteral("<word xMin=\"(-?[\\d.]+)\" yMin=\"(-?[\\d.]+)\" "
                                               "xMax=\"(-?[\\d.]+)\" yMax=\"(-?[\\d.]+)\">%1</word>")
                                    .arg(word));
    const QRegularExpressionMatch m = re.match(html);
    if (!m.hasMatch())
        return {};
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

} // namespace

TEST_F(PrintVerbTest, HeaderAndFooterKeepToThePrintableArea)
{
    // The queue's A4 prints from 10 points on the left to 35 points short
    // of the right edge; a PDF file prints on the whole page, where the
    // lines keep 5 mm (14.2 points) from its sides.
    ASSERT_NO_FATAL_FAILURE(SaveWithHeader(0, "HEADERMARK", "FOOTERMARK"));

    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Start("vesk_margins", VESK_FIXTURES "/print/margins.ppd"));
    ASSERT_EQ(RunVesk({"--print", document}, cupsd.Socket()), 0);
    const QByteArray spooled = cupsd.WaitForOutput();
    ASSERT_FALSE(spooled.isEmpty());
    const QString printed = dir.filePath("spooled.pdf");
    ASSERT_TRUE(pdftools::Save(printed, spooled));
    const QString file = dir.filePath("file.pdf");
    ASSERT_EQ(RunVesk({"--print-to", document, file}), 0);

    const QRectF header = WordBox(printed, "HEADERMARK"), footer = WordBox(printed, "FOOTERMARK");
    ASSERT_FALSE(header.isEmpty());
    ASSERT_FALSE(footer.isEmpty());
    EXPECT_GE(header.left(), 9.5);
    EXPECT_LT(header.left(), 15);
    EXPECT_LE(footer.right(), 560.5);
    EXPECT_GT(footer.right(), 550);

    const QRectF wholeHeader = WordBox(file, "HEADERMARK"), wholeFooter = WordBox(file, "FOOTERMARK");
    ASSERT_FALSE(wholeHeader.isEmpty());
    EXPECT_GE(wholeHeader.left(), 13.5);
    EXPECT_LT(wholeHeader.left(), 18);
    EXPECT_LE(wholeFooter.right(), 581.5);
    EXPECT_GT(wholeFooter.right(), 575);
    // Only across: the lines stay at their distances from the sheet's edges.
    EXPECT_NEAR(header.top(), wholeHeader.top(), 0.5);
    EXPECT_NEAR(footer.bottom(), wholeFooter.bottom(), 0.5);
}

TEST_F(PrintVerbTest, FilesThatCannotBeOpenedAreToldOnTheErrorOutput)
{
    // A sheet whose last label has no page: the file is damaged.
    CVeskDoc doc;
    doc.m_bAutoDelete = false;
    sample::MakeTwelveLabels(doc, 1);
    doc.FrontPages.pop_back();
    doc.BackPages.pop_back();
    // Written past the save command, which refuses to write what it could
    // not open again.
    const QString fewerPages = dir.filePath("fewer.VPF");
    {
        QFile out(fewerPages);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        Archive ar(&out, Archive::Store);
        doc.SerializeFile(ar, DOCMODE_DOCUMENT);
        ar.Flush();
    }
    const QString garbage = dir.filePath("garbage.VPF");
    ASSERT_TRUE(pdftools::Save(garbage, QByteArray(300, 'x')));
    // A pipe would hold the program in its open for good.
    const Fifo pipe(dir.filePath("pipe.VPF"));
    ASSERT_TRUE(pipe.Made());

    // On a display a message box would wait for a click that never comes.
    const PrivateDisplay x;
    const QString broken = QStringLiteral("vesk: Veskのファイルでないか、ファイルが壊れています。");
    const QString notFound = QStringLiteral("を開けません。\nファイルが見つかりません。");
    const QString notAFile = QStringLiteral("を開けません。\n通常のファイルではないため、開けません。");
    struct Case {
        const char *name;
        QStringList args;
        QString told;
    } cases[] = {
        {"missing", {"--print-to", dir.filePath("none.VPF"), dir.filePath("a.pdf")}, notFound},
        {"missing, default printer", {"--print", dir.filePath("none.VPF")}, notFound},
        {"garbage", {"--print-to", garbage, dir.filePath("b.pdf")}, broken},
        {"fewer pages than labels", {"--print-to", fewerPages, dir.filePath("c.pdf")}, broken},
        {"a named pipe", {"--print-to", dir.filePath("pipe.VPF"), dir.filePath("d.pdf")}, notAFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString errors;
        EXPECT_EQ(RunVesk(c.args, QString(), &errors, x.display, 60000), 1);
        EXPECT_TRUE(errors.contains(c.told)) << errors.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("a.pdf")) || QFile::exists(dir.filePath("b.pdf")) ||
                     QFile::exists(dir.filePath("c.pdf")) || QFile::exists(dir.filePath("d.pdf")));
    }
    EXPECT_EQ(pipe.Opened(), 0);
}
