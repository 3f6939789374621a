/*
 * Runs the page that fades a picture out through a mask pattern, chosen from a grid of preset
 * buttons and tuned by two numbers and an invert box. The handlers copy the fade block out of the
 * record, change it and write it back, so the record is the shared state and the controls are
 * refreshed from it. Stale() then drops the cached preview, and the next paint rebuilds it in
 * FadedPreview(). OnInitDialog() must fill the controls before edits count, and OnKillActive()
 * checks the fields once more before the page is left.
 */
#include "props_image/DibBokashi.h"

#include "image/DibAdjust.h"
#include "platform/Dc.h"
#include "platform/DcRaster.h"
#include "platform/ui/Dialog.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "props_figure/FigurePageTools.h"
#include "props_image/DibPreview.h"
#include "props_image/ImageAdjustRules.h"

#include <QLabel>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

using namespace figpage;
using namespace imageadjust;

namespace {

// The grey mask of a fade block as a picture of width x height.
QImage FadeMaskImage(const FADEMASKPARAM &param, int side, QSize size)
{
    // The mask is made as a small square and stretched to the wanted size, so its cost does not
    // grow with the picture. The 8-bit grey format gives the one byte per pixel that the callers'
    // row loops rely on; a failure gives a null image.
    MemBlock bits = CreateFadeMaskBits(param, side, side);
    if (bits.isNull())
        return {};
    QImage mask = DecodePackedDib({bits.data(), bits.size()});
    return mask.isNull() ? QImage() : mask.convertToFormat(QImage::Format_Grayscale8).scaled(size);
}

QImage PictureImage(const CDIB &dib)
{
    const MemBlock &bits = dib.GetBits();
    return bits.isNull() ? QImage() : DecodePackedDib({bits.data(), bits.size()}).convertToFormat(QImage::Format_RGB32);
}

} // namespace

CBokashiButton::CBokashiButton(QWidget *parent) : QPushButton(parent)
{
    setFixedSize(36, 36);
}

void CBokashiButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect all = rect();
    if (!isEnabled() || !m_bSelected) {
        p.fillRect(all, Qt::white);
    } else {
        // The white fill on top leaves a blue ring m_nMargin pixels wide as the selection mark. A
        // disabled button does not show it, even when selected.
        p.fillRect(all.adjusted(0, 0, -1, -1), QColor(0, 0, 255));
        p.fillRect(all.adjusted(m_nMargin, m_nMargin, -m_nMargin - 1, -m_nMargin - 1), Qt::white);
    }
    if (!m_pParam)
        return;
    // Works on a copy, so forcing the flag for the picture leaves the page's preset as it is.
    FADEMASKPARAM param = *m_pParam;
    param.flags |= 1; // the kept area shows dark
    const QRect inner = all.adjusted(m_nMargin + 1, m_nMargin + 1, -m_nMargin - 1, -m_nMargin - 1);
    QImage mask = FadeMaskImage(param, 64, inner.size());
    if (mask.isNull())
        return;
    if (!isEnabled())
        for (int y = 0; y < mask.height(); ++y) {
            uchar *row = mask.scanLine(y);
            // Squeezes the greys into 191 to 255 for a disabled button: black becomes 191, 128
            // becomes 223 and white stays 255.
            for (int x = 0; x < mask.width(); ++x)
                row[x] = uchar(191 + row[x] * 64 / 255);
        }
    p.drawImage(inner.topLeft(), mask);
}

