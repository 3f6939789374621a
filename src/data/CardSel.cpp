/*
 * Narrows the shown merge records to those that meet one condition, or two joined by "and" or
 * "or". The choices live in m_cond, m_nJoin and m_bMatchCase: DoDataExchange(true) reads the
 * controls into them and DoDataExchange(false) writes them back. UpdateControls and Keeps look at
 * these members and not at the controls, so an exchange has to come first. OnOK checks the typed
 * texts, exchanges, and hands over to Execute, which filters a copy of the record list and
 * replaces the document's list only when a record drops out.
 */
#include "data/CardSel.h"

#include "data/DataText.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Compares the bytes as given; Keeps folds both sides beforehand when case does not matter. A
// value outside the six operators passes nothing.
bool Passes(int op, std::string_view cell, std::string_view text)
{
    switch (op) {
    case CCardSel::kContains:
        return datatext::Find(cell, text) != std::string_view::npos;
    case CCardSel::kNotContains:
        return datatext::Find(cell, text) == std::string_view::npos;
    case CCardSel::kEquals:
        return cell == text;
    case CCardSel::kNotEquals:
        return cell != text;
    case CCardSel::kStartsWith:
        return datatext::Find(cell, text) == 0;
    case CCardSel::kEndsWith:
        // The size test comes first, as the subtraction would wrap for a text longer than the
        // cell. Equal bytes at the end do not suffice: with a cell of 6 bytes and a text of 2,
        // Find starting at 4 must report 4 as well.
        return text.size() <= cell.size() && cell.substr(cell.size() - text.size()) == text &&
               datatext::Find(cell, text, cell.size() - text.size()) == cell.size() - text.size();
    }
    return false;
}

} // namespace

