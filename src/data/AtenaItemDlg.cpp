/*
 * Pairs address items with text columns of the merge table and, on OK, writes the item names into
 * the document as column titles. Each of the two upper lists is mirrored by a vector of numbers in
 * the same order, and the rows of the pair list by four parallel vectors, so a step that takes or
 * inserts a line has to change both sides at the same position. OnInitDialog fills the lists and
 * comes first; Pair and OnUnpair then move entries across. The document stays untouched until
 * OnOK.
 */
#include "data/AtenaItemDlg.h"

#include "data/DataFrame.h"
#include "document/VeskDoc.h"
#include "foundation/StringHelpers.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kListViewWidth = 360; // the hidden 1704 of the resource

// Drops leading blanks only. A line of nothing but blanks gives an empty string, since at then
// equals the size, which substr accepts.
std::string Stripped(const std::string &line)
{
    size_t at = 0;
    while (at < line.size() && line[at] == ' ')
        ++at;
    return line.substr(at);
}

template <typename T> void EraseAt(std::vector<T> &v, size_t i)
{
    if (i < v.size())
        v.erase(v.begin() + std::ptrdiff_t(i));
}

// The line before which value goes into a list kept in ascending order.
size_t InsertionLine(const std::vector<int> &values, int value)
{
    return size_t(std::find_if(values.begin(), values.end(), [value](int v) { return v > value; }) - values.begin());
}

} // namespace

