/*
 * Searches the data view's table for a text and replaces it in the found cell or in all matching
 * cells. Search does the looking for both ways: OnFind reaches it through FindNext and FindFrom
 * from the view's current cell, while OnReplaceAll calls it in a loop from the first cell. A
 * single hit is remembered in m_bFound, m_nFoundRow and m_nFoundColumn, which decide where the
 * next search starts and whether the replace button is enabled. ReplaceCell makes the change
 * itself but takes no undo step, so its callers push one first. Texts are compared as bytes in the
 * table's encoding, and the typed ones are kept as histories in the profile.
 */
#include "data/DataReplaceDlg.h"

#include "data/DataText.h"
#include "data/DataView.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

namespace {

// Each history holds this many entries, numbered from 1.
constexpr int kHistory = 10;

// Key("Find", 1) gives "Find 1", the name under which the latest search text is stored.
std::string Key(const char *name, int i) { return std::string(name) + " " + std::to_string(i); }

// The text with trailing single-byte and double-byte spaces taken off.
std::string TrimTrailingBlanks(std::string text)
{
    for (;;) {
        // One blank is removed per round, so single-byte and double-byte spaces may be mixed at
        // the end. The pair 81 40 is taken off only if charLength also reports a two-byte
        // character at that place.
        if (!text.empty() && text.back() == ' ')
            text.pop_back();
        else if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\x81\x40") == 0 &&
                 codepage::charLength(text, text.size() - 2) == 2)
            text.resize(text.size() - 2);
        else
            return text;
    }
}

// Puts a text at the head of its history. Text that cannot be encoded, or that is empty once its
// trailing blanks are gone, is not stored.
void SaveOne(const char *name, const QString &typed)
{
    auto bytes = codepage::fromUnicode(typed);
    if (!bytes)
        return;
    const std::string text = TrimTrailingBlanks(*bytes);
    if (text.empty())
        return;
    Profile &profile = Profile::app();
    int at = kHistory; // the value dropped when the text is new
    for (int i = 1; i <= kHistory; ++i)
        if (profile.GetProfileString("Config", Key(name, i)) == text) {
            // A text already in the history is moved to the front, so it does not appear twice.
            at = i;
            break;
        }
    // Entries move down from the back, so that each is copied before it is overwritten. For a text
    // found at 4, entries 3, 2 and 1 move to 4, 3 and 2. A new text starts at 10 and pushes out
    // the old tenth entry. A text already at 1 moves nothing.
    for (int k = at - 1; k >= 1; --k)
        profile.WriteProfileString("Config", Key(name, k + 1), profile.GetProfileString("Config", Key(name, k)));
    profile.WriteProfileString("Config", Key(name, 1), text);
}

void LoadOne(const char *name, QComboBox *combo)
{
    // Clearing and refilling an editable combo box changes its edit text, so what the user has
    // typed is saved first and put back at the end. Signals are blocked meanwhile, so that nobody
    // reacts to the passing states.
    const QString typed = combo->currentText();
    const QSignalBlocker block(combo);
    combo->clear();
    for (const std::string &text : datatext::ReadHistory(name))
        combo->addItem(codepage::toUnicode(text));
    combo->setEditText(typed);
}

// A combo box that reloads the histories whenever its list opens.
class HistoryCombo : public QComboBox
{
public:
    // The dialog is still being constructed when this runs; the pointer is only stored here and
    // first used when the list opens.
    explicit HistoryCombo(CDataReplaceDlg *dlg) : m_dlg(dlg) { setEditable(true); }
    void showPopup() override
    {
        // SaveHistory writes to the profile and not to the boxes, so the lists are refreshed here,
        // before the base class shows them.
        m_dlg->LoadHistory();
        QComboBox::showPopup();
    }

private:
    CDataReplaceDlg *m_dlg;
};

} // namespace

