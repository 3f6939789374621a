/*
 * Lets the user edit holidays as lines of text, with the list widget as the only working copy.
 * OnInitDialog fills it from the numbered profile entries, OnAdd and OnDelete change just the
 * list, and OnOK writes it back and has the table rebuilt from the profile. A date is not parsed
 * again here once it is a line, so the text built in OnAdd is also the stored format.
 */
#include "props_parts/HolidayDialog.h"
#include "foundation/widgets/FoldingField.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/HolidayTable.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "sheets/dialogs/DialogSupport.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <string>

namespace {

// Lines the dialog reads from the profile at most: twelve full months and
// room for lines that the table skips.
constexpr int kMaxLines = 12 * HolidayTable::kMaxDaysPerMonth * 4;

// A field's whole number, 0 when it holds none (which no month or day takes).
int LeadingInt(const QString &text)
{
    return ReadInteger(text).value_or(0);
}

// Moves the number in the edit by delta within the spin button's range. An empty edit counts as 0,
// so a step up gives 1, and a step up from month 12 stays at 12. The limits are those set in
// OnInitDialog, which has to run before the first step.
void Step(QLineEdit *edit, const SpinButton *spin, int delta)
{
    int v = LeadingInt(edit->text());
    v = std::clamp(v + delta, spin->lower(), spin->upper());
    edit->setText(QString::number(v));
}

} // namespace

CHolidayDialog::CHolidayDialog(Profile &profile, HolidayTable &table, QWidget *parent)
    : ui::Dialog(parent), m_profile(profile), m_table(table)
{
    setWindowTitle(QStringLiteral("休日の設定"));
    auto *top = new QHBoxLayout(this);

    m_list = new QListWidget(this);
    ui::SetControlId(m_list, 1844);
    // Lines sort as text, which gives date order only because OnAdd pads month and day to two
    // places: " 9月" comes before "10月" since a space sorts before a digit.
    m_list->setSortingEnabled(true);
    m_list->setMinimumSize(220, 180);
    top->addWidget(m_list, 1);

    auto *right = new QVBoxLayout;
    top->addLayout(right);
    auto *add = new QPushButton(QStringLiteral("追加"), this);
    auto *del = new QPushButton(QStringLiteral("削除"), this);
    ui::SetControlId(add, 1002);
    ui::SetControlId(del, 1005);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    right->addLayout(buttons);

    auto *group = new QGroupBox(QStringLiteral("追加する休日"), this);
    auto *g = new QVBoxLayout(group);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("日付"), group));
    m_editMonth = new QLineEdit(group);
    m_editDay = new QLineEdit(group);
    SetNumberHints(m_editMonth, false);
    SetNumberHints(m_editDay, false);
    m_spinMonth = new SpinButton(group);
    m_spinDay = new SpinButton(group);
    ui::SetControlId(m_editMonth, 1004);
    ui::SetControlId(m_spinMonth, 1006);
    ui::SetControlId(m_editDay, 1003);
    ui::SetControlId(m_spinDay, 1845);
    for (QLineEdit *e : {m_editMonth, m_editDay})
        e->setFixedWidth(40);
    dateRow->addWidget(m_editMonth);
    dateRow->addWidget(m_spinMonth);
    dateRow->addWidget(new QLabel(QStringLiteral("月"), group));
    dateRow->addWidget(m_editDay);
    dateRow->addWidget(m_spinDay);
    dateRow->addWidget(new QLabel(QStringLiteral("日"), group));
    dateRow->addStretch();
    g->addLayout(dateRow);
    auto *commentRow = new QHBoxLayout;
    commentRow->addWidget(new QLabel(QStringLiteral("コメント"), group));
    m_editComment = new QLineEdit(group);
    ui::SetControlId(m_editComment, 1846);
    // This limit counts characters, not bytes: 40 full-width characters would take 80 bytes in
    // code page 932, so it cannot do the job alone.
    m_editComment->setMaxLength(kMaxComment);
    // The comment is kept as code page 932 bytes: the room is counted in
    // them, and what is typed, committed or pasted past it is refused whole
    // with why, never cut unseen.
    TakeCommitsWhole(m_editComment, {nullptr, {}, [] { return CommentTooLong(); }, LengthUnit::Cp932Bytes});
    commentRow->addWidget(m_editComment, 1);
    g->addLayout(commentRow);
    right->addWidget(group);
    right->addStretch();

    auto *box = new QDialogButtonBox(this);
    auto *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    auto *cancel = box->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    ui::SetControlId(ok, 1);
    ui::SetControlId(cancel, 2);
    ok->setDefault(true);
    right->addWidget(box);

    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(box, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    m_spinMonth->onStep = [this](int d) { StepMonth(d); };
    m_spinDay->onStep = [this](int d) { StepDay(d); };
}

