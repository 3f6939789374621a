// part-sandbox: a small window with a label page and a few parts, to try the
// object model by hand: click to select (Ctrl adds), drag to move, drag a
// handle to resize, Shift+drag a handle to turn, drag on the empty page for a
// rubber band. Keys: G group, U ungroup, F fine selection, T transparency,
// B blur, Delete remove.
//
//   part-sandbox [--screenshot FILE.png]
//
// With --screenshot the window shows a prepared selection, saves what it
// shows and quits (run it under xvfb-run without a display).
#include "parts/HostWindow.h"
#include "parts/LbEventDefine.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "parts/LbRectParts.h"
#include "platform/DcClient.h"
#include "platform/DcRecording.h"
#include "platform/DcRegion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A rectangle filled with a colour of its own and edged in a darker one.
class DemoPart : public CLbRectParts
{
public:
    DemoPart(const CRectD &r, COLORREF fill) : CLbRectParts(r), m_fill(fill) {}
    DemoPart(const DemoPart &) = default;
    CLbParts *Clone(int) override { return new DemoPart(*this); }
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override
    {
        dc->SelectBrush(Brush::Solid(m_fill));
        dc->SelectPen(
            Pen::Create(PS_SOLID, 6, RGB(GetRValue(m_fill) / 2, GetGValue(m_fill) / 2, GetBValue(m_fill) / 2)));
        CLbRectParts::DrawDirect(dc, options);
    }

private:
    COLORREF m_fill;
};

class SandboxHost : public CLbEventDefine
{
public:
    bool fine = false;
    bool IsFineSelect(CLbParts *) override { return fine; }
};

class SandboxView : public QWidget, public HostWindow
{
public:
    SandboxView() : m_mirror([this](const IntRect &r) { update(r.left, r.top, r.Width(), r.Height()); })
    {
        setWindowTitle("part-sandbox");
        resize(760, 520);
        setMouseTracking(false);
        m_host.m_pWindow = this;
        m_host.m_nBlockFrameView = 1;

        auto add = [&](CLbParts *p) {
            m_page.AddPart(p);
            return p;
        };
        add(new DemoPart(CRectD(-380, -220, -60, 40), RGB(70, 130, 220)));
        CLbParts *turned = add(new DemoPart(CRectD(-120, -120, 200, 60), RGB(240, 180, 40)));
        turned->SetAngle(25);
        CLbParts *glass = add(new DemoPart(CRectD(40, -200, 360, 120), RGB(220, 40, 60)));
        glass->SetBlockEffect({45, 0});
        add(new DemoPart(CRectD(-300, 100, 60, 220), RGB(60, 170, 90)));
    }

    CLbPage &Page() { return m_page; }
    SandboxHost &Host() { return m_host; }

    // --- the window as the parts see it ---
    IntPoint LPtoDP(IntPoint p) const override
    {
        RecordingDc dc(1, 1);
        Prepare(dc);
        dc.LPtoDP(&p, 1);
        return p;
    }
    IntPoint DPtoLP(IntPoint p) const override
    {
        RecordingDc dc(1, 1);
        Prepare(dc);
        dc.DPtoLP(&p, 1);
        return p;
    }
    void InvalidateRect(const IntRect *, bool) override { Dirty(); }
    void InvalidateRegion(const Region &, bool) override { Dirty(); }
    void SetCapture() override { grabMouse(); }
    void ReleaseCapture() override { releaseMouse(); }
    std::unique_ptr<Dc> GetClientDC() override
    {
        auto dc = std::make_unique<ClientDc>(m_mirror);
        Prepare(*dc);
        return dc;
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_mirror.Resize(width(), height());
        Dirty();
    }

