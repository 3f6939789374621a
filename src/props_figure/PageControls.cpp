/*
 * Builds the controls that background pages have in common and reads a picture file for a fill. A
 * page calls MakeFillKindControls once and then Show() whenever its fill kind changes, because
 * some of the controls occupy the same place. The widgets are children of the page, which deletes
 * them.
 */
#include "props_figure/PageControls.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"
#include "parts/LbImageItem.h"
#include "platform/Messages.h"
#include "props_figure/BackGroundPreview.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// Rows lie 32 pixels apart: with top 100 they start at 100, 132 and 164. The picture button
// overlaps the first row, so Show() has to choose between them.
FillKindControls MakeFillKindControls(QWidget *page, int top, const QString &label1, const QString &button1,
                                      const QString &button2)
{
    FillKindControls c;
    c.label1 = MakeControl<QLabel>(page, 1897, label1, QRect(160, top + 2, 100, 20));
    c.button1 = MakeControl<CColorButton>(page, 1900, button1, QRect(264, top, 60, 24));
    c.label2 = MakeControl<QLabel>(page, 1905, QStringLiteral("パターン色(&P)"), QRect(160, top + 34, 100, 20));
    c.button2 = MakeControl<CColorButton>(page, 1907, button2, QRect(264, top + 32, 60, 24));
    c.patternLabel = MakeControl<QLabel>(page, 1912, QStringLiteral("パターンタイプ(&T)"), QRect(160, top + 66, 110, 20));
    c.pattern = new CFillModeComboBox(page);
    ui::SetControlId(c.pattern, 1914);
    c.pattern->setGeometry(272, top + 64, 110, 24);
    for (int h = 0; h < 6; ++h)
        c.pattern->AddValue(CFillModeComboBox::Value(2, h));
    c.picture = MakeControl<QPushButton>(page, 1903, QStringLiteral("イメージの選択"), QRect(160, top, 130, 26));
    // A caption with a mnemonic shows its "&" unless it names its control.
    c.label1->setBuddy(c.button1);
    c.label2->setBuddy(c.button2);
    c.patternLabel->setBuddy(c.pattern);
    return c;
}

void FillKindControls::Show(bool colour, bool patternShown, bool pictureShown) const
{
    // Replaces the caption given to MakeFillKindControls, so a page wanting its own text must set
    // it after this call.
    label1->setText(QStringLiteral("塗り色(&C)   "));
    label2->setText(QStringLiteral("パターン色(&P)"));
    // A pattern also uses the first colour, so that row appears for either kind.
    label1->setVisible(colour || patternShown);
    button1->setVisible(colour || patternShown);
    for (QWidget *w : {static_cast<QWidget *>(label2), static_cast<QWidget *>(button2),
                       static_cast<QWidget *>(patternLabel), static_cast<QWidget *>(pattern)})
        w->setVisible(patternShown);
    picture->setVisible(pictureShown);
}

CBackGroundPreview *MakePagePreview(QWidget *page, CLbBackGround *&bg, const BackgroundLabel &label)
{
    // The group is created first so that the preview, its sibling and not its child, is stacked
    // above it. The id 0 makes MakeControl assign no number.
    MakeControl<QGroupBox>(page, 0, QStringLiteral("プレビュー"), QRect(452, 152, 144, 230));
    auto *preview = new CBackGroundPreview(page, bg, label, 0xFFFFFF);
    ui::SetControlId(preview, 1406);
    preview->setGeometry(458, 172, 132, 204);
    return preview;
}

CLbImageItem *ReadPictureItem(const QString &path, QWidget *parent)
{
    auto *item = new CLbImageItem;
    // The use is counted before loading, so ReleaseItem on failure has one to give back. On
    // success that use passes to the caller, who must release it.
    item->m_useCount = 1;
    if (LoadImageFileIntoItem(path, item))
        return item;
    ReleaseItem(item);
    messageBox(QStringLiteral("背景用イメージの読込ができません。"), MB_OK, parent);
    return nullptr;
}
