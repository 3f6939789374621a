// part-gallery kinds "text-parts", "dates" and "numbering": text parts in
// both writing directions with boxes, turns, flips and the editing view;
// date parts in a range of formats, eras and offsets; numbering parts as
// text and as barcodes across a run of labels.
#include "Gallery.h"

#include "codeparts/LbNumberingParts.h"
#include "platform/Codepage.h"
#include "textengine/FontTextMetrics.h"
#include "textparts/LbDateParts.h"
#include "textparts/LbTextParts.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Draws three kinds of text samples on two pages each: text parts and dates, horizontal on page 0
// and vertical on page 1, and numbering as text, then as barcodes. Each sample is a part on the
// stack that gets its settings and frame, is drawn through a host object and is dropped. Text and
// date parts share one set of font metrics. S converts UTF-8 literals to the byte encoding the
// parts take and gives an empty string when that fails; captions go to the gallery unconverted.
std::string S(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or("");
}

// Starts from the default style, so the samples differ from it only in size and face colour. The
// size is narrowed to 16 bits.
TEXTSTYLE Style(int tenthsPt, COLORREF face)
{
    TEXTSTYLE s = DefaultTextStyle();
    s.SetSize(uint16_t(tenthsPt));
    s.set<uint32_t>(ts::FaceColor, face);
    return s;
}

// The setup runs after the text has been placed in the part, and may be empty when the defaults
// are enough.
struct TextCase {
    const char *caption;
    const char *text;
    std::function<void(CLbTextParts &)> setup;
};

// Built on the first call and kept until the program ends, so the pointers that parts hold to it
// stay valid.
FontTextMetrics &Fonts()
{
    static FontTextMetrics fonts;
    return fonts;
}

// One text part in a cell: frame at the cell's offset, the case's setup.
void DrawTextCase(Dc &dc, const gallery::Cell &cell, const TextCase &c, bool vertical)
{
    gallery::Caption(dc, cell.x, cell.y, c.caption);
    CLbTextParts part;
    part.m_pMetrics = &Fonts();
    part.m_layout = DefaultTextLayout();
    // Direction 0 is vertical and 1 is horizontal, here and in the date samples.
    part.m_layout.SetDirection(vertical ? 0 : 1);
    part.m_insertStyle = Style(200, RGB(20, 20, 20));
    // Vertical lines stack leftward: the frame starts at the cell's right.
    const double x = vertical ? cell.x + cell.w - 240 : cell.x + 20, y = cell.y + 50;
    // In a 660 wide cell the vertical frame runs from 420 to 620, and the horizontal one from 20
    // to 580.
    part.SetTextFrame(vertical ? CRectD(x, y, x + 200, y + 330) : CRectD(x, y, x + 560, y + 160));
    part.ReplaceText(S(c.text));
    // Calling an empty std::function throws, so cases without a setup are skipped here.
    if (c.setup)
        c.setup(part);
    CLbEventDefine host;
    host.m_nBlockFrameView = 1;
    part.Draw(&dc, &host);
}

