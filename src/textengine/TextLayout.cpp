// Measurement, line breaking with the Japanese forbidden-character rules,
// alignment and frame fitting of the text engine.

#include "textengine/TextEngine.h"

#include "platform/Codepage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Characters that may not start a line (small kana, closing brackets,
// punctuation, the middle dot, the long-vowel mark), and characters that
// may not end one (opening brackets), in code page 932.
constexpr std::string_view kLineStartForbidden =
    "\x81\x41\x81\x42\x81\x43\x81\x44\x81\x45\x81\x48\x81\x49\x81\x5b\x81\x66\x81\x68\x81\x6a\x81\x6c\x81\x6e"
    "\x81\x70\x81\x72\x81\x74\x81\x76\x81\x78\x81\x7a\x82\x9f\x82\xa1\x82\xa3\x82\xa5\x82\xa7\x82\xc1"
    "\x82\xe1\x82\xe3\x82\xe5\x83\x40\x83\x42\x83\x44\x83\x46\x83\x48\x83\x62\x83\x83\x83\x85\x83\x87"
    "\xa4\xa1\xa5\x2c\x2e\xb0\x29\x5d\x7d\xa3\xa7\xa8\xa9\xaa\xab\xaf\xac\xad\xae";
constexpr std::string_view kLineEndForbidden =
    "\x81\x65\x81\x67\x81\x69\x81\x6b\x81\x6d\x81\x6f\x81\x71\x81\x73\x81\x75\x81\x77\x81\x79\x28\x5b\x7b\xa2";

// Whether the character (1 or 2 bytes) is in the set, comparing whole
// characters only.
bool inCharSet(std::string_view set, const uint8_t *ch, int len)
{
    for (size_t i = 0; i < set.size();) {
        size_t l = codepage::charLength(set, i);
        if (int(l) == len && std::memcmp(set.data() + i, ch, l) == 0)
            return true;
        i += l;
    }
    return false;
}

// Letters and digits, half or full width: what words and numbers are made of.
bool isWordChar(const uint8_t *ch, int len)
{
    if (len == 1)
        return (ch[0] >= '0' && ch[0] <= '9') || (ch[0] >= 'A' && ch[0] <= 'Z') || (ch[0] >= 'a' && ch[0] <= 'z');
    if (len == 2 && ch[0] == 0x82) {
        const uint8_t t = ch[1];
        return (t >= 0x4F && t <= 0x58) || (t >= 0x60 && t <= 0x79) || (t >= 0x81 && t <= 0x9A);
    }
    return false;
}

// Marks that hold two of them together: "1,000", "3.5", "12:30",
// "03-1234-5678", "1/2", "it's", "taro.yamada@example.jp".
bool isWordJoiner(const uint8_t *ch, int len)
{
    return len == 1 && std::string_view(".,:-/'@_").find(char(ch[0])) != std::string_view::npos;
}

} // namespace

bool IsLineStartForbidden(const uint8_t *ch, int len)
{
    return inCharSet(kLineStartForbidden, ch, len);
}

bool IsLineEndForbidden(const uint8_t *ch, int len)
{
    return inCharSet(kLineEndForbidden, ch, len);
}

bool IsJapaneseChar(uint16_t code)
{
    if (code > 0xFF) {
        unsigned lead = code >> 8, trail = code & 0xFF;
        return codepage::isLeadByte(uint8_t(lead)) && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
    }
    return codepage::isLeadByte(uint8_t(code)) || (code >= 0xA1 && code <= 0xDF);
}

double CTextEngine::StyleSizeInUnits(const TEXTSTYLE &style) const
{
    double size = style.Size();
    switch (style.SizeUnit()) {
    case 0:
        return size * m_dUnitsPerInch / 720.0;
    case 1:
        return size * m_dUnitsPerInch / 254.0;
    default:
        return size;
    }
}

