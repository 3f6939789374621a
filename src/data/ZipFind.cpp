/*
 * Runs a modal search dialog whose lists are filled from one shared query block, m_query. The
 * search and selection handlers copy the controls to the fields, set keys, level and indexes in
 * the block and call MultiDB_Search, which answers in the block's prefs, cities, towns, subs and
 * corps. Key searches continue in ShowFoundPlaces; a click in a list searches below the chosen
 * row. Towns and corporations are copied to m_towns and m_hojin, because later searches reuse the
 * block. List rows serve as indexes, so a list and the data behind it must change together. OnOK
 * turns the selected rows into the result fields.
 */
#include "data/ZipFind.h"

#include "data/ZipSearch.h"
#include "foundation/StringHelpers.h"
#include "foundation/widgets/FoldingField.h"
#include "platform/Codepage.h"
#include "platform/InputMethod.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/postal/ZipQuery.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

const char kNotFound[] = "住所を確定できませんでした";

// Turns a UTF-8 literal of this source into code page 932. The result is dereferenced without a
// test, so pass fixed texts that the code page can hold.
std::string sj(const char *utf8)
{
    return *codepage::fromUtf8(utf8);
}

QString qs(const std::string &cp932)
{
    return codepage::toUnicode(cp932);
}

// The lossy conversion gives a string for whatever was typed, so DoDataExchange needs no failure
// path.
std::string fromWidget(const QString &text)
{
    return codepage::fromUnicodeLossy(text);
}

// The wait cursor while a list is reloaded.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QPushButton *makeButton(const char *text, int id)
{
    auto *b = new QPushButton(QString::fromUtf8(text));
    b->setObjectName(QStringLiteral("id%1").arg(id));
    // Qt makes push buttons in a dialog auto-default. Left on, Return could press a search button
    // instead of OK.
    b->setAutoDefault(false);
    return b;
}

QListWidget *makeList(int id)
{
    auto *l = new QListWidget;
    l->setObjectName(QStringLiteral("id%1").arg(id));
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

// Serves both the edit's length limit and the number in its refusal message, so the two agree.
constexpr int kHojinChars = 49;

QLineEdit *makeEdit(int id)
{
    auto *e = new QLineEdit;
    e->setObjectName(QStringLiteral("id%1").arg(id));
    return e;
}

} // namespace

