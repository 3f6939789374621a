// Printing a layout with merge records: a 12-label sheet to PDF read back
// with pdftotext and pdftoppm, start label and label selection, copy
// passes, banded against direct output, tiles, backgrounds in the bleed,
// and what the sheet drawing puts back.
#include "ViewFixture.h"

#include "../support/PdfTools.h"

#include "codeparts/LbFrameParts.h"
#include "codeparts/LbNumberingParts.h"
#include "document/HeaderFooter.h"
#include "parts/BanraiStampParts.h"
#include "parts/LbBackGround.h"
#include "parts/LbImageParts.h"
#include "platform/DcRaster.h"
#include "platform/DcRecording.h"
#include "platform/Font.h"
#include "view/ViewPrintJob.h"
#include "view/ViewServices.h"
#include "view/ViewSheetDraw.h"

#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <map>

namespace {

// A figure that writes the merge value of column 0 of the label being
// drawn, as a merge frame does, so the records can be read back.
class MergeTextPart : public CLbFigParts
{
public:
    void Draw(Dc *dc, DRAWOPTIONS *host) override
    {
        const int32_t request[3] = {0, 0, dc->IsPrinting() ? 1 : 0};
        int type = 0, extra = 0;
        const std::string *value = host ? host->GetFieldValue(request, type, extra) : nullptr;
        if (!value || value->empty())
            return;
        LOGFONT lf;
        lf.lfHeight = -50;
        std::strcpy(lf.lfFaceName, "IPAGothic");
        dc->SelectFont(Font::create(lf));
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextAlign(TA_LEFT | TA_TOP);
        dc->TextOut(-300, -60, *value);
    }
};

struct PrintJobTest : ViewFixture {
    QTemporaryDir dir;

    void Prepare(int records)
    {
        Open(0);
        for (auto &page : doc->FrontPages) {
            auto *part = new MergeTextPart;
            part->AddPoint({-400, -150});
            part->MoveHandle(nullptr, 4, 800, 300);
            page->AddPart(part);
        }
        for (int i = 0; i < records; ++i) {
            auto rec = doc->NewDataRecord(true);
            rec->SetCell(0, "REC" + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1));
            rec->check = 1;
            doc->Records.push_back(rec);
        }
        view->PrintFrame = 1;
    }
    QString Pdf(const char *name) { return dir.filePath(name); }
    // The text inside label n (2 columns of 6) of a page, in PDF points.
    QString LabelText(const QString &pdf, int page, int n)
    {
        const double mm = 72 / 25.4;
        const double x = (n % 2 == 0 ? 18.6 : 105.0) * mm, y = (21.5 + 42.3 * (n / 2)) * mm;
        return pdftools::Run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-r", "72", "-x",
                                 QString::number(int(x) + 1), "-y", QString::number(int(y) + 1), "-W",
                                 QString::number(int(86.4 * mm) - 2), "-H", QString::number(int(42.3 * mm) - 2), pdf,
                                 "-"})
            .trimmed();
    }
    int Pages(const QString &pdf) { return pdftools::Pages(pdf); }
    QImage Render(const QString &pdf, int page, int dpi)
    {
        const QString base = dir.filePath(QStringLiteral("page%1").arg(page));
        pdftools::Run("pdftoppm", {"-f", QString::number(page), "-l", QString::number(page), "-r", QString::number(dpi),
                         "-singlefile", "-png", pdf, base});
        return QImage(base + ".png");
    }
};

bool Dark(QRgb c)
{
    return qGray(c) < 128;
}

} // namespace

TEST_F(PrintJobTest, TwelveLabelsTenRecords)
{
    Prepare(10);
    PrintJobResult result;
    ASSERT_TRUE(PrintViewToPdf(*view, Pdf("a.pdf"), 1, &result)) << result.error.toStdString();
    EXPECT_EQ(result.pages, 1);
    EXPECT_EQ(Pages(Pdf("a.pdf")), 1);
    for (int n = 0; n < 12; ++n) {
        const QString expected = n < 10 ? QStringLiteral("REC%1").arg(n + 1, 2, 10, QLatin1Char('0')) : QString();
        EXPECT_EQ(LabelText(Pdf("a.pdf"), 1, n), expected) << n;
    }
    // Twelve frames: each label's top edge is drawn at its middle.
    const QImage img = Render(Pdf("a.pdf"), 1, 100);
    ASSERT_FALSE(img.isNull());
    const double px = 100 / 25.4;
    for (int n = 0; n < 12; ++n) {
        const int x = int(((n % 2 == 0 ? 18.6 : 105.0) + 43.2) * px);
        const int y = int((21.5 + 42.3 * (n / 2)) * px);
        bool edge = false;
        for (int dy = -2; dy <= 2; ++dy)
            edge = edge || Dark(img.pixel(x, y + dy));
        EXPECT_TRUE(edge) << "frame of label " << n;
    }
    // The document's switches are as they were.
    EXPECT_EQ(doc->StartLabel, -1);
    EXPECT_EQ(doc->LabelSelection, 0);
}

