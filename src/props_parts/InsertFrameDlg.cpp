/*
 * Lets the user pick one of the document's columns for a merge frame. OnInitDialog fills the list
 * from Lines, which covers the columns ColumnsInUse finds. OK and a double click both end in
 * Choose, which stores the column and the dialog's place for the next opening.
 */
#include "props_parts/InsertFrameDlg.h"
#include "props_parts/Utf8Caption.h"

#include "document/VeskDoc.h"
#include "foundation/StringHelpers.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CInsertFrameDlg::CInsertFrameDlg(CVeskDoc *doc, QWidget *parent) : ui::Dialog(parent), m_pDoc(doc)
{
    setWindowTitle(U("流し込みデータ選択"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(U("列タイトル(&T)"), this);
    m_list = new QListWidget(this);
    ui::SetControlId(m_list, 1072);
    // The lines are laid out in columns of characters.
    QFont fixed(QStringLiteral("monospace"));
    // The hint makes Qt look for another typewriter font where no family of that name exists, so
    // the columns still line up.
    fixed.setStyleHint(QFont::TypeWriter);
    m_list->setFont(fixed);
    m_list->setMinimumSize(320, 240);
    label->setBuddy(m_list);
    layout->addWidget(label);
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(U("挿入(&O)"), QDialogButtonBox::AcceptRole);
    ui::SetControlId(ok, 1);
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(U("終了(&C)"), QDialogButtonBox::RejectRole);
    ui::SetControlId(cancel, 2);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { OnDoubleClick(m_list->row(item)); });
}

// Scans each record from its last cell down and stops at the highest column found so far. With
// used at 3, a record of five cells is checked at 5 and 4 only. Null records are skipped, and the
// result is 0 when no cell has text.
int CInsertFrameDlg::ColumnsInUse(const CVeskDoc &doc)
{
    int used = 0;
    for (const auto &record : doc.Records)
        if (record)
            for (size_t c = record->CellCount(); int(c) > used; --c)
                if (!record->Cell(c - 1).empty()) {
                    used = int(c);
                    break;
                }
    return used;
}

QStringList CInsertFrameDlg::Lines(const CVeskDoc &doc)
{
    QStringList lines;
    const int used = ColumnsInUse(doc);
    for (int c = 0; c < used; ++c) {
        std::string letters;
        GetColumnName(c + 1, letters);
        // Letters, then the title padded to ten bytes, as the list always
        // showed them.
        std::string line = letters + std::string(letters.size() == 1 ? 3 : 2, ' ');
        // Titles and types can be shorter than the columns in use: a missing title becomes blanks,
        // a missing type counts as 0 and gets no tag.
        std::string title = size_t(c) < doc.ColumnTitles.size() ? doc.ColumnTitles[size_t(c)] : std::string();
        if (title.size() < 10)
            title.append(10 - title.size(), ' ');
        line += title + "  ";
        const uint32_t type = size_t(c) < doc.ColumnTypes.size() ? doc.ColumnTypes[size_t(c)] : 0;
        if (type == 1)
            line += "<Image>";
        else if (type >= 2 && type <= 8)
            line += "<Barcode>";
        // Converted only now because the padding counts bytes: a title of three two-byte
        // characters has 6 bytes and gets 4 blanks. Titles over ten bytes are not cut.
        lines << codepage::toUnicode(line);
    }
    return lines;
}

bool CInsertFrameDlg::OnInitDialog()
{
    // A remembered place is used only together with a remembered column.
    if (m_nColumn >= 0 && m_rect.isValid())
        move(m_rect.topLeft());
    if (!m_pDoc || ColumnsInUse(*m_pDoc) == 0) {
        messageBox(U("データがありません。読み込みまたは入力してから流し込みを行ってください。"), MB_OK, this);
        return false;
    }
    m_list->addItems(Lines(*m_pDoc));
    // The data may have fewer columns than at the last choice; then no row is preselected here.
    if (m_nColumn >= 0 && m_nColumn < m_list->count())
        m_list->setCurrentRow(m_nColumn);
    return true;
}

// The row serves as the zero-based column because Lines gives one line per column, in order.
void CInsertFrameDlg::Choose(int row)
{
    m_nColumn = row;
    m_rect = geometry();
    EndDialog(1);
}

void CInsertFrameDlg::OnOK()
{
    // Qt gives -1 as the current row when there is none.
    if (m_list->currentRow() < 0) {
        messageBox(U("列タイトルを選択してください。"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    Choose(m_list->currentRow());
}

void CInsertFrameDlg::OnDoubleClick(int row)
{
    if (row >= 0)
        Choose(row);
}