CZipFind::CZipFind(ZIPQUERY &query, Profile &profile, QWidget *parent)
    : QDialog(parent), m_query(query), m_profile(profile)
{
    // The settings are read once, here. A change of code set in the profile takes effect with the
    // next dialog object.
    m_nZipDicCheck = profile.GetProfileInt("Config", "ZipDicCheck", 1);
    m_nHojinCheck = profile.GetProfileInt("Config", "AddrHojinCheck", 0);
    m_nCodeSet = profile.GetProfileInt(sj("住所ﾃﾞｰﾀ設定"), sj("旧郵便番号"), 0) ? kZipOldCodes : kZipCurrentCodes;

    setWindowTitle(QString::fromUtf8("住所の検索"));
    setObjectName(QStringLiteral("id313"));

    m_editZip1 = makeEdit(1634);
    m_editZip2 = makeEdit(564);
    m_editTel = makeEdit(1793);
    m_editHojin = makeEdit(587);
    // Digits and the wildcards; full-width ones, as the input method gives
    // them, are taken as theirs.
    auto zipChar = [](QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('*') || c == QLatin1Char('?'); };
    FoldAsTyped(m_editZip1, FieldAlphabet::Ascii, zipChar);
    FoldAsTyped(m_editZip2, FieldAlphabet::Ascii, zipChar);
    // 3 characters here and 12 in the second box make the 15 named in the refusal message below;
    // change the three numbers together.
    m_editZip1->setMaxLength(3);
    m_editZip2->setMaxLength(12);
    m_editZip1->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    m_editZip2->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    m_editTel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_editTel->setMaxLength(20);
    // The name goes to the dictionary in full width, two bytes a
    // character, in a key of 98 bytes between its wildcards.
    m_editHojin->setMaxLength(kHojinChars);
    // A postcode committed whole in the first box goes on into the second;
    // what no box has room for is refused whole rather than cut.
    TakeCommitsWhole(m_editZip1, {m_editZip2, QLatin1Char('-'), {}});
    TakeCommitsWhole(m_editZip2, {nullptr, {}, [] { return QString::asprintf("郵便番号は%d桁まで入力可能です", 15); }});
    TakeCommitsWhole(m_editTel, {nullptr, {}, [] { return QString::asprintf("電話番号は%d桁まで入力可能です", 20); }});
    TakeCommitsWhole(m_editHojin, {nullptr, {}, [] { return QString::asprintf("法人名は全角%d文字まで入力可能です", kHojinChars); }});
    // A full first box moves the caret on, as the customer barcode's boxes
    // do: the code is typed on without a move of the hand.
    connect(m_editZip1, &QLineEdit::textEdited, this, [this] {
        // textEdited reports the user's edits and not setText, so filling the boxes from
        // DoDataExchange does not move the focus.
        if (m_editZip1->hasFocus() && m_editZip1->text().size() >= m_editZip1->maxLength())
            m_editZip2->setFocus(Qt::OtherFocusReason);
    });

    m_listPref = makeList(649);
    m_listCity = makeList(650);
    m_listTown = makeList(651);
    m_listHojin = makeList(653);

    m_checkPref = new QCheckBox(QString::fromUtf8("都道府県名を住所データに入力する"));
    m_checkPref->setObjectName(QStringLiteral("id652"));
    m_checkHojin = new QCheckBox(QString::fromUtf8("法人名を住所データに入力する"));
    m_checkHojin->setObjectName(QStringLiteral("id605"));

    QPushButton *searchZip = makeButton("郵便番号で検索", 1658);
    QPushButton *searchTel = makeButton("電話番号で検索", 815);
    QPushButton *searchHojin = makeButton("法人名で検索", 816);
    QPushButton *showAll = makeButton("全住所を表示", 716);

    auto *keys = new QGridLayout;
    auto *zipRow = new QHBoxLayout;
    zipRow->addWidget(new QLabel(QString::fromUtf8("〒")));
    zipRow->addWidget(m_editZip1);
    zipRow->addWidget(new QLabel(QStringLiteral("-")));
    zipRow->addWidget(m_editZip2);
    zipRow->addStretch();
    keys->addLayout(zipRow, 0, 0);
    keys->addWidget(searchZip, 0, 1);
    auto *telRow = new QHBoxLayout;
    telRow->addWidget(new QLabel(QStringLiteral("TEL")));
    telRow->addWidget(m_editTel);
    keys->addLayout(telRow, 1, 0);
    keys->addWidget(searchTel, 1, 1);
    auto *hojinRow = new QHBoxLayout;
    hojinRow->addWidget(new QLabel(QString::fromUtf8("法人名")));
    hojinRow->addWidget(m_editHojin);
    keys->addLayout(hojinRow, 2, 0);
    keys->addWidget(searchHojin, 2, 1);
    keys->addWidget(showAll, 3, 1);
    keys->setColumnStretch(0, 1);

    auto titled = [](const char *title, QListWidget *list) {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(QString::fromUtf8(title)));
        box->addWidget(list);
        return box;
    };
    auto *lists = new QHBoxLayout;
    lists->addLayout(titled("都道府県", m_listPref), 2);
    lists->addLayout(titled("市区郡町村", m_listCity), 3);
    lists->addLayout(titled("町名・大字", m_listTown), 5);

    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("id1"));
    QPushButton *cancel = buttons->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("id2"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    auto *checks = new QVBoxLayout;
    checks->addWidget(m_checkPref);
    checks->addWidget(m_checkHojin);
    bottom->addLayout(checks, 1);
    bottom->addWidget(buttons, 0, Qt::AlignBottom);

    auto *top = new QVBoxLayout(this);
    top->addLayout(keys);
    top->addLayout(lists, 3);
    top->addLayout(titled("法人名", m_listHojin), 1);
    top->addLayout(bottom);
    m_listPref->setMinimumHeight(200);
    m_listTown->setMinimumWidth(300);
    resize(720, 520);

    connect(searchZip, &QPushButton::clicked, this, [this] { OnSearchZip(); });
    connect(searchTel, &QPushButton::clicked, this, [this] { OnSearchTel(); });
    connect(searchHojin, &QPushButton::clicked, this, [this] { OnSearchHojin(); });
    connect(showAll, &QPushButton::clicked, this, [this] { OnShowAll(); });
    // currentRowChanged also fires when code changes the row. The fill methods and ResetList
    // therefore block the list's signals; otherwise filling one list would start the searches of
    // its handler.
    connect(m_listPref, &QListWidget::currentRowChanged, this, [this] { OnSelchangePref(); });
    connect(m_listCity, &QListWidget::currentRowChanged, this, [this] { OnSelchangeCity(); });
    connect(m_listTown, &QListWidget::currentRowChanged, this, [this] { OnSelchangeTown(); });
    connect(m_listTown, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });

    // The lists are not filtered, so Return pressed in them keeps the dialog's normal handling.
    for (QWidget *w : {static_cast<QWidget *>(m_editZip1), static_cast<QWidget *>(m_editZip2),
                       static_cast<QWidget *>(m_editTel), static_cast<QWidget *>(m_editHojin),
                       static_cast<QWidget *>(m_checkPref), static_cast<QWidget *>(m_checkHojin)})
        w->installEventFilter(this);
}