// The same list serves both directions, so a setup that depends on the direction has to ask the
// part, as the editing case does.
std::vector<TextCase> TextCases()
{
    // Wraps a style into a setup that replaces every style entry of the part. The style is
    // captured by value because the setup is run after TextCases has returned.
    auto restyle = [](TEXTSTYLE s) {
        return [s](CLbTextParts &p) {
            // The styles are changed in the unpacked edit buffer, and PackEditBuffer closes the
            // change at the end.
            p.UnpackEditBuffer();
            for (int i = 0; i < p.Buff()->nStyles; ++i)
                p.Buff()->styles[size_t(i)] = s;
            // A new style can change character sizes, so the characters are measured again before
            // the lines are reflowed from those measures.
            p.MeasureChars(nullptr);
            p.Reflow();
            p.PackEditBuffer();
        };
    };
    std::vector<TextCase> c;
    c.push_back({"標準", "テキスト部品\nText part", nullptr});
    c.push_back({"中央揃え", "中央揃えの\n文字列", [](CLbTextParts &p) {
                     // The layout is changed in a copy and handed to SetLayout, so the part can
                     // respond to the change instead of having a field altered behind its back.
                     TEXTLAYOUT l = p.m_layout;
                     l.SetAlign(1);
                     p.SetLayout(nullptr, l);
                 }});
    c.push_back({"均等割付", "均等割付", [](CLbTextParts &p) {
                     TEXTLAYOUT l = p.m_layout;
                     l.SetAlign(3);
                     p.SetLayout(nullptr, l);
                 }});
    c.push_back({"折り返し（禁則）", "長い文章は枠の幅で折り返され、句読点は行頭に来ません。", nullptr});
    TEXTSTYLE red = Style(260, RGB(200, 30, 30));
    red.set<uint16_t>(ts::Shadow, 1);
    red.set<int16_t>(ts::ShadHorzOffset, 6);
    red.set<int16_t>(ts::ShadVertOffset, 6);
    red.set<uint32_t>(ts::ShadFColor, RGB(150, 150, 150));
    c.push_back({"影付き", "影付き文字", restyle(red)});
    c.push_back({"枠と余白", "枠付き", [](CLbTextParts &p) {
                     p.m_frameFig.Look().pen.nLineType = 1;
                     p.m_frameFig.Look().pen.dWidth = 5;
                     p.m_frameFig.Look().pen.crColor = RGB(30, 60, 200);
                     p.m_frameFig.Look().fill.nFillMode = 1;
                     p.m_frameFig.Look().fill.crFace = RGB(230, 240, 255);
                     p.m_dMarginX = p.m_dMarginY = 15;
                 }});
    c.push_back({"回転 20°", "回転した文字", [](CLbTextParts &p) { p.SetAngle(20); }});
    c.push_back({"左右反転", "反転Ab", [](CLbTextParts &p) { p.SetFlipFlags(1); }});
    c.push_back({"輪郭のみ（画面）", "輪郭だけ", [](CLbTextParts &p) { p.m_wOutlineOnly = 1; }});
    c.push_back({"編集中（選択あり）", "編集中の文字", [](CLbTextParts &p) {
                     // The part is still in editing when Draw runs, which is what brings up the
                     // editing view. The caret is placed first, and the two key moves then extend
                     // the selection from there.
                     p.BeginEdit(nullptr);
                     p.m_nCaretLine = 0;
                     p.m_nCaretCol = 2;
                     // The key that moves forward along the line.
                     const int next = p.IsVertical() ? CLbTextParts::VK_DOWN : CLbTextParts::VK_RIGHT;
                     p.OnKeyDown(next, true, nullptr);
                     p.OnKeyDown(next, true, nullptr);
                 }});
    return c;
}

void DrawTextParts(Dc &dc, int page)
{
    const bool vertical = page == 1;
    gallery::Caption(dc, 50, 10, vertical ? "テキスト部品（縦書き）" : "テキスト部品（横書き）", 40);
    const std::vector<TextCase> cases = TextCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        // Vertical cells are taller because their frames end 380 units below the cell's top,
        // against 210 for horizontal ones.
        const gallery::Cell cell = vertical ? gallery::GridCell(int(i), 3, 50, 80, 660, 480)
                                            : gallery::GridCell(int(i), 3, 50, 80, 660, 360);
        DrawTextCase(dc, cell, cases[i], vertical);
    }
}