double CTextEngine::GetStyleCharHeight(const TEXTSTYLE &style) const
{
    double h = StyleSizeInUnits(style);
    if (!IsVertical()) {
        if (style.Shape() == 2)
            h = h * style.Heitai() / 100.0;
    } else if (style.Shape() == 1) {
        h = h * style.Tyoutai() / 100.0;
    } else if (style.Shape() == 3) {
        TEXTSTYLE w = style;
        w.SetSize(style.WidthJpn());
        h = StyleSizeInUnits(w);
    }
    return h;
}

// ---- Measuring ---------------------------------------------------------------

void CTextEngine::MeasureChars(TextMetricsProvider *dc)
{
    BuffScope scope(*this);
    if (!scope.ok())
        return;
    dc = Measurer(dc);
    TEXTBUFF &b = *m_pBuff;
    const int n = b.nBytes;
    // The font of the last character serves the next one of the same style
    // and class.
    std::unique_ptr<TextMeasureFont> font;
    int fontStyle = -1;
    bool fontJapanese = false;
    for (int i = 0; i < n;) {
        const TEXTSTYLE &style = b.StyleOf(i);
        const uint8_t c = b.text[size_t(i)];
        const int len = b.CharLen(i, n);
        const bool japanese = len == 2 || (c >= 0xA1 && c <= 0xDF);
        const double em = StyleSizeInUnits(style);
        double adv = 0;
        if (c == '\n') {
            adv = 0;
        } else if (dc) {
            if (b.styleIndex[size_t(i)] != fontStyle || japanese != fontJapanese) {
                font = CreateStyleFont(dc, style, japanese, 0.0);
                fontStyle = b.styleIndex[size_t(i)];
                fontJapanese = japanese;
            }
            uint16_t code = len == 2 ? uint16_t(c << 8 | b.text[size_t(i) + 1]) : c;
            adv = std::fabs(dc->GlyphAdvance(font.get(), code, IsVertical()));
            if (!std::isfinite(adv))
                adv = 0;
        }
        if (c != '\n' && adv == 0)
            adv = len == 2 ? em : em / 2;
        b.advance[size_t(i)] = adv;
        if (len == 2)
            b.advance[size_t(i) + 1] = 0;
        i += len;
    }
}

// ---- Positions within a line -------------------------------------------------

double CTextEngine::LineSpacingOf(const TEXTLINE &line) const
{
    return line.spacingMode == 5 ? line.spacing : double(m_layout.ColumnSpacing());
}

double CTextEngine::PlaceChars(int first, int end, double s, bool floor)
{
    TEXTBUFF &b = *m_pBuff;
    double e = 0, prevA = 0;
    for (int i = first, k = 0; i < end; ++k) {
        const int len = b.CharLen(i, end);
        const double a = b.advance[size_t(i)];
        const double p = k == 0 ? 0 : NextCharStart(e, prevA, a, s, floor);
        b.position[size_t(i)] = p;
        if (len == 2)
            b.position[size_t(i) + 1] = p + a;
        e = p + a;
        prevA = a;
        i += len;
    }
    return e;
}

double CTextEngine::CalcCharPositions(int line)
{
    TEXTBUFF &b = *m_pBuff;
    TEXTLINE &l = b.lines[size_t(line)];
    l.offset = 0;
    const int first = l.first, end = l.first + l.count;
    l.length = PlaceChars(first, end, LineSpacingOf(l), true);
    if (line == b.nLines - 1)
        b.position[b.nBytes] = l.length;
    return l.length;
}

int CTextEngine::CountLineChars(int line) const
{
    const TEXTBUFF &b = *m_pBuff;
    const TEXTLINE &l = b.lines[size_t(line)];
    const int end = l.first + l.count;
    int c = 0;
    for (int i = l.first; i < end && b.text[size_t(i)] != '\n'; i += b.CharLen(i, end))
        ++c;
    return c;
}

// ---- Line breaking -------------------------------------------------------------

