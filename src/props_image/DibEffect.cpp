/*
 * Edits the drop shadow in m_data.shadow directly, without a preview of its own. Each offset has a
 * field, arrows and a slider; a change to one is passed to the others under m_pushing, and
 * StoreOffsets() then reads both fields back into the shadow. The fields are thus the source of
 * the stored offsets, and they must be filled before StoreOffsets() is called. When the link box
 * is ticked, a change to either offset is copied to the other.
 */
#include "props_image/DibEffect.h"

#include "foundation/widgets/ColorButton.h"
#include "platform/ui/Dialog.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "props_figure/FigurePageTools.h"

#include <QLabel>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

using namespace figpage;

CDibEffect::CDibEffect(DibSheetData &data, QWidget *parent) : CDibPage(QStringLiteral("影"), data, parent)
{
    auto *layout = new QVBoxLayout(this);
    m_check = new QCheckBox(QStringLiteral("付ける(&S)"), this);
    ui::SetControlId(m_check, 1430);
    layout->addWidget(m_check);
    auto *colourRow = new QHBoxLayout;
    m_color = new CColorButton(this);
    ui::SetControlId(m_color, 2173);
    QWidget *colourLabel = Label(this, "色(&R)", 2172, m_color);
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(m_color);
    colourRow->addStretch(1);
    layout->addLayout(colourRow);

    auto *pos = new QGroupBox(QStringLiteral("影の位置"), this);
    auto *g = new QGridLayout(pos);
    m_x = NumberEdit(pos, 1431, 40);
    m_y = NumberEdit(pos, 1432, 40);
    QWidget *ax = IntegerArrows(pos, 1517, m_x, kMinShadowOffset, kMaxShadowOffset);
    QWidget *ay = IntegerArrows(pos, 1518, m_y, kMinShadowOffset, kMaxShadowOffset);
    m_sliderX = Slider(pos, 2247, kMinShadowOffset, kMaxShadowOffset, 5, 1);
    m_sliderY = Slider(pos, 2249, kMinShadowOffset, kMaxShadowOffset, 5, 1);
    QWidget *lx = Label(pos, "水平(&H)", 2253, m_x);
    QWidget *ly = Label(pos, "垂直(&V)", 2254, m_y);
    g->addWidget(lx, 0, 0);
    g->addWidget(m_x, 0, 1);
    g->addWidget(ax, 0, 2);
    g->addWidget(m_sliderX, 0, 3);
    g->addWidget(ly, 1, 0);
    g->addWidget(m_y, 1, 1);
    g->addWidget(ay, 1, 2);
    g->addWidget(m_sliderY, 1, 3);
    m_link = new QCheckBox(QStringLiteral("連動"), pos);
    ui::SetControlId(m_link, 1433);
    g->addWidget(m_link, 2, 0, 1, 4);
    g->setColumnStretch(3, 1);
    layout->addWidget(pos);

    auto *soft = new QGroupBox(QStringLiteral("影のボカシ"), this);
    auto *sl = new QHBoxLayout(soft);
    QWidget *weak = Label(soft, "弱", 2251);
    m_softness = Slider(soft, 2250, 0, 10, 1, 1);
    QWidget *strong = Label(soft, "強", 2252);
    sl->addWidget(weak);
    sl->addWidget(m_softness, 1);
    sl->addWidget(strong);
    layout->addWidget(soft);
    layout->addStretch(1);
    // These are the controls that Enable() switches. m_check is left out, because it must stay
    // usable to turn the shadow on again.
    m_controls = {colourLabel, m_color, m_x, ax, m_y, ay, m_sliderX, m_sliderY, m_link, lx, ly, weak, strong, m_softness};

    connect(m_check, &QCheckBox::clicked, this, [this] { ShadowClicked(); });
    connect(m_color, &QPushButton::clicked, this, [this] { ColorClicked(); });
    connect(m_softness, &QSlider::valueChanged, this, [this](int v) { SoftnessMoved(v); });
    connect(m_sliderX, &QSlider::valueChanged, this, [this](int v) { OffsetSliderMoved(true, v); });
    connect(m_sliderY, &QSlider::valueChanged, this, [this](int v) { OffsetSliderMoved(false, v); });
    connect(m_x, &QLineEdit::textChanged, this, [this] { OffsetEdited(true); });
    connect(m_y, &QLineEdit::textChanged, this, [this] { OffsetEdited(false); });
    connect(m_link, &QCheckBox::clicked, this, [this](bool on) { LinkClicked(on); });
}