CDibBokashi::CDibBokashi(DibSheetData &data, QWidget *parent) : CDibPage(QStringLiteral("パターンぼかし"), data, parent)
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_fade = new QCheckBox(QStringLiteral("パターンでぼかす(&B)"), this);
    ui::SetControlId(m_fade, 2190);
    left->addWidget(m_fade);
    auto *frame = new QGroupBox(this);
    ui::SetControlId(frame, 1331);
    auto *grid = new QGridLayout(frame);
    grid->setSpacing(2);
    for (int i = 0; i < kFadePresets; ++i) {
        m_presets[i] = FadePreset(i);
        m_buttons[i] = new CBokashiButton(frame);
        ui::SetControlId(m_buttons[i], 2192 + unsigned(i));
        m_buttons[i]->setAccessibleName(QStringLiteral("P%1").arg(i + 1));
        // The button only points at the preset; the page holds the array.
        m_buttons[i]->m_pParam = &m_presets[i];
        grid->addWidget(m_buttons[i], i / 10, i % 10);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { PresetClicked(i); });
    }
    left->addWidget(frame);
    m_invert = new QCheckBox(QStringLiteral("ぼかしパターンを反転する(&I)"), this);
    ui::SetControlId(m_invert, 2222);
    left->addWidget(m_invert);
    auto *amount = new QGroupBox(QStringLiteral("ぼかし量調整"), this);
    ui::SetControlId(amount, 2223);
    auto *g = new QGridLayout(amount);
    m_visibleSlider = Slider(amount, 2225, 0, 99, 10, 10);
    m_visible = NumberEdit(amount, 2226, 40);
    SetNumberHints(m_visible, false);
    QWidget *va = IntegerArrows(amount, 2227, m_visible, 0, 99);
    m_transparentSlider = Slider(amount, 2169, 0, 99, 10, 10);
    m_transparent = NumberEdit(amount, 2231, 40);
    SetNumberHints(m_transparent, false);
    QWidget *ta = IntegerArrows(amount, 1625, m_transparent, 0, 99);
    QWidget *vl = Label(amount, "開始位置(&S)", 2224, m_visible), *vu = Label(amount, "% (0～99)", 2228);
    QWidget *tl = Label(amount, "透過位置(&T)", 2229, m_transparent), *tu = Label(amount, "% (0～99)", 2233);
    g->addWidget(vl, 0, 0);
    g->addWidget(m_visibleSlider, 0, 1);
    g->addWidget(m_visible, 0, 2);
    g->addWidget(va, 0, 3);
    g->addWidget(vu, 0, 4);
    g->addWidget(tl, 1, 0);
    g->addWidget(m_transparentSlider, 1, 1);
    g->addWidget(m_transparent, 1, 2);
    g->addWidget(ta, 1, 3);
    g->addWidget(tu, 1, 4);
    left->addWidget(amount);
    left->addStretch(1);
    layout->addLayout(left);
    auto *right = new QVBoxLayout;
    m_preview = new DibPreview(1406, PreviewSize(), this);
    right->addWidget(m_preview);
    auto *reset = new QPushButton(QStringLiteral("リセット(&R)"), this);
    ui::SetControlId(reset, 1392);
    right->addWidget(reset, 0, Qt::AlignRight);
    right->addStretch(1);
    layout->addLayout(right);
    // The controls that need a chosen preset as well as the ticked box; EnableControls() switches
    // them together.
    m_parameterControls = {m_invert, amount, m_visibleSlider, m_visible, va, vu, m_transparentSlider,
                           m_transparent, ta, tu, vl, tl, reset};

    m_preview->paint = [this](RasterDc &dc, const QRect &area) {
        CDIB *dib = m_data.preview;
        if (!dib || dib->IsEmpty())
            return;
        const QRect r = PreviewImageRect({dib->GetWidth(), dib->GetHeight()}, area);
        const QImage &faded = FadedPreview();
        // Qt allows one active painter on an image, so the dc is ended before a QPainter opens on
        // the same image.
        dc.End();
        QPainter p(&dc.Image());
        p.drawImage(r.topLeft(), faded);
        if (m_fade->isChecked() && Record().FadeMask().kind != 0) {
            p.setPen(QColor(220, 220, 220));
            // The frame lies just outside the picture: for one covering x 10 to 109, the lines run
            // at 9 and 110.
            p.drawRect(r.adjusted(-1, -1, 0, 0));
        }
    };

    // clicked() answers to the user alone, so the setChecked() calls in OnInitDialog() and
    // ResetClicked() do not run these handlers.
    connect(m_fade, &QCheckBox::clicked, this, [this](bool on) { FadeClicked(on); });
    connect(m_invert, &QCheckBox::clicked, this, [this](bool on) { InvertClicked(on); });
    connect(reset, &QPushButton::clicked, this, [this] { ResetClicked(); });
    connect(m_visible, &QLineEdit::textChanged, this, [this] { VisibleEdited(); });
    connect(m_transparent, &QLineEdit::textChanged, this, [this] { TransparentEdited(); });
    // A slider writes only the text of its field; the field's textChanged handler then updates the
    // record, so both ways of editing share one path.
    connect(m_visibleSlider, &QSlider::valueChanged, this, [this](int v) {
        if (!m_pushing)
            m_visible->setText(QString::number(v));
    });
    connect(m_transparentSlider, &QSlider::valueChanged, this, [this](int v) {
        // This slider runs against its number: position 79 means 20. PutParts() applies the same
        // reversal.
        if (!m_pushing)
            m_transparent->setText(QString::number(99 - v));
    });
}

