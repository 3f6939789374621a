#pragma once
// Controls the background pages and dialogs build alike: a control with its
// number at a place, the colour and pattern controls of a fill kind, the
// preview, and a picture read for a fill.

#include "platform/ui/Dialog.h"

#include <QRect>
#include <QString>

class CBackGroundPreview;
class CColorButton;
class CFillModeComboBox;
class CLbBackGround;
class CLbImageItem;
class QLabel;
class QPushButton;
struct BackgroundLabel;

template <class T>
T *MakeControl(QWidget *parent, unsigned id, const QString &text, const QRect &r)
{
    auto *w = new T(text, parent);
    if (id)
        ui::SetControlId(w, id);
    w->setGeometry(r);
    return w;
}

// Labels 1897, 1905, 1912, colour buttons 1900 and 1907, the pattern combo
// 1914 (hatches 0 to 5) and the picture button 1903, from the top given.
struct FillKindControls {
    QLabel *label1 = nullptr, *label2 = nullptr, *patternLabel = nullptr;
    CColorButton *button1 = nullptr, *button2 = nullptr;
    CFillModeComboBox *pattern = nullptr;
    QPushButton *picture = nullptr;
    // Shows the first colour, the pattern's controls and the picture
    // button as the kind asks; the labels get their usual captions.
    void Show(bool colour, bool pattern, bool picture) const;
};
FillKindControls MakeFillKindControls(QWidget *page, int top, const QString &label1, const QString &button1,
                                      const QString &button2);

// The preview frame 1406 in its group "プレビュー" on the right of a page.
CBackGroundPreview *MakePagePreview(QWidget *page, CLbBackGround *&bg, const BackgroundLabel &label);

// Reads a picture file as a new item (use count 1); null, after telling the
// user, when it cannot be read.
CLbImageItem *ReadPictureItem(const QString &path, QWidget *parent);
