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
#include "codeparts/LbNumberingParts.h"
#include "parts/LbBezierParts.h"
#include "platform/print/Printers.h"
#include "platform/ui/CommandIds.h"
#include "print/OptionSheet.h"
#include "print/PreviewView.h"
#include "print/PrintDlg.h"
#include "view/SelectLblDlg.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr unsigned kZoom100 = 32927, kLabelSwitch = 32957, kOptionSheet = 32809;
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
// Numbers in figures 2 cm high: pictures that agree were seen up to 6.3 in
// the mean and 70 in a block; a figure of another number differs by far more
// in a block.
constexpr Tolerance kNumberTolerance{80, 9, 0.15};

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

// The ぼかし slider sets a figure's shadow blur in steps of four.
constexpr int kSliderSteps = 10, kBlurPerStep = 4;
// The pens and fills of the shadow rows: 0.2 and 2 mm, filled and not.
constexpr struct {
    double pen;
    bool filled;
} kShadowLooks[] = {{2, true}, {20, true}, {2, false}, {20, false}};

// One kind of shape with a soft grey shadow, the slider's steps 1 to 10
// across the sheet, a pen and fill a row.
void Shadows(CVeskDoc &doc, const std::function<CLbParts *(double pen, bool filled, int blur)> &make)
{
    doc.ChangePaper(GridSheet(kSliderSteps, int(std::size(kShadowLooks)), 200, 320), 1, 0, false);
    for (size_t n = 0; n < doc.FrontPages.size(); ++n) {
        const int step = int(n % kSliderSteps) + 1;
        const auto &look = kShadowLooks[n / kSliderSteps];
        doc.FrontPages[n]->AddPart(make(look.pen, look.filled, step * kBlurPerStep));
    }
}

CLbParts *ShadowedFigure(int kind, int vertices, int star, double pen, bool filled, int blur)
{
    auto *fig = sample::Figure(kind, -60, -70, 50, 60, RGB(250, 210, 120));
    SHAPEPARAM shape = fig->GetShape();
    if (vertices) {
        shape.nVertexCount = vertices;
        shape.nStar = star;
        shape.dStarRatio = 50;
    }
    fig->SetShape(shape);
    VectorLook &look = fig->Look();
    look.pen = {1, pen, RGB(20, 20, 20)};
    look.fill.nFillMode = filled ? 1 : 0;
    look.shadowFill.nFillMode = 1;
    look.shadowFill.crFace = RGB(90, 90, 90);
    EXPECT_TRUE(fig->SetShadow(1, 15, 15, blur, 0));
    return fig;
}

CLbParts *ShadowedCurve(double pen, bool filled, int blur)
{
    auto *curve = new CLbBezierParts;
    curve->SetClosed(true);
    for (CPointD p : {CPointD(-60, 60), CPointD(-30, -70), CPointD(20, 40), CPointD(50, -60)})
        curve->AddPoint(p);
    VectorLook &look = curve->Look();
    look.pen = {1, pen, RGB(20, 20, 20)};
    look.fill.nFillMode = filled ? 1 : 0;
    look.fill.crFace = RGB(250, 210, 120);
    look.shadowFill.crFace = RGB(90, 90, 90);
    EXPECT_TRUE(curve->SetShadow(1, 15, 15, blur, 0));
    return curve;
}