CAtenaItemDlg::CAtenaItemDlg(CVeskDoc &doc, QWidget *parent) : ui::Dialog(parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("宛名項目設定"));
    ui::SetControlId(this, 515);
    auto *top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("宛名入力のための項目に変更します"), this));
    auto *lists = new QGridLayout;
    m_listItems = new QListWidget(this);
    ui::SetControlId(m_listItems, 1696);
    m_listColumns = new QListWidget(this);
    ui::SetControlId(m_listColumns, 1698);
    auto *itemsLabel = new QLabel(QStringLiteral("宛名項目(&K)"), this);
    itemsLabel->setBuddy(m_listItems);
    auto *columnsLabel = new QLabel(QStringLiteral("流し込みﾃﾞｰﾀ項目(&N)"), this);
    columnsLabel->setBuddy(m_listColumns);
    lists->addWidget(itemsLabel, 0, 0);
    lists->addWidget(columnsLabel, 0, 1);
    lists->addWidget(m_listItems, 1, 0);
    lists->addWidget(m_listColumns, 1, 1);
    m_listItems->setMinimumSize(130, 170);
    m_listColumns->setMinimumSize(230, 170);
    top->addLayout(lists);

    auto *buttons = new QHBoxLayout;
    m_btnPair = new QPushButton(QStringLiteral("↓項目設定(&A)"), this);
    ui::SetControlId(m_btnPair, 1660);
    m_btnUnpair = new QPushButton(QStringLiteral("項目解除↑(&D)"), this);
    ui::SetControlId(m_btnUnpair, 1664);
    // Without this a focused button could become the dialog's default, and Return would press it
    // instead of OK.
    for (QPushButton *b : {m_btnPair, m_btnUnpair})
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_btnPair);
    buttons->addWidget(m_btnUnpair);
    buttons->addStretch();
    top->addLayout(buttons);

    auto *pairsLabel = new QLabel(QStringLiteral("設定された項目(&C)"), this);
    m_listPairs = new QTreeWidget(this);
    ui::SetControlId(m_listPairs, 1700);
    pairsLabel->setBuddy(m_listPairs);
    m_listPairs->setRootIsDecorated(false);
    m_listPairs->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listPairs->setMinimumSize(kListViewWidth + 4, 150);
    top->addWidget(pairsLabel);
    top->addWidget(m_listPairs);

    auto *box = new QDialogButtonBox(this);
    QPushButton *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = box->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    ui::SetControlId(ok, 1);
    ui::SetControlId(cancel, 2);
    ok->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    top->addWidget(box);

    connect(m_btnPair, &QPushButton::clicked, this, [this] { OnPair(); });
    connect(m_btnUnpair, &QPushButton::clicked, this, [this] { OnUnpair(); });
    connect(m_listItems, &QListWidget::itemSelectionChanged, this, [this] { SelectionFromLists(); });
    connect(m_listColumns, &QListWidget::itemSelectionChanged, this, [this] { SelectionFromLists(); });
    connect(m_listPairs, &QTreeWidget::itemPressed, this, [this] { SelectionFromPairs(); });
    connect(m_listPairs, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

bool CAtenaItemDlg::OnInitDialog()
{
    // Clearing and filling could otherwise send selection signals to the handlers while lists and
    // vectors are out of step.
    const QSignalBlocker b1(m_listItems), b2(m_listColumns), b3(m_listPairs);
    // Each run starts from nothing: pairs left by an earlier run or set by the caller are dropped
    // before the title match builds new ones.
    m_titles.clear();
    m_columns.clear();
    m_columnTexts.clear();
    m_items.clear();
    m_autoColumns.clear();
    m_itemsLeft.clear();
    m_columnsLeft.clear();
    m_listItems->clear();
    m_listColumns->clear();

    const auto &items = AddressItemTable();
    for (size_t i = 0; i < items.size(); ++i) {
        // The leading blank is part of the shown text and travels with it into m_titles until OnOK
        // removes it.
        m_listItems->addItem(codepage::toUnicode(" " + items[i].name));
        m_itemsLeft.push_back(int(i));
    }
    const MERGERECORD *first = m_doc.Records.empty() ? nullptr : m_doc.Records.front().get();
    for (int c = 0; c < merge::kColumns; ++c) {
        // Only columns of type 0 are offered, so a line number is not a column index: with types
        // 0, 1, 0 the second line stands for column 2. m_columnsLeft keeps that mapping.
        if (m_doc.ColumnTypes[size_t(c)] != 0)
            continue;
        std::string line;
        GetColumnName(c + 1, line, ":", m_doc.ColumnTitles[size_t(c)].c_str());
        line = " " + line;
        if (first) {
            line += ' ';
            line += first->Cell(size_t(c));
        }
        m_listColumns->addItem(codepage::toUnicode(line));
        m_columnsLeft.push_back(c);
    }

    m_listPairs->clear();
    m_listPairs->setColumnCount(2);
    m_listPairs->setHeaderLabels({QStringLiteral(" 宛名 "), QStringLiteral(" データ ")});
    m_listPairs->setColumnWidth(0, kListViewWidth / 2 - 1);
    m_listPairs->setColumnWidth(1, kListViewWidth / 2 - 1);

    // Columns that already carry an item's name are paired at once.
    for (size_t line = 0; line < m_columnsLeft.size();) {
        const std::string &title = m_doc.ColumnTitles[size_t(m_columnsLeft[line])];
        // The search covers the items still unpaired, so when two columns carry the same title the
        // first takes the item and the second stays in the column list.
        int itemLine = -1;
        for (int i = 0; i < m_listItems->count() && itemLine < 0; ++i)
            if (items[size_t(m_itemsLeft[size_t(i)])].name == title)
                itemLine = i;
        if (itemLine < 0) {
            ++line;
            continue;
        }
        m_autoColumns.push_back(m_columnsLeft[line]);
        Pair(itemLine, int(line));
    }
    UpdateButtons();
    return true;
}

// Both lines must be valid; the callers see to that. Texts and numbers are read before their lines
// go, as later entries move up. The new row and the four pair vectors grow at the end, which keeps
// row n and entry n the same pair. The buttons are left to the caller.
void CAtenaItemDlg::Pair(int itemLine, int columnLine)
{
    const QSignalBlocker b1(m_listItems), b2(m_listColumns);
    const std::string itemText = codepage::fromUnicodeLossy(m_listItems->item(itemLine)->text());
    const std::string columnText = codepage::fromUnicodeLossy(m_listColumns->item(columnLine)->text());
    delete m_listItems->takeItem(itemLine);
    delete m_listColumns->takeItem(columnLine);
    const int item = m_itemsLeft[size_t(itemLine)];
    const int column = m_columnsLeft[size_t(columnLine)];
    EraseAt(m_itemsLeft, size_t(itemLine));
    EraseAt(m_columnsLeft, size_t(columnLine));
    auto *row = new QTreeWidgetItem(m_listPairs);
    row->setText(0, codepage::toUnicode(itemText));
    row->setText(1, codepage::toUnicode(columnText));
    m_titles.push_back(itemText);
    m_columnTexts.push_back(columnText);
    m_items.push_back(item);
    m_columns.push_back(column);
}

void CAtenaItemDlg::OnPair()
{
    const int itemLine = m_listItems->currentRow(), columnLine = m_listColumns->currentRow();
    // The current row survives clearSelection, so a line can be current without being selected;
    // such a leftover must not be paired.
    if (itemLine < 0 || columnLine < 0 || !m_listItems->item(itemLine)->isSelected() ||
        !m_listColumns->item(columnLine)->isSelected())
        return;
    Pair(itemLine, columnLine);
    UpdateButtons();
}

void CAtenaItemDlg::OnUnpair()
{
    QTreeWidgetItem *row = m_listPairs->currentItem();
    if (!row || !row->isSelected())
        return;
    const size_t pair = size_t(m_listPairs->indexOfTopLevelItem(row));
    // An index of -1 turns into the largest size_t, so this test also refuses a row that is not
    // found.
    if (pair >= m_titles.size())
        return;
    const QSignalBlocker b1(m_listItems), b2(m_listColumns), b3(m_listPairs);
    delete m_listPairs->takeTopLevelItem(int(pair));
    const size_t itemLine = InsertionLine(m_itemsLeft, m_items[pair]);
    m_listItems->insertItem(int(itemLine), codepage::toUnicode(m_titles[pair]));
    m_itemsLeft.insert(m_itemsLeft.begin() + std::ptrdiff_t(itemLine), m_items[pair]);
    const size_t columnLine = InsertionLine(m_columnsLeft, m_columns[pair]);
    m_listColumns->insertItem(int(columnLine), codepage::toUnicode(m_columnTexts[pair]));
    m_columnsLeft.insert(m_columnsLeft.begin() + std::ptrdiff_t(columnLine), m_columns[pair]);
    // Done last, since the insertions above still read these entries. All four go together, or
    // later rows would stand for the wrong pairs.
    EraseAt(m_titles, pair);
    EraseAt(m_columnTexts, pair);
    EraseAt(m_items, pair);
    EraseAt(m_columns, pair);
    m_listPairs->clearSelection();
    UpdateButtons();
}

void CAtenaItemDlg::SelectionFromLists()
{
    const QSignalBlocker block(m_listPairs);
    m_listPairs->clearSelection();
    UpdateButtons();
}

void CAtenaItemDlg::SelectionFromPairs()
{
    // Unblocked, clearing these lists would run SelectionFromLists, which would clear the pair
    // that was just chosen.
    const QSignalBlocker b1(m_listItems), b2(m_listColumns);
    m_listItems->clearSelection();
    m_listColumns->clearSelection();
    UpdateButtons();
}

// Looks at the selections alone, so code that changed them under signal blockers has to call this
// itself.
void CAtenaItemDlg::UpdateButtons()
{
    m_btnPair->setEnabled(!m_listItems->selectedItems().isEmpty() && !m_listColumns->selectedItems().isEmpty());
    m_btnUnpair->setEnabled(!m_listPairs->selectedItems().isEmpty());
}

void CAtenaItemDlg::OnOK()
{
    if (m_titles.empty()) {
        messageBox(QStringLiteral("宛名項目が設定されていません。"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    if (beforeChange)
        beforeChange();
    for (size_t p = 0; p < m_titles.size(); ++p) {
        m_titles[p] = Stripped(m_titles[p]);
        if (m_columns[p] >= 0 && m_columns[p] < merge::kColumns)
            m_doc.ColumnTitles[size_t(m_columns[p])] = m_titles[p];
    }
    // A column paired by its title at opening and unpaired since is no
    // longer that item.
    for (int column : m_autoColumns)
        if (std::find(m_columnsLeft.begin(), m_columnsLeft.end(), column) != m_columnsLeft.end())
            m_doc.ColumnTitles[size_t(column)].clear();
    // A column first paired by its title and then paired with another item is absent from
    // m_columnsLeft, so the loop above leaves it the new name. No view is updated here.
    m_doc.SetModifiedFlag(true);
    EndDialog(1);
}
