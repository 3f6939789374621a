// part-gallery kind "text": laid-out text in every look the renderer draws.
#include "Gallery.h"

#include "../../tests/textengine/TextFixtures.h"
#include "textengine/FontTextMetrics.h"
#include "textengine/TextRender.h"
#include "textparts/PrevTextParts.h"

#include <functional>
#include <numbers>

namespace {

// Runs the text engine and renderer directly, without a text part around them, and draws one short
// sample per look. Cases returns a list of setups. For each one DrawText makes a new engine,
// renderer, geometry and editing flag, lets the setup change them by reference, then reads the
// frame back and renders. Layout, spacing and direction belong to the engine, gradients to the
// renderer, and turn and flip to the geometry. Two samples of the preview part, one in each
// direction, follow in the next free cell.
constexpr COLORREF kRed = RGB(220, 30, 30);
constexpr COLORREF kBlue = RGB(30, 60, 200);
constexpr COLORREF kGreen = RGB(30, 150, 60);
constexpr COLORREF kGold = RGB(240, 180, 20);
constexpr COLORREF kGrey = RGB(120, 120, 120);

// Fill 1 is solid; the cases also use 0 for hollow letters and 2 for a hatch. The shadow offsets
// and shadow border start at zero, so a shadow case has to set the offsets it wants.
TEXTSTYLE Style(int tenthsPt, COLORREF face, int fill = 1)
{
    TEXTSTYLE s = DefaultTextStyle();
    s.SetSize(uint16_t(tenthsPt));
    s.set<int32_t>(ts::DecoFill, fill);
    s.set<uint32_t>(ts::FaceColor, face);
    s.set<int16_t>(ts::ShadHorzOffset, 0);
    s.set<int16_t>(ts::ShadVertOffset, 0);
    s.set<int32_t>(ts::ShadHutiWidth, 0);
    return s;
}

// The setup gets everything that DrawText will use for the sample. Setting editing to true
// switches the sample to the editing view.
struct Case {
    const char *caption;
    std::function<void(CTextEngine &, CTextRenderer &, TEXTFRAMEGEOM &, bool &editing)> setup;
};

std::string S(const char *utf8)
{
    return Sjis(utf8);
}

// The returned setups keep a reference to fonts, so fonts has to outlive the list. DrawText
// declares fonts first, which means it is destroyed last.
std::vector<Case> Cases(FontTextMetrics &fonts)
{
    // The setups copy this helper, but each copy still refers to the caller's metrics object.
    auto text = [&fonts](CTextEngine &e, std::vector<TextRun> runs) { SetRuns(e, &fonts, runs); };
    std::vector<Case> c;
    c.push_back({"塗り（単色）", [=](auto &e, auto &, auto &, bool &) { text(e, {{S("文字Ab"), Style(240, kRed)}}); }});
    c.push_back({"網掛け", [=](auto &e, auto &, auto &, bool &) {
                     TEXTSTYLE s = Style(240, kBlue, 2);
                     s.set<int32_t>(ts::Hatch, 5);
                     s.set<uint32_t>(ts::BackColor, RGB(220, 230, 255));
                     text(e, {{S("網掛け"), s}});
                 }});
    c.push_back({"中抜き＋縁取り", [=](auto &e, auto &, auto &, bool &) {
                     // With fill 0 the inside of the letters stays empty and the blue outline
                     // alone draws them.
                     TEXTSTYLE s = Style(240, kRed, 0);
                     s.set<uint16_t>(ts::Outline, 1);
                     s.set<uint16_t>(ts::OtlSWidth, 40);
                     s.set<uint32_t>(ts::OtlSColor, kBlue);
                     text(e, {{S("縁取り"), s}});
                 }});
    c.push_back({"縁取り 1 重", [=](auto &e, auto &, auto &, bool &) {
                     TEXTSTYLE s = Style(240, kRed);
                     SetTextRings(s, {{60, kGold}});
                     text(e, {{S("縁取り"), s}});
                 }});
    c.push_back({"縁取り 3 重", [=](auto &e, auto &, auto &, bool &) {
                     TEXTSTYLE s = Style(240, RGB(255, 255, 255));
                     SetTextRings(s, {{30, kRed}, {30, kGold}, {30, kBlue}});
                     text(e, {{S("三重"), s}});
                 }});
    c.push_back({"縁取り 10 重", [=](auto &e, auto &, auto &, bool &) {
                     TEXTSTYLE s = Style(240, RGB(255, 255, 255));
                     // Five colours are used twice in the same order, so neighbouring rings always
                     // differ and can be counted.
                     SetTextRings(s, {{12, kRed}, {12, kGold}, {12, kGreen}, {12, kBlue}, {12, kGrey}, {12, kRed},
                               {12, kGold}, {12, kGreen}, {12, kBlue}, {12, kGrey}});
                     text(e, {{S("十重"), s}});
                 }});
    // Captions are looked up by the order value, not by position, so the samples appear as 0, 2, 1
    // with matching names. Each setup captures its own copy of order.
    for (int order : {0, 2, 1}) {
        static const char *names[3] = {"重ね順 0（縁が下）", "重ね順 1（逆順）", "重ね順 2（文字ごと）"};
        c.push_back({names[order], [=](auto &e, auto &, auto &, bool &) {
                         // The negative spacing pulls the letters over each other; without an
                         // overlap between them the stacking orders would be hard to tell apart.
                         e.m_layout.SetColumnSpacing(-40);
                         e.m_layout.SetStackOrder(order);
                         TEXTSTYLE s = Style(240, kRed);
                         SetTextRings(s, {{40, kGold}, {40, kBlue}});
                         text(e, {{S("重なり"), s}});
                     }});
    }
    c.push_back({"グラデーション", [=](auto &e, auto &r, auto &, bool &) {
                     // The gradient is held by the renderer and not by the style, so it applies to
                     // the whole sample and not to one run.
                     r.m_fillGrad = TwoColourTextGrad(kRed, kBlue);
                     text(e, {{S("グラデ"), Style(240, kRed)}});
                 }});
    c.push_back({"グラデーション＋縁（重ね順 2）", [=](auto &e, auto &r, auto &, bool &) {
                     r.m_fillGrad = TwoColourTextGrad(kRed, kBlue);
                     e.m_layout.SetStackOrder(2);
                     TEXTSTYLE s = Style(240, kRed);
                     SetTextRings(s, {{40, kGold}});
                     text(e, {{S("グラデ"), s}});
                 }});
    c.push_back({"影", [=](auto &e, auto &, auto &, bool &) {
                     TEXTSTYLE s = Style(240, kRed);
                     s.set<uint16_t>(ts::Shadow, 1);
                     s.set<int16_t>(ts::ShadHorzOffset, 8);
                     s.set<int16_t>(ts::ShadVertOffset, 8);
                     s.set<int32_t>(ts::ShadFill, 1);
                     s.set<uint32_t>(ts::ShadFColor, kGrey);
                     text(e, {{S("影付き"), s}});
                 }});
    c.push_back({"ぼかし影", [=](auto &e, auto &, auto &, bool &) {
                     TEXTSTYLE s = Style(240, kRed);
                     s.set<uint16_t>(ts::Shadow, 1);
                     s.set<int16_t>(ts::ShadHorzOffset, 10);
                     s.set<int16_t>(ts::ShadVertOffset, 10);
                     s.set<int32_t>(ts::ShadFill, 1);
                     s.set<uint32_t>(ts::ShadFColor, RGB(40, 40, 40));
                     // The blur is the one kind of setting this sample has beyond the plain
                     // shadow; the larger offset and darker colour make it easier to see.
                     s.set<int32_t>(ts::ShadVignette, 30);
                     text(e, {{S("ぼかし"), s}});
                 }});
    c.push_back({"グラデーション影（ぼかし）", [=](auto &e, auto &r, auto &, bool &) {
                     TEXTSTYLE s = Style(240, kBlue);
                     s.set<uint16_t>(ts::Shadow, 1);
                     s.set<int16_t>(ts::ShadHorzOffset, 10);
                     s.set<int16_t>(ts::ShadVertOffset, 10);
                     // Shadow fill 3 takes its colours from the renderer's shadow gradient, where
                     // fill 1 uses ShadFColor.
                     s.set<int32_t>(ts::ShadFill, 3);
                     s.set<int32_t>(ts::ShadVignette, 20);
                     r.m_shadowGrad = TwoColourTextGrad(kGold, kRed);
                     text(e, {{S("影グラデ"), s}});
                 }});
    c.push_back({"下線（色の違う続き）", [=](auto &e, auto &, auto &, bool &) {
                     // The red and blue runs touch, so the underline changes colour without a gap.
                     // The grey space has no underline and breaks the line before the last red
                     // run.
                     TEXTSTYLE a = Style(200, kRed), b = Style(200, kBlue), p = Style(200, kGrey);
                     a.set<uint16_t>(ts::Deco, 4);
                     b.set<uint16_t>(ts::Deco, 4);
                     text(e, {{"ab", a}, {S("かき"), b}, {" ", p}, {"ef", a}});
                 }});
    c.push_back({"縦書き", [=](auto &e, auto &, auto &, bool &) {
                     e.m_layout.SetDirection(0);
                     // Replaces the 900 by 170 frame that DrawText set beforehand. Direction and
                     // frame are both in place before the text is laid out.
                     e.SetTextFrame({0, 0, 200, 250});
                     TEXTSTYLE s = Style(160, kBlue);
                     s.set<uint16_t>(ts::Deco, 4);
                     text(e, {{S("縦書き\n「Ａ」"), s}});
                 }});
    c.push_back({"斜体 14°", [=](auto &e, auto &, auto &, bool &) {
                     TEXTSTYLE s = Style(240, kRed);
                     s.set<uint16_t>(ts::Deco, 2);
                     s.set<int32_t>(ts::ItalicStyle, 1);
                     SetTextRings(s, {{40, kGold}});
                     text(e, {{S("斜体Ab"), s}});
                 }});
    c.push_back({"回転 30°", [=](auto &e, auto &, auto &g, bool &) {
                     TEXTSTYLE s = Style(240, kRed);
                     s.set<uint16_t>(ts::Deco, 4);
                     text(e, {{S("回転Ab"), s}});
                     // The geometry takes radians, so 30 degrees becomes about 0.524. The layout
                     // itself stays unturned.
                     g.angle = 30 * std::numbers::pi / 180;
                 }});
    c.push_back({"左右反転", [=](auto &e, auto &, auto &g, bool &) {
                     TEXTSTYLE s = Style(240, kRed);
                     s.set<uint16_t>(ts::Deco, 4);
                     text(e, {{S("反転Ab"), s}});
                     // Flip 1 mirrors left to right, as it does for the parts.
                     g.flip = 1;
                 }});
    c.push_back({"編集中の表示", [=](auto &e, auto &, auto &, bool &editing) {
                     TEXTSTYLE a = Style(240, kRed), b = Style(240, kRed, 0);
                     b.set<uint16_t>(ts::Outline, 1);
                     // The hollow run takes its outline colour from this field here, not from
                     // OtlSColor as in the outline sample above.
                     b.set<uint32_t>(ts::OldOutlineColor, kBlue);
                     a.set<uint16_t>(ts::Deco, 4);
                     text(e, {{S("編集"), a}, {S("中"), b}});
                     editing = true;
                 }});
    return c;
}

void DrawText(Dc &dc, int)
{
    FontTextMetrics fonts;
    const std::vector<Case> cases = Cases(fonts);
    constexpr double kCellW = 1000, kCellH = 262;
    for (size_t i = 0; i < cases.size(); ++i) {
        const gallery::Cell cell = gallery::GridCell(int(i), 2, 50, 40, kCellW, kCellH);
        // New objects for every case keep a direction, frame or gradient set by one from reaching
        // the next.
        CTextEngine e;
        e.m_pMetrics = &fonts;
        e.m_layout = DefaultTextLayout();
        e.m_layout.SetAlignBase(1);
        // This is the default frame; a setup may replace it, as the vertical case does.
        e.SetTextFrame({0, 0, 900, 170});
        CTextRenderer r(e, &fonts);
        TEXTFRAMEGEOM g;
        bool editing = false;
        cases[i].setup(e, r, g, editing);
        // Read after the setup, since the setup may have changed the frame. The default gives half
        // sizes of 450 and 85, and the vertical case 100 and 125.
        const CRectD f = e.GetTextFrame();
        g.halfWidth = f.Width() / 2;
        g.halfHeight = f.Height() / 2;
        gallery::Caption(dc, cell.x, cell.y, cases[i].caption);
        // Covers the pen, the brush and the moved origin. Without the restore the next caption and
        // frame would be shifted.
        const int saved = dc.SaveDC();
        const double top = cell.y + 40;
        // The frame, then the text in it.
        dc.SelectPen(Pen::Create(PS_DOT, 0, RGB(180, 180, 180)));
        // The rectangle is drawn as an outline, with no fill.
        dc.SelectBrush(Brush::Null());
        const double x = cell.x, y = top;
        dc.Rectangle(int(x), int(y), int(x + f.Width()), int(y + f.Height()));
        // The text is laid out from (0, 0), so the origin is moved to the frame's corner. With x =
        // 50 and y = 80 the window origin moves by (-50, -80), and logical (0, 0) then lands on
        // (50, 80). The frame is drawn before this because its coordinates already include the
        // offset.
        dc.OffsetWindowOrg(-int(x), -int(y));
        // The editing view is drawn without the geometry, so a turn or flip set by a case would
        // have no effect there.
        if (editing)
            r.DrawEditingText(dc);
        else
            r.RenderText(dc, g);
        dc.RestoreDC(saved);
    }

    // The sample of the text attribute sheet: the preview part sizes its
    // frame to the sample, over the frame's fill.
    const gallery::Cell cell = gallery::GridCell(int(cases.size()), 2, 50, 40, kCellW, kCellH);
    gallery::Caption(dc, cell.x, cell.y, "プレビュー（横書き・縦書き、制御文字は「.」）");
    FILLPARAM frameFill;
    frameFill.nFillMode = 1;
    frameFill.crFace = RGB(235, 240, 250);
    TEXTSTYLE s = Style(180, kBlue);
    SetTextRings(s, {{40, kGold}});
    s.set<uint16_t>(ts::Shadow, 1);
    s.set<int16_t>(ts::ShadHorzOffset, 6);
    s.set<int16_t>(ts::ShadVertOffset, 6);
    s.set<int32_t>(ts::ShadFill, 1);
    s.set<uint32_t>(ts::ShadFColor, kGrey);
    // Runs along the row; the second preview starts where the first one ended.
    double x = cell.x;
    for (int direction : {1, 0}) {
        const std::string sample = direction ? S("あア亜Aa\t1\n二行目") : S("縦書\n二行");
        CPrevTextParts part;
        TEXTLAYOUT layout = DefaultTextLayout();
        layout.SetDirection(direction);
        // The 1 by 1 frame fixes the top left corner and nothing more, because the real size comes
        // from the sample.
        part.SetTextFrame({x, cell.y + 40, x + 1, cell.y + 41});
        // The length counts bytes of the converted string, not characters. In Shift_JIS the
        // vertical sample is four two-byte characters and a newline, so 9.
        part.SetPreviewText(layout, int(sample.size()), &fonts, DefaultTextGrad(), DefaultTextGrad(), s, frameFill,
                            sample.data());
        part.Draw(&dc, nullptr);
        // The frame has to be read after SetPreviewText, once it has grown to fit the sample.
        x = part.GetTextFrame().right + 60;
    }
}

// One page, so DrawText ignores its page argument.
const gallery::Registrar reg{{"text", "laid-out text: fills, outline rings, gradients, shadows, underlines", 1,
                              &DrawText}};

} // namespace