int CTextEngine::CheckKinsokuAtBreak(int charIndex, int line, int bytesThrough)
{
    if (m_layout.AutoFit() != 0)
        return 0;
    TEXTBUFF &b = *m_pBuff;
    const TEXTLINE &l = b.lines[size_t(line)];
    const int end = l.first + l.count;
    const int len = b.CharLen(charIndex, end);
    if (inCharSet(kLineStartForbidden, &b.text[size_t(charIndex)], len)) {
        // Would it fit with the characters squeezed to -50 % spacing? Only
        // measured: the positions are set by whoever acts on the answer.
        double e = 0, prevA = 0;
        const int stop = std::min(l.first + bytesThrough, end);
        for (int i = l.first, k = 0; i < stop; ++k) {
            const double a = b.advance[size_t(i)];
            const double p = k == 0 ? 0 : NextCharStart(e, prevA, a, -50, true);
            e = p + a;
            prevA = a;
            i += b.CharLen(i, end);
        }
        return e <= AlongExtent() ? 1 : 0;
    }
    // The last character that fits: an opening bracket there moves down with
    // the character, unless it starts the line.
    int prev = -1;
    for (int i = l.first; i < charIndex; i += b.CharLen(i, end))
        prev = i;
    if (prev > l.first && inCharSet(kLineEndForbidden, &b.text[size_t(prev)], b.CharLen(prev, end)))
        return 2;
    return 0;
}

int CTextEngine::PullBackBreak(int line, int at) const
{
    const TEXTBUFF &b = *m_pBuff;
    const TEXTLINE &l = b.lines[size_t(line)];
    const int end = l.first + l.count;
    std::vector<int> starts; // the characters before the break
    for (int i = l.first; i < at; i += b.CharLen(i, end))
        starts.push_back(i);
    // The character before a closing mark that cannot stay on this line goes
    // down with it (and an opening bracket with the character it opens).
    for (size_t k = starts.size(); k >= 1; --k) {
        const int pos = k == starts.size() ? at : starts[k];
        const int prev = starts[k - 1];
        const bool startForbidden = IsLineStartForbidden(&b.text[size_t(pos)], b.CharLen(pos, end));
        const bool endForbidden = prev > l.first && IsLineEndForbidden(&b.text[size_t(prev)], b.CharLen(prev, end));
        if (!startForbidden && !endForbidden)
            return pos;
    }
    return at;
}

int CTextEngine::KeepWordsWhole(int line, int at) const
{
    const TEXTBUFF &b = *m_pBuff;
    const TEXTLINE &l = b.lines[size_t(line)];
    const int end = l.first + l.count;
    if (at <= l.first || at >= end)
        return at;
    std::vector<int> starts; // every character of the line
    for (int i = l.first; i < end; i += b.CharLen(i, end))
        starts.push_back(i);
    const int n = int(starts.size());
    auto word = [&](int k) {
        return k >= 0 && k < n && isWordChar(&b.text[size_t(starts[size_t(k)])], b.CharLen(starts[size_t(k)], end));
    };
    auto inWord = [&](int k) {
        return word(k) || (k >= 0 && k < n &&
                           isWordJoiner(&b.text[size_t(starts[size_t(k)])], b.CharLen(starts[size_t(k)], end)) &&
                           word(k - 1) && word(k + 1));
    };
    const int k = int(std::lower_bound(starts.begin(), starts.end(), at) - starts.begin());
    if (k >= n || starts[size_t(k)] != at || !inWord(k - 1) || !inWord(k))
        return at;
    int s = k - 1;
    while (s > 0 && inWord(s - 1))
        --s;
    // A word that starts the line and still does not fit is longer than the
    // line: it can only be broken inside.
    if (s == 0)
        return at;
    const int before = PullBackBreak(line, starts[size_t(s)]);
    return before > l.first ? before : at;
}

