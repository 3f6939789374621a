#pragma once
// The guide lines of one area (the whole sheet, a grid's label or a free
// label): rectangles, ellipses and lines in millimetres from the area's
// top-left corner. Up to 32 can be added here; a sheet copied from a paper
// list may bring more, and keeps them all.

#include "sheets/FormData.h"
#include "sheets/dialogs/DialogSupport.h"

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

class CUserSheetSubline : public SheetDialog
{
public:
    static constexpr int kMaxGuides = 32;

    explicit CUserSheetSubline(QWidget *parent = nullptr);

    int m_nKind = 0; // 0 rectangle, 1 ellipse, 2 line
    double m_dX = 0, m_dY = 0, m_dWidth = 0, m_dHeight = 0;
    int m_nCurrent = -1;
    double m_dAreaWidth = 0, m_dAreaHeight = 0;
    int m_nAreaShape = 0; // 0 rectangle, 1 ellipse, 2 line, 3 disc
    int m_nHole = 0;      // whole millimetres
    std::vector<FORMDATA_DECO> m_guides;
    int m_bLabelMode = 1;

    void OnInitDialog() override;
    void OnOK() override;
    void UpdateControls();
    void OnAddGuide();
    void OnDeleteGuide();
    enum Switch { First, Previous, Next, Last };
    void OnSwitchGuide(Switch which);
    void OnKindChanged();
    enum Field { X, Y, Width, Height };
    void OnChangeGuideField(Field field);
    void OnSpinGuideField(Field field, int step);
    void StoreGuide();
    // A point of the picture frame: the first guide whose box holds it
    // becomes current.
    void OnLButtonDown(const QPoint &point);
    // Spaces and tabs around a number are allowed, nothing else; 0 counts
    // only when the text begins with the digit 0.
    static std::optional<double> ParseDoubleStrict(const QString &text);
    static double MinimumSize(int kind) { return kind == 2 ? 0.0 : 3.0; }

    QLineEdit *Edit(Field field) const { return m_edits[field]; }

private:
    bool UpdateData(bool save);
    bool TakeShownGuide();
    void loadCurrent();
    // Logical millimetres of the area to the frame's pixels.
    QPointF toDevice(double x, double y) const;
    QRectF pictureRect(int inset) const;
    void paintPicture(QPainter &painter, const QRect &rect);

    QComboBox *m_kindCombo;
    QLineEdit *m_edits[4];
    SpinButton *m_spins[4];
    QLabel *m_areaCaption, *m_guideCaption;
    PictureFrame *m_picture;
};
