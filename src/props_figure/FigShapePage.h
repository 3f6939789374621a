#pragma once
// The "形状" page of the figure sheet: corner roundness of rounded
// rectangles, vertex count, star form and ratio of regular polygons, the
// kind of fan figure, and whether polylines and curves are closed. Two small
// previews show the typed roundness and polygon.

#include "platform/ui/PropertySheet.h"

#include <QPoint>
#include <QRect>

#include <vector>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QWidget;
struct FigAttrMask;
struct FigureValues;

// The corners a polygon preview draws in area: count corners, or 2 × count
// alternating with the inner radius (ratio percent) for a star; the first at
// the top.
std::vector<QPoint> PolygonPreviewPoints(const QRect &area, int count, bool star, int ratio);

class CFigShapePage : public ui::PropertyPage
{
public:
    explicit CFigShapePage(QWidget *parent = nullptr);

    // --- state ---
    QString m_strRoundX, m_strRoundY; // percent 0 to 100
    int m_nForm = -1;                 // 0 polygon, 1 star, -1 undetermined
    QString m_strCount;               // 3 to 60
    QString m_strRatio;               // percent 0 to 100
    int m_nClose = 2;                 // 0 open, 1 closed, 2 undetermined
    int m_nFan = -1;                  // 0 sector, 1 segment, 2 arc, -1 undetermined
    int32_t m_nKindUnion = 0;

    void Load(const FigureValues &values, const FigAttrMask &mask, int32_t kindUnion);
    // The range checks, with the message and the focus on the culprit.
    bool Check();
    void Save(FigureValues &values, FigAttrMask &mask) const;

    bool OnInitDialog() override;
    bool OnApply() override { return Check(); }

    void ToggleClose();

private:
    void TakeControls();
    void PutControls();
    void UpdateEnabled();
    bool RoundGroup() const;
    bool PolygonGroup() const;

    QLineEdit *m_roundX, *m_roundY, *m_count, *m_ratio;
    QWidget *m_roundXSpin, *m_roundYSpin, *m_countSpin, *m_ratioSpin;
    QRadioButton *m_polygon, *m_star;
    QRadioButton *m_fans[3];
    QCheckBox *m_close;
    QWidget *m_roundPreview, *m_polygonPreview;
    bool m_pushing = false;
};