// Writes the field as the last DoDataExchange(true) left it, not the check box itself. The profile
// is held by reference and must outlive the dialog. AddrHojinCheck is different: OnOK writes it,
// so Cancel leaves it as it was.
CZipFind::~CZipFind()
{
    m_profile.WriteProfileInt("Config", "ZipDicCheck", m_nZipDicCheck);
}

// The lists are filled before exec, so a "not found" message appears before the dialog does.
int CZipFind::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Covers the edits and check boxes; list selections are read straight from the lists. A handler
// that ends with DoDataExchange(false) must begin with DoDataExchange(true), or the old field
// values would replace what the user has just typed.
void CZipFind::DoDataExchange(bool save)
{
    if (save) {
        m_strZip1 = fromWidget(m_editZip1->text());
        m_strZip2 = fromWidget(m_editZip2->text());
        m_strTel = fromWidget(m_editTel->text());
        m_strHojin = fromWidget(m_editHojin->text());
        m_nZipDicCheck = m_checkPref->isChecked() ? 1 : 0;
        m_nHojinCheck = m_checkHojin->isChecked() ? 1 : 0;
    } else {
        m_editZip1->setText(qs(m_strZip1));
        m_editZip2->setText(qs(m_strZip2));
        m_editTel->setText(qs(m_strTel));
        m_editHojin->setText(qs(m_strHojin));
        m_checkPref->setChecked(m_nZipDicCheck != 0);
        m_checkHojin->setChecked(m_nHojinCheck != 0);
    }
}

