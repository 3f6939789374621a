// Printing from the window as a user meets it: Ctrl+P on a machine without
// printers prints into a PDF file named in the save dialog, the data
// window's list likewise, and a first start's A4で新規作成 prints on A4 pages;
// the print dialog's preview button and the menu's
// preview open the preview window, which shows its page in its first frame;
// a disc label and an A4 sheet printed one after the other to a disc-tray
// printer each carry their own tray, media and paper.
#include "Scenario.h"

#include "../support/GutenprintPpd.h"
#include "../support/PdfTools.h"
#include "../support/PrivateCupsd.h"
#include "../support/SampleLayout.h"
#include "../support/Sjis.h"

#include "data/DataPrintDlg.h"
#include "data/DataView.h"
#include "platform/Codepage.h"
#include "platform/print/Printers.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Frames.h"
#include "print/PreviewView.h"
#include "parts/LbPolyParts.h"
#include "print/PrintDlg.h"

#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

constexpr unsigned kShowDataWindow = 32946;
const QString kPaperQuestion = QStringLiteral("プリンタの用紙設定が合っていない可能性があります。\n印刷を行いますか？");

void ClickButton(QWidget *dialog, unsigned id);

struct PrintingScenario : Scenario {
    // Started on a scheduler of the test's own; no address: none answers.
    bool StartOn(const QString &cupsServer)
    {
        printing::UseServer(cupsServer);
        return Start();
    }
    void TearDown() override
    {
        Scenario::TearDown();
        printing::UseServer(QString());
    }

    // A document of the sample's twelve labels (on A4), or of two discs, in
    // the documents folder, opened through the open command.
    void OpenSample(const QString &name, bool disc)
    {
        OpenDocument(name, [disc](CVeskDoc &doc) {
            if (!disc)
                return;
            FORMDATA cd = sample::CdSheet();
            cd.sheetUse = sheetnames::kCdSheetUse;
            cd.mediaTypesC = {205};
            doc.ChangePaper(cd, 1, 0, false);
            for (auto &page : doc.FrontPages)
                sample::FillPage(*page, 12, 0);
        });
    }
    // The twelve labels as the change leaves them, saved and opened.
    void OpenDocument(const QString &name, const std::function<void(CVeskDoc &)> &change)
    {
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, 12);
        doc.Sheet.paperKind = 2;
        change(doc);
        const QString path = tmp.filePath("docs/" + name);
        ASSERT_TRUE(doc.SaveFile(path, DOCMODE_DOCUMENT));
        fileAnswers = {path};
        ASSERT_TRUE(Command(ui::ID_FILE_OPEN));
        ASSERT_NE(View(), nullptr) << messages.lastText().toStdString();
    }

    // Answers the next modal dialog; one the answer left open (a check
    // failed half-way) is cancelled, so that the test goes on to report it.
    void Then(std::function<void(QWidget *)> act)
    {
        WhenModal([act](QWidget *w) {
            act(w);
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                d->reject();
        });
    }

    // Ctrl+P typed into the widget that has the focus in the main window.
    void PressCtrlP(QWidget *window)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing has the focus";
        QTest::keyClick(focus, Qt::Key_P, Qt::ControlModifier);
        QApplication::processEvents();
    }

    // The document's data window, opened by its command (null: none came).
    CDataView *ShowDataWindow()
    {
        if (!Command(kShowDataWindow))
            return nullptr;
        for (ui::View *v : Doc()->GetViews())
            if (auto *d = dynamic_cast<CDataView *>(v))
                return d;
        return nullptr;
    }

    // Ctrl+P, OK in the print dialog and the name the save dialog proposes:
    // the PDF file the layout printed into.
    QString PrintToPdf()
    {
        app->fileDialogHook = nullptr;
        Then([&](QWidget *w) {
            ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            ClickButton(w, IDOK);
        });
        Then(AcceptProposedName());
        EXPECT_NO_FATAL_FAILURE(PressCtrlP(app->MainFrame()));
        return QDir(savedIn).filePath(proposed);
    }

    // The save dialog as the user meets it: where it opens and the name it
    // proposes; the name taken as it stands with Return.
    QString savedIn, proposed;
    std::function<void(QWidget *)> AcceptProposedName()
    {
        return [this](QWidget *w) {
            auto *dlg = qobject_cast<QFileDialog *>(w);
            ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            savedIn = dlg->directory().absolutePath();
            auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            proposed = edit->text();
            QTest::mouseClick(edit, Qt::LeftButton);
            // The key goes where the dialog's focus is (the desktop may not
            // have handed the window its activation yet).
            QWidget *focus = QApplication::focusWidget();
            if (!focus || focus->window() != dlg)
                focus = dlg->focusWidget();
            ASSERT_EQ(focus, edit);
            QTest::keyClick(focus, Qt::Key_Return);
            EXPECT_FALSE(dlg->isVisible());
        };
    }
};

