// In-place editing of a text part: keys, characters, the mouse, the
// clipboard, the caret and the selection, over the unpacked edit buffer.

#include "textparts/LbTextParts.h"

#include "platform/Codepage.h"
#include "platform/Dc.h"
#include "textparts/TextEditWindow.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

// The caret is 3 device pixels thick.
constexpr int kCaretPixels = 3;

// The line an edit on the given line is re-broken from: that line, or the
// one before when both belong to one paragraph, since what now starts the
// line can move where the line before may end (a number or a word that runs
// on over the break, a closing mark).
int RebreakFrom(const TEXTBUFF &b, int line)
{
    line = std::clamp(line, 0, std::max(0, b.nLines - 1));
    if (line == 0)
        return 0;
    const TEXTLINE &prev = b.lines[size_t(line) - 1];
    const bool sameParagraph = prev.count > 0 && b.text[size_t(prev.first + prev.count - 1)] != '\n';
    return sameParagraph ? line - 1 : line;
}

} // namespace

// Does nothing without a window or outside editing, so the editing operations can call it without
// testing either.
void CLbTextParts::Invalidate(CTextEditWindow *window)
{
    if (window && m_bEditing)
        window->InvalidateEditWindow();
}

// ---- Caret positions --------------------------------------------------------------

namespace {

// Whether byte i of a line is the trail byte of a double-byte character.
bool TrailInLine(const TEXTBUFF &b, const TEXTLINE &l, int i)
{
    // The value of a byte cannot settle this, because lead and trail bytes share ranges; the walk
    // has to start where a character is known to start. In a line starting at byte 10 with one
    // single-byte and one double-byte character, byte 11 gives false and byte 12 gives true.
    const int end = l.first + l.count;
    for (int p = l.first; p < end;) {
        const int len = b.CharLen(p, end);
        if (i < p + len)
            return i != p;
        p += len;
    }
    // A byte at or past the line's end is no trail byte, so a caret standing at the end of a
    // wrapped line is left where it is.
    return false;
}

} // namespace

// Brings a caret set by line and column arithmetic back to a place where it may stand: on an
// existing line, not past its end, not inside a double-byte character and not behind a line feed.
// The movement, mouse and deletion code relies on this after setting the column roughly.
void CLbTextParts::ClampCaretColumn()
{
    const TEXTBUFF &b = *Buff();
    if (b.nLines == 0) {
        m_nCaretLine = m_nCaretCol = 0;
        return;
    }
    m_nCaretLine = uint16_t(std::min<int>(m_nCaretLine, b.nLines - 1));
    const TEXTLINE &l = b.lines[m_nCaretLine];
    int col = std::min<int>(m_nCaretCol, l.count);
    // One step back is enough in both cases, since a character has at most two bytes and the line
    // feed has one. In "ab\n", with count 3, column 3 becomes 2: the place after the feed belongs
    // to the start of the next line.
    if (col != 0 && (TrailInLine(b, l, l.first + col) || b.text[size_t(l.first + col - 1)] == '\n'))
        --col;
    m_nCaretCol = uint16_t(col);
}

// The flag says how far before the end of the previous line the caret lands when it leaves column
// 0: the Left key passes 0, backspace passes 1.
void CLbTextParts::CaretLeft(int flag)
{
    const TEXTBUFF &b = *Buff();
    if (m_nCaretCol > 0) {
        // One byte back may land on a trail byte; the clamp at the end then moves on to the lead
        // byte.
        --m_nCaretCol;
    } else if (m_nCaretLine > 0) {
        --m_nCaretLine;
        // After a wrapped line of 6 bytes, flag 0 gives column 6, the same byte as the start of
        // the line just left. Flag 1 gives 5, or 4 after the clamp if a double-byte character ends
        // the line, so that a forward delete from there removes the last character.
        m_nCaretCol = uint16_t(std::max(0, b.lines[m_nCaretLine].count - flag));
    }
    ClampCaretColumn();
}

// Steps over a whole character, so no clamp is needed afterwards. On a line feed or at the end of
// a wrapped line it goes to the start of the next line; at the end of the text the caret stays.
void CLbTextParts::CaretRight()
{
    const TEXTBUFF &b = *Buff();
    const TEXTLINE &l = b.lines[m_nCaretLine];
    const int i = l.first + m_nCaretCol;
    if (m_nCaretCol < l.count && b.text[size_t(i)] != '\n')
        m_nCaretCol = uint16_t(m_nCaretCol + b.CharLen(i, l.first + l.count));
    else if (m_nCaretLine + 1 < b.nLines) {
        ++m_nCaretLine;
        m_nCaretCol = 0;
    }
}

// Makes newly typed text continue in the style of the character before the caret. At the start of
// a line that has text, that line's first character is used instead; on an empty line, the last
// character of the line before.
void CLbTextParts::StyleBeforeCaret()
{
    const TEXTBUFF &b = *Buff();
    if (b.nLines == 0 || b.nBytes == 0)
        return;
    int line = std::min<int>(m_nCaretLine, b.nLines - 1);
    int col = m_nCaretCol;
    if (col > 0) {
        col -= 1;
    } else if (b.lines[size_t(line)].count == 0) {
        // An empty first line has no neighbour to take a style from, so the insertion style stays
        // as it was.
        if (line == 0)
            return;
        --line;
        col = b.lines[size_t(line)].count - 1;
    }
    const TEXTLINE &l = b.lines[size_t(line)];
    if (l.count == 0)
        return;
    col = std::clamp(col, 0, l.count - 1);
    // The column is a byte count, so stepping back by one can hit a trail byte; the style is read
    // at the character's first byte.
    if (col != 0 && (TrailInLine(b, l, l.first + col) || b.text[size_t(l.first + col - 1)] == '\n'))
        --col;
    const int index = b.styleIndex[size_t(l.first + col)];
    // The index and the style are set together. An index of 0 or more tells EnsureCurrentStyle
    // that the insertion style is already in the table.
    m_nCurStyle = index;
    m_insertStyle = b.styles[size_t(index)];
}

// Turns a byte position back into line and column. Code that re-breaks lines keeps the byte and
// calls this afterwards, since the old line and column may then mean another place.
void CLbTextParts::PlaceCaretAtByte(int byte, bool lineEnd)
{
    const TEXTBUFF &b = *Buff();
    int line = 0;
    // Takes the last line that starts at or before the byte, so a byte on a wrap belongs to the
    // lower line at first.
    while (line + 1 < b.nLines && b.lines[size_t(line) + 1].first <= byte)
        ++line;
    int col = byte - b.lines[size_t(line)].first;
    if (col > b.lines[size_t(line)].count && line + 1 < b.nLines) {
        ++line;
        col = 0;
    }
    // Where the text wraps at the byte, the caret may stand at the end of
    // the line above as well as at the start of the next: a caret that
    // stood at a line's end keeps to that side.
    if (lineEnd && col == 0 && line > 0) {
        const TEXTLINE &prev = b.lines[size_t(line) - 1];
        if (prev.count > 0 && b.text[size_t(prev.first + prev.count - 1)] != '\n') {
            --line;
            col = prev.count;
        }
    }
    m_nCaretLine = uint16_t(line);
    m_nCaretCol = uint16_t(std::max(0, col));
}

