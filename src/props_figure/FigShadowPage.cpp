/*
 * Edits a drop shadow held partly in plain members and partly in the fill record m_fill. An offset
 * lives as text, and its edit field, its slider and, when linked, the other axis are kept in step
 * by OffsetEdited and SliderMoved. Load also notes the values it was given, and Save compares
 * against them to set the mask. Updates made by code run under m_pushing, so the change handlers
 * do not answer each other. Load belongs before OnInitDialog, the one place where the blur slider
 * is set from the state.
 */
#include "props_figure/FigShadowPage.h"

#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "props_figure/FigureAttributes.h"
#include "props_figure/FigurePageTools.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

using namespace figpage;

CFigShadowPage::CFigShadowPage(PaletteColors &palette, QWidget *parent)
    : ui::PropertyPage(QStringLiteral("影"), parent), m_palette(palette)
{
    auto *layout = new QVBoxLayout(this);
    m_switch = new QCheckBox(QStringLiteral("付ける(&S)"), this);
    ui::SetControlId(m_switch, 1430);
    // The third state shows an m_nSwitch of 2, undetermined.
    m_switch->setTristate(true);
    layout->addWidget(m_switch);

    auto *posGroup = new QGroupBox(QStringLiteral("影の位置"), this);
    auto *pg = new QGridLayout(posGroup);
    m_editX = NumberEdit(posGroup, 1431, 48);
    m_editY = NumberEdit(posGroup, 1432, 48);
    m_spinX = IntegerArrows(posGroup, 1517, m_editX, kMinShadowOffset, kMaxShadowOffset);
    m_spinY = IntegerArrows(posGroup, 1518, m_editY, kMinShadowOffset, kMaxShadowOffset);
    m_sliderX = Slider(posGroup, 2247, kMinShadowOffset, kMaxShadowOffset, 10, 5);
    m_sliderY = Slider(posGroup, 2249, kMinShadowOffset, kMaxShadowOffset, 10, 5);
    pg->addWidget(Label(posGroup, "水平(&H)", 0, m_editX), 0, 0);
    pg->addWidget(m_editX, 0, 1);
    pg->addWidget(m_spinX, 0, 2);
    pg->addWidget(Label(posGroup, "%"), 0, 3);
    pg->addWidget(m_sliderX, 0, 4);
    pg->addWidget(Label(posGroup, "垂直(&V)", 0, m_editY), 1, 0);
    pg->addWidget(m_editY, 1, 1);
    pg->addWidget(m_spinY, 1, 2);
    pg->addWidget(Label(posGroup, "%"), 1, 3);
    pg->addWidget(m_sliderY, 1, 4);
    m_link = new QCheckBox(QStringLiteral("連動"), posGroup);
    ui::SetControlId(m_link, 1433);
    pg->addWidget(m_link, 2, 0, 1, 4);
    pg->setColumnStretch(4, 1);
    layout->addWidget(posGroup);

    auto *colourGroup = new QGroupBox(QStringLiteral("影の色"), this);
    auto *cg = new QHBoxLayout(colourGroup);
    m_colorButton = new CColorButton(QStringLiteral("色付ボタン"), colourGroup);
    ui::SetControlId(m_colorButton, 1135);
    cg->addWidget(m_colorButton);
    cg->addStretch(1);
    layout->addWidget(colourGroup);

    auto *blurGroup = new QGroupBox(QStringLiteral("影のボカシ"), this);
    ui::SetControlId(blurGroup, 2252);
    auto *bg = new QHBoxLayout(blurGroup);
    // Slot 0 has no label and stays null; UpdateEnabled uses slots 1 and 2 alone.
    m_blurLabels[0] = nullptr;
    m_blurLabels[1] = Label(blurGroup, "弱", 2253);
    // The slider has positions 0 to 10, and each stands for 4 units of m_nBlur.
    m_blur = Slider(blurGroup, 1967, 0, 10, 1, 1);
    m_blurLabels[2] = Label(blurGroup, "強", 2254);
    bg->addWidget(m_blurLabels[1]);
    bg->addWidget(m_blur, 1);
    bg->addWidget(m_blurLabels[2]);
    layout->addWidget(blurGroup);
    layout->addStretch(1);

    // Qt sends clicked for user clicks but not for setCheckState, so PutControls can set this box
    // without calling ToggleSwitch again.
    connect(m_switch, &QCheckBox::clicked, this, [this] { ToggleSwitch(); });
    connect(m_editX, &QLineEdit::textChanged, this, [this] { OffsetEdited(true); });
    connect(m_editY, &QLineEdit::textChanged, this, [this] { OffsetEdited(false); });
    connect(m_sliderX, &QSlider::valueChanged, this, [this](int v) { SliderMoved(true, v); });
    connect(m_sliderY, &QSlider::valueChanged, this, [this](int v) { SliderMoved(false, v); });
    connect(m_blur, &QSlider::valueChanged, this, [this](int v) { BlurMoved(v); });
    connect(m_link, &QCheckBox::clicked, this, [this](bool on) { LinkClicked(on); });
    connect(m_colorButton, &QPushButton::clicked, this, [this] { ColorClicked(); });
}

