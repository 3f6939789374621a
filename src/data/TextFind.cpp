/*
 * Searches the open document's records for a text typed by the user and moves the data view to the
 * record that holds it. OnInitDialog loads the earlier search texts and the column names into the
 * two combo boxes. Both search buttons call OnFind, which converts the text to code page 932,
 * stores the history, then walks the records from the view's current row. A hit moves that row, so
 * pressing the same button again carries on from there.
 */
#include "data/TextFind.h"

#include "data/DataText.h"
#include "data/DataView.h"
#include "document/VeskDoc.h"
#include "foundation/StringHelpers.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Sets both the length handed to AddFindHistory and the number of "Find n" keys written to the
// profile.
constexpr int kFindHistory = 10;
constexpr unsigned kSelectRow = 32799;
} // namespace

CTextFind::CTextFind(CDataView &view, QWidget *parent) : ui::Dialog(parent), m_view(view)
{
    setWindowTitle(QStringLiteral("文字列の検索"));
    ui::SetControlId(this, 519);
    m_comboItem = new QComboBox;
    ui::SetControlId(m_comboItem, 1797);
    m_comboText = new QComboBox;
    m_comboText->setEditable(true);
    m_comboText->setMinimumWidth(240);
    ui::SetControlId(m_comboText, 1799);
    m_checkCase = new QCheckBox(QStringLiteral("大/小文字を区別する(&S)"));
    ui::SetControlId(m_checkCase, 1796);
    m_buttonUp = new QPushButton(QStringLiteral("検索↑(&F)"));
    m_buttonDown = new QPushButton(QStringLiteral("検索↓(&B)"));
    ui::SetControlId(m_buttonUp, 1819);
    ui::SetControlId(m_buttonDown, 1820);
    m_buttonDown->setDefault(true);
    connect(m_buttonUp, &QPushButton::clicked, this, [this] { OnFind(true); });
    connect(m_buttonDown, &QPushButton::clicked, this, [this] { OnFind(false); });
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("検索項目(&M)"), m_comboItem);
    form->addRow(QStringLiteral("検索文字列(&N)"), m_comboText);
    form->addRow(QString(), m_checkCase);
    auto *buttons = new QDialogButtonBox;
    // ActionRole keeps the button box from accepting or rejecting the dialog, so it stays open for
    // the next search.
    buttons->addButton(m_buttonUp, QDialogButtonBox::ActionRole);
    buttons->addButton(m_buttonDown, QDialogButtonBox::ActionRole);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    ui::SetControlId(cancel, 2);
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

bool CTextFind::OnInitDialog()
{
    m_history = datatext::ReadHistory("Find");
    FillComboFromList(this, 1799, m_history);
    m_comboText->setEditText(QString());
    // This entry takes index 0 and shifts the columns by one, which OnFind undoes. Without a
    // document the combo stays empty and its index is -1, which OnFind treats like index 0.
    const QString all = QStringLiteral("＜全項目＞");
    if (const CVeskDoc *doc = m_view.GetDocument())
        datatext::FillColumnCombo(m_comboItem, *doc, &all);
    m_comboItem->setCurrentIndex(0);
    m_checkCase->setChecked(true);
    // What the user types first is the text to find.
    m_comboText->setFocus();
    return true;
}

bool CTextFind::OnFind(bool up)
{
    const CVeskDoc *doc = m_view.GetDocument();
    if (!doc)
        return false;
    const QString typed = m_comboText->currentText();
    // Cells are compared as code page 932 bytes, so a text that cannot be converted is refused
    // before it reaches the history.
    auto bytes = codepage::fromUnicode(typed);
    if (!bytes) {
        messageBox(QStringLiteral("使用できない文字が含まれています。"), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    AddFindHistory(this, *bytes, m_history, kFindHistory);
    m_comboText->setEditText(typed);
    Profile &profile = Profile::app();
    // All ten keys are written each time. With three texts in the history, "Find 4" to "Find 10"
    // are written empty, so no older entry stays behind.
    for (int i = 1; i <= kFindHistory; ++i)
        profile.WriteProfileString("Config", "Find " + std::to_string(i),
                                   size_t(i) <= m_history.size() ? m_history[size_t(i - 1)] : std::string());
    if (bytes->empty()) {
        messageBox(QStringLiteral("文字を入力してください"), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    const bool matchCase = m_checkCase->isChecked();
    // Without case matching, both sides must go through FoldUpper: the text once here, each cell
    // inside the loop.
    const std::string text = matchCase ? *bytes : datatext::FoldUpper(*bytes);
    const int item = m_comboItem->currentIndex();
    const int count = int(doc->Records.size());
    const int current = m_view.CurrentRow();
    // From the new row downwards there is nothing below: the search stops
    // at the last record rather than going to a row beyond it.
    int row = up ? std::min(current, count) - 1 : current + 1;
    // The current row itself is not tested and the search does not wrap. With 5 records and the
    // current row at 5, up starts at 4 and down starts at 6, which ends the loop at once.
    for (; row >= 0 && row < count; row += up ? -1 : 1) {
        const MERGERECORD &rec = *doc->Records[size_t(row)];
        // Item 3 gives from 2 to 3, the single column 2; item 0 gives all columns.
        const int from = item > 0 ? item - 1 : 0, to = item > 0 ? item : merge::kColumns;
        for (int c = from; c < to; ++c) {
            const std::string_view cell = rec.Cell(size_t(c));
            if (cell.empty())
                continue;
            const bool hit = matchCase ? datatext::Find(cell, text) != std::string_view::npos
                                       : datatext::Find(datatext::FoldUpper(cell), text) != std::string_view::npos;
            if (hit) {
                // The move comes first, since the select command carries no row number.
                m_view.GoToRecord(row);
                m_view.OnCmdMsg(kSelectRow, nullptr);
                m_view.ShowCurrentRecordLabel();
                return true;
            }
        }
    }
    messageBox(QStringLiteral("データがありません。"), MB_OK, this);
    return false;
}
