/*
 * Builds the picture-quality page and keeps three things in step: the controls, the image record
 * behind Record(), and a processed copy of the preview picture. A user's change runs through a
 * handler that writes the record, brings the matching slider, field or button into line and calls
 * Stale(), which drops the copy and asks for a redraw. The next paint calls ProcessedPreview(),
 * which builds the copy again from the untouched source. PutControls() goes the other way, from
 * record to controls, with m_pushing set so that the slider and field handlers it sets off do
 * nothing. OnKillActive() checks the typed numbers once more before the page may be left.
 */
#include "props_image/DibBright.h"

#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "image/DibAdjust.h"
#include "platform/DcRaster.h"
#include "platform/ui/Dialog.h"
#include "props_figure/FigurePageTools.h"
#include "props_image/DibPreview.h"
#include "props_image/ImageAdjustRules.h"

#include <QLabel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using namespace figpage;
using namespace imageadjust;

CDibBright::CDibBright(DibSheetData &data, QWidget *parent) : CDibPage(QStringLiteral("画質調整 "), data, parent)
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    const char *const groups[3] = {"明るさ", "コントラスト", "ガンマ補正"};
    const unsigned sliderIds[3] = {1489, 1490, 1440}, editIds[3] = {1524, 1523, 1110}, arrowIds[3] = {1438, 1439, 1506};
    for (int i = 0; i < 3; ++i) {
        auto *box = new QGroupBox(QString::fromUtf8(groups[i]), this);
        auto *bl = new QHBoxLayout(box);
        // The two tone sliders run from 0 to 200 and stand for -100 to 100, so position 70 means
        // -30. The gamma slider counts hundredths from 1 to 500, so position 125 means 1.25.
        m_sliders[i] = i < 2 ? Slider(box, sliderIds[i], 0, 200, 10, 10) : Slider(box, sliderIds[i], 1, 500, 25, 25);
        m_edits[i] = NumberEdit(box, editIds[i], 48);
        // The arrows change just the text; the field's textChanged signal then takes the value to
        // the record and the slider. A step past an end stays there: 100 with a step of 1 is still
        // 100, and gamma 1.00 becomes 1.01.
        QWidget *arrows = Arrows(box, arrowIds[i], [this, i](int s) {
            if (i < 2) {
                const int v = std::clamp(ClampedInteger(m_edits[i]->text(), -100, 100) + s, -100, 100);
                m_edits[i]->setText(QString::number(v));
            } else {
                const double g = std::clamp(ToNumber(m_edits[2]->text()) + s / 100.0, 0.01, 5.0);
                m_edits[2]->setText(QString::asprintf("%.2f", g));
            }
        });
        bl->addWidget(m_sliders[i], 1);
        bl->addWidget(m_edits[i]);
        bl->addWidget(arrows);
        left->addWidget(box);
        if (i < 2) {
            connect(m_sliders[i], &QSlider::valueChanged, this, [this, i](int v) { ToneSliderMoved(i, v); });
            connect(m_edits[i], &QLineEdit::textChanged, this, [this, i] { ToneEdited(i); });
        }
    }
    connect(m_sliders[2], &QSlider::valueChanged, this, [this](int v) { GammaSliderMoved(v); });
    connect(m_edits[2], &QLineEdit::textChanged, this, [this] { GammaEdited(); });

    // Fills a row of radio buttons and gives each the group id that equals its index in the out
    // array, so the number a handler receives can be used as that index. The layout is returned so
    // that the caller can add more to the row.
    auto radios = [this](QWidget *box, QRadioButton **out, std::initializer_list<std::pair<const char *, unsigned>> list,
                         std::function<void(int)> chosen) {
        auto *bl = new QHBoxLayout(box);
        auto *group = new QButtonGroup(box);
        int i = 0;
        for (const auto &[text, id] : list) {
            out[i] = new QRadioButton(QString::fromUtf8(text), box);
            ui::SetControlId(out[i], id);
            group->addButton(out[i], i);
            bl->addWidget(out[i]);
            ++i;
        }
        // idClicked comes from a user's click and not from setChecked(), so PutControls() can set
        // these buttons without running the handlers.
        connect(group, &QButtonGroup::idClicked, this, chosen);
        return bl;
    };
    auto *blurBox = new QGroupBox(QStringLiteral("ぼかし"), this);
    radios(blurBox, m_blur, {{"なし", 1525}, {"弱", 1526}, {"中", 1527}, {"強", 1528}}, [this](int c) { BlurChosen(c); });
    left->addWidget(blurBox);
    auto *monoBox = new QGroupBox(QStringLiteral("単色効果"), this);
    QHBoxLayout *ml = radios(monoBox, m_mono, {{"なし", 1276}, {"白黒", 1275}, {"セピア", 1278}, {"色", 1277}},
                             [this](int c) { MonotoneChosen(c); });
    m_color = new CColorButton(monoBox);
    ui::SetControlId(m_color, 1279);
    ml->addWidget(m_color);
    connect(m_color, &QPushButton::clicked, this, [this] { ColorClicked(); });
    left->addWidget(monoBox);
    auto *mosaicBox = new QGroupBox(this);
    auto *mosaicLayout = new QVBoxLayout(mosaicBox);
    m_mosaic = new QCheckBox(QStringLiteral("モザイク変換する"), mosaicBox);
    ui::SetControlId(m_mosaic, 1619);
    mosaicLayout->addWidget(m_mosaic);
    auto *sizes = new QWidget(mosaicBox);
    radios(sizes, m_mosaicSizes,
           {{"4×4", 1620}, {"8×8", 1621}, {"16×16", 1622}, {"24×24", 1623}, {"32×32", 1624}},
           [this](int c) { MosaicSizeChosen(c); });
    mosaicLayout->addWidget(sizes);
    connect(m_mosaic, &QCheckBox::clicked, this, [this](bool on) { MosaicChecked(on); });
    left->addWidget(mosaicBox);
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    m_preview = new DibPreview(1406, PreviewSize(), this);
    right->addWidget(m_preview);
    auto *reset = new QPushButton(QStringLiteral("リセット"), this);
    ui::SetControlId(reset, 1392);
    connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
    right->addWidget(reset, 0, Qt::AlignRight);
    right->addStretch(1);
    layout->addLayout(right);

    m_preview->paint = [this](RasterDc &dc, const QRect &area) {
        const CDIB *shown = ProcessedPreview();
        if (!shown)
            return;
        DrawPicture(dc, const_cast<CDIB &>(*shown),
                    PreviewImageRect({shown->GetWidth(), shown->GetHeight()}, area));
    };
}

