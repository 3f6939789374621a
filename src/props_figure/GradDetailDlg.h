#pragma once
// The gradient's shape in detail: offsets, turn, zoom and the values only
// some gradient types have, one slider row each, with a live preview. The
// rows depend on the type, so they are built when the dialog opens. The
// host fills m_grad, runs the dialog and on IDOK takes m_grad back.

#include "foundation/AttributeRecords.h"
#include "platform/ui/Dialog.h"

#include <vector>

class QCheckBox;
class QLabel;
class QSlider;

class CGradDetailDlg : public ui::Dialog
{
public:
    explicit CGradDetailDlg(QWidget *parent = nullptr);

    GRADPARAM m_grad;

    bool OnInitDialog() override;

    // A slider row: its role code, label and slider.
    struct Row {
        int code;
        QLabel *label;
        QSlider *slider;
    };
    // The role codes of a type's rows, top to bottom, and whether it has the
    // sharp-boundary box.
    static std::vector<int> RowCodes(int type, bool *sharpBox = nullptr);

    const std::vector<Row> &Rows() const { return m_rows; }
    QSlider *SliderOf(int code) const;
    QCheckBox *SharpBox() const { return m_sharp; }
    // A slider moved to v: the record follows and the preview is repainted.
    void SliderMoved(int row, int v);
    void SetSharp(bool on);
    // Back to the record the dialog opened with.
    void Reset();

private:
    void BuildRows();
    void LoadSliders();
    void SliderRange(int code, int &lo, int &hi, int &tick) const;
    int SliderValue(int code) const;

    GRADPARAM m_saved;
    std::vector<Row> m_rows;
    QCheckBox *m_sharp = nullptr;
    QWidget *m_frame;
    QWidget *m_preview;
    bool m_loading = false;
};
