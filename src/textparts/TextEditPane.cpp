#include "textparts/TextEditPane.h"

#include "parts/LbEventDefine.h"
#include "platform/Codepage.h"
#include "platform/DcRaster.h"
#include "platform/Messages.h"
#include "textparts/LbTextParts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QInputMethod>
#include <QPainter>
#include <QTextCharFormat>

#include "textengine/TextBuff.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The characters of a composition as the cells it is shown in: a pair of
// surrogates is one character.
std::vector<std::pair<int, int>> CharacterCells(const QString &text)
{
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < text.size();) {
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        cells.emplace_back(i, n);
        i += n;
    }
    return cells;
}

// The pixels between two corners, each edge rounded as the frame's own:
// a cell at the frame's edge stays inside the pane.
QRect PixelRect(const QPointF &a, const QPointF &z)
{
    const int l = int(std::lround(std::min(a.x(), z.x()))), r = int(std::lround(std::max(a.x(), z.x())));
    const int t = int(std::lround(std::min(a.y(), z.y()))), b = int(std::lround(std::max(a.y(), z.y())));
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// Whether a character stands upright in a vertical line (the wide ones), or
// lies on its side as Latin letters do in a vertical face.
bool UprightInColumn(const QString &ch)
{
    const char32_t c = ch.toUcs4().value(0);
    return c >= 0x2E80 && c != 0x30FC && c != 0xFF5E && c != 0x301C && c != 0xFF0D && c != 0x2015;
}

} // namespace

CTextEditPane::CTextEditPane(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    // Every paint covers its whole area, so that what changes in the pane
    // (a reading, the caret) is not painted first by the view beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setMouseTracking(false);
}

CTextEditPane::~CTextEditPane() = default;

bool CTextEditPane::CreateEditWindow(CLbTextParts *part, CLbEventDefine *host, const IntRect &rect)
{
    if (!part || rect.IsRectEmpty())
        return false;
    m_pPart = part;
    m_pHost = host;
    MoveEditWindow(rect);
    show();
    return true;
}

void CTextEditPane::MoveEditWindow(const IntRect &rect)
{
    m_frameRect = QRect(rect.left, rect.top, std::max(1, rect.Width()), std::max(1, rect.Height()));
    PlacePane();
}

void CTextEditPane::ReplacePane()
{
    const QRect f = FrameInParent();
    MoveEditWindow({f.left(), f.top(), f.right() + 1, f.bottom() + 1});
}

void CTextEditPane::PlacePane()
{
    QRect r = FrameInParent();
    if (m_pPreview)
        r |= PreviewFrameInParent().toAlignedRect();
    setGeometry(r);
    update();
}

QRect CTextEditPane::FrameInParent() const
{
    // A pane that was never placed by its part covers the frame alone.
    return m_frameRect.isNull() ? geometry() : m_frameRect;
}

QRect CTextEditPane::FrameRect() const
{
    return FrameInParent().translated(-pos());
}

IntRect CTextEditPane::Caret() const
{
    // The part places the caret in its frame, which the pane may reach
    // past while a composition lengthens the text.
    const QPoint at = FrameRect().topLeft();
    return {m_caret.left + at.x(), m_caret.top + at.y(), m_caret.right + at.x(), m_caret.bottom + at.y()};
}

void CTextEditPane::FocusEditWindow()
{
    setFocus(Qt::OtherFocusReason);
}

void CTextEditPane::InvalidateEditWindow()
{
    update();
}

IntRect CTextEditPane::EditClientRect() const
{
    return {0, 0, FrameInParent().width(), FrameInParent().height()};
}

void CTextEditPane::ShowEditCaret(const IntRect &caret)
{
    m_caret = caret;
    m_bCaret = true;
    // The text changed under a composition (a command while it is typed):
    // it stands at the new caret in the new text.
    if (!m_preedit.isEmpty()) {
        RebuildPreview();
        ReplacePane();
    }
    update();
    TellInputMethod(Qt::ImCursorRectangle | Qt::ImSurroundingText | Qt::ImCursorPosition | Qt::ImAnchorPosition);
}

void CTextEditPane::HideEditCaret()
{
    m_bCaret = false;
    update();
}