void CFigShadowPage::Load(const FigureValues &v, const FigAttrMask &mask)
{
    // Without the mask bit the switch keeps the value it had, which is 2 on a fresh page.
    if (mask.shadowOn)
        m_nSwitch = v.shadowOn ? 1 : 0;
    // An undetermined offset shows as 10. The snapshot below then holds 10 as well, so it is not
    // transferred unless the user changes it.
    m_strOffsetX = mask.shadowX ? QString::asprintf("%d", v.shadowX) : QStringLiteral("10");
    m_strOffsetY = mask.shadowY ? QString::asprintf("%d", v.shadowY) : QStringLiteral("10");
    if (mask.shadowLink)
        m_bLink = v.shadowLink ? 1 : 0;
    m_nBlur = mask.shadowBlur ? v.shadowBlur : -1;
    m_fill.Load(v.shadowFill, mask.shadowFill, 0);
    // The snapshot must follow the assignments above. Offsets are kept as numbers, so a text that
    // reads as the same number does not count as a change.
    m_loadedSwitch = m_nSwitch;
    m_loadedX = ShadowOffset(m_strOffsetX);
    m_loadedY = ShadowOffset(m_strOffsetY);
    m_loadedBlur = m_nBlur;
    m_loadedLink = m_bLink;
}

void CFigShadowPage::Save(FigureValues &v, FigAttrMask &mask) const
{
    // The loose shadow values travel only where the user changed them.
    const int x = ShadowOffset(m_strOffsetX), y = ShadowOffset(m_strOffsetY);
    // An undetermined switch is not transferred, and neither is one toggled back to its loaded
    // state.
    mask.shadowOn = m_nSwitch != 2 && m_nSwitch != m_loadedSwitch;
    mask.shadowX = x != m_loadedX;
    mask.shadowY = y != m_loadedY;
    mask.shadowBlur = m_nBlur != m_loadedBlur;
    mask.shadowLink = m_bLink != m_loadedLink;
    // At 2 there is no on or off to write, so the record keeps its own value. The other fields are
    // written regardless, and the mask tells which of them count.
    v.shadowOn = m_nSwitch == 2 ? v.shadowOn : m_nSwitch;
    v.shadowX = x;
    v.shadowY = y;
    v.shadowBlur = m_nBlur;
    v.shadowLink = m_bLink;

    m_fill.Save(v.shadowFill, mask.shadowFill, true);
}

bool CFigShadowPage::OnInitDialog()
{
    // A blur of 6 puts the slider at 1, and without the guard BlurMoved would write that back as
    // 4, which Save would report as a change by the user. An unavailable blur of -1 shows as
    // position 0.
    m_pushing = true;
    m_blur->setValue(m_nBlur < 0 ? 0 : m_nBlur / 4);
    m_pushing = false;
    PutControls();
    return true;
}

