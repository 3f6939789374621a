/*
 * Shows and edits a date part's base date, time, format, offset and update method. Each value
 * lives in up to three places: the control, a bound member and the record. Exchange moves values
 * between controls and members, while the base date is carried by the calendar and the m_strYear,
 * m_strMonth and m_strDay strings. CheckAndStore reads the controls, checks the members and writes
 * the record once everything has passed. User changes to the date, time, format or offset lead to
 * UpdateSheetPreview, which stores silently and builds the text from the record. m_loading must be
 * set while controls are filled, so that their signals do not start that path.
 */
#include "props_parts/DatePage.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/widgets/StateBitmapButton.h"
#include "parts/AppServices.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "props_parts/InputYearDlg.h"
#include "props_parts/SpinBuddy.h"
#include "sheets/dialogs/DialogSupport.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

// Frame 1470: the calendar paints here, and while it has the focus the
// arrow keys move its selection (the page takes them itself; nothing else
// needs to watch the keyboard).
class CalendarFrame : public QFrame
{
public:
    // Keeps a reference to the page, because painting, clicks and keys all go through the page's
    // calendar and handlers. The page must therefore exist for as long as the frame receives
    // events.
    explicit CalendarFrame(CDatePage &page, QWidget *parent) : QFrame(parent), m_page(page)
    {
        // StrongFocus accepts the focus by Tab as well as by a click, and the frame needs the
        // focus to receive key presses.
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(200, 170);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The rectangle is refreshed on each paint, so a resized frame draws the calendar at its
        // new size without a resize handler.
        m_page.m_calendar.m_rcOuter = rect();
        m_page.m_calendar.Draw(p);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_page.OnCalendarClick(event->position().toPoint());
        QFrame::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Translates Qt key codes into the codes the calendar's OnArrowKey takes.
        static const struct {
            int qt, vk;
        } keys[] = {{Qt::Key_Left, CCalender::VK_LEFT},
                    {Qt::Key_Up, CCalender::VK_UP},
                    {Qt::Key_Right, CCalender::VK_RIGHT},
                    {Qt::Key_Down, CCalender::VK_DOWN}};
        for (const auto &k : keys)
            if (event->key() == k.qt) {
                // The result is not looked at: an arrow key ends here even when the calendar does
                // not move. Other keys go on to QFrame.
                m_page.OnCalendarKey(k.vk);
                return;
            }
        QFrame::keyPressEvent(event);
    }

private:
    CDatePage &m_page;
};

namespace {

// The kOffset arrays run in parallel: index 0 is years, 1 months, 2 days, 3 hours and 4 minutes.
// An entry moved in one must move in all of them, and in the text arrays built in Exchange,
// OnInitDialog and CheckAndStore.
constexpr int kOffsetIds[5] = {2147, 2139, 2138, 2142, 2146};
constexpr int kOffsetSpinIds[5] = {1005, 1006, 1845, 2149, 2150};
constexpr int kOffsetUnitIds[5] = {2144, 2140, 2141, 2143, 2034};
constexpr int kOffsetMax[5] = {20, 99, 999, 999, 59};
constexpr const char *kOffsetRange[5] = {
    "加算年数は 0 ～ 20 までの間で指定して下さい。", "加算月数は 0 ～ 99 までの間で指定して下さい。",
    "加算日数は 0 ～ 999 までの間で指定して下さい。", "時は 0 ～ 999 までの間で指定して下さい。",
    "分は 0 ～ 59 までの間で指定して下さい。"};
constexpr const char *kHourRange = "時は 0 ～ 23 までの間で指定して下さい。";
constexpr const char *kMinuteRange = "分は 0 ～ 59 までの間で指定して下さい。";
constexpr const char *kOffsetUnits[5] = {"年後", "ヶ月後", "日後", "時間", "分後"};
constexpr DATEPARAM::Field kOffsetFields[5] = {DATEPARAM::AddYears, DATEPARAM::AddMonths, DATEPARAM::AddDays,
                                               DATEPARAM::AddHours, DATEPARAM::AddMinutes};
// Offset kind of each radio, in the order shown.
constexpr int kOffsetRadioIds[5] = {2134, 2145, 2135, 2136, 2137};
// The position in this array is the value kept in m_nUpdate and in the record's Update field.
constexpr int kUpdateRadioIds[4] = {1581, 1582, 1583, 1584};

// Numbers as the page reads them: leading blanks skipped, digits up to the
// first other character, so an empty text is 0.
int Number(const QString &text)
{
    return sheetdlg::fieldInteger(text);
}

// The offset kind whose edit (or edits) an offset index belongs to.
int KindOfOffset(int index)
{
    // Indexes 0, 1 and 2 give kinds 1, 2 and 3, while hours (3) and minutes (4) both give kind 4.
    // No index gives kind 0, so that kind has no fields to enable or check.
    return index < 3 ? index + 1 : 4;
}

} // namespace

