// Writes the wizard's own designs (data/WIZDATA) with the program's
// document writer: a few layouts per wizard kind, their parts marked with
// the wizard roles that the wizard fills, each with its thumbnail.
//
//   wizdesign-gen OUT-FOLDER
#include "codeparts/LbFrameParts.h"
#include "document/DocServices.h"
#include "document/VeskDoc.h"
#include "image/DIB.h"
#include "image/PictureFiles.h"
#include "parts/LbFigParts.h"
#include "parts/LbPage.h"
#include "platform/Codepage.h"
#include "platform/DcRaster.h"
#include "platform/DcTypes.h"
#include "textengine/FontTextMetrics.h"
#include "textparts/LbTextParts.h"
#include "wizard/WizRules.h"

#include <QApplication>
#include <QDir>

#include <array>

#include <cstdio>

namespace {

std::string S(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or(std::string());
}

// The thumbnail of a design: its label drawn at 4 pixels a millimetre.
class ThumbnailServices : public DocServices
{
public:
    std::unique_ptr<CDIB> RenderThumbnail(CVeskDoc &doc) override
    {
        CLbPage *page = doc.GetLabelPage(0);
        const CPointD size = doc.GetLabelSize(page);
        const int w = std::max(8, int(size.x * 0.4)), h = std::max(8, int(size.y * 0.4));
        RasterDc dc(w, h);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(int(size.x), int(size.y));
        dc.SetViewportExt(w, h);
        dc.SetViewportOrg(w / 2, h / 2);
        CLbEventDefine host;
        doc.DrawLabel(dc, page, &host, CVeskDoc::LABEL_SHEET);
        dc.End();
        MemBlock bits = PackedDibFromImage(dc.Image(), nullptr);
        auto dib = std::make_unique<CDIB>();
        if (dib->Attach(bits) != 0)
            return nullptr;
        return dib;
    }
};

FORMDATA Sheet(double w, double h, int shape = SHAPE_RECT)
{
    FORMDATA fd;
    fd.productName = "design";
    fd.layoutKind = 1;
    fd.width = w + 200;
    fd.height = h + 200;
    FORMDATA_FIXED block;
    block.labelWidth = w;
    block.labelHeight = h;
    block.shape = shape;
    block.columns = {100};
    block.rows = {100};
    fd.front.fixed.push_back(block);
    fd.back = fd.front;
    return fd;
}

struct Design {
    CVeskDoc doc;
    CLbPage *page = nullptr;
    explicit Design(const FORMDATA &sheet)
    {
        doc.ChangePaper(sheet, 1, 1, false);
        page = doc.GetLabelPage(0);
    }
    void Box(double l, double t, double r, double b, COLORREF face, COLORREF pen = RGB(60, 60, 60))
    {
        auto *fig = new CLbFigParts();
        fig->AddPoint({l, t});
        fig->MoveHandle(nullptr, 4, r - l, b - t);
        fig->SetKind(CLbFigParts::ROUND_RECT);
        fig->Look().pen = {1, 5, pen};
        fig->Look().fill.nFillMode = 1;
        fig->Look().fill.crFace = face;
        page->AddPart(fig);
    }
    enum Direction { kAcross = 1, kDown = 0 };
    CLbTextParts *Text(const char *utf8, double l, double t, double r, double b, int role, int tenthsOfPoint = 0,
                       Direction direction = kAcross)
    {
        auto *text = new CLbTextParts();
        text->m_layout.SetDirection(direction);
        text->SetTextFrame(CRectD(l, t, r, b));
        text->ReplaceText(S(utf8));
        text->m_nReserved = role;
        if (tenthsOfPoint > 0) {
            int result = 0;
            text->SetTextAttribute(&Metrics(), CLbTextParts::KIND_SIZE, tenthsOfPoint, nullptr, result);
        }
        page->AddPart(text);
        return text;
    }
    // A field the wizard fills that keeps to one line: a long answer
    // narrows its characters to the frame's width.
    CLbTextParts *Line(const char *utf8, double l, double t, double r, double b, int role, int tenthsOfPoint,
                       Direction direction = kAcross)
    {
        CLbTextParts *text = Text(utf8, l, t, r, b, role, tenthsOfPoint, direction);
        text->m_layout.SetAutoFit(2);
        return text;
    }
    // A text the wizard fills that wraps inside its band: the frame keeps
    // the band, and a long answer comes down in size until its lines fit.
    CLbTextParts *Band(const char *utf8, double l, double t, double r, double b, int role, int tenthsOfPoint,
                       Direction direction = kAcross, bool centred = false)
    {
        CLbTextParts *text = Text(utf8, l, t, r, b, role, tenthsOfPoint, direction);
        if (centred)
            text->m_layout.SetAlign(1);
        text->SetTextFrame(CRectD(l, t, r, b));
        text->BreakLines(0);
        return text;
    }
    // A merge frame of an address column; vertical ones write top to bottom,
    // their lines from right to left.
    void Frame(int column, double l, double t, double r, double b, bool vertical = false)
    {
        auto *frame = new CLbFrameParts();
        frame->SetRectPoints({l, t}, {r, b});
        frame->m_nColumn = column;
        frame->m_style.SetVertical(vertical ? 1 : 0);
        page->AddPart(frame);
    }
    // The postcode frame: its seven boxes with their top-left corner at
    // (l, t), the frame exactly as large as they are, which is the size the
    // frame takes when it first shows an address.
    void Postcode(double l, double t, const std::array<int32_t, 6> &boxes = CLbFrameParts::kDefaultPostcodeBoxes)
    {
        auto *frame = new CLbFrameParts();
        frame->m_nPostcodeBoxes = boxes;
        const CSizeD extent = frame->PostcodeBoxExtent();
        // The boxes are drawn 0.5 mm inside the frame.
        frame->SetRectPoints({l - 5, t - 5}, {l - 5 + extent.cx, t - 5 + extent.cy});
        frame->m_nColumn = 0;
        page->AddPart(frame);
    }
    static FontTextMetrics &Metrics()
    {
        static FontTextMetrics metrics;
        return metrics;
    }
    bool Save(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        return doc.SaveFile(path, DOCMODE_DOCUMENT);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: wizdesign-gen OUT-FOLDER\n");
        return 2;
    }
    ThumbnailServices services;
    DocServices::Install(&services);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;