void CTextEditPane::SetImeOpen(bool open)
{
    // What is still being composed when editing ends is typed, as a Qt
    // field commits it when it loses the keys.
    if (!open && !m_preedit.isEmpty() && hasFocus())
        QGuiApplication::inputMethod()->commit();
    m_bImeOpen = open;
    setAttribute(Qt::WA_InputMethodEnabled, open);
    // The input method asked whether the pane takes it when the pane got
    // the keys, before it was opened: it must hear of the change.
    TellInputMethod(Qt::ImEnabled | Qt::ImHints | Qt::ImFont | Qt::ImCursorRectangle | Qt::ImSurroundingText |
                    Qt::ImCursorPosition | Qt::ImAnchorPosition);
}

void CTextEditPane::SetCompositionFont(const std::string &face, int escapement)
{
    if (face == m_compFace && escapement == m_compEscapement)
        return;
    m_compFace = face;
    m_compEscapement = escapement;
    TellInputMethod(Qt::ImFont);
}

void CTextEditPane::SetCompositionPoint(const IntPoint &point)
{
    m_compPoint = point;
}

void CTextEditPane::TellInputMethod(Qt::InputMethodQueries queries) const
{
    if (hasFocus())
        QGuiApplication::inputMethod()->update(queries);
}

bool CTextEditPane::IsVertical() const
{
    return m_compEscapement == 2700;
}

double CTextEditPane::PixelsPerUnit() const
{
    if (!m_pPart)
        return 1;
    // As the caret is placed: through the view's mapping.
    if (m_pHost) {
        CSizeD unit{1000, 1000};
        m_pHost->LPtoDPSize(unit);
        return std::abs(unit.cy) / 1000;
    }
    const CRectD f = m_pPart->GetTextFrame();
    return f.Width() > 0 ? FrameInParent().width() / f.Width() : 1;
}

QFont CTextEditPane::CompositionQFont() const
{
    // The face without the vertical mark: the characters are set upright
    // down the line here, not drawn by a turned face.
    std::string face = m_compFace;
    if (!face.empty() && face[0] == '@')
        face.erase(0, 1);
    QFont font(codepage::toUnicode(face));
    double em = 12;
    if (m_pPart)
        em = m_pPart->StyleSizeInUnits(m_pPart->m_insertStyle) * PixelsPerUnit();
    font.setPixelSize(std::max(1, int(std::lround(em))));
    return font;
}

int CTextEditPane::PreeditExtent(int position) const
{
    const QFont font = CompositionQFont();
    const QFontMetrics metrics(font);
    int extent = 0;
    for (const auto &[start, n] : CharacterCells(m_preedit)) {
        if (start >= position)
            break;
        const QString ch = m_preedit.mid(start, n);
        extent += IsVertical() && UprightInColumn(ch) ? font.pixelSize() : metrics.horizontalAdvance(ch);
    }
    return extent;
}

QRect CTextEditPane::PreeditRect() const
{
    if (m_pPreview) {
        QRect all;
        for (int i = 0; i < int(m_preedit.size()); ++i)
            all |= PreviewCell(i);
        if (!all.isEmpty())
            return all;
        const QRect at = PreviewCaret(0);
        return IsVertical() ? QRect(at.left(), at.top(), at.width(), 0) : QRect(at.left(), at.top(), 0, at.height());
    }
    const IntRect caretRect = Caret();
    // A line of the composition's own font from the caret's corner where
    // the line starts: its right side on the caret's in vertical writing,
    // its top on the caret's in horizontal writing (the caret of an empty
    // text may reach over the whole frame).
    const int thickness = QFontMetrics(CompositionQFont()).height();
    const int length = PreeditExtent(int(m_preedit.size()));
    if (IsVertical())
        return {std::max(0, caretRect.right - thickness), caretRect.top, thickness, length};
    return {caretRect.left, caretRect.top, length, thickness};
}

