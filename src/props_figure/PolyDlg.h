#pragma once
// "正多角形の設定": the vertex count, polygon or star form and star ratio
// asked before a regular polygon is drawn.

#include "platform/ui/Dialog.h"

class QLineEdit;
class QRadioButton;
class QWidget;

class CPolyDlg : public ui::Dialog
{
public:
    explicit CPolyDlg(QWidget *parent = nullptr);

    // Given before the run and read after IDOK.
    int m_nVertexCount = 5;
    int m_nStar = 0; // 0 polygon, 1 star
    int m_nStarRatio = 38;

    bool OnInitDialog() override;
    // Refuses a count outside 3 to 60 or a ratio outside 0 to 100 with a
    // message and stays open.
    void OnOK() override;

private:
    void UpdateRatio();

    QRadioButton *m_polygon, *m_star;
    QLineEdit *m_count, *m_ratio;
    QWidget *m_ratioSpin;
};