// Runs after a deletion but before the lines are re-broken. It moves the caret to the line above
// without changing its byte, so that RelayoutAfterDelete finds it at a line's end and keeps it on
// that side of the wrap.
void CLbTextParts::LineBreakCaretAdjust()
{
    const TEXTBUFF &b = *Buff();
    // This matters for text wrapped at the frame without auto-fit; the first line, and a line that
    // starts a paragraph, have no wrapped line above to go to.
    if (m_layout.AutoFit() != 0 || m_nCaretLine == 0)
        return;
    const TEXTLINE &prev = b.lines[m_nCaretLine - 1u];
    if (prev.count == 0 || b.text[size_t(prev.first + prev.count - 1)] == '\n')
        return;
    const TEXTLINE &l = b.lines[m_nCaretLine];
    const int lineEnd = l.first + l.count;
    const int at = l.first + m_nCaretCol;
    // The character now after the caret, and the first of the line.
    const int nextLen = at < b.nBytes ? b.CharLen(at, std::max(lineEnd, at + 1)) : 0;
    const uint8_t *next = at < b.nBytes ? &b.text[size_t(at)] : nullptr;
    const int firstLen = l.count > 0 ? b.CharLen(l.first, lineEnd) : 0;
    const uint8_t *first = l.count > 0 ? &b.text[l.first] : nullptr;
    if (m_nCaretCol == 0) {
        // At a wrap the end of the line above and the start of this line are the same byte. The
        // caret goes up when the line's first character may not end a line, or when the character
        // after the caret may not start one.
        if ((first && IsLineEndForbidden(first, firstLen)) || (next && IsLineStartForbidden(next, nextLen))) {
            --m_nCaretLine;
            m_nCaretCol = prev.count;
        }
        return;
    }
    // The line holds just one character before the caret, one that may not end a line, with
    // nothing or a line feed after it.
    if (first && m_nCaretCol == firstLen && IsLineEndForbidden(first, firstLen) && prev.spacingMode == 5 &&
        (!next || *next == '\n')) {
        // The last character of the line above can be found only by walking from the line's start,
        // because its final byte may be a trail byte.
        int lastStart = prev.first;
        for (int p = prev.first; p < prev.first + prev.count; p += b.CharLen(p, prev.first + prev.count))
            lastStart = p;
        const int lastLen = b.CharLen(lastStart, prev.first + prev.count);
        if (!IsLineStartForbidden(&b.text[size_t(lastStart)], lastLen)) {
            --m_nCaretLine;
            // The column lies past the upper line's count on purpose: with 8 bytes above and a
            // 2-byte character, column 10 of the upper line is the same byte as column 2 of this
            // one. The re-layout that follows works from that byte.
            m_nCaretCol = uint16_t(prev.count + firstLen);
        }
    }
}

// The order counts: the caret's height comes from the insertion style, and UpdateCaret clamps the
// caret to the window's client area, so the style and the window's place are settled first.
int CLbTextParts::AfterDeletion(CTextEditWindow *window)
{
    StyleBeforeCaret();
    Invalidate(window);
    RepositionEditWindow();
    UpdateCaret(window);
    return 1;
}

// Resets the counts and the first records; the old bytes stay in the arrays but are outside
// nBytes. The frame is not changed here.
void CLbTextParts::ResetToOneLine(const TEXTSTYLE &style)
{
    TEXTBUFF &b = *Buff();
    b.nBytes = 0;
    b.nStyles = 1;
    // The argument may refer to an entry of this same table or to m_insertStyle. Both copies still
    // come out right, since slot 0 is overwritten with the very style that is being read.
    b.styles[0] = style;
    // One empty line remains instead of none, because insertion and caret placement index the
    // caret's line without testing for an empty table.
    b.nLines = 1;
    b.lines[0] = TEXTLINE{};
    b.lines[0].spacing = m_layout.ColumnSpacing();
    m_insertStyle = style;
    m_nCurStyle = 0;
    m_nCaretLine = m_nCaretCol = 0;
    m_bSelection = false;
}

// ---- Keys ----------------------------------------------------------------------------------

void CLbTextParts::FinishShiftMove(bool moved, CTextEditWindow *window)
{
    if (!m_bSelection)
        return;
    // A selection taken back to its anchor holds nothing and is dropped, with a repaint to remove
    // the highlight. Otherwise the anchor stays and the active end follows the caret.
    if (m_nCaretLine == m_nAnchorLine && m_nCaretCol == m_nAnchorCol) {
        m_bSelection = false;
        Invalidate(window);
    } else if (moved) {
        m_nActiveLine = m_nCaretLine;
        m_nActiveCol = m_nCaretCol;
        if (window)
            window->HideEditCaret();
        Invalidate(window);
    }
}

// Returns 1 when the text changed and 0 otherwise, so caret movement gives 0 too. Movement keys
// first settle the selection, then move the caret, then take the style and show the caret at its
// new place.
int CLbTextParts::OnKeyDown(int key, bool shift, CTextEditWindow *window)
{
    if (!Buff())
        return 0;
    TEXTBUFF &b = *Buff();
    // In vertical writing characters run downwards and lines follow each other from right to left.
    // The arrow keys are therefore renamed to what they do in the text: Left goes to the next
    // line, Down to the next character.
    if (IsVertical()) {
        switch (key) {
        case VK_LEFT: key = VK_DOWN; break;
        case VK_UP: key = VK_LEFT; break;
        case VK_RIGHT: key = VK_UP; break;
        case VK_DOWN: key = VK_RIGHT; break;
        default: break;
        }
    }
    const bool movement = key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME ||
                          key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
    if (movement) {
        if (shift) {
            // The anchor is taken before the caret moves. A selection that already exists keeps
            // its anchor, so repeated Shift movements extend it.
            if (!m_bSelection) {
                m_nAnchorLine = m_nActiveLine = m_nCaretLine;
                m_nAnchorCol = m_nActiveCol = m_nCaretCol;
                m_bSelection = true;
            }
            m_nSavedLine = m_nCaretLine;
            m_nSavedCol = m_nCaretCol;
        } else if (m_bSelection) {
            ClearSelection(window);
        }
    }
    const uint16_t oldLine = m_nCaretLine, oldCol = m_nCaretCol;
    switch (key) {
    case VK_PRIOR:
        m_nCaretLine = m_nCaretCol = 0;
        ClampCaretColumn();
        break;
    case VK_NEXT:
        m_nCaretLine = uint16_t(std::max(0, b.nLines - 1));
        // The count may include a closing line feed; the clamp puts the caret in front of it.
        m_nCaretCol = b.nLines ? b.lines[m_nCaretLine].count : 0;
        ClampCaretColumn();
        break;
    case VK_END:
        m_nCaretCol = b.lines[m_nCaretLine].count;
        ClampCaretColumn();
        break;
    case VK_HOME: m_nCaretCol = 0; break;
    case VK_LEFT: CaretLeft(0); break;
    case VK_RIGHT: CaretRight(); break;
    case VK_UP:
        if (m_nCaretLine == 0)
            return 0;
        // The column is kept as a number of bytes and not as a distance, so the clamp has to
        // correct it where the new line is shorter or has a double-byte character there.
        --m_nCaretLine;
        ClampCaretColumn();
        break;
    case VK_DOWN:
        if (m_nCaretLine + 1 >= b.nLines)
            return 0;
        ++m_nCaretLine;
        ClampCaretColumn();
        break;
    case VK_DELETE: {
        // DeleteSelection gives 0 for an empty selection such as a click leaves, and the character
        // after the caret is deleted instead.
        if (!DeleteSelection(window) && !DeleteChar(window))
            return 0;
        return AfterDeletion(window);
    }
    default: return 0;
    }
    StyleBeforeCaret();
    if (shift)
        FinishShiftMove(oldLine != m_nCaretLine || oldCol != m_nCaretCol, window);
    UpdateCaret(window);
    // A lead byte still waiting for its trail byte must not join a byte typed at the caret's new
    // place.
    m_nPendingLead = 0;
    return 0;
}

// ---- Characters -----------------------------------------------------------------------------

