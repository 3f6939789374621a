/*
 * A dialog that edits one record at a time through a fixed set of field rows. Row i shows position
 * m_nFirstColumn + i, which ColumnAt turns into a document column. ShowRecord fills the fields,
 * and typing goes straight into the record through OnFieldChange, so StoreRecord merely checks
 * that the texts can be stored before the form scrolls, starts a new record or closes. The index
 * one past the last record stands for the blank page, backed by m_blank, which joins the document
 * at its first change or through OnNew.
 */
#include "data/FormInputDlg.h"

#include "data/CardRecords.h"
#include "data/DataEdit.h"
#include "data/DataView.h"
#include "document/VeskDoc.h"
#include "foundation/StringHelpers.h"
#include "foundation/widgets/StateBitmapButton.h"
#include "platform/Codepage.h"

#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The five tables run in step: entry i of each belongs to field row i. The ids have gaps, so they
// cannot be counted up from the first.
constexpr unsigned kEdits[CFormInputDlg::kRows] = {1638, 1639, 1640, 1641, 1642, 1643, 1644, 1646, 1649, 1651};
constexpr unsigned kLabels[CFormInputDlg::kRows] = {1676, 1678, 1681, 1684, 1686, 1689, 1691, 1693, 1694, 1695};
constexpr unsigned kImageMarks[CFormInputDlg::kRows] = {1745, 1749, 1752, 1754, 1755, 1757, 1759, 1761, 1764, 1767};
constexpr unsigned kBarcodeMarks[CFormInputDlg::kRows] = {1746, 1747, 1748, 1750, 1751, 1753, 1756, 1758, 1760, 1762};
constexpr unsigned kCustomerMarks[CFormInputDlg::kRows] = {1763, 1766, 1768, 1769, 1770, 1771, 1772, 1773, 1774, 1775};

constexpr uint32_t kImageColumn = 1;
constexpr uint32_t kCustomerBarcodeColumn = 10;

QLabel *Mark(QWidget *parent, unsigned id, int picture)
{
    auto *mark = new QLabel(parent);
    ui::SetControlId(mark, id);
    mark->setPixmap(CStateBitmapButton::LoadBitmapResource(picture));
    mark->setFixedSize(18, 18);
    return mark;
}

} // namespace