bool CDibBokashi::OnInitDialog()
{
    const FADEMASKPARAM f = Record().FadeMask();
    m_fade->setChecked(f.kind != 0);
    // Stays negative when there is no fade or the stored one matches no preset; the parameter
    // controls are then disabled until a preset is picked.
    m_nSelected = f.kind != 0 ? MatchingFadePreset(f) : -1;
    m_invert->setChecked(f.flags & 1);
    PutParts();
    EnableControls();
    // Set last, so that text changes while the controls are being filled do not write to the
    // record.
    m_initialised = true;
    return true;
}

void CDibBokashi::PutParts()
{
    const FADEMASKPARAM f = Record().FadeMask();
    // Setting texts and sliders sends change signals; without this flag they would come back
    // through VisibleEdited() and TransparentEdited() into this method.
    m_pushing = true;
    PutText(m_visible, QString::number(f.start));
    PutText(m_transparent, QString::number(f.transparent));
    m_visibleSlider->setValue(f.start);
    m_transparentSlider->setValue(99 - f.transparent);
    m_pushing = false;
}

void CDibBokashi::EnableControls()
{
    const bool on = m_fade->isChecked();
    for (int i = 0; i < kFadePresets; ++i) {
        m_buttons[i]->setEnabled(on);
        m_buttons[i]->m_bSelected = i == m_nSelected;
        m_buttons[i]->update();
    }
    for (QWidget *w : m_parameterControls)
        w->setEnabled(on && m_nSelected >= 0);
}

void CDibBokashi::Stale()
{
    // A null image is the sign for FadedPreview() to build again. The cache itself does not notice
    // changes to the record or the check box, so code that changes either has to come through
    // here.
    m_cache = QImage();
    Redraw();
}

void CDibBokashi::FadeClicked(bool on)
{
    // Unticking leaves the record's pattern alone, so ticking again finds it; kind 0 is written
    // only in OnKillActive(). Preset 0 steps in when no preset matches.
    m_nSelected = -1;
    if (on) {
        FADEMASKPARAM f = Record().FadeMask();
        m_nSelected = f.kind != 0 ? MatchingFadePreset(f) : -1;
        if (m_nSelected < 0) {
            ApplyFadePreset(f, 0);
            Record().SetFadeMask(f);
            m_nSelected = 0;
        }
    }
    EnableControls();
    Stale();
}

void CDibBokashi::PresetClicked(int index)
{
    // Clicking the selected preset again must not apply it anew, as that would overwrite the
    // numbers the user has tuned.
    if (index != m_nSelected) {
        FADEMASKPARAM f = Record().FadeMask();
        ApplyFadePreset(f, index);
        Record().SetFadeMask(f);
        PutParts();
        Stale();
    }
    m_nSelected = index;
    EnableControls();
}

void CDibBokashi::InvertClicked(bool on)
{
    FADEMASKPARAM f = Record().FadeMask();
    // Touches the lowest bit only; the other flags stay.
    f.flags = on ? (f.flags | 1) : (f.flags & ~1);
    Record().SetFadeMask(f);
    Stale();
}

void CDibBokashi::ResetClicked()
{
    m_invert->setChecked(false);
    FADEMASKPARAM f = Record().FadeMask();
    // Unticking the box above does not run InvertClicked(), so the flag is cleared here. The
    // pattern itself stays chosen.
    f.flags &= ~1;
    f.start = 50;
    f.transparent = 0;
    Record().SetFadeMask(f);
    PutParts();
    Stale();
}

