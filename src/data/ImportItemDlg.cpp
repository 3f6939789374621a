/*
 * Matches the fields of a data file with the document's merge columns before an import.
 * OnInitDialog takes or reads the lines, fills the two lists and re-makes the remembered pairs;
 * PairItems and ReleaseItem then move entries between those lists and the pair list. Beside each
 * list runs a vector of indices that must change in step with it, because a list position shifts
 * with every pairing while a field or column index stays fixed. Paging through the lines changes
 * the sample texts, not the pairing. The caller's choice and the document are written in OnOK
 * alone, once its check has passed.
 */
#include "data/ImportItemDlg.h"

#include "document/VeskDoc.h"
#include "foundation/StringHelpers.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Field texts and column titles are held as CP932 bytes, while the widgets take Unicode; what goes
// from those bytes into a list passes through here.
QString q(const std::string &cp932)
{
    return codepage::toUnicode(cp932);
}

// Inserts value into the sorted-by-index list before the first greater entry
// and answers the position.
int InsertByIndex(std::vector<uint16_t> &indices, uint16_t value)
{
    // With {0, 2, 5} and value 3 the first greater entry is 5, so 3 goes in at position 2 and
    // gives {0, 2, 3, 5}. Without a greater entry the value goes to the end.
    auto at = std::find_if(indices.begin(), indices.end(), [&](uint16_t v) { return v > value; });
    // The position is taken before the insert, which may reallocate the vector and leave the
    // iterator invalid.
    const int pos = int(at - indices.begin());
    indices.insert(at, value);
    return pos;
}

} // namespace