// Copies the record, so edits stay inside the page until the caller reads Record(). The sheet is
// only referenced and must outlive the page. Controls are created and connected here but get their
// values in OnInitDialog.
CDatePage::CDatePage(const DATEPARAM &record, DatePreviewSink &sheet, QWidget *parent)
    : ui::PropertyPage(QStringLiteral(" 日付 "), parent), m_record(record), m_sheet(sheet)
{
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    top->addLayout(left);
    m_frame = new CalendarFrame(*this, this);
    ui::SetControlId(m_frame, 1470);
    left->addWidget(m_frame);
    auto *nav = new QHBoxLayout;
    m_btnPrev = new CStateBitmapButton(this);
    m_btnNext = new CStateBitmapButton(this);
    ui::SetControlId(m_btnPrev, 1474);
    ui::SetControlId(m_btnNext, 1475);
    m_btnPrev->AddStateBitmap(465);
    m_btnNext->AddStateBitmap(466);
    m_btnPrev->setToolTip(QStringLiteral("<- 前月"));
    m_btnNext->setToolTip(QStringLiteral("次月 ->"));
    auto *pick = new QPushButton(QStringLiteral("年月指定"), this);
    ui::SetControlId(pick, 1535);
    nav->addWidget(m_btnPrev);
    nav->addWidget(pick);
    nav->addWidget(m_btnNext);
    left->addLayout(nav);

    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel(QStringLiteral("時刻(&T)"), this));
    m_editHour = new QLineEdit(this);
    m_editMinute = new QLineEdit(this);
    ui::SetControlId(m_editHour, 1283);
    ui::SetControlId(m_editMinute, 1285);
    SetNumberHints(m_editHour, false);
    SetNumberHints(m_editMinute, false);
    // Spin 0 belongs to the hour, 1 to the minute and 2 to 6 to the five offsets, which is why
    // offset i uses m_spins[2 + i] throughout.
    for (int i = 0; i < 7; ++i)
        m_spins[i] = new SpinButton(this);
    ui::SetControlId(m_spins[0], 1284);
    ui::SetControlId(m_spins[1], 1286);
    // No length limit: a box that stopped taking keys at two digits made
    // "215" typed 21 and took it. Every digit is kept and a number out of
    // range refused at OK.
    for (QLineEdit *e : {m_editHour, m_editMinute})
        e->setFixedWidth(32);
    timeRow->addWidget(m_editHour);
    timeRow->addWidget(m_spins[0]);
    timeRow->addWidget(new QLabel(QStringLiteral("時"), this));
    timeRow->addWidget(m_editMinute);
    timeRow->addWidget(m_spins[1]);
    timeRow->addWidget(new QLabel(QStringLiteral("分"), this));
    auto *now = new QPushButton(QStringLiteral("現在日時"), this);
    ui::SetControlId(now, 1536);
    timeRow->addWidget(now);
    timeRow->addStretch();
    left->addLayout(timeRow);

    auto *right = new QVBoxLayout;
    top->addLayout(right, 1);
    m_listFormat = new QListWidget(this);
    ui::SetControlId(m_listFormat, 1279);
    m_listFormat->setMinimumWidth(220);
    right->addWidget(m_listFormat, 1);

    auto *offsets = new QGroupBox(QStringLiteral("日時加算(&A)"), this);
    auto *og = new QGridLayout(offsets);
    static const char *radioTexts[5] = {"加算しない", "年数指定", "月数指定", "日数指定", "時間指定"};
    for (int k = 0; k < 5; ++k) {
        m_radioOffset[k] = new QRadioButton(QString::fromUtf8(radioTexts[k]), offsets);
        ui::SetControlId(m_radioOffset[k], unsigned(kOffsetRadioIds[k]));
        og->addWidget(m_radioOffset[k], k, 0);
    }
    for (int i = 0; i < 5; ++i) {
        m_editOffset[i] = new QLineEdit(offsets);
        ui::SetControlId(m_editOffset[i], unsigned(kOffsetIds[i]));
        SetNumberHints(m_editOffset[i], true);
        m_editOffset[i]->setFixedWidth(40);
        // The spins were created as children of the page, so the offset ones are moved into the
        // group box that lays them out.
        m_spins[2 + i]->setParent(offsets);
        ui::SetControlId(m_spins[2 + i], unsigned(kOffsetSpinIds[i]));
        m_offsetUnits[i] = new QLabel(QString::fromUtf8(kOffsetUnits[i]), offsets);
        ui::SetControlId(m_offsetUnits[i], unsigned(kOffsetUnitIds[i]));
        // Hours and minutes share the last radio's row.
        const int row = i < 4 ? i + 1 : 4;
        // Hours take columns 1 to 3 of row 4 for edit, spin and unit, so minutes start at column 4
        // of the same row.
        const int col = i < 4 ? 1 : 4;
        og->addWidget(m_editOffset[i], row, col);
        og->addWidget(m_spins[2 + i], row, col + 1);
        og->addWidget(m_offsetUnits[i], row, col + 2);
    }
    right->addWidget(offsets);

    auto *update = new QGroupBox(QStringLiteral("更新方法(&K)"), this);
    auto *ug = new QVBoxLayout(update);
    static const char *updateTexts[4] = {"更新しない", "ファイルを開いた時に更新する", "保存する時に更新する",
                                         "印刷する時に更新する"};
    for (int m = 0; m < 4; ++m) {
        m_radioUpdate[m] = new QRadioButton(QString::fromUtf8(updateTexts[m]), update);
        ui::SetControlId(m_radioUpdate[m], unsigned(kUpdateRadioIds[m]));
        ug->addWidget(m_radioUpdate[m]);
    }
    right->addWidget(update);

    // The calendar is not a widget and cannot repaint itself, so it asks for a repaint through
    // this callback.
    m_calendar.invalidate = [this](const QRect &r) { m_frame->update(r); };
    m_calendar.holidays = AppServices::Get().GetHolidayTable();

    // Up-downs write their buddy's whole number.
    QLineEdit *buddies[7] = {m_editHour, m_editMinute, m_editOffset[0], m_editOffset[1],
                             m_editOffset[2], m_editOffset[3], m_editOffset[4]};
    // The order of buddies has to match m_spins, or a spin would step another field's number.
    for (int i = 0; i < 7; ++i)
        AttachSpinBuddy(m_spins[i], buddies[i]);

    connect(m_btnPrev, &QPushButton::clicked, this, [this] { OnPrevMonth(); });
    connect(m_btnNext, &QPushButton::clicked, this, [this] { OnNextMonth(); });
    connect(pick, &QPushButton::clicked, this, [this] { OnInputYear(); });
    connect(now, &QPushButton::clicked, this, [this] { OnNow(); });
    // This signal and textChanged also fire when code changes the control, which is what m_loading
    // guards against.
    connect(m_listFormat, &QListWidget::currentRowChanged, this, [this] { UpdateSheetPreview(); });
    for (QLineEdit *e : buddies)
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateSheetPreview(); });
    // Uses clicked, not toggled, because clicked is not emitted by setChecked. Exchange(false) can
    // then select a radio without running OnOffsetKind.
    for (int k = 0; k < 5; ++k)
        connect(m_radioOffset[k], &QRadioButton::clicked, this, [this, k] { OnOffsetKind(k); });
}