    void paintEvent(QPaintEvent *) override
    {
        if (m_dirty)
            RenderScene();
        QPainter p(this);
        p.drawImage(0, 0, m_mirror.Image());
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        CPointD at = ToLayout(e->position());
        m_start = m_last = at;
        int handle = -1;
        if (CLbParts *p = m_page.HitTestSelectionHandles(at.x, at.y, handle, &m_host)) {
            m_target = p;
            m_handle = handle;
            m_mode = (e->modifiers() & Qt::ShiftModifier) ? Turn : Resize;
        } else if (CLbParts *hit = m_page.PartFromPoint(at.x, at.y, &m_host)) {
            if (e->modifiers() & Qt::ControlModifier) {
                m_page.Select(hit, 1);
            } else if (!m_page.IsSelected(hit)) {
                m_page.Deselect(nullptr);
                m_page.Select(hit, 0);
            }
            m_mode = Move;
            Dirty();
            RenderScene();
        } else {
            m_mode = Band;
            m_tool.startPoint = m_tool.currentPoint = at;
        }
        m_feedback = false;
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (m_mode == None)
            return;
        EraseFeedback();
        m_last = ToLayout(e->position());
        DrawFeedback();
    }

    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (m_mode == None)
            return;
        EraseFeedback();
        m_last = ToLayout(e->position());
        double dx = m_last.x - m_start.x, dy = m_last.y - m_start.y;
        switch (m_mode) {
        case Move:
            for (CLbParts *p : m_page.GetSelection())
                p->Move(dx, dy);
            break;
        case Resize:
            m_target->MoveHandle(&m_host, m_handle, dx, dy);
            break;
        case Turn:
            m_target->Rotate(TurnDegrees(), nullptr);
            break;
        case Band:
            m_page.SelectInRect(CRectD(m_start.x, m_start.y, m_last.x, m_last.y), &m_host, 1);
            break;
        case None:
            break;
        }
        m_mode = None;
        Dirty();
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        switch (e->key()) {
        case Qt::Key_G:
            GroupSelection();
            break;
        case Qt::Key_U:
            for (CLbParts *p : std::vector<CLbParts *>(m_page.GetSelection().begin(), m_page.GetSelection().end()))
                if (auto *g = dynamic_cast<CLbGroupParts *>(p))
                    m_page.Ungroup(g);
            break;
        case Qt::Key_F:
            m_host.fine = !m_host.fine;
            break;
        case Qt::Key_T:
            for (CLbParts *p : m_page.GetSelection()) {
                BLOCKEFFECT e = p->GetBlockEffect();
                e.nTransparency = (e.nTransparency + 30) % 90;
                p->SetBlockEffect(e);
            }
            break;
        case Qt::Key_B:
            for (CLbParts *p : m_page.GetSelection()) {
                BLOCKEFFECT e = p->GetBlockEffect();
                e.nBlur = e.nBlur ? 0 : 24;
                p->SetBlockEffect(e);
            }
            break;
        case Qt::Key_Delete:
            for (CLbParts *p : std::vector<CLbParts *>(m_page.GetSelection().begin(), m_page.GetSelection().end()))
                m_page.RemovePart(p, true);
            break;
        default:
            QWidget::keyPressEvent(e);
            return;
        }
        Dirty();
    }

public:
    void GroupSelection()
    {
        if (m_page.GetSelection().size() < 2)
            return;
        auto *group = new CLbGroupParts;
        CLbParts *inFront = group->GroupSelection(&m_page);
        m_page.InsertPart(group, inFront);
        m_page.Select(group, 0);
    }

    // Renders what the window shows now (for the screenshot).
    QImage Snapshot()
    {
        RenderScene();
        return m_mirror.Image().copy();
    }

