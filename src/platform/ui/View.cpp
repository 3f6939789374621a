#include "platform/ui/View.h"

#include "platform/ui/Document.h"
#include "platform/ui/Frames.h"

#include <QPaintEvent>
#include <QPainter>

#include <cstdlib>

namespace ui {

View::View(QWidget *parent) : QWidget(parent)
{
    m_mirror.SetUpdate([this](const IntRect &r) { update(QRect(r.left, r.top, r.Width(), r.Height())); });
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_mirror.Resize(width(), height());
    m_invalid = QRegion(rect());
}

View::~View()
{
    Document *doc = m_pDocument;
    if (!doc)
        return;
    if (ChildFrame *f = GetParentFrame(); f && f->GetActiveView() == this)
        f->SetActiveView(nullptr, false);
    doc->RemoveView(this);
    // The last view of a document takes the document with it.
    if (doc->GetViews().empty() && doc->m_bAutoDelete)
        doc->OnCloseDocument();
}

ChildFrame *View::GetParentFrame() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *f = dynamic_cast<ChildFrame *>(w))
            return f;
    return nullptr;
}

void View::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void View::OnUpdate(View *, long, void *)
{
    InvalidateRect(nullptr, true);
}

void View::OnActivateView(bool, View *, View *) {}

void View::OnDraw(Dc &dc)
{
    IntRect box;
    dc.GetClipBox(box);
    dc.FillRect(box, Brush::Solid(0xFFFFFF));
}

void View::InvalidateRect(const IntRect *r, bool)
{
    QRect area = r ? QRect(r->left, r->top, r->Width(), r->Height()).normalized() : rect();
    area &= rect();
    if (area.isEmpty())
        return;
    m_invalid += area;
    update(area);
}

void View::InvalidateRegion(const QRegion &region)
{
    QRegion area = region & rect();
    if (area.isEmpty())
        return;
    m_invalid += area;
    update(area);
}

void View::ScrollMirror(int dx, int dy, const IntRect &shown)
{
    if (dx == 0 && dy == 0)
        return;
    const QRect area = QRect(shown.left, shown.top, shown.Width(), shown.Height()) & rect();
    if (std::abs(dx) >= area.width() || std::abs(dy) >= area.height()) {
        m_invalid = QRegion(rect());
        update();
        return;
    }
    // Nothing of the area drawn yet (a view that has just opened scrolls to
    // its first position before its first paint): every pixel there would
    // be drawn again after the move, so none is moved.
    if ((QRegion(area) - m_invalid).isEmpty()) {
        update();
        return;
    }
    // Only the area's pixels move: what lies under the scroll bars was never
    // drawn for the window and must not come into view.
    QImage &img = m_mirror.Image();
    const QImage copy = img.copy(area);
    {
        QPainter p(&img);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setClipRect(area);
        p.drawImage(area.topLeft() + QPoint(dx, dy), copy);
    }
    const QRegion moved = (m_invalid & area).translated(dx, dy) & area;
    m_invalid = (m_invalid - area) + moved + (QRegion(area) - QRegion(area.translated(dx, dy)));
    update();
}

void View::RenderInvalid()
{
    if (m_invalid.isEmpty())
        return;
    const QRect box = m_invalid.boundingRect();
    m_invalid = QRegion();
    RasterDc dc(&m_mirror.Image());
    // Drawing that selects a clip of its own still stays inside the area
    // being drawn again: outside it the mirror already shows the picture.
    dc.SetSystemClip(Region::FromRect({box.left(), box.top(), box.right() + 1, box.bottom() + 1}));
    dc.SetSmoothText(true);
    OnPrepareDC(dc);
    OnDraw(dc);
    dc.End();
}

void View::UpdateWindow()
{
    if (!m_invalid.isEmpty()) {
        const QRect box = m_invalid.boundingRect();
        RenderInvalid();
        update(box);
    }
}

std::unique_ptr<ClientDc> View::GetClientDC()
{
    // Pending drawing first, so that feedback lands on what the window shows.
    RenderInvalid();
    auto dc = std::make_unique<ClientDc>(m_mirror);
    dc->SetSmoothText(true);
    OnPrepareDC(*dc);
    return dc;
}

bool View::OnCmdMsg(unsigned id, CmdUI *ui)
{
    if (HandleHere(id, ui))
        return true;
    return m_pDocument && m_pDocument->OnCmdMsg(id, ui);
}

void View::paintEvent(QPaintEvent *event)
{
    RenderInvalid();
    QPainter p(this);
    for (const QRect &r : event->region())
        p.drawImage(r.topLeft(), m_mirror.Image(), r);
}

void View::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_mirror.Resize(width(), height());
    // A new size changes the mapping of most views: draw everything again.
    m_invalid = QRegion(rect());
}

void View::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (ChildFrame *f = GetParentFrame(); f && f->GetActiveView() != this)
        f->SetActiveView(this);
}

} // namespace ui
