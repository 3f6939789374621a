// Auto-fit (one size and condense ratio for the whole text so that every
// paragraph stands on one line in the frame) and scaling of the text with
// its frame.

#include "textengine/TextEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// In the auto-fit code sizes count 1/10 point, so the bounds mean 1 to 999 points. The scaling
// code applies the same numbers to the raw size and width fields of a style.
constexpr int kMinSize = 10;
constexpr int kMaxSize = 9990;

// Rounds before clamping, so 9.6 becomes 10 and the result fits the 16-bit field even at the upper
// bound.
uint16_t clampSize(double v)
{
    return uint16_t(std::clamp(RoundToInt(v), kMinSize, kMaxSize));
}

} // namespace

// Each paragraph's count includes its line feed: "AB\nC" gives {0,3} and {3,1}. The byte scan
// cannot mistake half a character for a line feed, since 0x0A is no trail byte in code page 932.
std::vector<CTextEngine::Paragraph> CTextEngine::ListParagraphs() const
{
    const TEXTBUFF &b = *m_pBuff;
    std::vector<Paragraph> out;
    int start = 0;
    for (int i = 0; i < b.nBytes; ++i) {
        if (b.text[size_t(i)] == '\n') {
            out.push_back({start, i + 1 - start});
            start = i + 1;
        }
    }
    // Text after the last line feed is a paragraph of its own. When the text ends with a line
    // feed, an empty paragraph is added only if the laid-out lines end with an empty one, so it
    // counts when the height is shared out.
    if (start < b.nBytes)
        out.push_back({start, b.nBytes - start});
    else if (b.nBytes > 0 && b.nLines > 0 && b.lines[size_t(b.nLines) - 1].count == 0)
        out.push_back({b.nBytes, 0});
    return out;
}

// Lays the paragraph out on one endless line and returns where its last visible character ends.
// Size and ratio replace those of the styles, while face and weight still come from each
// character; the buffer is not changed.
double CTextEngine::MeasureParagraphAt(TextMetricsProvider *dc, const Paragraph &para, int size, int ratio)
{
    dc = Measurer(dc);
    const TEXTBUFF &b = *m_pBuff;
    const int end = std::min<int>(para.first + para.count, b.nBytes);
    // There are 720 tenths of a point to the inch, so size 720 makes an em of one inch in layout
    // units.
    const double em = m_dUnitsPerInch * size / 720.0;
    const double spacing = m_layout.ColumnSpacing();

    std::unique_ptr<TextMeasureFont> font;
    TEXTSTYLE fontKeyStyle;
    bool fontKeyJapanese = false, haveFont = false;

    double e = 0, prevA = 0, lastEnd = 0;
    for (int i = para.first, k = 0; i < end; ++k) {
        const int len = b.CharLen(i, end);
        const uint8_t c = b.text[size_t(i)];
        // Single bytes 0xA1 to 0xDF are half-width katakana: they advance like one-byte characters
        // but take the Japanese face.
        const bool japanese = len == 2 || (c >= 0xA1 && c <= 0xDF);
        double a = 0;
        if (c != '\n') {
            TEXTSTYLE trial = b.StyleOf(i);
            // The unit must be reset along with the size, or the trial size would be read in the
            // unit of the style.
            trial.set<int32_t>(ts::FontSizeUnit, 0);
            trial.SetSize(uint16_t(std::clamp(size, 0, 0xFFFF)));
            trial.SetShape(0);
            if (ratio < 100) {
                // The shrinking has to act along the line: shape 2 does so in vertical text, shape
                // 1 in horizontal text.
                if (IsVertical()) {
                    trial.SetShape(2);
                    trial.SetHeitai(uint16_t(std::max(ratio, 0)));
                } else {
                    trial.SetShape(1);
                    trial.SetTyoutai(uint16_t(std::max(ratio, 0)));
                }
            }
            if (dc) {
                // Consecutive characters of one face and weight share a font.
                const size_t faceOff = japanese ? ts::FontNameJpn : ts::FontNameEng;
                const size_t bitsOff = japanese ? ts::DecoJpn : ts::DecoEng;
                // Size and shape are the same for all characters of this call, so only the script,
                // the face name and the two low decoration bits decide whether a new font is
                // needed.
                const bool same =
                    haveFont && japanese == fontKeyJapanese &&
                    std::memcmp(trial.data() + faceOff, fontKeyStyle.data() + faceOff, ts::kFaceBytes) == 0 &&
                    (trial.get<uint16_t>(bitsOff) & 3) == (fontKeyStyle.get<uint16_t>(bitsOff) & 3);
                if (!same) {
                    font = CreateStyleFont(dc, trial, japanese, 0.0);
                    fontKeyStyle = trial;
                    fontKeyJapanese = japanese;
                    haveFont = true;
                }
                const uint16_t code = len == 2 ? uint16_t(c << 8 | b.text[size_t(i) + 1]) : c;
                a = std::fabs(dc->GlyphAdvance(font.get(), code, IsVertical()));
                if (!std::isfinite(a))
                    a = 0;
            }
            // Without a measurer, or when it gives no usable advance, a two-byte character counts
            // as one em and a one-byte character as half an em.
            if (a == 0)
                a = len == 2 ? em : em / 2;
        }
        // Spacing is a percentage of the mean of two neighbouring advances: with both 10 wide, the
        // previous one ending at 10 and spacing 20, the next starts at 12. The first character has
        // no predecessor and starts at 0.
        const double p = k == 0 ? 0 : NextCharStart(e, prevA, a, spacing, true);
        e = p + a;
        prevA = a;
        // The line feed takes part in the spacing but must not lengthen the paragraph, so its end
        // is not recorded.
        if (c != '\n')
            lastEnd = e;
        i += len;
    }
    return lastEnd;
}

