/*
 * Builds the page that edits a calendar's date and format, writing into the record of the part it
 * was given. OnInitDialog loads that record into the members and Exchange passes them to the
 * controls; on a user's change Exchange brings them back and the handler stores its own fields.
 * The edit, combo and check handlers return at once unless loading has finished and the page is
 * visible. The preview reads the same record when it paints, so a handler need only store and ask
 * for a repaint. OnKillActive checks the year and month again, because values out of range never
 * reach the record.
 */
#include "props_parts/CalendarFormat.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/HolidayTable.h"
#include "parts/AppServices.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "props_parts/CalendarPreview.h"
#include "props_parts/HolidayDialog.h"
#include "props_parts/SpinBuddy.h"
#include "textparts/calendar/LbCalendarParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The position in this list is the value kept in nLayout, so 2 stands for "下線付き（小）". Reordering
// the entries would change what existing records mean.
const char *const kLayouts[] = {"文字のみ（小）", "文字のみ（大）", "下線付き（小）",
                                "下線付き（大）", "枠付き（小）",   "枠付き（大）"};
// The index is kept in nMonthStyle: 0 shows no month, 3 shows it as "2002/06".
const char *const kMonthStyles[] = {"なし",   "６月", "２００２年６月", "2002/06",  "02/06",
                                    "06/2002", "June", "June 2002",      "June '02"};
const char *const kWeekStyles[] = {"なし", "日,月,火,...", "日曜日,月曜日,火,...", "SU,MO,TU,...",
                                   "SUN,MON,TUE,..."};

// The count is passed by hand, so it has to be changed in the constructor together with the length
// of the list.
QComboBox *Combo(QWidget *parent, unsigned id, const char *const *items, int count)
{
    auto *combo = new QComboBox(parent);
    ui::SetControlId(combo, id);
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::fromUtf8(items[i]));
    return combo;
}

// The application's own holiday dialog: the profile in use and the table
// every calendar colours by.
bool RunHolidayDialog(QWidget *page)
{
    // Stands in when the services have no holiday table, so that the dialog still has one to refer
    // to. It is gone when this function returns.
    HolidayTable scratch;
    HolidayTable *table = AppServices::Get().EditHolidayTable();
    CHolidayDialog dlg(Profile::app(), table ? *table : scratch, page);
    return dlg.DoModal() == 1;
}

} // namespace

// The page keeps a reference to the part, not a copy, so the part must outlive the page.
CCalendarFormat::CCalendarFormat(CLbCalendarParts &preview, QWidget *parent)
    : ui::PropertyPage(QStringLiteral("書式"), parent), m_part(preview)
{
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    top->addLayout(left);

    auto *dates = new QGroupBox(QStringLiteral("日付設定"), this);
    auto *dg = new QHBoxLayout(dates);
    m_editYear = new QLineEdit(dates);
    m_editMonth = new QLineEdit(dates);
    SetNumberHints(m_editYear, false);
    SetNumberHints(m_editMonth, false);
    m_spinYear = new SpinButton(dates);
    m_spinMonth = new SpinButton(dates);
    ui::SetControlId(m_editYear, 1002);
    ui::SetControlId(m_spinYear, 1005);
    ui::SetControlId(m_editMonth, 1004);
    ui::SetControlId(m_spinMonth, 1006);
    m_editYear->setFixedWidth(56);
    m_editMonth->setFixedWidth(40);
    dg->addWidget(m_editYear);
    dg->addWidget(m_spinYear);
    dg->addWidget(new QLabel(QStringLiteral("年"), dates));
    dg->addWidget(m_editMonth);
    dg->addWidget(m_spinMonth);
    dg->addWidget(new QLabel(QStringLiteral("月"), dates));
    dg->addStretch();
    left->addWidget(dates);

    auto *formats = new QGroupBox(QStringLiteral("書式設定"), this);
    auto *fg = new QGridLayout(formats);
    m_comboLayout = Combo(formats, 1000, kLayouts, 6);
    m_comboMonth = Combo(formats, 1001, kMonthStyles, 9);
    m_comboWeek = Combo(formats, 1003, kWeekStyles, 5);
    fg->addWidget(new QLabel(QStringLiteral("配置"), formats), 0, 0);
    fg->addWidget(m_comboLayout, 0, 1);
    fg->addWidget(new QLabel(QStringLiteral("月表示"), formats), 1, 0);
    fg->addWidget(m_comboMonth, 1, 1);
    fg->addWidget(new QLabel(QStringLiteral("曜日表示"), formats), 2, 0);
    fg->addWidget(m_comboWeek, 2, 1);
    left->addWidget(formats);
    left->addStretch();

    auto *right = new QVBoxLayout;
    top->addLayout(right, 1);
    m_preview = new CalendarPreview(m_part, this);
    ui::SetControlId(m_preview, 1406);
    right->addWidget(m_preview, 1);
    m_checkMonday = new QCheckBox(QStringLiteral("週の先頭を月曜日とする"), this);
    ui::SetControlId(m_checkMonday, 1013);
    right->addWidget(m_checkMonday);
    auto *holidays = new QPushButton(QStringLiteral("休日の設定"), this);
    ui::SetControlId(holidays, 1014);
    right->addWidget(holidays, 0, Qt::AlignLeft);

    // The default can be replaced once the page is constructed.
    editHolidays = RunHolidayDialog;
    AttachSpinBuddy(m_spinYear, m_editYear);
    AttachSpinBuddy(m_spinMonth, m_editMonth);
    // Connected after the combos are filled, so adding their items runs no handler.
    connect(m_editYear, &QLineEdit::textChanged, this, [this] { OnYearChanged(); });
    connect(m_editMonth, &QLineEdit::textChanged, this, [this] { OnMonthChanged(); });
    for (QComboBox *c : {m_comboLayout, m_comboMonth, m_comboWeek})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { OnComboOrCheck(); });
    // Qt sends clicked for the user's action but not for setChecked, so loading the box does not
    // come back as an edit. The text and index signals above have no such distinction and rely on
    // Live().
    connect(m_checkMonday, &QCheckBox::clicked, this, [this] { OnComboOrCheck(); });
    connect(holidays, &QPushButton::clicked, this, [this] { OnHolidays(); });
}