// A window as it stands, kept where the screenshots tool collects the
// scenarios' pictures.
void KeepPicture(QWidget &window, const char *name)
{
    QDir().mkpath(QStringLiteral(VESK_SCENARIO_SHOTS_DIR));
    window.grab().save(QDir(QStringLiteral(VESK_SCENARIO_SHOTS_DIR)).filePath(QString::fromLatin1(name) + ".png"));
}

// A shown button of a dialog clicked with the mouse.
void ClickButton(QWidget *dialog, unsigned id)
{
    auto *button = ui::FindControl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << "button " << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

// The pixels of label content (the sample's coloured faces) on the part of
// the preview window where its page shows, as the window stands now.
int ContentPixels(CVeskPreviewView &preview)
{
    const QImage shot = preview.grab().toImage();
    QWidget *viewport = preview.Canvas()->parentWidget();
    const QRect area(viewport->mapTo(&preview, QPoint(0, 0)), viewport->size());
    int n = 0;
    for (int y = area.top(); y <= area.bottom() && y < shot.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            n += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
        }
    return n;
}

// The value of a job attribute in the scheduler's control file (an IPP
// message: the name, a two-byte length, the value); empty when missing.
QByteArray JobAttribute(const QByteArray &control, const QByteArray &name)
{
    const qsizetype at = control.indexOf(name);
    if (at < 0 || at + name.size() + 2 > control.size())
        return {};
    const qsizetype pos = at + name.size();
    const int length = (uchar(control[pos]) << 8) | uchar(control[pos + 1]);
    return control.mid(pos + 2, length);
}

} // namespace

TEST_F(PrintingScenario, WithoutPrintersCtrlPPrintsIntoAPdfFileNamedInTheSaveDialog)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    ASSERT_NO_FATAL_FAILURE(OpenSample("labels.VPF", false));
    app->fileDialogHook = nullptr; // the real save dialog from here on
    QString printerShown;
    Then([&](QWidget *w) {
        auto *dlg = dynamic_cast<CPrint *>(w);
        ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
        printerShown = ui::FindControl<QLabel>(dlg, 1554)->text();
        KeepPicture(*dlg, "print-dialog-without-printers");
        ClickButton(dlg, IDOK);
    });
    Then(AcceptProposedName());
    ASSERT_NO_FATAL_FAILURE(PressCtrlP(app->MainFrame()));
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    EXPECT_EQ(printerShown, QStringLiteral("PDFファイル"));
    EXPECT_EQ(savedIn, QDir(tmp.filePath("docs")).absolutePath());
    EXPECT_EQ(proposed, QStringLiteral("labels.pdf"));
    const QString pdf = tmp.filePath("docs/labels.pdf");
    ASSERT_EQ(pdftools::Pages(pdf), 1) << pdftools::Info(pdf).toStdString();
    // The labels' coloured figures are on the page.
    pdftools::Run("pdftoppm", {"-png", "-r", "36", "-singlefile", pdf, tmp.filePath("page")});
    const QImage page(tmp.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    int coloured = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            coloured += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
        }
    EXPECT_GT(coloured, page.width() * page.height() / 10);
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// Faces that show an ideograph and its radical with one glyph (文 and ⽂,
// 一 and ⼀) still give the PDF's reader the characters typed.
TEST_F(PrintingScenario, PrintedTextCopiesAsTypedInEveryFace)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    struct Case {
        const char *face, *text;
    };
    const Case cases[] = {{"IPAexGothic", "Gothic文字"}, {"IPAexMincho", "Mincho一文"}, {"IPAGothic", "IPA文一"}};
    ASSERT_NO_FATAL_FAILURE(OpenDocument("text.VPF", [&](CVeskDoc &doc) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            CLbPage &page = *doc.FrontPages[i];
            page.RemoveAll();
            page.AddPart(sample::Text(Sjis(cases[i].text), CRectD(-400, -150, 400, 150), 240, cases[i].face));
        }
    }));
    const QString pdf = PrintToPdf();
    ASSERT_EQ(pdftools::Pages(pdf), 1) << pdftools::Info(pdf).toStdString();
    const QString text = pdftools::Run("pdftotext", {pdf, "-"}).remove(QRegularExpression(QStringLiteral("\\s")));
    for (const Case &c : cases)
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.text))) << c.face << ": " << text.toStdString();
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
}