// Builds the controls and connects the handlers; the lists and the radio states are filled later
// by OnInitDialog. The document and the choice are kept as references, so both must outlive the
// dialog.
CImportItemDlg::CImportItemDlg(CVeskDoc &doc, datafile::ImportChoice &choice, QWidget *parent)
    : ui::Dialog(parent), m_doc(doc), m_choice(choice)
{
    setWindowTitle(QStringLiteral("インポートデータ選択"));
    ui::SetControlId(this, 946);

    m_radioAll = ui::WithControlId(new QRadioButton(QStringLiteral("全項目をインポート")), 2276);
    m_radioChosen = ui::WithControlId(new QRadioButton(QStringLiteral("インポートするデータを指定する")), 2277);

    m_listFields = ui::WithControlId(new QListWidget, 1696);
    m_listColumns = ui::WithControlId(new QListWidget, 1698);
    m_listPairs = ui::WithControlId(new QTreeWidget, 1700);
    m_listPairs->setRootIsDecorated(false);
    m_listPairs->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listPairs->setHeaderLabels({QStringLiteral(" 読込みデータ "), QStringLiteral(" データ項目 ")});
    // The two columns share the list's width.
    m_listPairs->header()->setSectionResizeMode(QHeaderView::Stretch);

    m_buttonSet = ui::WithControlId(new QPushButton(QStringLiteral("↓項目設定(&A)")), 1660);
    m_buttonRelease = ui::WithControlId(new QPushButton(QStringLiteral("項目解除↑(&D)")), 1664);
    m_buttonPrev = ui::WithControlId(new QToolButton, 1371);
    m_buttonPrev->setArrowType(Qt::LeftArrow);
    m_buttonNext = ui::WithControlId(new QToolButton, 1291);
    m_buttonNext->setArrowType(Qt::RightArrow);
    m_textLine = ui::WithControlId(new QLabel, 1810);
    m_textLine->setAlignment(Qt::AlignCenter);

    // The place in m_radioMode is the mode number that DoDataExchange stores, so the order here
    // matters and the control ids, which do not ascend, play no part in it.
    m_radioMode[0] = ui::WithControlId(new QRadioButton(QStringLiteral("現在のﾃﾞｰﾀに追加する(&E)")), 1377);
    m_radioMode[1] = ui::WithControlId(new QRadioButton(QStringLiteral("列属性を保存し、現在のﾃﾞｰﾀと置き換える(&S)")), 1379);
    m_radioMode[2] = ui::WithControlId(new QRadioButton(QStringLiteral("列属性を保存せずに、現在のﾃﾞｰﾀと置き換える(&O)")), 1378);
    m_checkFirstLine = ui::WithControlId(new QCheckBox(QStringLiteral("先頭行を列タイトルとする(&T)")), 2253);

    // The two choices of what to import form one group, the read modes
    // another.
    auto *choiceBox = new QWidget;
    // Qt makes radio buttons with the same parent widget exclusive, so this pair needs a parent of
    // its own; otherwise choosing a read mode could uncheck the choice of what to import.
    auto *choiceLayout = new QHBoxLayout(choiceBox);
    choiceLayout->setContentsMargins(0, 0, 0, 0);
    choiceLayout->addWidget(m_radioAll);
    choiceLayout->addWidget(m_radioChosen);
    choiceLayout->addStretch();

    auto *lists = new QGridLayout;
    auto *fieldsLabel = new QLabel(QStringLiteral("インポートデータ(&I)"));
    fieldsLabel->setBuddy(m_listFields);
    auto *columnsLabel = new QLabel(QStringLiteral("流し込みﾃﾞｰﾀ項目(&N)"));
    columnsLabel->setBuddy(m_listColumns);
    lists->addWidget(fieldsLabel, 0, 0);
    lists->addWidget(columnsLabel, 0, 1);
    lists->addWidget(m_listFields, 1, 0);
    lists->addWidget(m_listColumns, 1, 1);
    auto *paging = new QHBoxLayout;
    paging->addWidget(m_buttonPrev);
    paging->addWidget(m_textLine, 1);
    paging->addWidget(m_buttonNext);
    lists->addLayout(paging, 2, 0);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_buttonSet);
    buttons->addWidget(m_buttonRelease);
    buttons->addStretch();

    auto *pairsLabel = new QLabel(QStringLiteral("設定された項目(&C)"));
    pairsLabel->setBuddy(m_listPairs);

    auto *modes = new QGroupBox;
    auto *modeLayout = new QVBoxLayout(modes);
    for (QRadioButton *r : m_radioMode)
        modeLayout->addWidget(r);
    modeLayout->addWidget(m_checkFirstLine);

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ui::SetControlId(box->button(QDialogButtonBox::Ok), 1);
    ui::SetControlId(box->button(QDialogButtonBox::Cancel), 2);
    // Both buttons go through the dialog's own handlers, so OnOK can refuse and leave the dialog
    // open.
    connect(box, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });

    auto *top = new QVBoxLayout(this);
    top->addWidget(choiceBox);
    top->addLayout(lists);
    top->addLayout(buttons);
    top->addWidget(pairsLabel);
    top->addWidget(m_listPairs);
    top->addWidget(modes);
    top->addWidget(box);

    // clicked comes from the user and not from setChecked, so SetImportAll can set these two
    // radios itself without being called again.
    connect(m_radioAll, &QRadioButton::clicked, this, [this] { SetImportAll(true); });
    connect(m_radioChosen, &QRadioButton::clicked, this, [this] { SetImportAll(false); });
    connect(m_buttonSet, &QPushButton::clicked, this, [this] { OnSetItem(); });
    connect(m_buttonRelease, &QPushButton::clicked, this, [this] { OnReleaseItem(); });
    connect(m_buttonPrev, &QToolButton::clicked, this, [this] { OnPrevLine(); });
    connect(m_buttonNext, &QToolButton::clicked, this, [this] { OnNextLine(); });
    for (QRadioButton *r : m_radioMode)
        connect(r, &QRadioButton::clicked, this, [this] { OnReadMode(); });
    // Choosing in either list leaves the pair list without a choice, and a
    // click in the pair list clears the two lists.
    auto listChanged = [this] {
        if (m_listFields->currentRow() >= 0 || m_listColumns->currentRow() >= 0)
            m_listPairs->clearSelection();
        UpdateButtons();
    };
    connect(m_listFields, &QListWidget::itemSelectionChanged, this, listChanged);
    connect(m_listColumns, &QListWidget::itemSelectionChanged, this, listChanged);
    connect(m_listPairs, &QTreeWidget::itemClicked, this, [this] {
        m_listFields->clearSelection();
        m_listColumns->clearSelection();
        m_listFields->setCurrentRow(-1);
        m_listColumns->setCurrentRow(-1);
        UpdateButtons();
    });
    connect(m_listPairs, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

CImportItemDlg::~CImportItemDlg() = default;

// Saving takes the mode from the checked radio and leaves m_nReadMode as it was if none is
// checked. Loading clamps the mode to 0 to 2, so a number outside the array cannot index past it.
void CImportItemDlg::DoDataExchange(bool save)
{
    if (save) {
        for (int m = 0; m < 3; ++m)
            if (m_radioMode[m]->isChecked())
                m_nReadMode = m;
        m_bFirstLine = m_checkFirstLine->isChecked();
    } else {
        m_radioMode[std::clamp(m_nReadMode, 0, 2)]->setChecked(true);
        m_checkFirstLine->setChecked(m_bFirstLine);
    }
}

bool CImportItemDlg::OnInitDialog()
{
    // The dialog works on copies of the mode and the title flag; the choice keeps its own values
    // until OnOK.
    m_nReadMode = m_choice.mode;
    m_bFirstLine = m_choice.titleRow;
    m_arrDataColumn.clear();
    m_arrFieldText.clear();
    m_arrFieldIndex.clear();
    m_arrColumnText.clear();
    m_pairedColumns.clear();

    // The import reads the file before the dialog and hands it over; on
    // its own, a file that cannot be read leaves the dialog empty.
    if (!m_choice.text) {
        datafile::DataText text;
        QString error;
        if (datafile::ReadDataFile(m_choice.path, text, error))
            m_lines = std::move(text.records);
    }
    m_nLine = 0;
    // Must come before the field list is filled below, since it loads m_fields. The first line
    // thus fixes how many fields can be paired, even if later lines have more.
    ShowImportLine(0);

    // The first row of any data file may hold titles, whatever is imported
    // and however: appended, the row is left out and the titles stay.
    m_checkFirstLine->setEnabled(true);
    for (QRadioButton *r : m_radioMode)
        r->setEnabled(!m_choice.noCurrentData);
    // With no current data there is nothing to add to, so the mode is forced before DoDataExchange
    // shows it; the radios are disabled and the user cannot change it.
    if (m_choice.noCurrentData)
        m_nReadMode = datafile::kReplace;
    DoDataExchange(false);

    m_unpairedFields.clear();
    m_listFields->clear();
    // At this point list position and field index are equal. They part with the first pairing, and
    // from then on m_unpairedFields translates one into the other.
    for (size_t k = 0; k < m_fields.size(); ++k) {
        m_unpairedFields.push_back(uint16_t(k));
        m_listFields->addItem(QLatin1Char(' ') + q(m_fields[k]));
    }

    m_unpairedColumns.clear();
    m_listColumns->clear();
    for (int c = 0; c < merge::kColumns; ++c) {
        std::string name;
        // GetColumnName is given the column number counted from 1, while the index stored below
        // counts from 0.
        GetColumnName(c + 1, name, ":", m_doc.ColumnTitles[size_t(c)].c_str());
        m_unpairedColumns.push_back(uint16_t(c));
        m_listColumns->addItem(QLatin1Char(' ') + q(name));
    }

    m_listPairs->clear();

    // Re-make the remembered pairs in their order; each pairing takes one
    // entry out of both lists, so later positions above it move up by one.
    std::vector<int> fields(m_choice.sourceColumns.begin(), m_choice.sourceColumns.end());
    std::vector<int> columns(m_choice.targetColumns.begin(), m_choice.targetColumns.end());
    // The two remembered lists may differ in length; entries without a partner are ignored.
    const size_t remembered = std::min(fields.size(), columns.size());
    for (size_t j = 0; j < remembered; ++j) {
        const int f = fields[j], c = columns[j];
        // A remembered pair that does not fit the lists, for instance because this file has fewer
        // fields, is skipped. Nothing left the lists for it, so the later positions are not
        // shifted either.
        if (f < 0 || f >= m_listFields->count() || c < 0 || c >= m_listColumns->count())
            continue;
        PairItems(f, c);
        // For remembered fields 2, 5, 3 the pairing of 2 turns the rest into 4 and 2. Pairing
        // position 4, which is field 5, leaves the 2 alone, and position 2 now holds field 3.
        for (size_t later = j + 1; later < remembered; ++later) {
            if (fields[later] > f)
                --fields[later];
            if (columns[later] > c)
                --columns[later];
        }
    }
    // Comes after the pairs are made, and decides whether the pairing controls start enabled: they
    // do when the document remembered a pairing.
    SetImportAll(remembered == 0);
    UpdateButtons();
    return true;
}

// A line may have fewer fields than the first one; a field it lacks reads as empty.
std::string CImportItemDlg::FieldText(int field) const
{
    return field >= 0 && size_t(field) < m_fields.size() ? m_fields[size_t(field)] : std::string();
}

void CImportItemDlg::ShowImportLine(int line)
{
    if (line < 0 || line >= LineCount()) {
        m_fields.clear();
        m_textLine->setText(QStringLiteral("0 / 0"));
        return;
    }
    m_fields = Lines()[size_t(line)];
    m_textLine->setText(QStringLiteral("%1 / %2").arg(line + 1).arg(LineCount()));
}

void CImportItemDlg::StepLine(int step)
{
    // The inner max keeps the upper bound from falling to -1 when there are no lines, as clamp
    // needs a low bound not above the high one. On the last of 3 lines, index 2, a step of 1 gives
    // 3, is clamped back to 2 and returns below.
    const int target = std::clamp(m_nLine + step, 0, std::max(LineCount() - 1, 0));
    if (target == m_nLine)
        return;
    m_nLine = target;
    ShowImportLine(target);
    // Rewrites the texts in place instead of refilling the list, so entries keep their positions
    // and m_unpairedFields stays valid.
    for (size_t i = 0; i < m_unpairedFields.size() && int(i) < m_listFields->count(); ++i)
        m_listFields->item(int(i))->setText(QLatin1Char(' ') + q(FieldText(m_unpairedFields[i])));
    // Pairs keep their field index and get the text that field has in the new line; the column
    // side does not depend on the line.
    for (size_t j = 0; j < m_arrFieldIndex.size(); ++j) {
        m_arrFieldText[j] = FieldText(m_arrFieldIndex[j]);
        if (QTreeWidgetItem *row = m_listPairs->topLevelItem(int(j)))
            row->setText(0, QLatin1Char(' ') + q(m_arrFieldText[j]));
    }
}

// Takes positions in the two lists as they stand now, not field or column indices. An invalid
// position, such as the -1 of a list without a current row, changes nothing.
void CImportItemDlg::PairItems(int fieldPos, int columnPos)
{
    if (fieldPos < 0 || fieldPos >= m_listFields->count() || columnPos < 0 || columnPos >= m_listColumns->count())
        return;
    const QString fieldText = m_listFields->item(fieldPos)->text();
    const QString columnText = m_listColumns->item(columnPos)->text();
    // takeItem hands the item over to the caller, so it must be deleted here; the texts were
    // copied out before.
    delete m_listFields->takeItem(fieldPos);
    delete m_listColumns->takeItem(columnPos);
    const uint16_t field = m_unpairedFields[size_t(fieldPos)];
    const uint16_t column = m_unpairedColumns[size_t(columnPos)];
    m_unpairedFields.erase(m_unpairedFields.begin() + fieldPos);
    m_unpairedColumns.erase(m_unpairedColumns.begin() + columnPos);
    // Never taken back when the pair is released: OnOK compares this list with the unpaired
    // columns to find the released ones.
    m_pairedColumns.push_back(column);
    m_listPairs->addTopLevelItem(new QTreeWidgetItem({fieldText, columnText}));
    // These four vectors and the rows of the pair list share one index, so each pair must be added
    // to, and erased from, all of them together.
    m_arrDataColumn.push_back(column);
    m_arrFieldText.push_back(FieldText(field));
    m_arrFieldIndex.push_back(field);
    // Drops the leading space that the list entries carry for display.
    m_arrColumnText.push_back(codepage::fromUnicodeLossy(columnText.mid(1)));
}

void CImportItemDlg::OnSetItem()
{
    PairItems(m_listFields->currentRow(), m_listColumns->currentRow());
    // Removing an entry can make Qt choose a neighbour as the current one; with both lists reset,
    // a second press cannot pair two entries nobody chose.
    m_listFields->setCurrentRow(-1);
    m_listColumns->setCurrentRow(-1);
    UpdateButtons();
}

void CImportItemDlg::ReleaseItem(int row)
{
    if (row < 0 || row >= m_listPairs->topLevelItemCount() || size_t(row) >= m_arrFieldIndex.size())
        return;
    QTreeWidgetItem *item = m_listPairs->takeTopLevelItem(row);
    const QString fieldText = item->text(0);
    const QString columnText = item->text(1);
    delete item;
    const uint16_t field = m_arrFieldIndex[size_t(row)];
    const uint16_t column = m_arrDataColumn[size_t(row)];
    // The index goes back into its sorted vector and the text into the list at the same position,
    // so both return to file order and column order however the pairs were made.
    m_listFields->insertItem(InsertByIndex(m_unpairedFields, field), fieldText);
    m_listColumns->insertItem(InsertByIndex(m_unpairedColumns, column), columnText);
    m_arrDataColumn.erase(m_arrDataColumn.begin() + row);
    m_arrFieldText.erase(m_arrFieldText.begin() + row);
    m_arrFieldIndex.erase(m_arrFieldIndex.begin() + row);
    m_arrColumnText.erase(m_arrColumnText.begin() + row);
}

void CImportItemDlg::OnReleaseItem()
{
    QTreeWidgetItem *current = m_listPairs->currentItem();
    // The current item can outlast its selection, so both are checked before a pair is released.
    if (current && current->isSelected())
        ReleaseItem(m_listPairs->indexOfTopLevelItem(current));
    UpdateButtons();
}

void CImportItemDlg::SetImportAll(bool all)
{
    m_bImportAll = all;
    m_radioAll->setChecked(all);
    m_radioChosen->setChecked(!all);
    EnablePairing();
}

void CImportItemDlg::EnablePairing()
{
    // The loop enables the set and release buttons along with the rest; UpdateButtons has to run
    // last to switch them off again while nothing is selected.
    const bool on = !m_bImportAll;
    for (QWidget *w : std::initializer_list<QWidget *>{m_listFields, m_listColumns, m_listPairs, m_buttonSet,
                                                       m_buttonRelease, m_buttonPrev, m_buttonNext, m_textLine})
        w->setEnabled(on);
    m_listFields->setCurrentRow(-1);
    m_listColumns->setCurrentRow(-1);
    m_listPairs->clearSelection();
    UpdateButtons();
}

void CImportItemDlg::UpdateButtons()
{
    const bool pairing = !m_bImportAll;
    // The row tests come first because currentItem is null without a current row. The selection is
    // tested as well since clearing it leaves the current row in place.
    m_buttonSet->setEnabled(pairing && m_listFields->currentRow() >= 0 && m_listColumns->currentRow() >= 0 &&
                            m_listFields->currentItem()->isSelected() && m_listColumns->currentItem()->isSelected());
    m_buttonRelease->setEnabled(pairing && !m_listPairs->selectedItems().isEmpty());
}

void CImportItemDlg::OnReadMode()
{
    DoDataExchange(true);
}

void CImportItemDlg::OnOK()
{
    DoDataExchange(true);
    // An empty pairing tells the caller to import every column, so pairs left over from the other
    // choice are dropped. With chosen items, an empty pairing is refused here, before anything is
    // written.
    if (m_bImportAll) {
        m_arrDataColumn.clear();
        m_arrFieldIndex.clear();
    } else if (m_listPairs->topLevelItemCount() == 0) {
        messageBox(QStringLiteral("インポート項目が設定されていません。"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    // Replacing: a column paired and released again in this dialog gets an
    // empty title.
    if (m_nReadMode != datafile::kAppend) {
        // Pairs re-made by OnInitDialog count too, as PairItems records them as well. A column
        // released and then paired again is no longer among the unpaired ones and keeps its title.
        for (uint16_t column : m_pairedColumns)
            if (std::find(m_unpairedColumns.begin(), m_unpairedColumns.end(), column) != m_unpairedColumns.end())
                m_doc.ColumnTitles[column].clear();
    }
    m_doc.SetModifiedFlag(true);
    m_choice.titleRow = m_bFirstLine;
    m_choice.mode = m_nReadMode;
    m_choice.sourceColumns = m_arrFieldIndex;
    m_choice.targetColumns = m_arrDataColumn;
    EndDialog(IDOK);
}

// Blocks until the dialog closes. The choice is valid to read back when this returns true; OnOK
// fills it just before ending with IDOK.
bool RunImportItemDialog(CVeskDoc &doc, datafile::ImportChoice &choice, QWidget *parent)
{
    CImportItemDlg dlg(doc, choice, parent);
    return dlg.DoModal() == IDOK;
}
