/*
 * Shows the document's address records one card at a time and writes edits back. An index equal to
 * the record count means the new-record page, backed by m_blank, which joins the document only
 * when a filled card is stored. OnInitDialog ties each field to a column before ShowRecord can
 * fill it, and StoreRecord uses the same binding to write. Enter moves between fields, closing
 * stores the card, and Escape leaves without storing.
 */
#include "data/AtenaInputDlg.h"

#include "data/CardRecords.h"
#include "data/DataFrame.h"
#include "data/DataView.h"
#include "document/VeskDoc.h"
#include "foundation/widgets/StateBitmapButton.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

CAtenaInputDlg::CAtenaInputDlg(CDataView &view, QWidget *parent) : CCardBaseDlg(view, parent)
{
    setWindowTitle(QStringLiteral("宛名ﾃﾞｰﾀ"));
    ui::SetControlId(this, 514);
    // -1 marks a field without a column: it is shown disabled and never stored.
    m_bound.fill(-1);
    auto *top = new QVBoxLayout(this);
    auto *nav = new QHBoxLayout;
    nav->addWidget(m_btnTop);
    nav->addWidget(m_btnPrev);
    nav->addWidget(m_counter, 1);
    nav->addWidget(m_btnNext);
    nav->addWidget(m_btnBottom);
    top->addLayout(nav);
    top->addWidget(m_scroll);

    // Two columns of fields: the person and the address on the left, the
    // contacts, the company and the free items on the right.
    auto *grid = new QGridLayout;
    const auto &items = AddressItemTable();
    for (size_t i = 0; i < items.size(); ++i) {
        auto *edit = new QLineEdit(this);
        ui::SetControlId(edit, items[i].control);
        edit->setMinimumWidth(i == 3 || i == 4 ? 320 : 200);
        auto *label = new QLabel(codepage::toUnicode(items[i].name), this);
        label->setBuddy(edit);
        // Items 0 to 4 go left in rows 0 to 4, and the rest start again at row 0 on the right:
        // item 7 lands in row 2, grid columns 2 and 3.
        const int half = i < 5 ? 0 : 1;
        const int row = half == 0 ? int(i) : int(i) - 5;
        grid->addWidget(label, row, half * 2);
        grid->addWidget(edit, row, half * 2 + 1);
        m_edits[i] = edit;
        // textChanged also fires when code sets the text, which is why ShowRecord raises
        // m_bFilling while it fills the fields.
        connect(edit, &QLineEdit::textChanged, this, [this] { OnFieldChange(); });
    }
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);
    top->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    m_btnSearch = new QPushButton(QStringLiteral("住所検索"), this);
    cardinput::PlainButton(m_btnSearch, 1658);
    m_btnNew = new QPushButton(QStringLiteral("新規(&0)"), this);
    cardinput::PlainButton(m_btnNew, 1290);
    m_btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    cardinput::PlainButton(m_btnClose, 1);
    buttons->addWidget(m_btnSearch);
    buttons->addStretch();
    buttons->addWidget(m_btnNew);
    buttons->addWidget(m_btnClose);
    top->addLayout(buttons);
    connect(m_btnSearch, &QPushButton::clicked, this, [this] { OnAddressSearch(); });
    connect(m_btnNew, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(m_btnClose, &QPushButton::clicked, this, [this] { OnClose(); });
}

CVeskDoc *CAtenaInputDlg::Doc() const { return m_view.GetDocument(); }

int CAtenaInputDlg::RecordCount() const
{
    const CVeskDoc *doc = Doc();
    return doc ? int(doc->Records.size()) : 0;
}

bool CAtenaInputDlg::OnInitDialog()
{
    CVeskDoc *doc = Doc();
    if (!doc)
        return false;
    // Made before the first ShowRecord, which enables the fields of the new-record page only when
    // this record exists.
    m_blank = doc->NewDataRecord(true);
    m_bound.fill(-1);
    const auto &items = AddressItemTable();
    for (size_t t = 0; t < m_titles.size() && t < m_columns.size(); ++t) {
        // Titles are matched by exact name. When two titles carry the same name, the later one
        // with a valid column wins; a column outside the table leaves the field unbound.
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].name == m_titles[t] && m_columns[t] >= 0 && m_columns[t] < merge::kColumns)
                m_bound[i] = m_columns[t];
    }
    m_btnSearch->setEnabled(m_pZipQuery && m_pProfile);
    // The upper bound is the count itself, so the new-record page is a valid start, and with no
    // records the only one.
    m_nIndex = std::clamp(m_nIndex, 0, RecordCount());
    ShowRecord(m_nIndex, true);
    return true;
}