TEST_F(PrintJobTest, StartLabelAndSelection)
{
    Prepare(10);
    doc->StartLabel = 3;
    doc->LabelSelection = 1;
    doc->PrintMarks.assign(12, 1);
    doc->PrintMarks[5] = 0;
    const std::vector<uint32_t> marks = doc->PrintMarks;
    PrintJobResult result;
    ASSERT_TRUE(PrintViewToPdf(*view, Pdf("b.pdf"), 1, &result));
    // 11 marked slots, 8 of them from the start label: two pages.
    ASSERT_EQ(Pages(Pdf("b.pdf")), 2);
    const char *page1[12] = {"", "", "", "REC01", "REC02", "", "REC03", "REC04", "REC05", "REC06", "REC07", "REC08"};
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ(LabelText(Pdf("b.pdf"), 1, n), QString::fromLatin1(page1[n])) << n;
    EXPECT_EQ(LabelText(Pdf("b.pdf"), 2, 0), "REC09");
    EXPECT_EQ(LabelText(Pdf("b.pdf"), 2, 1), "REC10");
    EXPECT_EQ(LabelText(Pdf("b.pdf"), 2, 2), "");
    // The unprinted label has no frame either (its right edge touches no
    // other label); the one above it has.
    const QImage img = Render(Pdf("b.pdf"), 1, 100);
    const double px = 100 / 25.4;
    auto rightEdge = [&](int row) {
        bool dark = false;
        for (int dx = -2; dx <= 2; ++dx)
            dark = dark || Dark(img.pixel(int(191.4 * px) + dx, int((21.5 + 42.3 * row + 21.0) * px)));
        return dark;
    };
    EXPECT_FALSE(rightEdge(2));
    EXPECT_TRUE(rightEdge(1));
    EXPECT_EQ(doc->PrintMarks, marks);
    EXPECT_EQ(doc->StartLabel, 3);
}

TEST_F(PrintJobTest, CopyPassesRepeatThePages)
{
    Prepare(20); // two pages
    PrintJobResult result;
    ASSERT_TRUE(PrintViewToPdf(*view, Pdf("c.pdf"), 3, &result));
    ASSERT_EQ(Pages(Pdf("c.pdf")), 6);
    for (int page : {1, 3, 5}) {
        EXPECT_EQ(LabelText(Pdf("c.pdf"), page, 0), "REC01") << page;
        EXPECT_EQ(LabelText(Pdf("c.pdf"), page + 1, 0), "REC13") << page;
    }
}

TEST_F(PrintJobTest, NumberingAcrossCopies)
{
    Prepare(12);
    doc->ContinuousNumbering = 1;
    for (int continueOnCopies : {1, 0}) {
        doc->ContinueOnCopies = continueOnCopies;
        std::vector<int> bases;
        view->CopyPasses = 2;
        CPrintInfo info;
        RasterDc dc(10, 10);
        dc.SetPrinting(true);
        view->OnBeginPrinting(dc, info);
        EXPECT_EQ(info.maxPage, 2);
        for (info.currentPage = 1;; ++info.currentPage) {
            view->OnPreparePrintPage(info);
            if (!info.continuePrinting)
                break;
            bases.push_back(view->PrintCounters.NumberBase);
            view->PrintCounters.NumberBase += 12; // one sheet numbered
        }
        view->OnEndPrinting(dc, info);
        EXPECT_EQ(bases, (continueOnCopies ? std::vector<int>{0, 12} : std::vector<int>{0, 0}));
    }
}

