/*
 * Paints a page's picture and marks in two layers and passes mouse events on to the page. Render
 * takes the picture from Picture, which calls paint or reuses the kept image, then runs overlay on
 * it, and paintEvent puts the result inside the one-pixel border. The callbacks work in area
 * pixels, so the mouse handlers take that one pixel off again.
 */
#include "props_image/DibPreview.h"

#include "image/DibAdjust.h"
#include "platform/DcRaster.h"
#include "platform/ui/Dialog.h"
#include "props_image/CropGeometry.h"

#include <QMouseEvent>
#include <QPainter>

DibPreview::DibPreview(unsigned id, QSize size, QWidget *parent) : QWidget(parent)
{
    ui::SetControlId(this, id);
    setFixedSize(size);
    // With tracking on, moves arrive without a button held too, which lets a page change the
    // cursor over a handle.
    setMouseTracking(true);
}

void DibPreview::KeepPicture(bool keep)
{
    m_keep = keep;
    PictureChanged();
}

QImage DibPreview::Picture() const
{
    const QRect area = Area();
    const QSize size = area.size().expandedTo(QSize(1, 1));
    // A dropped picture measures 0 by 0 while size is at least 1 by 1, so PictureChanged leads to
    // a fresh paint, as does a new widget size.
    if (m_keep && m_kept.size() == size)
        return m_kept;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (paint) {
        RasterDc dc(&image);
        paint(dc, area);
        dc.End();
    }
    ++m_paints;
    if (m_keep)
        m_kept = image;
    return image;
}

QImage DibPreview::Render() const
{
    QImage image = Picture();
    // The overlay draws on its own copy; the kept picture stays clean.
    if (overlay)
        overlay(image);
    return image;
}

void DibPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Qt::gray);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.drawImage(QPoint(1, 1), Render());
}

void DibPreview::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint() - QPoint(1, 1);
    if (e->button() == Qt::LeftButton && pressed)
        pressed(p);
    else if (e->button() == Qt::RightButton && rightPressed)
        rightPressed(p);
}

void DibPreview::mouseMoveEvent(QMouseEvent *e)
{
    if (moved)
        moved(e->position().toPoint() - QPoint(1, 1));
}

void DibPreview::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && released)
        released(e->position().toPoint() - QPoint(1, 1));
}

void DibPreview::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && doubleClicked)
        doubleClicked(e->position().toPoint() - QPoint(1, 1));
}

void DrawPicture(RasterDc &dc, CDIB &dib, const QRect &dest)
{
    if (dib.IsEmpty() || dest.isEmpty())
        return;
    dib.Draw(dc, IntRect{dest.x(), dest.y(), dest.x() + dest.width(), dest.y() + dest.height()});
}

void XorFrame(QImage &image, const QRect &rect)
{
    if (rect.isEmpty())
        return;
    QPainter p(&image);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel more than the rectangle's width and height, so the shrunk
    // rectangle keeps the frame inside rect: a width of 10 covers pixels 0 to 9.
    p.drawRect(rect.adjusted(0, 0, -1, -1));
}

void InvertHandles(QImage &image, const QRect &window)
{
    QPainter p(&image);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (int h = 0; h < 8; ++h)
        p.fillRect(CropGeometry::HandleRect(window, h), Qt::white);
}

// Works on a clone and leaves dib as it is; a side of 0 is raised to 1 pixel.
std::unique_ptr<CDIB> ResizedCopy(const CDIB &dib, QSize size)
{
    auto copy = dib.Clone();
    if (!copy || !Resize(*copy, std::max(1, size.width()), std::max(1, size.height())))
        return nullptr;
    return copy;
}