int CLbTextParts::OnChar(CTextEditWindow *window, unsigned code, int &result)
{
    result = TEXT_OK;
    if (!Buff())
        return 0;
    // The waiting lead byte is used up by this call whatever the code is, so it can pair just with
    // the very next one.
    const int lead = m_nPendingLead;
    m_nPendingLead = 0;
    // What a typed character or line feed replaces makes room for it.
    int selected = 0;
    if (m_bSelection) {
        const int a = ByteOfLineCol(m_nAnchorLine, m_nAnchorCol), c = ByteOfLineCol(m_nActiveLine, m_nActiveCol);
        selected = std::abs(a - c);
    }
    switch (code) {
    case 8: {
        if (!DeleteSelection(window)) {
            if (m_nCaretLine == 0 && m_nCaretCol == 0)
                return 0;
            // Backspace is a step back followed by a forward delete. At the start of a wrapped
            // line this removes the last character of the line above; at the start of a paragraph
            // it removes the line feed and joins the two.
            CaretLeft(1);
            if (!DeleteChar(window))
                return 0;
        }
        return AfterDeletion(window);
    }
    case 10:
    case 13: {
        // A line feed that cannot be taken leaves the selection alone; the
        // lines a selection spans become one when it goes.
        const TEXTBUFF &b = *Buff();
        const int joined = m_bSelection ? std::abs(int(m_nAnchorLine) - int(m_nActiveLine)) : 0;
        if (b.nBytes - selected >= TEXT_MAX_BYTES || b.nLines - joined >= TEXT_MAX_LINES) {
            result = TEXT_LINES_FULL;
            return 0;
        }
        if (DeleteSelection(window))
            Invalidate(window);
        result = InsertLineFeed(window);
        if (result == TEXT_OK) {
            if (window)
                window->HideEditCaret();
            Invalidate(window);
            RepositionEditWindow();
            UpdateCaret(window);
            return 1;
        }
        return 0;
    }
    case 9: return 0;
    case 27: ClearSelection(window); return 0;
    default: break;
    }
    uint16_t ch = 0;
    // With a lead byte waiting, the code must be a valid trail byte. Lead 0x82 and trail 0xA0 make
    // 0x82A0; any other code is dropped together with the lead.
    if (lead) {
        if (code > 0xFF || !codepage::isTrailByte(uint8_t(code)))
            return 0;
        ch = uint16_t(lead << 8 | code);
    } else if (code <= 0xFF && codepage::isLeadByte(uint8_t(code))) {
        m_nPendingLead = int(code);
        return 0;
    } else if (code > 0xFF && code <= 0xFFFF && codepage::isLeadByte(uint8_t(code >> 8)) &&
               codepage::isTrailByte(uint8_t(code))) {
        ch = uint16_t(code); // a double-byte character in one message
    } else if (codepage::isPrintableSingle(code)) {
        ch = uint16_t(code);
    } else {
        return 0;
    }
    // A character that cannot be taken leaves the selection alone.
    const int len = ch > 0xFF ? 2 : 1;
    const TEXTBUFF &b = *Buff();
    // The comparison is with the size after the selection is gone, and equality is refused too, so
    // a full buffer still has at least one byte free.
    if (b.nBytes - selected + len >= TEXTBUFF_CAPACITY) {
        result = TEXT_TOO_LONG;
        return 0;
    }
    // The style gets its table entry before the selection is deleted. InsertChar would refuse for
    // a full table as well, but by then the selected text would be lost.
    if (EnsureCurrentStyle() < 0) {
        result = TEXT_STYLES_FULL;
        return 0;
    }
    bool changed = false;
    if (DeleteSelection(window)) {
        Invalidate(window);
        // The deletion alone already changed the text, so 1 is returned even if the insertion
        // after it is refused.
        changed = true;
    }
    result = InsertChar(window, ch);
    if (result == TEXT_OK) {
        if (window)
            window->HideEditCaret();
        Invalidate(window);
        UpdateCaret(window);
        changed = true;
    }
    RepositionEditWindow();
    return changed ? 1 : 0;
}

// Returns 0 when nothing changed, TEXT_OK when something did, or the code of the first refusal.
// Characters typed before a refusal stay in the text.
int CLbTextParts::CommitImeText(CTextEditWindow *window, const std::string &cp932)
{
    int changed = 0;
    m_nPendingLead = 0;
    for (size_t i = 0; i < cp932.size(); ++i) {
        const uint8_t c = uint8_t(cp932[i]);
        // OnChar makes a line feed of both CR and LF, so the CR of a pair is skipped to get one
        // line and not two.
        if (c == '\r' && i + 1 < cp932.size() && cp932[i + 1] == '\n')
            continue;
        int result = TEXT_OK;
        // The bytes go in singly; the two halves of a double-byte character meet through
        // m_nPendingLead, which is why it was cleared before the loop.
        changed |= OnChar(window, c, result);
        if (result != TEXT_OK)
            return result;
    }
    return changed ? TEXT_OK : 0;
}

int CLbTextParts::CommitImeReplacing(CTextEditWindow *window, int from, int to, const std::string &cp932)
{
    if (!Buff())
        return 0;
    const int n = Buff()->nBytes;
    // After this 0 <= from <= to <= n holds, so a range outside the text shrinks to what exists or
    // to an empty one.
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    // Read now, since the deletion below moves the caret to the start of the range.
    const int caret = CaretByte();
    // The range stands for the selection the input method works on; a
    // selection of the user's own is not part of it.
    m_bSelection = false;
    int line = 0, col = 0;
    if (from == to) {
        if (cp932.empty())
            return 0;
        PlaceCaretAtByte(from);
        ClampCaretColumn();
        return CommitImeText(window, cp932);
    }
    // The range is dressed up as a selection so that DeleteSelection does the joining of lines,
    // the removal and the re-layout.
    LineColOfByte(from, line, col);
    m_nAnchorLine = uint16_t(line);
    m_nAnchorCol = uint16_t(col);
    LineColOfByte(to, line, col);
    m_nActiveLine = m_nCaretLine = uint16_t(line);
    m_nActiveCol = m_nCaretCol = uint16_t(col);
    m_bSelection = true;
    DeleteSelection(window);
    // For a range from 4 to 8, a caret at 3 stays at 3, one at 10 goes to 6, and one at 6, inside
    // the range, goes to 4.
    if (cp932.empty()) {
        // Nothing typed in the range's place: the caret keeps to the
        // characters it stood between.
        PlaceCaretAtByte(caret <= from ? caret : caret >= to ? caret - (to - from) : from);
        ClampCaretColumn();
        return AfterDeletion(window);
    }
    AfterDeletion(window);
    const int r = CommitImeText(window, cp932);
    // The range has already gone, so the text changed even if the commit typed nothing.
    return r == 0 ? TEXT_OK : r;
}

// An index below 0 means that the insertion style has not been looked up yet. A failed lookup
// leaves it below 0, so callers must test the result before storing it as a byte per character.
int CLbTextParts::EnsureCurrentStyle()
{
    if (m_nCurStyle < 0)
        m_nCurStyle = FindOrAddStyle(m_insertStyle);
    return m_nCurStyle;
}

// Without a device, or when the font reports no advance, a double-byte Japanese character counts
// as one em and anything else as half an em, so that a character still gets a width.
double CLbTextParts::MeasureInsertChar(uint16_t code, bool japanese)
{
    const double em = StyleSizeInUnits(m_insertStyle);
    const double fallback = japanese && code > 0xFF ? em : em / 2;
    TextMetricsProvider *dc = Metrics();
    if (!dc)
        return fallback;
    std::unique_ptr<TextMeasureFont> font = CreateStyleFont(dc, m_insertStyle, japanese, 0);
    const double a = std::abs(dc->GlyphAdvance(font.get(), code, IsVertical()));
    return a > 0 ? a : fallback;
}

// Enlarges the frame across the lines when the far edge of the last line passes it. It runs after
// insertions; deletions do not call it.
void CLbTextParts::GrowAcrossToLines()
{
    const TEXTBUFF &b = *Buff();
    if (b.nLines == 0)
        return;
    const TEXTLINE &last = b.lines[size_t(b.nLines) - 1];
    if (last.position + last.thickness > AcrossExtent())
        FitFrameToLines(false);
}

