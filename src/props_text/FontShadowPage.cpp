/*
 * Edits a text's shadow in two layers: plain members hold the values and the controls mirror them.
 * Load fills the members from a style, OnInitDialog puts them into the controls, and user actions
 * change the members and call ChangeStep. ReadShadow turns the members into a style silently for
 * the preview, while CollectShadow checks them, tells the user what is wrong and records the ids
 * of what it stores. m_loading marks the stretches where the page itself moves the controls, so
 * that their signals are not taken for user input.
 */
#include "props_text/FontShadowPage.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"
#include "platform/Messages.h"
#include "props_text/FontDecoPage.h"
#include "textparts/TextAttrSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

namespace {

bool Whole(const QString &text, int &v)
{
    const std::optional<int> typed = ReadInteger(text);
    v = typed.value_or(0);
    return typed.has_value();
}

QSlider *Slider(QWidget *page, unsigned id, int lo, int hi, int tick, QRect at)
{
    auto *s = new QSlider(Qt::Horizontal, page);
    ui::SetControlId(s, id);
    s->setRange(lo, hi);
    s->setTickInterval(tick);
    s->setTickPosition(QSlider::TicksBelow);
    s->setPageStep(1);
    s->setGeometry(at);
    return s;
}

} // namespace

CFontShadowPage::CFontShadowPage(PaletteColors *palette, QString gradientFolder)
    : CTextFillPage({QStringLiteral("影"), QStringLiteral("影の色"), 1557, 1558, false, 40}, palette,
                    std::move(gradientFolder))
{
    setMinimumSize(680, 380);
    m_on = new QCheckBox(QStringLiteral("影をつける(&S)"), this);
    ui::SetControlId(m_on, 1430);
    m_on->setTristate(true);
    m_on->setGeometry(10, 8, 200, 22);

    const int x = 480;
    auto *offsets = new QGroupBox(QStringLiteral("位置"), this);
    offsets->setGeometry(x, 8, 190, 150);
    auto row = [&](const QString &caption, int y, unsigned sliderId, unsigned editId, unsigned spinId, QSlider *&slider,
                   QLineEdit *&edit, QSpinBox *&spin) {
        auto *label = new QLabel(caption, this);
        label->setGeometry(x + 8, y, 60, 16);
        slider = Slider(this, sliderId, -kMaxOffset, kMaxOffset, 10, QRect(x + 8, y + 18, 100, 24));
        edit = new QLineEdit(this);
        ui::SetControlId(edit, editId);
        SetNumberHints(edit, true);
        edit->setGeometry(x + 112, y + 18, 40, 24);
        label->setBuddy(edit);
        spin = new QSpinBox(this);
        ui::SetControlId(spin, spinId);
        spin->setRange(-kMaxOffset, kMaxOffset);
        spin->setGeometry(x + 152, y + 18, 18, 24);
        spin->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
        ArrowsOnly(spin);
        StepFromField(spin, edit);
        auto *unit = new QLabel(QStringLiteral("%"), this);
        unit->setGeometry(x + 172, y + 22, 14, 16);
    };
    row(QStringLiteral("水平(&H)"), 28, 2239, 1431, 1517, m_hSlider, m_h, m_hSpin);
    row(QStringLiteral("垂直(&V)"), 80, 2240, 1432, 1518, m_vSlider, m_v, m_vSpin);
    m_link = new QCheckBox(QStringLiteral("連動"), this);
    ui::SetControlId(m_link, 1433);
    m_link->setGeometry(x + 8, 132, 100, 22);
    auto *blurGroup = new QGroupBox(QStringLiteral("影のボカシ"), this);
    blurGroup->setGeometry(x, 166, 190, 70);
    m_blur = Slider(this, 1967, 0, 10, 1, QRect(x + 30, 190, 130, 24));
    (new QLabel(QStringLiteral("強"), this))->setGeometry(x + 8, 194, 20, 16);
    (new QLabel(QStringLiteral("弱"), this))->setGeometry(x + 164, 194, 20, 16);
    m_fit = new QCheckBox(QStringLiteral("太さをフチに合わせる"), this);
    ui::SetControlId(m_fit, 1434);
    m_fit->setGeometry(200, 74, 200, 22);

    // clicked comes only from the user, so PutControls can set the box without ending up here. The
    // box's own step through its three states is then overwritten from m_nShadow.
    connect(m_on, &QCheckBox::clicked, this, [this] { ShadowClicked(); });
    connect(m_h, &QLineEdit::textChanged, this, [this] { OffsetTyped(true); });
    connect(m_v, &QLineEdit::textChanged, this, [this] { OffsetTyped(false); });
    connect(m_hSlider, &QSlider::sliderMoved, this, [this](int v) { OffsetSlid(true, v); });
    connect(m_vSlider, &QSlider::sliderMoved, this, [this](int v) { OffsetSlid(false, v); });
    // Keys and page clicks arrive here rather than as sliderMoved. value() is not yet updated at
    // this point, so the position is read from sliderPosition().
    connect(m_hSlider, &QSlider::actionTriggered, this, [this] { OffsetSlid(true, m_hSlider->sliderPosition()); });
    connect(m_vSlider, &QSlider::actionTriggered, this, [this] { OffsetSlid(false, m_vSlider->sliderPosition()); });
    // A step of the spin goes into the field, whose textChanged then runs OffsetTyped just as
    // typing does.
    connect(m_hSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_loading)
            m_h->setText(QString::number(v));
    });
    connect(m_vSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_loading)
            m_v->setText(QString::number(v));
    });
    connect(m_blur, &QSlider::valueChanged, this, [this](int v) { BlurSlid(v); });
    connect(m_link, &QCheckBox::clicked, this, [this] { LinkClicked(); });
    connect(m_fit, &QCheckBox::clicked, this, [this] { FitClicked(); });
}