private:
    enum Mode { None, Move, Resize, Turn, Band };

    // Layout units (0.1 mm) to pixels: 0.75 pixels a unit, the label's
    // centre in the middle of the window.
    void Prepare(Dc &dc) const
    {
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(400, 400);
        dc.SetViewportExt(300, 300);
        dc.SetViewportOrg(width() / 2, height() / 2);
    }

    CPointD ToLayout(const QPointF &pos) const
    {
        IntPoint p = DPtoLP({int(std::lround(pos.x())), int(std::lround(pos.y()))});
        return {double(p.x), double(p.y)};
    }

    void Dirty()
    {
        m_dirty = true;
        update();
    }

    void RenderScene()
    {
        m_dirty = false;
        ClientDc dc(m_mirror);
        dc.FillRect({0, 0, width(), height()}, Brush::Solid(RGB(150, 150, 160)));
        Prepare(dc);
        // The label: 90 × 55 mm with rounded corners, as on a card sheet.
        dc.SelectPen(Pen::Create(PS_SOLID, 0, RGB(90, 90, 90)));
        dc.SelectBrush(Brush::Solid(RGB(255, 255, 255)));
        dc.RoundRect(-450, -275, 450, 275, 60, 60);
        dc.SelectBrush(Brush::Hatch(HS_DIAGCROSS, RGB(200, 215, 235)));
        dc.SetBkMode(TRANSPARENT);
        dc.Rectangle(-450, -60, 450, 60);
        const auto &parts = m_page.GetParts();
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            int saved = dc.SaveDC();
            (*it)->Draw(&dc, &m_host);
            dc.RestoreDC(saved);
        }
        for (CLbParts *p : m_page.GetSelection())
            p->DrawHandles(&dc, &m_host, 0, 0);
    }

    double TurnDegrees() const
    {
        CPointD c[4];
        m_target->GetBoundPolygon(c, 0);
        CPointD centre((c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2);
        double a0 = GetDirectionAngle(centre.x, centre.y, m_start.x, m_start.y);
        double a1 = GetDirectionAngle(centre.x, centre.y, m_last.x, m_last.y);
        return (a1 - a0) * 180 / kPi;
    }

    void DrawFeedback()
    {
        double dx = m_last.x - m_start.x, dy = m_last.y - m_start.y;
        switch (m_mode) {
        case Move:
            m_host.TrackSelection(&m_page, dx, dy);
            break;
        case Resize:
            m_target->TrackHandle(&m_host, m_handle, dx, dy);
            break;
        case Turn:
            m_target->TrackRotate(&m_host, TurnDegrees());
            break;
        case Band:
            m_tool.currentPoint = m_last;
            m_host.DrawFocusRect(&m_tool);
            break;
        case None:
            return;
        }
        m_feedback = true;
    }

    void EraseFeedback()
    {
        if (m_feedback)
            DrawFeedback(); // exclusive-or: the same drawing again erases it
        m_feedback = false;
    }

    ScreenMirror m_mirror;
    CLbPage m_page;
    SandboxHost m_host;
    CLbToolContext m_tool;
    bool m_dirty = true;
    Mode m_mode = None;
    bool m_feedback = false;
    CPointD m_start, m_last;
    CLbParts *m_target = nullptr;
    int m_handle = -1;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString screenshot;
    for (int i = 1; i < argc; ++i)
        if (QString(argv[i]) == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];

    SandboxView view;
    view.show();
    if (screenshot.isEmpty())
        return app.exec();

    // A prepared state: two parts grouped, the transparent part and the
    // turned part selected with their handles showing.
    const auto &parts = view.Page().GetParts();
    std::vector<CLbParts *> all(parts.begin(), parts.end()); // front first
    view.Page().Select(all[3], 0);
    view.Page().Select(all[0], 0);
    view.GroupSelection();
    view.Page().Deselect(nullptr);
    for (CLbParts *p : view.Page().GetParts())
        if (p->GetBlockEffect().nTransparency || p->IsRotated())
            view.Page().Select(p, 0);
    QTimer::singleShot(200, [&] {
        QImage shot = view.grab().toImage();
        if (shot.isNull())
            shot = view.Snapshot();
        bool ok = shot.save(screenshot);
        std::fprintf(ok ? stdout : stderr, ok ? "wrote %s\n" : "cannot write %s\n", qPrintable(screenshot));
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
