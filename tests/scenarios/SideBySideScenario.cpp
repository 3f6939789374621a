// The same layouts seen three ways: the design view at 100 %, the print
// preview at full size and the print into a PDF file, rasterised. All three
// are brought to one grid of 1 mm cells and compared label by label: the
// ink each label holds, and the difference of the pictures over 2 mm
// blocks. A merged sheet shows each label's own record everywhere, from the
// label view as from the sheet view; soft shadows, faces and the header and
// footer come out alike on screen, in the preview and on paper.
#include "Scenario.h"

#include "../support/PdfTools.h"
#include "../support/SampleLayout.h"
#include "../support/Sjis.h"

#include "app/MainFrame.h"
#include "app/ToolBars.h"
#include "codeparts/LbFrameParts.h"
#include "platform/print/Printers.h"
#include "platform/ui/CommandIds.h"
#include "print/PreviewView.h"
#include "print/PrintDlg.h"
#include "view/SelectLblDlg.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr unsigned kZoom100 = 32927, kLabelSwitch = 32957;
constexpr unsigned kZoomIn = 32859, kNextPage = 32856, kClosePreview = 32855;
constexpr double kCell = 10;      // the common grid: 1 mm cells
constexpr double kInset = 15;     // label edges (frames, outlines) left out
// What two pictures of one label may differ by. Screen, preview and print
// rasterise at 96 dpi each, but each with its own hinting, anti-aliasing and
// text layout (a merge frame fits its text at the device's resolution):
// pictures that agree were seen to differ by up to 64 grey levels in a 2 mm
// block along large text, 4.2 in the mean over a label and 6 % in ink. A
// wrong record differs by 110 and more in a block.
struct Tolerance {
    double block; // grey levels, the largest 2 mm block
    double mean;  // grey levels, the mean over the label
    double ink;   // the label's ink, relative
};
constexpr Tolerance kTextTolerance{80, 6, 0.15};
// Figures drawn with pens of 0.2 to 2 mm: the screen gives a pen whole
// pixels (a 1 mm pen 4 or 5 of them, where the PDF's rasteriser shades 3.8)
// and places a shadow's offset on whole pixels, so outlines that agree lie
// up to a pixel apart: seen up to 12.8 in the mean and 17 % in ink, the
// shadow's strength and reach being the same. A shadow of another strength
// or softness (up to 28 in the mean and 64 % in ink) still exceeds this in
// 45 to 62 of the 128 labels of each row.
constexpr Tolerance kPenTolerance{80, 14, 0.20};

// A picture of (part of) the sheet: pixel = origin + units from the sheet's
// top-left corner × scale.
struct Picture {
    QImage image;
    QPointF origin;
    double scale = 96 / 254.0;
};

// The mean grey of 1 mm cells over a box (units from the sheet's top-left).
struct Cells {
    int cols = 0, rows = 0;
    std::vector<double> grey;
    double At(int c, int r) const { return grey[size_t(r * cols + c)]; }
    double Ink() const // mm² of black
    {
        double ink = 0;
        for (double g : grey)
            ink += (255 - g) / 255;
        return ink;
    }
};

// With a cut, greys at or above it count as paper.
Cells Sample(const Picture &p, const QRectF &box, int cut = 256)
{
    Cells out;
    out.cols = std::max(1, int(box.width() / kCell));
    out.rows = std::max(1, int(box.height() / kCell));
    const QImage img = p.image.convertToFormat(QImage::Format_RGB32);
    for (int r = 0; r < out.rows; ++r)
        for (int c = 0; c < out.cols; ++c) {
            const double x0 = p.origin.x() + (box.left() + c * kCell) * p.scale;
            const double y0 = p.origin.y() + (box.top() + r * kCell) * p.scale;
            const double x1 = x0 + kCell * p.scale, y1 = y0 + kCell * p.scale;
            double sum = 0;
            int n = 0;
            for (int y = int(std::ceil(y0 - 0.5)); y + 0.5 < y1; ++y)
                for (int x = int(std::ceil(x0 - 0.5)); x + 0.5 < x1; ++x) {
                    const bool inside = x >= 0 && y >= 0 && x < img.width() && y < img.height();
                    const int g = inside ? qGray(img.pixel(x, y)) : 255;
                    sum += g >= cut ? 255 : g;
                    ++n;
                }
            out.grey.push_back(n ? sum / n : 255);
        }
    return out;
}

