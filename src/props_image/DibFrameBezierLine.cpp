/*
 * Lets the user draw a Bezier outline over the picture and edit it afterwards. The dialog is
 * either drawing, editing or idle, and m_drawing and m_editing decide what each mouse event means.
 * A press on the picture starts a drawing, each release fixes an anchor, moves show the next one
 * through m_rubber, and a double click ends it. OK works only when idle and with a curve present;
 * the caller then reads Outline together with OutlineRect, since the points are pixels within that
 * rectangle.
 */
#include "props_image/DibFrameBezierLine.h"

#include "image/DIB.h"
#include "platform/DcRaster.h"
#include "platform/Messages.h"
#include "props_image/DibPreview.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

CDibFrameBezierLine::CDibFrameBezierLine(CDIB *image, IMAGEEFFECT *record, QWidget *parent)
    : ui::Dialog(parent), m_image(image), m_record(record)
{
    setWindowTitle(QStringLiteral("ベジェ曲線"));
    auto *layout = new QHBoxLayout(this);
    m_canvas = new DibPreview(1873, {482, 382}, this);
    layout->addWidget(m_canvas);
    auto *buttons = new QVBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_edit = new QPushButton(QStringLiteral("編集"), this);
    m_reset = new QPushButton(QStringLiteral("リセット"), this);
    ui::SetControlId(m_ok, 1);
    ui::SetControlId(m_cancel, 2);
    ui::SetControlId(m_edit, 1711);
    ui::SetControlId(m_reset, 1533);
    for (QPushButton *b : {m_ok, m_cancel, m_edit, m_reset})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_canvas->paint = [this](RasterDc &dc, const QRect &) {
        if (m_image && !m_image->IsEmpty())
            DrawPicture(dc, *m_image, m_imageRect);
    };
    m_canvas->overlay = [this](QImage &image) {
        // The anchor under the mouse is added to a copy, so the real outline changes only on
        // release.
        BezierOutline shown = m_outline;
        if (m_rubber)
            shown.AddAnchor(*m_rubber, m_imageRect.x());
        const std::vector<QPoint> pts = shown.Points();
        QPainter p(&image);
        if (pts.size() > 3) {
            QPainterPath path(pts[0]);
            // The first point starts the path and every three more form one cubic segment: 7
            // points give two, at i = 1 and i = 4.
            for (size_t i = 1; i + 2 < pts.size(); i += 3)
                path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
            // White combined by XOR inverts the pixels below, which keeps the curve visible on
            // light and dark pictures.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.setPen(QPen(Qt::white, 1));
            p.drawPath(path);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        if (m_editing)
            for (const QPoint &a : m_outline.Anchors()) {
                p.fillRect(QRect(a.x() - 4, a.y() - 4, 8, 8), Qt::black);
                p.setPen(Qt::white);
                p.drawRect(QRect(a.x() - 4, a.y() - 4, 7, 7));
            }
    };
    m_canvas->pressed = [this](QPoint p) { PressAt(p); };
    m_canvas->moved = [this](QPoint p) { MoveTo(p); };
    m_canvas->released = [this](QPoint p) { ReleaseAt(p); };
    m_canvas->rightPressed = [this](QPoint p) { RightClick(p); };
    m_canvas->doubleClicked = [this](QPoint p) { DoubleClick(p); };
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { EditClicked(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { ResetClicked(); });
}

bool CDibFrameBezierLine::OnInitDialog()
{
    const QRect area = m_canvas->Area().adjusted(10, 10, -10, -10);
    m_imageRect = area;
    if (m_image && m_image->GetWidth() > 0 && m_image->GetHeight() > 0) {
        // The smaller scale lets the whole picture fit. An 800 x 400 picture in a 400 x 300 area
        // gets min(0.5, 0.75) = 0.5, so it becomes 400 x 200 and is centred 50 pixels down.
        const double s =
            std::min(double(area.width()) / m_image->GetWidth(), double(area.height()) / m_image->GetHeight());
        const int w = int(std::lround(m_image->GetWidth() * s)), h = int(std::lround(m_image->GetHeight() * s));
        m_imageRect = QRect(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
    }
    // The photo is scaled once; drawing the outline repaints only the curve.
    m_canvas->KeepPicture(true);
    if (m_record && m_record->DieCutShape() == kDieCutUserOutline) {
        // A damaged outline from a document is dropped here rather than
        // scaled through a zero size.
        m_outline.LoadFromRecord(*m_record, m_imageRect);
        // From here the outline lives in m_outline only. CDibFrame restores the code if the dialog
        // is cancelled.
        m_record->SetDieCutShape(0);
    }
    UpdateButtons();
    return true;
}

void CDibFrameBezierLine::OnOK()
{
    // Repeats the conditions of the OK button, so a call that does not come from the button cannot
    // close the dialog on an unfinished outline.
    if (m_drawing || m_editing || m_outline.PointCount() <= 1)
        return;
    EndDialog(1);
}

void CDibFrameBezierLine::UpdateButtons()
{
    const bool curve = m_outline.PointCount() > 1;
    m_cancel->setEnabled(!m_drawing && !m_editing);
    m_ok->setEnabled(!m_drawing && !m_editing && curve);
    m_reset->setEnabled(!m_drawing && !m_editing && curve);
    // Stays enabled while editing because the same button also ends it.
    m_edit->setEnabled(curve && !m_drawing);
    m_edit->setText(m_editing ? QStringLiteral("編集終了") : QStringLiteral("編集"));
    m_canvas->update();
}

void CDibFrameBezierLine::EndDrawing()
{
    m_drawing = false;
    m_rubber.reset();
    UpdateButtons();
}

void CDibFrameBezierLine::PressAt(QPoint p)
{
    if (m_editing) {
        m_dragAnchor = -1;
        const auto &anchors = m_outline.Anchors();
        // An anchor is hit within 4 pixels on each axis, which matches the drawn squares; the
        // first hit in the list wins. A press elsewhere on the picture takes the whole curve.
        for (int i = 0; i < int(anchors.size()); ++i)
            if (std::abs(anchors[size_t(i)].x() - p.x()) <= 4 && std::abs(anchors[size_t(i)].y() - p.y()) <= 4) {
                m_dragAnchor = i;
                m_dragAnchorStart = anchors[size_t(i)];
                break;
            }
        m_dragAll = m_dragAnchor < 0 && m_imageRect.contains(p);
        m_dragFrom = p;
        return;
    }
    // Only an empty outline can be started, so an existing one must be reset first. The press just
    // begins the drawing; ReleaseAt sets the first anchor.
    if (!m_drawing && m_outline.IsEmpty() && m_imageRect.contains(p)) {
        m_drawing = true;
        UpdateButtons();
    }
}

void CDibFrameBezierLine::MoveTo(QPoint p)
{
    if (m_editing) {
        if (m_dragAnchor >= 0) {
            m_outline.MoveAnchor(m_dragAnchor, m_dragAnchorStart + (p - m_dragFrom));
            m_canvas->update();
        } else if (m_dragAll) {
            // The whole curve moves as far as it stays on the picture.
            QPoint d = p - m_dragFrom;
            for (const QPoint &a : m_outline.Anchors()) {
                // Each anchor shortens the step left by the ones before it. With the left edge at
                // 10 and a step of -20, an anchor at 15 allows -5 and one at 12 then only -2.
                d.rx() = std::clamp(a.x() + d.x(), m_imageRect.left(), m_imageRect.right()) - a.x();
                d.ry() = std::clamp(a.y() + d.y(), m_imageRect.top(), m_imageRect.bottom()) - a.y();
            }
            m_outline.Offset(d);
            // Advances by the distance really moved, not to the mouse, so a curve held at the edge
            // waits until the mouse comes back.
            m_dragFrom += d;
            m_canvas->update();
        }
        return;
    }
    if (m_drawing && !m_outline.IsEmpty()) {
        m_rubber = p;
        m_canvas->update();
    }
}

void CDibFrameBezierLine::ReleaseAt(QPoint p)
{
    if (m_editing) {
        m_dragAnchor = -1;
        m_dragAll = false;
        UpdateButtons();
        return;
    }
    if (!m_drawing)
        return;
    if (m_outline.IsEmpty()) {
        m_outline.AddAnchor(p, m_imageRect.x());
    } else if (m_rubber) {
        // Later anchors need a move since the last one, as only that sets m_rubber. A second
        // release on the same spot adds nothing.
        m_rubber.reset();
        if (!m_outline.AddAnchor(p, m_imageRect.x())) {
            messageBox(QStringLiteral("これ以上点列追加できませんのでCloseします。"), MB_OK | MB_ICONINFORMATION, this);
            EndDrawing();
            return;
        }
    }
    UpdateButtons();
}

void CDibFrameBezierLine::RightClick(QPoint p)
{
    if (m_editing) {
        // A dragged anchor returns to where it was; a move of the whole curve just stops where it
        // is.
        if (m_dragAnchor >= 0)
            m_outline.MoveAnchor(m_dragAnchor, m_dragAnchorStart);
        m_dragAnchor = -1;
        m_dragAll = false;
        m_canvas->update();
        return;
    }
    if (!m_drawing)
        return;
    m_rubber.reset();
    // While drawing, a right click takes back the last anchor, and taking back the first ends the
    // drawing.
    m_outline.RemoveLastAnchor();
    if (m_outline.IsEmpty()) {
        EndDrawing();
        return;
    }
    // Set at once so that the shortened curve reaches to the mouse again without waiting for a
    // move.
    m_rubber = QPoint(std::clamp(p.x(), m_imageRect.left(), m_imageRect.right()),
                      std::clamp(p.y(), m_imageRect.top(), m_imageRect.bottom()));
    UpdateButtons();
}

void CDibFrameBezierLine::DoubleClick(QPoint p)
{
    if (m_editing) {
        if (m_imageRect.contains(p)) {
            m_editing = false;
            UpdateButtons();
        }
        return;
    }
    // Seven points are only two segments, too few to finish; the drawing then simply goes on.
    if (m_drawing && m_outline.PointCount() > 7)
        EndDrawing();
}

void CDibFrameBezierLine::EditClicked()
{
    if (m_outline.PointCount() <= 1 || m_drawing)
        return;
    m_editing = !m_editing;
    UpdateButtons();
}

void CDibFrameBezierLine::ResetClicked()
{
    if (m_editing || m_outline.IsEmpty())
        return;
    // An empty outline is what PressAt needs to start a new drawing.
    m_outline.Clear();
    UpdateButtons();
}