// Return in an edit moves on to the next control rather than closing the
// dialog; in a check box it toggles the box. Entering a postal-code or
// telephone edit closes the input method: codes are typed in half-width
// digits. The corporate name is Japanese and keeps the input method.
bool CZipFind::eventFilter(QObject *watched, QEvent *event)
{
    // An object that is not a widget gives null here and falls through to the base class.
    auto *w = qobject_cast<QWidget *>(watched);
    if (w && event->type() == QEvent::FocusIn && (w == m_editZip1 || w == m_editZip2 || w == m_editTel))
        inputmethod::setOpenStatus(w, false);
    if (w && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (auto *box = qobject_cast<QCheckBox *>(w))
                box->toggle();
            else
                focusNextChild();
            // Consuming the key keeps it from the dialog, which would otherwise press its default
            // button. The focus event above is not consumed, as the edit still needs it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Empties a list without starting its selection handler. Passing false for disable leaves the
// enabled state as it is and does not switch the list on; callers do that once they have something
// to show.
void CZipFind::ResetList(QListWidget *list, bool disable)
{
    const QSignalBlocker block(list);
    list->clear();
    if (disable)
        list->setEnabled(false);
}

void CZipFind::ShowNotFound()
{
    messageBox(QString::fromUtf8(kNotFound), MB_OK, this);
}

// Keys left from a telephone or corporate search are cleared first, so that the postal code alone
// decides. The two boxes are joined before the key is made: "123" and "4567" go in as "1234567".
int CZipFind::SearchByZipKey()
{
    m_query.ClearKeys();
    m_query.codeSet = m_nCodeSet;
    m_query.zipKey = MakeZipKey(m_strZip1 + m_strZip2);
    return MultiDB_Search(m_query);
}

// Row i is m_query.prefs[i], an order OnSelchangePref relies on when it uses the row as prefIndex.
// An index outside the list, such as the -1 set for "show all", leaves no row chosen. The blocker
// silences the widget's own signals; the view still follows its model.
void CZipFind::FillPrefs()
{
    const QSignalBlocker block(m_listPref);
    m_listPref->clear();
    for (const ZIPAREA &a : m_query.prefs)
        m_listPref->addItem(qs(a.name));
    if (m_query.prefIndex >= 0 && m_query.prefIndex < m_listPref->count())
        m_listPref->setCurrentRow(m_query.prefIndex);
    else
        m_listPref->setCurrentRow(-1);
}

// Row i is m_query.cities[i]; OnSelchangeCity and OnOK both index by row. A city with a code of
// its own is shown as code, space, name, and one without as the name alone.
void CZipFind::FillCities()
{
    const QSignalBlocker block(m_listCity);
    m_listCity->clear();
    for (const ZIPAREA &a : m_query.cities) {
        const std::string &code = ZipCodeOf(a, m_nCodeSet);
        m_listCity->addItem(qs(code.empty() ? a.name : code + " " + a.name));
    }
    if (m_query.cityIndex >= 0 && m_query.cityIndex < m_listCity->count())
        m_listCity->setCurrentRow(m_query.cityIndex);
}

// Lists the towns of the city at prefIndex and cityIndex, then searches once more for each town's
// sub-entries: 30 towns take 31 searches. It appends to m_towns, so callers clear that first. If
// the first search fails, nothing is added. If the search for one town fails, that town merely has
// no sub-entries and the loop goes on. Afterwards the block's townIndex, subs and corps belong to
// the last town searched.
int CZipFind::RunTownListing()
{
    m_query.searchKind = kZipSearchBelow;
    m_query.level = ZipLevel::towns;
    int result = MultiDB_Search(m_query);
    if (result != kZipOk)
        return result;
    for (const ZIPAREA &a : m_query.towns)
        m_towns.push_back({ZipCodeOf(a, m_nCodeSet), a.name, a.text, {}});
    m_query.level = ZipLevel::belowTown;
    // Runs over the copy in m_towns, because the searches in the loop write their answers into the
    // same block.
    for (size_t i = 0; i < m_towns.size(); ++i) {
        m_query.townIndex = static_cast<int>(i);
        result = MultiDB_Search(m_query);
        if (result == kZipOk)
            for (const ZIPAREA &s : m_query.subs)
                m_towns[i].subs.push_back({ZipCodeOf(s, m_nCodeSet), s.name, s.text});
    }
    return result;
}

// Writes one line for each sub-entry, or a single line for a town without any. TownOfLine counts
// lines by the same rule to find its way back, so a change here needs the same change there.
void CZipFind::FillTowns()
{
    const QSignalBlocker block(m_listTown);
    m_listTown->clear();
    auto line = [](const std::string &code, const std::string &name, const std::string &sub) {
        char head[16];
        // Right-aligns the code in eight places and adds a space: "1234567" becomes " 1234567 ".
        // An empty code leaves nine spaces.
        std::snprintf(head, sizeof head, "%8s ", code.c_str());
        std::string text = head + name;
        if (!sub.empty())
            text += " " + sub;
        return qs(text);
    };
    // The city-wide code has no town; its line says so in Japan Post's
    // words, while choosing it takes no town name.
    const std::string cityWide = sj("（以下に掲載がない場合）");
    for (const TownEntry &t : m_towns) {
        const std::string &shown = t.name.empty() ? cityWide : t.name;
        if (t.subs.empty())
            m_listTown->addItem(line(t.zip, shown, {}));
        for (const SubEntry &s : t.subs)
            m_listTown->addItem(line(s.zip, shown, s.name));
    }
    // A single line is selected for the user so that OK works at once. Signals are blocked, so
    // OnSelchangeTown does not run for it.
    if (m_listTown->count() == 1)
        m_listTown->setCurrentRow(0);
    m_listTown->setEnabled(m_listTown->count() > 0);
}

// Empties the list and m_hojin together, so that row i remains m_hojin[i], then refills both from
// m_query.corps. Call it with false only while corps still holds the wanted answer, before another
// search replaces it.
void CZipFind::FillHojin(bool clearOnly)
{
    const QSignalBlocker block(m_listHojin);
    m_listHojin->clear();
    m_hojin.clear();
    if (clearOnly)
        return;
    for (const ZIPCORP &c : m_query.corps) {
        m_listHojin->addItem(qs(c.name));
        m_hojin.push_back({ZipCodeOf(c, m_nCodeSet), c.name, c.address});
    }
    m_listHojin->setEnabled(true);
}

// Callers have already saved the controls to the fields, so the last step puts back what the user
// typed. The postal-code search passes false, which leaves the corporate list alone.
void CZipFind::ShowFailedSearch(bool corporateListToo)
{
    ShowNotFound();
    for (QListWidget *l : {m_listPref, m_listCity, m_listTown})
        ResetList(l, true);
    m_towns.clear();
    if (corporateListToo) {
        ResetList(m_listHojin, true);
        m_hojin.clear();
    }
    DoDataExchange(false);
}

// After a search by key: its prefectures, the cities of the first and the
// towns of the first city.
void CZipFind::ShowFoundPlaces()
{
    m_listPref->setEnabled(true);
    m_listCity->setEnabled(true);
    FillPrefs();
    FillCities();
    // RunTownListing appends to m_towns and reads both indexes from the block, so the clearing and
    // the zeros must come before it.
    m_towns.clear();
    m_query.prefIndex = m_query.cityIndex = 0;
    RunTownListing();
    FillTowns();
}

bool CZipFind::OnInitDialog()
{
    DoDataExchange(false);
    m_query.ClearKeys();
    bool showAll = false;
    int result;
    // A postal code from the caller wins over an address text, and with neither the search takes
    // every code through "*". In that last case only the prefectures are listed and the user
    // browses down from there.
    if (!m_strZip1.empty()) {
        result = SearchByZipKey();
    } else if (!m_strCity.empty()) {
        result = SearchZipByAddress(m_strCity, m_query);
    } else {
        m_query.codeSet = m_nCodeSet;
        m_query.zipKey = "*";
        result = MultiDB_Search(m_query);
        showAll = true;
    }
    if (result != kZipOk) {
        ShowNotFound();
        // A start text that finds nothing still opens a usable dialog, with the prefectures listed
        // for browsing.
        OnShowAll();
        return true;
    }
    if (showAll) {
        m_query.prefIndex = -1; // nothing chosen yet: the first click lists
        FillPrefs();
        ResetList(m_listCity, true);
        ResetList(m_listTown, true);
        ResetList(m_listHojin, true);
    } else {
        ShowFoundPlaces();
    }
    return true;
}

void CZipFind::OnSearchZip()
{
    DoDataExchange(true);
    const int result = SearchByZipKey();
    if (result != kZipOk || m_query.prefs.empty()) {
        ShowFailedSearch(false);
        return;
    }
    // The towns shown now come from a new search, so corporations listed for an earlier one are
    // cleared next.
    ShowFoundPlaces();
    FillHojin(true);
    DoDataExchange(false);
}

void CZipFind::OnSearchTel()
{
    DoDataExchange(true);
    std::string tel = m_strTel;
    // Full-width digits are narrowed first, because the loop below keeps just the bytes '0' to '9'
    // and drops hyphens and spaces.
    ToHalfWidth(tel);
    std::string digits;
    for (char c : tel)
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    int result = kZipNoData;
    // The first six digits, then once more with five.
    for (size_t n = 6; digits.size() >= 6 && n >= 5 && (result != kZipOk || m_query.prefs.empty()); --n) {
        // "03-1234-5678" is tried as "031234" and, if that finds no prefecture, as "03123". With
        // fewer than six digits no search is made, and result keeps kZipNoData, which leads to the
        // failure message.
        m_query.ClearKeys();
        m_query.codeSet = m_nCodeSet;
        m_query.telKey = digits.substr(0, n);
        result = MultiDB_Search(m_query);
    }
    if (result != kZipOk || m_query.prefs.empty()) {
        ShowFailedSearch(true);
        return;
    }
    ShowFoundPlaces();
    DoDataExchange(false);
}

void CZipFind::OnSearchHojin()
{
    DoDataExchange(true);
    // Corporate names are kept in full-width characters.
    std::string name = m_strHojin;
    ToFullWidth(name);
    std::string key = "*" + name;
    // The cut is made before the closing wildcard is added and holds back one byte for it, so that
    // a long name still ends in "*".
    TruncateMbcsString(key, kZipCorpKeyMax - 1);
    key += "*";
    std::string address = m_strCity;
    TruncateMbcsString(address, kZipAddressKeyMax);
    m_query.ClearKeys();
    m_query.codeSet = m_nCodeSet;
    m_query.corpKey = key;
    // The address narrows the search by m_strCity, which has no control of its own: it holds the
    // caller's text, or the city of an earlier OK.
    m_query.addressKey = address;
    const int result = MultiDB_Search(m_query);
    if (result != kZipOk || m_query.prefs.empty()) {
        ShowFailedSearch(true);
        return;
    }
    // The corporate codes the name matched, before the town listing
    // replaces the block's corporate list.
    FillHojin(false);
    ShowFoundPlaces();
    DoDataExchange(false);
}

// Refills the prefectures with none chosen. If the search fails, the prefecture list stays as it
// was, while the lower lists and their data are emptied in either case.
void CZipFind::OnShowAll()
{
    m_query.ClearKeys();
    m_query.codeSet = m_nCodeSet;
    m_query.zipKey = "*";
    if (MultiDB_Search(m_query) == kZipOk) {
        m_listPref->setEnabled(true);
        m_query.prefIndex = -1; // nothing chosen yet: the first click lists
        FillPrefs();
    }
    ResetList(m_listCity, true);
    ResetList(m_listTown, true);
    ResetList(m_listHojin, true);
    m_towns.clear();
    m_hojin.clear();
}

void CZipFind::OnSelchangePref()
{
    DoDataExchange(true);
    const int row = m_listPref->currentRow();
    // Row -1 means that no prefecture is current, so there is nothing to list below it.
    if (row < 0)
        return;
    const WaitCursor wait;
    m_query.prefIndex = row;
    ResetList(m_listCity, false);
    m_query.searchKind = kZipSearchBelow;
    m_query.level = ZipLevel::cities;
    if (MultiDB_Search(m_query) != kZipOk) {
        m_listCity->setEnabled(false);
        ResetList(m_listTown, true);
        return;
    }
    m_listCity->setEnabled(true);
    // The first city is taken as chosen, so its towns are listed at once without a click.
    // FillCities selects its row with signals blocked; RunTownListing then reads the same index.
    m_query.cityIndex = 0;
    FillCities();
    m_towns.clear();
    ResetList(m_listTown, false);
    RunTownListing();
    FillTowns();
    FillHojin(true);
}

void CZipFind::OnSelchangeCity()
{
    DoDataExchange(true);
    const int row = m_listCity->currentRow();
    if (row < 0)
        return;
    const WaitCursor wait;
    m_query.cityIndex = row;
    // RunTownListing adds to the end, so the former city's towns must go first.
    m_towns.clear();
    ResetList(m_listTown, false);
    if (RunTownListing() != kZipOk) {
        m_listTown->setEnabled(false);
        return;
    }
    FillTowns();
    // With exactly one town, the last search of the listing was for that town, so the block's
    // corps are its corporations and can be shown. With several they would belong to the last town
    // alone, so the list is just cleared.
    FillHojin(m_towns.size() != 1);
}

bool CZipFind::TownOfLine(int line, int &town, int &sub) const
{
    int n = 0;
    for (size_t t = 0; t < m_towns.size(); ++t) {
        const size_t lines = std::max<size_t>(1, m_towns[t].subs.size());
        if (line < n + static_cast<int>(lines)) {
            town = static_cast<int>(t);
            sub = m_towns[t].subs.empty() ? -1 : line - n;
            return true;
        }
        n += static_cast<int>(lines);
    }
    return false;
}

void CZipFind::OnSelchangeTown()
{
    DoDataExchange(true);
    const int row = m_listTown->currentRow();
    int town = -1, sub = -1;
    if (row < 0 || !TownOfLine(row, town, sub))
        return;
    const WaitCursor wait;
    // The dictionary counts towns, not the lines of their sub-entries.
    m_query.townIndex = town;
    ResetList(m_listHojin, false);
    // Kind, level and townIndex are all set again, since the town listing left townIndex at its
    // last town. The prefecture and city indexes still stand from the choice that filled this
    // list.
    m_query.searchKind = kZipSearchBelow;
    m_query.level = ZipLevel::belowTown;
    if (MultiDB_Search(m_query) != kZipOk || m_query.corps.empty()) {
        m_listHojin->setEnabled(false);
        m_hojin.clear();
        return;
    }
    FillHojin(false);
}

// Needs a prefecture, a city and a town line; otherwise it beeps and the dialog stays open. The
// result is built in steps that replace one another: the town's name and code, then the
// sub-entry's, then the corporation's if the box is ticked.
void CZipFind::OnOK()
{
    DoDataExchange(true);
    const int pref = m_listPref->currentRow();
    const int city = m_listCity->currentRow();
    const int line = m_listTown->currentRow();
    int town = -1, sub = -1;
    if (pref < 0 || city < 0 || line < 0 || !TownOfLine(line, town, sub) ||
        city >= static_cast<int>(m_query.cities.size())) {
        QApplication::beep();
        return;
    }
    m_strPref = fromWidget(m_listPref->item(pref)->text());
    // The city's name without the code that its line shows.
    m_strCity = m_query.cities[static_cast<size_t>(city)].name;
    const TownEntry &t = m_towns[static_cast<size_t>(town)];
    // The city-wide entry has an empty name here; the words shown on its line are display text and
    // do not reach the result.
    m_strTown = t.name;
    m_strZip1 = t.zip;
    if (sub >= 0) {
        const SubEntry &s = t.subs[static_cast<size_t>(sub)];
        // The sub-entry's name is added to the town's, but its code replaces the town's only when
        // it has one.
        m_strTown += s.name;
        if (!s.zip.empty())
            m_strZip1 = s.zip;
    }
    const std::string open = sj("（"), close = sj("）");
    // Removes the first pair of full-width brackets with the text between them: "A（B）C" becomes
    // "AC". An opening bracket without a closing one after it is left in place.
    const size_t a = m_strTown.find(open);
    if (a != std::string::npos) {
        const size_t b = m_strTown.find(close, a + open.size());
        if (b != std::string::npos)
            m_strTown.erase(a, b + close.size() - a);
    }
    m_bHojinTaken = false;
    if (m_nHojinCheck && !m_hojin.empty()) {
        // The selected entry, or the first when none is selected.
        int row = m_listHojin->currentRow();
        if (row < 0 || row >= static_cast<int>(m_hojin.size()))
            row = 0;
        const HojinEntry &h = m_hojin[static_cast<size_t>(row)];
        m_strHojin = h.name;
        // Added after the brackets are removed, so brackets within the corporation's address are
        // kept.
        m_strTown += h.address;
        m_strZip1 = h.zip;
        m_bHojinTaken = true;
    }
    m_profile.WriteProfileInt("Config", "AddrHojinCheck", m_nHojinCheck);
    DoDataExchange(false);
    // The base class is named on purpose: accept() is overridden here to call OnOK, so a plain
    // call would recurse without end.
    QDialog::accept();
}