std::pair<int, double> CTextEngine::SpreadLineToFrame(int line, int n)
{
    TEXTBUFF &b = *m_pBuff;
    TEXTLINE &l = b.lines[size_t(line)];
    const int end = l.first + std::min<int>(n, l.count);
    double sum = 0, a0 = 0;
    int c = 0;
    int i = l.first;
    for (; i < end; i += b.CharLen(i, end)) {
        if (c == 0)
            a0 = b.advance[size_t(i)];
        sum += b.advance[size_t(i)];
        ++c;
    }
    double v = 0;
    const double denom = sum + a0 * (c - 2);
    if (c > 1 && denom != 0)
        v = (AlongExtent() - sum) * 200.0 / denom;
    const double e = PlaceChars(l.first, end, v, false);
    l.spacingMode = 5;
    l.spacing = v;
    return {i - l.first, e};
}

void CTextEngine::MergeNextLine(int line)
{
    TEXTBUFF &b = *m_pBuff;
    b.lines[size_t(line)].count = uint16_t(b.lines[size_t(line)].count + b.lines[size_t(line) + 1].count);
    std::copy(b.lines.begin() + line + 2, b.lines.begin() + b.nLines, b.lines.begin() + line + 1);
    --b.nLines;
}

void CTextEngine::InsertLineAfter(int line, int firstByte)
{
    TEXTBUFF &b = *m_pBuff;
    TEXTLINE &l = b.lines[size_t(line)];
    const int end = l.first + l.count;
    std::copy_backward(b.lines.begin() + line + 1, b.lines.begin() + b.nLines, b.lines.begin() + b.nLines + 1);
    TEXTLINE fresh;
    fresh.first = uint16_t(firstByte);
    fresh.count = uint16_t(end - firstByte);
    fresh.spacing = m_layout.ColumnSpacing();
    b.lines[size_t(line) + 1] = fresh;
    b.lines[size_t(line)].count = uint16_t(firstByte - l.first);
    ++b.nLines;
}

int CTextEngine::BreakLine(int line, bool noWrap)
{
    TEXTBUFF &b = *m_pBuff;
    TEXTLINE &l = b.lines[size_t(line)];
    l.offset = 0;
    l.spacingMode = 0;
    l.spacing = m_layout.ColumnSpacing();
    const double avail = AlongExtent();
    const double s = l.spacing;
    // A full line table cannot take another split (the breaker keeps the
    // count below it; this only guards the table).
    if (b.nLines >= TEXTLINE_CAPACITY)
        noWrap = true;
    const int first = l.first, end = l.first + l.count;

    double e = 0, prevA = 0;
    for (int i = first, k = 0; i < end; ++k) {
        const int len = b.CharLen(i, end);
        const double a = b.advance[size_t(i)];
        const double p = k == 0 ? 0 : NextCharStart(e, prevA, a, s, true);
        b.position[size_t(i)] = p;
        if (len == 2)
            b.position[size_t(i) + 1] = p + a;

        if (!noWrap && k > 0 && b.text[size_t(i)] != '\n' && p + a > avail) {
            // Closing marks in a row hang together ("。」"): one left alone
            // would start the next line.
            int w = i - first + len;
            if (IsLineStartForbidden(&b.text[size_t(i)], len))
                while (first + w < end && IsLineStartForbidden(&b.text[size_t(first + w)], b.CharLen(first + w, end)))
                    w += b.CharLen(first + w, end);
            int keep = i - first;
            double reached = e;
            switch (CheckKinsokuAtBreak(i, line, w)) {
            case 1: {
                auto [kept, endPos] = SpreadLineToFrame(line, w);
                reached = endPos;
                // The paragraph's line feed stays with the squeezed
                // character: split off, it would make an empty line.
                const bool feedOnly = w + 1 == l.count && b.text[size_t(first + w)] == '\n';
                if (feedOnly)
                    b.position[size_t(first + w)] = reached;
                if (w == l.count || feedOnly) {
                    l.length = reached;
                    if (line == b.nLines - 1)
                        b.position[b.nBytes] = reached;
                    return 0;
                }
                keep = kept;
                break;
            }
            default:
                // An opening bracket before the break, or closing marks that
                // cannot hang: the characters they belong to move down too,
                // and the shortened line is spread over the frame.
                keep = PullBackBreak(line, i) - first;
                if (keep != i - first)
                    reached = SpreadLineToFrame(line, keep).second;
                break;
            }
            // A number or a word goes down whole. The line it leaves is
            // not stretched: it ends where its own characters end.
            if (const int whole = KeepWordsWhole(line, first + keep) - first; whole != keep) {
                keep = whole;
                l.spacingMode = 0;
                l.spacing = s;
                reached = PlaceChars(first, first + keep, s, true);
            }
            InsertLineAfter(line, first + keep);
            b.lines[size_t(line)].length = reached;
            return 1;
        }
        e = p + a;
        prevA = a;
        i += len;
    }
    l.length = e;
    if (line == b.nLines - 1)
        b.position[b.nBytes] = e;
    return 0;
}

