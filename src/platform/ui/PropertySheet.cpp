/*
 * Runs a tabbed dialog in which pages are set up on demand and can refuse to be left or applied.
 * Tab clicks and code both go through SetActivePage, which asks the pages before it moves
 * m_current, the index of the page the sheet regards as in front. OK and Apply share ApplyAll, and
 * OK also ends the dialog when that succeeds. While the sheet moves or adds tabs itself,
 * m_switching makes the tab widget's change signal do nothing.
 */
#include "platform/ui/PropertySheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ui {

PropertyPage::PropertyPage(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption) {}

void PropertyPage::SetCaption(const QString &caption)
{
    m_caption = caption;
    // Before the page is in a sheet only the stored caption changes, and AddPage reads it later.
    // Pages and tabs are added in step, so a page's index is also its tab's index.
    if (m_pSheet)
        for (int i = 0; i < m_pSheet->GetPageCount(); ++i)
            if (m_pSheet->GetPage(i) == this)
                if (auto *tabs = m_pSheet->findChild<QTabWidget *>())
                    tabs->setTabText(i, caption);
}

void PropertyPage::SetModified(bool changed)
{
    m_modified = changed;
    if (m_pSheet)
        m_pSheet->PageModified();
}

PropertySheet::PropertySheet(const QString &caption, QWidget *parent, int startPage)
    : Dialog(parent), m_tabs(new QTabWidget(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this)),
      m_startPage(startPage)
{
    setWindowTitle(caption);
    // Every page's tab stays in sight: a sheet of many pages is as wide as
    // its tabs rather than hiding the last ones behind scroll arrows.
    m_tabs->setUsesScrollButtons(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    ApplyButton()->setText(QStringLiteral("適用(&A)"));
    ApplyButton()->setEnabled(false);
    m_buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(m_buttons, &QDialogButtonBox::clicked, this, [this](QAbstractButton *b) {
        switch (m_buttons->standardButton(b)) {
        case QDialogButtonBox::Ok:
            PressOK();
            break;
        case QDialogButtonBox::Apply:
            PressApply();
            break;
        case QDialogButtonBox::Cancel:
            PressCancel();
            break;
        default:
            // A sheet's own buttons (set as default, no background) do
            // their work through their own signal and leave the sheet
            // open: ending it here would throw away what the user typed.
            break;
        }
    });
    QObject::connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The tab widget reports a change after it has moved, so m_current still names the page
        // being left.
        if (m_switching || index == m_current)
            return;
        if (!SetActivePage(index)) {
            // Refused: the tab bar already moved, put it back.
            m_switching = true;
            m_tabs->setCurrentIndex(m_current);
            m_switching = false;
        }
    });
}

void PropertySheet::DetachPages()
{
    // Removing the current tab makes another one current. Unblocked, that signal would reach
    // SetActivePage and run the handlers of pages that are on their way out.
    const QSignalBlocker blocker(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(m_tabs->count() - 1);
    for (PropertyPage *page : m_pages)
        page->m_pSheet = nullptr;
    m_pages.clear();
    m_current = -1;
}

void PropertySheet::AddPage(PropertyPage *page)
{
    page->m_pSheet = this;
    m_pages.push_back(page);
    // The first tab added becomes current at once. The guard keeps that from setting up the page
    // now; OnInitDialog picks the start page later, and m_current stays -1 until then.
    m_switching = true;
    m_tabs->addTab(page, page->Caption());
    m_switching = false;
}

QPushButton *PropertySheet::ApplyButton() const
{
    return m_buttons->button(QDialogButtonBox::Apply);
}

void PropertySheet::SetApplyButtonVisible(bool visible)
{
    ApplyButton()->setVisible(visible);
}

PropertyPage *PropertySheet::GetActivePage() const
{
    return m_current >= 0 && size_t(m_current) < m_pages.size() ? m_pages[size_t(m_current)] : nullptr;
}

int PropertySheet::GetActiveIndex() const
{
    return m_current;
}

void PropertySheet::InitPage(PropertyPage *page)
{
    if (!page->m_initialized) {
        // Set before the call, so that a SetModified made inside OnInitDialog already counts in
        // PageModified, which skips pages not set up.
        page->m_initialized = true;
        page->OnInitDialog();
    }
}

bool PropertySheet::SetActivePage(int index)
{
    if (index < 0 || size_t(index) >= m_pages.size())
        return false;
    if (index == m_current)
        return true;
    // The page being left is asked first, and its refusal means the new page is not even set up.
    // m_current moves only after both agree, so on false it still names the old page, which the
    // tab handler uses to move the tab back.
    if (PropertyPage *cur = GetActivePage(); cur && !cur->OnKillActive())
        return false;
    PropertyPage *next = m_pages[size_t(index)];
    InitPage(next);
    if (!next->OnSetActive())
        return false;
    m_current = index;
    m_switching = true;
    m_tabs->setCurrentIndex(index);
    m_switching = false;
    return true;
}

bool PropertySheet::OnInitDialog()
{
    if (m_pages.empty())
        return true;
    // A start page out of range falls back to the first: with 3 pages, 5 or -1 gives 0.
    int start = m_startPage >= 0 && size_t(m_startPage) < m_pages.size() ? m_startPage : 0;
    return SetActivePage(start);
}

void PropertySheet::PageModified()
{
    bool any = false;
    // Recomputed over the whole sheet, so one page becoming unchanged leaves Apply enabled while
    // another is still modified.
    for (PropertyPage *p : m_pages)
        any = any || (p->m_initialized && p->m_modified);
    ApplyButton()->setEnabled(any);
}

bool PropertySheet::ApplyAll()
{
    if (PropertyPage *cur = GetActivePage(); cur && !cur->OnKillActive())
        return false;
    // Pages apply in tab order and stop at the first refusal. If the second of three set-up pages
    // refuses, the first has already taken its values and the third is not asked.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        PropertyPage *p = m_pages[i];
        if (!p->m_initialized)
            continue;
        if (!p->OnApply()) {
            // The refusing page comes to the front so the user sees why.
            if (int(i) != m_current) {
                InitPage(p);
                // The page is brought forward directly, without OnKillActive or OnSetActive; the
                // page in front already passed its check above.
                m_current = int(i);
                m_switching = true;
                m_tabs->setCurrentIndex(int(i));
                m_switching = false;
            }
            return false;
        }
        p->m_modified = false;
    }
    // The modified flags of the set-up pages are clear by now, so this disables Apply before the
    // sheet's own OnPagesApplied runs.
    PageModified();
    return OnPagesApplied();
}

bool PropertySheet::PressOK()
{
    if (!ApplyAll())
        return false;
    EndDialog(1);
    return true;
}

bool PropertySheet::PressApply()
{
    return ApplyAll();
}

void PropertySheet::PressCancel()
{
    // No page is asked through OnKillActive here, so values that fail a check cannot stop the user
    // from cancelling.
    for (PropertyPage *p : m_pages)
        if (p->m_initialized)
            p->OnCancel();
    EndDialog(2);
}

} // namespace ui