CDatePage::~CDatePage() = default;

// Moves everything except the base date, which has no edit of its own. The members keep raw text,
// so an invalid entry survives the trip and is judged later by CheckAndStore.
void CDatePage::Exchange(bool save)
{
    if (save) {
        m_nFormat = m_listFormat->currentRow();
        m_strHour = m_editHour->text();
        m_strMinute = m_editMinute->text();
        // With no radio checked the member keeps its former value; the same holds for the offset
        // kind below.
        for (int m = 0; m < 4; ++m)
            if (m_radioUpdate[m]->isChecked())
                m_nUpdate = m;
        for (int k = 0; k < 5; ++k)
            if (m_radioOffset[k]->isChecked())
                m_nOffsetKind = k;
        QString *texts[5] = {&m_strAddYears, &m_strAddMonths, &m_strAddDays, &m_strAddHours, &m_strAddMinutes};
        for (int i = 0; i < 5; ++i)
            *texts[i] = m_editOffset[i]->text();
        return;
    }
    // Without the flag, the first setText would reach UpdateSheetPreview, whose Exchange(true)
    // would read half-filled controls back over the members. The former state is restored instead
    // of cleared because OnInitDialog calls this with loading already on.
    const bool wasLoading = m_loading;
    m_loading = true;
    m_listFormat->setCurrentRow(m_nFormat);
    m_editHour->setText(m_strHour);
    m_editMinute->setText(m_strMinute);
    // A value outside 0 to 3 selects nothing, since it would index past the array.
    if (m_nUpdate >= 0 && m_nUpdate < 4)
        m_radioUpdate[m_nUpdate]->setChecked(true);
    if (m_nOffsetKind >= 0 && m_nOffsetKind < 5)
        m_radioOffset[m_nOffsetKind]->setChecked(true);
    const QString texts[5] = {m_strAddYears, m_strAddMonths, m_strAddDays, m_strAddHours, m_strAddMinutes};
    for (int i = 0; i < 5; ++i)
        m_editOffset[i]->setText(texts[i]);
    m_loading = wasLoading;
}