QRect CTextEditPane::InputCursorRect() const
{
    const int cursor = std::clamp(m_preeditCursor, 0, int(m_preedit.size()));
    // Horizontal: the cursor's height, so the candidates open below the
    // line. Vertical: a point at the column's side (where the composition
    // window of a vertical face stands), so they open beside the column.
    if (m_pPreview && !m_preedit.isEmpty()) {
        const QRect at = PreviewCaret(cursor);
        if (IsVertical())
            return {at.right() + 1, at.top(), 1, 1};
        return {at.left(), at.top(), 1, at.height()};
    }
    if (m_preedit.isEmpty()) {
        const IntRect c = Caret();
        if (IsVertical())
            return {c.right, c.top, 1, 1};
        return {c.left, c.top, 1, std::max(1, c.Height())};
    }
    const int at = PreeditExtent(cursor);
    const QRect shown = PreeditRect();
    const IntRect caretRect = Caret();
    if (IsVertical())
        return {shown.right() + 1, caretRect.top + at, 1, 1};
    return {caretRect.left + at, shown.top(), 1, shown.height()};
}

int CTextEditPane::CharsBeforeByte(int byte) const
{
    const TEXTBUFF *b = m_pPart ? m_pPart->Buff() : nullptr;
    if (!b)
        return 0;
    const int end = std::clamp<int>(byte, 0, b->nBytes);
    int chars = 0;
    for (int i = 0; i < end; i += b->CharLen(i, b->nBytes))
        ++chars;
    return chars;
}

int CTextEditPane::ByteOfChars(int chars) const
{
    const TEXTBUFF *b = m_pPart ? m_pPart->Buff() : nullptr;
    if (!b)
        return 0;
    int i = 0;
    for (; chars > 0 && i < b->nBytes; --chars)
        i += b->CharLen(i, b->nBytes);
    return std::min<int>(i, b->nBytes);
}

void CTextEditPane::RebuildPreview()
{
    m_pPreview.reset();
    m_previewBytes.clear();
    if (m_preedit.isEmpty() || !m_pPart || !m_pPart->Buff())
        return;
    // The characters the commit will type: what code page 932 cannot hold
    // and control characters are left out of the picture (the commit tells
    // the user about the first, the part ignores the second).
    std::string bytes;
    std::vector<int> at(size_t(m_preedit.size()) + 1, 0);
    const int room = TEXT_MAX_BYTES - m_pPart->Buff()->nBytes;
    for (const auto &[start, n] : CharacterCells(m_preedit)) {
        for (int k = 0; k < n; ++k)
            at[size_t(start + k)] = int(bytes.size());
        const std::optional<std::string> ch = codepage::fromUnicode(m_preedit.mid(start, n));
        if (!ch || ch->empty() || (ch->size() == 1 && !codepage::isPrintableSingle(uint8_t((*ch)[0]))))
            continue;
        if (int(bytes.size() + ch->size()) > room)
            break;
        bytes += *ch;
    }
    at.back() = int(bytes.size());
    // Positions after a character that did not fit stand at the end.
    for (size_t i = 1; i < at.size(); ++i)
        at[i] = std::max(at[i], at[i - 1]);

    auto preview = std::make_unique<CLbTextParts>(*m_pPart);
    preview->UnpackEditBuffer();
    if (!preview->Buff())
        return;
    preview->m_pMetrics = m_pPart->m_pMetrics;
    preview->m_insertStyle = m_pPart->m_insertStyle;
    preview->m_nCurStyle = m_pPart->m_nCurStyle;
    preview->m_dGrowFloor = m_pPart->m_dGrowFloor;
    preview->m_growRoom = m_pPart->m_growRoom;
    preview->m_nCaretLine = m_pPart->m_nCaretLine;
    preview->m_nCaretCol = m_pPart->m_nCaretCol;
    preview->m_bSelection = m_pPart->HasSelectedText();
    preview->m_nAnchorLine = m_pPart->m_nAnchorLine;
    preview->m_nAnchorCol = m_pPart->m_nAnchorCol;
    preview->m_nActiveLine = m_pPart->m_nActiveLine;
    preview->m_nActiveCol = m_pPart->m_nActiveCol;
    preview->m_bEditing = true;
    // The commit types over the selection.
    preview->DeleteSelection(nullptr);
    preview->m_bSelection = false;
    const int start = preview->ByteOfLineCol(preview->m_nCaretLine, preview->m_nCaretCol);
    if (!bytes.empty() &&
        preview->InsertText(nullptr, reinterpret_cast<const uint8_t *>(bytes.data()), int(bytes.size())) != TEXT_OK)
        return; // shown over the text at the caret instead
    m_previewAt = start;
    m_previewBytes = std::move(at);
    m_pPreview = std::move(preview);
}

