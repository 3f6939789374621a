#pragma once
// One user sheet: its names, paper size, layout kind (one label the size of
// the paper, a grid of equal labels, or free labels), the labels' kind, size
// and place, and the guide lines of the sheet or of a label. It works on its
// own copy and hands it back on OK. In the free layout the labels are moved
// and resized with the mouse in the picture (UserSheetEditDrag.cpp).
//
// Lengths are millimetres here, shown with the decimals they have.

#include "platform/DcTypes.h"
#include "sheets/FormData.h"
#include "sheets/SheetList.h"
#include "sheets/dialogs/DialogSupport.h"

#include <optional>
#include <string>

class Dc;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;

class CUserSheetEdit : public SheetDialog
{
public:
    struct PaperRow {
        const char *name;
        int32_t code;
        double width, height;
    };
    static const PaperRow kPaperSizes[13];

    explicit CUserSheetEdit(QWidget *parent = nullptr);

    // Dialog texts (names in code page 932).
    std::string m_strMaker, m_strProduct, m_strUse;
    QString m_strLabelSwitch;
    int m_nLayout = 0;     // 0 one label, 1 fixed grid, 2 free labels
    int m_nPaperSize = -1; // row of the paper size table, -1 none
    QString m_strPaperWidth, m_strPaperHeight;
    int m_nLabelKind = 0; // 0 四角, 1 円, 2 CD
    // The label's shape is one no kind names: the kind box shows none, and
    // the shape stays until the user chooses a kind.
    bool m_bOtherShape = false;
    QString m_strColumns, m_strRows, m_strLabelWidth, m_strLabelHeight, m_strLeft, m_strTop, m_strHGap, m_strVGap;

    int m_bNew = 0;
    int m_bKeepAsNew = 0;
    const SheetPtrList *m_pSheetList = nullptr;
    FORMDATA m_edit;
    FORMDATA m_start;
    int m_nCurrent = -1; // the free label being edited

    int m_nColumns = 1, m_nRows = 1;
    double m_dLabelWidth = 50, m_dLabelHeight = 50, m_dLeft = 0, m_dTop = 0, m_dHGap = 0, m_dVGap = 0;

    // Dragging in the picture.
    int m_bMoving = 0;
    int m_nHandle = -1;
    int m_nPressX = -1000, m_nPressY = -1000;
    double m_dDragX = 0, m_dDragY = 0;

    void OnInitDialog() override;
    void OnOK() override;

    void FormatValues(bool resetCounts, bool resetSize, bool resetMargins, bool resetGaps);
    void StoreLabelValues(bool clearGuides);
    void LoadLabelValues();
    void UpdateControls();
    void ResetLayout(int kind);
    void ConvertFixedToFree();
    // What the editor shows for a grid: counts, the first column and row
    // on the paper, and the gaps of an even grid over its span.
    struct Grid {
        int columns = 1, rows = 1;
        double left = 0, top = 0, hgap = 0, vgap = 0;
    };
    static Grid GridOf(const FORMDATA_FIXED &block);
    bool ValidateFields();
    // False, with a message, when more free labels would pass what the
    // sheet list keeps of one sheet.
    bool FitsLabelLimit(size_t more);
    // The limit of a name's length, as the messages tell it.
    static QString NameLimitText();
    bool CheckLabelPlacement();
    void UpdateData(bool save);

    // Shape kind of a label kind and back; default size and hole.
    static int ShapeOfKind(int kind) { return kind == 2 ? SHAPE_DISC : kind == 1 ? SHAPE_ELLIPSE : SHAPE_RECT; }
    static int KindOfShape(int shape) { return shape == SHAPE_DISC ? 2 : shape == SHAPE_ELLIPSE ? 1 : 0; }
    // Whether one of the kinds names the shape (a rounded rectangle, an
    // outline or a rectangle cut by a circle has none).
    static bool KindNamesShape(int shape) { return shape == SHAPE_RECT || shape == SHAPE_ELLIPSE || shape == SHAPE_DISC; }

    // Live edits, as typing in the edits runs them.
    enum Field { PaperWidth, PaperHeight, Columns, Rows, LabelWidth, LabelHeight, Left, Top, HGap, VGap, FieldCount };
    void OnChangeField(Field field);
    void OnSpinField(Field field, int step);
    void OnChangeNames();
    void OnPaperSizeChanged(int index);
    void OnLabelKindChanged(int index);

    // Free labels.
    void OnAddLabel();
    void OnDeleteLabel();
    enum Switch { First, Previous, Next, Last };
    void OnSwitchLabel(Switch which);
    void OnGuideLines();

    // The picture and dragging (device points in the picture frame).
    static IntPoint GetHandlePoint(const IntRect &rect, int handle);
    int HitTestHandle(const IntPoint &point) const;
    void OnLButtonDown(const IntPoint &point);
    void OnMouseMove(const IntPoint &point);
    void OnLButtonUp(const IntPoint &point);
    void DrawDragFeedback(double dx, double dy, bool copyValues, bool commit);
    static void MoveLabelRect(CRectD &rect, double dx, double dy, double paperWidth, double paperHeight);
    static void ResizeLabelRect(CRectD &rect, int handle, double dx, double dy, double paperWidth,
                                double paperHeight);
    // The rectangle the sheet is drawn in, in the frame's pixels, and a
    // point of the sheet (millimetres from its corner) in those pixels.
    IntRect PictureRect() const;
    IntPoint ToDevice(double x, double y) const;
    bool m_bCapture = false;

    QLineEdit *Edit(Field field) const { return m_fieldEdits[field]; }
    SpinButton *Spin(Field field) const { return m_fieldSpins[field]; }

private:
    void paintPicture(QPainter &painter, const QRect &rect);
    // The picture's mapping set up on dc, origin at the sheet's corner.
    void SetPictureMapping(Dc &dc) const;
    double &value(Field field);
    bool takeLength(Field field, double lo, double hi);
    void redraw();

    QLineEdit *m_makerEdit, *m_productEdit, *m_useEdit;
    QLineEdit *m_fieldEdits[FieldCount];
    SpinButton *m_fieldSpins[FieldCount];
    QButtonGroup *m_layouts;
    QComboBox *m_paperCombo, *m_kindCombo;
    QLabel *m_switchCaption;
    PictureFrame *m_picture;
    std::optional<CRectD> m_feedback; // the dragged label's outline while dragging
};