void CDibBokashi::VisibleEdited()
{
    if (m_pushing || !m_initialised)
        return;
    const std::optional<int> v = WholeNumberIn(m_visible->text(), 0, 99);
    // Text that is empty or out of range in the middle of typing is left standing, and the record
    // keeps its last good value.
    if (!v)
        return;
    FADEMASKPARAM f = Record().FadeMask();
    f.start = *v;
    // This can change the pair of numbers, so PutParts() shows both fields and sliders again, not
    // just the edited one.
    KeepFadeSumBelow100(f, true);
    Record().SetFadeMask(f);
    PutParts();
    Stale();
}

void CDibBokashi::TransparentEdited()
{
    if (m_pushing || !m_initialised)
        return;
    const std::optional<int> v = WholeNumberIn(m_transparent->text(), 0, 99);
    if (!v)
        return;
    FADEMASKPARAM f = Record().FadeMask();
    f.transparent = *v;
    KeepFadeSumBelow100(f, false);
    Record().SetFadeMask(f);
    PutParts();
    Stale();
}

const QImage &CDibBokashi::FadedPreview()
{
    // Builds once and then serves repaints from the cache. Without a preview picture the null
    // image is returned.
    if (!m_cache.isNull() || !m_data.preview)
        return m_cache;
    CDIB *dib = m_data.preview;
    const QRect r = PreviewImageRect({dib->GetWidth(), dib->GetHeight()}, m_preview->Area());
    ++m_nBuilds;
    const FADEMASKPARAM f = Record().FadeMask();
    if (m_fade->isChecked() && f.kind != 0) {
        const QImage picture = PictureImage(*dib).scaled(r.size());
        const QImage mask = FadeMaskImage(f, 128, r.size());
        m_cache = QImage(r.size(), QImage::Format_RGB32);
        for (int y = 0; y < r.height(); ++y) {
            const QRgb *src = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            const uchar *m = mask.isNull() ? nullptr : mask.constScanLine(y);
            QRgb *out = reinterpret_cast<QRgb *>(m_cache.scanLine(y));
            for (int x = 0; x < r.width(); ++x) {
                // Without a mask the picture shows unfaded.
                const int a = m ? m[x] : 255;
                // Blends towards white by the mask: 255 keeps the colour, 0 gives white, and a
                // colour of 100 at mask 51 gives (5100 + 52020) / 255 = 224.
                auto mix = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
                out[x] = qRgb(mix(qRed(src[x])), mix(qGreen(src[x])), mix(qBlue(src[x])));
            }
        }
    } else {
        // With the fade off the picture is shown washed out. The conversion works on a clone to
        // leave the shared preview alone; if a step fails the cache stays null and the next paint
        // tries again.
        auto copy = dib->Clone();
        if (copy && copy->ConvertTo24Bit()) {
            MemBlock washed = CreateWashedOutDib(copy->GetBits(), 75, false);
            if (!washed.isNull())
                m_cache = DecodePackedDib({washed.data(), washed.size()}).convertToFormat(QImage::Format_RGB32).scaled(r.size());
        }
    }
    return m_cache;
}

bool CDibBokashi::OnKillActive()
{
    FADEMASKPARAM f = Record().FadeMask();
    // Comes before the checks, so bad numbers in the disabled fields cannot hold the user on the
    // page. Only the kind is cleared; the numbers stay in the record.
    if (!m_fade->isChecked()) {
        f.kind = 0;
        Record().SetFadeMask(f);
        return true;
    }
    if (m_nSelected < 0)
        return Refuse(QStringLiteral("ぼかしパターンを指定してください。"), nullptr);
    // The edit handlers skip invalid text, so a field may show something the record never
    // received; both are read again here, and nothing is written unless both pass.
    const std::optional<int> v = WholeNumberIn(m_visible->text(), 0, 99);
    if (!v)
        return Refuse(QStringLiteral("見える量は 0 ～ 99 の間で指定してください。"), m_visible);
    const std::optional<int> t = WholeNumberIn(m_transparent->text(), 0, 99);
    if (!t)
        return Refuse(QStringLiteral("消える量は 0 ～ 99 の間で指定してください。"), m_transparent);
    f.start = *v;
    f.transparent = *t;
    Record().SetFadeMask(f);
    return true;
}