CFormInputDlg::CFormInputDlg(CDataView &view, QWidget *parent) : CCardBaseDlg(view, parent)
{
    setWindowTitle(QStringLiteral("汎用ﾃﾞｰﾀ"));
    ui::SetControlId(this, 512);
    // The form browses sideways one record at a time: no first and new-page
    // buttons.
    m_btnTop->hide();
    m_btnBottom->hide();
    auto *top = new QVBoxLayout(this);
    auto *nav = new QHBoxLayout;
    nav->addWidget(m_btnPrev);
    nav->addWidget(m_counter, 1);
    nav->addWidget(m_btnNext);
    top->addLayout(nav);
    top->addWidget(m_scroll);

    auto *body = new QHBoxLayout;
    auto *grid = new QGridLayout;
    for (int i = 0; i < kRows; ++i) {
        Row &r = m_rows[size_t(i)];
        r.label = new QLabel(this);
        ui::SetControlId(r.label, kLabels[i]);
        r.label->setMinimumWidth(150);
        r.edit = new QLineEdit(this);
        ui::SetControlId(r.edit, kEdits[i]);
        r.edit->setMinimumWidth(300);
        r.label->setBuddy(r.edit);
        // The three marks share one place; at most one shows.
        r.imageMark = Mark(this, kImageMarks[i], 201);
        r.barcodeMark = Mark(this, kBarcodeMarks[i], 342);
        r.customerMark = Mark(this, kCustomerMarks[i], 343);
        grid->addWidget(r.label, i, 0);
        grid->addWidget(r.imageMark, i, 1);
        grid->addWidget(r.barcodeMark, i, 1);
        grid->addWidget(r.customerMark, i, 1);
        grid->addWidget(r.edit, i, 2);
        // The filter reports which field has the focus; OnFieldFocus needs that for the image
        // button.
        r.edit->installEventFilter(this);
        connect(r.edit, &QLineEdit::textChanged, this, [this, i] { OnFieldChange(i); });
    }
    grid->setColumnMinimumWidth(1, 18);
    body->addLayout(grid, 1);
    m_columnScroll = new QScrollBar(Qt::Vertical, this);
    ui::SetControlId(m_columnScroll, 1655);
    m_columnScroll->setSingleStep(1);
    m_columnScroll->setPageStep(10);
    body->addWidget(m_columnScroll);
    top->addLayout(body);
    connect(m_columnScroll, &QScrollBar::valueChanged, this, [this](int position) { OnColumnScroll(position); });

    auto *buttons = new QHBoxLayout;
    m_btnNew = new QPushButton(QStringLiteral("新規(&N)"), this);
    cardinput::PlainButton(m_btnNew, 1657);
    m_btnImage = new QPushButton(QStringLiteral("ｲﾒｰｼﾞ参照(&I)"), this);
    cardinput::PlainButton(m_btnImage, 1740);
    m_btnClose = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    cardinput::PlainButton(m_btnClose, 1);
    buttons->addWidget(m_btnNew);
    buttons->addWidget(m_btnImage);
    buttons->addStretch();
    buttons->addWidget(m_btnClose);
    top->addLayout(buttons);
    connect(m_btnNew, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(m_btnImage, &QPushButton::clicked, this, [this] { OnImageFile(); });
    connect(m_btnClose, &QPushButton::clicked, this, [this] {
        // The dialog stays open while a field holds text that code page 932 cannot take.
        if (StoreRecord(m_nIndex))
            EndDialog(1);
    });
    // Stays off until OnFieldFocus finds the focus in an image column.
    m_btnImage->setEnabled(false);
}

CVeskDoc *CFormInputDlg::Doc() const { return m_view.GetDocument(); }

int CFormInputDlg::RecordCount() const
{
    const CVeskDoc *doc = Doc();
    return doc ? int(doc->Records.size()) : 0;
}

// Turns a position in the display order into a column index, or -1 outside the order.
int CFormInputDlg::ColumnAt(int position) const
{
    return position >= 0 && position < ColumnCount() ? m_columnOrder[size_t(position)] : -1;
}

bool CFormInputDlg::OnInitDialog()
{
    CVeskDoc *doc = Doc();
    if (!doc)
        return false;
    // Has to come before the first fill, because ShowRecord uses these numbers unchecked to index
    // the document's titles and types.
    std::erase_if(m_columnOrder, [](int c) { return c < 0 || c >= merge::kColumns; });
    m_blank = doc->NewDataRecord(true);
    // The upper bound is the record count itself, not one less, since that index is the blank
    // page.
    m_nIndex = std::clamp(m_nIndex, 0, RecordCount());
    m_nFirstColumn = 0;
    Refill();
    return true;
}

void CFormInputDlg::Refill()
{
    ShowRecord(m_nIndex, true);
    ShowColumns();
}

// With 4 columns the first 4 rows show and the bar is hidden; with 5 more columns than rows, all
// rows show and the bar runs from 0 to 5. Surplus rows have their marks hidden here because
// ShowRecord does not touch those rows.
void CFormInputDlg::ShowColumns()
{
    const int c = ColumnCount();
    // setRange and setValue would otherwise call OnColumnScroll in the middle of the update.
    const QSignalBlocker block(m_columnScroll);
    for (int i = 0; i < kRows; ++i) {
        const bool shown = c > kRows || i < c;
        Row &r = m_rows[size_t(i)];
        r.edit->setVisible(shown);
        r.label->setVisible(shown);
        if (!shown) {
            r.imageMark->hide();
            r.barcodeMark->hide();
            r.customerMark->hide();
        }
    }
    m_columnScroll->setVisible(c > kRows);
    if (c > kRows) {
        m_columnScroll->setRange(0, c - kRows);
        m_columnScroll->setValue(m_nFirstColumn);
    }
}

// Without fill just the counter and the buttons are brought up to date. An index at or past the
// count shows m_blank, which may be null.
void CFormInputDlg::ShowRecord(int index, bool fill)
{
    const CVeskDoc *doc = Doc();
    if (!doc)
        return;
    const int n = RecordCount();
    const int rows = std::min(ColumnCount(), int(kRows));
    if (fill) {
        const MERGERECORD *rec = index < n ? doc->Records[size_t(index)].get() : m_blank.get();
        // setText emits textChanged as typing does; the flag makes OnFieldChange ignore it, so
        // filling a page neither writes to the record nor adds undo steps.
        m_bFilling = true;
        for (int i = 0; i < rows; ++i) {
            Row &r = m_rows[size_t(i)];
            const int position = m_nFirstColumn + i;
            // The result is used unchecked, so m_nFirstColumn plus the rows shown must not pass
            // the column count; OnColumnScroll keeps to that by clamping.
            const int column = ColumnAt(position);
            std::string label;
            GetColumnName(position + 1, label, ":", doc->ColumnTitles[size_t(column)].c_str());
            r.label->setText(codepage::toUnicode(label));
            const uint32_t type = doc->ColumnTypes[size_t(column)];
            r.imageMark->setVisible(type == kImageColumn);
            r.customerMark->setVisible(type == kCustomerBarcodeColumn);
            r.barcodeMark->setVisible(type >= 2 && type <= 9);
            r.edit->setText(rec ? codepage::toUnicode(rec->Cell(size_t(column))) : QString());
            // At the record limit the new-record page takes no typing.
            r.edit->setEnabled(rec != nullptr);
        }
        m_bFilling = false;
        m_nRefusedRow = -1;
    }
    ShowCounter();
}

// Writes nothing, since accepted texts are already in the record. It stops at the first enabled
// field whose text cannot be converted, and false tells the caller to stay where it is.
bool CFormInputDlg::StoreRecord(int)
{
    const int rows = std::min(ColumnCount(), int(kRows));
    for (int i = 0; i < rows; ++i) {
        QLineEdit *edit = m_rows[size_t(i)].edit;
        if (edit->isEnabled() && !codepage::fromUnicode(edit->text())) {
            // Noted as refused, so that further typing in this field does not bring the same
            // complaint again.
            m_nRefusedRow = i;
            cardinput::RefuseField(edit);
            return false;
        }
    }
    return true;
}

void CFormInputDlg::ShowCounter()
{
    const CVeskDoc *doc = Doc();
    const int n = RecordCount();
    if (n == 0 || m_nIndex >= n) {
        m_counter->setText(QStringLiteral("新規データ"));
        m_btnNext->setEnabled(false);
        m_btnPrev->setEnabled(n > 0);
    } else {
        m_counter->setText(QString::asprintf("%d / %d", m_nIndex + 1, n));
        m_btnPrev->setEnabled(m_nIndex != 0);
        // Stays on at the last record too, because the blank page follows it.
        m_btnNext->setEnabled(true);
    }
    SetScrollBar(n, m_nIndex);
    // The limit is measured on TableRecords, not on Records, which the counter uses.
    m_btnNew->setEnabled(doc && doc->TableRecords().size() < size_t(merge::kMaxRecords));
}

// m_blank must be replaced at once, or the next typing on the blank page would go into a record
// already in the document. With 3 records and the form on index 3, the count becomes 4 and the
// same index now means the last record.
void CFormInputDlg::AppendBlank(CVeskDoc &doc)
{
    cardinput::AppendRecord(doc, m_blank);
    m_blank = doc.NewDataRecord(true);
}

// Runs at every change of a field's text and writes it to the shown record or, on the blank page,
// to m_blank.
void CFormInputDlg::OnFieldChange(int row)
{
    CVeskDoc *doc = Doc();
    if (m_bFilling || !doc)
        return;
    const int n = RecordCount();
    const bool onBlank = n == 0 || m_nIndex >= n;
    MERGERECORD *rec = onBlank ? m_blank.get() : doc->Records[size_t(m_nIndex)].get();
    const int column = ColumnAt(m_nFirstColumn + row);
    // At the record limit there is no blank record to type into.
    if (!rec || column < 0)
        return;
    QLineEdit *edit = m_rows[size_t(row)].edit;
    const std::optional<std::string> bytes = codepage::fromUnicode(edit->text());
    if (!bytes) {
        // The cell keeps what it held; the field keeps the text as typed,
        // for the user to mend. Told once, not at every further keystroke.
        if (m_nRefusedRow != row) {
            m_nRefusedRow = row;
            cardinput::RefuseField(edit);
        }
        return;
    }
    if (m_nRefusedRow == row)
        m_nRefusedRow = -1;
    // Compared after cleaning, so a change that the cleaning removes again leaves no undo step.
    const std::string text = dataedit::CleanCellText(*bytes);
    if (rec->Cell(size_t(column)) == text)
        return;
    // The undo step is taken before the cell is written, so that it holds the former text.
    m_view.PushUndo();
    rec->SetCell(size_t(column), text);
    if (onBlank) {
        AppendBlank(*doc);
        ShowCounter();
    }
    cardinput::RecordsChanged(*doc);
}

// m_nFocusColumn is a position in the display order, not a row or a column index; ColumnAt gives
// the column whose type decides on the image button.
void CFormInputDlg::OnFieldFocus(int row)
{
    const CVeskDoc *doc = Doc();
    m_nFocusColumn = m_nFirstColumn + row;
    const int column = ColumnAt(m_nFocusColumn);
    m_btnImage->setEnabled(doc && column >= 0 && doc->ColumnTypes[size_t(column)] == kImageColumn);
}

// Moves the form to another first column. The limit is the column count less the rows, and 0 when
// the columns all fit.
void CFormInputDlg::OnColumnScroll(int position)
{
    position = std::clamp(position, 0, std::max(0, ColumnCount() - kRows));
    if (position == m_nFirstColumn)
        return;
    if (!StoreRecord(m_nIndex)) {
        // The bar has already moved, so it is set back, with its signal blocked to keep this
        // method from being entered again.
        const QSignalBlocker block(m_columnScroll);
        m_columnScroll->setValue(m_nFirstColumn);
        return;
    }
    // The focus position moves by the same amount, so the focus keeps its row: from first column 0
    // and focus 4 to 1 and 5, still row 4. No focus event comes in that case, which is why
    // OnFieldFocus is called at the end for the new column's type.
    m_nFocusColumn += position - m_nFirstColumn;
    m_nFirstColumn = position;
    {
        const QSignalBlocker block(m_columnScroll);
        m_columnScroll->setValue(position);
    }
    ShowRecord(m_nIndex, true);
    const int row = m_nFocusColumn - m_nFirstColumn;
    if (row >= 0 && row < kRows)
        OnFieldFocus(row);
}

// On the blank page the card is added first and a fresh one shown; on a record the form just goes
// to the blank page.
void CFormInputDlg::OnNew()
{
    CVeskDoc *doc = Doc();
    if (!doc || !m_btnNew->isEnabled() || !StoreRecord(m_nIndex))
        return;
    const int n = RecordCount();
    if (m_nIndex >= n) {
        if (!m_blank)
            return;
        // The new card goes in as it is, even empty: the user asked for a
        // record.
        m_view.PushUndo();
        AppendBlank(*doc);
        cardinput::RecordsChanged(*doc);
    }
    // Read again because the count may have grown by one above.
    m_nIndex = RecordCount();
    ShowRecord(m_nIndex, true);
    m_rows[0].edit->setFocus();
}

void CFormInputDlg::OnImageFile()
{
    const int row = m_nFocusColumn - m_nFirstColumn;
    if (row < 0 || row >= kRows)
        return;
    const QString path = chooseImageFile
                             ? chooseImageFile()
                             : QFileDialog::getOpenFileName(this, QStringLiteral("ｲﾒｰｼﾞ参照"), QString(),
                                                            QStringLiteral("画像ファイル (*.bmp *.jpg *.jpeg *.png "
                                                                           "*.gif *.tif *.tiff);;すべてのファイル (*)"));
    // Setting the text runs OnFieldChange, so the path gets the same conversion check and undo
    // step as typing. A cancelled choice leaves the field alone.
    if (!path.isEmpty())
        m_rows[size_t(row)].edit->setText(path);
}

// Gives -1 for any other widget and for null, as when nothing has the focus.
int CFormInputDlg::RowOf(const QWidget *widget) const
{
    for (int i = 0; i < kRows; ++i)
        if (m_rows[size_t(i)].edit == widget)
            return i;
    return -1;
}

// Return walks down the fields, then scrolls on by one column at a time, and ends on the button
// for a new record. With the focus outside the fields it does nothing.
void CFormInputDlg::OnReturn()
{
    const int row = RowOf(focusWidget());
    if (row < 0)
        return;
    const int rows = std::min(ColumnCount(), int(kRows));
    if (row + 1 < rows) {
        m_rows[size_t(row + 1)].edit->setFocus();
        OnFieldFocus(row + 1);
    } else if (m_nFirstColumn + row + 1 < ColumnCount()) {
        // More columns below the last row: the form moves up one column
        // and the focus stays in the row, now on the next column.
        OnColumnScroll(m_nFirstColumn + 1);
    } else {
        m_btnNew->setFocus();
    }
}

// Return and Enter end here and are not handed to the base class, so they move between fields
// instead of setting off anything there.
void CFormInputDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnReturn();
        return;
    }
    CCardBaseDlg::keyPressEvent(event);
}

// Takes note of the focus and passes the event on; returning true would keep the field from
// handling its own focus.
bool CFormInputDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const int row = RowOf(qobject_cast<QWidget *>(watched));
        if (row >= 0)
            OnFieldFocus(row);
    }
    return CCardBaseDlg::eventFilter(watched, event);
}
