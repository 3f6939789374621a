#pragma once
// A button that shows a gradient as a small preview: the sample strips and
// any row of ready-made gradients. The owner points it at a record it keeps
// alive and repaints it; a selected button gets a black margin.

#include "foundation/AttributeRecords.h"

#include <QPushButton>

class CGradButton : public QPushButton
{
public:
    explicit CGradButton(QWidget *parent = nullptr);

    const GRADPARAM *m_pGrad = nullptr;
    bool m_bSelected = false;
    int m_nMargin = 4;

    void SetGradient(const GRADPARAM *g);
    void SetSelected(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;
};