std::pair<double, int> CTextEngine::MeasureWidestParagraph(TextMetricsProvider *dc, const std::vector<Paragraph> &paras,
                                                           int size, int ratio)
{
    // Starting below zero lets a paragraph of length 0 still win an index; index -1 thus means
    // that the list was empty. Among equal lengths the first is kept.
    double widest = -1;
    int index = -1;
    for (size_t i = 0; i < paras.size(); ++i) {
        double len = MeasureParagraphAt(dc, paras[i], size, ratio);
        if (len > widest) {
            widest = len;
            index = int(i);
        }
    }
    return {std::max(widest, 0.0), index};
}

// Largest size at which n lines and the n - 1 gaps between them, each gap a percentage of the
// size, fill the frame across the lines.
int CTextEngine::HeightDerivedSize(int n) const
{
    const double d = m_layout.LineSpacing();
    // With 2 lines and spacing 50 this is 250, so a frame 300 units across gives 120 units a line:
    // 2 * 120 + 60 = 300. At 254 units to the inch that is 340 tenths of a point.
    const double denom = d * (n - 1) + n * 100.0;
    // Strongly negative spacing can cancel the lines' own height; the height then sets no limit.
    if (denom <= 0)
        return kMaxSize;
    const double size = AcrossExtent() * 100.0 / denom * 720.0 / 254.0;
    // The inner clamp comes before the conversion to int, so an extreme quotient cannot overflow
    // it. Truncating instead of rounding keeps the lines within the frame.
    return std::clamp(int(std::trunc(std::clamp(size, 0.0, double(kMaxSize)))), 1, kMaxSize);
}

// The size that fits the height is the starting point. If the widest paragraph is too long at that
// size, the search goes on with that paragraph alone.
int CTextEngine::CalcAutoFitFontSize(TextMetricsProvider *dc, const std::vector<Paragraph> &paras)
{
    const double L = AlongExtent();
    const int s = HeightDerivedSize(int(paras.size()));
    auto [widest, index] = MeasureWidestParagraph(dc, paras, s, 100);
    if (index < 0 || widest <= L)
        return s;
    const Paragraph &p = paras[size_t(index)];
    // Length grows roughly with size, so a proportional guess lands close: size 340, length 1360
    // and room for 1000 give 250. Real advances need not scale exactly, hence the single steps
    // that follow.
    int l = std::clamp(RoundToInt(s * L / widest), 9, kMaxSize);
    if (MeasureParagraphAt(dc, p, l, 100) > L) {
        // Stops at 9 even if the paragraph is still too long there.
        while (l > 9 && MeasureParagraphAt(dc, p, l, 100) > L)
            --l;
        return l;
    }
    while (l < kMaxSize && MeasureParagraphAt(dc, p, l + 1, 100) <= L)
        ++l;
    return l;
}