void CLbTextParts::FitGrowingFrame()
{
    TEXTBUFF &b = *Buff();
    // The left or top edge stays in place; the frame changes its length along the lines only.
    auto setAlong = [this](double along) {
        CRectD f = GetTextFrame();
        if (IsVertical())
            f.bottom = f.top + along;
        else
            f.right = f.left + along;
        SetTextFrame(f);
    };
    const double room = IsVertical() ? m_growRoom.cy : m_growRoom.cx;
    // The lines are first broken at the greatest length allowed, so that they wrap where the room
    // ends and not where the present frame does.
    setAlong(std::max(room, m_dGrowFloor));
    BreakLines(0);
    double longest = 0;
    for (int i = 0; i < b.nLines; ++i)
        longest = std::max(longest, CalcCharPositions(i));
    // With a floor of 100, a longest line of 240 gives a length of 242, and one of 50 gives 100.
    setAlong(std::max(longest + 2, m_dGrowFloor));
    // Centred, right-aligned and justified lines align in the new length.
    for (int i = 0; i < b.nLines; ++i) {
        CalcCharPositions(i);
        AlignLine(i);
    }
}

// Measures must already be stored for the inserted bytes and the line records must cover them; the
// three layout modes then work from these. The caret is not placed here: the callers do that from
// a byte position.
void CLbTextParts::RelayoutAfterInsert(bool)
{
    if (m_layout.AutoFit() != 0) {
        EnsureFrameFitsFont();
        ApplyAutoFit(Metrics());
        GrowFrameToLongestLine();
    } else if (GrowsAlong()) {
        FitGrowingFrame();
    } else {
        // A frame enlarged for the font changes the length available to every line, so all are
        // re-broken; otherwise the lines above the edit keep their breaks.
        const bool grew = EnsureFrameFitsFont();
        BreakLines(grew ? 0 : RebreakFrom(*Buff(), m_nCaretLine));
    }
    GrowAcrossToLines();
}

void CLbTextParts::RelayoutAfterDelete()
{
    const TEXTBUFF &b = *Buff();
    const TEXTLINE &caretLine = b.lines[m_nCaretLine];
    const bool lastEmpty = m_nCaretLine + 1 == b.nLines && caretLine.count == 0;
    // Re-breaking can join, split or drop the lines around the caret (an
    // emptied last line goes): the caret keeps its byte in the text, not
    // its line and column.
    const int at = CaretByte();
    // Which side of a wrap the caret is on can be told only from the old line records, so it is
    // noted before they are re-broken.
    const bool lineEnd = m_nCaretCol > 0 && m_nCaretCol >= caretLine.count;
    if (m_layout.AutoFit() != 0) {
        // When the caret is on an empty last line the fitting is left out and just the line
        // positions are recomputed.
        if (!lastEmpty) {
            ApplyAutoFit(Metrics());
            GrowFrameToLongestLine();
        } else {
            CalcLinePositions(0);
        }
    } else if (GrowsAlong()) {
        FitGrowingFrame();
    } else {
        BreakLines(RebreakFrom(b, m_nCaretLine));
    }
    PlaceCaretAtByte(std::min(at, int(b.nBytes)), lineEnd);
}

// The text, advance and style arrays run in parallel, one entry per byte, and have to shift
// together. The line records are brought up to date before the re-layout, which reads them.
int CLbTextParts::InsertChar(CTextEditWindow *, uint16_t code)
{
    TEXTBUFF &b = *Buff();
    const int len = code > 0xFF ? 2 : 1;
    if (b.nBytes + len >= TEXTBUFF_CAPACITY)
        return TEXT_TOO_LONG;
    if (EnsureCurrentStyle() < 0)
        return TEXT_STYLES_FULL;
    const int at = CaretByte();
    const int n = b.nBytes;
    // The ranges overlap and move to the right, hence the backward copy. Inserting 2 bytes at 3
    // into 5 bytes moves bytes 3 and 4 to 5 and 6.
    std::copy_backward(b.text.begin() + at, b.text.begin() + n, b.text.begin() + n + len);
    std::copy_backward(b.advance.begin() + at, b.advance.begin() + n, b.advance.begin() + n + len);
    std::copy_backward(b.styleIndex.begin() + at, b.styleIndex.begin() + n, b.styleIndex.begin() + n + len);
    for (int l = m_nCaretLine + 1; l < b.nLines; ++l)
        b.lines[size_t(l)].first = uint16_t(b.lines[size_t(l)].first + len);
    const bool japanese = IsJapaneseChar(code);
    const double a = MeasureInsertChar(code, japanese);
    // The whole width is kept on the lead byte and the trail byte gets 0, so adding up the
    // advances of a line counts the character once.
    if (len == 2) {
        b.text[size_t(at)] = uint8_t(code >> 8);
        b.text[size_t(at) + 1] = uint8_t(code);
        b.advance[size_t(at)] = a;
        b.advance[size_t(at) + 1] = 0;
        b.styleIndex[size_t(at)] = b.styleIndex[size_t(at) + 1] = uint8_t(m_nCurStyle);
    } else {
        b.text[size_t(at)] = uint8_t(code);
        b.advance[size_t(at)] = a;
        b.styleIndex[size_t(at)] = uint8_t(m_nCurStyle);
    }
    b.nBytes = uint16_t(n + len);
    b.lines[m_nCaretLine].count = uint16_t(b.lines[m_nCaretLine].count + len);
    RelayoutAfterInsert(false);
    // The re-layout may have moved the insertion to another line, so the caret is found again from
    // its byte.
    PlaceCaretAtByte(at + len);
    return TEXT_OK;
}

// Splits the caret's line in two by hand before the text is laid out. Line records must follow
// each other without gaps, as byte positions are found from first and count.
int CLbTextParts::InsertLineFeed(CTextEditWindow *)
{
    TEXTBUFF &b = *Buff();
    if (b.nBytes >= TEXT_MAX_BYTES || b.nLines >= TEXT_MAX_LINES)
        return TEXT_LINES_FULL;
    if (EnsureCurrentStyle() < 0)
        return TEXT_STYLES_FULL;
    const int at = CaretByte();
    const int n = b.nBytes;
    std::copy_backward(b.text.begin() + at, b.text.begin() + n, b.text.begin() + n + 1);
    std::copy_backward(b.advance.begin() + at, b.advance.begin() + n, b.advance.begin() + n + 1);
    std::copy_backward(b.styleIndex.begin() + at, b.styleIndex.begin() + n, b.styleIndex.begin() + n + 1);
    b.text[size_t(at)] = '\n';
    b.advance[size_t(at)] = 0;
    b.styleIndex[size_t(at)] = uint8_t(m_nCurStyle);
    b.nBytes = uint16_t(n + 1);
    const int line = m_nCaretLine;
    for (int l = line + 1; l < b.nLines; ++l)
        b.lines[size_t(l)].first = uint16_t(b.lines[size_t(l)].first + 1);
    // The starts of the later lines were moved on by one above; now their records move down one
    // slot to make room for the new line.
    std::copy_backward(b.lines.begin() + line + 1, b.lines.begin() + b.nLines, b.lines.begin() + b.nLines + 1);
    TEXTLINE &cur = b.lines[size_t(line)];
    TEXTLINE fresh;
    fresh.first = uint16_t(at + 1);
    // This needs the old count, so it comes before cur.count is changed. For a line at byte 10
    // with 8 bytes and the caret at column 3, the feed goes to 13, the new line starts at 14 with
    // 5 bytes, and the old one keeps 4, feed included.
    fresh.count = uint16_t(cur.count - m_nCaretCol);
    fresh.spacing = m_layout.ColumnSpacing();
    fresh.thickness = cur.thickness;
    cur.count = uint16_t(m_nCaretCol + 1);
    b.lines[size_t(line) + 1] = fresh;
    ++b.nLines;
    const bool newLastEmpty = line + 2 == b.nLines && fresh.count == 0;
    if (m_layout.AutoFit() != 0) {
        if (!newLastEmpty)
            ApplyAutoFit(Metrics());
        else
            CalcLinePositions(line);
    } else {
        BreakLines(line);
        FitFrameToLines(false);
    }
    PlaceCaretAtByte(at + 1);
    const TEXTLINE &next = b.lines[m_nCaretLine];
    // Typing goes on in the style of the text that moved down. On an empty new line the style used
    // for the feed stays in force.
    if (next.count > 0 && next.first < b.nBytes) {
        m_nCurStyle = b.styleIndex[next.first];
        m_insertStyle = b.styles[size_t(m_nCurStyle)];
    }
    return TEXT_OK;
}