bool CFigShadowPage::OnKillActive()
{
    // Typing keeps an offset within its range; what is no number at all is
    // refused here, before the part takes 0 for it.
    if (m_nSwitch == 0)
        return true;
    // The horizontal field is tested first, and the first one at fault gets the message and the
    // focus. The text is read from the field itself, so an empty one is refused too.
    for (QLineEdit *edit : {m_editX, m_editY}) {
        if (const std::optional<int> v = ReadInteger(edit->text()); v && *v >= kMinShadowOffset && *v <= kMaxShadowOffset)
            continue;
        messageBox(QStringLiteral("水平、垂直は %1～%2 % の範囲で指定してください。").arg(kMinShadowOffset).arg(kMaxShadowOffset),
                   MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(edit);
        return false;
    }
    return true;
}

void CFigShadowPage::UpdateEnabled()
{
    // Undetermined counts as on here, so the offsets and colour can be edited without settling the
    // switch first.
    const bool on = m_nSwitch != 0;
    for (QWidget *w : {static_cast<QWidget *>(m_editX), static_cast<QWidget *>(m_editY), m_spinX, m_spinY,
                       static_cast<QWidget *>(m_colorButton), static_cast<QWidget *>(m_sliderX),
                       static_cast<QWidget *>(m_sliderY), static_cast<QWidget *>(m_link)})
        w->setEnabled(on);
    // A blur the part cannot draw stays off whatever the switch says.
    const bool blur = on && m_nBlur != -1;
    m_blur->setEnabled(blur);
    m_blurLabels[1]->setEnabled(blur);
    m_blurLabels[2]->setEnabled(blur);
    // The group follows the blur alone, not the switch: turning the shadow off greys the slider
    // and its labels but leaves the group itself enabled.
    if (QWidget *group = ui::FindControl(this, 2252))
        group->setEnabled(m_nBlur != -1);
}

// Shows all of the state but the blur. UpdateEnabled comes last because what can be edited depends
// on the values just shown.
void CFigShadowPage::PutControls()
{
    m_pushing = true;
    m_switch->setCheckState(m_nSwitch == 1 ? Qt::Checked : m_nSwitch == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
    PutText(m_editX, m_strOffsetX);
    PutText(m_editY, m_strOffsetY);
    m_sliderX->setValue(ShadowOffset(m_strOffsetX));
    m_sliderY->setValue(ShadowOffset(m_strOffsetY));
    m_link->setChecked(m_bLink != 0);
    m_colorButton->SetColor(m_fill.face == COLORREF(-1) ? CColorButton::kNoColor : m_fill.face);
    m_pushing = false;
    UpdateEnabled();
}

void CFigShadowPage::ToggleSwitch()
{
    // Both on and undetermined go to off, so the first click on an undetermined shadow removes it
    // and the next one turns it on. No click leads back to 2.
    m_nSwitch = m_nSwitch == 0 ? 1 : 0;
    // Switching off leaves no shadow fill; on again, the fill waits for a
    // colour.
    if (m_nSwitch == 0)
        m_fill.mode = 1;
    // This also overwrites the state that Qt's own three-step cycle has just given the box.
    PutControls();
}

void CFigShadowPage::OffsetEdited(bool horizontal)
{
    if (m_pushing)
        return;
    QLineEdit *edit = horizontal ? m_editX : m_editY;
    const int value = TypedShadowOffset(edit);
    QString &text = horizontal ? m_strOffsetX : m_strOffsetY;
    // The comparison needs the old text, so it has to come before the assignment.
    const bool changed = ShadowOffset(text) != value;
    text = edit->text();
    // Setting the slider would otherwise call SliderMoved, and writing the other field would start
    // a second OffsetEdited for that axis.
    m_pushing = true;
    (horizontal ? m_sliderX : m_sliderY)->setValue(value);
    // With the link on, typing 25 as the horizontal offset also sets the vertical text and slider
    // to 25. The other axis is left alone when the number is the same as before.
    if (changed && m_bLink) {
        QString &other = horizontal ? m_strOffsetY : m_strOffsetX;
        other = QString::number(value);
        PutText(horizontal ? m_editY : m_editX, other);
        (horizontal ? m_sliderY : m_sliderX)->setValue(value);
    }
    m_pushing = false;
}

void CFigShadowPage::SliderMoved(bool horizontal, int value)
{
    if (m_pushing)
        return;
    QString &text = horizontal ? m_strOffsetX : m_strOffsetY;
    // When the number already matches, the text stays as the user typed it.
    if (ShadowOffset(text) == value)
        return;
    text = QString::number(value);
    m_pushing = true;
    PutText(horizontal ? m_editX : m_editY, text);
    if (m_bLink) {
        QString &other = horizontal ? m_strOffsetY : m_strOffsetX;
        other = text;
        PutText(horizontal ? m_editY : m_editX, other);
        (horizontal ? m_sliderY : m_sliderX)->setValue(value);
    }
    m_pushing = false;
}

void CFigShadowPage::BlurMoved(int position)
{
    // Position 3 becomes a blur of 12. An unavailable blur stays -1 whatever the slider reports.
    if (!m_pushing && m_nBlur != -1)
        m_nBlur = position * 4;
}

void CFigShadowPage::LinkClicked(bool on)
{
    m_bLink = on ? 1 : 0;
    // Turning the link on copies the horizontal offset to the vertical one, so 10 and 30 become 10
    // and 10. Turning it off leaves both as they are.
    if (on) {
        m_strOffsetY = m_strOffsetX;
        PutControls();
    }
}

void CFigShadowPage::ColorClicked()
{
    // A chosen colour makes the shadow solid, even when the pop-up is
    // cancelled.
    m_fill.mode = 0;
    if (PickButtonColor(*m_colorButton, m_palette, this, m_runPalette))
        m_fill.face = m_colorButton->m_color;
}