int CTextEngine::BreakLines(int firstLine)
{
    BuffScope scope(*this);
    if (!scope.ok())
        return 1;
    TEXTBUFF &b = *m_pBuff;
    if (b.nLines == 0)
        return 1;
    int f = std::clamp(firstLine, 0, b.nLines - 1);

    // Re-join soft-broken lines: every line from f on becomes one paragraph.
    for (int j = f; j + 1 < b.nLines; ++j) {
        while (j + 1 < b.nLines) {
            const TEXTLINE &l = b.lines[size_t(j)];
            if (l.count != 0 && b.text[size_t(l.first + l.count - 1)] == '\n')
                break;
            MergeNextLine(j);
        }
    }

    const bool noWrap = m_layout.AutoFit() != 0;
    int result = 1;
    for (int i = f; i < b.nLines; ++i) {
        if (result == 1 && BreakLine(i, noWrap) && b.nLines > TEXT_MAX_LINES) {
            // One line too many. Rather than dropping the rest of the text,
            // take the split back and leave this and every later paragraph
            // unwrapped: nothing is lost, and the part tells the user.
            MergeNextLine(i);
            result = 0;
        }
        if (result == 0) {
            // Laid out as it stands, with the part's spacing (a squeeze
            // left from an earlier break no longer applies).
            b.lines[size_t(i)].spacingMode = 0;
            b.lines[size_t(i)].spacing = m_layout.ColumnSpacing();
            CalcCharPositions(i);
        }
        AlignLine(i);
    }
    CalcLinePositions(f);
    if (result == 0)
        LineLimitReached();
    return result;
}

// ---- Alignment -------------------------------------------------------------------

void CTextEngine::AlignLine(int line)
{
    TEXTBUFF &b = *m_pBuff;
    TEXTLINE &l = b.lines[size_t(line)];
    const double avail = AlongExtent();
    const double free = std::max(0.0, avail - l.length);
    switch (m_layout.Align()) {
    case 1:
        l.offset = free / 2;
        break;
    case 2:
        l.offset = free;
        break;
    case 3: {
        if (l.spacingMode == 5)
            break;
        const int c = CountLineChars(line);
        if (c <= 1) {
            l.offset = free / 2;
            break;
        }
        const double step = free / (c - 1);
        const int end = l.first + l.count;
        int k = 0;
        for (int i = l.first; i < end;) {
            const int len = b.CharLen(i, end);
            // A line feed moves with the last character before it.
            const double move = std::min(k, c - 1) * step;
            b.position[size_t(i)] += move;
            if (len == 2)
                b.position[size_t(i) + 1] += move;
            i += len;
            ++k;
        }
        l.length = avail;
        if (line == b.nLines - 1)
            b.position[b.nBytes] = l.length;
        break;
    }
    default:
        break;
    }
}