namespace {

// Removes bytes [from, to) of the text and the per-byte arrays.
void RemoveBytes(TEXTBUFF &b, int from, int to)
{
    // The copy runs to the left, so the forward order is right for overlapping ranges. Line
    // records are not touched: the caller has to correct their counts and starts.
    const int n = b.nBytes;
    std::copy(b.text.begin() + to, b.text.begin() + n, b.text.begin() + from);
    std::copy(b.advance.begin() + to, b.advance.begin() + n, b.advance.begin() + from);
    std::copy(b.styleIndex.begin() + to, b.styleIndex.begin() + n, b.styleIndex.begin() + from);
    b.nBytes = uint16_t(n - (to - from));
}

// Joins lines first+1 .. last into line first.
void JoinLines(TEXTBUFF &b, int first, int last)
{
    // Needs lines that follow each other in the text: the first record keeps its start and takes
    // the sum of the counts. Joining lines with 4, 6 and 5 bytes leaves one with 15 and two
    // records fewer.
    if (last <= first)
        return;
    int count = 0;
    for (int l = first; l <= last; ++l)
        count += b.lines[size_t(l)].count;
    b.lines[size_t(first)].count = uint16_t(count);
    std::copy(b.lines.begin() + last + 1, b.lines.begin() + b.nLines, b.lines.begin() + first + 1);
    b.nLines = uint16_t(b.nLines - (last - first));
}

} // namespace

// Deletes the character after the caret and returns 1, or 0 at the end of the text. It repaints
// nothing; callers follow it with AfterDeletion.
int CLbTextParts::DeleteChar(CTextEditWindow *)
{
    TEXTBUFF &b = *Buff();
    const int at = CaretByte();
    if (at >= b.nBytes)
        return 0;
    const int line = m_nCaretLine;
    // At the end of a line the character to delete belongs to the next
    // line: join the two first, so no character is ever split.
    if ((m_nCaretCol >= b.lines[size_t(line)].count || b.text[size_t(at)] == '\n') && line + 1 < b.nLines)
        JoinLines(b, line, line + 1);
    const int len = b.text[size_t(at)] == '\n' ? 1 : b.CharLen(at, b.nBytes);
    RemoveBytes(b, at, at + len);
    TEXTLINE &cur = b.lines[size_t(line)];
    // With "ab\n" and "cd" and the caret at column 2, the joined line has 5 bytes; removing the
    // feed leaves "abcd" with 4.
    cur.count = uint16_t(std::max(0, cur.count - len));
    for (int l = line + 1; l < b.nLines; ++l)
        b.lines[size_t(l)].first = uint16_t(b.lines[size_t(l)].first - len);
    // Judged on the old line breaks with the character already gone, so it must stand between the
    // removal and the re-layout.
    LineBreakCaretAdjust();
    RelayoutAfterDelete();
    ClampCaretColumn();
    return 1;
}

// Returns 1 when bytes were removed. An empty selection gives 0, but it too is ended and leaves
// the caret at its start, so callers can go on with a single-character delete.
int CLbTextParts::DeleteSelection(CTextEditWindow *)
{
    if (!m_bSelection || !Buff())
        return 0;
    TEXTBUFF &b = *Buff();
    int a = ByteOfLineCol(m_nAnchorLine, m_nAnchorCol), c = ByteOfLineCol(m_nActiveLine, m_nActiveCol);
    // The anchor may lie after the active end when the user selected backwards; line and column
    // are swapped along with the bytes, because the joining below works on lines.
    uint16_t sl = m_nAnchorLine, sc = m_nAnchorCol, el = m_nActiveLine;
    if (c < a) {
        std::swap(a, c);
        sl = m_nActiveLine;
        sc = m_nActiveCol;
        el = m_nAnchorLine;
    }
    m_bSelection = false;
    a = std::clamp(a, 0, int(b.nBytes));
    c = std::clamp(c, a, int(b.nBytes));
    m_nCaretLine = sl;
    m_nCaretCol = sc;
    if (a == c)
        return 0;
    JoinLines(b, sl, std::min<int>(el, b.nLines - 1));
    RemoveBytes(b, a, c);
    TEXTLINE &cur = b.lines[sl];
    // For three lines of 6 bytes and a selection from byte 4 to 14, the joined line has 18 bytes
    // and keeps 8; every later line starts 10 bytes earlier.
    cur.count = uint16_t(std::max(0, cur.count - (c - a)));
    for (int l = sl + 1; l < b.nLines; ++l)
        b.lines[size_t(l)].first = uint16_t(b.lines[size_t(l)].first - (c - a));
    LineBreakCaretAdjust();
    RelayoutAfterDelete();
    ClampCaretColumn();
    return 1;
}

// Inserts a run in one style with a single re-layout at the end. All limits are tested before the
// first byte moves, so a refusal leaves the text as it was.
int CLbTextParts::InsertText(CTextEditWindow *, const uint8_t *bytes, int length)
{
    TEXTBUFF &b = *Buff();
    if (length <= 0)
        return TEXT_OK;
    if (b.nBytes + length > TEXT_MAX_BYTES)
        return TEXT_TOO_LONG;
    // Every line feed makes a line record before the text is re-broken: the
    // line table must hold them all, or nothing is inserted.
    const int feeds = int(std::count(bytes, bytes + length, uint8_t('\n')));
    if (b.nLines + feeds > TEXT_MAX_LINES)
        return TEXT_LINES_FULL;
    if (EnsureCurrentStyle() < 0)
        return TEXT_STYLES_FULL;

    const int at = CaretByte();
    const int n = b.nBytes;
    std::copy_backward(b.text.begin() + at, b.text.begin() + n, b.text.begin() + n + length);
    std::copy_backward(b.advance.begin() + at, b.advance.begin() + n, b.advance.begin() + n + length);
    std::copy_backward(b.styleIndex.begin() + at, b.styleIndex.begin() + n, b.styleIndex.begin() + n + length);
    b.nBytes = uint16_t(n + length);
    for (int l = m_nCaretLine + 1; l < b.nLines; ++l)
        b.lines[size_t(l)].first = uint16_t(b.lines[size_t(l)].first + length);
    // The caret's line first takes the whole run; the loop below then cuts it at each line feed.
    b.lines[m_nCaretLine].count = uint16_t(b.lines[m_nCaretLine].count + length);

    TextMetricsProvider *dc = Metrics();
    std::unique_ptr<TextMeasureFont> jp, en;
    // The two fonts are made once for the run instead of once per character as in
    // MeasureInsertChar; the widths follow the same fallback rule.
    if (dc) {
        jp = CreateStyleFont(dc, m_insertStyle, true, 0);
        en = CreateStyleFont(dc, m_insertStyle, false, 0);
    }
    const double em = StyleSizeInUnits(m_insertStyle);
    auto measure = [&](uint16_t code, bool japanese) {
        const double fallback = japanese && code > 0xFF ? em : em / 2;
        const double a = dc ? std::abs(dc->GlyphAdvance(japanese ? jp.get() : en.get(), code, IsVertical())) : 0.0;
        return a > 0 ? a : fallback;
    };
    // The local line moves on with each feed while m_nCaretLine stays on the first line touched,
    // which is where the re-layout takes its start from.
    int line = m_nCaretLine;
    for (int i = 0; i < length;) {
        const int p = at + i;
        const uint8_t c = bytes[i];
        b.styleIndex[size_t(p)] = uint8_t(m_nCurStyle);
        b.text[size_t(p)] = c;
        if (c == '\n') {
            b.advance[size_t(p)] = 0;
            // The rest of the line moves to a new line record after it.
            TEXTLINE &cur = b.lines[size_t(line)];
            // Read before cur.count is cut. Inserting "a\nb" into "XY" at byte 1 gives one line of
            // 5 bytes with the feed at 2: it keeps 3 bytes, and the new line starts at 3 with 2.
            const int end = cur.first + cur.count;
            std::copy_backward(b.lines.begin() + line + 1, b.lines.begin() + b.nLines,
                               b.lines.begin() + b.nLines + 1);
            TEXTLINE fresh;
            fresh.first = uint16_t(p + 1);
            fresh.count = uint16_t(end - (p + 1));
            fresh.spacing = m_layout.ColumnSpacing();
            cur.count = uint16_t(p + 1 - cur.first);
            b.lines[size_t(line) + 1] = fresh;
            ++b.nLines;
            ++line;
            ++i;
        } else if (codepage::isLeadByte(c) && i + 1 < length) {
            // Both bytes are written here and skipped together, so a trail byte is not taken for a
            // character of its own.
            const uint16_t code = uint16_t(c << 8 | bytes[i + 1]);
            b.text[size_t(p) + 1] = bytes[i + 1];
            b.styleIndex[size_t(p) + 1] = uint8_t(m_nCurStyle);
            b.advance[size_t(p)] = measure(code, true);
            b.advance[size_t(p) + 1] = 0;
            i += 2;
        } else {
            b.advance[size_t(p)] = measure(c, IsJapaneseChar(c));
            ++i;
        }
    }
    RelayoutAfterInsert(false);
    // The caret stays at the start of what went in, wherever the lines
    // now break.
    PlaceCaretAtByte(at);
    ClampCaretColumn();
    return TEXT_OK;
}

