#pragma once
// The geometry of laying a picture into the shape that will show it: the
// target outline (the label or paper shape with its centre hole and
// decorations), where the picture lies in a preview, the crop window over it
// with its eight handles, and the region of the target shape. The crop page
// draws and edits through it; the level-correction dialog and the
// background previews use it on their own. It holds no window: tests and
// other previews drive it with rectangles and points.

#include "image/ImageEffect.h"

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <vector>

class CVeskDoc;
class CLbPage;

// The pages' rectangles keep the exclusive right and bottom edges of a
// device context: QRect's right() and bottom() are one short of them.
inline int RightEdge(const QRect &r)
{
    return r.x() + r.width();
}
inline int BottomEdge(const QRect &r)
{
    return r.y() + r.height();
}
inline QPoint EdgeCentre(const QRect &r)
{
    return {(r.x() + RightEdge(r)) / 2, (r.y() + BottomEdge(r)) / 2};
}

// Fit modes of the crop page: how the picture is laid into the target.
enum CropFitMode : int {
    FIT_VERTICAL = 0,   // 縦フィット
    FIT_HORIZONTAL = 1, // 横フィット
    FIT_JUST = 2,       // ジャストフィット
    FIT_WHOLE = 3,      // 全体表示
    FIT_CROP = 4,       // 切り抜き
};

class CropGeometry
{
public:
    // An element of the target outline: kind 0 ellipse, 1 rounded rectangle,
    // 2 line (ignored), 3 rectangle, 4 rectangle cut by its centred circle,
    // 5 rectangle; in 0.1 mm about the label's centre.
    struct Element {
        int kind = 5;
        QRect rect;
        // A centre hole is cut out of the shape; decorations are not.
        bool hole = false;
    };

    IMAGEEFFECT *record = nullptr;
    // The preview image's size (empty: the whole shrunk frame is used).
    QSize image;
    int fitMode = FIT_JUST;

    // --- Target outline ---
    void ClearOutline() { m_elements.clear(); }
    // An element from a sheet shape kind (rectangle, ellipse, disc, ...).
    void AddTargetOutline(int shapeKind, double width, double height);
    void AddDecoration(int shapeKind, const QRect &rect);
    void AddHoleElement(double diameter);
    // The shape of the label the page lies on (or the paper), with its hole
    // and, for free labels and single sheets, its decorations.
    void SetTargetShape(const CVeskDoc &doc, const CLbPage *page);
    const std::vector<Element> &Elements() const { return m_elements; }
    static int ElementKindOfShape(int shapeKind);
    // The union of the elements other than lines; empty without any.
    QRect GetOutlineBounds() const;
    bool HasTarget() const { return !GetOutlineBounds().isEmpty(); }

    // --- Layout, in preview pixels ---
    // The frame less 1 pixel is the preview area.
    QRect GetImageRect(const QRect &frame) const;
    QSize FitTargetToImage(const QRect &bounds, const QRect &imageRect) const;
    QSize GetCropWindowSize(QSize target) const;
    QRect PlaceCropWindow(QSize size) const;
    void RecalcLayout(const QRect &frame);
    const QRect &ImageRect() const { return m_imageRect; }
    const QRect &TargetRect() const { return m_targetRect; }
    const QRect &CropWindow() const { return m_crop; }
    void SetCropWindow(const QRect &r) { m_crop = r; }

    // The element's rectangle mapped into screen, the bounds onto the whole
    // of it; lines give an empty rectangle.
    static QRect MapOutlineElement(const Element &e, const QRect &screen, const QRect &bounds);
    // The region of the target shape for a crop window of that size, centred
    // where the crop window lies.
    QRegion BuildTargetRegion(QSize window, const QRect &bounds) const;

    // --- Editing the crop window ---
    static QRect HandleRect(const QRect &window, int handle);
    int HitTestHandle(QPoint p) const;
    // A drag starts from the current window.
    void BeginDrag(int handle, QPoint at);
    // The window follows the mouse; the handles keep its proportions and a
    // move keeps at least 10 pixels of it over the picture. True when it
    // changed.
    bool DragTo(QPoint p, const QRect &frame);
    // A right click during the drag.
    void CancelDrag() { m_crop = m_dragStart; }
    int DragHandle() const { return m_handle; }
    // The record's window percentages and offsets from the window.
    void UpdateCropPercent();

private:
    std::vector<Element> m_elements;
    QRect m_imageRect, m_targetRect, m_crop, m_dragStart;
    QPoint m_dragFrom;
    int m_handle = -1;
};