QRectF CTextEditPane::PreviewFrameInParent() const
{
    if (!m_pPreview || !m_pPart)
        return FrameInParent();
    CRectD r = m_pPreview->GetTextFrame();
    if (m_pHost) {
        m_pHost->LPtoDPRect(r);
        return QRectF(QPointF(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                      QPointF(std::max(r.left, r.right), std::max(r.top, r.bottom)));
    }
    // Without a view: the part's frame fills the place it was given.
    const CRectD f = m_pPart->GetTextFrame();
    const double s = PixelsPerUnit();
    const QRect frame = FrameInParent();
    return QRectF(frame.left() + (r.left - f.left) * s, frame.top() + (r.top - f.top) * s, r.Width() * s,
                  r.Height() * s);
}

QPointF CTextEditPane::PreviewToPane(const CPointD &p) const
{
    if (m_pHost && m_pPart && m_pPreview) {
        // Rounded as the part places its caret, from the corner of its own
        // frame: the composition lines up with the caret and the text.
        const CRectD pf = m_pPreview->GetTextFrame();
        CPointD at{pf.left + p.x, pf.top + p.y};
        m_pHost->LPtoDPPoint(at);
        CRectD f = m_pPart->GetTextFrame();
        m_pHost->LPtoDPRect(f);
        const QPoint frame = FrameRect().topLeft();
        return {double(RoundToInt(at.x) - RoundToInt(std::min(f.left, f.right)) + frame.x()),
                double(RoundToInt(at.y) - RoundToInt(std::min(f.top, f.bottom)) + frame.y())};
    }
    const QRectF frame = PreviewFrameInParent().translated(-pos());
    const double s = PixelsPerUnit();
    return {frame.left() + p.x * s, frame.top() + p.y * s};
}

QRect CTextEditPane::PreviewCell(int position) const
{
    if (!m_pPreview || position < 0 || position >= int(m_preedit.size()))
        return {};
    const int first = m_previewBytes[size_t(position)];
    if (m_previewBytes[size_t(position) + 1] == first)
        return {};
    const TEXTBUFF &b = *m_pPreview->Buff();
    const int byte = m_previewAt + first;
    if (byte >= b.nBytes)
        return {};
    int line = 0;
    while (line + 1 < b.nLines && b.lines[size_t(line) + 1].first <= byte)
        ++line;
    const TEXTLINE &l = b.lines[size_t(line)];
    const double along = l.offset + b.position[size_t(byte)];
    const double end = along + b.advance[size_t(byte)];
    CPointD a, z;
    if (m_pPreview->IsVertical()) {
        const double w = m_pPreview->GetTextFrame().Width();
        a = {w - l.position - l.thickness, along};
        z = {w - l.position, end};
    } else {
        a = {along, l.position};
        z = {end, l.position + l.thickness};
    }
    return PixelRect(PreviewToPane(a), PreviewToPane(z));
}

QRect CTextEditPane::PreviewCaret(int position) const
{
    if (!m_pPreview)
        return {};
    position = std::clamp(position, 0, int(m_preedit.size()));
    CLbTextParts &p = *m_pPreview;
    int line = 0, col = 0;
    p.LineColOfByte(m_previewAt + m_previewBytes[size_t(position)], line, col);
    p.m_nCaretLine = uint16_t(line);
    p.m_nCaretCol = uint16_t(col);
    CPointD at;
    CSizeD size;
    p.CalcCaretPos(at, size);
    const QPointF a = PreviewToPane(at), z = PreviewToPane({at.x + size.cx, at.y + size.cy});
    return PixelRect(a, z);
}

void CTextEditPane::ToLayout(const QPointF &p, double &x, double &y) const
{
    x = y = 0;
    if (!m_pPart)
        return;
    const CRectD f = m_pPart->GetTextFrame();
    const QRect frame = FrameRect();
    const double sx = frame.width() > 0 ? f.Width() / frame.width() : 1;
    const double sy = frame.height() > 0 ? f.Height() / frame.height() : 1;
    x = (p.x() - frame.left()) * sx;
    y = (p.y() - frame.top()) * sy;
}

std::string CTextEditPane::HoldableBytes(const QString &text)
{
    if (std::optional<std::string> whole = codepage::fromUnicode(text))
        return *whole;
    // Character by character (a pair of surrogates is one), so that what
    // can be held is kept rather than mangled or lost with the rest.
    std::string out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        if (std::optional<std::string> bytes = codepage::fromUnicode(text.mid(i, n)))
            out += *bytes;
        i += n;
    }
    messageBox(QStringLiteral("入力された文字の中に使用できない文字が含まれています。"), MB_OK | MB_ICONEXCLAMATION, this);
    return out;
}

