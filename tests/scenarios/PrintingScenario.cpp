// Printing from the window as a user meets it: Ctrl+P on a machine without
// printers prints into a PDF file named in the save dialog, the data
// window's list likewise, and a first start's A4で新規作成 prints on A4 pages;
// the print dialog's preview button and the menu's
// preview open the preview window, which shows its page in its first frame;
// a disc label and an A4 sheet printed one after the other to a disc-tray
// printer each carry their own tray, media and paper; a disc prints at its
// size on the disc tray's page, and the pieces of a tiled sheet stay inside
// what the printer can print.
#include "Scenario.h"

#include "../support/GutenprintPpd.h"
#include "../support/PdfTools.h"
#include "../support/PrivateCupsd.h"
#include "../support/SampleLayout.h"
#include "../support/Sjis.h"
#include "../support/Zbar.h"
#include "../support/Zint.h"
#include "../textengine/ArtTextFixtures.h"

#include "app/ToolBars.h"
#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbFrameParts.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "codeparts/LbNumberingParts.h"
#include "data/DataPrintDlg.h"
#include "data/DataView.h"
#include "parts/LbBackGround.h"
#include "platform/Codepage.h"
#include "platform/print/Printers.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Frames.h"
#include "print/PreviewView.h"
#include "parts/LbPolyParts.h"
#include "print/OptionSheet.h"
#include "print/PrintDlg.h"
#include "print/PrintSetupDlg.h"
#include "textparts/LbArtTextParts.h"
#include "document/PaperScaling.h"
#include "sheets/dialogs/AskPaperChangeDlg.h"
#include "sheets/dialogs/FormFind.h"
#include "sheets/dialogs/LabelSetDlg.h"
#include "sheets/dialogs/SelectForm.h"
#include "view/ViewServices.h"

#include <QFile>
#include <QFileDialog>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <numbers>

namespace {

constexpr unsigned kShowDataWindow = 32946;
const QString kPaperQuestion = QStringLiteral("プリンタの用紙設定が合っていない可能性があります。\n印刷を行いますか？");

void ClickButton(QWidget *dialog, unsigned id);
void ClickBox(QAbstractButton *button);

// The text of the QR codes of the paper change tests.
constexpr char kCodesUrl[] = "https://example.jp/vesk/labels";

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

    // Started on a scheduler of the test's own with one queue of a BJ-family
    // printer with a disc tray (Gutenprint's iP4500), the media table in the
    // program's folder from the start, as in an installed program.
    void StartOnDiscTrayPrinter(PrivateCupsd &cupsd)
    {
        ASSERT_TRUE(WriteGutenprintPpd("bjc-PIXMA-iP4500", tmp.filePath("ip4500.ppd")))
            << "printer-driver-gutenprint is missing";
        ASSERT_TRUE(cupsd.Start("vesk_ip4500", tmp.filePath("ip4500.ppd")));
        QDir().mkpath(tmp.filePath("prog"));
        QFile::copy(VESK_SOURCE_DIR "/data/MEDIADATA.DAI", tmp.filePath("prog/MEDIADATA.DAI"));
        ASSERT_TRUE(StartOn(cupsd.Socket()));
    }

