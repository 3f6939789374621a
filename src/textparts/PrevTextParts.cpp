/*
 * Turns a run of raw bytes into a laid-out text in a single style and paints it. SetPreviewText
 * fills the engine's buffer byte by byte, positions characters and lines, then derives the frame
 * from them and aligns the lines within it. DrawDirect paints from the state this leaves behind:
 * layout, gradients, frame fill, buffer and frame. Both pack the buffer only if they opened it
 * themselves.
 */
#include "textparts/PrevTextParts.h"

#include "foundation/LbFDC.h"
#include "platform/Codepage.h"
#include "textparts/LbTextParts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

CPrevTextParts::CPrevTextParts() : CLbRectParts(CRectD(0, 0, 1, 1))
{
    m_fillGrad = DefaultTextGrad();
    m_shadowGrad = DefaultTextGrad();
    // Mode 0 makes DrawDirect skip the frame fill until SetPreviewText supplies one.
    m_frameFill.nFillMode = 0;
}

CPrevTextParts::~CPrevTextParts() = default;

CRectD CPrevTextParts::GetTextFrame() const
{
    const CPointD *p = PointArray();
    if (!p || GetPointCount() < 2)
        return {};
    // The two points may be stored in any order; the result always has its left and top as the
    // smaller values.
    return {std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)};
}

