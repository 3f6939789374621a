/*
 * Holds a text as packed bytes or as an edit buffer and converts between the two. The style and
 * position functions here use the buffer without testing for it, so the text must be unpacked
 * before they are called. Packing replaces the stored block with the buffer's content, while
 * discarding or loading drops the buffer. The last functions pick the measuring device and turn
 * the frame into extents along and across the writing direction.
 */
#include "textengine/TextEngine.h"

#include "parts/AppServices.h"

#include <algorithm>
#include <new>

CTextEngine::CTextEngine() : m_layout(DefaultTextLayout()), m_insertStyle(DefaultTextStyle()) {}

CTextEngine::CTextEngine(const CTextEngine &o)
    : m_layout(o.m_layout), m_dUnitsPerInch(o.m_dUnitsPerInch), m_insertStyle(o.m_insertStyle),
      m_pMetrics(o.m_pMetrics), m_rcFrame(o.m_rcFrame), m_textBlock(o.m_textBlock)
{
    // A copy is a packed part: an edit in progress is not carried over.
}

CTextEngine &CTextEngine::operator=(const CTextEngine &o)
{
    // Without this test, assigning an engine to itself would throw away the buffer being edited.
    if (this != &o) {
        m_layout = o.m_layout;
        m_dUnitsPerInch = o.m_dUnitsPerInch;
        m_insertStyle = o.m_insertStyle;
        m_pMetrics = o.m_pMetrics;
        m_rcFrame = o.m_rcFrame;
        m_textBlock = o.m_textBlock;
        m_pBuff.reset();
        m_bEditing = false;
        m_bSelection = false;
        m_nCurStyle = -1;
    }
    return *this;
}

CTextEngine::~CTextEngine() = default;

int CTextEngine::UnpackEditBuffer()
{
    // 0 also comes back when unpacking fails, so the answer tells who packs, not whether a buffer
    // exists; BuffScope::ok tests the pointer for that.
    if (m_pBuff)
        return 0;
    // The buffer is filled as a local and moved in only when complete, so a failure leaves the
    // engine packed.
    TextBuffPtr buff = NewTextBuff();
    if (!buff)
        return 0;
    // A block that was installed has been checked; should it still be
    // refused, the text is unavailable for this operation.
    if (!m_textBlock.empty() && !UnpackTextBlock(m_textBlock.data(), m_textBlock.size(), *buff))
        return 0;
    m_pBuff = std::move(buff);
    return 1;
}

int CTextEngine::PackEditBuffer()
{
    if (!m_pBuff)
        return 1;
    // An empty text is stored as no block at all, and the styles its buffer held go with it.
    if (m_pBuff->nBytes == 0)
        m_textBlock.clear();
    else
        m_textBlock = PackTextBuff(*m_pBuff);
    m_pBuff.reset();
    return 1;
}

// The stored block stays as it was last packed, so the next unpacking brings that text back.
void CTextEngine::DiscardEditBuffer()
{
    m_pBuff.reset();
}

TextBlockError CTextEngine::LoadTextBlock(const uint8_t *data, size_t size)
{
    TextBlockError err = CheckTextBlock(data, size);
    if (err != TextBlockError::None)
        return err;
    // The counts are read without looking at size, which is why the check comes first. They fill 6
    // bytes, followed by two bytes for each of n: with n = 10 the styles start at 26.
    const size_t n = textrec::loadLE<uint16_t>(data), s = textrec::loadLE<uint16_t>(data + 2),
                 l = textrec::loadLE<uint16_t>(data + 4);
    // An old buffer left here would overwrite the new block when next packed.
    m_pBuff.reset();
    m_textBlock.assign(data, data + TextBlockSize(n, s, l));
    uint8_t *styles = m_textBlock.data() + 6 + 2 * n;
    for (size_t i = 0; i < s; ++i) {
        uint8_t *angle = styles + i * TEXTSTYLE::size() + ts::ItalicAngle;
        textrec::storeLE<double>(angle, BoundedItalicAngle(textrec::loadLE<double>(angle)));
    }
    return TextBlockError::None;
}