// How two pictures of one box differ.
struct Difference {
    double inkA = 0, inkB = 0, mean = 0, block = 0;
    bool Within(const Tolerance &t) const
    {
        const bool bothBlank = inkA < 1 && inkB < 1;
        const bool inkAgrees = std::abs(inkA - inkB) <= std::max(2.0, t.ink * std::max(inkA, inkB));
        return bothBlank || ((inkA >= 1) == (inkB >= 1) && inkAgrees && mean <= t.mean && block <= t.block);
    }
};

Difference Compare(const Cells &a, const Cells &b)
{
    Difference d;
    d.inkA = a.Ink();
    d.inkB = b.Ink();
    double sum = 0;
    for (size_t i = 0; i < a.grey.size(); ++i)
        sum += std::abs(a.grey[i] - b.grey[i]);
    d.mean = sum / std::max<size_t>(1, a.grey.size());
    for (int r = 0; r + 1 < a.rows; r += 2)
        for (int c = 0; c + 1 < a.cols; c += 2) {
            double da = 0, db = 0;
            for (int i = 0; i < 4; ++i) {
                da += a.At(c + i % 2, r + i / 2);
                db += b.At(c + i % 2, r + i / 2);
            }
            d.block = std::max(d.block, std::abs(da - db) / 4);
        }
    return d;
}

std::string Describe(const Difference &d)
{
    char text[160];
    std::snprintf(text, sizeof text, "ink %.1f / %.1f mm², mean %.1f, block %.1f", d.inkA, d.inkB, d.mean, d.block);
    return text;
}

// --- the documents -------------------------------------------------------------

// A sheet of cols × rows labels of w × h (units) on A4, leaving a band of
// 25 mm at the top and the bottom for a header and a footer.
FORMDATA GridSheet(int cols, int rows, double w, double h)
{
    FORMDATA fd;
    fd.productName = "grid";
    fd.layoutKind = 1;
    fd.width = 2100;
    fd.height = 2970;
    FORMDATA_FIXED block;
    block.labelWidth = w;
    block.labelHeight = h;
    block.shape = SHAPE_RECT;
    const double left = (2100 - cols * w) / 2, top = (2970 - rows * h) / 2;
    for (int c = 0; c < cols; ++c)
        block.columns.push_back(left + c * w);
    for (int r = 0; r < rows; ++r)
        block.rows.push_back(top + r * h);
    fd.front.fixed.push_back(block);
    fd.back = fd.front;
    return fd;
}

// Twelve labels with one merge frame on every label, 20 records whose
// numbers are large and all different: the first sheet shows records 1 to
// 12, the second 13 to 20.
void MergedSheet(CVeskDoc &doc)
{
    doc.ChangePaper(sample::TwelveLabelSheet(), 1, 1, false);
    for (auto &page : doc.FrontPages) {
        auto *frame = new CLbFrameParts;
        frame->SetRectPoints({-380, -120}, {380, 120});
        frame->m_nColumn = 0;
        frame->m_dMaxFontSize = 400;
        page->AddPart(frame);
    }
    doc.ContinuousMerge = 1;
    for (int i = 0; i < 20; ++i) {
        auto r = doc.NewDataRecord(true);
        r->SetCell(0, std::to_string(1000 + i * 1111 % 9000) + (i % 2 ? "WM" : "il"));
        doc.Records.push_back(r);
    }
}

// Every figure kind, a row each, at pens of 0.2, 0.5, 1 and 2 mm, each
// filled and unfilled, all with a soft grey shadow of the given ぼかし.
void Shadows(CVeskDoc &doc, int vignette)
{
    doc.ChangePaper(GridSheet(8, 8, 250, 300), 1, 0, false);
    const double pens[] = {2, 5, 10, 20};
    struct Kind {
        int kind, vertices, star;
    } kinds[] = {{CLbFigParts::RECTANGLE, 0, 0}, {CLbFigParts::ROUND_RECT, 0, 0}, {CLbFigParts::POLYGON, 6, 0},
                 {CLbFigParts::POLYGON, 5, 1},   {CLbFigParts::ELLIPSE, 0, 0},    {CLbFigParts::PIE, 0, 0},
                 {CLbFigParts::CHORD, 0, 0},     {CLbFigParts::ARC, 0, 0}};
    for (int n = 0; n < 64; ++n) {
        const Kind &k = kinds[n / 8];
        const int col = n % 8;
        auto *fig = sample::Figure(k.kind, -80, -90, 60, 70, RGB(250, 210, 120));
        SHAPEPARAM shape = fig->GetShape();
        if (k.vertices) {
            shape.nVertexCount = k.vertices;
            shape.nStar = k.star;
            shape.dStarRatio = 0.5;
        }
        fig->SetShape(shape);
        VectorLook &look = fig->Look();
        look.pen = {1, pens[col % 4], RGB(20, 20, 20)};
        look.fill.nFillMode = col < 4 ? 1 : 0;
        look.shadowFill.nFillMode = 1;
        look.shadowFill.crFace = RGB(90, 90, 90);
        EXPECT_TRUE(fig->SetShadow(1, 15, 15, vignette, 0));
        doc.FrontPages[size_t(n)]->AddPart(fig);
    }
}