// Fills members and controls from the record. A negative Format leaves the page on the current
// date and time with the default format, update and offset kind; otherwise these come from the
// record.
bool CDatePage::OnInitDialog()
{
    m_loading = true;
    DateTime base = CDateEdit::Now();
    if (m_record[DATEPARAM::Format] >= 0) {
        m_nFormat = m_record[DATEPARAM::Format];
        // The record counts years from 1900 but months from 1, so a stored Year of 124 with Month
        // 3 is March 2024.
        base = CDateEdit::Make(m_record[DATEPARAM::Year] + 1900, m_record[DATEPARAM::Month], m_record[DATEPARAM::Day],
                               m_record[DATEPARAM::Hour], m_record[DATEPARAM::Minute]);
        m_nUpdate = m_record[DATEPARAM::Update];
        m_nOffsetKind = m_record[DATEPARAM::OffsetKind];
    }
    // A date the calendar cannot show leaves it on today.
    m_calendar.SetDate(m_record[DATEPARAM::Day], m_record[DATEPARAM::Month], m_record[DATEPARAM::Year] + 1900);
    // DateTime counts years from 1900 and months from 0, so a tm_mon of 2 becomes "3".
    m_strYear = QString::number(base.tm_year + 1900);
    m_strMonth = QString::number(base.tm_mon + 1);
    m_strDay = QString::number(base.tm_mday);
    m_strHour = QString::number(base.tm_hour);
    m_strMinute = QString::number(base.tm_min);
    QString *texts[5] = {&m_strAddYears, &m_strAddMonths, &m_strAddDays, &m_strAddHours, &m_strAddMinutes};
    for (int i = 0; i < 5; ++i)
        *texts[i] = QString::number(m_record[kOffsetFields[i]]);

    // The spins are given the same limits that CheckAndStore enforces, since typed text can still
    // go beyond them.
    m_spins[0]->setRange(0, 23);
    m_spins[0]->setPos(base.tm_hour);
    m_spins[1]->setRange(0, 59);
    m_spins[1]->setPos(base.tm_min);
    for (int i = 0; i < 5; ++i) {
        m_spins[2 + i]->setRange(0, kOffsetMax[i]);
        m_spins[2 + i]->setPos(m_record[kOffsetFields[i]]);
    }

    m_listFormat->clear();
    // The row number in the list is the format number stored in the record. The loop therefore
    // stops at the first empty text: skipping it would shift every later row away from its format.
    for (int f = 0; f < CDateEdit::kFormatCount; ++f) {
        const std::string text = CDateEdit::FormatDate(base, f);
        if (text.empty())
            break;
        m_listFormat->addItem(codepage::toUnicode(text));
    }
    EnableOffsetControls();
    // Comes after the list is filled, because setCurrentRow needs the row to exist.
    Exchange(false);
    m_loading = false;
    // The sheet's preview shows the part's date from the start.
    const std::string text = BuildDateText();
    // The sheet is called directly because UpdateSheetPreview does nothing while the page is
    // hidden and would otherwise mark the page as modified.
    if (!text.empty()) {
        m_sheet.SetPreviewText(text);
        m_sheet.UpdatePreview();
    }
    return true;
}