int CTextEditPane::PasteClipboardText()
{
    QClipboard *clip = QGuiApplication::clipboard();
    if (!m_pPart || !clip)
        return 0;
    const QString text = clip->text();
    if (text.isEmpty())
        return 0;
    const std::string bytes = HoldableBytes(text);
    return bytes.empty() ? 0 : m_pPart->PasteBytes(this, bytes);
}

void CTextEditPane::paintEvent(QPaintEvent *)
{
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    // The text as it will stand while a composition is typed, else the
    // part itself.
    CLbTextParts *shown = m_pPreview ? m_pPreview.get() : m_pPart;
    if (shown) {
        RasterDc dc(&image);
        // A screen, as the design view is: thin strokes of small text show
        // in grey rather than drop out.
        dc.SetSmoothText(true);
        const CRectD f = shown->GetTextFrame();
        const QRect place = m_pPreview ? PreviewFrameInParent().translated(-pos()).toAlignedRect() : FrameRect();
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowOrg(RoundToInt(f.left), RoundToInt(f.top));
        dc.SetWindowExt(std::max(1, RoundToInt(f.Width())), std::max(1, RoundToInt(f.Height())));
        dc.SetViewportOrg(place.left(), place.top());
        dc.SetViewportExt(std::max(1, place.width()), std::max(1, place.height()));
        shown->DrawDirect(&dc, m_pHost);
    }
    QPainter p(this);
    p.drawImage(0, 0, image);
    if (m_pPreview) {
        PaintPreviewComposition(p);
    } else if (!m_preedit.isEmpty()) {
        PaintPreedit(p);
    } else if (m_bCaret && hasFocus()) {
        const IntRect c = Caret();
        p.fillRect(QRect(c.left, c.top, c.Width(), c.Height()), Qt::black);
    }
}

void CTextEditPane::DrawPreeditChar(QPainter &p, const QRect &cell, const QString &ch, const QColor &pen) const
{
    const QFont font = CompositionQFont();
    const QFontMetrics metrics(font);
    p.save();
    p.setFont(font);
    p.setPen(pen);
    if (!IsVertical()) {
        p.drawText(cell, Qt::AlignCenter, ch);
    } else if (UprightInColumn(ch)) {
        p.drawText(cell, Qt::AlignCenter, ch);
    } else {
        // On its side, turned clockwise, as a vertical face sets it.
        p.translate(cell.center().x() + 0.5, cell.top());
        p.rotate(90);
        p.drawText(0, (metrics.ascent() - metrics.descent()) / 2, ch);
    }
    p.restore();
}

void CTextEditPane::PaintPreviewComposition(QPainter &p) const
{
    // The characters themselves are drawn with the text; over them go the
    // input method's formats (the segment being converted highlighted) and
    // its marks: underlines and the cursor.
    const bool vertical = IsVertical();
    p.save();
    for (const auto &[start, n] : CharacterCells(m_preedit)) {
        const QRect cell = PreviewCell(start);
        if (cell.isEmpty())
            continue;
        const QTextCharFormat format = PreeditFormatAt(start);
        const QColor pen = format.foreground().style() != Qt::NoBrush ? format.foreground().color() : QColor(Qt::black);
        if (format.background().style() != Qt::NoBrush) {
            p.fillRect(cell, format.background());
            DrawPreeditChar(p, cell, m_preedit.mid(start, n), pen);
        }
        if (format.underlineStyle() != QTextCharFormat::NoUnderline || format.fontUnderline()) {
            p.setPen(QPen(pen, 1,
                          format.underlineStyle() == QTextCharFormat::SingleUnderline ? Qt::SolidLine : Qt::DotLine));
            // Under the line in horizontal writing, beside it (where a
            // turned face has its underline) in vertical.
            if (vertical)
                p.drawLine(cell.left() + 1, cell.top() + 1, cell.left() + 1, cell.bottom() - 1);
            else
                p.drawLine(cell.left() + 1, cell.bottom() - 1, cell.right() - 1, cell.bottom() - 1);
        }
    }
    if (m_preeditCursorShown && hasFocus()) {
        const QRect at = PreviewCaret(m_preeditCursor);
        if (vertical)
            p.fillRect(QRect(at.left(), at.top(), std::max(1, at.width()), 2), Qt::black);
        else
            p.fillRect(QRect(at.left(), at.top(), 2, std::max(1, at.height())), Qt::black);
    }
    p.restore();
}

