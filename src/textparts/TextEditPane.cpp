#include "textparts/TextEditPane.h"

#include "platform/Codepage.h"
#include "platform/DcRaster.h"
#include "platform/Messages.h"
#include "textparts/LbTextParts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CTextEditPane::CTextEditPane(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled);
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
}

void CTextEditPane::HideEditCaret()
{
    m_bCaret = false;
    update();
}

void CTextEditPane::SetImeOpen(bool open)
{
    m_bImeOpen = open;
    setAttribute(Qt::WA_InputMethodEnabled, open);
}

void CTextEditPane::SetCompositionFont(const std::string &face, int escapement)
{
    m_compFace = face;
    m_compEscapement = escapement;
}

void CTextEditPane::SetCompositionPoint(const IntPoint &point)
{
    m_compPoint = point;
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
    if (m_bCaret && hasFocus())
        p.fillRect(QRect(m_caret.left, m_caret.top, m_caret.Width(), m_caret.Height()), Qt::black);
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
    if (m_pPart && !event->commitString().isEmpty()) {
        m_lastResult = 1;
        const std::string bytes = HoldableBytes(event->commitString());
        if (!bytes.empty()) {
            const int r = m_pPart->CommitImeText(this, bytes);
            if (r != 1 && r != 0)
                m_lastResult = r;
        }
    }
    event->accept();
}

QVariant CTextEditPane::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled: return m_bImeOpen;
    case Qt::ImCursorRectangle: return QRect(m_caret.left, m_caret.top, m_caret.Width(), m_caret.Height());
    default: return QWidget::inputMethodQuery(query);
    }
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
