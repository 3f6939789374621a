#pragma once
// The preview frame of the image sheet's pages (control 1406 and its kin):
// a grey one-pixel border round a white area that the page paints through a
// raster device context, so pictures draw with their masks, key colours and
// die-cut shapes exactly as on a label. Points handed to the mouse handlers
// and rectangles handed to the painter are in the area's own pixels.

#include "image/DIB.h"

#include <QWidget>

#include <functional>

class RasterDc;

class DibPreview : public QWidget
{
public:
    DibPreview(unsigned id, QSize size, QWidget *parent);

    // Paints the area (0, 0, width, height), filled white beforehand.
    std::function<void(RasterDc &dc, const QRect &area)> paint;
    // Drawn over the painted picture: XOR frames, inverted handles.
    std::function<void(QImage &image)> overlay;
    std::function<void(QPoint)> pressed, moved, released, rightPressed, doubleClicked;

    QRect Area() const { return QRect(0, 0, width() - 2, height() - 2); }
    // What the frame shows now, as the user sees it.
    QImage Render() const;

    // Frames whose picture stays while marks move over it (a line drawn on
    // a large photo) keep the painted picture for its size and repaint only
    // the overlay; PictureChanged drops what was kept.
    void KeepPicture(bool keep);
    void PictureChanged() { m_kept = QImage(); }
    // How many times the picture was painted (tests and benchmarks).
    int PicturePaints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage Picture() const;

    bool m_keep = false;
    mutable QImage m_kept;
    mutable int m_paints = 0;
};

// The picture stretched into dest, composited through its mask.
void DrawPicture(RasterDc &dc, CDIB &dib, const QRect &dest);
// A rectangle framed in XOR with white (drawing it twice leaves nothing).
void XorFrame(QImage &image, const QRect &rect);
// The eight handles of a window, inverted.
void InvertHandles(QImage &image, const QRect &window);
// A raster copy of a picture at a new size (nearest neighbour), or null.
std::unique_ptr<CDIB> ResizedCopy(const CDIB &dib, QSize size);