void CPrevTextParts::SetTextFrame(const CRectD &rc)
{
    CPointD pts[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    ResizePoints(2, pts);
    RecalcGeometry();
    FrameChanged();
}

void CPrevTextParts::SetPreviewText(const TEXTLAYOUT &layout, int length, TextMetricsProvider *dc,
                                    const TEXTGRAD &fillGrad, const TEXTGRAD &shadowGrad, const TEXTSTYLE &style,
                                    const FILLPARAM &frameFill, const char *text)
{
    // Nothing of an earlier sample survives: empty the buffer and the block.
    DiscardEditBuffer();
    if (HasTextBlock()) {
        UnpackEditBuffer();
        Buff()->nBytes = Buff()->nLines = Buff()->nStyles = 0;
        PackEditBuffer();
    }
    m_layout = layout;
    m_fillGrad = fillGrad;
    m_shadowGrad = shadowGrad;
    m_insertStyle = style;
    m_frameFill = frameFill;
    // The part keeps this pointer after the call. Without dc the earlier provider stays in place.
    if (dc)
        m_pMetrics = dc;

    const int unpacked = UnpackEditBuffer();
    TEXTBUFF &b = *Buff();
    b.nBytes = 0;
    b.nStyles = 0;
    const int index = FindOrAddStyle(style);
    m_nCurStyle = index;
    b.nLines = 1;
    b.lines[0] = TEXTLINE{};

    const bool vertical = IsVertical();
    const double em = StyleSizeInUnits(style);
    std::unique_ptr<TextMeasureFont> jp, en;
    if (dc) {
        jp = CreateStyleFont(dc, style, true, 0);
        en = CreateStyleFont(dc, style, false, 0);
    }
    // Without dc, or when a glyph measures zero, the fallback applies: a full character size for a
    // double-byte character, half for a single-byte one.
    auto advance = [&](TextMeasureFont *font, uint16_t code, double fallback) {
        const double a = dc ? std::abs(dc->GlyphAdvance(font, code, vertical)) : 0.0;
        return a > 0 ? a : fallback;
    };
    const int n = std::clamp(length, 0, TEXT_MAX_BYTES);
    // Text, style index and advance are parallel arrays with one entry per byte, so each byte has
    // to fill all three.
    auto put = [&](uint8_t c, double adv) {
        const int i = b.nBytes++;
        b.text[size_t(i)] = c;
        b.styleIndex[size_t(i)] = uint8_t(std::max(index, 0));
        b.advance[size_t(i)] = adv;
    };
    for (int i = 0; text && i < n && b.nBytes < TEXT_MAX_BYTES; ++i) {
        const uint8_t c = uint8_t(text[i]);
        // A lead byte needs a following byte in the input and room for two in the buffer, so a
        // pair is never split. Failing that, it shows as a full stop.
        const bool lead = codepage::isLeadByte(c) && i + 1 < n && b.nBytes + 1 < TEXT_MAX_BYTES;
        const uint8_t t = lead ? uint8_t(text[i + 1]) : 0;
        const bool pair = lead && t >= 0x40 && t <= 0xFC && t != 0x7F;
        if (c == 0x0A) {
            put(c, 0);
            TEXTLINE &cur = b.lines[size_t(b.nLines - 1)];
            // The newline belongs to the line it ends: "AB", newline, "C" gives a first line of 3
            // bytes and a second starting at 3. At the line limit, further text stays on the last
            // line.
            cur.count = uint16_t(b.nBytes - cur.first);
            if (b.nLines < TEXT_MAX_LINES) {
                TEXTLINE next;
                next.first = b.nBytes;
                b.lines[size_t(b.nLines++)] = next;
            }
        } else if (pair) {
            // The lead byte carries the whole width and the trail byte none, so 0x82 0xA0 is
            // measured once, as code 0x82A0.
            put(c, advance(jp.get(), uint16_t(c << 8 | t), em));
            put(t, 0);
            ++i;
        } else if (c >= 0x20 && c != 0x7F && !codepage::isLeadByte(c) && c != 0x80 && c != 0xA0 && c < 0xFD) {
            put(c, advance(en.get(), c, em / 2));
        } else {
            put('.', advance(en.get(), '.', em / 2));
        }
    }
    TEXTLINE &last = b.lines[size_t(b.nLines - 1)];
    last.count = uint16_t(b.nBytes - last.first);

    double longest = 0;
    for (int line = 0; line < b.nLines; ++line)
        longest = std::max(longest, CalcCharPositions(line));
    CalcLinePositions(0);
    const TEXTLINE &end = b.lines[size_t(b.nLines - 1)];
    const double across = end.position + end.thickness;
    const CPointD origin = PointArray() ? PointArray()[0] : CPointD();
    // One spare unit is added along the lines. With a longest line of 80 and 24 across, horizontal
    // text gets 81 by 24 and vertical text 24 by 81.
    const double w = vertical ? across : longest + 1, h = vertical ? longest + 1 : across;
    SetTextFrame({origin.x, origin.y, origin.x + w, origin.y + h});
    // Alignment comes last because it needs the final frame.
    for (int line = 0; line < b.nLines; ++line)
        AlignLine(line);
    if (unpacked == 1)
        PackEditBuffer();
}

void CPrevTextParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    if (!dc)
        return;
    const CRectD f = GetTextFrame();
    const CPointD c = f.CenterPoint();
    if (m_frameFill.nFillMode != 0) {
        CLbFDC fdc(dc);
        SetFdcDrawParams(nullptr, &m_frameFill, nullptr, &fdc, nullptr, 0);
        fdc.DrawRect(f.left, f.top, f.right, f.bottom, m_dAngle, c.x, c.y);
    }
    const int unpacked = UnpackEditBuffer();
    if (TEXTBUFF *b = Buff()) {
        TEXTGRAD fillGrad = m_fillGrad, shadowGrad = m_shadowGrad;
        std::vector<TEXTSTYLE> savedStyles;
        if (m_wOutlineOnly) {
            // The outline styles overwrite the buffer's own, so these are saved and put back
            // before packing; the gradients are changed only in local copies.
            savedStyles.assign(b->styles.begin(), b->styles.begin() + b->nStyles);
            CLbTextParts::MakeOutlineStyles(*b, options ? options->m_crCutLine : CLbTextParts::kOutlineOnlyColor);
            fillGrad.set<uint16_t>(0, 0);
            shadowGrad.set<uint16_t>(0, 0);
        }
        const int saved = dc->SaveDC();
        // The renderer draws relative to the frame's corner: for a frame at (30,10), its (0,0)
        // lands there. RestoreDC undoes the shift.
        dc->OffsetWindowOrg(-RoundToInt(f.left), -RoundToInt(f.top));
        CTextRenderer renderer(*this);
        renderer.m_fillGrad = fillGrad;
        renderer.m_shadowGrad = shadowGrad;
        renderer.m_effect = GetBlockEffect();
        renderer.RenderText(*dc, {f.Width() / 2, f.Height() / 2, m_dAngle * std::numbers::pi / 180.0,
                                  uint32_t(m_wFlip)});
        dc->RestoreDC(saved);
        if (!savedStyles.empty())
            std::copy(savedStyles.begin(), savedStyles.end(), b->styles.begin());
    }
    if (unpacked == 1)
        PackEditBuffer();
}