bool CDibEffect::OnInitDialog()
{
    const IMAGESHADOW &s = m_data.shadow;
    // Holds back the slider and field handlers, which would otherwise store offsets while some
    // fields are still unfilled.
    m_pushing = true;
    m_color->SetColor(s.crColor);
    m_check->setChecked(s.nOn != 0);
    m_link->setChecked(s.nLinked != 0);
    PutText(m_x, QString::number(s.nOffsetX));
    PutText(m_y, QString::number(s.nOffsetY));
    m_sliderX->setValue(s.nOffsetX);
    m_sliderY->setValue(s.nOffsetY);
    m_softness->setValue(s.nBlur);
    m_pushing = false;
    Enable();
    return true;
}

void CDibEffect::Enable()
{
    for (QWidget *w : m_controls)
        w->setEnabled(m_data.shadow.nOn != 0);
}

// The stored flag is flipped and the box is then set from it, so the box follows the data and not
// its own state. Any non-zero flag counts as on. setChecked() doesn't emit clicked, so this
// doesn't call itself.
void CDibEffect::ShadowClicked()
{
    m_data.shadow.nOn = m_data.shadow.nOn ? 0 : 1;
    m_check->setChecked(m_data.shadow.nOn != 0);
    Enable();
}

void CDibEffect::ColorClicked()
{
    if (PickButtonColor(*m_color, m_data.palette, this, m_data.runPalette))
        m_data.shadow.crColor = m_color->m_color;
}

void CDibEffect::SoftnessMoved(int position)
{
    if (!m_pushing)
        m_data.shadow.nBlur = position;
}

// Both fields are read whichever one changed, since a linked change fills the two together.
void CDibEffect::StoreOffsets()
{
    // A field that holds no whole number (a fraction, a number being begun)
    // keeps the offset it had; leaving the page refuses it.
    if (ReadInteger(m_x->text()))
        m_data.shadow.nOffsetX = ShadowOffset(m_x->text());
    if (ReadInteger(m_y->text()))
        m_data.shadow.nOffsetY = ShadowOffset(m_y->text());
}

void CDibEffect::OffsetSliderMoved(bool horizontal, int position)
{
    if (m_pushing)
        return;
    QLineEdit *edit = horizontal ? m_x : m_y;
    // When the field already means this offset there is nothing to pass on, and its text is left
    // as typed.
    if (position == ShadowOffset(edit->text()))
        return;
    // With the link on, the other slider moves too. The flag stops its handler from running and
    // sending the value back. Dragging the horizontal slider to 12 puts 12 in both fields, and
    // both offsets are stored as 12.
    m_pushing = true;
    PutText(edit, QString::number(position));
    if (m_link->isChecked()) {
        (horizontal ? m_sliderY : m_sliderX)->setValue(position);
        PutText(horizontal ? m_y : m_x, QString::number(position));
    }
    m_pushing = false;
    StoreOffsets();
}

// The counterpart of OffsetSliderMoved() for typed text and for the arrows. Text that holds no
// whole number yet moves nothing, so the sliders and the linked field wait until it does.
void CDibEffect::OffsetEdited(bool horizontal)
{
    if (m_pushing || !Live() || !ReadInteger((horizontal ? m_x : m_y)->text()))
        return;
    const int v = TypedShadowOffset(horizontal ? m_x : m_y);
    m_pushing = true;
    (horizontal ? m_sliderX : m_sliderY)->setValue(v);
    if (m_link->isChecked()) {
        (horizontal ? m_sliderY : m_sliderX)->setValue(v);
        PutText(horizontal ? m_y : m_x, QString::number(v));
    }
    m_pushing = false;
    StoreOffsets();
}

void CDibEffect::LinkClicked(bool on)
{
    if (on) {
        m_pushing = true;
        // Ticking the box makes the vertical offset take the horizontal one at once: 10 and -5
        // become 10 and 10. Unticking leaves both values as they are and just ends the copying.
        m_sliderY->setValue(m_sliderX->value());
        PutText(m_y, m_x->text());
        m_pushing = false;
        StoreOffsets();
    }
    m_data.shadow.nLinked = on ? 1 : 0;
}

bool CDibEffect::OnKillActive()
{
    // With the shadow off the fields are disabled, so an entry refused here could not be corrected
    // by the user. The check is skipped and the page may be left.
    if (!m_data.shadow.nOn)
        return true;
    // The horizontal field is checked first, and the first one that fails is passed to Refuse().
    // The offsets are stored after both have passed.
    for (QLineEdit *edit : {m_x, m_y})
        if (!WholeNumberIn(edit->text(), kMinShadowOffset, kMaxShadowOffset))
            return Refuse(QStringLiteral("影の位置は -50～50 の間で指定してください。"), edit);
    StoreOffsets();
    return true;
}