// Returns the kept copy if there is one. Otherwise it clones the source and adjusts the clone, and
// returns null when there is no picture or the clone fails; the painter then draws nothing. The
// pointer belongs to the page and is good until the next Stale().
const CDIB *CDibBright::ProcessedPreview()
{
    if (m_cache)
        return m_cache.get();
    CDIB *source = m_data.preview;
    if (!source || source->IsEmpty())
        return nullptr;
    // The adjustments change pixels in place, so they must work on a clone. Applied to
    // m_data.preview itself they would add up with every rebuild and show on the other pages that
    // draw from it.
    m_cache = source->Clone();
    if (!m_cache)
        return nullptr;
    ++m_nBuilds;
    ApplyQualityAdjustments(*m_cache, Record(), PreviewScale(*m_cache));
    return m_cache.get();
}

void CDibBright::Stale()
{
    // The copy goes before the redraw is asked for, so that the paint that follows can't show the
    // old settings.
    m_cache.reset();
    Redraw();
}

bool CDibBright::OnInitDialog()
{
    PutControls();
    return true;
}

void CDibBright::PutControls()
{
    const IMAGEEFFECT &r = Record();
    // r refers to the live record. Without this flag a slider set below would call its handler,
    // which could write to the record while its values are still being read.
    m_pushing = true;
    m_color->SetColor(r.Tint());
    m_color->setVisible(r.Monotone() == MONOTONE_USER);
    const int tone[2] = {r.Brightness(), r.Contrast()};
    for (int i = 0; i < 2; ++i) {
        // The record's -100 to 100 is moved up to the slider's 0 to 200: a contrast of -25 goes to
        // position 75.
        m_sliders[i]->setValue(tone[i] + 100);
        PutText(m_edits[i], QString::number(tone[i]));
    }
    m_sliders[2]->setValue(int(r.Gamma() * 100));
    PutText(m_edits[2], QString::asprintf("%.2f", r.Gamma()));
    m_blur[BlurChoiceOfRecord(r.Blur())]->setChecked(true);
    // The clamp keeps the index inside the four buttons; a stored value above 3 shows as the last
    // one.
    m_mono[std::clamp(int(r.Monotone()), 0, 3)]->setChecked(true);
    // Index 0 means no mosaic and 1 to 5 are the sizes, one more than the button's index. With no
    // mosaic the first size is checked but disabled, so a size is ready when the box is ticked.
    const int index = MosaicIndexOfRecord(r.Mosaic());
    m_mosaic->setChecked(index != 0);
    m_mosaicSizes[index == 0 ? 0 : index - 1]->setChecked(true);
    for (QRadioButton *b : m_mosaicSizes)
        b->setEnabled(index != 0);
    m_pushing = false;
}

void CDibBright::ToneSliderMoved(int which, int position)
{
    if (m_pushing)
        return;
    const int v = position - 100;
    const int old = which == 0 ? Record().Brightness() : Record().Contrast();
    if (v == old)
        return;
    which == 0 ? Record().SetBrightness(v) : Record().SetContrast(v);
    // The record already holds the new value here. If the text change reaches ToneEdited(), it
    // finds the slider at the same value and returns.
    PutText(m_edits[which], QString::number(v));
    Stale();
}