// Every label of a sheet carries a numbering part from 7 by 5: the design
// view's host numbers the labels one after another on the screen's sheet
// view and on paper.
TEST_F(PrintJobTest, NumberingPartsCountOnAcrossTheLabels)
{
    Prepare(0);
    doc->ContinuousNumbering = 1;
    for (auto &page : doc->FrontPages)
        page->AddPart(sample::Numbering(140));
    auto expected = [](int label) { return QStringLiteral("No.%1").arg(7 + 5 * label, 3, 10, QLatin1Char('0')); };

    view->ToggleSheetView();
    RecordingDc screen(2000, 3000, 96, false);
    view->OnPrepareDC(screen);
    view->OnDraw(screen);
    QString shown;
    for (const DcOp &op : screen.ops)
        if (op.kind == DcOp::Text)
            shown += op.text;
    QString all;
    for (int n = 0; n < 12; ++n)
        all += expected(n);
    EXPECT_EQ(shown.toStdString(), all.toStdString());

    ASSERT_TRUE(PrintViewToPdf(*view, Pdf("n.pdf"), 1));
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ(LabelText(Pdf("n.pdf"), 1, n).toStdString(), expected(n).toStdString()) << n;
}

TEST_F(PrintJobTest, MissingPictureIsReported)
{
    Prepare(2);
    auto *image = new CLbImageParts(CRectD(-100, -100, 100, 100));
    doc->FrontPages[1]->AddPart(image);
    PrintJobResult result;
    ASSERT_TRUE(PrintViewToPdf(*view, Pdf("d.pdf"), 1, &result));
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0].label, 1);
    EXPECT_EQ(result.problems[0].what, "picture");
    EXPECT_TRUE(PrintProblemsText(result.problems).contains(QStringLiteral("ラベル 2")));
}