// Replaces the selection with the text, or inserts at the caret when there is none. The result is
// that of InsertText, and the display is brought up to date in either case.
int CLbTextParts::InsertTextAtCaret(CTextEditWindow *window, const uint8_t *bytes, int length)
{
    if (!Buff())
        return 0;
    const TEXTBUFF &b = *Buff();
    // Checked before the selection goes, so a refused insertion keeps it.
    int selected = 0, joined = 0;
    if (m_bSelection) {
        const int a = ByteOfLineCol(m_nAnchorLine, m_nAnchorCol), c = ByteOfLineCol(m_nActiveLine, m_nActiveCol);
        selected = std::abs(a - c);
        joined = std::abs(int(m_nAnchorLine) - int(m_nActiveLine));
    }
    const int feeds = int(std::count(bytes, bytes + length, uint8_t('\n')));
    if (b.nBytes - selected + length > TEXT_MAX_BYTES)
        return TEXT_TOO_LONG;
    // With 3 lines, a selection spanning all of them and 4 feeds to insert, the table must hold 3
    // - 2 + 4 = 5 lines.
    if (b.nLines - joined + feeds > TEXT_MAX_LINES)
        return TEXT_LINES_FULL;
    if (EnsureCurrentStyle() < 0)
        return TEXT_STYLES_FULL;
    DeleteSelection(window);
    const int result = InsertText(window, bytes, length);
    Invalidate(window);
    RepositionEditWindow();
    UpdateCaret(window);
    return result;
}

// ---- Mouse --------------------------------------------------------------------------------------

void CLbTextParts::CaretFromPoint(double x, double y)
{
    const TEXTBUFF &b = *Buff();
    if (b.nLines == 0)
        return;
    const CRectD f = GetTextFrame();
    const double along = IsVertical() ? y : x;
    // Vertical lines are counted from the frame's right edge: in a frame 100 wide, x = 80 is 20
    // across.
    const double across = IsVertical() ? f.Width() - x : y;
    // The last line that starts at or before the point is taken, so a point past the text hits the
    // last line. A point before the first line leaves the caret on its present line.
    int line = -1;
    for (int l = 0; l < b.nLines; ++l)
        if (b.lines[size_t(l)].position <= across)
            line = l;
    if (line < 0)
        line = m_nCaretLine;
    const TEXTLINE &l = b.lines[size_t(line)];
    const int end = l.first + l.count;
    // Stays at the end of the line when the point lies past all its characters; callers clamp it
    // to get in front of a line feed.
    int col = l.count;
    for (int i = l.first; i < end;) {
        const int len = b.CharLen(i, end);
        const int nextStart = i + len;
        // The last character of a line has no following position in the line to subtract from, so
        // its own advance is used.
        const double extent =
            nextStart >= end ? b.advance[size_t(i)] : b.position[size_t(nextStart)] - b.position[size_t(i)];
        const double start = l.offset + b.position[size_t(i)];
        if (start + extent > along) {
            // The nearer side wins: for a character starting at 10 and 8 wide, 13 puts the caret
            // before it and 14 behind it.
            col = i - l.first + (along >= start + extent / 2 ? len : 0);
            break;
        }
        i = nextStart;
    }
    m_nCaretLine = uint16_t(line);
    m_nCaretCol = uint16_t(col);
}

void CLbTextParts::OnLButtonDown(CTextEditWindow *window, double x, double y)
{
    if (!Buff() || Buff()->nBytes == 0)
        return;
    // A click before the first line keeps the caret's line in CaretFromPoint, so the caret is sent
    // to the start beforehand.
    m_nCaretLine = m_nCaretCol = 0;
    m_nPendingLead = 0;
    m_bEditing = true;
    ClearSelection(window);
    CaretFromPoint(x, y);
    ClampCaretColumn();
    StyleBeforeCaret();
    // A click begins an empty selection at the caret; dragging then moves its active end.
    // HasSelectedText tells such a selection from one with characters.
    m_nAnchorLine = m_nActiveLine = m_nCaretLine;
    m_nAnchorCol = m_nActiveCol = m_nCaretCol;
    m_bMouseSelecting = true;
    m_bSelection = true;
    UpdateCaret(window);
}

void CLbTextParts::OnMouseMove(CTextEditWindow *window, double x, double y)
{
    if (!m_bMouseSelecting || !m_bSelection || !Buff())
        return;
    const uint16_t oldLine = m_nCaretLine, oldCol = m_nCaretCol;
    CaretFromPoint(x, y);
    ClampCaretColumn();
    // Many mouse moves stay within the same character; without this test each would repaint the
    // window.
    if (oldLine != m_nCaretLine || oldCol != m_nCaretCol) {
        m_nActiveLine = m_nCaretLine;
        m_nActiveCol = m_nCaretCol;
        if (window)
            window->HideEditCaret();
        Invalidate(window);
        StyleBeforeCaret();
        UpdateCaret(window);
    }
}

// ---- Commands -----------------------------------------------------------------------------------

int CLbTextParts::OnEditDelete(CTextEditWindow *window)
{
    return OnKeyDown(VK_DELETE, false, window);
}

std::string CLbTextParts::SelectionClipboardText() const
{
    std::string out;
    if (!m_bSelection || !Buff())
        return out;
    const TEXTBUFF &b = *Buff();
    int a = ByteOfLineCol(m_nAnchorLine, m_nAnchorCol), c = ByteOfLineCol(m_nActiveLine, m_nActiveCol);
    if (c < a)
        std::swap(a, c);
    a = std::clamp(a, 0, int(b.nBytes));
    c = std::clamp(c, a, int(b.nBytes));
    for (int i = a; i < c; ++i) {
        // Testing single bytes is enough, because a trail byte cannot have the value of a line
        // feed. "a\nb" comes out as "a\r\nb".
        if (b.text[size_t(i)] == '\n')
            out += '\r';
        out += char(b.text[size_t(i)]);
    }
    return out;
}

int CLbTextParts::CopySelectionToClipboard()
{
    // A click leaves an empty selection behind it: copying that would
    // throw away what the clipboard holds for nothing.
    const std::string text = SelectionClipboardText();
    if (text.empty())
        return 0;
    if (QClipboard *clip = QGuiApplication::clipboard())
        clip->setText(codepage::toUnicode(text));
    return 0;
}

int CLbTextParts::CutSelection(CTextEditWindow *window)
{
    // This only removes the text. A caller that wants it on the clipboard has to run
    // CopySelectionToClipboard first, while the selection still exists.
    if (!DeleteSelection(window))
        return 0;
    return AfterDeletion(window);
}