// The same words in a Japanese face, in a CFF Japanese face, in a Latin
// face and in a face this computer lacks, one label each.
void Faces(CVeskDoc &doc)
{
    doc.ChangePaper(sample::TwelveLabelSheet(), 1, 0, false);
    const char *faces[] = {"ＭＳ 明朝", "Noto Sans CJK JP", "DejaVu Sans", "NoSuchFace Pro W9"};
    for (int i = 0; i < 4; ++i)
        doc.FrontPages[size_t(i)]->AddPart(
            sample::Text(Sjis("宛名ラベル Label 123"), CRectD(-400, -150, 400, 150), 140, Sjis(faces[i])));
}

// A header and a footer in the face given, each with Japanese and Latin
// characters, over a sheet whose labels hold a figure each.
void HeaderAndFooter(CVeskDoc &doc, const char *face)
{
    doc.ChangePaper(GridSheet(2, 4, 800, 500), 1, 0, false);
    for (auto &page : doc.FrontPages)
        page->AddPart(sample::Figure(CLbFigParts::ELLIPSE, -200, -120, 200, 120, RGB(150, 200, 250)));
    doc.HeaderPosition = 2;
    doc.HeaderText = Sjis("ヘッダ Header 見出し");
    doc.FooterPosition = 2;
    doc.FooterText = Sjis("フッタ Footer 12");
    doc.HeaderFontFace = Sjis(face);
    doc.HeaderFontSize = 240;
}

struct Row {
    std::string name; // the test's name
    bool sheetView;
    std::function<void(CVeskDoc &)> build;
    int sheets = 1;     // sheets compared (preview and print)
    bool bands = false; // the header and footer bands are compared too
    // The design view marks merge frames with a cross and the column's
    // letter in mid grey: only darker ink is compared.
    int cut = 256;
    Tolerance tolerance = kTextTolerance;
};

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

const std::vector<Row> &Rows()
{
    static const std::vector<Row> rows = [] {
        std::vector<Row> r = {
            {"MergedSheetInLabelView", false, MergedSheet, 2, false, 128},
            {"MergedSheetInSheetView", true, MergedSheet, 2, false, 128},
        };
        for (int v : {1, 2, 3, 5, 10})
            r.push_back({"SoftShadowsBlur" + std::to_string(v), true, [v](CVeskDoc &doc) { Shadows(doc, v); }, 1,
                         false, 256, kPenTolerance});
        r.push_back({"Faces", true, Faces});
        r.push_back({"HeaderAndFooterInAJapaneseFace", true,
                     [](CVeskDoc &doc) { HeaderAndFooter(doc, "ＭＳ ゴシック"); }, 1, true});
        r.push_back({"HeaderAndFooterInALatinFace", true,
                     [](CVeskDoc &doc) { HeaderAndFooter(doc, "DejaVu Sans"); }, 1, true});
        return r;
    }();
    return rows;
}

struct SideBySide : Scenario, ::testing::WithParamInterface<Row> {
    void TearDown() override
    {
        Scenario::TearDown();
        printing::UseServer(QString());
    }

    // The layout the row builds, saved and opened through the open command.
    void OpenDocument(const QString &name, const std::function<void(CVeskDoc &)> &build)
    {
        OpenBuiltLayout(name, build);
    }