// Without a set, every value counts as known. Only members are filled, so this has to run before
// OnInitDialog, which copies them into the controls. A value not known becomes 2 for the shadow,
// an empty text for an offset and -1 for the blur.
void CFontShadowPage::Load(const TEXTSTYLE &s, const TEXTGRAD &grad, const TEXTATTRSET *set)
{
    auto known = [&](int id) { return !set || set->Has(id); };
    m_nShadow = known(41) ? (s.get<uint16_t>(ts::Shadow) ? 1 : 0) : 2;
    m_strHorz = known(42) ? QString::number(s.get<int16_t>(ts::ShadHorzOffset)) : QString();
    m_strVert = known(43) ? QString::number(s.get<int16_t>(ts::ShadVertOffset)) : QString();
    m_nBlur = known(51) ? s.get<int32_t>(ts::ShadVignette) : -1;
    // The link and fit always come from the style.
    m_nLink = s.get<int32_t>(ts::ShadSyncro) ? 1 : 0;
    m_nFit = s.get<int32_t>(ts::ShadHutiWidth) ? 1 : 0;
    LoadFillBlock(m_fill, s.get<int32_t>(ts::ShadFill), s.get<int32_t>(ts::ShadHatch),
                  s.get<uint32_t>(ts::ShadFColor), s.get<uint32_t>(ts::ShadBColor), kIds, set,
                  set ? set->extra[TEXTATTRSET::ShadowHint] : 0);
    m_grad = TextGradState();
    m_grad.Load(grad, set, kGradIds);
}

