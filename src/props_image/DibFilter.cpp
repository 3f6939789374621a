/*
 * Lets the user pick one special effect, set its parameters and see the result on a reduced
 * picture. Choosing an effect changes the record, then LoadParameters() fills the fields from it
 * and ShowParameters() shows the controls that the effect uses. The number sliders and arrows
 * write just their field's text, and the field's handler alone checks the number and stores it.
 * Two pictures are kept: m_reduced, the source at drawing size, and m_work, a clone with the
 * effect applied. Stale() drops the second, so a parameter change doesn't repeat the resizing.
 */
#include "props_image/DibFilter.h"

#include "foundation/widgets/ColorButton.h"
#include "image/DibEffects.h"
#include "platform/DcRaster.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "props_figure/FigurePageTools.h"
#include "props_image/DibPreview.h"
#include "props_image/ImageAdjustRules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

using namespace figpage;
using namespace imageadjust;

namespace {
// The bleed and watercolour effects draw from a fixed seed, so a preview
// shows the same grain each time it is built.
constexpr uint32_t kPreviewSeed = 1;
} // namespace

CDibFilter::CDibFilter(DibSheetData &data, QWidget *parent) : CDibPage(QStringLiteral("特殊効果"), data, parent)
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(Label(this, "種類"));
    m_list = new QListWidget(this);
    ui::SetControlId(m_list, 2162);
    // Rows are added in effect order, so a row number is also the effect number that
    // EffectChosen() and the record use.
    for (int i = 0; i < kEffectCount; ++i)
        m_list->addItem(QString::fromUtf8(EffectInfoOf(i).text));
    m_list->setFixedWidth(150);
    left->addWidget(m_list, 1);
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    m_preview = new DibPreview(1406, PreviewSize(), this);
    right->addWidget(m_preview);
    auto *group = new QGroupBox(QStringLiteral("パラメータ"), this);
    ui::SetControlId(group, 2163);
    m_group = group;
    auto *g = new QGridLayout(group);
    QLabel *colourLabel = Label(group, "色(&C)", 1255);
    m_color = new CColorButton(group);
    ui::SetControlId(m_color, 2164);
    g->addWidget(colourLabel, 0, 0);
    g->addWidget(m_color, 0, 1, 1, 3);
    m_sizeLabel = Label(group, "サイズ(&S)", 2165);
    m_sizeSlider = Slider(group, 2097, 1, 10, 1, 1);
    m_size = NumberEdit(group, 2166, 40);
    SetNumberHints(m_size, false);
    colourLabel->setBuddy(m_color);
    m_sizeLabel->setBuddy(m_size);
    QWidget *sizeArrows = Arrows(group, 1519, [this](int s) {
        // The limits are looked up at each click, because they belong to the effect chosen at that
        // moment. The new text then goes through SizeEdited() like a typed one.
        const EffectInfo &e = EffectInfoOf(Record().SpecialEffect());
        m_size->setText(QString::number(std::clamp(ClampedInteger(m_size->text(), e.lo, e.hi) + s, e.lo, e.hi)));
    });
    m_sizeRange = Label(group, "", 2167);
    g->addWidget(m_sizeLabel, 1, 0);
    g->addWidget(m_sizeSlider, 1, 1);
    g->addWidget(m_size, 1, 2);
    g->addWidget(sizeArrows, 1, 3);
    g->addWidget(m_sizeRange, 2, 1, 1, 3);
    QLabel *percentLabel = Label(group, "透過率(&T)", 2168);
    m_percentSlider = Slider(group, 2169, 0, 100, 10, 10);
    m_percent = NumberEdit(group, 2170, 40);
    SetNumberHints(m_percent, false);
    QWidget *percentArrows = IntegerArrows(group, 1625, m_percent, 0, 100);
    QLabel *percentRange = Label(group, "(0～100 %)", 2171);
    g->addWidget(percentLabel, 3, 0);
    g->addWidget(m_percentSlider, 3, 1);
    g->addWidget(m_percent, 3, 2);
    g->addWidget(percentArrows, 3, 3);
    g->addWidget(percentRange, 4, 1, 1, 3);
    right->addWidget(group);
    m_reset = new QPushButton(QStringLiteral("リセット"), this);
    ui::SetControlId(m_reset, 1392);
    right->addWidget(m_reset, 0, Qt::AlignRight);
    right->addStretch(1);
    layout->addLayout(right);
    m_sizeControls = {m_sizeLabel, m_sizeSlider, m_size, sizeArrows, m_sizeRange};
    m_colourControls = {colourLabel, m_color};
    m_percentControls = {percentLabel, m_percentSlider, m_percent, percentArrows, percentRange};

    m_preview->paint = [this](RasterDc &dc, const QRect &) {
        const CDIB *shown = EffectPreview();
        if (shown)
            DrawPicture(dc, const_cast<CDIB &>(*shown), ImageRect());
    };
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // currentRowChanged also fires when the program sets the row, as OnInitDialog() does, so
        // the flag has to be tested here.
        if (!m_pushing)
            EffectChosen(row);
    });
    connect(m_size, &QLineEdit::textChanged, this, [this] { SizeEdited(); });
    connect(m_percent, &QLineEdit::textChanged, this, [this] { PercentEdited(); });
    connect(m_sizeSlider, &QSlider::valueChanged, this, [this](int v) {
        // An empty or unfinished field reads as no value, which differs from every position, so
        // moving the slider replaces such text. When the field already means v it is left alone,
        // which ends the round from field to slider and back.
        if (!m_pushing && ReadInteger(m_size->text()) != v)
            m_size->setText(QString::number(v));
    });
    connect(m_percentSlider, &QSlider::valueChanged, this, [this](int v) {
        if (!m_pushing && ReadInteger(m_percent->text()) != v)
            m_percent->setText(QString::number(v));
    });
    connect(m_color, &QPushButton::clicked, this, [this] { ColorClicked(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { OnReset(); });
}

// Where the picture lies in the preview area, worked out from the source size and not from the
// reduced copy. Without a picture the rectangle is empty.
QRect CDibFilter::ImageRect() const
{
    const CDIB *dib = m_data.preview;
    if (!dib)
        return {};
    return PreviewImageRect({dib->GetWidth(), dib->GetHeight()}, m_preview->Area());
}

const CDIB *CDibFilter::EffectPreview()
{
    if (m_work)
        return m_work.get();
    CDIB *dib = m_data.preview;
    if (!dib || dib->IsEmpty())
        return nullptr;
    const QRect r = ImageRect();
    // The copy is made once and just when the drawing rectangle is smaller than the picture in
    // width or height. A picture that already fits is used as it is.
    if (!m_reduced && (r.width() < dib->GetWidth() || r.height() < dib->GetHeight()))
        m_reduced = ResizedCopy(*dib, r.size());
    // The effect changes pixels in place, so it gets a clone; the reduced copy stays clean for the
    // next setting.
    m_work = (m_reduced ? *m_reduced : *dib).Clone();
    if (!m_work)
        return nullptr;
    ++m_nBuilds;
    // A new generator for each build starts the sequence over. One kept between builds would carry
    // on and change the grain.
    EffectRandom random(kPreviewSeed);
    ApplySpecialEffect(*m_work, EffectScaledForPreview(Record(), PreviewScale(*m_work)), random);
    return m_work.get();
}

void CDibFilter::Stale()
{
    m_work.reset();
    Redraw();
}

bool CDibFilter::OnInitDialog()
{
    // A stored effect number outside the list is clamped for display. Without the flag
    // EffectChosen() would see a different number and overwrite the record as soon as the page
    // opens.
    m_pushing = true;
    m_list->setCurrentRow(std::clamp(int(Record().SpecialEffect()), 0, kEffectCount - 1));
    m_pushing = false;
    // The fields must be loaded first, because ShowParameters() takes the size slider's position
    // from the size text.
    LoadParameters();
    ShowParameters();
    // With both copies gone the next paint makes them again from the picture that m_data.preview
    // then holds.
    m_reduced.reset();
    m_work.reset();
    return true;
}

// Fills the controls from the record, except the size slider. Its range depends on the effect, so
// ShowParameters() sets it along with that range.
void CDibFilter::LoadParameters()
{
    m_pushing = true;
    m_color->SetColor(Record().EffectColor());
    PutText(m_size, QString::number(EffectSizeOf(Record())));
    PutText(m_percent, QString::number(Record().EffectPercent()));
    m_percentSlider->setValue(Record().EffectPercent());
    m_pushing = false;
}

void CDibFilter::ShowParameters()
{
    const int effect = Record().SpecialEffect();
    const EffectInfo &e = EffectInfoOf(effect);
    const bool any = e.size || e.colour || e.percent;
    m_group->setVisible(any);
    for (QWidget *w : m_sizeControls)
        w->setVisible(e.size);
    for (QWidget *w : m_colourControls)
        w->setVisible(e.colour);
    for (QWidget *w : m_percentControls)
        w->setVisible(e.percent);
    m_pushing = true;
    // The range comes before the value, because a slider cuts a value to its current range: 30 set
    // while the range is still 1 to 10 would end up as 10. Changing the range can itself move the
    // slider, so the flag covers this too.
    m_sizeSlider->setRange(e.lo, e.hi);
    // A short range has a tick at every value and a longer one at every tenth: 1 to 10 holds 10
    // values and gets ticks of 1, while 1 to 100 gets ticks of 10.
    m_sizeSlider->setTickInterval(e.hi - e.lo + 1 < 16 ? 1 : 10);
    m_sizeSlider->setValue(ReadInteger(m_size->text()).value_or(e.lo));
    m_pushing = false;
    m_sizeLabel->setText(effect == EFFECT_LENS ? QStringLiteral("直径(&D)") : QStringLiteral("サイズ(&S)"));
    m_sizeRange->setText(QStringLiteral("(%1～%2 %3)").arg(e.lo).arg(e.hi).arg(QString::fromUtf8(e.unit)));
    m_reset->setEnabled(any);
}

void CDibFilter::EffectChosen(int index)
{
    // The list reports -1 when it has no current row. Choosing the present effect again returns
    // here too, so its parameters are kept.
    if (index < 0 || index == Record().SpecialEffect())
        return;
    ChooseEffect(Record(), index);
    LoadParameters();
    ShowParameters();
    Stale();
}

void CDibFilter::SizeEdited()
{
    if (m_pushing || !Live())
        return;
    const EffectInfo &e = EffectInfoOf(Record().SpecialEffect());
    // A number being begun (an emptied field, a lone sign) waits for the
    // rest; anything else that is no whole number in range is told at once.
    const std::optional<int> v = WholeNumberIn(m_size->text(), e.lo, e.hi);
    if (!v && StartsNumber(m_size->text()))
        return;
    // The record, the slider and the preview keep the last accepted size while the message is
    // shown and after it.
    if (!v) {
        messageBox(QStringLiteral("%1～%2 の数字を入力してください。").arg(e.lo).arg(e.hi), MB_OK | MB_ICONEXCLAMATION,
                   this);
        return;
    }
    SetEffectSizeOf(Record(), *v);
    m_pushing = true;
    m_sizeSlider->setValue(*v);
    m_pushing = false;
    Stale();
}

// Follows the same steps as SizeEdited(), but with the fixed limits 0 to 100 for whichever effect
// is chosen.
void CDibFilter::PercentEdited()
{
    if (m_pushing || !Live())
        return;
    const std::optional<int> v = WholeNumberIn(m_percent->text(), 0, 100);
    if (!v && StartsNumber(m_percent->text()))
        return;
    if (!v) {
        messageBox(QStringLiteral("0～100 の数字を入力してください。"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    Record().SetEffectPercent(*v);
    m_pushing = true;
    m_percentSlider->setValue(*v);
    m_pushing = false;
    Stale();
}

void CDibFilter::ColorClicked()
{
    if (PickButtonColor(*m_color, m_data.palette, this, m_data.runPalette)) {
        Record().SetEffectColor(m_color->m_color);
        Stale();
    }
}

void CDibFilter::OnReset()
{
    // When the call reports that nothing was reset, the fields stay as they are and the preview
    // isn't built again.
    if (!ResetEffectParameters(Record()))
        return;
    LoadParameters();
    ShowParameters();
    Stale();
}

bool CDibFilter::OnKillActive()
{
    // Just the numbers that the chosen effect uses are checked, so text in a hidden field can't
    // keep the user on the page. Nothing is stored here; the field handlers do that as the text
    // changes.
    const EffectInfo &e = EffectInfoOf(Record().SpecialEffect());
    if (e.size && !WholeNumberIn(m_size->text(), e.lo, e.hi))
        return Refuse(QStringLiteral("%1～%2 の数字を入力してください。").arg(e.lo).arg(e.hi), m_size);
    if (e.percent && !WholeNumberIn(m_percent->text(), 0, 100))
        return Refuse(QStringLiteral("0～100 の数字を入力してください。"), m_percent);
    return true;
}