// ---- Line thickness and positions ------------------------------------------------------

double CTextEngine::CalcLineThickness(int line) const
{
    const TEXTBUFF &b = *m_pBuff;
    const TEXTLINE &l = b.lines[size_t(line)];
    if (l.count == 0) {
        // The style the caret would type with at the start of this line.
        if (l.first > 0)
            return GetStyleCharHeight(b.StyleOf(l.first - 1));
        return GetStyleCharHeight(m_insertStyle);
    }
    double t = 0;
    for (int i = l.first; i < l.first + l.count; ++i)
        t = std::max(t, GetStyleCharHeight(b.StyleOf(i)));
    return t;
}

void CTextEngine::CalcLinePositions(int firstLine)
{
    TEXTBUFF &b = *m_pBuff;
    const double spacing = m_layout.LineSpacing();
    for (int i = std::max(0, firstLine); i < b.nLines; ++i) {
        TEXTLINE &l = b.lines[size_t(i)];
        l.thickness = CalcLineThickness(i);
        if (i == 0) {
            l.position = 0;
            continue;
        }
        const TEXTLINE &p = b.lines[size_t(i) - 1];
        l.position = p.position + p.thickness;
        if (spacing != 0)
            l.position += (p.thickness + l.thickness) * spacing / 200.0;
    }
}

// ---- Frame ---------------------------------------------------------------------------------

bool CTextEngine::EnsureFrameFitsFont()
{
    const TEXTBUFF &b = *m_pBuff;
    double m = 1.0;
    for (int i = 0; i < b.nStyles; ++i)
        m = std::max(m, StyleSizeInUnits(b.styles[size_t(i)]));
    if (AlongExtent() >= m)
        return false;
    CRectD f = GetTextFrame();
    if (IsVertical())
        f.top = f.bottom - m;
    else
        f.right = f.left + m;
    SetTextFrame(f);
    return true;
}

void CTextEngine::FitFrameToLines(bool force)
{
    if (!m_pBuff)
        return;
    const TEXTBUFF &b = *m_pBuff;
    if (b.nLines == 0)
        return;
    const TEXTLINE &last = b.lines[size_t(b.nLines) - 1];
    double total = last.position + last.thickness;
    if (!(AcrossExtent() < total || force))
        return;
    if (total == 0)
        total = 1;
    CRectD f = GetTextFrame();
    if (IsVertical())
        f.left = f.right - total;
    else
        f.bottom = f.top + total;
    SetTextFrame(f);
}

void CTextEngine::SetAlong(double extent)
{
    CRectD f = GetTextFrame();
    if (extent == 0)
        extent = 1;
    if (IsVertical())
        f.bottom = f.top + extent;
    else
        f.right = f.left + extent;
    SetTextFrame(f);
}

void CTextEngine::LayoutCharsAndFitFrame()
{
    if (!m_pBuff)
        return;
    TEXTBUFF &b = *m_pBuff;
    double longest = 0;
    for (int i = 0; i < b.nLines; ++i) {
        CalcCharPositions(i);
        AlignLine(i);
        longest = std::max(longest, b.lines[size_t(i)].length);
    }
    SetAlong(longest + 2);
}

void CTextEngine::GrowFrameToLongestLine()
{
    if (!m_pBuff)
        return;
    const TEXTBUFF &b = *m_pBuff;
    double longest = 0;
    for (int i = 0; i < b.nLines; ++i)
        longest = std::max(longest, b.lines[size_t(i)].length);
    if (AlongExtent() < longest + 2)
        SetAlong(longest + 2);
}

int CTextEngine::Reflow()
{
    BuffScope scope(*this);
    if (!scope.ok())
        return 1;
    EnsureFrameFitsFont();
    int r = BreakLines(0);
    FitFrameToLines(true);
    return r;
}