    // A document of the sample's twelve labels (on A4, of a BJ media
    // number when one is given), or of two discs, in the documents folder,
    // opened through the open command.
    void OpenSample(const QString &name, bool disc, int mediaC = 0)
    {
        OpenDocument(name, [disc, mediaC](CVeskDoc &doc) {
            if (mediaC)
                doc.Sheet.mediaTypesC = {mediaC};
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
        OpenBuiltLayout(name, [&](CVeskDoc &doc) {
            sample::MakeTwelveLabels(doc, 12);
            doc.Sheet.paperKind = 2;
            change(doc);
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

    // The paper command onto the label sheet of the product number, found
    // through the paper dialog's search, the design scaled to the new labels
    // (or kept at its size: "現在のデザインの大きさを変えずに、用紙だけ変更する").
    void ChangePaperScaledTo(const QString &product, bool scale = true)
    {
        bool found = false, scaleOffered = false;
        WhenModal([&found, product](QWidget *w) {
            auto *dlg = dynamic_cast<CSelectForm *>(w);
            ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            // Pressed once this answer has returned, so that the search dialog
            // it opens is answered in turn.
            QTimer::singleShot(0, dlg, [&found, dlg, product] {
                ui::FindControl<QAbstractButton>(dlg, 1144)->click(); // 検索
                for (int i = 0; i < dlg->m_list->count(); ++i)
                    if (dlg->m_list->item(i)->text().startsWith(product + ' ')) {
                        dlg->m_list->setCurrentRow(i);
                        found = true;
                    }
                ui::FindControl<QAbstractButton>(dlg, IDOK)->click();
            });
        });
        WhenModal([product](QWidget *w) {
            auto *find = dynamic_cast<CFormFind *>(w);
            ASSERT_NE(find, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            find->m_modelCombo->setEditText(product);
            ui::FindControl<QAbstractButton>(find, IDOK)->click(); // 検索
        });
        Then([&](QWidget *w) {
            auto *ask = dynamic_cast<CAskPaperChangeDlg *>(w);
            ASSERT_NE(ask, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            scaleOffered = ui::FindControl<QAbstractButton>(ask, 1875)->isChecked(); // 拡大縮小する
            if (!scale)
                ClickBox(ui::FindControl<QAbstractButton>(ask, 1874)); // 大きさを変えずに
            ClickButton(ask, IDOK);                                    // はい
        });
        Menu(CVeskPrintApp::ID_PAPER_SETUP);
        ASSERT_TRUE(found);
        EXPECT_TRUE(scaleOffered);
        ASSERT_EQ(Doc()->Sheet.productName, product.toStdString());
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    }

    // The layout printed into a PDF file: its first label's corner of the
    // page, fine enough for the bars, holds the QR code of kCodesUrl and the
    // JAN-13 code of sample::Jan13.
    void ExpectBothCodesRead()
    {
        const QString pdf = PrintToPdf();
        ASSERT_GE(pdftools::Pages(pdf), 1) << pdftools::Info(pdf).toStdString();
        pdftools::Run("pdftoppm", {"-png", "-r", "600", "-f", "1", "-l", "1", "-x", "0", "-y", "0", "-W", "2600",
                                   "-H", "1700", "-singlefile", pdf, tmp.filePath("codes")});
        const std::vector<std::string> read = ZbarDecodeFile(tmp.filePath("codes.png"));
        std::string seen;
        for (const std::string &symbol : read)
            seen += symbol + "; ";
        EXPECT_NE(std::find(read.begin(), read.end(), "QR-Code:" + std::string(kCodesUrl)), read.end()) << seen;
        EXPECT_NE(std::find(read.begin(), read.end(), "EAN-13:4901234567894"), read.end()) << seen;
    }

    // Every label of the layout printed into a PDF file, cut from its page
    // rendered at 400 dpi, with the record it prints (the records run on
    // from label to label and sheet to sheet) and what zbar reads on it.
    static constexpr int kLabelDpi = 400;
    struct PrintedLabel {
        int record = 0;
        QImage image;
        std::vector<std::string> read;
    };
    std::vector<PrintedLabel> PrintLabels(int records)
    {
        const QString pdf = PrintToPdf();
        const int pages = pdftools::Pages(pdf);
        EXPECT_GE(pages, 1) << pdftools::Info(pdf).toStdString();
        const FORMDATA_FIXED &block = Doc()->Sheet.front.fixed.at(0);
        std::vector<PrintedLabel> out;
        const double px = kLabelDpi / 25.4;
        for (int p = 1, record = 0; p <= pages && record < records; ++p) {
            const QString base = tmp.filePath(QStringLiteral("page%1").arg(p));
            pdftools::Run("pdftoppm", {"-png", "-gray", "-r", QString::number(kLabelDpi), "-f", QString::number(p),
                                       "-l", QString::number(p), "-singlefile", pdf, base});
            const QImage page(base + ".png");
            EXPECT_FALSE(page.isNull());

            for (double y : block.rows)
                for (double x : block.columns) {
                    if (record >= records)
                        break;
                    PrintedLabel l;
                    l.record = record++;
                    const QRectF r(x / 10 * px, y / 10 * px, block.labelWidth / 10 * px, block.labelHeight / 10 * px);
                    l.image = page.copy(r.toAlignedRect().adjusted(-20, -20, 20, 20));
                    l.read = ZbarDecode(l.image);
                    out.push_back(l);
                }
        }
        EXPECT_EQ(out.size(), size_t(records));
        QFile::remove(pdf); // the next print proposes the same name
        return out;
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

// A check box or radio button clicked on its box, as a hand does (its
// widget may be wider than box and text).
void ClickBox(QAbstractButton *button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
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

// The print options sheet a step brought up, turned to one of its pages by a
// click on its tab as the user does; null, with a failure, when another
// dialog came or the page did not show.
template <class Page> COptionSheet *ShowOptionPage(QWidget *w, Page *COptionSheet::*page)
{
    auto *sheet = dynamic_cast<COptionSheet *>(w);
    if (!sheet) {
        ADD_FAILURE() << "another dialog came: " << w->windowTitle().toStdString();
        return nullptr;
    }
    sheet->activateWindow();
    if (!QTest::qWaitForWindowActive(sheet)) {
        ADD_FAILURE() << "the print options sheet never became active";
        return nullptr;
    }
    auto *tabs = sheet->findChild<QTabWidget *>();
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(sheet->*page)).center());
    if (tabs->currentWidget() != sheet->*page) {
        ADD_FAILURE() << "the page did not show";
        return nullptr;
    }
    return sheet;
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

// A numbering part counting by a fraction prints its decimals with the point,
// whatever locale the program runs under.
TEST_F(PrintingScenario, ANumberingPartCountingByAFractionPrintsItsPoint)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    ASSERT_NO_FATAL_FAILURE(OpenDocument("numbering.VPF", [&](CVeskDoc &doc) {
        for (auto &page : doc.FrontPages)
            page->RemoveAll();
        CLbNumberingParts *part = sample::Numbering(240);
        part->m_strFormat = "No.#";
        part->m_strStart = "1.5";
        part->m_strStep = "0.25";
        doc.FrontPages[0]->AddPart(part);
    }));
    const QString pdf = PrintToPdf();
    const QString text = pdftools::Run("pdftotext", {pdf, "-"}).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("No.1.50"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char(','))) << text.toStdString();
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
}

// Names in bold (the IPA faces have none: the program draws them thicker)
// and vertical text whose small kana and long vowel mark stand in the
// face's vertical forms copy from the PDF as printed.
TEST_F(PrintingScenario, BoldAndVerticalTextCopiesAsPrinted)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    struct Case {
        const char *text;
        bool bold, vertical;
        int size; // 0.1 pt
        CRectD frame;
    };
    const Case cases[] = {{"太字の名前Bold", true, false, 160, {-400, -150, 400, 150}},
                          {"グラントウキョウノースタワー", false, true, 70, {-60, -205, 60, 205}},
                          {"ショートケーキ", true, true, 100, {-60, -205, 60, 205}}};
    ASSERT_NO_FATAL_FAILURE(OpenDocument("text.VPF", [&](CVeskDoc &doc) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case &c = cases[i];
            // One a row, in the left column: pdftotext keeps the labels apart.
            CLbPage &page = *doc.FrontPages[2 * i];
            page.RemoveAll();
            const TextDefaults defaults;
            TEXTCONTENT content;
            content.rect = c.frame;
            content.layout = defaults.layout;
            content.layout.SetDirection(c.vertical ? 0 : 1);
            content.fillGrad = defaults.gradation;
            content.shadowGrad = defaults.shadowGradation;
            content.style = defaults.style;
            content.style.SetSize(uint16_t(c.size));
            content.style.SetJpnFace("IPAexGothic");
            content.style.SetEngFace("IPAexGothic");
            content.style.set<uint16_t>(ts::DecoJpn, c.bold ? 1 : 0);
            content.style.set<uint16_t>(ts::DecoEng, c.bold ? 1 : 0);
            auto *text = new CLbTextParts();
            text->SetContent(nullptr, &content);
            text->ReplaceText(Sjis(c.text));
            page.AddPart(text);
        }
    }));
    const QString pdf = PrintToPdf();
    ASSERT_EQ(pdftools::Pages(pdf), 1) << pdftools::Info(pdf).toStdString();
    const QString text = pdftools::Run("pdftotext", {pdf, "-"}).remove(QRegularExpression(QStringLiteral("\\s")));
    for (const Case &c : cases)
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.text))) << c.text << ": " << text.toStdString();
    // The text layer is unseen, and the outline still inks each label.
    pdftools::Run("pdftoppm", {"-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", pdf, tmp.filePath("printed")});
    const QImage printed(tmp.filePath("printed.png"));
    ASSERT_FALSE(printed.isNull());
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The label's box on the page, mm (2 columns of 6).
        const double px = 100 / 25.4, x = 18.6, y = 21.5 + 42.3 * double(i);
        int dark = 0;
        for (int v = int(y * px); v < int((y + 42.3) * px); ++v)
            for (int u = int(x * px); u < int((x + 86.4) * px); ++u)
                dark += qGray(printed.pixel(u, v)) < 128;
        EXPECT_GT(dark, 100) << cases[i].text;
    }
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

TEST_F(PrintingScenario, TiledPagesCarryTheFrameAndMarksOfTheTilingPageOnly)
{
    // An A4 rectangle printed in 2 x 2 pieces, with the print dialog's
    // solid paper frame and the plotter's crop marks shown: a piece's frame
    // and marks follow the tiling page's two checks, nothing else.
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    QAction *a4 = MenuItem(*app->MainFrame(), CVeskPrintApp::ID_FILE_NEW_A4);
    ASSERT_NE(a4, nullptr);
    a4->trigger();
    QApplication::processEvents();
    ASSERT_NE(View(), nullptr);
    ASSERT_NE(View()->PrintTonbo, 0) << "the crop marks shown, as they are by default";
    Drag(-300, -300, 300, 300);
    QAction *options = MenuItem(*app->MainFrame(), 32809); // 印刷ｵﾌﾟｼｮﾝ
    ASSERT_NE(options, nullptr);
    struct Case {
        bool frame, marks;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "frame " << c.frame << ", marks " << c.marks);
        Then([&](QWidget *w) {
            COptionSheet *sheet = ShowOptionPage(w, &COptionSheet::m_print);
            ASSERT_NE(sheet, nullptr);
            auto *tiled = ui::FindControl<QAbstractButton>(sheet->m_print, 2093);
            if (!tiled->isChecked())
                ClickBox(tiled);
            ASSERT_TRUE(tiled->isChecked());
            for (unsigned id : {1065u, 1066u}) { // 縦, 横
                auto *edit = ui::FindControl<QLineEdit>(sheet->m_print, id);
                ASSERT_TRUE(edit->isEnabled());
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, "2");
            }
            for (auto [id, want] : {std::pair{1782u, c.frame}, std::pair{1781u, c.marks}}) { // 枠, トンボ
                auto *check = ui::FindControl<QAbstractButton>(sheet->m_print, id);
                if (check->isChecked() != want)
                    ClickBox(check);
                EXPECT_EQ(check->isChecked(), want);
            }
            EXPECT_EQ(ui::FindControl<QLineEdit>(sheet->m_print, 1065)->text(), "2");
            EXPECT_EQ(ui::FindControl<QLineEdit>(sheet->m_print, 1066)->text(), "2");
            sheet->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        options->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(ViewServices::Get().TileSettings().on);
        Then([&](QWidget *w) {
            ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << w->windowTitle().toStdString();
            ClickBox(ui::FindControl<QAbstractButton>(w, 1627)); // 実線
            EXPECT_TRUE(ui::FindControl<QAbstractButton>(w, 1627)->isChecked());
            ClickButton(w, IDOK);
        });
        const QString pdf = tmp.filePath(QStringLiteral("docs/tiles%1.pdf").arg(++n));
        fileAnswers = {pdf};
        ASSERT_NO_FATAL_FAILURE(PressCtrlP(app->MainFrame()));
        ASSERT_EQ(pdftools::Pages(pdf), 4) << pdftools::Info(pdf).toStdString();
        pdftools::Run("pdftoppm", {"-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", pdf, tmp.filePath("tile")});
        const QImage page(tmp.filePath("tile.png"));
        ASSERT_FALSE(page.isNull());
        // Dark pixels in a box of the first page, in millimetres.
        auto dark = [&](double x0, double y0, double x1, double y1) {
            const double px = 100 / 25.4;
            int count = 0;
            for (int y = int(y0 * px); y <= int(y1 * px); ++y)
                for (int x = int(x0 * px); x <= int(x1 * px); ++x)
                    count += qGray(page.pixel(x, y)) < 128;
            return count;
        };
        // The piece fills the page across but for 9 mm each side (and is
        // centred down it, the sheet keeping its proportions): its frame runs
        // dotted along its right side, 9 mm in from the page's edge, where
        // the next piece joins (the paper's own frame lies on the sheet's
        // edges only), and its corner marks stand in the margin outside
        // its top-left corner.
        EXPECT_EQ(dark(200, 30, 202, 200) > 100, c.frame) << dark(200, 30, 202, 200);
        EXPECT_EQ(dark(1, 1, 8, 12) > 20, c.marks) << dark(1, 1, 8, 12);
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

TEST_F(PrintingScenario, AMediaTypeChosenInThePrinterSetupHoldsUntilTheSheetChanges)
{
    PrivateCupsd cupsd;
    ASSERT_NO_FATAL_FAILURE(StartOnDiscTrayPrinter(cupsd));
    // Labels of matte label paper.
    ASSERT_NO_FATAL_FAILURE(OpenSample("a4.VPF", false, 201));
    int jobs = 0;
    // Ctrl+P, then the print dialog's OK, or first its printer setup with
    // a media type chosen by the keyboard.
    QString chosen;
    auto print = [&](const QString &media) -> QByteArray {
        if (media.isEmpty()) {
            Then([&](QWidget *w) {
                ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << w->windowTitle().toStdString();
                ClickButton(w, IDOK);
            });
        } else {
            // The setup's button is clicked once this answer is over, so
            // that the setup it opens gets its own answer.
            WhenModal([&](QWidget *w) {
                ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << w->windowTitle().toStdString();
                QTimer::singleShot(0, w, [w] { ClickButton(w, 1375); }); // ﾌﾟﾘﾝﾀ設定
            });
            Then([&, media](QWidget *s) {
                ASSERT_NE(dynamic_cast<CPrintSetupDlg *>(s), nullptr) << s->windowTitle().toStdString();
                for (unsigned id : {1137u, 1138u, 1330u, 1664u}) {
                    if (QWidget *list = ui::FindControl<QWidget>(s, id); list->isVisible()) {
                        EXPECT_TRUE(list->isEnabled()) << id;
                    }
                }
                auto *combo = ui::FindControl<QComboBox>(s, 1662); // 用紙種類
                ASSERT_TRUE(combo->isEnabled());
                combo->setFocus();
                QTest::keyClick(combo, Qt::Key_Home);
                for (int i = 0; i < combo->count() && combo->currentText() != media; ++i)
                    QTest::keyClick(combo, Qt::Key_Down);
                ASSERT_EQ(combo->currentText(), media);
                chosen = media;
                s->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            });
            // Back in the print dialog.
            Then([&](QWidget *w) {
                ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << w->windowTitle().toStdString();
                ClickButton(w, IDOK);
            });
        }
        PressCtrlP(app->MainFrame());
        EXPECT_TRUE(wiring->printCommands.lastError.isEmpty()) << wiring->printCommands.lastError.toStdString();
        const QByteArray control = cupsd.ControlFile(++jobs);
        EXPECT_FALSE(control.isEmpty()) << cupsd.Log().toStdString();
        return JobAttribute(control, "MediaType");
    };
    const QByteArray sheets = print(QString());
    ASSERT_EQ(sheets, QByteArray("PhotopaperMatte"));
    const QByteArray glossy = print(QStringLiteral("Glossy Photo Paper"));
    EXPECT_EQ(chosen, QStringLiteral("Glossy Photo Paper"));
    EXPECT_NE(glossy, sheets);
    // The same sheet on the same queue: the choice holds, job after job.
    EXPECT_EQ(print(QString()), glossy);
    EXPECT_EQ(print(QString()), glossy);
    // Another sheet brings its own media; the first sheet again its own.
    ASSERT_NO_FATAL_FAILURE(OpenSample("disc.VPF", true));
    EXPECT_EQ(print(QString()), QByteArray("DiscCompat"));
    ASSERT_NO_FATAL_FAILURE(OpenSample("a4.VPF", false, 201));
    EXPECT_EQ(print(QString()), sheets);
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

TEST_F(PrintingScenario, WithThePdfFileThePrinterSetupOffersNoPaperLists)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    bool shown = false;
    Then([&](QWidget *w) {
        ASSERT_NE(dynamic_cast<CPrintSetupDlg *>(w), nullptr) << w->windowTitle().toStdString();
        shown = true;
        EXPECT_EQ(ui::FindControl<QComboBox>(w, 1136)->currentText(), CPrintSetupDlg::PdfFileEntry());
        // サイズ, 給紙方法 and the orientation: nothing to choose.
        for (unsigned id : {1137u, 1138u, 1056u, 1057u})
            EXPECT_FALSE(ui::FindControl<QWidget>(w, id)->isEnabled()) << id;
        KeepPicture(*w, "printer-setup-pdf-file");
    });
    ASSERT_TRUE(Command(ui::ID_FILE_PRINT_SETUP));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

TEST_F(PrintingScenario, TheDesignViewAndThePreviewShowWhereThePrinterCanPrint)
{
    // A queue that cannot print 3.5 mm at the left and 14.8 mm at the top
    // of A4 (printable 194.0 x 275.2 mm), and the PDF file, which prints
    // the whole page. An A4 sheet in blue to its edges.
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Start("vesk_margins", VESK_FIXTURES "/print/margins.ppd"));
    ASSERT_TRUE(StartOn(cupsd.Socket()));
    {
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        doc.ChangePaper(FORMDATA(), 1, 1, false);
        auto *bg = new CLbBackGround;
        bg->SetRect(CRectD(-1050, -1485, 1050, 1485));
        bg->m_fill.SetColor(RGB(0, 0, 255));
        doc.FrontPages[0]->SetBackground(bg);
        ASSERT_TRUE(doc.SaveFile(tmp.filePath("docs/blue.VPF"), DOCMODE_DOCUMENT));
    }
    auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; };
    auto blue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 80 && qGreen(c) < 80; };
    auto white = [](QRgb c) { return qRed(c) > 230 && qGreen(c) < 256 && qGreen(c) > 230 && qBlue(c) > 230; };
    // Red dots of the design view on the printable area's left edge, and
    // anywhere in the view.
    auto dotsInTheView = [&](int &onTheEdge, int &anywhere) {
        QApplication::processEvents();
        const QImage shot = View()->grab().toImage();
        onTheEdge = anywhere = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                anywhere += red(shot.pixel(x, y));
        const CPointD top = View()->LPtoDPExact({35 - 1050, -1485 + 148 + 100});
        const CPointD bottom = View()->LPtoDPExact({35 - 1050, -1485 + 148 + 2652});
        for (int y = int(top.y); y < int(bottom.y) && y < shot.height(); ++y)
            for (int x = int(top.x) - 1; x <= int(top.x) + 1; ++x)
                onTheEdge += x >= 0 && x < shot.width() && y >= 0 && red(shot.pixel(x, y));
    };
    // The preview's page along its middle: the white pixels between the
    // paper's edge and the first blue one.
    auto whiteBeforeBlue = [&](const char *picture) {
        int count = -1;
        Then([&](QWidget *w) {
            auto *preview = dynamic_cast<CVeskPreviewView *>(w);
            ASSERT_NE(preview, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            const QImage shot = preview->Canvas()->grab().toImage();
            const int y = shot.height() / 2;
            int x = 0;
            while (x < shot.width() && !white(shot.pixel(x, y)) && !blue(shot.pixel(x, y)))
                ++x;
            int n = 0;
            while (x < shot.width() && white(shot.pixel(x, y)))
                ++x, ++n;
            if (x < shot.width() && blue(shot.pixel(x, y)))
                count = n;
            KeepPicture(*preview, picture);
            ClickButton(preview, 32855); // 閉じる
        });
        EXPECT_TRUE(Command(ui::ID_FILE_PRINT_PREVIEW));
        return count;
    };
    fileAnswers = {tmp.filePath("docs/blue.VPF")};
    ASSERT_TRUE(Command(ui::ID_FILE_OPEN));
    ASSERT_NE(View(), nullptr) << messages.lastText().toStdString();
    int edge = 0, anywhere = 0;
    {
        STEP("the queue's printable area");
        ASSERT_EQ(wiring->printCommands.printer.PrinterName(), QStringLiteral("vesk_margins"));
        dotsInTheView(edge, anywhere);
        EXPECT_GT(edge, 50);
        Shot("design-view-printable-area");
        const int margin = whiteBeforeBlue("preview-printable-area");
        // 3.5 mm of a page about 600 pixels wide for 210 mm.
        EXPECT_GE(margin, 5);
        EXPECT_LE(margin, 20);
    }
    {
        STEP("the PDF file: the whole page");
        WhenModal([&](QWidget *s) {
            auto *printers = ui::FindControl<QComboBox>(s, 1136);
            ASSERT_NE(printers, nullptr);
            printers->setFocus();
            QTest::keyClick(printers, Qt::Key_End);
            ASSERT_EQ(printers->currentText(), CPrintSetupDlg::PdfFileEntry());
            s->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        ASSERT_TRUE(Command(ui::ID_FILE_PRINT_SETUP));
        ASSERT_TRUE(CPrinterState::IsPdfFile(wiring->printCommands.printer.PrinterName()));
        dotsInTheView(edge, anywhere);
        EXPECT_EQ(anywhere, 0);
        EXPECT_LE(whiteBeforeBlue("preview-pdf-file"), 2);
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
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

// The preview taken while a text is being typed shows the text as it
// prints: as the preview shows it once the typing has ended, without the
// dotted frame of the typing.
TEST_F(PrintingScenario, ThePreviewShowsATextBeingTypedAsItPrints)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    auto preview = [&](const char *picture) {
        QImage shot;
        Then([&](QWidget *w) {
            auto *p = dynamic_cast<CVeskPreviewView *>(w);
            ASSERT_NE(p, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            shot = p->Canvas()->grab().toImage();
            KeepPicture(*p, picture);
            ClickButton(p, 32855); // 閉じる
        });
        EXPECT_TRUE(Command(ui::ID_FILE_PRINT_PREVIEW));
        return shot;
    };
    ASSERT_TRUE(Command(kHorizontalText));
    Drag(-300, -150, 200, 100);
    ASSERT_NE(View()->TextPane, nullptr);
    Type(QStringLiteral("Preview 123"));
    const QImage typing = preview("preview-while-typing");
    Click(-600, 500); // empty label space: the typing ends
    ASSERT_EQ(View()->TextPane, nullptr);
    const QImage typed = preview("preview-typed");
    ASSERT_FALSE(typing.isNull());
    ASSERT_EQ(typing.size(), typed.size());
    int differ = 0;
    for (int y = 0; y < typed.height(); ++y)
        for (int x = 0; x < typed.width(); ++x)
            differ += typing.pixel(x, y) != typed.pixel(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

TEST_F(PrintingScenario, EachSheetGoesToADiscTrayPrinterWithItsOwnTrayMediaAndPaper)
{
    PrivateCupsd cupsd;
    ASSERT_NO_FATAL_FAILURE(StartOnDiscTrayPrinter(cupsd));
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

// A 12 cm disc from the paper dialog's CD直接印刷, framed solid, printed
// with Ctrl+P on disc-tray printers of both families: the page the
// printer's raster filter gets (after the scheduler's PDF filter) is the
// disc tray's page, and the disc's outline on it is 116 mm across about the
// page's centre, not shrunk to fit.
TEST_F(PrintingScenario, ADiscPrintsAtItsSizeCentredOnTheDiscTraysPage)
{
    PrivateCupsd cupsd;
    ASSERT_TRUE(WriteGutenprintPpd("bjc-PIXMA-iP4500", tmp.filePath("ip4500.ppd"), true))
        << "printer-driver-gutenprint is missing";
    ASSERT_TRUE(WriteGutenprintPpd("escp2-r300", tmp.filePath("r300.ppd"), true));
    ASSERT_TRUE(QFile::exists("/usr/lib/cups/filter/pdftopdf")) << "cups-filters is missing";
    ASSERT_TRUE(cupsd.Start("vesk_ip4500", tmp.filePath("ip4500.ppd")));
    ASSERT_TRUE(cupsd.AddQueue("vesk_r300", tmp.filePath("r300.ppd"))) << cupsd.Log().toStdString();
    QDir().mkpath(tmp.filePath("prog"));
    QFile::copy(VESK_SOURCE_DIR "/data/MEDIADATA.DAI", tmp.filePath("prog/MEDIADATA.DAI"));
    ASSERT_TRUE(StartOn(cupsd.Socket()));
    {
        STEP("a new layout on the 12 cm disc with the 17 mm hole");
        bool listed = false;
        Then([&](QWidget *w) {
            auto *dlg = dynamic_cast<CSelectForm *>(w);
            ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            ClickButton(dlg, 1674); // CD直接印刷, whatever the size filter
            for (int row = 0; row < dlg->m_list->count(); ++row)
                if (dlg->m_list->item(row)->text().startsWith(QStringLiteral("12cm 内径17mm"))) {
                    listed = true;
                    QTest::mouseClick(dlg->m_list->viewport(), Qt::LeftButton, {},
                                      dlg->m_list->visualItemRect(dlg->m_list->item(row)).center());
                }
            ClickButton(dlg, IDOK);
        });
        ASSERT_TRUE(Command(ui::ID_FILE_NEW));
        ASSERT_TRUE(listed);
        ASSERT_NE(Doc(), nullptr);
        ASSERT_EQ(codepage::toUtf8(Doc()->Sheet.productName), "12cm 内径17mm");
    }
    struct Queue {
        const char *name;
        bool chosenInSetup;
    } queues[] = {{"vesk_ip4500", false}, {"vesk_r300", true}};
    int jobs = 0;
    for (const Queue &queue : queues) {
        SCOPED_TRACE(queue.name);
        if (queue.chosenInSetup) {
            WhenModal([&](QWidget *w) {
                ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << w->windowTitle().toStdString();
                QTimer::singleShot(0, w, [w] { ClickButton(w, 1375); }); // ﾌﾟﾘﾝﾀ設定
            });
            Then([&](QWidget *s) {
                ASSERT_NE(dynamic_cast<CPrintSetupDlg *>(s), nullptr) << s->windowTitle().toStdString();
                auto *printers = ui::FindControl<QComboBox>(s, 1136);
                printers->setFocus();
                QTest::keyClick(printers, Qt::Key_Home);
                for (int i = 0; i < printers->count() && printers->currentText() != queue.name; ++i)
                    QTest::keyClick(printers, Qt::Key_Down);
                ASSERT_EQ(printers->currentText(), queue.name);
                s->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            });
        }
        Then([&](QWidget *w) {
            ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << w->windowTitle().toStdString();
            ClickBox(ui::FindControl<QAbstractButton>(w, 1627)); // 用紙枠の印刷: 実線
            ClickButton(w, IDOK);
        });
        ASSERT_NO_FATAL_FAILURE(PressCtrlP(app->MainFrame()));
        EXPECT_TRUE(wiring->printCommands.lastError.isEmpty()) << wiring->printCommands.lastError.toStdString();
        EXPECT_EQ(JobAttribute(cupsd.ControlFile(++jobs), "media"), QByteArray("CD5Inch"));
        const QByteArray bytes = cupsd.WaitForOutput(20000, queue.chosenInSetup ? QString(queue.name) : QString());
        ASSERT_FALSE(bytes.isEmpty()) << cupsd.Log().toStdString();
        const QString pdf = tmp.filePath(QStringLiteral("%1.pdf").arg(queue.name));
        ASSERT_TRUE(pdftools::Save(pdf, bytes));
        EXPECT_TRUE(pdftools::Info(pdf).contains("329 x 329 pts")) << pdftools::Info(pdf).toStdString();
        // At 254 dpi a pixel is 0.1 mm: the outline's and the hole's dark
        // pixels along the page's middle row.
        pdftools::Run("pdftoppm", {"-png", "-r", "254", "-singlefile", pdf, tmp.filePath("disc")});
        const QImage page(tmp.filePath("disc.png"));
        ASSERT_FALSE(page.isNull());
        std::vector<int> dark;
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, page.height() / 2)) < 128)
                dark.push_back(x);
        ASSERT_GE(dark.size(), 4u);
        const double middle = (page.width() - 1) / 2.0;
        EXPECT_NEAR(dark.back() - dark.front(), 1160, 3); // the outline, 116 mm across
        EXPECT_NEAR((dark.back() + dark.front()) / 2.0, middle, 3);
        const auto hole = std::find_if(dark.begin(), dark.end(), [&](int x) { return x > 100; });
        const auto holeEnd = std::find_if(dark.rbegin(), dark.rend(), [&](int x) { return x < page.width() - 100; });
        ASSERT_TRUE(hole != dark.end() && holeEnd != dark.rend());
        EXPECT_NEAR(*holeEnd - *hole, 170, 3); // the 17 mm hole
        EXPECT_NEAR((*holeEnd + *hole) / 2.0, middle, 3);
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// An A4 sheet, upright and turned, printed in 2 x 2 pieces with their frame
// and crop marks and the print dialog's solid paper frame on a queue that
// cannot print 3.5 mm at the left, 14.8 mm at the top, 12.3 mm at the right
// and 7.1 mm at the bottom of A4: every piece, its marks and the sheet's
// frame lie inside that area, up to its edges across the narrower way and
// centred the other; the print dialog says that the sheet prints in pieces.
TEST_F(PrintingScenario, TiledPiecesAndTheirMarksStayInsideThePrintableArea)
{
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Start("vesk_margins", VESK_FIXTURES "/print/margins.ppd"));
    ASSERT_TRUE(StartOn(cupsd.Socket()));
    struct Case {
        const char *name;
        bool portrait, overlap;
        double left, top, right, bottom; // the printable area on the page, mm
    } cases[] = {{"upright", true, false, 3.5, 14.8, 197.7, 289.9},
                 {"turned", false, false, 7.1, 3.5, 282.2, 197.7},
                 {"turned, overlapping", false, true, 7.1, 3.5, 282.2, 197.7}};
    int jobs = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Then([&](QWidget *w) {
            auto *dlg = dynamic_cast<CSelectForm *>(w);
            ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            ClickButton(dlg, 1668); // 定型用紙
            for (int row = 0; row < dlg->m_list->count(); ++row)
                if (dlg->m_list->item(row)->text().startsWith(QStringLiteral("定形：A4 ")))
                    QTest::mouseClick(dlg->m_list->viewport(), Qt::LeftButton, {},
                                      dlg->m_list->visualItemRect(dlg->m_list->item(row)).center());
            ClickBox(ui::FindControl<QAbstractButton>(dlg, c.portrait ? 1360 : 1251)); // 縦置き, 横置き
            ClickButton(dlg, IDOK);
        });
        if (jobs > 0)
            messages.answers.push_back(IDNO); // the sheet before is not saved
        ASSERT_TRUE(Command(ui::ID_FILE_NEW));
        ASSERT_NE(Doc(), nullptr);
        ASSERT_EQ(codepage::toUtf8(Doc()->Sheet.productName), "定形：A4");
        ASSERT_EQ(Doc()->Portrait != 0, c.portrait);
        Drag(-300, -300, 300, 300);
        Then([&](QWidget *w) {
            COptionSheet *sheet = ShowOptionPage(w, &COptionSheet::m_print);
            ASSERT_NE(sheet, nullptr);
            // 分割印刷をする (still on from the sheet before), 枠を印刷する,
            // トンボをつける, and 重ね領域を有効とする as the case has it.
            auto *overlap = ui::FindControl<QAbstractButton>(sheet->m_print, 1780);
            for (unsigned id : {2093u, 1782u, 1781u}) {
                auto *check = ui::FindControl<QAbstractButton>(sheet->m_print, id);
                if (!check->isChecked())
                    ClickBox(check);
                ASSERT_TRUE(check->isChecked()) << id;
                if (id == 2093u)
                    for (unsigned edit : {1065u, 1066u}) { // 縦, 横
                        auto *field = ui::FindControl<QLineEdit>(sheet->m_print, edit);
                        ASSERT_TRUE(field->isEnabled());
                        field->setFocus();
                        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClicks(field, "2");
                    }
            }
            if (overlap->isChecked() != c.overlap)
                ClickBox(overlap);
            ASSERT_EQ(overlap->isChecked(), c.overlap);
            sheet->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        ASSERT_TRUE(Command(32809)); // 印刷ｵﾌﾟｼｮﾝ
        ASSERT_TRUE(ViewServices::Get().TileSettings().on);
        QString summary;
        Then([&](QWidget *w) {
            ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << w->windowTitle().toStdString();
            summary = ui::FindControl<QPlainTextEdit>(w, 1242)->toPlainText();
            ClickBox(ui::FindControl<QAbstractButton>(w, 1627)); // 用紙枠 実線
            ClickButton(w, IDOK);
        });
        QFile::remove(cupsd.Output());
        ASSERT_NO_FATAL_FAILURE(PressCtrlP(app->MainFrame()));
        EXPECT_TRUE(summary.contains(QStringLiteral("分割印刷    \t横2×縦2 (4ページ)"))) << summary.toStdString();
        EXPECT_TRUE(wiring->printCommands.lastError.isEmpty()) << wiring->printCommands.lastError.toStdString();
        EXPECT_FALSE(cupsd.ControlFile(++jobs).isEmpty());
        const QByteArray bytes = cupsd.WaitForOutput();
        ASSERT_FALSE(bytes.isEmpty()) << cupsd.Log().toStdString();
        const QString pdf = tmp.filePath(QStringLiteral("tiles-%1.pdf").arg(c.name));
        ASSERT_TRUE(pdftools::Save(pdf, bytes));
        ASSERT_EQ(pdftools::Pages(pdf), 4) << pdftools::Info(pdf).toStdString();
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(::testing::Message() << "page " << n);
            pdftools::Run("pdftoppm", {"-png", "-r", "100", "-f", QString::number(n), "-l", QString::number(n),
                                       "-singlefile", pdf, tmp.filePath("piece")});
            const QImage page(tmp.filePath("piece.png"));
            ASSERT_FALSE(page.isNull());
            // The ink's extent in millimetres.
            double left = 1e9, top = 1e9, right = -1, bottom = -1;
            const double mm = 25.4 / 100;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    if (qGray(page.pixel(x, y)) < 200) {
                        left = std::min(left, x * mm);
                        top = std::min(top, y * mm);
                        right = std::max(right, (x + 1) * mm);
                        bottom = std::max(bottom, (y + 1) * mm);
                    }
            // Inside, within a pixel; and the marks reach to within 2 mm of
            // both edges across the narrower way (3 mm more where
            // overlapping pieces draw them about the cut line inside the
            // sheet's edge). The sheet is enlarged as much both ways, so
            // the other way leaves room, as much on either side.
            const double reach = c.overlap ? 3.5 : 2;
            EXPECT_GE(left, c.left - 0.3);
            EXPECT_GE(top, c.top - 0.3);
            EXPECT_LE(right, c.right + 0.3);
            EXPECT_LE(bottom, c.bottom + 0.3);
            const bool across = (c.right - c.left) / (c.portrait ? 210 : 297) < (c.bottom - c.top) / (c.portrait ? 297 : 210);
            if (across) {
                EXPECT_LT(left, c.left + reach);
                EXPECT_GT(right, c.right - reach);
            } else {
                EXPECT_LT(top, c.top + reach);
                EXPECT_GT(bottom, c.bottom - reach);
            }
            if (!c.overlap) {
                EXPECT_NEAR(left - c.left, c.right - right, 0.6);
                EXPECT_NEAR(top - c.top, c.bottom - bottom, 0.6);
            }
        }
    }
    ViewServices::Get().TileSettings() = TilePrintSettings();
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// A header at the left and a footer at the right, set on the print
// options' ﾍｯﾀﾞ/ﾌｯﾀ page, printed into a PDF file (which prints to the
// page's edges): both keep a margin from the page's sides.
TEST_F(PrintingScenario, HeaderAndFooterKeepClearOfTheEdgesOfAPdfFilesPage)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    // As in a program just started (the tiling of earlier tests lives on
    // in this process).
    ViewServices::Get().TileSettings() = TilePrintSettings();
    QAction *a4 = MenuItem(*app->MainFrame(), CVeskPrintApp::ID_FILE_NEW_A4);
    ASSERT_NE(a4, nullptr);
    a4->trigger();
    QApplication::processEvents();
    ASSERT_NE(View(), nullptr);
    Then([&](QWidget *w) {
        COptionSheet *sheet = ShowOptionPage(w, &COptionSheet::m_header);
        ASSERT_NE(sheet, nullptr);
        struct Line {
            unsigned position, text;
            int item; // 1 左端, 3 右端
            const char *words;
        } lines[] = {{1190, 1191, 1, "HEADLEFT"}, {1158, 1159, 3, "FOOTRIGHT"}};
        for (const Line &line : lines) {
            auto *combo = ui::FindControl<QComboBox>(sheet->m_header, line.position);
            combo->setFocus();
            QTest::keyClick(combo, Qt::Key_Home);
            for (int i = 0; i < line.item; ++i)
                QTest::keyClick(combo, Qt::Key_Down);
            ASSERT_EQ(combo->currentIndex(), line.item);
            auto *edit = ui::FindControl<QLineEdit>(sheet->m_header, line.text);
            ASSERT_TRUE(edit->isEnabled());
            edit->setFocus();
            QTest::keyClicks(edit, line.words);
        }
        sheet->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(Command(32809)); // 印刷ｵﾌﾟｼｮﾝ
    ASSERT_EQ(Doc()->FooterText, "FOOTRIGHT");
    const QString pdf = PrintToPdf();
    ASSERT_EQ(pdftools::Pages(pdf), 1) << pdftools::Info(pdf).toStdString();
    // The words' boxes in points on the 595-point page.
    const QString boxes = pdftools::Run("pdftotext", {"-bbox", pdf, "-"});
    auto box = [&](const char *word, const char *edge) {
        const QRegularExpression re(QStringLiteral("<word ([^>]*)>%1</word>").arg(QLatin1String(word)));
        const QString attrs = re.match(boxes).captured(1);
        const QRegularExpression value(QStringLiteral("%1=\"([0-9.]+)\"").arg(QLatin1String(edge)));
        const QRegularExpressionMatch m = value.match(attrs);
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    const double mm = 72 / 25.4;
    EXPECT_GE(box("HEADLEFT", "xMin"), 4 * mm) << boxes.toStdString();
    const double right = box("FOOTRIGHT", "xMax");
    EXPECT_GT(right, 0) << boxes.toStdString();
    EXPECT_LE(right, 595 - 4 * mm);
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// A header in a face picked from the ﾍｯﾀﾞ/ﾌｯﾀ page's own list prints in
// that face; a document from another computer whose header face this one
// lacks prints its header in ＭＳ 明朝.
TEST_F(PrintingScenario, AHeaderPrintsInTheFaceChosenOrInOneThisComputerHas)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    ViewServices::Get().TileSettings() = TilePrintSettings();
    auto printedText = [](const QString &pdf) {
        return pdftools::Run("pdftotext", {pdf, "-"}).remove(QRegularExpression(QStringLiteral("\\s")));
    };
    // Printing answers its save dialog as the user does; the open dialog
    // takes the names the test gives.
    const auto answerNames = app->fileDialogHook;
    {
        STEP("中央, FACEHEAD, IPA Gothic from the page's list");
        QAction *a4 = MenuItem(*app->MainFrame(), CVeskPrintApp::ID_FILE_NEW_A4);
        ASSERT_NE(a4, nullptr);
        a4->trigger();
        QApplication::processEvents();
        ASSERT_NE(View(), nullptr);
        QString chosen;
        Then([&](QWidget *w) {
            COptionSheet *sheet = ShowOptionPage(w, &COptionSheet::m_header);
            ASSERT_NE(sheet, nullptr);
            auto *position = ui::FindControl<QComboBox>(sheet->m_header, 1190);
            position->setFocus();
            QTest::keyClick(position, Qt::Key_Home);
            QTest::keyClick(position, Qt::Key_Down);
            QTest::keyClick(position, Qt::Key_Down);
            ASSERT_EQ(position->currentText(), QStringLiteral("中央"));
            auto *edit = ui::FindControl<QLineEdit>(sheet->m_header, 1191);
            edit->setFocus();
            QTest::keyClicks(edit, "FACEHEAD");
            auto *face = ui::FindControl<QComboBox>(sheet->m_header, 1151);
            int item = -1;
            for (int i = 0; i < face->count() && item < 0; ++i)
                if (face->itemText(i) == QStringLiteral("IPAGothic") || face->itemText(i) == QStringLiteral("IPAゴシック"))
                    item = i;
            ASSERT_GE(item, 0) << "IPA Gothic is not on the list";
            face->setFocus();
            QTest::keyClick(face, Qt::Key_Home);
            for (int i = 0; i < item; ++i)
                QTest::keyClick(face, Qt::Key_Down);
            ASSERT_EQ(face->currentIndex(), item);
            chosen = face->currentText();
            sheet->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        ASSERT_TRUE(Command(32809)); // 印刷ｵﾌﾟｼｮﾝ
        EXPECT_EQ(codepage::toUnicode(Doc()->HeaderFontFace), chosen);
        const QString pdf = PrintToPdf();
        ASSERT_EQ(pdftools::Pages(pdf), 1) << pdftools::Info(pdf).toStdString();
        EXPECT_TRUE(printedText(pdf).contains(QStringLiteral("FACEHEAD"))) << printedText(pdf).toStdString();
        const QString fonts = pdftools::Run("pdffonts", {pdf});
        EXPECT_TRUE(fonts.contains(QStringLiteral("IPAGothic"))) << fonts.toStdString();
    }
    {
        STEP("a document whose header face is missing here");
        messages.answers = {IDNO}; // the layout before is not kept
        app->fileDialogHook = answerNames;
        ASSERT_NO_FATAL_FAILURE(OpenDocument("header.VPF", [](CVeskDoc &doc) {
            doc.HeaderPosition = 1;
            doc.HeaderText = "MISSINGHEAD";
            doc.HeaderFontFace = "NoSuchFace Pro W9";
        }));
        EXPECT_EQ(Doc()->HeaderFontFace, Sjis("ＭＳ 明朝"));
        const QString pdf = PrintToPdf();
        EXPECT_TRUE(printedText(pdf).contains(QStringLiteral("MISSINGHEAD"))) << printedText(pdf).toStdString();
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// Latin faces, TrueType (DejaVu Sans) and CFF outlines installed beside
// Type 1 copies of the same faces (the URW faces): a header typed with
// Japanese characters prints them in a face that has them, Mincho for a
// serif face and Gothic for a sans-serif one, and the header, a
// text and an art text in the face reach the PDF as text that copies as
// typed, in the face chosen.
TEST_F(PrintingScenario, LatinFacesPrintCopyableTextAndHeadersKeepTheirJapanese)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    ViewServices::Get().TileSettings() = TilePrintSettings();
    const struct Case {
        const char *face, *tag, *embedded; // the face's name in pdffonts
        const char *borrowed;              // the Japanese face of the same kind
    } cases[] = {{"DejaVu Sans", "Dv", "DejaVuSans", "IPAGothic"},
                 {"Nimbus Sans", "Ns", "NimbusSans", "IPAGothic"},
                 {"Nimbus Roman", "Nr", "NimbusRoman", "IPAMincho"},
                 {"URW Bookman", "Ub", "URWBookman", "IPAMincho"},
                 {"C059", "Cs", "C059", "IPAMincho"}};
    // Printing answers its save dialog as the user does; the open dialog
    // takes the names the test gives.
    const auto answerNames = app->fileDialogHook;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.face);
        const std::string head = Sjis("見出し") + "HEAD" + c.tag;
        const std::string text = std::string("Text") + c.tag, art = std::string("Art") + c.tag;
        if (&c != cases)
            messages.answers = {IDNO}; // the layout before is not kept
        app->fileDialogHook = answerNames;
        ASSERT_NO_FATAL_FAILURE(OpenDocument(QStringLiteral("latin%1.VPF").arg(QLatin1String(c.tag)), [&](CVeskDoc &doc) {
            doc.HeaderPosition = 2;
            doc.HeaderText = head;
            doc.HeaderFontFace = c.face;
            for (auto &page : doc.FrontPages)
                page->RemoveAll();
            doc.FrontPages[0]->AddPart(sample::Text(text, CRectD(-400, -150, 400, 150), 240, c.face));
            ARTTEXTPARAM p = MeasuredArtParam(art.c_str(), 1, 0, 300);
            p.SetFace(true, c.face);
            p.SetFace(false, c.face);
            CArtShared::MeasureText(p, 254.0);
            auto *part = new CLbArtTextParts;
            part->CreateFromParam(p, 254.0, CPointD(0, 0));
            doc.FrontPages[2]->AddPart(part);
        }));
        EXPECT_EQ(Doc()->HeaderFontFace, c.face) << "installed: kept";
        const QString pdf = PrintToPdf();
        ASSERT_EQ(pdftools::Pages(pdf), 1) << pdftools::Info(pdf).toStdString();
        const QString printed = pdftools::Run("pdftotext", {pdf, "-"}).remove(QRegularExpression(QStringLiteral("\\s")));
        for (const std::string &typed : {head, text, art})
            EXPECT_TRUE(printed.contains(codepage::toUnicode(typed)))
                << codepage::toUnicode(typed).toStdString() << " in: " << printed.toStdString();
        const QString fonts = pdftools::Run("pdffonts", {pdf});
        EXPECT_TRUE(fonts.contains(QLatin1String(c.embedded))) << fonts.toStdString();
        EXPECT_TRUE(fonts.contains(QLatin1String(c.borrowed))) << fonts.toStdString();
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// Art text along each of the paths, round a circle, over an arc, along a
// wave or a slope: the printed PDF file reads each word as it was typed, in
// one piece, so a search of the page finds it.
TEST_F(PrintingScenario, ArtTextAlongAPathReadsAsTypedFromThePdf)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    ViewServices::Get().TileSettings() = TilePrintSettings();
    constexpr int kShapes = 10;
    auto word = [](int shape) { return QStringLiteral("Path%1Word").arg(QChar('A' + shape)); };
    ASSERT_NO_FATAL_FAILURE(OpenDocument(QStringLiteral("paths.VPF"), [&](CVeskDoc &doc) {
        for (auto &page : doc.FrontPages)
            page->RemoveAll();
        for (int shape = 0; shape < kShapes; ++shape) {
            const QByteArray typed = word(shape).toLatin1();
            ARTTEXTPARAM p = MeasuredArtParam(typed.constData(), 1, shape, 300);
            auto *part = new CLbArtTextParts;
            part->CreateFromParam(p, 254.0, CPointD(0, 0));
            doc.FrontPages[size_t(shape)]->AddPart(part);
        }
    }));
    const QString pdf = PrintToPdf();
    ASSERT_EQ(pdftools::Pages(pdf), 1) << pdftools::Info(pdf).toStdString();
    const QString printed = pdftools::Run("pdftotext", {pdf, "-"});
    for (int shape = 0; shape < kShapes; ++shape)
        EXPECT_TRUE(printed.contains(word(shape))) << word(shape).toStdString() << " in: " << printed.toStdString();
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// An A4 sheet with a square drawn on it, printed in 2 x 2 pieces on a queue
// whose printable area is narrower for A4 than for its height: the pieces
// are enlarged as much across as down (the square stays square), each
// piece's cell centred on the printable area. Afterwards a label sheet,
// which cannot be tiled, shows no tiling in the print dialog's summary.
TEST_F(PrintingScenario, TiledPiecesKeepTheSheetsProportions)
{
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Start("vesk_margins", VESK_FIXTURES "/print/margins.ppd"));
    ASSERT_TRUE(StartOn(cupsd.Socket()));
    ViewServices::Get().TileSettings() = TilePrintSettings();
    // The printable area of A4 on the queue, mm.
    const double pl = 3.5, pt = 14.8, pr = 197.7, pb = 289.9;
    QAction *a4 = MenuItem(*app->MainFrame(), CVeskPrintApp::ID_FILE_NEW_A4);
    ASSERT_NE(a4, nullptr);
    a4->trigger();
    QApplication::processEvents();
    ASSERT_NE(View(), nullptr);
    Button(Frame().m_wndEditBar, 32884); // 四角形
    Drag(-300, -300, 300, 300);
    ASSERT_EQ(Parts().size(), 1u);
    const CRectD square = Box(Parts().front());
    ASSERT_LT(square.left, 0);
    ASSERT_LT(square.top, 0);
    Then([&](QWidget *w) {
        COptionSheet *sheet = ShowOptionPage(w, &COptionSheet::m_print);
        ASSERT_NE(sheet, nullptr);
        ClickBox(ui::FindControl<QAbstractButton>(sheet->m_print, 2093)); // 分割印刷をする
        for (unsigned id : {1065u, 1066u}) { // 縦, 横
            auto *field = ui::FindControl<QLineEdit>(sheet->m_print, id);
            ASSERT_TRUE(field->isEnabled());
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, "2");
        }
        sheet->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(Command(32809)); // 印刷ｵﾌﾟｼｮﾝ
    ASSERT_TRUE(ViewServices::Get().TileSettings().on);
    Then([&](QWidget *w) {
        ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << w->windowTitle().toStdString();
        ClickBox(ui::FindControl<QAbstractButton>(w, 1626)); // 用紙枠 なし
        ClickButton(w, IDOK);
    });
    QFile::remove(cupsd.Output());
    ASSERT_NO_FATAL_FAILURE(PressCtrlP(app->MainFrame()));
    const QByteArray bytes = cupsd.WaitForOutput();
    ASSERT_FALSE(bytes.isEmpty()) << cupsd.Log().toStdString();
    const QString pdf = tmp.filePath("square.pdf");
    ASSERT_TRUE(pdftools::Save(pdf, bytes));
    ASSERT_EQ(pdftools::Pages(pdf), 4) << pdftools::Info(pdf).toStdString();
    pdftools::Run("pdftoppm", {"-png", "-r", "200", "-f", "1", "-l", "1", "-singlefile", pdf, tmp.filePath("piece")});
    const QImage page(tmp.filePath("piece.png"));
    ASSERT_FALSE(page.isNull());
    // The top-left piece holds the square's top-left quarter: its ink, mm.
    double left = 1e9, top = 1e9, right = -1, bottom = -1;
    const double mm = 25.4 / 200;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200) {
                left = std::min(left, x * mm);
                top = std::min(top, y * mm);
                right = std::max(right, (x + 1) * mm);
                bottom = std::max(bottom, (y + 1) * mm);
            }
    ASSERT_GT(right, left);
    // Sheet units (0.1 mm from the sheet's centre) to the page: the cell of
    // the piece, centred on (-525, -742.5), lands on the printable area's
    // centre.
    const double across = (right - left) / ((std::min(square.right, 0.0) - square.left) / 10);
    const double down = (bottom - top) / ((std::min(square.bottom, 0.0) - square.top) / 10);
    EXPECT_NEAR(down / across, 1.0, 0.01) << across << " across, " << down << " down";
    EXPECT_NEAR(left, (pl + pr) / 2 + (square.left + 525) / 10 * across, 0.5);
    EXPECT_NEAR(top, (pt + pb) / 2 + (square.top + 742.5) / 10 * across, 0.5);

    STEP("a label sheet afterwards");
    messages.answers = {IDNO}; // the sheet before is not saved
    ASSERT_NO_FATAL_FAILURE(OpenSample("labels.VPF", false));
    QString summary;
    Then([&](QWidget *w) {
        ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << w->windowTitle().toStdString();
        summary = ui::FindControl<QPlainTextEdit>(w, 1242)->toPlainText();
    });
    ASSERT_NO_FATAL_FAILURE(PressCtrlP(app->MainFrame()));
    EXPECT_FALSE(summary.isEmpty());
    EXPECT_FALSE(summary.contains(QStringLiteral("分割印刷"))) << summary.toStdString();
    ViewServices::Get().TileSettings() = TilePrintSettings();
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// An A4 design with a QR code and a barcode changed to the label sheet
// 28171 through the paper command, scaled to the new labels (a seventh of
// the page's height): both codes still print and read, each inside its
// label. Scaled with the rest of the design, the QR code's cells would come
// out finer than a symbol is drawn with, and it printed nothing.
TEST_F(PrintingScenario, CodesScaledOntoSmallLabelsStillPrintAndRead)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    Menu(CVeskPrintApp::ID_FILE_NEW_A4);
    ASSERT_NE(Doc(), nullptr);
    Page().AddPart(sample::QrCode(kCodesUrl, {-700, -1200}, 250));
    Page().AddPart(sample::Jan13({200, 900}));
    ASSERT_NO_FATAL_FAILURE(ChangePaperScaledTo("28171"));

    const CPointD label = Doc()->GetLabelSize(&Page());
    ASSERT_EQ(Page().GetParts().size(), 2u);
    for (CLbParts *part : Page().GetParts()) {
        const CRectD box = Box(part);
        EXPECT_TRUE(box.left >= -label.x / 2 && box.right <= label.x / 2 && box.top >= -label.y / 2 &&
                    box.bottom <= label.y / 2)
            << box.left << "," << box.top << " " << box.right << "," << box.bottom;
    }
    ExpectBothCodesRead();
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
}

// A barcode above a QR code: scaled onto 28171's labels, both codes stay
// large enough to print, and the barcode, where the scaled design laid it
// over the QR code, moves aside within the label: both still read.
TEST_F(PrintingScenario, ScaledCodesMoveClearOfEachOther)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    Menu(CVeskPrintApp::ID_FILE_NEW_A4);
    ASSERT_NE(Doc(), nullptr);
    Page().AddPart(sample::Jan13({-400, -500}));
    Page().AddPart(sample::QrCode(kCodesUrl, {-125, -150}, 250));
    ASSERT_NO_FATAL_FAILURE(ChangePaperScaledTo("28171"));

    const CPointD label = Doc()->GetLabelSize(&Page());
    ASSERT_EQ(Page().GetParts().size(), 2u);
    const CRectD bar = Box(Page().GetParts().front()), qr = Box(Page().GetParts().back());
    EXPECT_TRUE(bar.right <= qr.left || qr.right <= bar.left || bar.bottom <= qr.top || qr.bottom <= bar.top);
    for (const CRectD &box : {bar, qr})
        EXPECT_TRUE(box.left >= -label.x / 2 && box.right <= label.x / 2 && box.top >= -label.y / 2 &&
                    box.bottom <= label.y / 2)
            << box.left << "," << box.top << " " << box.right << "," << box.bottom;
    ExpectBothCodesRead();
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
}

// Merge data of the code frames: record i holds a JAN-13 code, a customer
// barcode and the text of a QR code of its own.
std::string JanOf(int i)
{
    char b[32];
    std::snprintf(b, sizeof b, "4901234%05d", i + 1);
    return b;
}
// What zbar reads of a JAN-13 code: the twelve digits and the check digit.
std::string EanRead(const std::string &twelve)
{
    int sum = 0;
    for (size_t k = 0; k < 12; ++k)
        sum += (twelve[k] - '0') * (k % 2 ? 3 : 1);
    return "EAN-13:" + twelve + char('0' + (10 - sum % 10) % 10);
}
std::string CustomerOf(int i)
{
    return "2630023-3-3-" + std::to_string(i + 1);
}
std::string QrTextOf(int i)
{
    return "https://example.jp/vesk/r/" + std::to_string(i + 1);
}
enum CodeFrames { kJanFrame = 1, kCustomerFrame = 2, kQrFrame = 4 };

// Merge frames of the codes on an A4 design: a JAN-13 frame at the top
// left, a customer barcode frame at the bottom, a merge QR frame (side 30
// mm, its top-left corner where given), over the records.
void AddCodeFrames(CVeskDoc &doc, CLbPage &page, int which, CPointD qrAt, int records)
{
    if (which & kJanFrame) {
        auto *f = new CLbFrameParts;
        f->SetRectPoints({-900, -1300}, {-450, -1000});
        f->m_nColumn = 0;
        f->m_nKind = CLbFrameParts::kFirstBarcode + 1; // JAN-13
        page.AddPart(f);
    }
    if (which & kCustomerFrame) {
        auto *f = new CLbFrameParts;
        f->SetRectPoints({-900, 1000}, {0, 1100});
        f->m_nColumn = 1;
        f->m_nKind = CLbFrameParts::kCustomerBarcode;
        page.AddPart(f);
    }
    if (which & kQrFrame) {
        auto *q = new CLbFrameQRcodeParts;
        q->m_qr.m_data.m_nMode = CQRCodeData::kModeGeneral;
        q->m_qr.m_data.m_nKind = CQRCodeData::kText;
        q->m_nColumns[0] = 2;
        q->AddPoint(qrAt);
        q->SetSize(nullptr, 300, 300, qrAt);
        page.AddPart(q);
    }
    doc.ColumnTypes[0] = CLbFrameParts::kFirstBarcode + 1;
    doc.ColumnTypes[1] = CLbFrameParts::kCustomerBarcode;
    doc.ColumnTypes[2] = 0;
    for (int i = 0; i < records; ++i) {
        auto r = doc.NewDataRecord(true);
        r->SetCell(0, JanOf(i));
        r->SetCell(1, CustomerOf(i));
        r->SetCell(2, QrTextOf(i));
        r->check = 1;
        doc.Records.push_back(r);
    }
    doc.UpdateAllViews(nullptr);
    QApplication::processEvents();
}

// The bars of the customer barcode frame of a printed label: the frame's
// box on the label, on the label's picture.
std::vector<int> CustomerBarsOf(const CLbParts *frame, const CPointD &labelSize, const QImage &label)
{
    const CRectD box = PartBox(const_cast<CLbParts *>(frame));
    const double px = PrintingScenario::kLabelDpi / 254.0;
    auto at = [&](double x, double y) { return QPoint(int((x + labelSize.x / 2) * px) + 20, int((y + labelSize.y / 2) * px) + 20); };
    return CustomerBarsInImage(label, QRect(at(box.left, box.top), at(box.right, box.bottom)).adjusted(-6, -6, 6, 6));
}

// An A4 design with merge frames of a JAN-13 code, a customer barcode and a
// QR code over a sheet and two more records, scaled through the paper
// command onto labels of several shapes: every code that the label can
// hold reads on every label, inside the label's shape; the customer barcode, at its smallest
// 64 mm long, has no room on 40 mm labels, and the change names it on every
// label before anything prints. Scaled as the design, the JAN and customer
// frames printed digits and the QR frame was cut by the round label, and
// nobody was told.
TEST_F(PrintingScenario, MergeCodesScaledOntoOtherLabelsReadOrAreNamed)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    struct Case {
        const char *product; // the labels
        int frames;
        CPointD qrAt;
        bool customerFits;
        int records; // the sheet's labels and two more
    } cases[] = {
        {"CJH3019S", kJanFrame | kCustomerFrame | kQrFrame, {500, -1300}, false, 26}, // 40 mm round
        {"CJH3021S", kJanFrame, {}, false, 42},                                       // 40 x 20 mm
        {"CJH3020S", kQrFrame, {650, 1100}, false, 14},                // 60 mm round, QR in a corner
        {"28171", kJanFrame | kCustomerFrame | kQrFrame, {500, -1300}, true, 14}, // 90.2 x 42.3 mm
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.product);
        messages.answers = {IDNO}; // the layout before is not saved
        Menu(CVeskPrintApp::ID_FILE_NEW_A4);
        ASSERT_NE(Doc(), nullptr);
        messages.shown.clear();
        AddCodeFrames(*Doc(), Page(), c.frames, c.qrAt, c.records);
        ASSERT_NO_FATAL_FAILURE(ChangePaperScaledTo(c.product));
        ASSERT_EQ(Doc()->FrontPages.size(), 1u) << "one design for every label";

        // The frames on the label, inside its shape.
        const CPointD size = Doc()->GetLabelSize(&Page());
        const LabelOutline outline = LabelOutline::Of(Doc()->GetLabelShape(&Page()), size);
        const CLbParts *customer = nullptr;
        for (CLbParts *part : Page().GetParts()) {
            auto *frame = dynamic_cast<CLbFrameParts *>(part);
            if (frame && frame->m_nKind == CLbFrameParts::kCustomerBarcode) {
                customer = part;
                if (!c.customerFits)
                    continue;
            }
            std::array<CPointD, 4> corners;
            part->GetBoundPolygon(corners.data(), 0);
            EXPECT_TRUE(outline.Holds(corners)) << Box(part).left << "," << Box(part).top << " " << Box(part).right
                                                << "," << Box(part).bottom;
        }
        // Named before printing: the customer barcode where it cannot fit,
        // nothing else.
        const bool named = (c.frames & kCustomerFrame) && !c.customerFits;
        ASSERT_EQ(messages.shown.size(), named ? 1u : 0u) << messages.lastText().toStdString();
        if (named) {
            const QString text = messages.lastText();
            EXPECT_TRUE(text.contains(QStringLiteral("表面 1枚目のラベル: 流し込みカスタマバーコード枠（ラベルに収まりません）")))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("流し込みバーコード枠"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("QR"))) << text.toStdString();
        }

        for (const PrintedLabel &l : PrintLabels(c.records)) {
            SCOPED_TRACE("record " + std::to_string(l.record + 1));
            const std::vector<std::string> &read = l.read;
            std::string seen;
            for (const std::string &symbol : read)
                seen += symbol + "; ";
            if (c.frames & kJanFrame) {
                EXPECT_NE(std::find(read.begin(), read.end(), EanRead(JanOf(l.record))), read.end()) << seen;
            }
            if (c.frames & kQrFrame) {
                EXPECT_NE(std::find(read.begin(), read.end(), "QR-Code:" + QrTextOf(l.record)), read.end()) << seen;
            }
            if (customer && c.customerFits) {
                const barcode::CustomerBars zint = ZintCustomer(CustomerOf(l.record));
                EXPECT_EQ(CustomerBarsOf(customer, size, l.image), std::vector<int>(zint.begin(), zint.end()));
            }
            if (HasFailure())
                l.image.save(tmp.filePath(QStringLiteral("%1-label%2.png").arg(c.product).arg(l.record + 1)));
        }
    }
}

// Two QR codes side by side on an A4 design, changed onto 90.2 x 42.3 mm
// labels keeping the design's size: the codes, which the new label's edges
// would have cut off, come inside it at their size and both read on every
// label. Without the move they printed on no label, without a word.
TEST_F(PrintingScenario, CodesKeptAtTheirSizeComeInsideTheNewLabels)
{
    ASSERT_TRUE(StartOn(tmp.filePath("no-scheduler")));
    Menu(CVeskPrintApp::ID_FILE_NEW_A4);
    ASSERT_NE(Doc(), nullptr);
    const std::string left = "https://example.jp/vesk/left", right = "https://example.jp/vesk/right";
    Page().AddPart(sample::QrCode(left, {-850, -125}, 250));
    Page().AddPart(sample::QrCode(right, {600, -125}, 250));
    ASSERT_NO_FATAL_FAILURE(ChangePaperScaledTo("28171", false));
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    const CPointD size = Doc()->GetLabelSize(&Page());
    for (CLbParts *part : Page().GetParts()) {
        const CRectD box = Box(part);
        EXPECT_NEAR(box.Width(), 250, 0.5);
        EXPECT_TRUE(box.left >= -size.x / 2 - 0.5 && box.right <= size.x / 2 + 0.5 && box.top >= -size.y / 2 - 0.5 &&
                    box.bottom <= size.y / 2 + 0.5)
            << box.left << "," << box.top << " " << box.right << "," << box.bottom;
    }
    const int labels = int(Doc()->Sheet.front.fixed.at(0).columns.size() * Doc()->Sheet.front.fixed.at(0).rows.size());
    for (const PrintedLabel &l : PrintLabels(labels)) {
        SCOPED_TRACE("label " + std::to_string(l.record + 1));
        EXPECT_NE(std::find(l.read.begin(), l.read.end(), "QR-Code:" + left), l.read.end());
        EXPECT_NE(std::find(l.read.begin(), l.read.end(), "QR-Code:" + right), l.read.end());
    }
}

// The diameters set for a disc through the paper dialog belong to the
// layout: the paper dialog opened again shows them, OK there keeps them, and
// the disc drawn on the page has them; the list's own diameters come back
// only with another sheet.
TEST_F(PrintingScenario, DiscDiametersSetInThePaperDialogStayWithTheLayout)
{
    ASSERT_TRUE(Start());
    const QString disc = QStringLiteral("12cm 内径17mm");
    // Picks the disc sheet among CD直接印刷 by a click on its line.
    auto pickDisc = [&](CSelectForm *dlg) {
        ClickButton(dlg, 1674); // CD直接印刷
        for (int row = 0; row < dlg->m_list->count(); ++row)
            if (dlg->m_list->item(row)->text().startsWith(disc))
                QTest::mouseClick(dlg->m_list->viewport(), Qt::LeftButton, {},
                                  dlg->m_list->visualItemRect(dlg->m_list->item(row)).center());
    };
    // The outer diameter and the hole of the disc on both sides of the
    // sheet (its back is the mirror of its front), about the sheet's centre.
    auto expectDisc = [&](double outer, double hole) {
        const FORMDATA &sheet = Doc()->Sheet;
        ASSERT_EQ(sheet.front.fixed.size(), 1u);
        ASSERT_EQ(sheet.back.fixed.size(), 1u);
        for (const FORMDATA_FIXED *disc : {&sheet.front.fixed[0], &sheet.back.fixed[0]}) {
            EXPECT_NEAR(disc->labelWidth, outer, 0.01);
            EXPECT_NEAR(disc->labelHeight, outer, 0.01);
            EXPECT_NEAR(disc->cdCaliber, hole, 0.01);
            ASSERT_EQ(disc->columns.size(), 1u);
            ASSERT_EQ(disc->rows.size(), 1u);
            EXPECT_NEAR(disc->columns[0] + outer / 2, sheet.width / 2, 0.01);
            EXPECT_NEAR(disc->rows[0] + outer / 2, sheet.height / 2, 0.01);
        }
    };
    auto shown = [](CSelectForm *dlg, unsigned id) {
        auto *label = ui::FindControl<QLabel>(dlg, id);
        return label && label->isVisibleTo(dlg) ? label->text() : QStringLiteral("(hidden)");
    };
    {
        STEP("a new layout on the 12 cm disc");
        Then([&](QWidget *w) {
            auto *dlg = dynamic_cast<CSelectForm *>(w);
            ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            pickDisc(dlg);
            ClickButton(dlg, IDOK);
        });
        ASSERT_TRUE(Command(ui::ID_FILE_NEW));
        ASSERT_NE(Doc(), nullptr);
        ASSERT_EQ(codepage::toUtf8(Doc()->Sheet.productName), disc.toStdString());
    }
    ASSERT_NO_FATAL_FAILURE(expectDisc(1160, 170));
    {
        STEP("the paper dialog from its menu item: 内径・外径の設定 to 20 and 118 mm, then OK");
        QString before[2];
        WhenModal([&](QWidget *w) {
            auto *dlg = dynamic_cast<CSelectForm *>(w);
            ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            before[0] = shown(dlg, 1816);
            before[1] = shown(dlg, 1817);
            // Pressed once this answer has returned, so that the diameter
            // dialog it opens is answered in turn.
            QTimer::singleShot(0, dlg, [dlg] {
                ui::FindControl<QAbstractButton>(dlg, 1374)->click();
                ui::FindControl<QAbstractButton>(dlg, IDOK)->click();
            });
        });
        Then([&](QWidget *w) {
            ASSERT_NE(dynamic_cast<CLabelSetDlg *>(w), nullptr) << w->windowTitle().toStdString();
            QApplication::setActiveWindow(w); // as the desktop hands it the keys
            for (auto [id, text] : {std::pair{1052u, "20"}, std::pair{1245u, "118"}}) {
                auto *edit = ui::FindControl<QLineEdit>(w, id);
                QTest::mouseClick(edit, Qt::LeftButton);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
                ASSERT_EQ(edit->text(), QString::fromLatin1(text)) << id;
            }
            ClickButton(w, IDOK);
        });
        messages.answers.push_back(IDYES); // the paper is changed
        Menu(CVeskPrintApp::ID_PAPER_SETUP);
        EXPECT_EQ(before[0], QStringLiteral(" 17.0 mm"));
        EXPECT_EQ(before[1], QStringLiteral("116.0 mm"));
        expectDisc(1180, 200);
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    }
    {
        STEP("the paper dialog again: it shows the layout's diameters, another disc its own, and OK keeps them");
        QString again[2], other, otherListed, back;
        bool sameSheet = false;
        Then([&](QWidget *w) {
            auto *dlg = dynamic_cast<CSelectForm *>(w);
            ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            const FORMDATA *fd = dlg->GetSelectedSheet();
            sameSheet = fd && fd->productName == Doc()->Sheet.productName;
            again[0] = shown(dlg, 1816);
            again[1] = shown(dlg, 1817);
            // Another disc of the list, then this one again.
            for (int row = 0; row < dlg->m_list->count() && other.isEmpty(); ++row)
                if (!dlg->m_list->item(row)->text().startsWith(disc)) {
                    QTest::mouseClick(dlg->m_list->viewport(), Qt::LeftButton, {},
                                      dlg->m_list->visualItemRect(dlg->m_list->item(row)).center());
                    if (const FORMDATA *o = dlg->GetSelectedSheet(); o && o->GetCdCaliber() > 0) {
                        other = shown(dlg, 1816);
                        otherListed = QString::asprintf("%5.1f mm", o->GetCdCaliber());
                    }
                }
            pickDisc(dlg);
            back = shown(dlg, 1816);
            ClickButton(dlg, IDOK);
        });
        messages.answers.push_back(IDYES);
        Menu(CVeskPrintApp::ID_PAPER_SETUP);
        EXPECT_TRUE(sameSheet);
        EXPECT_EQ(again[0], QStringLiteral(" 20.0 mm"));
        EXPECT_EQ(again[1], QStringLiteral("118.0 mm"));
        ASSERT_FALSE(other.isEmpty()) << "no other disc listed";
        EXPECT_EQ(other, otherListed);
        EXPECT_EQ(back, QStringLiteral(" 20.0 mm"));
        expectDisc(1180, 200);
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    }
    {
        STEP("the disc on the page has the layout's diameters");
        app->fileDialogHook = nullptr;
        Then([&](QWidget *w) {
            ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            ClickBox(ui::FindControl<QAbstractButton>(w, 1627)); // 用紙枠の印刷: 実線
            ClickButton(w, IDOK);
        });
        Then(AcceptProposedName());
        ASSERT_NO_FATAL_FAILURE(PressCtrlP(app->MainFrame()));
        const QString pdf = QDir(savedIn).filePath(proposed);
        // At 254 dpi a pixel is 0.1 mm: the outline's and the hole's dark
        // pixels along the disc's middle row.
        pdftools::Run("pdftoppm", {"-png", "-r", "254", "-f", "1", "-l", "1", "-singlefile", pdf, tmp.filePath("disc")});
        const QImage page(tmp.filePath("disc.png"));
        ASSERT_FALSE(page.isNull());
        int bestRow = -1;
        std::vector<int> dark;
        for (int y = 0; y < page.height(); y += 2) {
            std::vector<int> row;
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    row.push_back(x);
            if (row.size() >= 4 && (bestRow < 0 || row.back() - row.front() > dark.back() - dark.front()))
                bestRow = y, dark = row;
        }
        ASSERT_GE(bestRow, 0);
        EXPECT_NEAR(dark.back() - dark.front(), 1180, 4); // the outline, 118 mm across
        const double middle = (dark.back() + dark.front()) / 2.0;
        EXPECT_NEAR(middle, (page.width() - 1) / 2.0, 3); // centred on the 120 mm sheet, as before
        std::vector<int> inner;
        for (int x : dark)
            if (std::abs(x - middle) < 400)
                inner.push_back(x);
        ASSERT_GE(inner.size(), 2u);
        EXPECT_NEAR(inner.back() - inner.front(), 200, 4); // the 20 mm hole
    }
}