CDataReplaceDlg::CDataReplaceDlg(CDataView &view, QWidget *parent) : ui::Dialog(parent), m_view(view)
{
    setWindowTitle(QStringLiteral("文字列の置換"));
    ui::SetControlId(this, 520);
    // Returns the widget with its own type, so that a control can be created, numbered and stored
    // in one expression.
    auto id = [](auto *w, unsigned n) {
        ui::SetControlId(w, n);
        return w;
    };
    m_comboFind = id(new HistoryCombo(this), 1765);
    m_comboItem = id(new QComboBox, 1762);
    m_comboReplace = id(new HistoryCombo(this), 1768);
    m_comboFind->setMinimumWidth(240);
    m_checkCase = id(new QCheckBox(QStringLiteral("大/小文字を区別する(&S)")), 1796);
    m_radioCell = id(new QRadioButton(QStringLiteral("セルを置換える")), 1750);
    m_radioPart = id(new QRadioButton(QStringLiteral("部分文字列を置換える")), 1753);
    m_buttonUp = id(new QPushButton(QStringLiteral("検索↑(&F)")), 1371);
    m_buttonDown = id(new QPushButton(QStringLiteral("検索↓(&B)")), 1291);
    m_buttonReplace = id(new QPushButton(QStringLiteral("置換(&R)")), 1743);
    m_buttonAll = id(new QPushButton(QStringLiteral("全置換(&A)")), 1747);
    auto *close = id(new QPushButton(QStringLiteral("終了(&X)")), 2);
    // Enter searches downwards.
    m_buttonDown->setDefault(true);
    connect(m_buttonUp, &QPushButton::clicked, this, [this] { OnFind(true); });
    connect(m_buttonDown, &QPushButton::clicked, this, [this] { OnFind(false); });
    connect(m_buttonReplace, &QPushButton::clicked, this, [this] { OnReplace(); });
    // The number of replaced cells that OnReplaceAll returns is not used here.
    connect(m_buttonAll, &QPushButton::clicked, this, [this] { OnReplaceAll(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });

    auto *grid = new QGridLayout;
    auto label = [](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("検索文字列(&N)"), m_comboFind), 0, 0);
    grid->addWidget(m_comboFind, 0, 1);
    grid->addWidget(label(QStringLiteral("検索項目(&M)"), m_comboItem), 1, 0);
    grid->addWidget(m_comboItem, 1, 1);
    grid->addWidget(label(QStringLiteral("置換文字列(&E)"), m_comboReplace), 2, 0);
    grid->addWidget(m_comboReplace, 2, 1);
    grid->addWidget(m_checkCase, 3, 1);
    grid->addWidget(m_radioCell, 4, 1);
    grid->addWidget(m_radioPart, 5, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {m_buttonUp, m_buttonDown, m_buttonReplace, m_buttonAll, close})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
}

bool CDataReplaceDlg::OnInitDialog()
{
    LoadHistory();
    m_comboFind->setEditText(QString());
    m_comboReplace->setEditText(QString());
    const QString all = QStringLiteral("＜全項目＞");
    if (const CVeskDoc *doc = m_view.GetDocument())
        datatext::FillColumnCombo(m_comboItem, *doc, &all);
    // Entry 0 stands for all columns. Search takes entry n as column n - 1, so the order of the
    // entries matters.
    m_comboItem->setCurrentIndex(0);
    m_checkCase->setChecked(false);
    m_radioCell->setChecked(true);
    // With no hit remembered, the first search includes the current cell and the replace button
    // starts out disabled.
    m_bFound = false;
    UpdateReplaceButton();
    return true;
}

void CDataReplaceDlg::LoadHistory()
{
    LoadOne("Find", m_comboFind);
    LoadOne("Replace", m_comboReplace);
}

// Both boxes are stored, whichever button was pressed; SaveOne passes over an empty one.
void CDataReplaceDlg::SaveHistory()
{
    SaveOne("Replace", m_comboReplace->currentText());
    SaveOne("Find", m_comboFind->currentText());
}

// Reports an empty text and one that cannot be encoded with different messages, and puts the focus
// back on the box. The output is set only on success.
bool CDataReplaceDlg::SearchText(std::string &out)
{
    auto bytes = codepage::fromUnicode(m_comboFind->currentText());
    if (!bytes || bytes->empty()) {
        messageBox(bytes ? QStringLiteral("検索文字列を入力して下さい") : QStringLiteral("使用できない文字が含まれています。"),
                   MB_OK | MB_ICONEXCLAMATION, this);
        m_comboFind->setFocus();
        return false;
    }
    out = std::move(*bytes);
    return true;
}

// Reads the search settings from the controls and folds the text when case does not matter,
// because Search expects a key that is already folded.
bool CDataReplaceDlg::FindFrom(int &row, int &column, bool backwards, bool inclusive) const
{
    auto bytes = codepage::fromUnicode(m_comboFind->currentText());
    if (!bytes)
        return false;
    const bool matchCase = m_checkCase->isChecked();
    return Search(row, column, backwards, inclusive, matchCase ? *bytes : datatext::FoldUpper(*bytes), matchCase,
                  m_comboItem->currentIndex());
}