// Without fill only the counter, the buttons and the scroll bar are brought up to date, and the
// typing in the fields stays.
void CAtenaInputDlg::ShowRecord(int index, bool fill)
{
    const int n = RecordCount();
    const bool newPage = index >= n;
    if (fill) {
        const CVeskDoc *doc = Doc();
        const MERGERECORD *rec = nullptr;
        // On the new-record page rec stays null, which empties the fields.
        if (!newPage)
            rec = doc && index >= 0 ? doc->Records[size_t(index)].get() : m_blank.get();
        m_bFilling = true;
        for (size_t i = 0; i < m_edits.size(); ++i) {
            const int column = m_bound[i];
            m_edits[i]->setText(rec && column >= 0 ? codepage::toUnicode(rec->Cell(size_t(column))) : QString());
        }
        m_bFilling = false;
    }
    // At the record limit the new-record page has no record to take a card:
    // nothing can be typed there that would then be lost.
    for (size_t i = 0; i < m_edits.size(); ++i)
        m_edits[i]->setEnabled(m_bound[i] >= 0 && (!newPage || m_blank));
    if (n > 0 && index != n) {
        m_counter->setText(QString::asprintf("%d / %d", index + 1, n));
        m_btnTop->setEnabled(index != 0);
        // Inside this branch index is below n, so the button works on the last record too: from
        // there the next page is the new record.
        m_btnNext->setEnabled(index < n);
        m_btnBottom->setEnabled(true);
        m_btnNew->setEnabled(true);
    } else {
        m_counter->setText(QStringLiteral("新規データ"));
        m_btnTop->setEnabled(n > 0);
        m_btnNext->setEnabled(false);
        m_btnBottom->setEnabled(false);
        // An empty new page can't start another one; OnFieldChange enables the button once a bound
        // field has text.
        m_btnNew->setEnabled(false);
    }
    m_btnPrev->setEnabled(index != 0);
    SetScrollBar(n, index);
}

bool CAtenaInputDlg::AnyBoundFieldFilled() const
{
    // Text in an unbound field doesn't count, as it has no column to be stored in.
    for (size_t i = 0; i < m_edits.size(); ++i)
        if (m_bound[i] >= 0 && !m_edits[i]->text().isEmpty())
            return true;
    return false;
}

void CAtenaInputDlg::OnFieldChange()
{
    // Existing records keep the button enabled, and while a card is being filled the changes
    // aren't the user's.
    if (m_bFilling || m_nIndex < RecordCount())
        return;
    m_btnNew->setEnabled(AnyBoundFieldFilled());
}

// Answers whether the card may be left: true also when there is nothing to write, false only when
// a field's text can't be converted. The texts are collected first and written afterwards, so a
// failure in a later field leaves the record untouched.
bool CAtenaInputDlg::StoreRecord(int index)
{
    CVeskDoc *doc = Doc();
    if (!doc)
        return true;
    // Settled once here, because AppendRecord below raises the record count.
    const bool append = index >= RecordCount();
    if (append && (!AnyBoundFieldFilled() || !m_blank))
        return true;
    MERGERECORD &target = append ? *m_blank : *doc->Records[size_t(index)];
    // What the fields would write; a snapshot is taken only when that
    // changes the record, so browsing the cards leaves the data window's
    // short undo history as it was.
    std::vector<std::pair<size_t, std::string>> writes;
    for (size_t i = 0; i < m_edits.size(); ++i) {
        const int column = m_bound[i];
        // A record read with fewer cells grows to the column, as a cell
        // typed in the data window does.
        if (column < 0)
            continue;
        std::string text;
        if (!cardinput::FieldText(m_edits[i], text))
            return false; // nothing stored: the card stays with its typing
        // A new record takes its bound fields whole, empty ones included; an existing one only
        // those that differ.
        if (append || target.Cell(size_t(column)) != text)
            writes.emplace_back(size_t(column), std::move(text));
    }
    if (writes.empty())
        return true;
    // Must come before the first SetCell, or the snapshot would already hold the new texts.
    m_view.PushUndo();
    for (auto &[column, text] : writes)
        target.SetCell(column, text);
    if (append) {
        cardinput::AppendRecord(*doc, m_blank);
        // The old blank now belongs to the document, so the next new page needs a record of its
        // own.
        m_blank = doc->NewDataRecord(true);
    }
    cardinput::RecordsChanged(*doc);
    return true;
}