bool CDatePage::OnSetActive()
{
    Exchange(false);
    return true;
}

// CheckAndStore shows the message itself, so a false result means the user has already been told
// which value was refused.
bool CDatePage::OnKillActive()
{
    Exchange(true);
    return CheckAndStore(true);
}

bool CDatePage::OnApply()
{
    SetModified(false);
    OnOK();
    return true;
}

// Checks run in the order date, time, offset and stop at the first failure. The record is written
// only after the last check, so a failed call leaves it as it was.
bool CDatePage::CheckAndStore(bool withMessages)
{
    // Before the page is filled its controls are blank, and reading them would overwrite the
    // members with empty texts and format -1. The list count covers the call made from
    // OnInitDialog.
    if (IsInitialized() || m_listFormat->count() > 0)
        Exchange(true);
    // Returns false in every case, so a check can report and leave in one statement. The date
    // checks pass no widget because the date has no edit field to focus.
    auto fail = [&](const QString &message, QWidget *focus) {
        if (withMessages) {
            messageBox(message, MB_OK | MB_ICONEXCLAMATION, this);
            if (focus)
                FocusFieldAtFault(focus);
        }
        return false;
    };
    const int year = Number(m_strYear), month = Number(m_strMonth), day = Number(m_strDay);
    // The hour and minute fields are read whole: "2." or an emptied field
    // is refused, not taken as 0.
    const std::optional<int> typedHour = ReadInteger(m_strHour), typedMinute = ReadInteger(m_strMinute);
    const int hour = typedHour.value_or(-1), minute = typedMinute.value_or(-1);
    if (year < CCalender::kFirstYear || year > CCalender::kLastYear)
        return fail(QString::fromUtf8("年は %1 ～ %2 までの間で指定して下さい。")
                        .arg(CCalender::kFirstYear)
                        .arg(CCalender::kLastYear),
                    nullptr);
    if (month < 1 || month > 12)
        return fail(QStringLiteral("月は 1 ～ 12 までの間で指定して下さい。"), nullptr);
    // The number of days depends on a valid month and year, so both are checked first. February
    // 2023 gives 28, and day 29 is refused.
    const int days = CDateEdit::DaysInMonth(month, year);
    if (day < 1 || day > days)
        return fail(QString::fromUtf8("日は 1 ～ %1 までの間で指定して下さい。").arg(days), nullptr);
    // One unsigned comparison covers both ends: an unreadable field became -1, which converts to a
    // huge value and fails just as 24 does.
    if (unsigned(hour) > 23)
        return fail(QString::fromUtf8(kHourRange), m_editHour);
    if (unsigned(minute) > 59)
        return fail(QString::fromUtf8(kMinuteRange), m_editMinute);
    const QString texts[5] = {m_strAddYears, m_strAddMonths, m_strAddDays, m_strAddHours, m_strAddMinutes};
    int offsets[5] = {};
    // Only the fields of the chosen kind are checked; the others are stored as 0 whatever text
    // they hold. With kind 3 and "15" days the offsets become 0, 0, 15, 0, 0.
    for (int i = 0; i < 5; ++i) {
        if (KindOfOffset(i) != m_nOffsetKind)
            continue;
        // The whole field as one number: "2." or an emptied field is no
        // offset of 0 but a field to put right.
        const std::optional<int> typed = ReadInteger(texts[i]);
        if (!typed || unsigned(*typed) > unsigned(kOffsetMax[i]))
            return fail(QString::fromUtf8(kOffsetRange[i]), m_editOffset[i]);
        offsets[i] = *typed;
    }
    m_record.Set(DATEPARAM::Format, m_nFormat);
    // Back to the record's count from 1900: 2024 is stored as 124.
    m_record.Set(DATEPARAM::Year, year - 1900);
    m_record.Set(DATEPARAM::Month, month);
    m_record.Set(DATEPARAM::Day, day);
    m_record.Set(DATEPARAM::Hour, hour);
    m_record.Set(DATEPARAM::Minute, minute);
    m_record.Set(DATEPARAM::Update, m_nUpdate);
    m_record.Set(DATEPARAM::OffsetKind, m_nOffsetKind);
    for (int i = 0; i < 5; ++i)
        m_record.Set(kOffsetFields[i], offsets[i]);
    return true;
}

