#pragma once
// "ベジェ曲線": the user draws a free closed outline over the picture, one
// click per anchor, and may then move single anchors or the whole curve.
// The die-cut page stores the outline as shape 255.

#include "platform/ui/Dialog.h"
#include "props_image/BezierOutline.h"

#include <optional>

class CDIB;
class DibPreview;
class QPushButton;

class CDibFrameBezierLine : public ui::Dialog
{
public:
    CDibFrameBezierLine(CDIB *image, IMAGEEFFECT *record, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    // The mouse in the drawing area (its own pixels).
    void PressAt(QPoint p);
    void MoveTo(QPoint p);
    void ReleaseAt(QPoint p);
    void RightClick(QPoint p);
    void DoubleClick(QPoint p);
    void EditClicked();
    void ResetClicked();

    const BezierOutline &Outline() const { return m_outline; }
    // The picture's rectangle the outline's points were taken in.
    const QRect &OutlineRect() const { return m_imageRect; }
    bool IsDrawing() const { return m_drawing; }
    bool IsEditing() const { return m_editing; }

    DibPreview *m_canvas;
    QPushButton *m_ok, *m_cancel, *m_edit, *m_reset;

private:
    void UpdateButtons();
    void EndDrawing();

    CDIB *m_image;
    IMAGEEFFECT *m_record;
    BezierOutline m_outline;
    QRect m_imageRect;
    std::optional<QPoint> m_rubber;
    bool m_drawing = false, m_editing = false;
    int m_dragAnchor = -1;
    bool m_dragAll = false;
    QPoint m_dragFrom, m_dragAnchorStart;
};