// A merge frame too small for its JAN-13 code prints the record's digits
// in place of the bars, and a QR code sticking out of its label is cut by
// the label's edge: both labels are named when the job ends, as a code that
// could not be made is.
TEST_F(PrintJobTest, CodesPrintedAsDigitsOrCutByTheLabelAreReported)
{
    Prepare(3);
    doc->ColumnTypes[1] = CLbFrameParts::kFirstBarcode + 1; // JAN-13
    for (const auto &rec : doc->Records)
        rec->SetCell(1, "490123456789");
    auto *frame = new CLbFrameParts;
    frame->SetRectPoints({-100, 50}, {0, 100});
    frame->m_nColumn = 1;
    doc->FrontPages[0]->AddPart(frame);
    const CPointD label = doc->GetLabelSize(doc->FrontPages[1].get());
    doc->FrontPages[1]->AddPart(sample::QrCode("https://example.jp/vesk/cut", {label.x / 2 - 100, -100}, 250));
    // A code whole inside its label is no problem.
    doc->FrontPages[2]->AddPart(sample::QrCode("https://example.jp/vesk/whole", {-125, -125}, 250));
    PrintJobResult result;
    ASSERT_TRUE(PrintViewToPdf(*view, Pdf("codes.pdf"), 1, &result)) << result.error.toStdString();
    ASSERT_EQ(result.problems.size(), 2u);
    EXPECT_EQ(result.problems[0].label, 0);
    EXPECT_EQ(result.problems[0].what, "symbol");
    EXPECT_EQ(result.problems[1].label, 1);
    EXPECT_EQ(result.problems[1].what, "outside");
    const QString text = PrintProblemsText(result.problems);
    EXPECT_TRUE(text.contains(QStringLiteral("ラベル 1: バーコードまたはQRコードを作成できません"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ラベル 2: コードがラベルの形からはみ出しています"))) << text.toStdString();
}

TEST_F(PrintJobTest, ScreenDrawingPutsTheSelectionBackOnAnException)
{
    Prepare(0);
    doc->LabelSelection = 1;
    doc->StartLabel = 4;
    doc->PrintMarks.assign(12, 0);
    std::vector<std::unique_ptr<CLbPage>> rest; // too few pages
    for (size_t i = 1; i < doc->FrontPages.size(); ++i)
        rest.push_back(std::move(doc->FrontPages[i]));
    doc->FrontPages.resize(1);
    RasterDc dc(100, 100);
    ViewSheetDraw drawing(*view);
    EXPECT_THROW(doc->DrawSheet(1, dc, &view->Host, &drawing, doc->FrontPages, false), std::invalid_argument);
    EXPECT_EQ(doc->LabelSelection, 1);
    EXPECT_EQ(doc->StartLabel, 4);
    EXPECT_EQ(doc->PrintMarks, std::vector<uint32_t>(12, 0));
    for (auto &page : rest)
        doc->FrontPages.push_back(std::move(page));
}

namespace {

// A one-label A4 sheet with parts spread over it, drawn as a printer at
// 300 dpi would get it, directly or through bands.
QImage DrawOnPrinter(CVeskView &view, CVeskDoc &doc, bool direct)
{
    RasterDc dc(2480, 3508, 300, 300);
    dc.SetPrinting(true);
    view.OnPrepareDC(dc);
    ViewSheetDraw drawing(view);
    drawing.m_options.direct = direct;
    doc.DrawSheet(1, dc, &view.Host, &drawing, doc.FrontPages, false);
    dc.End();
    return dc.Image().copy();
}

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 64 && std::abs(qGreen(a) - qGreen(b)) < 64 &&
           std::abs(qBlue(a) - qBlue(b)) < 64;
}

} // namespace

TEST_F(PrintJobTest, BandedMatchesDirectWithinAPixel)
{
    Open(0);
    doc->ChangePaper(FORMDATA(), 1, 1, false);
    ASSERT_EQ(doc->Sheet.layoutKind, 0);
    CLbPage &page = *doc->FrontPages[0];
    // Parts over the whole sheet, so they cross the band edges.
    for (int i = 0; i < 40; ++i) {
        const double x = -1000 + (i % 5) * 400, y = -1400 + (i / 5) * 350;
        page.AddPart(sample::Figure(i % 3, x, y, x + 300, y + 280, RGB(40 * (i % 6), 120, 200)));
        page.AddPart(sample::Line(x, y + 300, x + 350, y - 20));
    }
    view->CurPage = &page;
    EXPECT_GT(CVeskDoc::BandCount(2480, 3508, 3), 1);
    const QImage direct = DrawOnPrinter(*view, *doc, true);
    const QImage banded = DrawOnPrinter(*view, *doc, false);
    ASSERT_EQ(direct.size(), banded.size());
    int64_t differing = 0, unmatched = 0, inked = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x) {
            const QRgb a = direct.pixel(x, y);
            inked += qGray(a) < 250 ? 1 : 0;
            if (Near(a, banded.pixel(x, y)))
                continue;
            ++differing;
            // An edge one pixel over: the colour is found next door, in
            // one picture or the other.
            auto nearby = [&](const QImage &img, QRgb c) {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < img.width() && ny < img.height() && Near(c, img.pixel(nx, ny)))
                            return true;
                    }
                return false;
            };
            if (!nearby(banded, a) && !nearby(direct, banded.pixel(x, y)))
                ++unmatched;
        }
    EXPECT_GT(inked, 100000);
    EXPECT_EQ(unmatched, 0) << differing << " pixels differ";
}

TEST_F(PrintJobTest, TilesPrintInOrder)
{
    Open(0);
    doc->ChangePaper(FORMDATA(), 1, 1, false);
    view->CurPage = doc->FrontPages[0].get();
    TilePrintSettings &tiles = ViewServices::Get().TileSettings();
    const TilePrintSettings saved = tiles;
    tiles = TilePrintSettings();
    tiles.on = true;
    tiles.columns = 2;
    tiles.rows = 3;
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 3; ++r)
            tiles.cells[size_t(c * 6 + r)] = 1;
    tiles.cells[size_t(1 * 6 + 1)] = 0; // the middle right tile is left out
    EXPECT_EQ(view->PageCount(), 5);
    OutputMetrics metrics;
    metrics.valid = true;
    metrics.width = 2000;
    metrics.height = 2870;
    const std::pair<int, int> order[5] = {{0, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 2}};
    IntRect previous;
    for (int page = 1; page <= 5; ++page) {
        IntSize ext{254, 254};
        IntPoint origin;
        // Banded output scales in the bands: the page only chooses the tile.
        EXPECT_FALSE(doc->ApplyTiledPrintTransform(ext, origin, true, tiles, metrics, false, &page));
        EXPECT_EQ(tiles.column, order[page - 1].first) << page;
        EXPECT_EQ(tiles.row, order[page - 1].second) << page;
        IntRect r;
        ASSERT_TRUE(doc->GetTileRect(tiles, r));
        if (page > 1) { // each piece lies right of or below the one before
            EXPECT_TRUE(r.top > previous.top || (r.top == previous.top && r.left > previous.left)) << page;
        }
        previous = r;
    }
    // With direct output the transform scales the page by the tile factor.
    int first = 1;
    IntSize ext{254, 254};
    IntPoint origin;
    EXPECT_TRUE(doc->ApplyTiledPrintTransform(ext, origin, true, tiles, metrics, true, &first));
    EXPECT_LT(ext.cx, 254); // two tiles across: the sheet is drawn larger
    tiles = saved;
}