CHolidayDialog::~CHolidayDialog() = default;

bool CHolidayDialog::OnInitDialog()
{
    m_spinMonth->setRange(1, 12);
    m_spinDay->setRange(1, 31);
    // Emptying the list first keeps a repeated initialisation from showing each line twice.
    m_list->clear();
    // The stored count is capped so that a wrong number in the profile cannot make the loop run
    // on; a negative count reads nothing.
    const int count = std::min(m_profile.GetProfileInt("Holiday", "Count", 0), kMaxLines);
    for (int i = 0; i < count; ++i) {
        // Entries are numbered from 0. An absent or empty one is skipped without ending the loop,
        // so a gap does not hide the lines after it.
        const std::string text = m_profile.GetProfileString("Holiday", "Table " + std::to_string(i), "");
        if (!text.empty())
            m_list->addItem(codepage::toUnicode(text));
    }
    return true;
}

void CHolidayDialog::StepMonth(int delta)
{
    Step(m_editMonth, m_spinMonth, delta);
}

void CHolidayDialog::StepDay(int delta)
{
    Step(m_editDay, m_spinDay, delta);
}

// Checks month, day and comment in that order and stops at the first that fails, leaving the edits
// as typed. Only the list changes; the profile waits for OnOK. A date that is already listed gets
// a further line.
void CHolidayDialog::OnAdd()
{
    // An empty or unreadable field arrives as 0 and is refused by the range checks below, so it
    // needs no check of its own.
    const int month = LeadingInt(m_editMonth->text());
    const int day = LeadingInt(m_editDay->text());
    if (month < 1 || month > 12) {
        messageBox(QStringLiteral("月の指定は１～１２です。"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    if (day < 1 || day > 31) {
        messageBox(QStringLiteral("日の指定は１～３１です。"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    // The profile keeps code page 932 text: a comment it cannot hold is
    // refused rather than stored mangled.
    const QString comment = m_editComment->text();
    const std::optional<std::string> bytes = codepage::fromUnicode(comment);
    if (!bytes) {
        messageBox(QStringLiteral("コメントに使えない文字が含まれています。"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    // A comment is added whole or not at all.
    if (bytes->size() > size_t(kMaxComment)) {
        // Twenty full-width characters make exactly 40 bytes and pass; twenty-one make 42 and end
        // up here.
        messageBox(CommentTooLong(), MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_editComment);
        return;
    }
    // Month 5 and day 3 give " 5月 3日", a tab and the comment. With an empty comment the line still
    // ends in the tab.
    m_list->addItem(QString::asprintf("%2d", month) + QStringLiteral("月") + QString::asprintf("%2d", day) +
                    QStringLiteral("日\t") + comment);
}

QString CHolidayDialog::CommentTooLong()
{
    // The same room is told in both widths, 40 half-width or 20 full-width characters, as a
    // full-width one takes two bytes.
    return QString::asprintf("コメントは半角%d文字（全角%d文字）以内で入力して下さい。", kMaxComment, kMaxComment / 2);
}

void CHolidayDialog::OnDelete()
{
    // The current row can outlast the selection, so the item must also be selected; otherwise the
    // button would remove a line that is not highlighted.
    const int row = m_list->currentRow();
    if (row >= 0 && m_list->currentItem() && m_list->currentItem()->isSelected())
        delete m_list->takeItem(row);
}

void CHolidayDialog::OnOK()
{
    const int count = m_list->count();
    // Entries are renumbered from 0 in list order. After deletions, older entries with higher
    // numbers may remain in the profile, but the smaller count keeps OnInitDialog from reading
    // them.
    m_profile.WriteProfileInt("Holiday", "Count", count);
    for (int i = 0; i < count; ++i)
        m_profile.WriteProfileString("Holiday", "Table " + std::to_string(i),
                                     codepage::fromUnicodeLossy(m_list->item(i)->text()));
    // The table is loaded from the profile, not from the list, so this has to follow the writes
    // above.
    LoadHolidayTable(m_table, m_profile);
    EndDialog(1);
}