// A 48 pt blue text with a grey shadow, the 文字の設定 → 影 slider's steps 1
// to 10 down the sheet's two columns, a step a label.
void TextShadows(CVeskDoc &doc)
{
    doc.ChangePaper(GridSheet(2, kSliderSteps / 2, 900, 420), 1, 0, false);
    const TextDefaults defaults;
    for (size_t n = 0; n < doc.FrontPages.size(); ++n) {
        TEXTCONTENT content;
        content.rect = CRectD(-400, -170, 400, 170);
        content.layout = defaults.layout;
        content.fillGrad = defaults.gradation;
        content.shadowGrad = defaults.shadowGradation;
        content.style = defaults.style;
        content.style.SetSize(480);
        content.style.set<uint32_t>(ts::FaceColor, RGB(0, 0, 255));
        content.style.set<uint16_t>(ts::Shadow, 1);
        content.style.set<int16_t>(ts::ShadHorzOffset, 8);
        content.style.set<int16_t>(ts::ShadVertOffset, 8);
        content.style.set<int32_t>(ts::ShadFill, 1);
        content.style.set<uint32_t>(ts::ShadFColor, RGB(110, 110, 110));
        content.style.set<int32_t>(ts::ShadVignette, int32_t((n + 1) * kBlurPerStep));
        auto *text = new CLbTextParts();
        text->SetContent(nullptr, &content);
        text->ReplaceText(Sjis("影文字"));
        doc.FrontPages[n]->AddPart(text);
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

// A sheet of twelve labels, each with a numbering part "No.00#" from 10 in
// large figures, over 30 records: the print options the row sets decide how
// the labels number from sheet to sheet.
void Numbered(CVeskDoc &doc, bool continuous)
{
    doc.ChangePaper(sample::TwelveLabelSheet(), 1, 1, false);
    for (auto &page : doc.FrontPages) {
        CLbNumberingParts *number = sample::Numbering(600);
        number->m_strFormat = "No.00#";
        number->m_strStart = "10";
        number->m_strStep = "1";
        page->AddPart(number);
    }
    doc.ContinuousMerge = 1;
    for (int i = 0; i < 30; ++i) {
        auto r = doc.NewDataRecord(true);
        r->SetCell(0, std::to_string(i + 1));
        doc.Records.push_back(r);
    }
    doc.ContinuousNumbering = continuous ? 1 : 0;
    doc.CountUnprintedLabels = 0;
    doc.ContinueOnCopies = 1;
}

// Address labels with a postcode frame, printed without its boxes.
void Postcodes(CVeskDoc &doc)
{
    doc.ChangePaper(sample::TwelveLabelSheet(), 1, 1, false);
    for (auto &page : doc.FrontPages) {
        auto *frame = new CLbFrameParts;
        frame->SetRectPoints({-350, -100}, {350, 100});
        frame->m_nColumn = 0;
        page->AddPart(frame);
    }
    doc.AddressData = 1;
    doc.ColumnTitles[0] = Sjis("郵便番号");
    doc.ContinuousMerge = 1;
    for (int i = 0; i < 12; ++i) {
        auto r = doc.NewDataRecord(true);
        r->SetCell(0, std::to_string(100 + i) + "-" + std::to_string(1000 + 37 * i));
        doc.Records.push_back(r);
    }
    doc.SkipPostalFrames = 1;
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
    // The design view shows what the print options leave out (the labels
    // before the start label, the postcode boxes): its picture is not
    // compared.
    bool screen = true;
    int copies = 1; // typed into the print dialog
    int startLabel = 0; // from 1, chosen in the print options; 0 none
    // The numbers printed first on each sheet (as the PDF's text), when the
    // row checks them.
    std::vector<std::string> firstNumbers = {};
    // The row's labels are the slider's steps across, of one shape: the
    // shadow's ink and reach never drop from one step to the next.
    bool steps = false;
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
        const struct {
            const char *name;
            int kind, vertices, star;
        } figures[] = {{"Rectangles", CLbFigParts::RECTANGLE, 0, 0}, {"RoundRectangles", CLbFigParts::ROUND_RECT, 0, 0},
                       {"Hexagons", CLbFigParts::POLYGON, 6, 0},    {"Stars", CLbFigParts::POLYGON, 5, 1},
                       {"Ellipses", CLbFigParts::ELLIPSE, 0, 0},    {"Pies", CLbFigParts::PIE, 0, 0},
                       {"Chords", CLbFigParts::CHORD, 0, 0},        {"Arcs", CLbFigParts::ARC, 0, 0}};
        for (const auto &f : figures) {
            Row row{std::string("SoftShadowsOf") + f.name, true,
                    [f](CVeskDoc &doc) {
                        Shadows(doc, [f](double pen, bool filled, int blur) {
                            return ShadowedFigure(f.kind, f.vertices, f.star, pen, filled, blur);
                        });
                    },
                    1, false, 256, kPenTolerance};
            row.steps = true;
            r.push_back(row);
        }
        Row curves{"SoftShadowsOfClosedCurves", true, [](CVeskDoc &doc) { Shadows(doc, ShadowedCurve); }, 1, false,
                   256, kPenTolerance};
        curves.steps = true;
        r.push_back(curves);
        Row texts{"SoftShadowsOfText", true, TextShadows, 1, false, 256, kTextTolerance};
        texts.steps = true;
        r.push_back(texts);
        // 30 records from label 5 on (the labels before it left empty on the
        // first sheet): 8, 12 and 10 labels.
        Row from5{"NumberingFromTheStartLabel", true, [](CVeskDoc &doc) { Numbered(doc, true); }, 3};
        from5.screen = false;
        from5.startLabel = 5;
        from5.tolerance = kNumberTolerance;
        from5.firstNumbers = {"No.010", "No.018", "No.030"};
        r.push_back(from5);
        Row same{"NumberingNotContinuous", true, [](CVeskDoc &doc) { Numbered(doc, false); }, 3};
        same.screen = false;
        same.startLabel = 5;
        same.tolerance = kNumberTolerance;
        same.firstNumbers = {"No.010", "No.010", "No.010"};
        r.push_back(same);
        // Two copies of three sheets, the second going on with the numbers.
        Row copies{"NumberingOverCopies", true, [](CVeskDoc &doc) { Numbered(doc, true); }, 3};
        copies.copies = 2;
        copies.tolerance = kNumberTolerance;
        copies.firstNumbers = {"No.010", "No.022", "No.034", "No.046", "No.058", "No.070"};
        r.push_back(copies);
        Row postcodes{"PostcodesWithoutTheirBoxes", true, Postcodes, 1};
        postcodes.screen = false;
        r.push_back(postcodes);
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

    // Ctrl+P, the copies typed, OK, the proposed PDF file; its pages at 96
    // dpi. The file stays for the row's other checks.
    QString printed;
    std::vector<Picture> Print(int sheets, int copies)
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
            if (copies != 1) {
                auto *box = ui::FindControl<QLineEdit>(w, 1121);
                ASSERT_NE(box, nullptr);
                ASSERT_TRUE(box->isVisible() && box->isEnabled());
                w->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(w));
                // A click in the box gives it the keys (once the dialog has
                // them).
                QWidget *focus = nullptr;
                for (int tries = 0; tries < 20 && !(focus == box || box->isAncestorOf(focus)); ++tries) {
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                    QTest::qWait(50);
                    focus = QApplication::focusWidget();
                }
                ASSERT_TRUE(focus == box || box->isAncestorOf(focus));
                QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(focus, QString::number(copies));
                EXPECT_EQ(box->text(), QString::number(copies));
            }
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
        const QStringList files = docs.entryList({QStringLiteral("*.pdf")});
        if (files.size() != 1) {
            ADD_FAILURE() << "printed into " << files.join(", ").toStdString();
            return out;
        }
        const QString pdf = docs.filePath(files.front());
        this->printed = pdf;
        EXPECT_GE(pdftools::Pages(pdf), sheets * copies) << pdftools::Info(pdf).toStdString();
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
    if (row.startLabel > 0) {
        // 印刷ｵﾌﾟｼｮﾝ: the start label picked with a right click on the
        // sheet's picture, as the check offers.
        Then([&](QWidget *w) {
            auto *sheet = dynamic_cast<COptionSheet *>(w);
            ASSERT_NE(sheet, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            sheet->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
            COptionLabel &labels = *sheet->m_label;
            ASSERT_TRUE(labels.isVisible());
            // The check's box, at its left (the control is wider than its
            // words).
            auto *check = ui::FindControl<QAbstractButton>(&labels, 1426);
            ASSERT_TRUE(check && check->isVisible() && check->isEnabled());
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
            ASSERT_TRUE(check->isChecked());
            const std::vector<QRect> rects = labels.LabelRects();
            ASSERT_GE(rects.size(), size_t(row.startLabel));
            QTest::mouseClick(labels.Preview(), Qt::RightButton, {}, rects[size_t(row.startLabel - 1)].center());
            EXPECT_EQ(labels.m_nStartLabel, row.startLabel - 1);
            auto *buttons = sheet->findChild<QDialogButtonBox *>();
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        EXPECT_TRUE(Command(kOptionSheet));
        ASSERT_EQ(Doc()->StartLabel, row.startLabel - 1);
    }
    const std::vector<QRectF> boxes = Boxes(row.bands);
    // The screen shows the first sheet: the sheet, or each label in turn.
    std::vector<Picture> screen;
    if (!row.screen)
        ;
    else if (row.sheetView)
        screen.push_back(ScreenSheet());
    else
        for (int n = 0; n < Doc()->LabelCount(); ++n)
            screen.push_back(ScreenLabel(n));
    const std::vector<Picture> preview = Preview(row.sheets);
    const std::vector<Picture> print = Print(row.sheets, row.copies);
    ASSERT_EQ(preview.size(), size_t(row.sheets));
    ASSERT_EQ(print.size(), size_t(row.sheets));
    int inked = 0;
    std::vector<Cells> printedLabels;
    for (int s = 0; s < row.sheets; ++s)
        for (size_t b = 0; b < boxes.size(); ++b) {
            SCOPED_TRACE(::testing::Message() << "sheet " << s + 1 << ", box " << b);
            const Cells printed = Sample(print[size_t(s)], boxes[b], row.cut);
            inked += printed.Ink() >= 1;
            if (s == 0)
                printedLabels.push_back(printed);
            const Difference previewed = Compare(Sample(preview[size_t(s)], boxes[b], row.cut), printed);
            EXPECT_TRUE(previewed.Within(row.tolerance)) << "preview / print: " << Describe(previewed);
            if (s > 0 || screen.empty() || (!row.sheetView && b >= screen.size()))
                continue;
            const Cells shown = Sample(screen[row.sheetView ? 0 : b], boxes[b], row.cut);
            const Difference onScreen = Compare(shown, printed);
            EXPECT_TRUE(onScreen.Within(row.tolerance)) << "screen / print: " << Describe(onScreen);
        }
    // The comparison saw what the row holds.
    EXPECT_GE(inked, row.bands ? 10 : 4);
    // Step by step along the slider the shadow holds no less ink and covers
    // no fewer cells of the label.
    if (row.steps) {
        auto covered = [](const Cells &c) { return std::count_if(c.grey.begin(), c.grey.end(), [](double g) { return g < 250; }); };
        for (size_t n = 0; n < printedLabels.size(); ++n) {
            if (n % kSliderSteps == 0)
                continue;
            SCOPED_TRACE(::testing::Message() << "look " << n / kSliderSteps << ", step " << n % kSliderSteps + 1);
            const Cells &before = printedLabels[n - 1], &now = printedLabels[n];
            // (The body hides the shadow under it, and a little of a wide
            // shadow's ink spreads past the label's edges, which are not
            // compared: what shows may move a few percent either way. The
            // faintest cells of a shadow's edge lie at the paper's threshold,
            // where a step that spreads the edge may leave one or two of
            // some two hundred just short of it.)
            EXPECT_GE(now.Ink(), before.Ink() - std::max(0.5, 0.06 * before.Ink()));
            EXPECT_GE(covered(now), covered(before) - std::max<std::ptrdiff_t>(1, covered(before) / 100));
        }
    }
    // The first number each printed page shows.
    for (size_t page = 0; page < row.firstNumbers.size(); ++page) {
        const QString text = pdftools::Run("pdftotext", {"-f", QString::number(page + 1), "-l", QString::number(page + 1),
                                                       printed, "-"});
        const qsizetype at = text.indexOf(QStringLiteral("No."));
        EXPECT_EQ(at < 0 ? std::string("nothing") : text.mid(at, 6).toStdString(), row.firstNumbers[page])
            << "printed page " << page + 1;
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, SideBySide, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row> &info) { return info.param.name; });

} // namespace
