/*
 * Shows and changes the transparency and blur of the selected parts through two sliders and a
 * number field. UpdateFromSelection carries values from the selection to the controls; OnSlider
 * and OnEditChanged carry them back through the two number members to Apply, which writes them
 * into the parts. The controls signal each other's changes too, so m_bUpdating is raised around
 * each setValue made here, or showing a part's values would write to it. The dialog does not
 * follow the selection itself: UpdateFromSelection has to be called when it changes.
 */
#include "view/BlockEffectDlg.h"

#include "foundation/widgets/NumberSpinBox.h"
#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbImageParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbPage.h"
#include "parts/LbPolyParts.h"
#include "parts/LbStampParts.h"
#include "parts/LbWmfParts.h"
#include "platform/Profile.h"
#include "sheets/dialogs/DialogSupport.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/calendar/LbCalendarParts.h"
#include "textparts/table/LbHyouParts.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

namespace {
constexpr int kTransparency = 2272, kBlur = 1967, kEdit = 1626, kSpin = 1625;
} // namespace

CBlockEffectDlg::CBlockEffectDlg(QWidget *parent, CLbPage *page, CLbEventDefine *host)
    : ui::ModelessDialog(parent), m_pPage(page), m_pHost(host)
{
    using sheetdlg::named;
    setWindowTitle(QStringLiteral("ブロック効果"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("透過率"), this), 0, 0);
    m_transparency = named(new QSlider(Qt::Horizontal, this), kTransparency);
    grid->addWidget(m_transparency, 0, 1, 1, 3);
    // One control stands for the edit and its arrows.
    m_edit = named(new NumberSpinBox(this), kEdit);
    (void)kSpin;
    grid->addWidget(m_edit, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("0"), this), 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("50"), this), 1, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("99"), this), 1, 3, Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("ボカシ"), this), 2, 0);
    m_blur = named(new QSlider(Qt::Horizontal, this), kBlur);
    grid->addWidget(m_blur, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("弱"), this), 3, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("強"), this), 3, 3, Qt::AlignRight);
    connect(m_transparency, &QSlider::valueChanged, this, [this] { OnSlider(true); });
    connect(m_blur, &QSlider::valueChanged, this, [this] { OnSlider(false); });
    connect(m_edit, &QSpinBox::valueChanged, this, [this] { OnEditChanged(); });
    // The transparency typed applies when the field is left or Enter is
    // pressed, not key by key: "50.5" had applied 50 before the point came,
    // and "120" 12 before the 0. A text the field will refuse changes no
    // part; it is told once the field's own handling of the key or of the
    // leaving is over (a message box inside it would leave it half done),
    // and the field shows what was typed again (Qt's own leaving puts the
    // previous number in for a moment).
    m_edit->setKeyboardTracking(false);
    connect(m_edit, &QAbstractSpinBox::editingFinished, this, [this] {
        // Enter and then leaving the field can both emit editingFinished before the queued call
        // runs; the flag lets one check stand for both.
        if (m_bRefusing)
            return;
        m_bRefusing = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_bRefusing = false;
                if (isVisible() && !m_edit->TypedValue() && !m_edit->text().trimmed().isEmpty())
                    RefuseNumberField(m_edit, WholeRangeMessage(0, 99), this);
            },
            Qt::QueuedConnection);
    });
}

bool CBlockEffectDlg::IsEligible(CLbParts *part)
{
    if (!part || part->IsBlankStyle())
        return false;
    // dynamic_cast also accepts classes derived from these, so a new kind needs an entry only if
    // it derives from none of them.
    return dynamic_cast<CLbPolyParts *>(part) || dynamic_cast<CLbBezierParts *>(part) ||
           dynamic_cast<CLbLineParts *>(part) || dynamic_cast<CLbFigParts *>(part) ||
           dynamic_cast<CLbImageParts *>(part) || dynamic_cast<CLbWmfParts *>(part) ||
           dynamic_cast<CLbTextParts *>(part) || dynamic_cast<CLbArtTextParts *>(part) ||
           dynamic_cast<CLbStampParts *>(part) || dynamic_cast<CLbCalendarParts *>(part) ||
           dynamic_cast<CLbHyouParts *>(part);
}

