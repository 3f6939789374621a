// Captions with a mnemonic name the control after them in their layout, so
// that the '&' is not shown and Alt with the letter reaches the control.
#include "platform/ui/CaptionMnemonics.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

TEST(CaptionMnemonics, ACaptionNamesTheControlAfterItInItsLayout)
{
    QWidget w;
    auto *outer = new QVBoxLayout(&w);

    // A grid whose caption was made without a parent (the layout parents it
    // after the edit was made) and a caption with an empty cell before its
    // control.
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    auto *text = new QLineEdit(&w);
    auto *textCaption = new QLabel(QStringLiteral("文字(&T)"));
    grid->addWidget(textCaption, 0, 0);
    grid->addWidget(text, 0, 1);
    auto *face = new QComboBox(&w);
    auto *faceCaption = new QLabel(QStringLiteral("和文フォント(&J)"), &w);
    grid->addWidget(faceCaption, 1, 0);
    grid->addWidget(face, 1, 2);
    // A caption above its list, with a picture spanning the rows beside.
    auto *aboveCaption = new QLabel(QStringLiteral("型番・面付け(&T)"), &w);
    auto *list = new QComboBox(&w);
    grid->addWidget(aboveCaption, 2, 0);
    grid->addWidget(list, 3, 0);
    grid->addWidget(new QWidget(&w), 2, 3, 2, 1);
    // Nothing to its right or below: no buddy.
    auto *lonely = new QLabel(QStringLiteral("単位(&U)"), &w);
    grid->addWidget(lonely, 4, 1);

    // A row of a box: the group box's first button.
    auto *row = new QHBoxLayout;
    outer->addLayout(row);
    auto *rowCaption = new QLabel(QStringLiteral("向き(&D)"), &w);
    row->addWidget(rowCaption);
    row->addStretch();
    auto *group = new QGroupBox(&w);
    auto *groupBox = new QVBoxLayout(group);
    auto *first = new QRadioButton(QStringLiteral("標準"), group);
    groupBox->addWidget(first);
    groupBox->addWidget(new QRadioButton(QStringLiteral("正立"), group));
    row->addWidget(group);

    // A form's caption names its field.
    auto *form = new QFormLayout;
    outer->addLayout(form);
    auto *check = new QCheckBox(&w);
    auto *formCaption = new QLabel(QStringLiteral("太字(&B)"), &w);
    form->addRow(formCaption, check);

    // Text that only holds an ampersand (a file or company name) is left as
    // it stands.
    auto *name = new QLabel(QStringLiteral("Tom&Jerry"), &w);
    outer->addWidget(name);
    outer->addWidget(new QLineEdit(&w));

    const struct {
        QLabel *label;
        QWidget *target;
    } cases[] = {{textCaption, text}, {faceCaption, face}, {aboveCaption, list}, {lonely, nullptr},
                 {rowCaption, first}, {formCaption, check}, {name, nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label->text().toStdString());
        EXPECT_EQ(ui::AttachCaptionBuddy(c.label), c.target != nullptr);
        EXPECT_EQ(c.label->buddy(), c.target);
    }
}

TEST(CaptionMnemonics, ACaptionPlacedByPositionNamesTheControlMadeAfterIt)
{
    QWidget w;
    auto *fillCaption = new QLabel(QStringLiteral("塗りつぶし(&F)"), &w);
    fillCaption->setGeometry(10, 12, 96, 16);
    auto *fill = new QComboBox(&w);
    fill->setGeometry(110, 8, 130, 24);
    // A caption followed by another caption names nothing.
    auto *orphan = new QLabel(QStringLiteral("色(&C)"), &w);
    new QLabel(QStringLiteral("ﾎﾟｲﾝﾄ"), &w);
    new QLineEdit(&w);
    EXPECT_EQ(ui::CaptionTarget(fillCaption), fill);
    EXPECT_EQ(ui::CaptionTarget(orphan), nullptr);
}

TEST(CaptionMnemonics, CaptionsGetTheirBuddyWhenShown)
{
    ui::InstallCaptionMnemonics();
    QWidget w;
    auto *grid = new QGridLayout(&w);
    auto *caption = new QLabel(QStringLiteral("サイズ(&S)"));
    auto *size = new QComboBox(&w);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(size, 0, 1);
    EXPECT_EQ(caption->buddy(), nullptr);
    w.show();
    EXPECT_EQ(caption->buddy(), size);
}

} // namespace