void CAtenaInputDlg::OnClose()
{
    if (StoreRecord(m_nIndex))
        EndDialog(1);
}

// Keeps Enter from closing the dialog while a field is being typed in: it goes to the next enabled
// field, and from the last one round to the first. With a single enabled field the last step comes
// back to it. On the other buttons it does nothing.
void CAtenaInputDlg::OnOK()
{
    QWidget *focus = focusWidget();
    if (focus == m_btnClose) {
        OnClose();
        return;
    }
    const auto at = std::find(m_edits.begin(), m_edits.end(), focus);
    if (at == m_edits.end())
        return;
    const size_t from = size_t(at - m_edits.begin());
    for (size_t step = 1; step <= m_edits.size(); ++step) {
        QLineEdit *next = m_edits[(from + step) % m_edits.size()];
        if (next->isEnabled()) {
            next->setFocus();
            return;
        }
    }
}

void CAtenaInputDlg::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        OnOK();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The question comes only when something would be lost, and its default button is No, so a
        // hasty Enter keeps the typing.
        if (!HasTypedChanges() || messageBox(QStringLiteral("入力中の内容を破棄して閉じますか?"),
                                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, this) == IDYES)
            reject();
        return;
    }
    CCardBaseDlg::keyPressEvent(event);
}

void CAtenaInputDlg::closeEvent(QCloseEvent *event)
{
    // A card that cannot be stored (a character the table cannot hold) keeps
    // the dialog, with the field to mend.
    if (isVisible())
        OnClose();
    // Still visible means that OnClose did not end the dialog because storing failed.
    if (isVisible())
        event->ignore();
    else
        event->accept();
}

// Compares the fields with the record without converting the typed text, so characters the table
// can't hold count as changes too. On the new-record page any filled bound field is a change.
bool CAtenaInputDlg::HasTypedChanges() const
{
    const CVeskDoc *doc = Doc();
    if (!doc || m_nIndex >= RecordCount())
        return AnyBoundFieldFilled();
    const MERGERECORD &rec = *doc->Records[size_t(m_nIndex)];
    for (size_t i = 0; i < m_edits.size(); ++i)
        if (const int column = m_bound[i];
            column >= 0 && m_edits[i]->text() != codepage::toUnicode(rec.Cell(size_t(column))))
            return true;
    return false;
}

void CAtenaInputDlg::OnAddressSearch()
{
    if (!m_pZipQuery || !m_pProfile)
        return;
    // The postal code, the first address line and the telephone number.
    QLineEdit *zipEdit = m_edits[2], *addressEdit = m_edits[3], *telEdit = m_edits[6];
    std::string zip, address, tel;
    // A text that can't be converted stops the search before the dictionary is asked.
    if (!cardinput::FieldText(zipEdit, zip) || !cardinput::FieldText(addressEdit, address) ||
        !cardinput::FieldText(telEdit, tel))
        return;
    const std::string zipBefore = zip, addressBefore = address;
    if (!CompleteAddressFromDictionary(*m_pZipQuery, *m_pProfile, zip, address, tel, this, m_zipRunner))
        return;
    // Only changed texts are set, since setText clears the field's undo history and moves its
    // cursor.
    if (zip != zipBefore)
        zipEdit->setText(codepage::toUnicode(zip));
    if (address != addressBefore)
        addressEdit->setText(codepage::toUnicode(address));
    addressEdit->setFocus();
    // Moves the cursor to the end without selecting, so the house number can be typed straight on
    // instead of replacing the address.
    addressEdit->end(false);
}
