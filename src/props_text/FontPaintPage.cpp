/*
 * Edits the background fill of a text box and its margin. The fill and gradient live in m_fill and
 * m_grad, while the margin is held here as tenths of a millimetre and as text. Load has to run
 * before OnInitDialog, which puts the loaded values into the controls. The box, slider and arrows
 * for the margin all end in ShowMargin, which keeps them in step under m_loading. ReadFill and
 * CollectFill hand the fill back, the second also marking which attributes are set.
 */
#include "props_text/FontPaintPage.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "platform/Messages.h"
#include "props_text/FontDecoPage.h"
#include "props_text/PageValues.h"
#include "textparts/TextAttrSet.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <cmath>
#include <initializer_list>

namespace {

// The margin in millimetres with one decimal: 125 gives "12.5" and 50 gives "5.0".
QString MarginText(int tenths)
{
    return QString::asprintf("%.1f", tenths / 10.0);
}

} // namespace

CFontPaintPage::CFontPaintPage(PaletteColors *palette, QString gradientFolder)
    : CTextFillPage({QStringLiteral("背景色"), QStringLiteral("面色"), 1541, 1542, true, 8}, palette,
                    std::move(gradientFolder))
{
    setMinimumSize(680, 360);
    m_fill.initialIndex = m_fill.fillIndex = 1;
    const int x = 480;
    auto *see = new QGroupBox(QStringLiteral("透過"), this);
    see->setGeometry(x, 8, 190, 70);
    m_transparency = new QSlider(Qt::Horizontal, this);
    ui::SetControlId(m_transparency, 2272);
    m_transparency->setRange(0, 10);
    m_transparency->setGeometry(x + 38, 34, 110, 24);
    auto *none = new QLabel(QStringLiteral("無し"), this);
    ui::SetControlId(none, 2273);
    none->setGeometry(x + 8, 38, 30, 16);
    auto *most = new QLabel(QStringLiteral("最大"), this);
    ui::SetControlId(most, 2274);
    most->setGeometry(x + 152, 38, 30, 16);
    // A text part keeps no transparency of its box: the control is offered
    // greyed rather than changing nothing.
    for (QWidget *w : std::initializer_list<QWidget *>{see, m_transparency, none, most})
        w->setEnabled(false);

    auto *space = new QGroupBox(QStringLiteral("余白"), this);
    space->setGeometry(x, 86, 190, 90);
    m_marginSlider = new QSlider(Qt::Horizontal, this);
    ui::SetControlId(m_marginSlider, 1539);
    m_marginSlider->setRange(0, kMaxMargin);
    m_marginSlider->setTickInterval(50);
    m_marginSlider->setTickPosition(QSlider::TicksBelow);
    m_marginSlider->setGeometry(x + 8, 108, 170, 24);
    m_margin = new QLineEdit(this);
    ui::SetControlId(m_margin, 1163);
    SetNumberHints(m_margin, false);
    m_margin->setGeometry(x + 8, 140, 50, 24);
    m_marginSpin = new QSpinBox(this);
    ui::SetControlId(m_marginSpin, 1158);
    m_marginSpin->setRange(-1, kMaxMargin + 1); // the steps arrive; the page clamps them
    m_marginSpin->setGeometry(x + 58, 140, 18, 24);
    // Only the arrows are wanted. The margin is read in the box beside them, so the spin box's own
    // number is drawn transparent.
    m_marginSpin->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
    ArrowsOnly(m_marginSpin);
    auto *mm = new QLabel(QStringLiteral("mm"), this);
    ui::SetControlId(mm, 1757);
    mm->setGeometry(x + 80, 144, 30, 16);

    connect(m_transparency, &QSlider::valueChanged, this, [this](int v) { TransparencySlid(v); });
    connect(m_marginSlider, &QSlider::valueChanged, this, [this](int v) { MarginSlid(v); });
    // textChanged also follows setText, unlike textEdited. MarginSlid relies on this: it only
    // rewrites the text, and MarginTyped then updates the margin.
    connect(m_margin, &QLineEdit::textChanged, this, [this] { MarginTyped(); });
    connect(m_margin, &QLineEdit::editingFinished, this, [this] { MarginLeft(); });
    connect(m_marginSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_loading)
            return;
        int now = 0;
        pagevalues::ReadTenths(m_strMargin, now);
        // The new spin value is turned into a step from the text: with "5.0" in the box and 51
        // from the arrows, the step is 1.
        MarginStepped(v - now);
    });
}

void CFontPaintPage::Load(const FILLPARAM &fill, int margin, int transparency)
{
    // A fill mode outside 0 to 3 is loaded as 0.
    m_fill.Load(fill.nFillMode >= 0 && fill.nFillMode <= 3 ? fill.nFillMode : 0, fill.crFace, fill.crBack);
    m_fill.patternIndex = fill.nHatch;
    // Starting from a fresh state keeps values of an earlier load out of the new gradient.
    m_grad = TextGradState();
    TEXTGRAD t = DefaultTextGrad();
    StoreGradInText(t, fill.grad);
    m_grad.Load(t, nullptr, kGradIds);
    m_nMargin = std::clamp(margin, 0, kMaxMargin);
    m_strMargin = MarginText(m_nMargin);
    m_nTransparency = std::clamp(transparency, 0, 110);
}

bool CFontPaintPage::OnInitDialog()
{
    InitFill();
    m_loading = true;
    m_marginSpin->setValue(m_nMargin);
    m_marginSlider->setValue(m_nMargin);
    // One slider step stands for 11 units, so ten steps reach 110. A stored 35 shows at position
    // 3, and showing it does not change the stored value.
    m_transparency->setValue(m_nTransparency / 11);
    m_margin->setText(m_strMargin);
    m_loading = false;
    m_bInitialized = true;
    ChangeStep();
    return true;
}