TEST_F(PrintJobTest, BackgroundsBleedInTheLabelsShape)
{
    // Elliptic labels with a red background in a blue frame ring, printed
    // with a bleed margin of 3 mm.
    Open(0);
    for (FORMDATA_FIXED &b : doc->Sheet.front.fixed)
        b.shape = SHAPE_ELLIPSE;
    auto *bg = new CLbBackGround;
    bg->SetRect(CRectD(-432, -211.5, 432, 211.5));
    bg->m_fill.SetColor(RGB(255, 0, 0));
    bg->m_bFrameOn = 1;
    bg->m_frame.SetWidth(15);
    bg->m_frame.SetColor(RGB(0, 0, 255));
    doc->FrontPages[0]->SetBackground(bg);
    view->CurPage = doc->FrontPages[0].get();
    view->PrintFrame = 0;
    view->PrintOverlap = 1;
    PrintJobResult result;
    ASSERT_TRUE(PrintViewToPdf(*view, Pdf("bleed.pdf"), 1, &result)) << result.error.toStdString();
    const QImage img = Render(Pdf("bleed.pdf"), 1, 200);
    ASSERT_FALSE(img.isNull());
    // Label 0 is an ellipse of 43.2 x 21.15 mm half-axes about (61.8, 42.65)
    // mm; its ring lies 1.7 to 3.2 mm outside, cut at 3 mm.
    const double px = 200 / 25.4, cx = 61.8, cy = 42.65, a = 43.2, b = 21.15;
    auto at = [&](double xMm, double yMm) { return img.pixel(int(xMm * px), int(yMm * px)) & 0xFFFFFF; };
    const double diagonal = std::sqrt(0.5);
    struct Probe {
        const char *where;
        double x, y;
        uint32_t colour;
    } probes[] = {
        {"inside", cx - a + 5, cy, 0xFF0000},
        {"1 mm out at the left", cx - a - 1, cy, 0xFF0000},
        {"in the ring at the left", cx - a - 2.4, cy, 0x0000FF},
        {"in the ring on the diagonal", cx - (a + 2.4) * diagonal, cy - (b + 2.4) * diagonal, 0x0000FF},
        {"beyond the bleed at the left", cx - a - 4, cy, 0xFFFFFF},
        {"the corner of the label's box", cx - a + 1, cy - b + 1, 0xFFFFFF},
    };
    for (const Probe &p : probes) {
        const uint32_t c = at(p.x, p.y);
        EXPECT_TRUE(std::abs(qRed(c) - qRed(p.colour)) < 40 && std::abs(qGreen(c) - qGreen(p.colour)) < 40 &&
                    std::abs(qBlue(c) - qBlue(p.colour)) < 40)
            << p.where << ": " << std::hex << c;
    }
}