    // Address labels (86.4 x 42.3 mm): postal code in small boxes, two
    // address lines, the company and the name.
    for (int variant = 0; variant < 2; ++variant) {
        Design d(Sheet(864, 423));
        d.Box(-420, -200, 420, 200, variant ? RGB(230, 240, 255) : RGB(255, 246, 225));
        d.Postcode(-390, -180, {40, 46, 10, 40, 45, 56});
        d.Frame(1, -390, -105, 390, -60);
        d.Frame(2, -340, -55, 390, -10);
        d.Frame(3, -340, -5, 390, 35);
        d.Frame(8, -300, 55, 390, 165);
        ok &= d.Save(out.filePath(QStringLiteral("ATENA/ATENA%1.VWD").arg(variant + 1)));
    }
    // Postcards (100 x 148 mm), laid out as the post office asks: the
    // postcode in the seven boxes printed on the card (12 mm from the top,
    // ending 8 mm from the right edge), the address in vertical lines down
    // the right side, the name large down the middle, and the sender in
    // smaller vertical lines at the bottom left, below the stamp.
    auto addressee = [](Design &d) {
        d.Postcode(-59, -620);
        d.Frame(1, 350, -480, 420, 420, true);
        d.Frame(2, 270, -380, 340, 420, true);
        d.Frame(8, -55, -480, 55, 520, true);
    };
    // The sender's address takes up to two columns right of the name.
    auto sender = [](Design &d) {
        d.Band("住所", -340, 100, -260, 660, wiz::kSenderAddress, 90, Design::kDown);
        d.Line("差出人", -440, 200, -350, 660, wiz::kSenderName, 140, Design::kDown);
        d.Line("〒", -450, 680, -150, 725, wiz::kSenderPostcode, 90);
    };
    {
        Design d(Sheet(1000, 1480));
        addressee(d);
        sender(d);
        ok &= d.Save(out.filePath(QStringLiteral("HAGAKI/HAGAKI1.VWD")));
    }
    // New Year cards: the same, with the red "年賀" under the stamp.
    {
        Design d(Sheet(1000, 1480));
        addressee(d);
        CLbTextParts *mark = d.Text("年賀", -440, -440, -350, -240, 0, 200, Design::kDown);
        int result = 0;
        mark->SetTextAttribute(&Design::Metrics(), CLbTextParts::KIND_FACE_COLOR, int(RGB(220, 0, 0)), nullptr,
                               result);
        sender(d);
        ok &= d.Save(out.filePath(QStringLiteral("NENGA/NENGA1.VWD")));
    }
    // Business cards (91 x 55 mm): every sender field.
    for (int variant = 0; variant < 2; ++variant) {
        Design d(Sheet(910, 550));
        d.Box(-450, -270, 450, 270, variant ? RGB(235, 250, 235) : RGB(250, 250, 250));
        // Every field on its own line: a long company name, department,
        // address (with the building and the floor) or e-mail address
        // narrows onto it, clear of the next line.
        d.Line("株式会社サンプル", -400, -235, 400, -195, wiz::kSenderCompany, 100);
        d.Line("営業部", -400, -185, 400, -150, wiz::kSenderDepartment, 80);
        d.Line("山田 太郎", -400, -110, 400, -50, wiz::kSenderName, 160);
        d.Line("〒000-0000", -400, 75, 400, 105, wiz::kSenderPostcode, 80);
        d.Line("東京都千代田区", -400, 115, 400, 145, wiz::kSenderAddress, 80);
        d.Line("TEL 00-0000-0000", -400, 155, 400, 185, wiz::kSenderTel1, 80);
        d.Line("E-Mail sample@example.jp", -400, 195, 400, 225, wiz::kSenderMail, 80);
        ok &= d.Save(out.filePath(QStringLiteral("NAMECARD/CARD%1.VWD").arg(variant + 1)));
    }
    // Disc labels (116 mm): a title.
    {
        Design d(Sheet(1160, 1160, SHAPE_DISC));
        d.Box(-560, -560, 560, -250, RGB(200, 225, 255));
        // Centred in the band between the disc's edge and its hole, where
        // the disc is wide enough for it; a long title takes more lines at
        // a smaller size.
        d.Band("TITLE", -350, -440, 350, -270, wiz::kFreeText, 240, Design::kAcross, true);
        ok &= d.Save(out.filePath(QStringLiteral("CD_LABEL/CD/CD1.VWD")));
    }
    // Name labels and POP: the text page's one answer, centred in its band.
    {
        Design d(Sheet(864, 423));
        d.Box(-420, -200, 420, 200, RGB(255, 235, 240));
        d.Band("なまえ", -380, -150, 380, 150, wiz::kFreeText, 240, Design::kAcross, true);
        ok &= d.Save(out.filePath(QStringLiteral("NAME/NAME1.VWD")));
    }
    {
        // The headline in the coloured band, the rest of the sheet left to
        // the picture.
        Design d(Sheet(2100, 2970));
        d.Box(-1000, -1400, 1000, -700, RGB(255, 220, 120));
        d.Band("SALE", -900, -1350, 900, -750, wiz::kFreeText, 1200, Design::kAcross, true);
        ok &= d.Save(out.filePath(QStringLiteral("POP/POP1.VWD")));
    }
    // Calendars: the upper half of the sheet left for the picture, below it
    // the month of the sample and its grid, a week a line from Monday (the
    // wizard writes the chosen month's grid in the same form).
    {
        Design d(Sheet(2100, 2970));
        d.Text("10月", -900, -90, -200, 150, 0, 600);
        d.Text("2002年10月", 100, 10, 900, 150, 0, 300);
        d.Text(" 　月 　火 　水 　木 　金 　土 　日", -900, 180, 900, 270, 0, 240);
        d.Text(" 　　 　１ 　２ 　３ 　４ 　５ 　６\n\n"
               " 　７ 　８ 　９ １０ １１ １２ １３\n\n"
               " １４ １５ １６ １７ １８ １９ ２０\n\n"
               " ２１ ２２ ２３ ２４ ２５ ２６ ２７\n\n"
               " ２８ ２９ ３０ ３１",
               -900, 290, 900, 1400, 0, 240);
        ok &= d.Save(out.filePath(QStringLiteral("CALENDAR/CALA/CAL1.VWD")));
    }
    // Cut letters: one text that the wizard fills and sets in its faces.
    {
        Design d(Sheet(2100, 2970));
        // As wide as the sheet allows: seven characters stand on one line
        // at the size it starts with.
        d.Text("切り文字", -1000, -300, 1000, 300, 0, 800);
        ok &= d.Save(out.filePath(QStringLiteral("CUT/CUT1.VWD")));
    }
    DocServices::Install(nullptr);
    if (!ok)
        std::fprintf(stderr, "wizdesign-gen: a design could not be written\n");
    return ok ? 0 : 1;
}