// A star outlined with mitred rings (フチ取り, つなぎ方 角, 3 mm) and its
// shadow print with the sharp tips the screen shows: their 36° tips need a
// miter of 3.2 line widths, within the limit of 6 the rings draw with.
TEST_F(PrintingScenario, MitredRingsAndTheirShadowPrintSharpTips)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    const double outer = 150, inner = 60, shadowX = 142; // 0.1 mm; the shadow 50 % of the star's width right
    ASSERT_NO_FATAL_FAILURE(OpenDocument("star.VPF", [&](CVeskDoc &doc) {
        CLbPage &page = *doc.FrontPages[0];
        page.RemoveAll();
        auto *star = new CLbPolyParts();
        star->SetClosed(true);
        for (int i = 0; i < 10; ++i) {
            const double a = i * std::numbers::pi / 5, r = i % 2 ? inner : outer;
            star->AddPoint({r * std::sin(a), -r * std::cos(a)});
        }
        VectorLook &look = star->Look();
        look.pen = {1, 5, RGB(0, 0, 0)};
        look.fill.nFillMode = 1;
        look.fill.crFace = RGB(255, 255, 255);
        look.rings.wOn = 1;
        look.rings.wRingCount = 1;
        look.rings.wJoin = 1; // 角
        look.rings.rings[0] = {30, 0, RGB(255, 0, 0)};
        look.shadowFill.nFillMode = 1;
        look.shadowFill.crFace = RGB(0, 0, 255);
        ASSERT_TRUE(star->SetShadow(1, 50, 0, 0, 0));
        page.AddPart(star);
    }));
    const QString pdf = PrintToPdf();
    ASSERT_EQ(pdftools::Pages(pdf), 1) << pdftools::Info(pdf).toStdString();
    pdftools::Run("pdftoppm", {"-png", "-r", "150", "-singlefile", pdf, tmp.filePath("star")});
    const QImage page(tmp.filePath("star.png"));
    ASSERT_FALSE(page.isNull());
    // The first label's centre on the paper (0.1 mm), and a point of the
    // paper in pixels.
    const double cx = 186 + 864 / 2.0, cy = 215 + 423 / 2.0;
    auto at = [&](double x, double y) {
        return page.pixelColor(int((cx + x) / 254 * 150), int((cy + y) / 254 * 150));
    };
    // 3 mm beyond each top tip: the miter reaches 5 mm, a bevel not 1 mm.
    const QColor ring = at(0, -outer - 30), shadow = at(shadowX, -outer - 30);
    EXPECT_TRUE(ring.red() > 200 && ring.green() < 80 && ring.blue() < 80) << ring.name().toStdString();
    EXPECT_TRUE(shadow.blue() > 200 && shadow.red() < 80 && shadow.green() < 80) << shadow.name().toStdString();
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
}