TEST_F(PrintJobTest, TilesPrintOnlyTheirPiece)
{
    // A red sheet in 2 x 2 tiles: each page shows its quarter enlarged and
    // nothing of the next quarter in the page's margins.
    Open(0);
    doc->ChangePaper(FORMDATA(), 1, 1, false);
    auto *bg = new CLbBackGround;
    bg->SetRect(CRectD(-1050, -1485, 1050, 1485));
    bg->m_fill.SetColor(RGB(255, 0, 0));
    doc->FrontPages[0]->SetBackground(bg);
    view->CurPage = doc->FrontPages[0].get();
    view->PrintFrame = 0;
    view->PrintTonbo = 0;
    TilePrintSettings &tiles = ViewServices::Get().TileSettings();
    const TilePrintSettings saved = tiles;
    tiles = TilePrintSettings();
    tiles.on = true;
    tiles.columns = tiles.rows = 2;
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r)
            tiles.cells[size_t(c * 6 + r)] = 1;
    PrintJobResult result;
    const bool printed = PrintViewToPdf(*view, Pdf("tiles.pdf"), 1, &result);
    tiles = saved;
    ASSERT_TRUE(printed) << result.error.toStdString();
    ASSERT_EQ(Pages(Pdf("tiles.pdf")), 4);
    const double px = 100 / 25.4;
    // The piece fills the page but for 9 mm all round.
    struct Probe {
        int page;
        double x, y;
        bool red;
    } probes[] = {
        {1, 105, 148, true}, {1, 206, 148, false}, {1, 105, 294, false}, {1, 4, 148, false},
        {4, 105, 148, true}, {4, 4, 148, false},   {4, 105, 4, false},   {4, 206, 148, false},
    };
    std::map<int, QImage> pages;
    for (const Probe &p : probes) {
        if (!pages.count(p.page))
            pages[p.page] = Render(Pdf("tiles.pdf"), p.page, 100);
        const QImage &img = pages[p.page];
        ASSERT_FALSE(img.isNull());
        const QRgb c = img.pixel(int(p.x * px), int(p.y * px));
        EXPECT_EQ(qRed(c) > 200 && qGreen(c) < 60, p.red) << p.page << " " << p.x << "," << p.y << std::hex << " " << c;
    }
}

// The shipped snowflake drawn at a fraction of its pixels, as an image part
// and as the page's background: every pixel of it on the screen is its
// blue, the label's white or a blend of the two, never a black speck where
// the reduced picture and its mask took different pixels of the picture
// (its clear pixels are black).
TEST_F(PrintJobTest, ATransparentPictureDrawnSmallShowsNoBlackSpecks)
{
    const QString yuki = QStringLiteral(VESK_SOURCE_DIR "/data/illust/kisetsu/fuyu/yuki.png");
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "background" : "image part");
        if (view) {
            delete view;
            delete doc;
            view = nullptr;
        }
        Open(0);
        CLbPage &page = *doc->FrontPages[0];
        view->CurPage = &page;
        const CRectD box(-120, -120, 120, 120);
        if (background) {
            auto *bg = new CLbBackGround;
            ASSERT_TRUE(bg->LoadImageFile(yuki));
            bg->SetRect(box);
            page.SetBackground(bg);
        } else {
            auto *snow = new CLbImageParts(box);
            ASSERT_TRUE(snow->LoadImageFile(yuki));
            page.AddPart(snow);
        }
        for (double zoom : {8.0, 15.0, 30.0, 60.0}) {
            SCOPED_TRACE(zoom);
            view->ZoomPercent = zoom;
            view->ZoomMode = 0;
            view->UpdateScrollForZoom(nullptr);
            view->InvalidateRect(nullptr, true);
            view->UpdateWindow();
            const QImage &shown = view->Mirror().Image();
            const IntPoint a = view->LPtoDP({int(box.left), int(box.top)});
            const IntPoint b = view->LPtoDP({int(box.right), int(box.bottom)});
            int darkest = 255, pixels = 0;
            for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y)
                for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x)
                    if (shown.rect().contains(x, y)) {
                        darkest = std::min(darkest, qRed(shown.pixel(x, y)));
                        ++pixels;
                    }
            EXPECT_GT(pixels, 50);
            // The snowflake's red is 70; the label's 255.
            EXPECT_GT(darkest, 45);
        }
    }
}