// Returns the ratio in percent at which the widest paragraph fits at a fixed size, 100 if nothing
// needs shrinking. It may return 0 when no ratio fits; CalcAutoFitSize raises that to 1.
int CTextEngine::CalcAutoFitCondense(TextMetricsProvider *dc, const std::vector<Paragraph> &paras, int size)
{
    const double L = AlongExtent();
    auto [widest, index] = MeasureWidestParagraph(dc, paras, size, 100);
    if (index < 0 || widest <= L)
        return 100;
    const Paragraph &para = paras[size_t(index)];
    // Room for 1000 and a length of 1250 give a first guess of 80, which is then corrected by
    // steps of one percent.
    int p = std::clamp(RoundToInt(L / widest * 100.0), 0, 100);
    const double len = MeasureParagraphAt(dc, para, size, p);
    if (len == L)
        return p;
    if (len > L) {
        while (p > 0 && MeasureParagraphAt(dc, para, size, p) > L)
            --p;
        return p;
    }
    while (p + 1 <= 100 && MeasureParagraphAt(dc, para, size, p + 1) < L)
        ++p;
    return p;
}

// Returns false, with both outputs untouched, when auto-fit is off or there are no paragraphs.
// Otherwise mode 3 fits by size alone, mode 1 takes the size from the height and condenses to it,
// and the remaining mode condenses at the size passed in.
bool CTextEngine::CalcAutoFitSize(TextMetricsProvider *dc, int &condense, int &size)
{
    const int mode = m_layout.AutoFit();
    if (mode == 0)
        return false;
    const std::vector<Paragraph> paras = ListParagraphs();
    if (paras.empty())
        return false;
    if (mode == 3) {
        condense = 100;
        size = CalcAutoFitFontSize(dc, paras);
    } else if (mode == 1) {
        size = HeightDerivedSize(int(paras.size()));
        condense = CalcAutoFitCondense(dc, paras, size);
    } else {
        condense = CalcAutoFitCondense(dc, paras, size);
    }
    if (condense <= 0)
        condense = 1;
    return true;
}

void CTextEngine::ApplyAutoFit(TextMetricsProvider *dc)
{
    // The result is kept because the buffer is packed again at the end only if this call returned
    // 1.
    const int unpacked = UnpackEditBuffer();
    if (!m_pBuff)
        return;
    TEXTBUFF &b = *m_pBuff;
    if (b.nBytes == 0) {
        BreakLines(0);
    } else {
        TEXTSTYLE first;
        GetFirstCharStyle(first);
        // The trials measure in 1/10 point: the starting size (mode 2 keeps
        // it) is converted from the unit the style keeps it in.
        int size = std::clamp(RoundToInt(StyleSizeInUnits(first) * 720.0 / m_dUnitsPerInch), kMinSize, kMaxSize);
        int condense = 100;
        if (CalcAutoFitSize(dc, condense, size)) {
            const int shape = condense == 100 ? 0 : (IsVertical() ? 2 : 1);
            // Key 2 carries the size and key 3 the shape; the ratio goes under key 4 for shape 1
            // and key 5 for shape 2. The list covers the whole text, so differing sizes and shapes
            // are evened out.
            TextAttrList list{{2, uint32_t(size)}, {3, uint32_t(shape)}};
            if (shape == 1)
                list.push_back({4, double(condense)});
            else if (shape == 2)
                list.push_back({5, double(condense)});
            // The fitted size is in 1/10 point, as the trials measured it:
            // a style kept in another unit takes that unit too.
            for (int i = 0; i < b.nStyles; ++i)
                b.styles[size_t(i)].set<int32_t>(ts::FontSizeUnit, 0);
            bool sizeChanged = false;
            int result = TEXT_OK;
            ApplyAttributesToRange(list, 0, b.nBytes, sizeChanged, result);
        }
        // Breaking lines relies on the advances, so they are measured first, even when no fit was
        // applied.
        MeasureChars(dc);
        BreakLines(0);
    }
    if (unpacked == 1)
        PackEditBuffer();
}