    static void ClickButton(QWidget *dialog, unsigned id)
    {
        auto *button = ui::FindControl<QAbstractButton>(dialog, id);
        ASSERT_NE(button, nullptr) << "no button " << id;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << "button " << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Boxes compared: the labels of the front, and with bands the strips
    // above and below them, less their edges.
    std::vector<QRectF> Boxes(bool bands)
    {
        std::vector<QRectF> boxes;
        const FORMDATA &sheet = Doc()->Sheet;
        double top = sheet.height, bottom = 0;
        for (int n = 0; n < Doc()->LabelCount(); ++n) {
            CRectD r;
            if (!sheet.GetLabelRect(r, true, n, nullptr))
                continue;
            top = std::min(top, r.top);
            bottom = std::max(bottom, r.bottom);
            boxes.emplace_back(QPointF(r.left + kInset, r.top + kInset), QPointF(r.right - kInset, r.bottom - kInset));
        }
        if (bands) {
            boxes.emplace_back(QPointF(kInset, kInset), QPointF(sheet.width - kInset, top - kInset));
            boxes.emplace_back(QPointF(kInset, bottom + kInset), QPointF(sheet.width - kInset, sheet.height - kInset));
        }
        return boxes;
    }

    // The design view at 100 % in sheet view: the whole sheet, put together
    // from the view's own paints as the scroll bars move over it.
    Picture ScreenSheet()
    {
        Menu(kZoom100);
        CVeskView *view = View();
        const FORMDATA &sheet = Doc()->Sheet;
        Picture p;
        p.image = QImage(int(sheet.width * p.scale) + 1, int(sheet.height * p.scale) + 1, QImage::Format_RGB32);
        p.image.fill(Qt::white);
        QPainter painter(&p.image);
        const IntRect client = view->GetClientRect();
        const IntSize total = view->GetTotalSize();
        for (int y = 0; y < total.cy; y += client.Height())
            for (int x = 0; x < total.cx; x += client.Width()) {
                view->ScrollToPosition({x, y});
                view->UpdateWindow();
                const CPointD corner = view->LPtoDPExact({-sheet.width / 2, -sheet.height / 2});
                painter.drawImage(QPointF(-corner.x, -corner.y),
                                  view->Mirror().Image().copy(0, 0, client.Width(), client.Height()));
            }
        return p;
    }

    // The design view at 100 % in label view with label n current (picked in
    // the label switch dialog), placed where the label lies on the sheet.
    Picture ScreenLabel(int n)
    {
        CLabelChangeDlg *dlg = Frame().LabelChangeDlg();
        if (!dlg || !dlg->isVisible()) {
            Menu(kLabelSwitch);
            dlg = Frame().LabelChangeDlg();
        }
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return {};
        // The point of the dialog's picture over label n, as a hand finds it.
        QWidget *picture = nullptr;
        for (QWidget *w : dlg->findChildren<QWidget *>())
            if (!picture || w->width() * w->height() > picture->width() * picture->height())
                picture = w->inherits("QAbstractButton") ? picture : w;
        const QRect r = picture->rect();
        const IntRect area{r.left() + 5, r.top() + 5, r.right() - 4, r.bottom() - 4};
        QPoint at(-1, -1);
        for (int y = area.top; y < area.bottom && at.x() < 0; y += 2)
            for (int x = area.left; x < area.right && at.x() < 0; x += 2)
                if (sheetpicture::LabelAt(*Doc(), area, QPoint(x, y), Doc()->LabelCount()) == n)
                    at = QPoint(x + 3, y + 3);
        if (View()->CurLabel != n) {
            EXPECT_GE(at.x(), 0) << "label " << n << " is not in the picture";
            QTest::mouseClick(picture, Qt::LeftButton, {}, at);
        }
        EXPECT_EQ(View()->CurLabel, n);
        Menu(kZoom100);
        CVeskView *view = View();
        view->UpdateWindow();
        CRectD label;
        Doc()->Sheet.GetLabelRect(label, true, n, nullptr);
        const CPointD corner = view->LPtoDPExact({-label.Width() / 2, -label.Height() / 2});
        Picture p;
        p.image = view->Mirror().Image().copy();
        p.origin = QPointF(corner.x - label.left * p.scale, corner.y - label.top * p.scale);
        return p;
    }

    // The preview from the file menu at full size: one picture a sheet.
    std::vector<Picture> Preview(int sheets)
    {
        std::vector<Picture> out;
        Then([&](QWidget *w) {
            auto *preview = dynamic_cast<CVeskPreviewView *>(w);
            ASSERT_NE(preview, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            ClickButton(preview, kZoomIn);
            ClickButton(preview, kZoomIn);
            ASSERT_EQ(preview->zoom, 2);
            for (int s = 0; s < sheets; ++s) {
                if (s)
                    ClickButton(preview, kNextPage);
                QApplication::processEvents();
                Picture p;
                p.image = preview->Canvas()->grab().toImage();
                const QRect page = preview->PageRect();
                p.origin = page.topLeft();
                p.scale = page.width() / Doc()->Sheet.width;
                out.push_back(p);
            }
            ClickButton(preview, kClosePreview);
        });
        EXPECT_TRUE(Command(ui::ID_FILE_PRINT_PREVIEW));
        return out;
    }

    // Ctrl+P, OK, the proposed PDF file; its pages at 96 dpi.
    std::vector<Picture> Print(int sheets)
    {
        // The open dialog takes the test's names again afterwards.
        const auto answerNames = app->fileDialogHook;
        struct Restore {
            CVeskPrintApp &app;
            decltype(app.fileDialogHook) hook;
            ~Restore() { app.fileDialogHook = hook; }
        } restore{*app, answerNames};
        app->fileDialogHook = nullptr;
        // The file printed into is the one PDF file of the documents
        // folder: the earlier ones go first, so that no question about a
        // file there already comes up.
        QDir docs(tmp.filePath("docs"));
        for (const QString &old : docs.entryList({QStringLiteral("*.pdf")}))
            docs.remove(old);
        Then([&](QWidget *w) {
            ASSERT_NE(dynamic_cast<CPrint *>(w), nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            ClickButton(w, IDOK);
        });
        Then([&](QWidget *w) {
            auto *dlg = qobject_cast<QFileDialog *>(w);
            ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            // The completion list that the name may have opened would take
            // the Return for itself.
            QApplication::processEvents();
            if (QCompleter *completer = edit->completer(); completer && completer->popup()->isVisible())
                completer->popup()->hide();
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_FALSE(dlg->isVisible()) << "the file dialog stayed open";
        });
        QWidget *window = app->MainFrame();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget *focus = QApplication::focusWidget();
        if (!focus) {
            ADD_FAILURE() << "nothing has the focus";
            return {};
        }
        QTest::keyClick(focus, Qt::Key_P, Qt::ControlModifier);
        QApplication::processEvents();
        std::vector<Picture> out;
        const QStringList printed = docs.entryList({QStringLiteral("*.pdf")});
        if (printed.size() != 1) {
            ADD_FAILURE() << "printed into " << printed.join(", ").toStdString();
            return out;
        }
        const QString pdf = docs.filePath(printed.front());
        EXPECT_GE(pdftools::Pages(pdf), sheets) << pdftools::Info(pdf).toStdString();
        for (int s = 1; s <= sheets; ++s) {
            const QString stem = tmp.filePath(QStringLiteral("printed-%1").arg(s));
            pdftools::Run("pdftoppm", {"-png", "-r", "96", "-f", QString::number(s), "-l", QString::number(s),
                                       "-singlefile", pdf, stem});
            Picture p;
            p.image = QImage(stem + ".png");
            EXPECT_FALSE(p.image.isNull());
            p.scale = p.image.width() / Doc()->Sheet.width;
            out.push_back(p);
        }
        return out;
    }
};

// Each row: its layout opened, shown in its view, its first sheet on the
// screen, its sheets in the preview and in print, compared box by box.
TEST_P(SideBySide, ScreenPreviewAndPrintAgreeLabelByLabel)
{
    const Row &row = GetParam();
    printing::UseServer(tmp.filePath("no-scheduler"));
    ASSERT_TRUE(Start());
    ASSERT_NO_FATAL_FAILURE(OpenDocument("layout.VPF", row.build));
    if (bool(View()->SheetView) != row.sheetView)
        Button(Frame().m_wndBasicBar, kSheetView);
    ASSERT_EQ(bool(View()->SheetView), row.sheetView);
    const std::vector<QRectF> boxes = Boxes(row.bands);
    // The screen shows the first sheet: the sheet, or each label in turn.
    std::vector<Picture> screen;
    if (row.sheetView)
        screen.push_back(ScreenSheet());
    else
        for (int n = 0; n < Doc()->LabelCount(); ++n)
            screen.push_back(ScreenLabel(n));
    const std::vector<Picture> preview = Preview(row.sheets);
    const std::vector<Picture> print = Print(row.sheets);
    ASSERT_EQ(preview.size(), size_t(row.sheets));
    ASSERT_EQ(print.size(), size_t(row.sheets));
    int inked = 0;
    for (int s = 0; s < row.sheets; ++s)
        for (size_t b = 0; b < boxes.size(); ++b) {
            SCOPED_TRACE(::testing::Message() << "sheet " << s + 1 << ", box " << b);
            const Cells printed = Sample(print[size_t(s)], boxes[b], row.cut);
            inked += printed.Ink() >= 1;
            const Difference previewed = Compare(Sample(preview[size_t(s)], boxes[b], row.cut), printed);
            EXPECT_TRUE(previewed.Within(row.tolerance)) << "preview / print: " << Describe(previewed);
            if (s > 0 || (!row.sheetView && b >= screen.size()))
                continue;
            const Cells shown = Sample(screen[row.sheetView ? 0 : b], boxes[b], row.cut);
            const Difference onScreen = Compare(shown, printed);
            EXPECT_TRUE(onScreen.Within(row.tolerance)) << "screen / print: " << Describe(onScreen);
        }
    // The comparison saw what the row holds.
    EXPECT_GE(inked, row.bands ? 10 : 4);
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, SideBySide, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row> &info) { return info.param.name; });

} // namespace