// Moves all six values between the controls and the members, to the members when save is true. The
// record is left to the callers, which decide what is fit to store.
void CCalendarFormat::Exchange(bool save)
{
    if (save) {
        m_strYear = m_editYear->text();
        m_strMonth = m_editMonth->text();
        m_nLayout = m_comboLayout->currentIndex();
        m_nMonthStyle = m_comboMonth->currentIndex();
        m_nWeekStyle = m_comboWeek->currentIndex();
        m_bMondayFirst = m_checkMonday->isChecked();
        return;
    }
    m_editYear->setText(m_strYear);
    m_editMonth->setText(m_strMonth);
    m_comboLayout->setCurrentIndex(m_nLayout);
    m_comboMonth->setCurrentIndex(m_nMonthStyle);
    m_comboWeek->setCurrentIndex(m_nWeekStyle);
    m_checkMonday->setChecked(m_bMondayFirst);
}

bool CCalendarFormat::OnInitDialog()
{
    // setText and setCurrentIndex raise the same signals as the user does. Without this flag on a
    // visible page, setting the year would run OnYearChanged, whose Exchange(true) would overwrite
    // the loaded month and styles with the still unfilled controls.
    m_loading = true;
    // The handlers write through this pointer, which is null until now. The values are read here
    // and not in the constructor because CalendarPageSet fills the preview's record after building
    // its pages.
    m_pParam = &m_part.m_param;
    // The numbers are padded to a fixed width: month 6 becomes " 6".
    m_strYear = QString::asprintf("%4d", m_pParam->nYear);
    m_strMonth = QString::asprintf("%2d", m_pParam->nMonth);
    m_nLayout = m_pParam->nLayout;
    m_nMonthStyle = m_pParam->nMonthStyle;
    m_nWeekStyle = m_pParam->nWeekStyle;
    m_bMondayFirst = m_pParam->bMondayFirst != 0;
    Exchange(false);
    // The spin buttons are set while m_loading still holds, so any text they put into the fields
    // is not taken as an edit.
    m_spinYear->setRange(kFirstYear, kLastYear);
    m_spinYear->setPos(m_pParam->nYear);
    m_spinMonth->setRange(1, 12);
    m_spinMonth->setPos(m_pParam->nMonth);
    m_loading = false;
    return true;
}

void CCalendarFormat::Redraw()
{
    // update() only schedules the painting, so several changes in a row can end in one repaint.
    m_preview->update();
}

void CCalendarFormat::OnYearChanged()
{
    if (!Live())
        return;
    Exchange(true);
    // Typing 2010 passes through 2, 20 and 201, which are all below 2001, so the record keeps the
    // old year until the last digit.
    const int year = sheetdlg::fieldInteger(m_strYear);
    // Other years wait for the check when the page is left.
    if (year >= kFirstYear && year <= kLastYear) {
        m_pParam->nYear = year;
        Redraw();
    }
}

void CCalendarFormat::OnMonthChanged()
{
    if (!Live())
        return;
    Exchange(true);
    // Typing 12 passes through 1, which is valid, so January is stored before December. An entry
    // of 0 or 13 leaves the last valid month.
    const int month = sheetdlg::fieldInteger(m_strMonth);
    if (month >= 1 && month <= 12) {
        m_pParam->nMonth = month;
        Redraw();
    }
}

void CCalendarFormat::OnComboOrCheck()
{
    if (!Live())
        return;
    Exchange(true);
    // All four fields are stored whichever control changed. The year and month are left out, as
    // their text may be half typed.
    m_pParam->nLayout = m_nLayout;
    m_pParam->nMonthStyle = m_nMonthStyle;
    m_pParam->nWeekStyle = m_nWeekStyle;
    m_pParam->bMondayFirst = m_bMondayFirst ? 1 : 0;
    Redraw();
}

void CCalendarFormat::OnHolidays()
{
    // Calling an empty std::function would throw, so an unset one counts as not confirmed.
    if (editHolidays && editHolidays(this))
        Redraw();
}

bool CCalendarFormat::OnKillActive()
{
    // This is a check and stores nothing in the record: the two change handlers have already put
    // valid numbers there.
    Exchange(true);
    const int year = sheetdlg::fieldInteger(m_strYear);
    const int month = sheetdlg::fieldInteger(m_strMonth);
    // The message spells out the same limits, so a change to kFirstYear or kLastYear needs its
    // text changed as well.
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12) {
        messageBox(QStringLiteral("年は2001～2037,月は1～12で指定してください。"), MB_OK | MB_ICONEXCLAMATION, this);
        // The user is put on the field at fault, the year first.
        FocusFieldAtFault(year < kFirstYear || year > kLastYear ? m_editYear : m_editMonth);
        return false;
    }
    return true;
}