// Reduces the clipboard to what the buffer may hold: tabs become spaces, line feeds stay and other
// control bytes go, so CR LF ends up as one feed. A zero byte ends the text.
int CLbTextParts::PasteBytes(CTextEditWindow *window, const std::string &clip)
{
    std::string out;
    const size_t n = std::min<size_t>(clip.size(), TEXTBUFF_CAPACITY);
    for (size_t i = 0; i < n && out.size() < TEXTBUFF_CAPACITY; ++i) {
        const uint8_t c = uint8_t(clip[i]);
        if (c == 0)
            break;
        if (c == '\t') {
            out += ' ';
        } else if (c == '\n') {
            out += '\n';
        } else if (c < 0x20 || c == 0x7F) {
            continue;
        } else if (codepage::isLeadByte(c)) {
            // A lead byte without a valid trail byte ends the cleaning, since the character
            // borders after it are uncertain; what was gathered up to there is still inserted.
            if (i + 1 >= n || !codepage::isTrailByte(uint8_t(clip[i + 1])) || out.size() + 2 > TEXTBUFF_CAPACITY)
                break;
            out += char(c);
            out += clip[++i];
        } else if (codepage::isPrintableSingle(c)) {
            out += char(c);
        }
    }
    if (out.empty())
        return 0;
    return InsertTextAtCaret(window, reinterpret_cast<const uint8_t *>(out.data()), int(out.size()));
}

int CLbTextParts::OnSelectAll(CTextEditWindow *window)
{
    if (!Buff() || Buff()->nBytes == 0)
        return 0;
    const TEXTBUFF &b = *Buff();
    ClearSelection(window);
    m_bEditing = true;
    m_bSelection = true;
    // The anchor is at the start and the caret at the end, so a Shift movement afterwards shortens
    // the selection from its end.
    m_nAnchorLine = m_nAnchorCol = 0;
    m_nCaretLine = uint16_t(b.nLines - 1);
    m_nCaretCol = b.lines[m_nCaretLine].count;
    ClampCaretColumn();
    m_nActiveLine = m_nCaretLine;
    m_nActiveCol = m_nCaretCol;
    m_nPendingLead = 0;
    Invalidate(window);
    return 0;
}

void CLbTextParts::ClearSelection(CTextEditWindow *window)
{
    if (!m_bSelection)
        return;
    m_bSelection = false;
    Invalidate(window);
}

// ---- Caret and selection display ------------------------------------------------------------------

void CLbTextParts::CalcCaretPos(CPointD &point, CSizeD &size) const
{
    point = {};
    size = {};
    const TEXTBUFF *pb = Buff();
    // Without a buffer or lines, both results stay zero.
    if (!pb || pb->nLines == 0)
        return;
    const TEXTBUFF &b = *pb;
    const TEXTLINE &l = b.lines[std::min<int>(m_nCaretLine, b.nLines - 1)];
    const int i = l.first + m_nCaretCol;
    double along = 0;
    if (m_nCaretCol > 0 && m_nCaretCol >= l.count && l.count > 0)
        along = b.position[size_t(i) - 1] + b.advance[size_t(i) - 1];
    else
        along = b.position[size_t(std::min(i, TEXTBUFF_CAPACITY - 1))];
    // Past the last character there is no position to read, so its start and advance are added: a
    // last character at 40 with an advance of 20 gives 60. The walk finds the lead byte, which is
    // where the advance is kept.
    if (m_nCaretCol > 0 && m_nCaretCol >= l.count && l.count > 0) {
        // A trail byte's position is its character's end already.
        int start = l.first;
        for (int p = l.first; p < i; p += b.CharLen(p, l.first + l.count))
            start = p;
        along = b.position[size_t(start)] + b.advance[size_t(start)];
    }
    along += l.offset;
    const double h = GetStyleCharHeight(m_insertStyle);
    double across = l.position;
    switch (m_layout.AlignBase()) {
    case 1: across += (l.thickness - h) / 2; break;
    case 2: break;
    default: across += l.thickness - h; break;
    }
    // A caret higher than the line would begin before it; this holds it at the line's edge.
    if (l.count > 0)
        across = std::max(across, l.position);
    const CRectD f = GetTextFrame();
    const double extent = IsVertical() ? f.Height() : f.Width();
    // Within 3 units of the frame's far edge the caret is drawn 3 units earlier, so that it stays
    // visible inside the window.
    if (along + 3 >= extent)
        along = std::max(0.0, along - 3);
    if (IsVertical()) {
        // In vertical writing the caret lies across the column, so its length is the width. The
        // other dimension is 0 here, and UpdateCaret adds the thickness in pixels.
        point = {f.Width() - across - h, along};
        size = {h, 0};
    } else {
        point = {along, across};
        size = {0, h};
    }
}

void CLbTextParts::UpdateCaret(CTextEditWindow *window)
{
    if (!window || !Buff())
        return;
    CPointD p;
    CSizeD s;
    CalcCaretPos(p, s);
    const CRectD f = GetTextFrame();
    // The caret comes relative to the frame, while the host converts absolute layout coordinates;
    // hence the frame's corner is added first and its converted corner taken off later.
    CRectD r{f.left + p.x, f.top + p.y, f.left + p.x + s.cx, f.top + p.y + s.cy};
    IntRect dev{RoundToInt(r.left), RoundToInt(r.top), RoundToInt(r.right), RoundToInt(r.bottom)};
    IntPoint origin{RoundToInt(f.left), RoundToInt(f.top)};
    if (m_pHost) {
        m_pHost->LPtoDPRect(r);
        CRectD fr = f;
        m_pHost->LPtoDPRect(fr);
        dev = {RoundToInt(r.left), RoundToInt(r.top), RoundToInt(r.right), RoundToInt(r.bottom)};
        origin = {RoundToInt(std::min(fr.left, fr.right)), RoundToInt(std::min(fr.top, fr.bottom))};
    }
    dev = {dev.left - origin.x, dev.top - origin.y, dev.right - origin.x, dev.bottom - origin.y};
    // The thickness is added after the conversion to pixels, so the caret is equally thick at
    // every zoom.
    if (IsVertical())
        dev.bottom = dev.top + kCaretPixels;
    else
        dev.right = dev.left + kCaretPixels;
    const IntRect client = window->EditClientRect();
    dev.left = std::clamp(dev.left, client.left, client.right);
    dev.right = std::clamp(dev.right, client.left, client.right);
    dev.top = std::clamp(dev.top, client.top, client.bottom);
    dev.bottom = std::clamp(dev.bottom, client.top, client.bottom);
    window->ShowEditCaret(dev);
    IntPoint ime{dev.left, dev.top};
    // In vertical writing the composition starts at the right end of the lying caret, otherwise at
    // its top left.
    if (IsVertical())
        ime.x += dev.Width();
    UpdateImeComposition(window, ime);
}

void CLbTextParts::UpdateImeComposition(CTextEditWindow *window, const IntPoint &point)
{
    if (!window)
        return;
    const std::string face = m_insertStyle.JpnFace();
    const std::string mincho = codepage::fromUtf8("ＭＳ 明朝").value_or("");
    std::string compFace;
    int escapement = 0;
    if (IsVertical()) {
        compFace = face.empty() || face[0] == '@' ? "@" + mincho : "@" + face;
        escapement = 2700;
    } else {
        // Horizontal composition uses the face without its vertical mark: "@X" becomes "X". An
        // empty face falls back to the default one.
        const size_t at = face.rfind('@');
        compFace = at == std::string::npos ? (face.empty() ? mincho : face) : face.substr(at + 1);
    }
    window->SetCompositionFont(compFace, escapement);
    window->SetCompositionPoint(point);
}