void CDibBright::ToneEdited(int which)
{
    if (m_pushing)
        return;
    // Only a whole number in range is previewed: "80.5" is not 80.
    const std::optional<int> v = WholeNumberIn(m_edits[which]->text(), -100, 100);
    // The slider stands for the value last taken, so text that means the same number causes no
    // rebuild. Text that is no whole number in range leaves record, slider and preview as they
    // were.
    if (!v || *v == m_sliders[which]->value() - 100)
        return;
    which == 0 ? Record().SetBrightness(*v) : Record().SetContrast(*v);
    m_pushing = true;
    m_sliders[which]->setValue(*v + 100);
    m_pushing = false;
    Stale();
}

void CDibBright::GammaSliderMoved(int position)
{
    if (m_pushing)
        return;
    const double g = position / 100.0;
    // An exact comparison works for values set on this page, since GammaEdited() also stores a
    // whole number divided by 100.
    if (g == Record().Gamma())
        return;
    Record().SetGamma(g);
    PutText(m_edits[2], QString::asprintf("%.2f", g));
    Stale();
}

void CDibBright::GammaEdited()
{
    if (m_pushing || !Live())
        return;
    const std::optional<double> typed = ReadNumber(m_edits[2]->text());
    if (!typed || *typed < 0.01 || *typed > 5)
        return;
    const double v = *typed;
    // Two decimals, as the slider can show.
    const double cut = std::trunc(v * 100 + 1e-9) / 100;
    // Without the flag GammaSliderMoved() would run and rewrite the field during typing, turning
    // "1.2" into "1.20" before the next digit.
    m_pushing = true;
    m_sliders[2]->setValue(int(std::lround(cut * 100)));
    m_pushing = false;
    if (cut != Record().Gamma()) {
        Record().SetGamma(cut);
        Stale();
    }
}

void CDibBright::BlurChosen(int choice)
{
    Record().SetBlur(BlurOfChoice(choice));
    Stale();
}

// Black and white and sepia bring their own tint. The other two choices leave the tint alone, so
// going from sepia to a free colour starts with the sepia tint on the button.
void CDibBright::MonotoneChosen(int choice)
{
    Record().SetMonotone(choice);
    if (choice == MONOTONE_BLACK_WHITE)
        Record().SetTint(0);
    else if (choice == MONOTONE_SEPIA)
        Record().SetTint(kSepiaTint);
    m_color->SetColor(Record().Tint());
    m_color->setVisible(choice == MONOTONE_USER);
    Stale();
}

void CDibBright::MosaicChecked(bool on)
{
    for (QRadioButton *b : m_mosaicSizes)
        b->setEnabled(on);
    // The checked size is looked up even when the mosaic goes off. Its button stays checked, so
    // ticking the box again brings the same size back: 16×16 is button 2 and is stored through
    // index 3.
    int choice = 0;
    for (int i = 0; i < 5; ++i)
        if (m_mosaicSizes[i]->isChecked())
            choice = i;
    Record().SetMosaic(MosaicOfIndex(on ? choice + 1 : 0));
    Stale();
}

void CDibBright::MosaicSizeChosen(int choice)
{
    Record().SetMosaic(MosaicOfIndex(choice + 1));
    Stale();
}

void CDibBright::ColorClicked()
{
    // The tint is stored just when the picker reports a choice; otherwise the record and the kept
    // preview stay as they are.
    if (PickButtonColor(*m_color, m_data.palette, this, m_data.runPalette)) {
        Record().SetTint(m_color->m_color);
        Stale();
    }
}

bool CDibBright::OnKillActive()
{
    // Each field read whole: contrast and brightness are whole numbers, so
    // 80.5 is refused rather than taken as 80.
    const std::optional<int> contrast = WholeNumberIn(m_edits[1]->text(), -100, 100);
    if (!contrast)
        return Refuse(QStringLiteral("ｺﾝﾄﾗｽﾄは -100 ～ 100 の間で指定してください。"), m_edits[1]);
    const std::optional<int> brightness = WholeNumberIn(m_edits[0]->text(), -100, 100);
    if (!brightness)
        return Refuse(QStringLiteral("明るさは -100 ～ 100 の間で指定してください。"), m_edits[0]);
    const std::optional<double> gamma = ReadNumber(m_edits[2]->text());
    if (!gamma || *gamma < 0.01 || *gamma > 5)
        return Refuse(QStringLiteral("ｶﾞﾝﾏ補正値は0.01～5.00の間で指定してください。"), m_edits[2]);
    // Nothing is written until all three fields have passed, so a refusal leaves the record
    // without a half-applied set of values.
    Record().SetContrast(*contrast);
    Record().SetBrightness(*brightness);
    Record().SetGamma(*gamma);
    return true;
}

void CDibBright::OnReset()
{
    // The record is reset first because PutControls() reads it. The neutral gamma is 1.0, while
    // the other settings are neutral at 0.
    IMAGEEFFECT &r = Record();
    r.SetBrightness(0);
    r.SetContrast(0);
    r.SetBlur(0);
    r.SetMonotone(0);
    r.SetTint(0);
    r.SetMosaic(0);
    r.SetGamma(1.0);
    PutControls();
    Stale();
}