QTextCharFormat CTextEditPane::PreeditFormatAt(int position) const
{
    // The formats the input method gives its segments (underline, the
    // highlighted segment of a conversion); none given: all underlined.
    QTextCharFormat format;
    const bool anyFormat =
        std::any_of(m_preeditFormats.begin(), m_preeditFormats.end(),
                    [](const QInputMethodEvent::Attribute &a) { return a.type == QInputMethodEvent::TextFormat; });
    if (!anyFormat)
        format.setUnderlineStyle(QTextCharFormat::DotLine);
    for (const QInputMethodEvent::Attribute &a : m_preeditFormats)
        if (a.type == QInputMethodEvent::TextFormat && position >= a.start && position < a.start + a.length)
            format.merge(a.value.value<QTextFormat>().toCharFormat());
    return format;
}

void CTextEditPane::PaintPreedit(QPainter &p) const
{
    // The composition stands over the text at the caret, as the
    // composition window of a fixed point does, until it is committed.
    const QFont font = CompositionQFont();
    const QFontMetrics metrics(font);
    const QRect area = PreeditRect();
    const bool vertical = IsVertical();
    p.save();
    p.fillRect(area, Qt::white);
    p.setFont(font);
    const std::vector<std::pair<int, int>> cells = CharacterCells(m_preedit);
    int along = 0;
    for (const auto &[start, n] : cells) {
        const QString ch = m_preedit.mid(start, n);
        const QTextCharFormat format = PreeditFormatAt(start);
        const bool upright = vertical && UprightInColumn(ch);
        const int extent = upright ? font.pixelSize() : metrics.horizontalAdvance(ch);
        const QRect cell = vertical ? QRect(area.left(), area.top() + along, area.width(), extent)
                                    : QRect(area.left() + along, area.top(), extent, area.height());
        if (format.background().style() != Qt::NoBrush)
            p.fillRect(cell, format.background());
        p.setPen(format.foreground().style() != Qt::NoBrush ? format.foreground().color() : QColor(Qt::black));
        if (!vertical) {
            p.drawText(cell.left(), cell.top() + (cell.height() + metrics.ascent() - metrics.descent()) / 2, ch);
        } else if (upright) {
            p.drawText(cell, Qt::AlignCenter, ch);
        } else {
            // On its side, turned clockwise, as a vertical face sets it.
            p.save();
            p.translate(cell.center().x() + 0.5, cell.top());
            p.rotate(90);
            p.drawText(0, (metrics.ascent() - metrics.descent()) / 2, ch);
            p.restore();
        }
        if (format.underlineStyle() != QTextCharFormat::NoUnderline || format.fontUnderline()) {
            QPen pen(p.pen().color(), 1,
                     format.underlineStyle() == QTextCharFormat::SingleUnderline ? Qt::SolidLine : Qt::DotLine);
            p.setPen(pen);
            // Under the line in horizontal writing, beside it (where a
            // turned face has its underline) in vertical.
            if (vertical)
                p.drawLine(cell.left() + 1, cell.top() + 1, cell.left() + 1, cell.bottom() - 1);
            else
                p.drawLine(cell.left() + 1, cell.bottom() - 1, cell.right() - 1, cell.bottom() - 1);
        }
        along += extent;
    }
    if (m_preeditCursorShown && hasFocus()) {
        const int at = PreeditExtent(std::clamp(m_preeditCursor, 0, int(m_preedit.size())));
        if (vertical)
            p.fillRect(QRect(area.left(), area.top() + at, area.width(), 2), Qt::black);
        else
            p.fillRect(QRect(area.left() + at, area.top(), 2, area.height()), Qt::black);
    }
    p.restore();
}