TEST_F(PrintingScenario, OnAFirstStartTheA4NewLayoutIsUprightA4AndPrintsOnA4Pages)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    QAction *item = MenuItem(*app->MainFrame(), CVeskPrintApp::ID_FILE_NEW_A4); // ファイル → A4で新規作成
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(codepage::toUtf8(Doc()->Sheet.productName), "定形：A4");
    EXPECT_EQ(Doc()->Portrait, 1);
    Drag(-300, -300, 300, 300); // something on the page: a rectangle
    app->fileDialogHook = nullptr;
    Then([&](QWidget *w) {
        ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << "another dialog came: " << w->windowTitle().toStdString();
        ClickButton(w, IDOK);
    });
    Then(AcceptProposedName());
    ASSERT_NO_FATAL_FAILURE(PressCtrlP(app->MainFrame()));
    const QString pdf = QDir(savedIn).filePath(proposed);
    const QString info = pdftools::Info(pdf);
    ASSERT_EQ(pdftools::Pages(pdf), 1) << info.toStdString();
    EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.toStdString(); // upright
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

TEST_F(PrintingScenario, WithoutPrintersTheDataWindowsListPrintsIntoAPdfFile)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    ASSERT_NO_FATAL_FAILURE(OpenSample("list.VPF", false));
    for (int i = 0; i < 30; ++i) {
        auto r = Doc()->NewDataRecord(true);
        r->SetCell(0, "LISTROW" + std::to_string(i));
        Doc()->Records.push_back(r);
    }
    CDataView *data = ShowDataWindow();
    ASSERT_NE(data, nullptr);
    app->fileDialogHook = nullptr;
    QString printerShown;
    Then([&](QWidget *w) {
        auto *dlg = dynamic_cast<CDataPrintDlg *>(w);
        ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
        printerShown = ui::FindControl<QLabel>(dlg, 1554)->text();
        ClickButton(dlg, IDOK);
    });
    Then(AcceptProposedName());
    data->setFocus();
    ASSERT_NO_FATAL_FAILURE(PressCtrlP(app->MainFrame()));
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    EXPECT_EQ(printerShown, QStringLiteral("PDFファイル"));
    EXPECT_EQ(proposed, QStringLiteral("list.pdf"));
    const QString pdf = QDir(savedIn).filePath(proposed);
    ASSERT_GE(pdftools::Pages(pdf), 1) << pdftools::Info(pdf).toStdString();
    const QString text = pdftools::Run("pdftotext", {pdf, "-"});
    EXPECT_TRUE(text.contains("LISTROW0") && text.contains("LISTROW9")) << text.toStdString();
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// A cell's text wider than its column wraps on paper; a line its row has no
// room for is left out whole, not printed cut in half at the row's edge.
TEST_F(PrintingScenario, TheListPrintsWrappedLinesWholeOrNotAtAll)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    ASSERT_NO_FATAL_FAILURE(OpenSample("wrap.VPF", false));
    // Rows of 1.5 and of 4 lines of the list's 10-point type (the heights
    // are in the data window's 12-point scale); three words, one a line.
    const std::string words[] = {"ALPHA", "BRAVO", "CHARL"};
    for (int row = 0; row < 2; ++row) {
        auto r = Doc()->NewDataRecord(true);
        std::string text;
        for (const std::string &w : words)
            text += (text.empty() ? "" : " ") + w + std::to_string(row);
        r->SetCell(0, text);
        r->rowHeight = row == 0 ? 20 : 48;
        Doc()->Records.push_back(r);
    }
    CDataView *data = ShowDataWindow();
    ASSERT_NE(data, nullptr);
    app->fileDialogHook = nullptr;
    Then([&](QWidget *w) {
        ASSERT_NE(dynamic_cast<CDataPrintDlg *>(w), nullptr) << "another dialog came: " << w->windowTitle().toStdString();
        ClickButton(w, IDOK);
    });
    Then(AcceptProposedName());
    data->setFocus();
    ASSERT_NO_FATAL_FAILURE(PressCtrlP(app->MainFrame()));
    const QString pdf = QDir(savedIn).filePath(proposed);
    ASSERT_GE(pdftools::Pages(pdf), 1) << pdftools::Info(pdf).toStdString();
    const QString text = pdftools::Run("pdftotext", {pdf, "-"});
    EXPECT_TRUE(text.contains("ALPHA0")) << text.toStdString();
    EXPECT_FALSE(text.contains("BRAVO0")) << "a line without room in its row printed: " << text.toStdString();
    for (const char *whole : {"ALPHA1", "BRAVO1", "CHARL1"})
        EXPECT_TRUE(text.contains(whole)) << whole << " missing: " << text.toStdString();
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
}