// The position is both start and result: a hit overwrites row and column, a failure leaves them as
// they were. The search runs along the rows and ends at the edge of the table without wrapping
// round.
bool CDataReplaceDlg::Search(int &row, int &column, bool backwards, bool inclusive, const std::string &key,
                             bool matchCase, int item) const
{
    const CVeskDoc *doc = m_view.GetDocument();
    if (!doc)
        return false;
    const int step = backwards ? -1 : 1;
    const int count = int(doc->Records.size());
    // An exclusive search begins one cell further on. If that lies past the last column, the inner
    // loop does not run and the search goes on at column 0 of the next row; backwards it goes on
    // at the last column of the row before.
    int r = row, c = inclusive ? column : column + step;
    if (r < 0 || r >= count)
        return false;
    std::string folded;
    for (; r >= 0 && r < count; r += step, c = backwards ? merge::kColumns - 1 : 0) {
        const MERGERECORD &rec = *doc->Records[size_t(r)];
        for (; c >= 0 && c < merge::kColumns; c += step) {
            // With a single column chosen the others are passed over: item 3 lets only column 2
            // through.
            if (item > 0 && c != item - 1)
                continue;
            const std::string_view cell = rec.Cell(size_t(c));
            // A cell shorter than the key cannot contain it. This also holds for folded text,
            // since folding keeps the lengths, and it spares the folding of such cells.
            if (cell.size() < key.size() || (key.size() > 0 && cell.empty()))
                continue;
            if (!matchCase)
                folded = datatext::FoldUpper(cell);
            if (datatext::Find(matchCase ? cell : std::string_view(folded), key) != std::string_view::npos) {
                row = r;
                column = c;
                return true;
            }
        }
    }
    return false;
}

// Starts from the view's current cell, which itself is examined only if fromCurrent is true.
bool CDataReplaceDlg::FindNext(bool backwards, bool fromCurrent)
{
    int row = m_view.CurrentRow(), column = m_view.CurrentColumn();
    const CVeskDoc *doc = m_view.GetDocument();
    if (!doc || row < 0 || row >= int(doc->Records.size()))
        return false;
    if (FindFrom(row, column, backwards, fromCurrent)) {
        m_bFound = true;
        m_nFoundRow = row;
        m_nFoundColumn = column;
        return true;
    }
    // Forgetting the hit makes the next OnFind include the current cell again.
    m_bFound = false;
    m_nFoundRow = m_nFoundColumn = 0;
    return false;
}

// Changes the record in place and marks the document as modified. Updating the views is left to
// the caller.
bool CDataReplaceDlg::ReplaceCell(int row, int column, const std::string &find, const std::string &replacement)
{
    CVeskDoc *doc = m_view.GetDocument();
    if (!doc || row < 0 || row >= int(doc->Records.size()) || column < 0 || column >= merge::kColumns)
        return false;
    MERGERECORD &rec = *doc->Records[size_t(row)];
    if (m_radioCell->isChecked()) {
        // In this mode the whole content gives way to the replacement, whatever else the cell
        // held.
        rec.SetCell(size_t(column), replacement);
    } else if (!find.empty()) {
        const bool matchCase = m_checkCase->isChecked();
        const std::string key = matchCase ? find : datatext::FoldUpper(find);
        std::string text(rec.Cell(size_t(column)));
        // Folding keeps every character's length, so positions found in the
        // folded copy hold in the text itself.
        for (size_t at = 0;;) {
            // The text is folded again in each round because the last replacement changed it.
            const std::string folded = matchCase ? text : datatext::FoldUpper(text);
            at = datatext::Find(folded, key, at);
            if (at == std::string::npos)
                break;
            text.replace(at, key.size(), replacement);
            // Going on behind the inserted text keeps the replacement from being searched itself.
            // Replacing "a" with "aa" in "aba" gives "aaba" with the search resuming at 2, then
            // "aabaa" resuming at 5, where it ends. Without this step the loop would find its own
            // output again and again.
            at += replacement.size();
        }
        rec.SetCell(size_t(column), text);
    }
    doc->SetModifiedFlag(true);
    return true;
}

// An empty replacement is allowed and removes the text; one that cannot be encoded changes nothing
// and gives false.
bool CDataReplaceDlg::ReplaceAtFound()
{
    auto find = codepage::fromUnicode(m_comboFind->currentText());
    auto replacement = codepage::fromUnicode(m_comboReplace->currentText());
    if (!find || !replacement)
        return false;
    return ReplaceCell(m_nFoundRow, m_nFoundColumn, *find, *replacement);
}