void CTextEditPane::TypeBytes(const std::string &cp932)
{
    m_lastResult = 1;
    if (!m_pPart)
        return;
    for (char c : cp932) {
        int result = 1;
        m_pPart->OnChar(this, uint8_t(c), result);
        if (result != 1) {
            m_lastResult = result;
            return;
        }
    }
}

void CTextEditPane::keyPressEvent(QKeyEvent *event)
{
    if (!m_pPart) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_lastResult = 1;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event == QKeySequence::Copy) {
        m_pPart->CopySelectionToClipboard();
        return;
    }
    if (event == QKeySequence::Cut) {
        m_pPart->CopySelectionToClipboard();
        m_pPart->CutSelection(this);
        return;
    }
    if (event == QKeySequence::Paste) {
        const int result = PasteClipboardText();
        if (result != 0 && result != 1)
            m_lastResult = result;
        return;
    }
    if (event == QKeySequence::SelectAll) {
        m_pPart->OnSelectAll(this);
        return;
    }
    int vk = 0;
    switch (event->key()) {
    case Qt::Key_PageUp: vk = CLbTextParts::VK_PRIOR; break;
    case Qt::Key_PageDown: vk = CLbTextParts::VK_NEXT; break;
    case Qt::Key_End: vk = CLbTextParts::VK_END; break;
    case Qt::Key_Home: vk = CLbTextParts::VK_HOME; break;
    case Qt::Key_Left: vk = CLbTextParts::VK_LEFT; break;
    case Qt::Key_Up: vk = CLbTextParts::VK_UP; break;
    case Qt::Key_Right: vk = CLbTextParts::VK_RIGHT; break;
    case Qt::Key_Down: vk = CLbTextParts::VK_DOWN; break;
    case Qt::Key_Delete: vk = CLbTextParts::VK_DELETE; break;
    case Qt::Key_Backspace: TypeBytes("\b"); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: TypeBytes("\r"); return;
    case Qt::Key_Escape: TypeBytes("\x1b"); return;
    case Qt::Key_Tab: return;
    default: break;
    }
    if (vk) {
        m_pPart->OnKeyDown(vk, shift, this);
        return;
    }
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & Qt::ControlModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const std::string bytes = HoldableBytes(text);
    if (!bytes.empty())
        TypeBytes(bytes);
}

void CTextEditPane::inputMethodEvent(QInputMethodEvent *event)
{
    // The composition is shown until it is committed; the text itself only
    // changes by the commit.
    m_preedit = event->preeditString();
    m_preeditFormats.clear();
    // As a Qt line edit takes it: the cursor at the composition's end
    // unless the input method places it (an attribute of length 0 places
    // it hidden).
    m_preeditCursor = int(m_preedit.size());
    m_preeditCursorShown = true;
    for (const QInputMethodEvent::Attribute &a : event->attributes()) {
        if (a.type == QInputMethodEvent::TextFormat) {
            m_preeditFormats.append(a);
        } else if (a.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = std::clamp(a.start, 0, int(m_preedit.size()));
            m_preeditCursorShown = a.length != 0;
        }
    }
    const QString commit = event->commitString();
    if (m_pPart && m_pPart->Buff() && (event->replacementLength() > 0 || event->replacementStart() != 0)) {
        // The characters the input method replaces, counted from the caret
        // (its reconversion, or the surrounding text it deletes).
        m_lastResult = 1;
        const int caret = CharsBeforeByte(m_pPart->ByteOfLineCol(m_pPart->m_nCaretLine, m_pPart->m_nCaretCol));
        const int total = CharsBeforeByte(m_pPart->Buff()->nBytes);
        const qint64 from = std::clamp<qint64>(qint64(caret) + event->replacementStart(), 0, total);
        const qint64 to = std::clamp<qint64>(from + event->replacementLength(), from, total);
        const std::string bytes = commit.isEmpty() ? std::string() : HoldableBytes(commit);
        const int r = m_pPart->CommitImeReplacing(this, ByteOfChars(int(from)), ByteOfChars(int(to)), bytes);
        if (r != 1 && r != 0)
            m_lastResult = r;
    } else if (m_pPart && !commit.isEmpty()) {
        m_lastResult = 1;
        const std::string bytes = HoldableBytes(commit);
        if (!bytes.empty()) {
            const int r = m_pPart->CommitImeText(this, bytes);
            if (r != 1 && r != 0)
                m_lastResult = r;
        }
    }
    // The pane shows the text as it will stand, over the frame it will
    // take; without a composition it goes back to the part's frame.
    RebuildPreview();
    if (m_pPart)
        ReplacePane();
    update();
    TellInputMethod(Qt::ImCursorRectangle | Qt::ImSurroundingText | Qt::ImCursorPosition | Qt::ImAnchorPosition);
    event->accept();
}

