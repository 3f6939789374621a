#pragma once
// Property sheets: a dialog with one tab per page and OK, Cancel and (when
// wanted) Apply.
//
// A page is set up (OnInitDialog) the first time it is shown; pages the user
// never opened take no part in OK, Apply or Cancel, so they cannot write back
// values they never loaded. Leaving a page asks it to check its values
// (OnKillActive); a page that refuses stays in front.
//   OK:     the current page is checked, then every set-up page applies
//           (OnApply, which calls OnOK); any refusal keeps the sheet open.
//   Apply:  the same without closing; enabled while a page is modified.
//   Cancel: every set-up page's OnCancel (which calls OnReset); closes.

#include "platform/ui/Dialog.h"

#include <functional>
#include <utility>
#include <vector>

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

namespace ui {

class PropertySheet;

class PropertyPage : public QWidget
{
public:
    explicit PropertyPage(const QString &caption, QWidget *parent = nullptr);

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    PropertySheet *GetSheet() const { return m_pSheet; }
    bool IsInitialized() const { return m_initialized; }

    // Once, before the page is first shown.
    virtual bool OnInitDialog() { return true; }
    // The page comes to the front; false keeps the previous page.
    virtual bool OnSetActive() { return true; }
    // The page goes to the back; false (after telling the user why) keeps it.
    virtual bool OnKillActive() { return true; }
    // OK and Apply: take the values; false keeps the sheet open.
    virtual bool OnApply()
    {
        OnOK();
        return true;
    }
    virtual void OnOK() {}
    // Cancel: the default calls OnReset.
    virtual void OnCancel() { OnReset(); }
    virtual void OnReset() {}

    // Marks the page changed (enables Apply) or unchanged.
    void SetModified(bool changed = true);
    bool IsModified() const { return m_modified; }

private:
    friend class PropertySheet;
    QString m_caption;
    PropertySheet *m_pSheet = nullptr;
    bool m_initialized = false;
    bool m_modified = false;
};

class PropertySheet : public Dialog
{
public:
    explicit PropertySheet(const QString &caption, QWidget *parent = nullptr, int startPage = 0);

    // Adds a tab. A page becomes a child widget of the sheet: keep pages as
    // members of a sheet subclass or of an object made after the sheet, or
    // make them with new (the sheet then deletes them).
    void AddPage(PropertyPage *page);
    // Takes every page out of the sheet without deleting it, so that pages
    // owned elsewhere can be destroyed while the sheet still stands (no page
    // comes to the front on the way).
    void DetachPages();
    int GetPageCount() const { return int(m_pages.size()); }
    PropertyPage *GetPage(int i) const { return m_pages[size_t(i)]; }
    PropertyPage *GetActivePage() const;
    int GetActiveIndex() const;
    // False when the current page refuses to be left or the new one to come.
    bool SetActivePage(int index);

    // Sheets without an Apply button (most of the program's).
    void SetApplyButtonVisible(bool visible);
    QPushButton *ApplyButton() const;

    // The buttons, as pressing them does.
    bool PressOK();
    bool PressApply();
    void PressCancel();

    bool OnInitDialog() override;
    void OnOK() override { PressOK(); }
    void OnCancel() override { PressCancel(); }

    // A page's modified state changed.
    void PageModified();

protected:
    // OK and Apply, after every set-up page took its values: what the
    // sheet as a whole does with them; false keeps the sheet open.
    virtual bool OnPagesApplied() { return true; }

private:
    void InitPage(PropertyPage *page);
    bool ApplyAll();

    QTabWidget *m_tabs;
    QDialogButtonBox *m_buttons;
    std::vector<PropertyPage *> m_pages;
    int m_startPage;
    int m_current = -1;
    bool m_switching = false;
};

// A sheet whose OK and Apply hand the pages' values on to its owner: the
// property sheet of a part, whose owner writes them into the part.
class AppliedSheet : public PropertySheet
{
public:
    AppliedSheet(const QString &caption, std::function<void()> applied, QWidget *parent = nullptr, int startPage = 0)
        : PropertySheet(caption, parent, startPage), m_applied(std::move(applied))
    {
    }

protected:
    bool OnPagesApplied() override
    {
        m_applied();
        return true;
    }

private:
    std::function<void()> m_applied;
};

} // namespace ui