// Replacing is possible only while the view still stands on the cell that was found.
void CDataReplaceDlg::UpdateReplaceButton()
{
    m_buttonReplace->setEnabled(m_bFound && m_nFoundColumn == m_view.CurrentColumn() &&
                                m_nFoundRow == m_view.CurrentRow());
}

void CDataReplaceDlg::OnFind(bool backwards)
{
    std::string text;
    if (!SearchText(text))
        return;
    // The texts enter the histories before the search, so they are kept even without a hit.
    SaveHistory();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // After a hit the search goes on behind the current cell, as it would otherwise find the same
    // one again. Without a hit the current cell is examined too.
    const bool found = FindNext(backwards, !m_bFound);
    QApplication::restoreOverrideCursor();
    if (found)
        m_view.SelectCellAndShow(m_nFoundColumn, m_nFoundRow);
    else
        messageBox(backwards ? QStringLiteral("最先端まで検索しました。") : QStringLiteral("最後尾まで検索しました。"),
                   MB_OK | MB_ICONINFORMATION, this);
    // This has to follow the selection of the found cell, because the button's state depends on
    // the view's current cell.
    UpdateReplaceButton();
}

void CDataReplaceDlg::OnReplace()
{
    // The search text is fetched only to check it; ReplaceAtFound reads the box itself.
    std::string text;
    if (!SearchText(text))
        return;
    if (!codepage::canEncode(m_comboReplace->currentText())) {
        messageBox(QStringLiteral("使用できない文字が含まれています。"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    // The undo step has to be taken before the cell changes.
    m_view.PushUndo();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = ReplaceAtFound();
    QApplication::restoreOverrideCursor();
    if (CVeskDoc *doc = m_view.GetDocument(); doc && written)
        doc->UpdateAllViews(nullptr, 0, reinterpret_cast<void *>(intptr_t(-1)));
    // The hit is used up, so the button stays disabled until the next successful search.
    m_bFound = false;
    m_nFoundRow = m_nFoundColumn = 0;
    UpdateReplaceButton();
}

// Works through the table from the first cell, wherever the view stands. Returns the number of
// cells changed, not of occurrences; it is 0 as well when a text is refused.
int CDataReplaceDlg::OnReplaceAll()
{
    std::string find;
    if (!SearchText(find))
        return 0;
    auto replacement = codepage::fromUnicode(m_comboReplace->currentText());
    if (!replacement) {
        messageBox(QStringLiteral("使用できない文字が含まれています。"), MB_OK | MB_ICONEXCLAMATION, this);
        return 0;
    }
    SaveHistory();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The cells are found and replaced in the table, and only the last one
    // is selected and shown: selecting every hit in the window would repaint
    // it once per cell.
    const bool matchCase = m_checkCase->isChecked();
    // The key is folded once for the whole run, while ReplaceCell is given the text as typed and
    // folds it itself.
    const std::string key = matchCase ? find : datatext::FoldUpper(find);
    const int item = m_comboItem->currentIndex();
    int row = 0, column = 0, count = 0, lastRow = 0, lastColumn = 0;
    // Only the first round examines its starting cell. Later ones begin behind the cell just
    // replaced, so no cell is visited twice and the loop ends even if the replacement contains the
    // search text.
    for (bool inclusive = true; Search(row, column, false, inclusive, key, matchCase, item); inclusive = false) {
        // One undo step, taken at the first hit, covers the whole run; without a hit none is
        // added.
        if (count == 0)
            m_view.PushUndo();
        ReplaceCell(row, column, find, *replacement);
        lastRow = row;
        lastColumn = column;
        ++count;
    }
    // Without a hit both positions are still 0 and the first cell is selected.
    m_view.SelectCellAndShow(lastColumn, lastRow);
    if (CVeskDoc *doc = m_view.GetDocument())
        doc->UpdateAllViews(nullptr, 0, reinterpret_cast<void *>(intptr_t(-1)));
    // The normal cursor returns before a message box waits for the user.
    QApplication::restoreOverrideCursor();
    if (count > 0)
        messageBox(QStringLiteral("%1個所 置換えました。").arg(count), MB_OK | MB_ICONINFORMATION, this);
    else
        messageBox(QStringLiteral("該当するデータが1つもありません。"), MB_OK | MB_ICONWARNING, this);
    m_bFound = false;
    UpdateReplaceButton();
    return count;
}