QVariant CTextEditPane::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const TEXTBUFF *b = m_pPart ? m_pPart->Buff() : nullptr;
    // Positions in the text as the input method counts them: characters of
    // the whole text before the byte.
    auto charsBefore = [&](int byte) {
        return int(codepage::toUnicode(std::string_view(reinterpret_cast<const char *>(b->text.data()),
                                                        size_t(std::clamp<int>(byte, 0, b->nBytes))))
                       .size());
    };
    switch (query) {
    case Qt::ImEnabled: return m_bImeOpen && m_pPart;
    case Qt::ImHints: return QVariant(int(inputMethodHints() | Qt::ImhMultiLine));
    case Qt::ImCursorRectangle: return InputCursorRect();
    case Qt::ImFont: return CompositionQFont();
    case Qt::ImSurroundingText:
        return b ? codepage::toUnicode(std::string_view(reinterpret_cast<const char *>(b->text.data()), b->nBytes))
                 : QString();
    case Qt::ImCursorPosition:
        return b ? charsBefore(m_pPart->ByteOfLineCol(m_pPart->m_nCaretLine, m_pPart->m_nCaretCol)) : 0;
    case Qt::ImAnchorPosition:
        if (!b)
            return 0;
        if (m_pPart->HasSelectedText())
            return charsBefore(m_pPart->ByteOfLineCol(m_pPart->m_nAnchorLine, m_pPart->m_nAnchorCol));
        return charsBefore(m_pPart->ByteOfLineCol(m_pPart->m_nCaretLine, m_pPart->m_nCaretCol));
    case Qt::ImCurrentSelection: {
        if (!b || !m_pPart->HasSelectedText())
            return QString();
        int from = m_pPart->ByteOfLineCol(m_pPart->m_nAnchorLine, m_pPart->m_nAnchorCol);
        int to = m_pPart->ByteOfLineCol(m_pPart->m_nActiveLine, m_pPart->m_nActiveCol);
        if (from > to)
            std::swap(from, to);
        return codepage::toUnicode(
            std::string_view(reinterpret_cast<const char *>(b->text.data()) + from, size_t(to - from)));
    }
    default: return QWidget::inputMethodQuery(query);
    }
}

void CTextEditPane::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    TellInputMethod(Qt::ImQueryAll);
}

void CTextEditPane::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    TellInputMethod(Qt::ImCursorRectangle);
}

void CTextEditPane::mousePressEvent(QMouseEvent *event)
{
    if (!m_pPart || event->button() != Qt::LeftButton)
        return;
    double x = 0, y = 0;
    ToLayout(event->position(), x, y);
    if (m_pPreview) {
        // A click ends the composition, as it does in a Qt field: the
        // reading goes into the text first, which then stands as the
        // preview showed it, so the point is taken in the preview.
        const QRectF frame = PreviewFrameInParent().translated(-pos());
        const double s = PixelsPerUnit();
        if (s > 0) {
            x = (event->position().x() - frame.left()) / s;
            y = (event->position().y() - frame.top()) / s;
        }
        QGuiApplication::inputMethod()->commit();
        if (!m_pPart)
            return;
    }
    m_pPart->OnLButtonDown(this, x, y);
}

void CTextEditPane::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pPart)
        return;
    double x = 0, y = 0;
    ToLayout(event->position(), x, y);
    m_pPart->OnMouseMove(this, x, y);
}

void CTextEditPane::mouseReleaseEvent(QMouseEvent *)
{
    if (m_pPart)
        m_pPart->OnLButtonUp();
}