// ---- Scaling -------------------------------------------------------------------------

void CTextEngine::ScaleStyleSizes(double f)
{
    TEXTBUFF &b = *m_pBuff;
    for (int i = 0; i < b.nStyles; ++i) {
        TEXTSTYLE &s = b.styles[size_t(i)];
        s.SetSize(clampSize(s.Size() * f));
        if (s.Shape() == 3) {
            s.set<uint16_t>(ts::FontWidth, clampSize(s.WidthJpn() * f));
            s.set<uint16_t>(ts::FontWidthEng, clampSize(s.WidthEng() * f));
        }
    }
}

int CTextEngine::ScaleText(TextMetricsProvider *dc, double sx, double sy)
{
    BuffScope scope(*this);
    if (!scope.ok())
        return 1;
    return sx == sy ? ScaleTextUniform(dc, sx) : ScaleTextNonUniform(dc, sx, sy);
}

// Scales the styles and then nudges their sizes until the text breaks into as many lines as
// before.
int CTextEngine::ScaleTextUniform(TextMetricsProvider *dc, double factor)
{
    BuffScope scope(*this);
    if (!scope.ok())
        return 1;
    TEXTBUFF &b = *m_pBuff;
    // Must be read before the first BreakLines, which replaces the count.
    const int lines = b.nLines;
    ScaleStyleSizes(factor);
    MeasureChars(dc);
    int result = BreakLines(0);
    // Too few lines means the text is too small, so it grows by 5 percent; too many and it shrinks
    // by 5 percent. The step limit ends the loop when no size restores the count, for instance
    // when the steps jump back and forth over it.
    for (int step = 0; step < 50 && b.nLines != lines; ++step) {
        ScaleStyleSizes(b.nLines < lines ? 1.05 : 0.95);
        MeasureChars(dc);
        result = BreakLines(0);
    }
    return result;
}

int CTextEngine::ScaleTextNonUniform(TextMetricsProvider *dc, double sx, double sy)
{
    BuffScope scope(*this);
    if (!scope.ok())
        return 1;
    // The frame on entry is kept as a minimum: the fitting below may enlarge it but must not leave
    // it smaller.
    const CRectD scaled = GetTextFrame();
    if (sx != 1)
        ScaleStylesAlongX(dc, sx);
    if (sy != 1)
        ScaleStylesAlongY(dc, sy);
    // Scaling across the lines changes sizes too (a style is enlarged and
    // flattened back), so the advances are measured again in every case.
    MeasureChars(dc);
    LayoutCharsAndFitFrame();
    CRectD f = GetTextFrame();
    const double w = scaled.right - scaled.left, h = scaled.bottom - scaled.top;
    // Vertical text grows leftwards from the right edge, horizontal text rightwards from the left
    // edge; the top stays put in both.
    if (IsVertical()) {
        f.left = std::min(f.left, f.right - w);
        f.bottom = std::max(f.bottom, f.top + h);
    } else {
        f.right = std::max(f.right, f.left + w);
        f.bottom = std::max(f.bottom, f.top + h);
    }
    SetTextFrame(f);
    CalcLinePositions(0);
    FitFrameToLines(true);
    f = GetTextFrame();
    // Fitting to the lines can shrink the frame across them, which is the width in vertical text
    // and the height in horizontal text, so that extent is brought back to its minimum.
    if (IsVertical()) {
        if (f.right - f.left < w) {
            f.left = f.right - w;
            SetTextFrame(f);
        }
    } else if (f.bottom - f.top < h) {
        f.bottom = f.top + h;
        SetTextFrame(f);
    }
    return 1;
}