CCardSel::CCardSel(CVeskDoc &doc, QWidget *parent) : ui::Dialog(parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("抽出"));
    ui::SetControlId(this, 531);
    static const unsigned kIds[2][5] = {{1797, 1799, 1800, 1812, 1803}, {1798, 1801, 1802, 1805, 1804}};
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < 2; ++i) {
        m_comboKind[size_t(i)] = ui::WithControlId(new QComboBox, kIds[i][0]);
        m_comboKind[size_t(i)]->addItems({QStringLiteral("文字列で"), QStringLiteral("マークで"), QStringLiteral("入力有無で")});
        m_comboColumn[size_t(i)] = ui::WithControlId(new QComboBox, kIds[i][1]);
        m_comboColumn[size_t(i)]->setMinimumWidth(180);
        m_comboPresence[size_t(i)] = ui::WithControlId(new QComboBox, kIds[i][2]);
        m_comboPresence[size_t(i)]->addItems({QStringLiteral("入力済み"), QStringLiteral("未入力")});
        m_comboOperator[size_t(i)] = ui::WithControlId(new QComboBox, kIds[i][3]);
        m_comboOperator[size_t(i)]->addItems({QStringLiteral("を含む"), QStringLiteral("を含まない"),
                                              QStringLiteral("と一致する"), QStringLiteral("と一致しない"),
                                              QStringLiteral("で始まる"), QStringLiteral("で終わる")});
        m_editText[size_t(i)] = ui::WithControlId(new QLineEdit, kIds[i][4]);
        m_editText[size_t(i)]->setMinimumWidth(160);
        auto *box = new QGroupBox(i == 0 ? QStringLiteral("条件1") : QStringLiteral("条件2"));
        auto *row = new QHBoxLayout(box);
        row->addWidget(m_comboKind[size_t(i)]);
        row->addWidget(m_comboColumn[size_t(i)]);
        row->addWidget(m_editText[size_t(i)]);
        row->addWidget(m_comboPresence[size_t(i)]);
        row->addWidget(m_comboOperator[size_t(i)]);
        row->addStretch();
        layout->addWidget(box);
        // Connected after the kind combo has its entries: the first entry added changes the
        // current index, and OnKindChange would then read controls that are not created yet.
        connect(m_comboKind[size_t(i)], &QComboBox::currentIndexChanged, this, [this, i] { OnKindChange(i); });
        connect(m_comboColumn[size_t(i)], &QComboBox::currentIndexChanged, this, [this, i] { OnColumnChange(i); });
        if (i == 0) {
            auto *joins = new QHBoxLayout;
            static const char *kJoins[3] = {"条件2なし", "かつ", "または"};
            for (int j = 0; j < 3; ++j) {
                m_radioJoin[size_t(j)] = ui::WithControlId(new QRadioButton(QString::fromUtf8(kJoins[j])), 1806u + unsigned(j));
                joins->addWidget(m_radioJoin[size_t(j)]);
                connect(m_radioJoin[size_t(j)], &QRadioButton::toggled, this, [this](bool on) {
                    if (on) {
                        DoDataExchange(true);
                        UpdateControls();
                    }
                });
            }
            joins->addStretch();
            layout->addLayout(joins);
        }
    }
    m_checkCase = ui::WithControlId(new QCheckBox(QStringLiteral("大/小文字を区別する(&S)")), 1796);
    layout->addWidget(m_checkCase);
    auto *buttons = new QDialogButtonBox;
    QPushButton *run = buttons->addButton(QStringLiteral("実行"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    ui::SetControlId(run, 1);
    ui::SetControlId(cancel, 2);
    run->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    layout->addWidget(buttons);
}

// What entry n means depends on the kind: for marks 0 is checked and 1 unchecked; otherwise 0 is
// all columns and n stands for column n - 1.
void CCardSel::FillColumnChoices(int i)
{
    QComboBox *combo = m_comboColumn[size_t(i)];
    // Refilling unblocked would run OnColumnChange, which reads the controls back into m_cond
    // while this list is half built.
    const QSignalBlocker block(combo);
    if (m_cond[size_t(i)].kind == kByMark) {
        combo->clear();
        combo->addItems({QStringLiteral("印刷チェックあり"), QStringLiteral("印刷チェックなし")});
    } else {
        const QString all = QStringLiteral("＜全項目＞");
        datatext::FillColumnCombo(combo, m_doc, &all);
    }
    combo->setCurrentIndex(std::clamp(m_cond[size_t(i)].column, 0, combo->count() - 1));
}

bool CCardSel::OnInitDialog()
{
    DoDataExchange(false);
    UpdateControls();
    return true;
}

void CCardSel::DoDataExchange(bool save)
{
    for (int i = 0; i < 2; ++i) {
        Condition &c = m_cond[size_t(i)];
        if (save) {
            c.kind = m_comboKind[size_t(i)]->currentIndex();
            c.column = std::max(0, m_comboColumn[size_t(i)]->currentIndex());
            c.presence = m_comboPresence[size_t(i)]->currentIndex();
            c.op = m_comboOperator[size_t(i)]->currentIndex();
            c.text = codepage::fromUnicodeLossy(m_editText[size_t(i)]->text());
        } else {
            // Without these, setting the kind would call OnKindChange, which resets presence and
            // operator and starts another exchange in the middle of this one.
            const QSignalBlocker b1(m_comboKind[size_t(i)]), b2(m_comboPresence[size_t(i)]),
                b3(m_comboOperator[size_t(i)]);
            m_comboKind[size_t(i)]->setCurrentIndex(c.kind);
            FillColumnChoices(i);
            m_comboPresence[size_t(i)]->setCurrentIndex(c.presence);
            m_comboOperator[size_t(i)]->setCurrentIndex(c.op);
            m_editText[size_t(i)]->setText(codepage::toUnicode(c.text));
        }
    }
    if (save) {
        for (int j = 0; j < 3; ++j)
            if (m_radioJoin[size_t(j)]->isChecked())
                m_nJoin = j;
        m_bMatchCase = m_checkCase->isChecked();
    } else {
        // Unblocked, the toggled handler would read the controls back before the check box is set
        // below, and m_bMatchCase would take the box's old state. m_nJoin must be 0 to 2, as it
        // indexes the buttons.
        const QSignalBlocker block(m_radioJoin[size_t(m_nJoin)]);
        m_radioJoin[size_t(m_nJoin)]->setChecked(true);
        m_checkCase->setChecked(m_bMatchCase);
    }
}

void CCardSel::UpdateControls()
{
    for (int i = 0; i < 2; ++i) {
        // The first condition stays visible; the second goes, group box included, when there is no
        // join. Marks show neither text, operator nor presence, as the column combo alone holds
        // their choice.
        const bool shown = i == 0 || m_nJoin != kNoSecond;
        const int kind = m_cond[size_t(i)].kind;
        m_comboKind[size_t(i)]->setVisible(shown);
        m_comboColumn[size_t(i)]->setVisible(shown);
        m_editText[size_t(i)]->setVisible(shown && kind == kByText);
        m_comboOperator[size_t(i)]->setVisible(shown && kind == kByText);
        m_comboPresence[size_t(i)]->setVisible(shown && kind == kByInput);
        m_comboColumn[size_t(i)]->parentWidget()->setVisible(shown);
    }
}

void CCardSel::OnKindChange(int i)
{
    // Everything is read first, so the reload below does not put older values over what the user
    // has entered in the other controls.
    DoDataExchange(true);
    Condition &c = m_cond[size_t(i)];
    c.presence = 0;
    c.op = kContains;
    if (c.kind == kByMark)
        c.column = 0;
    DoDataExchange(false);
    UpdateControls();
}

// A new column starts from "入力済み" again, for either condition alike.
void CCardSel::OnColumnChange(int i)
{
    DoDataExchange(true);
    m_cond[size_t(i)].presence = 0;
    // The presence is set on its own because a full reload would refill the column list in the
    // middle of its own change signal.
    const QSignalBlocker block(m_comboPresence[size_t(i)]);
    m_comboPresence[size_t(i)]->setCurrentIndex(0);
}

bool CCardSel::Keeps(const Condition &cond, const MERGERECORD &rec, int filled) const
{
    if (cond.kind == kByMark)
        return cond.column == 0 ? rec.check != 0 : rec.check == 0;
    // Column 0 searches up to filled, a higher number one cell: with filled 5, column 0 covers
    // cells 0 to 4 and column 3 covers just cell 2.
    int from = 0, to = filled;
    if (cond.column > 0) {
        from = cond.column - 1;
        to = cond.column;
    }
    // Reached with all columns chosen and none filled: there is nothing to test, and the record
    // stays.
    if (from >= to)
        return true;
    if (cond.kind == kByInput) {
        // One matching cell is enough: with all columns chosen, a record holding "A" and an empty
        // cell within the range passes for either presence.
        for (int c = from; c < to; ++c)
            if (rec.Cell(size_t(c)).empty() == (cond.presence == 1))
                return true;
        return false;
    }
    // The search text is folded once, the cells as they are reached. One passing cell keeps the
    // record, under the negative operators too.
    const std::string text = m_bMatchCase ? cond.text : datatext::FoldUpper(cond.text);
    for (int c = from; c < to; ++c) {
        const std::string_view cell = rec.Cell(size_t(c));
        if (m_bMatchCase ? Passes(cond.op, cell, text) : Passes(cond.op, datatext::FoldUpper(cell), text))
            return true;
    }
    return false;
}

int CCardSel::FilterRecords(std::vector<std::shared_ptr<MERGERECORD>> &list) const
{
    // Counted before the removal starts, so the records are all tested over the same width.
    const int filled = datatext::FilledColumns(list);
    const size_t before = list.size();
    // The predicate names what goes, hence the negations: with first true and second false, "and"
    // drops the record and "or" keeps it.
    std::erase_if(list, [&](const std::shared_ptr<MERGERECORD> &rec) {
        const bool first = Keeps(m_cond[0], *rec, filled);
        if (m_nJoin == kNoSecond)
            return !first;
        const bool second = Keeps(m_cond[1], *rec, filled);
        return m_nJoin == kAnd ? !(first && second) : !(first || second);
    });
    return int(before - list.size());
}

int CCardSel::Execute(const std::function<void()> &snapshot)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Filtered aside first: an extraction that removes nothing leaves the
    // table, and the undo history, as they were.
    std::vector<std::shared_ptr<MERGERECORD>> kept = m_doc.Records;
    const int removed = FilterRecords(kept);
    if (removed > 0) {
        // The snapshot before the table changes: an undo then gives back the
        // table as it was, not one with the all-records list filled and no
        // extraction.
        if (snapshot)
            snapshot();
        // A second extraction finds this list filled and leaves it, so it still holds the full
        // table: 100 records cut to 40 and then to 10 leave 100 here.
        if (!m_doc.IsExtracting() && m_doc.AllRecords.empty())
            m_doc.AllRecords = m_doc.Records;
        m_doc.Records = std::move(kept);
    }
    // Restored ahead of the message box below, which would otherwise wait for the user under the
    // busy cursor.
    QApplication::restoreOverrideCursor();
    if (removed > 0) {
        m_doc.Extracting |= 1;
        m_doc.UpdateAllViews(nullptr, 0, reinterpret_cast<void *>(intptr_t(-1)));
        m_doc.SetTitle(m_doc.GetTitle());
        return IDOK;
    }
    // The caller gets the same result as from a cancelled dialog, since the table has not changed.
    messageBox(QStringLiteral("すべてのﾃﾞｰﾀが該当しています。"), MB_OK | MB_ICONINFORMATION, this);
    return IDCANCEL;
}

void CCardSel::OnOK()
{
    // Tested before the exchange, whose lossy conversion would let a text with unencodable
    // characters through in altered form.
    for (QLineEdit *edit : m_editText)
        if (!codepage::canEncode(edit->text())) {
            messageBox(QStringLiteral("使用できない文字が含まれています。"), MB_OK | MB_ICONEXCLAMATION, this);
            edit->setFocus();
            return;
        }
    DoDataExchange(true);
    EndDialog(Execute(beforeChange));
}