TEST_F(PrintJobTest, ATransparentIllustrationOverAPictureBackgroundShowsTheBackground)
{
    // The shipped sunset as the background of a label and of an A4 sheet,
    // the shipped snowflake (an RGBA picture whose clear pixels are black)
    // over it as an image part and as a stamp: on the screen and in print
    // its clear corner shows the sunset, as the bare label does.
    const QString data = QStringLiteral(VESK_SOURCE_DIR "/data/illust");
    struct Layout {
        const char *what;
        bool a4;
        double cx, cy; // the label's centre on the page, mm
    } layouts[] = {{"label", false, 61.8, 42.65}, {"A4", true, 105, 148.5}};
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.what);
        if (view) {
            delete view;
            delete doc;
            view = nullptr;
        }
        Open(0);
        if (l.a4) {
            doc->ChangePaper(FORMDATA(), 1, 1, false);
            view->OnInitialUpdate();
        }
        view->PrintFrame = 0;
        CLbPage &page = *doc->FrontPages[0];
        view->CurPage = &page;
        const CPointD size = doc->GetLabelSize(&page);
        auto *bg = new CLbBackGround;
        ASSERT_TRUE(bg->LoadImageFile(data + "/haikei/yuuhi.png"));
        bg->SetRect(CRectD(-size.x / 2, -size.y / 2, size.x / 2, size.y / 2));
        page.SetBackground(bg);
        // The probe lies 14 mm up and left of the centre, in the
        // snowflake's clear corner.
        const double px = 100 / 25.4;
        auto printed = [&](const char *name) {
            PrintJobResult result;
            EXPECT_TRUE(PrintViewToPdf(*view, Pdf(name), 1, &result)) << result.error.toStdString();
            const QImage img = Render(Pdf(name), 1, 100);
            return img.isNull() ? QRgb(0) : img.pixel(int((l.cx - 14) * px), int((l.cy - 14) * px));
        };
        auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 40;
        };
        view->InvalidateRect(nullptr, true);
        const QRgb bareScreen = PixelAt(-140, -140);
        const QRgb barePrint = printed("bare.pdf");
        ASSERT_TRUE(qRed(bareScreen) > 100 && qRed(barePrint) > 100) << std::hex << bareScreen << " " << barePrint;

        for (bool stamp : {false, true}) {
            SCOPED_TRACE(stamp ? "stamp" : "image part");
            auto picture = std::make_unique<CLbImageParts>(CRectD(-150, -150, 150, 150));
            ASSERT_TRUE(picture->LoadImageFile(data + "/kisetsu/fuyu/yuki.png"));
            CLbParts *part = picture.get();
            if (stamp) {
                // The stamp tool commits a group of pictures, one per click.
                CBanraiStampParts tool;
                tool.SetSource(picture.release());
                tool.AddPoint({0, 0});
                part = tool.Clone(0);
            } else {
                picture.release();
            }
            page.AddPart(part);
            view->InvalidateRect(nullptr, true);
            const QRgb screen = PixelAt(-140, -140);
            EXPECT_TRUE(near(screen, bareScreen)) << std::hex << screen << " where the bare label shows " << bareScreen;
            const QRgb print = printed(stamp ? "stamp.pdf" : "image.pdf");
            EXPECT_TRUE(near(print, barePrint)) << std::hex << print << " where the bare label prints " << barePrint;
            page.RemovePart(part, true);
        }
    }
}

// The page a job puts on its paper, and the printable area as the sheet
// drawing sees it from the sheet's corner, the sheet lying centred on the
// paper: the disc tray's smaller page, paper of the sheet's size with
// margins, and a turned sheet on upright paper.
TEST(JobPage, IsThePaperWithThePrintableAreaSeenFromTheCentredSheet)
{
    struct Case {
        const char *what;
        printing::PaperInfo paper;
        double sheetW, sheetH;
        double pageW, pageH;
        int offsetX, offsetY, width, height;
    } cases[] = {
        {"a disc on the disc tray's page", {"CD5Inch", 1161, 1161, 0, 0, 0, 0}, 1200, 1200, 1161, 1161, 20, 20, 1161,
         1161},
        {"A4 with margins", {"A4", 2100, 2970, 35, 148, 123, 71}, 2100, 2970, 2100, 2970, 35, 148, 1942, 2751},
        {"turned A4 on upright A4", {"A4", 2100, 2970, 35, 148, 123, 71}, 2970, 2100, 2970, 2100, 71, 35, 2751, 1942},
        {"a postcard on A4", {"A4", 2100, 2970, 35, 148, 123, 71}, 1000, 1480, 2100, 2970, -515, -597, 1942, 2751},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const JobPage page = JobPageOn(c.paper, c.sheetW, c.sheetH);
        EXPECT_EQ(page.width, c.pageW);
        EXPECT_EQ(page.height, c.pageH);
        ASSERT_TRUE(page.printable.valid);
        EXPECT_EQ(page.printable.offsetX, c.offsetX);
        EXPECT_EQ(page.printable.offsetY, c.offsetY);
        EXPECT_EQ(page.printable.width, c.width);
        EXPECT_EQ(page.printable.height, c.height);
    }
}