TextFontMetrics CTextEngine::GetStyleTextMetrics(TextMetricsProvider *dc, const TEXTSTYLE &style) const
{
    dc = Measurer(dc);
    if (!dc)
        return {};
    // The metrics are taken from the Japanese face, whatever characters use the style.
    std::unique_ptr<TextMeasureFont> font = CreateStyleFont(dc, style, true, 0.0);
    return dc->GetTextMetrics(font.get());
}

namespace {

// The roles of the two axes in scaling along one of them: the extent along
// the scaled axis, the mode and ratio field that shrink it, and those that
// shrink the other axis.
struct ScaleAxis {
    bool xAxis;
    int shrinkMode; // 1 condensed for x, 2 flattened for y
    size_t shrinkField;
    int crossMode;
    size_t crossField;
};

} // namespace

// Finds a size whose unshrunk metric comes near the target: a straight line through two measured
// sizes gives a guess, and steps of 10 refine it. The caller evens out what remains with a ratio.
int CTextEngine::FindSizeForMetric(TextMetricsProvider *dc, double target, const TEXTSTYLE &style, Metric which) const
{
    auto measure = [&](int size) {
        TEXTSTYLE s = style;
        s.SetShape(0);
        s.SetSize(uint16_t(size));
        TextFontMetrics m = GetStyleTextMetrics(dc, s);
        // The x axis means character width in horizontal text but height in vertical text, and the
        // y axis the reverse.
        const bool widthMetric = (which == MetricX) != IsVertical();
        return double(widthMetric ? m.aveCharWidth : m.height);
    };
    const int current = std::clamp<int>(style.Size(), kMinSize, kMaxSize);
    const double m10 = measure(kMinSize), mc = measure(current);
    double guess = current;
    if (mc != m10)
        guess = kMinSize + (target - m10) * (current - kMinSize) / (mc - m10);
    // Written as a negation so that a NaN guess also ends here, before it is converted to int.
    if (!(guess >= kMinSize))
        return kMinSize;
    if (guess > kMaxSize)
        return kMaxSize;
    int size = RoundToInt(guess);
    if (measure(size) > target) {
        while (size - 10 >= kMinSize && measure(size) > target)
            size -= 10;
    } else {
        while (size + 10 <= kMaxSize && measure(size) < target)
            size += 10;
    }
    return std::clamp(size, kMinSize, kMaxSize);
}

namespace {

// Keeps ratios from 10 to 99; from 100 on the style becomes normal, so no shrunken shape is left
// with a ratio that does nothing.
void setRatio(TEXTSTYLE &s, int mode, size_t field, int ratio)
{
    ratio = std::max(ratio, 10);
    if (ratio >= 100) {
        s.SetShape(0);
        s.set<uint16_t>(field, 100);
        return;
    }
    s.SetShape(mode);
    s.set<uint16_t>(field, uint16_t(ratio));
}

} // namespace