std::vector<CRectD> CLbTextParts::SelectionRects() const
{
    std::vector<CRectD> out;
    if (!m_bSelection || !Buff())
        return out;
    const TEXTBUFF &b = *Buff();
    struct End {
        int line, col, byte;
    };
    End s{m_nAnchorLine, m_nAnchorCol, ByteOfLineCol(m_nAnchorLine, m_nAnchorCol)};
    End e{m_nActiveLine, m_nActiveCol, ByteOfLineCol(m_nActiveLine, m_nActiveCol)};
    // The ends are ordered by byte, so the rest can treat a backwards selection like a forward
    // one.
    if (e.byte < s.byte)
        std::swap(s, e);
    if (s.line >= b.nLines || e.line >= b.nLines)
        return out;
    // An end at or past the line's count is placed behind the last character, found by its start
    // and advance; otherwise the position of the byte itself is used. The line's alignment offset
    // is added in both cases.
    auto alongOf = [&](const End &x) {
        const TEXTLINE &l = b.lines[size_t(x.line)];
        double a = 0;
        if (x.col >= l.count && l.count > 0) {
            int start = l.first;
            for (int p = l.first; p < l.first + l.count; p += b.CharLen(p, l.first + l.count))
                start = p;
            a = b.position[size_t(start)] + b.advance[size_t(start)];
        } else {
            a = b.position[size_t(l.first + x.col)];
        }
        return a + l.offset;
    };
    const CRectD f = GetTextFrame();
    const double length = IsVertical() ? f.Height() : f.Width();
    // Rectangles as (along0, across0, along1, across1).
    std::vector<CRectD> bands;
    const TEXTLINE &sl = b.lines[size_t(s.line)], &el = b.lines[size_t(e.line)];
    const double a0 = alongOf(s), a1 = alongOf(e);
    if (s.line == e.line) {
        bands.push_back({a0, sl.position, a1, sl.position + sl.thickness});
    } else {
        bands.push_back({a0, sl.position, length, sl.position + sl.thickness});
        if (e.line - s.line > 1) {
            const TEXTLINE &after = b.lines[size_t(s.line) + 1], &before = b.lines[size_t(e.line) - 1];
            bands.push_back({0, after.position, length, before.position + before.thickness});
        }
        bands.push_back({0, el.position, a1, el.position + el.thickness});
    }
    // Bands that overlap across are cut at each other.
    for (size_t i = 0; i + 1 < bands.size(); ++i)
        if (bands[i].bottom > bands[i + 1].top) {
            const double mid = bands[i + 1].top;
            bands[i + 1].top = std::max(bands[i + 1].top, std::min(bands[i].bottom, bands[i + 1].bottom));
            bands[i].bottom = mid;
        }
    for (const CRectD &r : bands) {
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        // Along becomes y and across is counted from the right: in a frame 100 wide, a band from
        // 10 to 30 across covers x from 70 to 90.
        if (IsVertical())
            out.push_back({f.Width() - r.bottom, r.left, f.Width() - r.top, r.right});
        else
            out.push_back(r);
    }
    return out;
}

void CLbTextParts::DrawSelectionHighlight(Dc *dc)
{
    if (!dc || dc->IsPrinting() || !m_bEditing || !m_bSelection)
        return;
    // The rectangles are relative to the frame, so dc needs its origin at the frame's corner.
    // Inverting the same ones twice on one picture would remove the highlight again.
    for (const CRectD &r : SelectionRects())
        dc->InvertRect({RoundToInt(r.left), RoundToInt(r.top), RoundToInt(r.right), RoundToInt(r.bottom)});
}

// ---- Whole text --------------------------------------------------------------------------------------

void CLbTextParts::ReplaceText(const std::string &text)
{
    // A result of 1 means that this call did the unpacking and has to pack again; text that was
    // already open for editing stays unpacked.
    const int unpacked = UnpackEditBuffer();
    TEXTBUFF &b = *Buff();
    // The new text takes the style of the old first character, or the insertion style when there
    // was no text.
    ResetToOneLine(b.nBytes > 0 ? b.styles[b.styleIndex[0]] : m_insertStyle);
    std::string clean;
    for (char c : text)
        if (c != '\r')
            clean += c;
    InsertText(nullptr, reinterpret_cast<const uint8_t *>(clean.data()), int(clean.size()));
    if (unpacked == 1)
        PackEditBuffer();
}

std::string CLbTextParts::GetText()
{
    const int unpacked = UnpackEditBuffer();
    std::string out;
    // The bytes are copied out before the buffer is packed again, with bare line feeds and without
    // CR.
    if (const TEXTBUFF *b = Buff())
        out.assign(reinterpret_cast<const char *>(b->text.data()), b->nBytes);
    if (unpacked == 1)
        PackEditBuffer();
    return out;
}

TEXTSTYLE CLbTextParts::FirstCharStyle()
{
    // The insertion style is the answer when there is no buffer or its style table is empty.
    TEXTSTYLE style = m_insertStyle;
    const int unpacked = UnpackEditBuffer();
    if (Buff() && Buff()->nStyles > 0)
        GetFirstCharStyle(style);
    if (unpacked == 1)
        PackEditBuffer();
    return style;
}

// Lays the text out with breaks at its line feeds alone and then sizes the frame to it, the
// reverse of in-place editing. The whole text gets one style.
int CLbTextParts::SetDisplayText(TextMetricsProvider *dc, const std::string &text)
{
    const int unpacked = UnpackEditBuffer();
    TEXTBUFF &b = *Buff();
    if (b.nBytes > 0)
        m_insertStyle = b.styles[b.styleIndex[0]];
    // Tested before the old text is reset, so a text that is too long leaves it in place; the
    // buffer is still packed again if it was unpacked here.
    if (text.size() > size_t(TEXT_MAX_BYTES)) {
        if (unpacked == 1)
            PackEditBuffer();
        return TEXT_TOO_LONG;
    }
    ResetToOneLine(m_insertStyle);
    if (!dc)
        dc = Metrics();
    std::unique_ptr<TextMeasureFont> font = dc ? CreateStyleFont(dc, m_insertStyle, true, 0) : nullptr;
    const double em = StyleSizeInUnits(m_insertStyle);
    auto measure = [&](uint16_t code, double fallback) {
        const double a = dc ? std::abs(dc->GlyphAdvance(font.get(), code, IsVertical())) : 0.0;
        return a > 0 ? a : fallback;
    };
    auto put = [&](uint8_t c, double a) {
        const int i = b.nBytes++;
        b.text[size_t(i)] = c;
        b.styleIndex[size_t(i)] = 0;
        b.advance[size_t(i)] = a;
    };
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (c == '\n') {
            put(c, 0);
            TEXTLINE &cur = b.lines[size_t(b.nLines) - 1];
            cur.count = uint16_t(b.nBytes - cur.first);
            // Once the line table is full no new record is opened, and the text after further
            // feeds stays in the last line, whose count is set after the loop.
            if (b.nLines < TEXT_MAX_LINES) {
                TEXTLINE next;
                next.first = b.nBytes;
                next.spacing = m_layout.ColumnSpacing();
                b.lines[b.nLines++] = next;
            }
        } else if (codepage::isLeadByte(c) && i + 1 < n && codepage::isTrailByte(uint8_t(text[i + 1]))) {
            put(c, measure(uint16_t(c << 8 | uint8_t(text[i + 1])), em));
            put(uint8_t(text[++i]), 0);
        } else if (codepage::isPrintableSingle(c)) {
            put(c, measure(c, em / 2));
        } else {
            // A byte that can be neither shown nor paired appears as a full stop, so it still
            // takes up a place in the text.
            put('.', measure('.', em / 2));
        }
    }
    TEXTLINE &last = b.lines[size_t(b.nLines) - 1];
    last.count = uint16_t(b.nBytes - last.first);
    double longest = 0;
    for (int line = 0; line < b.nLines; ++line)
        longest = std::max(longest, CalcCharPositions(line));
    CalcLinePositions(0);
    const TEXTLINE &end = b.lines[size_t(b.nLines) - 1];
    const double across = end.position + end.thickness;
    // The top-left corner stays. In horizontal writing, a longest line of 120 and lines reaching
    // 40 across give a frame 121 wide and 40 high.
    const CRectD f = GetTextFrame();
    if (IsVertical())
        SetTextFrame({f.left, f.top, f.left + across, f.top + longest + 1});
    else
        SetTextFrame({f.left, f.top, f.left + longest + 1, f.top + across});
    // Alignment depends on the frame's length, so it comes after the frame has its new size.
    for (int line = 0; line < b.nLines; ++line)
        AlignLine(line);
    if (unpacked == 1)
        PackEditBuffer();
    return TEXT_OK;
}