// Has a side effect: when the values pass, CheckAndStore has also updated m_record, which the text
// is then built from. The format is tested here because CheckAndStore lets -1, no row selected,
// through.
std::string CDatePage::BuildDateText()
{
    if (!CheckAndStore(false) || m_nFormat < 0)
        return {};
    // The part's own arithmetic: offsets count calendar days and months, so
    // the preview shows what the label will.
    return CLbDateParts::BuildText(m_record);
}

// Exchange does not carry the date, so it is copied here. Without this step CheckAndStore would go
// on storing the date from before the calendar moved.
void CDatePage::SetDateFromCalendar()
{
    Exchange(true);
    m_strYear = QString::number(m_calendar.Year());
    m_strMonth = QString::number(m_calendar.Month());
    m_strDay = QString::number(m_calendar.Day());
}

// When the values do not pass, the sheet keeps its last text but is still refreshed, and the page
// still counts as modified.
void CDatePage::UpdateSheetPreview()
{
    if (m_loading || !isVisible())
        return;
    const std::string text = BuildDateText();
    if (!text.empty())
        m_sheet.SetPreviewText(text);
    m_sheet.UpdatePreview();
    SetModified(true);
}

// Goes by m_nOffsetKind, not by the radios, so the member must be set first. Kind 4 enables hours
// and minutes together, and kind 0 disables all five rows.
void CDatePage::EnableOffsetControls()
{
    for (int i = 0; i < 5; ++i) {
        const bool on = KindOfOffset(i) == m_nOffsetKind;
        m_editOffset[i]->setEnabled(on);
        m_spins[2 + i]->setEnabled(on);
        m_offsetUnits[i]->setEnabled(on);
    }
}

void CDatePage::OnOffsetKind(int kind)
{
    // Set directly because UpdateSheetPreview may return before it reads the radios, and
    // EnableOffsetControls relies on the new kind.
    m_nOffsetKind = kind;
    UpdateSheetPreview();
    EnableOffsetControls();
}