static void scaleStylesAlong(CTextEngine &engine, TextMetricsProvider *dc, double factor, const ScaleAxis &axis)
{
    TEXTBUFF &b = *engine.Buff();
    const bool vertical = engine.IsVertical();
    // Extent of a style along the scaled axis and across it.
    auto extents = [&](const TEXTSTYLE &s) {
        TextFontMetrics m = engine.GetStyleTextMetrics(dc, s);
        const double x = vertical ? m.height : m.aveCharWidth;
        const double y = vertical ? m.aveCharWidth : m.height;
        return axis.xAxis ? std::pair{x, y} : std::pair{y, x};
    };
    auto natural = [&](TEXTSTYLE s) {
        s.SetShape(0);
        return extents(s);
    };
    const CTextEngine::Metric along = axis.xAxis ? CTextEngine::MetricX : CTextEngine::MetricY;

    // Size times the factor, normal, then flattened back across when the
    // characters got thicker there.
    auto general = [&](TEXTSTYLE &s, double f) {
        // Taken before size and shape change, since it is the thickness to restore. Doubling a
        // normal style 20 thick gives 40, so it is flattened to 50 percent and only its length
        // doubles.
        const double oldCross = extents(s).second;
        s.SetSize(clampSize(s.Size() * f));
        s.SetShape(0);
        const double newCross = natural(s).second;
        if (newCross > oldCross && newCross > 0)
            setRatio(s, axis.crossMode, axis.crossField, RoundToInt(100.0 * oldCross / newCross));
    };

    for (int i = 0; i < b.nStyles; ++i) {
        TEXTSTYLE &s = b.styles[size_t(i)];
        const int shape = s.Shape();
        // Shape 3 has separate widths, so each axis has a field of its own and no ratio is needed.
        if (shape == 3) {
            if (axis.xAxis) {
                s.set<uint16_t>(ts::FontWidth, clampSize(s.WidthJpn() * factor));
                s.set<uint16_t>(ts::FontWidthEng, clampSize(s.WidthEng() * factor));
            } else {
                s.SetSize(clampSize(s.Size() * factor));
            }
            continue;
        }
        const double cur = extents(s).first;
        const double nat = natural(s).first;
        // The ratio in effect is measured rather than read from the field; a zero extent counts as
        // unshrunk.
        const double curRatio = nat > 0 ? cur / nat : 1.0;
        if (factor < 1) {
            if (shape == 0) {
                setRatio(s, axis.shrinkMode, axis.shrinkField, RoundToInt(100.0 * factor));
            } else if (shape == axis.shrinkMode) {
                // Ratios multiply: a style at 80 percent scaled by 0.5 goes to 40. The size is
                // left alone, so the thickness across does not change.
                s.set<uint16_t>(axis.shrinkField, uint16_t(std::clamp(RoundToInt(100.0 * factor * curRatio), 10, 100)));
            } else {
                // Shrunk the other way: find the size that gives the wanted
                // extent, then correct what remains.
                const double wanted = factor * cur;
                const double oldCross = extents(s).second;
                const int oldSize = s.Size();
                s.SetSize(uint16_t(engine.FindSizeForMetric(dc, wanted, s, along)));
                s.SetShape(0);
                auto [got, newCross] = natural(s);
                // Still too long at the size found: shrink along the axis. Too short: the size
                // stays and the old thickness is restored across. An exact match leaves the style
                // normal.
                if (got > wanted && got > 0) {
                    setRatio(s, axis.shrinkMode, axis.shrinkField, RoundToInt(100.0 * wanted / got));
                } else if (got < wanted && newCross > 0) {
                    int ratio = std::clamp(RoundToInt(100.0 * oldCross / newCross), 10, 100);
                    // At the lowest ratio a larger size could no longer be flattened back to its
                    // old thickness, so the former size returns.
                    if (ratio == 10 && oldSize < s.Size())
                        s.SetSize(uint16_t(oldSize));
                    setRatio(s, axis.crossMode, axis.crossField, ratio);
                }
            }
        } else {
            if (shape == axis.shrinkMode) {
                // Enlarging first uses up the existing shrinking: 50 percent scaled by 1.5 becomes
                // 75 percent at the same size. At 80 percent the product is 1.2, so the style
                // turns normal and its size grows by the remaining 20 percent.
                const double f = factor * curRatio;
                if (f < 1) {
                    const int ratio =
                        std::clamp(std::max<int>(s.get<uint16_t>(axis.shrinkField), RoundToInt(100.0 * f)), 10, 100);
                    s.set<uint16_t>(axis.shrinkField, uint16_t(ratio));
                    continue;
                }
                general(s, f);
            } else {
                general(s, factor);
            }
        }
    }
}

void CTextEngine::ScaleStylesAlongX(TextMetricsProvider *dc, double sx)
{
    scaleStylesAlong(*this, dc, sx, {true, 1, ts::TyoutaiRitsu, 2, ts::HeitaiRitsu});
}

void CTextEngine::ScaleStylesAlongY(TextMetricsProvider *dc, double sy)
{
    // Along y the two shapes and their ratio fields swap roles compared with x.
    scaleStylesAlong(*this, dc, sy, {false, 2, ts::HeitaiRitsu, 1, ts::TyoutaiRitsu});
}