// Ends with m_loading false whatever it was before, so a handler calls this after its own guarded
// stretch, not within it. The sliders are not touched here.
void CFontShadowPage::PutControls()
{
    m_loading = true;
    m_on->setCheckState(m_nShadow == 1 ? Qt::Checked : m_nShadow == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
    // setText moves the cursor to the end, so a field already showing the text is left alone while
    // the user types in it.
    if (m_h->text() != m_strHorz)
        m_h->setText(m_strHorz);
    if (m_v->text() != m_strVert)
        m_v->setText(m_strVert);
    m_link->setChecked(m_nLink != 0);
    m_fit->setChecked(m_nFit != 0);
    m_loading = false;
}

bool CFontShadowPage::OnInitDialog()
{
    m_loading = true;
    for (bool h : {true, false}) {
        int v = 0;
        // An offset that is empty, no number or beyond 50 either way parks its slider and spin at
        // 3, while the field keeps its own text. m_loading keeps the spin from writing that 3 into
        // the field.
        const bool ok = Whole(h ? m_strHorz : m_strVert, v) && v >= -kMaxOffset && v <= kMaxOffset;
        OffsetSlider(h)->setValue(ok ? v : 3);
        (h ? m_hSpin : m_vSpin)->setValue(ok ? v : 3);
    }
    // Four units of blur make one slider step, so 28 stands at 7. An unknown blur leaves the
    // slider where it was.
    if (m_nBlur >= 0)
        m_blur->setValue(m_nBlur / 4);
    m_loading = false;
    m_bHorzOpenedEmpty = m_strHorz.trimmed().isEmpty();
    m_bVertOpenedEmpty = m_strVert.trimmed().isEmpty();
    InitFill();
    EnableControls();
    PutControls();
    // The sheet passes over this page until the flag is set, so it is set before ChangeStep
    // reports the page.
    m_bInitialized = true;
    ChangeStep();
    return true;
}

bool CFontShadowPage::OnSetActive()
{
    EnableControls();
    return true;
}

void CFontShadowPage::LaidOut(const TextFillBlock::Shown &)
{
    // Hiding the box does not reset m_nFit, which is still read and collected.
    m_fit->setVisible(m_fill.IsSolid());
}

void CFontShadowPage::EnableControls()
{
    // Undecided counts as on, so the values can be edited without settling the shadow first.
    const bool on = m_nShadow != 0;
    QWidget *const controls[] = {m_h,    m_hSpin,   m_v,   m_vSpin, m_hSlider, m_vSlider, m_kind,
                                 m_hatch, m_pattern, m_own, m_blur,  m_fit,     m_link};
    for (QWidget *w : controls)
        w->setEnabled(on);
}

void CFontShadowPage::ShadowClicked()
{
    // An undecided shadow goes off at the first click, and later clicks switch between off and on;
    // no click brings back 2.
    m_nShadow = m_nShadow == 0 ? 1 : 0;
    PutControls();
    EnableControls();
    ChangeStep();
}

void CFontShadowPage::OffsetTyped(bool horizontal)
{
    if (m_loading || !isVisible())
        return;
    QString &mine = horizontal ? m_strHorz : m_strVert;
    QString &other = horizontal ? m_strVert : m_strHorz;
    mine = OffsetEdit(horizontal)->text();
    int v = 0;
    if (!mine.trimmed().isEmpty() && Whole(mine, v)) {
        m_loading = true;
        if (v >= -kMaxOffset && v <= kMaxOffset)
            OffsetSlider(horizontal)->setValue(v);
        // A linked offset takes the number even beyond the limit; ReadShadow and CollectShadow do
        // the refusing.
        if (m_nLink) {
            OffsetSlider(!horizontal)->setValue(v);
            other = QString::number(v);
        }
        m_loading = false;
    }
    PutControls();
    ChangeStep();
}

void CFontShadowPage::OffsetSlid(bool horizontal, int position)
{
    if (m_loading)
        return;
    (horizontal ? m_strHorz : m_strVert) = QString::number(position);
    if (m_nLink) {
        m_loading = true;
        OffsetSlider(!horizontal)->setValue(position);
        m_loading = false;
        (horizontal ? m_strVert : m_strHorz) = QString::number(position);
    }
    PutControls();
    ChangeStep();
}

void CFontShadowPage::BlurSlid(int position)
{
    if (m_loading || position * 4 == m_nBlur)
        return;
    m_nBlur = position * 4;
    ChangeStep();
}

void CFontShadowPage::LinkClicked()
{
    m_nLink = m_nLink ? 0 : 1;
    int v = 0;
    // Switching the link on copies horizontal to vertical. An empty or unreadable horizontal
    // offset leaves vertical as it is, and switching off changes neither.
    if (m_nLink && Whole(m_strHorz, v)) {
        m_loading = true;
        m_vSlider->setValue(v);
        m_vSpin->setValue(v);
        m_loading = false;
        m_strVert = QString::number(v);
    }
    PutControls();
    ChangeStep();
}

void CFontShadowPage::FitClicked()
{
    m_nFit = m_nFit ? 0 : 1;
    PutControls();
    ChangeStep();
}

// Gives 0 as soon as a value is missing or out of range, with s possibly partly written, so the
// caller passes a copy it can throw away. A shadow that is off needs nothing more and gives 1 at
// once.
int CFontShadowPage::ReadShadow(TEXTSTYLE &s, TEXTGRAD &grad) const
{
    if (m_nShadow == 2)
        return 0;
    s.set<uint16_t>(ts::Shadow, uint16_t(m_nShadow));
    if (m_nShadow == 0)
        return 1;
    for (bool h : {true, false}) {
        int v = 0;
        if (!Whole(h ? m_strHorz : m_strVert, v))
            return 0;
        // Clamped before the cast, since the field has 16 bits: 40000 is stored as 32767 instead
        // of wrapping, and is refused on the next line.
        s.set<int16_t>(h ? ts::ShadHorzOffset : ts::ShadVertOffset, int16_t(std::clamp(v, -32768, 32767)));
        if (v < -kMaxOffset || v > kMaxOffset)
            return 0;
    }
    if (m_fill.fillIndex < 0)
        return 0;
    s.set<int32_t>(ts::ShadFill, m_fill.KindOfIndex(m_fill.fillIndex));
    s.set<int32_t>(ts::ShadHatch, m_fill.patternIndex);
    COLORREF face = 0, back = 0;
    if (m_fill.IsSolid() || m_fill.IsPattern()) {
        int kind = 0;
        if (!m_fill.Read(kind, face, back))
            return 0;
    } else {
        face = m_fill.ownButton;
        back = m_fill.patternButton;
    }
    s.set<uint32_t>(ts::ShadFColor, face);
    s.set<uint32_t>(ts::ShadBColor, back);
    s.set<int32_t>(ts::ShadSyncro, m_nLink);
    s.set<int32_t>(ts::ShadHutiWidth, m_nFit);
    if (m_nBlur < 0)
        return 0;
    s.set<int32_t>(ts::ShadVignette, m_nBlur);
    return m_grad.ToRecord(grad) ? 1 : 0;
}

int CFontShadowPage::CollectShadow(TEXTSTYLE &s, TEXTATTRSET &set, TEXTGRAD &grad)
{
    if (!m_bInitialized)
        return 1;
    if (m_nShadow != 0) {
        const struct {
            const QString &text;
            bool mayStayEmpty;
            QLineEdit *edit;
            const char *message;
        } checks[] = {{m_strHorz, m_bHorzOpenedEmpty, m_h, "水平は－５０～５０の間で指定してください"},
                      {m_strVert, m_bVertOpenedEmpty, m_v, "垂直は－５０～５０の間で指定してください"}};
        // Both offsets are checked before anything is written, so a refused one leaves s and set
        // as they were.
        for (const auto &c : checks) {
            int v = 0;
            const bool empty = c.text.trimmed().isEmpty();
            // An empty field passes only if it opened empty; a filled one must hold a whole number
            // from -50 to 50, so 50 passes and 51 brings the message.
            if (empty ? !c.mayStayEmpty : !Whole(c.text, v) || v < -kMaxOffset || v > kMaxOffset) {
                messageBox(QString::fromUtf8(c.message), MB_OK | MB_ICONEXCLAMATION, this);
                FocusFieldAtFault(c.edit);
                return 0;
            }
        }
    }
    if (m_nShadow != 2) {
        s.set<uint16_t>(ts::Shadow, uint16_t(m_nShadow));
        set.Add(41);
    }
    // Off stores only id 41, so offsets, fill and blur are left out of the set.
    if (m_nShadow == 0)
        return 1;
    int v = 0;
    if (Whole(m_strHorz, v)) {
        s.set<int16_t>(ts::ShadHorzOffset, int16_t(v));
        set.Add(42);
    }
    if (Whole(m_strVert, v)) {
        s.set<int16_t>(ts::ShadVertOffset, int16_t(v));
        set.Add(43);
    }
    StoreFill(m_fill.Collect(kIds), s, {ts::ShadFill, ts::ShadHatch, ts::ShadFColor, ts::ShadBColor}, set);
    if (m_nBlur >= 0) {
        s.set<int32_t>(ts::ShadVignette, m_nBlur);
        set.Add(51);
    }
    // Link and fit have no unknown state, so their ids go in whenever the shadow is not off.
    s.set<int32_t>(ts::ShadSyncro, m_nLink);
    set.Add(52);
    s.set<int32_t>(ts::ShadHutiWidth, m_nFit);
    set.Add(53);
    return CollectGradient(set, grad, kGradIds) ? 1 : 0;
}