void CFontPaintPage::TransparencySlid(int position)
{
    if (m_loading)
        return;
    m_nTransparency = position * 11;
    ChangeStep();
}

void CFontPaintPage::MarginSlid(int position)
{
    if (m_loading)
        return;
    const QString text = MarginText(std::clamp(position, 0, kMaxMargin));
    if (m_margin->text() != text)
        m_margin->setText(text);
}

void CFontPaintPage::MarginTyped()
{
    // The text stays as typed: rewriting it on each key would turn "1." into
    // "1.0" before the user reaches the decimal. It is tidied when the field
    // is left (MarginLeft).
    if (m_loading || !isVisible())
        return;
    // The text is kept even when it is no valid margin, while m_nMargin stays at the last valid
    // one.
    m_strMargin = m_margin->text();
    int now = 0;
    if (!pagevalues::ReadTenths(m_strMargin, now) || now == m_nMargin || now < 0 || now > kMaxMargin)
        return;
    ShowMargin(now, false);
}

// Reads the box directly, because MarginTyped does not update m_strMargin while the page is
// hidden. A valid "5" is tidied to "5.0". The result tells OnKillActive whether the page may be
// left.
bool CFontPaintPage::MarginLeft()
{
    int v = 0;
    if (pagevalues::ReadTenths(m_margin->text(), v) && v >= 0 && v <= kMaxMargin) {
        ShowMargin(v, true);
        return true;
    }
    messageBox(QStringLiteral("余白は 0～20 mm の範囲で指定してください。"), MB_OK | MB_ICONEXCLAMATION, this);
    // The slider and the arrows show the margin the sheet keeps; the box
    // keeps what was typed, selected to be typed over.
    ShowMargin(m_nMargin, false);
    FocusFieldAtFault(m_margin);
    return false;
}

// m_loading stops the controls set here from calling their handlers again. The comparison is made
// before m_nMargin is overwritten, so ChangeStep runs only when the margin really differs.
void CFontPaintPage::ShowMargin(int tenths, bool rewriteText)
{
    const bool changed = tenths != m_nMargin;
    m_nMargin = tenths;
    m_loading = true;
    if (rewriteText) {
        m_strMargin = MarginText(tenths);
        if (m_margin->text() != m_strMargin)
            m_margin->setText(m_strMargin);
    }
    m_marginSpin->setValue(tenths);
    m_marginSlider->setValue(tenths);
    m_loading = false;
    if (changed)
        ChangeStep();
}

void CFontPaintPage::MarginStepped(int step)
{
    if (step == 0)
        return;
    int read = 0;
    const bool ok = pagevalues::ReadTenths(m_margin->text(), read);
    // The step counts from the text in the box, and unreadable text counts as 0. With "5.0" and a
    // step of 1 the sum is 51, shown as "5.1".
    const int sum = std::clamp((ok ? read : 0) + step, 0, kMaxMargin);
    if (sum == read && sum != 0)
        return;
    ShowMargin(sum, true);
}

bool CFontPaintPage::OnKillActive()
{
    if (!m_bInitialized)
        return true;
    // The margin is checked first, so the fill is not collected while the margin is out of range.
    if (!MarginLeft())
        return false;
    TEXTATTRSET set;
    InitTextAttributeSetNone(set);
    FILLPARAM scratch;
    return CollectFill(set, scratch) != 0;
}

// Returns 0 when the fill or a shown gradient cannot be read. In the gradient's case the kind,
// pattern and colours are already written, so the result has to be checked before fill is used.
int CFontPaintPage::ReadFill(FILLPARAM &fill) const
{
    if (!m_bInitialized)
        return 1;
    int kind = 0;
    COLORREF face = 0, back = 0;
    if (!m_fill.Read(kind, face, back))
        return 0;
    fill.nFillMode = kind;
    fill.nHatch = m_fill.patternIndex;
    fill.crFace = face;
    fill.crBack = back;
    if (!m_grad.shown)
        return 1;
    TEXTGRAD t = DefaultTextGrad();
    if (!m_grad.ToRecord(t))
        return 0;
    // The gradient is replaced as a whole from the text record, so the caller's bitmap size is put
    // aside and restored.
    const int bitmap = fill.grad.nBitmapSize;
    fill.grad = GradOfText(t);
    fill.grad.nBitmapSize = bitmap;
    return 1;
}

// A negative kind or pattern and a kNone colour mean there is no value to write, and the caller's
// field stays as it was.
int CFontPaintPage::CollectFill(TEXTATTRSET &set, FILLPARAM &fill)
{
    if (!m_bInitialized)
        return 1;
    const TextFillBlock::Collected c = m_fill.Collect(kIds);
    if (c.kind >= 0)
        fill.nFillMode = c.kind;
    if (c.pattern >= 0)
        fill.nHatch = c.pattern;
    if (c.face != TextFillBlock::kNone)
        fill.crFace = c.face;
    if (c.back != TextFillBlock::kNone)
        fill.crBack = c.back;
    for (int id : c.ids)
        set.Add(id);
    // Without a chosen fill kind the gradient is not collected either.
    if (m_fill.fillIndex < 0)
        return 1;
    std::vector<int> ids;
    uint16_t on = 0;
    if (!m_grad.Collect(ids, fill.grad, false, on, kGradIds, this))
        return 0;
    // The gradient's on id is kept out of the set, and the local on value is not handed back to
    // the caller.
    for (int id : ids)
        if (id != kGradIds.on)
            set.Add(id);
    return 1;
}