void DrawDates(Dc &dc, int page)
{
    const bool vertical = page == 1;
    gallery::Caption(dc, 50, 10, vertical ? "日付（縦書き）" : "日付（横書き）", 40);
    // The integers of a row are, in order, format, year, month, day, hour, minute, offset kind and
    // offset amount.
    struct DateCase {
        const char *caption;
        int format, y, m, d, hh, mm, offsetKind, amount;
    };
    // Several rows sit on boundaries. January 7 and 8, 1989 fall on either side of an era change.
    // One month after January 31 has no day of the same number. 25 hours after March 5, 23:50
    // crosses two midnights and gives March 7, 00:50.
    const DateCase cases[] = {
        {"書式 2 令和", 2, 2024, 3, 5, 14, 7, 0, 0},       {"書式 2 昭和の最終日", 2, 1989, 1, 7, 0, 0, 0, 0},
        {"書式 2 平成の初日", 2, 1989, 1, 8, 0, 0, 0, 0},   {"書式 4 曜日", 4, 2019, 5, 1, 0, 0, 0, 0},
        {"書式 6 時刻", 6, 2024, 3, 5, 14, 7, 0, 0},        {"書式 9", 9, 2024, 3, 5, 14, 7, 0, 0},
        {"書式 16 午前午後", 16, 2024, 3, 5, 14, 7, 0, 0}, {"書式 29", 29, 2024, 3, 5, 14, 7, 0, 0},
        {"書式 31 英語", 31, 2024, 3, 5, 14, 7, 0, 0},     {"書式 39", 39, 2000, 1, 9, 0, 0, 0, 0},
        {"1か月後", 8, 2024, 1, 31, 0, 0, 2, 1},          {"25時間後", 9, 2024, 3, 5, 23, 50, 4, 25},
        {"書式 3 曜日不明（1969年）", 3, 1969, 12, 31, 0, 0, 0, 0},
        {"書式 1 大正", 1, 1920, 6, 1, 0, 0, 0, 0},
    };
    int i = 0;
    for (const DateCase &c : cases) {
        // Just one branch runs in a pass, so i advances by one in either direction.
        const gallery::Cell cell = vertical ? gallery::GridCell(i++, 7, 50, 80, 285, 1400)
                                            : gallery::GridCell(i++, 2, 50, 80, 1000, 200);
        gallery::Caption(dc, cell.x, cell.y, c.caption);
        DATEPARAM r;
        r.Set(DATEPARAM::Format, c.format);
        // The year is stored as a distance from 1900, so 2024 becomes 124. The month is stored as
        // written, counting from 1.
        r.Set(DATEPARAM::Year, c.y - 1900);
        r.Set(DATEPARAM::Month, c.m);
        r.Set(DATEPARAM::Day, c.d);
        r.Set(DATEPARAM::Hour, c.hh);
        r.Set(DATEPARAM::Minute, c.mm);
        r.Set(DATEPARAM::OffsetKind, c.offsetKind);
        // Kind 2 counts months. The other rows write the hours field, which is 25 for kind 4 and 0
        // for kind 0.
        r.Set(c.offsetKind == 2 ? DATEPARAM::AddMonths : DATEPARAM::AddHours, c.amount);
        CLbDateParts part;
        part.m_pMetrics = &Fonts();
        const double x = cell.x + 20, y = cell.y + 50;
        part.SetTextFrame({x, y, x + 100, y + 100});
        TEXTLAYOUT layout = DefaultTextLayout();
        layout.SetDirection(vertical ? 0 : 1);
        part.ApplySettings(r, &Fonts(), Style(220, RGB(20, 40, 120)), layout, DefaultTextGrad(), DefaultTextGrad());
        CLbEventDefine host;
        host.m_nBlockFrameView = 1;
        part.Draw(&dc, &host);
    }
}

// Numbers the labels it draws.
class LabelHost : public CLbEventDefine
{
public:
    int label = 0;
    // Works out the value from the part's own start and step and from label, which counts from 0
    // and has to be set before Draw. Returning true tells the part that out holds a value.
    bool GetNumberingValue(int, const std::string &start, const std::string &step, std::string &out) override
    {
        out = CLbNumberingParts::NumberingValueText(start, step, label);
        return true;
    }
};