// Returns the index of an equal style or adds one, -1 when the table is full. Compaction may
// renumber the table, so indices taken earlier no longer hold after an add. It also drops a style
// that no byte uses yet: give the new index to its bytes before adding another style.
int CTextEngine::FindOrAddStyle(const TEXTSTYLE &style)
{
    TEXTBUFF &b = *m_pBuff;
    for (int i = 0; i < b.nStyles; ++i)
        if (b.styles[size_t(i)] == style)
            return i;
    CompactStyles();
    if (b.nStyles >= TEXT_MAX_STYLES)
        return -1;
    b.styles[b.nStyles] = style;
    return b.nStyles++;
}

// Drops styles that no byte refers to and closes the gaps, keeping the order: if 0, 2 and 5 are in
// use they become 0, 1 and 2. An empty text ends with no styles.
void CTextEngine::CompactStyles()
{
    TEXTBUFF &b = *m_pBuff;
    bool used[TEXT_MAX_STYLES] = {};
    for (int i = 0; i < b.nBytes; ++i)
        used[b.styleIndex[size_t(i)]] = true;
    uint8_t renumber[TEXT_MAX_STYLES] = {};
    int next = 0;
    for (int i = 0; i < TEXT_MAX_STYLES; ++i) {
        if (!used[i])
            continue;
        renumber[i] = uint8_t(next);
        // next is never above i, so moving downward in ascending order overwrites no style still
        // to be moved.
        if (next != i)
            b.styles[size_t(next)] = b.styles[size_t(i)];
        ++next;
    }
    b.nStyles = uint16_t(next);
    for (int i = 0; i < b.nBytes; ++i)
        b.styleIndex[size_t(i)] = renumber[b.styleIndex[size_t(i)]];
}

void CTextEngine::GetFirstCharStyle(TEXTSTYLE &style) const
{
    const TEXTBUFF &b = *m_pBuff;
    for (int i = 0; i < b.nBytes; ++i)
        if (b.text[size_t(i)] != '\n') {
            style = b.StyleOf(i);
            return;
        }
    // Reached when the text is empty or holds line feeds only.
    style = b.styles[0];
}

int CTextEngine::ByteOfLineCol(int line, int col) const
{
    const TEXTBUFF &b = *m_pBuff;
    if (b.nLines == 0)
        return 0;
    line = std::clamp(line, 0, b.nLines - 1);
    // col is not held to the length of the line: one past its end lands in the following line, and
    // only the end of the text stops it.
    return std::min<int>(b.lines[size_t(line)].first + col, b.nBytes);
}

void CTextEngine::LineColOfByte(int byte, int &line, int &col) const
{
    const TEXTBUFF &b = *m_pBuff;
    line = 0;
    col = 0;
    if (b.nLines == 0)
        return;
    byte = std::clamp(byte, 0, int(b.nBytes));
    // The last line that starts at or before the byte: a position at a soft
    // break belongs to the start of the next line.
    int l = 0;
    while (l + 1 < b.nLines && b.lines[size_t(l) + 1].first <= byte)
        ++l;
    line = l;
    col = byte - b.lines[size_t(l)].first;
}

TextMetricsProvider *CTextEngine::Measurer(TextMetricsProvider *dc) const
{
    if (dc)
        return dc;
    if (m_pMetrics)
        return m_pMetrics;
    return AppServices::Get().GetTextMetrics();
}

void CTextEngine::SetTextFrame(const CRectD &rc)
{
    // The frame is set first so that an overridden FrameChanged already sees the new one.
    m_rcFrame = rc;
    FrameChanged();
}

// Goes through the virtual GetTextFrame, so a part keeping its frame elsewhere is measured too. A
// frame 100 wide and 40 high gives 100 in horizontal writing and 40 in vertical.
double CTextEngine::AlongExtent() const
{
    CRectD f = GetTextFrame();
    return IsVertical() ? f.bottom - f.top : f.right - f.left;
}

double CTextEngine::AcrossExtent() const
{
    CRectD f = GetTextFrame();
    return IsVertical() ? f.right - f.left : f.bottom - f.top;
}