TEST_F(PrintingScenario, ThePreviewWindowShowsItsPageInItsFirstFrame)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    ASSERT_NO_FATAL_FAILURE(OpenSample("labels.VPF", false));
    // From the menu, and from the print dialog's preview button.
    for (bool fromPrintDialog : {false, true}) {
        SCOPED_TRACE(fromPrintDialog ? "the print dialog's button" : "the menu");
        int firstFrame = -1;
        auto inPreview = [&](QWidget *w) {
            auto *preview = dynamic_cast<CVeskPreviewView *>(w);
            ASSERT_NE(preview, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            firstFrame = ContentPixels(*preview);
            KeepPicture(*preview, "preview-first-frame");
            ClickButton(preview, 32855); // 閉じる
        };
        if (fromPrintDialog) {
            Then([&](QWidget *w) {
                ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << w->windowTitle().toStdString();
                ClickButton(w, 1376); // 印刷ﾌﾟﾚﾋﾞｭｰ
            });
            Then(inPreview);
            ASSERT_NO_FATAL_FAILURE(PressCtrlP(app->MainFrame()));
        } else {
            Then(inPreview);
            ASSERT_TRUE(Command(ui::ID_FILE_PRINT_PREVIEW)); // 印刷ﾌﾟﾚﾋﾞｭｰ of the file menu
        }
        EXPECT_GT(firstFrame, 2000);
    }
    // Nothing was printed or written on the way.
    EXPECT_FALSE(QFile::exists(tmp.filePath("docs/labels.pdf")));
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

TEST_F(PrintingScenario, EachSheetGoesToADiscTrayPrinterWithItsOwnTrayMediaAndPaper)
{
    PrivateCupsd cupsd;
    ASSERT_TRUE(WriteGutenprintPpd("bjc-PIXMA-iP4500", tmp.filePath("ip4500.ppd")))
        << "printer-driver-gutenprint is missing";
    ASSERT_TRUE(cupsd.Start("vesk_ip4500", tmp.filePath("ip4500.ppd")));
    ASSERT_TRUE(StartOn(cupsd.Socket()));
    QFile::copy(VESK_SOURCE_DIR "/data/MEDIADATA.DAI", tmp.filePath("prog/MEDIADATA.DAI"));
    auto printWithOk = [&] {
        Then([&](QWidget *w) {
            ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << w->windowTitle().toStdString();
            ClickButton(w, IDOK);
        });
        PressCtrlP(app->MainFrame());
    };
    // The printer setup is never opened.
    struct Job {
        const char *name;
        bool disc;
        std::vector<const char *> carries, never;
    } jobs[] = {
        {"disc", true, {"CD5Inch", "DiscCompat"}, {"Letter", "Plain"}},
        {"a4", false, {"A4"}, {"CD5Inch", "DiscCompat", "Letter"}},
        {"disc again", true, {"CD5Inch", "DiscCompat"}, {"Letter", "Plain"}},
    };
    int number = 0;
    for (const Job &job : jobs) {
        SCOPED_TRACE(job.name);
        ASSERT_NO_FATAL_FAILURE(OpenSample(QString::fromLatin1(job.name).replace(' ', '_') + ".VPF", job.disc));
        messages.shown.clear();
        ASSERT_NO_FATAL_FAILURE(printWithOk());
        ++number;
        EXPECT_TRUE(wiring->printCommands.lastError.isEmpty()) << wiring->printCommands.lastError.toStdString();
        for (const MessageBoxRequest &m : messages.shown)
            EXPECT_NE(m.text, kPaperQuestion);
        const QByteArray control = cupsd.ControlFile(number);
        ASSERT_FALSE(control.isEmpty()) << cupsd.Log().toStdString();
        for (const char *want : job.carries)
            EXPECT_TRUE(control.contains(want)) << want;
        for (const char *unwanted : job.never)
            EXPECT_FALSE(control.contains(unwanted)) << unwanted;
        // The disc tray for a disc, another tray for paper.
        const QByteArray slot = JobAttribute(control, "InputSlot");
        EXPECT_EQ(slot == "CD", job.disc) << slot.toStdString();
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}
