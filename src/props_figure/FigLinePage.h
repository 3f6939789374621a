#pragma once
// The "線" page of the figure sheet: the line's type, width (points) and
// colour, or instead up to ten outline rings ("フチ取り") with their widths
// (mm), colours and the way their contours join. With rings on the plain
// line controls are hidden.
//
// The page's values are plain members: the sheet loads them before the page
// is ever shown and saves them whether or not the user opened the page.

#include "foundation/AttributeRecords.h"
#include "platform/ui/PropertySheet.h"

#include <functional>
#include <optional>

class CColorButton;
class CPaletteDialog;
class CPenStyleComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QCheckBox;
class QPushButton;
class QSlider;
class QToolButton;
struct FigAttrMask;
struct FigureValues;
struct PaletteColors;

class CFigLinePage : public ui::PropertyPage
{
public:
    explicit CFigLinePage(PaletteColors &palette, QWidget *parent = nullptr);

    // --- state ---
    QString m_strWidth;       // points, "%.1f"; empty when undetermined
    int m_nLineType = -1;     // -1 undetermined, else 0 to 7
    int m_nRingMode = -1;     // 0 rings on, 1 off, -1 undetermined
    int m_nJoin = 0;          // 0 round, 1 miter, 2 bevel
    int m_bLink = 0;          // all rings take the selected ring's width
    int m_nSelRing = -1;
    QString m_strRingWidth;   // mm, "%.1f"
    COLORREF m_lineColor = COLORREF(-1);
    COLORREF m_ringColor = COLORREF(-1);
    OUTLINEPARAM m_outline;
    int32_t m_nKindUnion = 0;
    // Stands in for the palette pop-up in tests.
    std::function<int(CPaletteDialog &)> m_runPalette;
    // Leaving the page hands the line to the fill page's preview.
    std::function<void(int type, const QString &width, COLORREF color)> onLineChosen;

    void Load(const FigureValues &values, const FigAttrMask &mask, int32_t kindUnion);
    // Writes the page's values and their transfer flags.
    void Save(FigureValues &values, FigAttrMask &mask) const;

    bool OnInitDialog() override;
    bool OnKillActive() override;
    // OK and the default button: a typed line width out of its range is
    // refused with a word to the user.
    bool Check();
    // A ring width typed, in millimetres, when it is a number from 0 to 20.
    static std::optional<double> RingWidth(const QString &text);
    bool OnApply() override { return Check(); }

    // The ring commands, as their buttons do.
    void AddRing();
    void DeleteRing();
    void DeleteOtherRings();
    void MoveRing(int direction); // -1 inward, +1 outward
    void SetRingMode(int mode);
    void SetJoin(int join);

private:
    void TakeControls();
    void PutControls();
    void UpdateEnabled();
    void FillRingList();
    void SelectRing(int index);
    void LineWidthEdited();
    void RingWidthEdited();
    void StepLineWidth(int step);
    void StepRingWidth(int step);

    PaletteColors &m_palette;
    OUTLINEPARAM m_loadedOutline;
    bool m_pushing = false;

    QRadioButton *m_ringsOn, *m_ringsOff;
    QListWidget *m_ringList;
    QPushButton *m_add, *m_delete, *m_deleteOthers, *m_inward, *m_outward;
    QToolButton *m_joins[3];
    QSlider *m_ringSlider;
    QLineEdit *m_ringWidth;
    CColorButton *m_ringColorButton;
    QCheckBox *m_linkCheck;
    QWidget *m_ringGroup;
    QWidget *m_lineGroup;
    QSlider *m_lineSlider;
    QLineEdit *m_lineWidth;
    QWidget *m_lineSpin;
    CColorButton *m_lineColorButton;
    CPenStyleComboBox *m_lineType;
};
