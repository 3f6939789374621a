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

#include <algorithm>
#include <cmath>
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
    setGeometry(rect.left, rect.top, std::max(1, rect.Width()), std::max(1, rect.Height()));
    update();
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
    return {0, 0, width(), height()};
}

void CTextEditPane::ShowEditCaret(const IntRect &caret)
{
    m_caret = caret;
    m_bCaret = true;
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
    return f.Width() > 0 ? width() / f.Width() : 1;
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
    // A line of the composition's own font from the caret's corner where
    // the line starts: its right side on the caret's in vertical writing,
    // its top on the caret's in horizontal writing (the caret of an empty
    // text may reach over the whole frame).
    const int thickness = QFontMetrics(CompositionQFont()).height();
    const int length = PreeditExtent(int(m_preedit.size()));
    if (IsVertical())
        return {std::max(0, m_caret.right - thickness), m_caret.top, thickness, length};
    return {m_caret.left, m_caret.top, length, thickness};
}

QRect CTextEditPane::InputCursorRect() const
{
    const int at = PreeditExtent(m_preeditCursor >= 0 ? m_preeditCursor : int(m_preedit.size()));
    const QRect shown = PreeditRect();
    // Horizontal: the cursor's height, so the candidates open below the
    // line. Vertical: a point at the column's side (where the composition
    // window of a vertical face stands), so they open beside the column.
    if (IsVertical())
        return {shown.right() + 1, m_caret.top + at, 1, 1};
    return {m_caret.left + at, shown.top(), 1, shown.height()};
}

void CTextEditPane::ToLayout(const QPointF &p, double &x, double &y) const
{
    x = y = 0;
    if (!m_pPart)
        return;
    const CRectD f = m_pPart->GetTextFrame();
    const double sx = width() > 0 ? f.Width() / width() : 1, sy = height() > 0 ? f.Height() / height() : 1;
    x = p.x() * sx;
    y = p.y() * sy;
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
    if (m_pPart) {
        RasterDc dc(&image);
        // A screen, as the design view is: thin strokes of small text show
        // in grey rather than drop out.
        dc.SetSmoothText(true);
        const CRectD f = m_pPart->GetTextFrame();
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowOrg(RoundToInt(f.left), RoundToInt(f.top));
        dc.SetWindowExt(std::max(1, RoundToInt(f.Width())), std::max(1, RoundToInt(f.Height())));
        dc.SetViewportExt(std::max(1, width()), std::max(1, height()));
        m_pPart->DrawDirect(&dc, m_pHost);
    }
    QPainter p(this);
    p.drawImage(0, 0, image);
    if (!m_preedit.isEmpty())
        PaintPreedit(p);
    else if (m_bCaret && hasFocus())
        p.fillRect(QRect(m_caret.left, m_caret.top, m_caret.Width(), m_caret.Height()), Qt::black);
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
    // The formats the input method gives its segments (underline, the
    // highlighted segment of a conversion); none given: all underlined.
    bool anyFormat = false;
    for (const QInputMethodEvent::Attribute &a : m_preeditFormats)
        anyFormat |= a.type == QInputMethodEvent::TextFormat;
    int along = 0;
    for (const auto &[start, n] : cells) {
        const QString ch = m_preedit.mid(start, n);
        QTextCharFormat format;
        if (!anyFormat)
            format.setUnderlineStyle(QTextCharFormat::DotLine);
        for (const QInputMethodEvent::Attribute &a : m_preeditFormats)
            if (a.type == QInputMethodEvent::TextFormat && start >= a.start && start < a.start + a.length)
                format.merge(a.value.value<QTextFormat>().toCharFormat());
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
    if (m_preeditCursor >= 0 && hasFocus()) {
        const int at = PreeditExtent(m_preeditCursor);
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
    const QRect before = PreeditRect();
    m_preedit = event->preeditString();
    m_preeditFormats.clear();
    m_preeditCursor = -1;
    for (const QInputMethodEvent::Attribute &a : event->attributes()) {
        if (a.type == QInputMethodEvent::TextFormat)
            m_preeditFormats.append(a);
        else if (a.type == QInputMethodEvent::Cursor)
            m_preeditCursor = a.length > 0 ? std::clamp(a.start, 0, int(m_preedit.size())) : -1;
    }
    if (m_pPart && !event->commitString().isEmpty()) {
        m_lastResult = 1;
        const std::string bytes = HoldableBytes(event->commitString());
        if (!bytes.empty()) {
            const int r = m_pPart->CommitImeText(this, bytes);
            if (r != 1 && r != 0)
                m_lastResult = r;
        }
    }
    // The caret is drawn only while nothing is composed: where it stood
    // goes when a reading starts and comes back when it ends.
    const QRect caret(m_caret.left, m_caret.top, m_caret.Width(), m_caret.Height());
    update(before.united(PreeditRect()).united(caret).adjusted(-2, -2, 2, 2));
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