bool CBlockEffectDlg::OnInitDialog()
{
    // setRange may clamp a value and emit valueChanged, which must not reach the parts. The ranges
    // come before UpdateFromSelection because its setValue calls are clamped to them.
    m_bUpdating = true;
    m_transparency->setRange(0, 99);
    m_transparency->setTickInterval(10);
    m_transparency->setTickPosition(QSlider::TicksBelow);
    m_blur->setRange(0, 10);
    m_edit->setRange(0, 99);
    m_bUpdating = false;
    UpdateFromSelection();
    return true;
}

void CBlockEffectDlg::SetPage(CLbPage *page, CLbEventDefine *host)
{
    // Both pointers are borrowed, so a page about to go away has to be replaced here first.
    m_pPage = page;
    m_pHost = host;
    UpdateFromSelection();
}

void CBlockEffectDlg::EnableControls()
{
    bool any = false;
    if (m_pPage)
        for (CLbParts *p : m_pPage->GetSelection())
            any |= IsEligible(p);
    for (QWidget *w : {static_cast<QWidget *>(m_transparency), static_cast<QWidget *>(m_blur),
                       static_cast<QWidget *>(m_edit)})
        w->setEnabled(any);
}

void CBlockEffectDlg::UpdateFromSelection()
{
    EnableControls();
    // Several selected parts show as 0 and 0, not as the values of one of them. Apply writes both
    // numbers, so the next change gives all eligible parts the same pair.
    m_nTransparency = m_nBlur = 0;
    if (m_pPage && m_pPage->GetSelection().size() == 1 && IsEligible(m_pPage->GetSelection().front())) {
        const BLOCKEFFECT &e = m_pPage->GetSelection().front()->GetBlockEffect();
        m_nTransparency = e.nTransparency;
        m_nBlur = e.nBlur;
    }
    m_bUpdating = true;
    m_transparency->setValue(m_nTransparency);
    // The division drops the remainder: a stored blur of 7 shows as step 1, and the next change of
    // either value writes 4.
    m_blur->setValue(m_nBlur / 4);
    m_edit->setValue(m_nTransparency);
    m_bUpdating = false;
}

void CBlockEffectDlg::Apply()
{
    if (!m_pPage)
        return;
    for (CLbParts *p : m_pPage->GetSelection()) {
        if (!IsEligible(p))
            continue;
        // Starting from the part's own record keeps whatever else it holds; only the two numbers
        // are replaced.
        BLOCKEFFECT e = p->GetBlockEffect();
        e.nTransparency = m_nTransparency;
        e.nBlur = m_nBlur;
        p->SetBlockEffect(e);
        if (m_pHost)
            p->Invalidate(m_pHost, 1);
        if (onModified)
            onModified();
    }
}

void CBlockEffectDlg::OnSlider(bool fromTransparency)
{
    if (m_bUpdating)
        return;
    // Reads both sliders whichever moved: blur step 3 gives 12. If the pair equals the members, no
    // part is touched or marked as modified.
    const int t = m_transparency->value(), b = m_blur->value() * 4;
    if (fromTransparency) {
        m_bUpdating = true;
        m_edit->setValue(t);
        m_bUpdating = false;
    }
    if (t == m_nTransparency && b == m_nBlur)
        return;
    m_nTransparency = t;
    m_nBlur = b;
    Apply();
}

void CBlockEffectDlg::OnEditChanged()
{
    if (m_bUpdating || !isVisible())
        return;
    m_bUpdating = true;
    // OnSlider takes its numbers from the sliders, so the typed value goes there first. Passing
    // false then keeps it from setting the field again.
    m_transparency->setValue(m_edit->value());
    m_bUpdating = false;
    OnSlider(false);
}

void CBlockEffectDlg::OnCancel()
{
    Profile::app().WriteProfileInt("Settings", "ShowBlockEffectDlg", 0);
    // onClosed is a member read after DestroyWindow, so the dialog object has to outlast that
    // call.
    DestroyWindow();
    if (onClosed)
        onClosed();
}

void CBlockEffectDlg::closeEvent(QCloseEvent *event)
{
    // Ignoring the event stops Qt's own closing; OnCancel ends the dialog instead, so the title
    // bar's close button also stores the setting and calls onClosed.
    event->ignore();
    OnCancel();
}