void CDatePage::OnCalendarClick(const QPoint &point)
{
    if (!m_calendar.OnLButtonDown(point))
        return;
    SetDateFromCalendar();
    // Gives the frame the focus so that the arrow keys carry on from the day just clicked.
    m_frame->setFocus();
    UpdateSheetPreview();
}

// Returns false, with date and preview untouched, when the calendar does not take the key.
bool CDatePage::OnCalendarKey(int virtualKey)
{
    if (!m_calendar.OnArrowKey(virtualKey))
        return false;
    SetDateFromCalendar();
    UpdateSheetPreview();
    return true;
}

// Expects the calendar to be on its new date already. The whole frame is repainted because a
// different month changes every row of days.
void CDatePage::AfterMonthChange()
{
    m_frame->update();
    SetDateFromCalendar();
    UpdateSheetPreview();
}

// Handles a delta of -1 or 1 only, as the wrap moves the year by one: December 2024 plus 1 gives
// month 13, which becomes January 2025. At either end of the calendar's years the step is dropped.
void CDatePage::StepMonth(int delta)
{
    if (!m_calendar.IsDrawn())
        return;
    int month = m_calendar.Month() + delta, year = m_calendar.Year();
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    if (year < CCalender::kFirstYear || year > CCalender::kLastYear)
        return;
    // Keeps the day within the new month: stepping back from 31 March 2024 lands on 29 February.
    const int day = std::min(m_calendar.Day(), CDateEdit::DaysInMonth(month, year));
    if (m_calendar.SetDate(day, month, year))
        AfterMonthChange();
}

void CDatePage::OnPrevMonth()
{
    StepMonth(-1);
}

void CDatePage::OnNextMonth()
{
    StepMonth(1);
}

void CDatePage::OnInputYear()
{
    CInputYearDlg dlg(this);
    dlg.m_strYear = m_strYear;
    dlg.m_strMonth = m_strMonth;
    // A handler set in runYearDialog replaces the modal dialog and must return the same result
    // codes; 1 means OK.
    const int result = runYearDialog ? runYearDialog(dlg) : dlg.DoModal();
    if (result != 1)
        return;
    m_strYear = dlg.m_strYear;
    m_strMonth = dlg.m_strMonth;
    const int year = Number(m_strYear), month = Number(m_strMonth);
    if (year < CCalender::kFirstYear || year > CCalender::kLastYear || month < 1 || month > 12)
        return;
    // The day is limited to the chosen month, so the 31st becomes the 30th in April.
    // AfterMonthChange then rewrites the year and month strings from the calendar.
    m_calendar.SetDate(std::min(m_calendar.Day(), CDateEdit::DaysInMonth(month, year)), month, year);
    AfterMonthChange();
}

void CDatePage::OnNow()
{
    const DateTime now = CDateEdit::Now();
    if (!m_calendar.SetDate(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900))
        return;
    m_strYear = QString::number(now.tm_year + 1900);
    m_strMonth = QString::number(now.tm_mon + 1);
    m_strDay = QString::number(now.tm_mday);
    // Reads the controls before the new time is set. Done afterwards, it would overwrite the
    // current hour and minute with the old ones still in the edits.
    Exchange(true);
    m_strHour = QString::number(now.tm_hour);
    m_strMinute = QString::number(now.tm_min);
    // Shows the new time with m_loading on, so the two edits start no previews of their own and
    // AfterMonthChange makes a single one.
    Exchange(false);
    AfterMonthChange();
}

// Lets the text sheet create the page through the FontSheetDatePage interface alone. The page is
// made without a parent and belongs to the returned unique_ptr.
DatePageMaker MakeDatePageMaker()
{
    return [](const DATEPARAM &record, DatePreviewSink &sheet) -> std::unique_ptr<FontSheetDatePage> {
        return std::make_unique<CDatePage>(record, sheet);
    };
}