void DrawNumbering(Dc &dc, int page)
{
    gallery::Caption(dc, 50, 10, page == 0 ? "ナンバリング（文字）" : "ナンバリング（バーコード）", 40);
    struct NumCase {
        const char *caption, *format, *start, *step;
        // Type is -1 for plain text; other values choose the barcode named in the caption.
        int type, align, angle, flip, style;
    };
    // Start and step are strings, so a value need not fit a number type. The 17-digit start is
    // above 2^53 and odd, so a double could not hold it exactly. The row starting at 998 reaches
    // 1000 on its third label, one digit more than its format has places for.
    const NumCase text[] = {
        {"0#### 10 から 1 ずつ", "0####", "10", "1", -1, 0, 0, 0, 0},
        {"#,###YEN 1000 から 250 ずつ", "#,###YEN", "1000", "250", -1, 0, 0, 0, 1},
        {"LABEL# 55 から", "LABEL#", "55", "1", -1, 0, 0, 0, 4},
        {"0## 値が桁を超える", "0##", "998", "1", -1, 0, 0, 0, 0},
        {"17 桁", "#,###,###,###,###,###", "12345678901234567", "1", -1, 0, 0, 0, 0},
        {"小数 1.5 から 0.25 ずつ", "#,###", "1.5", "0.25", -1, 0, 0, 0, 2},
        {"回転 30°", "No.0###", "1", "1", -1, 0, 30, 0, 0},
        {"左右反転", "No.0###", "1", "1", -1, 0, 0, 1, 0},
    };
    // JAN-13 has twelve data digits and a check digit, so the first row supplies twelve. The last
    // row supplies fourteen, too many for the code, to show the error display.
    const NumCase codes[] = {
        {"JAN-13", "#", "490123456789", "1", 1, 0, 0, 0, 0},
        {"CODE39", "A-#", "100", "1", 2, 0, 0, 0, 0},
        {"CODE128", "NO#", "5000", "7", 3, 0, 0, 0, 0},
        {"ITF", "0#####", "1", "1", 7, 0, 0, 0, 0},
        {"NW-7", "A#B", "1234", "1", 6, 0, 0, 0, 0},
        {"JAN-13 に 14 桁（エラー）", "#", "49012345678901", "1", 1, 0, 0, 0, 0},
    };
    const NumCase *cases = page == 0 ? text : codes;
    // A pointer does not carry the array's length, so the count has to be chosen by the same test
    // as the array.
    const int count = page == 0 ? int(std::size(text)) : int(std::size(codes));
    for (int i = 0; i < count; ++i) {
        const NumCase &c = cases[i];
        const gallery::Cell cell = gallery::GridCell(i, 1, 50, 80, 2000, page == 0 ? 280 : 330);
        gallery::Caption(dc, cell.x, cell.y, c.caption);
        CLbNumberingParts part;
        part.m_strFormat = c.format;
        part.m_strStart = c.start;
        part.m_strStep = c.step;
        part.m_font.SetFaceName(S("ＭＳ ゴシック"));
        part.m_font.set<uint16_t>(NUMFONTPARAM::Size, 200);
        part.m_font.set<uint16_t>(NUMFONTPARAM::Style, uint16_t(c.style));
        part.m_font.set<uint32_t>(NUMFONTPARAM::Color, RGB(30, 30, 160));
        part.m_barcode.m_nType = c.type;
        part.m_barcode.m_strBarHeight = "1.0";
        part.m_barcode.m_strNarrow = "0.3";
        part.m_barcode.m_strRatio = "2.5";
        // Three labels in a row: the number steps from one to the next.
        double x = cell.x + 20;
        for (int label = 0; label < 3; ++label) {
            // Each label is a fresh copy of the configured part, so the box, angle and flip of one
            // do not carry over to the next.
            CLbNumberingParts one(part);
            one.AddPoint({x, cell.y + 60});
            // The size measured here becomes the box before FitToContent adjusts it. The turn and
            // the flip come last, on the finished box.
            const IntSize s = one.PrepareInsert(&dc);
            one.m_nBoxWidth = s.cx;
            one.m_nBoxHeight = s.cy;
            one.FitToContent(nullptr, &dc);
            one.SetAngle(c.angle);
            if (c.flip)
                one.Flip(nullptr, 1);
            LabelHost host;
            host.m_nBlockFrameView = 1;
            host.label = label;
            one.Draw(&dc, &host);
            // The step uses the width after fitting, so longer numbers push the next label further
            // right and a gap of 60 remains.
            x += one.m_nBoxWidth + 60;
        }
    }
}

// Constructing this object at program start registers the kind. The 2 is its page count, and the
// draw function tells the pages apart by its page argument.
const gallery::Registrar regText{{"text-parts", "text parts, horizontal and vertical", 2, &DrawTextParts}};
const gallery::Registrar regDates{{"dates", "date parts: formats, eras and offsets", 2, &DrawDates}};
const gallery::Registrar regNumbering{{"numbering", "numbering parts as text and as barcodes", 2, &DrawNumbering}};

} // namespace
