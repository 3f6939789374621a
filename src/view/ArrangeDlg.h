#pragma once
// The arrange dialog of block alignment: which horizontal edge or centre
// and which vertical one the selected parts line up by (3: that axis is left
// alone), with a picture of three shapes lined up that way. OK needs at
// least one axis; with both left alone it ends as a cancel.

#include "sheets/dialogs/DialogSupport.h"

#include <QRect>

#include <array>

class QRadioButton;

class CArrangeDlg : public SheetDialog
{
public:
    explicit CArrangeDlg(QWidget *parent = nullptr);

    int m_nHorizontal = 3;
    int m_nVertical = 3;
    QString m_strCaption;

    void OnInitDialog() override;
    void OnOK() override;
    // A click on one of the eight choices.
    void OnChoice();

    // The picture's rectangle, ellipse and triangle boxes for a frame and
    // the two choices.
    static std::array<QRect, 3> PreviewBoxes(const QRect &frame, int horizontal, int vertical);

    std::array<QRadioButton *, 4> m_horizontal{};
    std::array<QRadioButton *, 4> m_vertical{};
    PictureFrame *m_preview = nullptr;

private:
    void ReadChoices();
    void EnableOk();
    void Paint(QPainter &painter, const QRect &frame);
};
