/*
 * Lets the user choose a label sheet from the loaded lists, narrowed by maker or kind, by paper
 * size and by search. FillSheetList passes the records of Source() through the filters, sorts them
 * as text lines and keeps a record pointer for each line; GetSelectedSheet turns the chosen row
 * back into that record for the picture, the controls and OK. The records belong to m_store, so
 * the pointer lists must be rebuilt when its sheets change. UpdateData moves the choices between
 * widgets and members: saved first, then changed, then shown again. OK copies the chosen record
 * and settings out of the store.
 */
#include "sheets/dialogs/SelectForm.h"

#include "platform/Messages.h"
#include "platform/Profile.h"
#include "sheets/UserSheetFile.h"
#include "sheets/dialogs/FormFind.h"
#include "sheets/dialogs/LabelSetDlg.h"
#include "sheets/dialogs/SheetInfoDialog.h"
#include "sheets/dialogs/UserSheet.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace sheetdlg;

namespace {

// The id names the widget, the caption is shown, and the filter is the text looked for in a
// record's company or group name. Caption and filter may differ: 定型用紙 filters by 定形.
struct MakerButton {
    int id;
    const char *caption;
    const char *filter;
};
// The position in this table is the button's index in the button group, in Names::filters and in
// m_nMaker, and the constants below point into it. Entries 0 to 9 are the makers known by company
// name, and the loops over filters rely on them coming first, so inserting or moving an entry
// means changing the constants too.
constexpr MakerButton kMakers[CSelectForm::kMakerButtons] = {
    {1658, "エーワン", "エーワン"},       {1659, "コクヨ", "コクヨ"},
    {1660, "プラス", "プラス"},           {1661, "ナナクリエイト", "ナナクリエイト"},
    {1662, "ヒサゴ", "ヒサゴ"},           {1663, "ニチバン", "ニチバン"},
    {1664, "エレコム", "エレコム"},       {1665, "サンワサプライ", "サンワサプライ"},
    {1666, "マクセル", "マクセル"},       {1667, "ＥＰＳＯＮ", "EPSON"},
    {1668, "定型用紙", "定形"},           {1669, "連続紙", "連続紙"},
    {1674, "CD直接印刷", "直接印刷"},     {1675, "その他", "その他"},
    {1676, "すべて", ""},                 {1677, "ユーザーシート", "ﾕｰｻﾞｰｼｰﾄ"},
};
constexpr int kTeikei = 10, kRenzoku = 11, kDirect = 12, kOther = 13, kUser = 15;

std::string cp(const char *utf8)
{
    return b(QString::fromUtf8(utf8));
}

// The texts the filters compare with, converted once.
struct Names {
    std::string filters[CSelectForm::kMakerButtons];
    std::string teikeiPrefix = cp("定形："), tack = cp("タックシール"), fixed = cp("  固定"), times = cp("×");
    Names()
    {
        for (int i = 0; i < CSelectForm::kMakerButtons; ++i)
            filters[i] = cp(kMakers[i].filter);
    }
};
const Names &names()
{
    static const Names n;
    return n;
}

// Group and start of the product name must both agree. UpdateMakerButtons sorts a record of this
// group without the prefix by its company name, like an ordinary one.
bool isTeikei(const FORMDATA &fd)
{
    const Names &n = names();
    return fd.groupName == n.filters[kTeikei] && fd.productName.compare(0, n.teikeiPrefix.size(), n.teikeiPrefix) == 0;
}

// The filter text decides which field counts: some kinds are told by the group, makers by the
// company. An empty text, as the すべて button has, lets every record through.
bool passesMaker(const FORMDATA &fd, const std::string &maker)
{
    const Names &n = names();
    if (maker.empty())
        return true;
    if (maker == n.filters[kOther]) {
        // What is left over after filters 0 to 12: a record of コクヨ (1) fails here, one whose
        // company is not among them passes. The group is not looked at.
        for (int i = 0; i <= kDirect; ++i)
            if (fd.companyName == n.filters[i])
                return false;
        return true;
    }
    if (maker == n.filters[kTeikei])
        return isTeikei(fd);
    if (maker == n.filters[kRenzoku] || maker == n.filters[kDirect] || maker == n.filters[kUser])
        return fd.groupName == maker;
    return fd.companyName == maker;
}

bool passesSize(const FORMDATA &fd, int size)
{
    // The cases are the indices of the size buttons A4, A5 and ハガキ; index 3, 全て, falls to the
    // default and takes every paper kind.
    switch (size) {
    case 0:
        return fd.paperKind == 2;
    case 1:
        return fd.paperKind == 3;
    case 2:
        return fd.paperKind == 6;
    default:
        return true;
    }
}

// "%-15s" of the product name and two blanks.
std::string linePrefix(const FORMDATA &fd)
{
    // The length is in bytes. In code page 932 a full-width character has two bytes and fills two
    // columns of a monospaced font, so the layouts line up. A name of 10 bytes gets 5 blanks and
    // then 2 more, 17 in all; one longer than 15 is not cut.
    std::string s = fd.productName;
    if (s.size() < 15)
        s.append(15 - s.size(), ' ');
    return s + "  ";
}

std::string lineText(const FORMDATA &fd)
{
    const Names &n = names();
    std::string s = linePrefix(fd);
    if (fd.layoutKind == 1 && (fd.groupName == n.tack || fd.groupName == n.filters[kRenzoku])) {
        if (fd.front.fixed.empty()) {
            s += n.fixed;
        } else {
            // Each fixed block is written as labels across by labels down: 2 column positions and
            // 5 row positions give 2×5, and further blocks follow after a comma.
            for (size_t i = 0; i < fd.front.fixed.size(); ++i) {
                if (i)
                    s += ", ";
                s += std::to_string(fd.front.fixed[i].columns.size()) + n.times +
                     std::to_string(fd.front.fixed[i].rows.size());
            }
        }
    }
    return s;
}

// The list of sheets keeps its highlighted line as a single-choice list box
// does: a click below the lines, a Ctrl+click or Ctrl+Space on the
// highlighted line leave it highlighted, where a list view would take the
// highlight away and leave its current line behind, unmarked, for OK.
class SheetListBox : public QListWidget
{
public:
    using QListWidget::QListWidget;
    // Shown in the empty list: why there is nothing, and where to go.
    QString emptyNote;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QListWidget::paintEvent(event);
        if (count() > 0 || emptyNote.isEmpty())
            return;
        // Drawn on the viewport, where a scroll area shows its contents, and after the base class
        // has painted, so that the note lies on top.
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(viewport()->rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, emptyNote);
    }

    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override
    {
        const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
        if (!index.isValid() || (command & QItemSelectionModel::Deselect))
            return QItemSelectionModel::NoUpdate;
        return command;
    }
};

// Four labels with one design, or each with its own.
QLabel *layoutPicture(QWidget *parent, bool perLabel)
{
    QPixmap pixmap(34, 34);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    const char *letters = perLabel ? "ABCD" : "AAAA";
    for (int i = 0; i < 4; ++i) {
        const QRect cell(2 + (i % 2) * 16, 2 + (i / 2) * 16, 14, 14);
        p.drawRect(cell);
        p.drawText(cell, Qt::AlignCenter, QString(QChar(letters[i])));
    }
    // The painter has to let go of the pixmap before the label takes it.
    p.end();
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    return label;
}

// Tenths of a millimetre in one unit of a record's lengths; 0 for a unit
// the program does not know.
double tenthsPerUnit(const FORMDATA &fd)
{
    // One unit is 1 mm, 25.4 mm (an inch) or 0.1 mm. CarryDocumentDiameters divides by the result,
    // so it has to turn away the 0 first.
    switch (fd.unit) {
    case 0:
        return 10.0;
    case 1:
        return 254.0;
    case 2:
        return 1.0;
    default:
        return 0.0;
    }
}

// A disc's outer diameter and hole, in the record's unit. The disc keeps
// its centre: it is the centre of the disc in the tray, and the printed hole
// has to stay on the real one. A back side that is the front's mirror is
// made again, so that it has them too.
void setDiscDiameters(FORMDATA &fd, double outer, double hole)
{
    // Measured before SetFirstLabelSize overwrites the old size.
    CPointD before(outer, outer);
    fd.GetFirstLabelSize(before);
    // Positions are those of the left and top edges, so half the change in size keeps the centre.
    // From 116 to 120, dx is -2: a column at 10 moves to 8, and the centre stays at 10 + 58 = 8 +
    // 60 = 68.
    const double dx = (before.x - outer) / 2, dy = (before.y - outer) / 2;
    if (fd.layoutKind == 1 && !fd.front.fixed.empty()) {
        for (double &x : fd.front.fixed.front().columns)
            x += dx;
        for (double &y : fd.front.fixed.front().rows)
            y += dy;
    } else if (fd.layoutKind == 2 && !fd.front.free.empty()) {
        fd.front.free.front().x += dx;
        fd.front.free.front().y += dy;
    }
    fd.SetFirstLabelSize(outer, outer);
    fd.SetCdCaliber(hole);
    // Done last, as the mirror is built from the front's new positions and sizes. A back side
    // defined on its own is left as it is.
    if (fd.backDefined == 0)
        fd.BuildBackSide();
}

} // namespace

// Only builds and connects the widgets; the list is filled in OnInitDialog. The numbers given to
// named and makeButton are how later code finds widgets again, 1960 as "id1960", so a changed
// number has to be changed in the findChild calls too.
CSelectForm::CSelectForm(QWidget *parent) : SheetDialog(parent)
{
    setWindowTitle(QStringLiteral("用紙の設定"));
    m_nLabelReverse = Profile::app().GetProfileInt("Config", "LabelReverse", 0);

    // Makers and kinds, then sizes, then the list.
    auto *left = new QVBoxLayout;
    auto *makerGrid = new QGridLayout;
    makerGrid->setSpacing(2);
    m_makers = new QButtonGroup(this);
    for (int i = 0; i < kMakerButtons; ++i) {
        auto *button = named(new QPushButton(QString::fromUtf8(kMakers[i].caption), this), kMakers[i].id);
        button->setCheckable(true);
        // A push button in a dialog is auto-default unless told otherwise, and Enter would then
        // press the focused filter button instead of OK.
        button->setAutoDefault(false);
        m_makers->addButton(button, i);
        makerGrid->addWidget(button, i / 4, i % 4);
    }
    left->addLayout(makerGrid);
    auto *sizeRow = new QHBoxLayout;
    m_sizes = new QButtonGroup(this);
    const char *sizeNames[4] = {"A4", "A5", "ハガキ", "全て"};
    for (int i = 0; i < 4; ++i) {
        auto *button = named(new QPushButton(QString::fromUtf8(sizeNames[i]), this), 1670 + i);
        button->setCheckable(true);
        button->setAutoDefault(false);
        m_sizes->addButton(button, i);
        sizeRow->addWidget(button);
    }
    left->addLayout(sizeRow);
    left->addWidget(new QLabel(QStringLiteral("型番・面付け(&T)"), this));
    // FillSheetList and EmptyListNote cast m_list back to SheetListBox, so no other kind of list
    // may be put here.
    m_list = named(new SheetListBox(this), 1326);
    m_list->setMinimumSize(330, 260);
    QFont mono = m_list->font();
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    m_list->setFont(mono);
    left->addWidget(m_list);

    // The picture, orientation, layout or diameters.
    auto *middle = new QVBoxLayout;
    m_picture = named(new PictureFrame(this), 1406);
    m_picture->setMinimumSize(220, 220);
    m_picture->onPaint = [this](QPainter &p, const QRect &r) { paintPicture(p, r); };
    middle->addWidget(m_picture, 1);
    auto *orientation = new QGroupBox(QStringLiteral("用紙の置き方(&D)"), this);
    auto *ol = new QHBoxLayout(orientation);
    m_orientations = new QButtonGroup(this);
    auto *portrait = named(new QRadioButton(QStringLiteral("縦置き"), orientation), 1360);
    auto *landscape = named(new QRadioButton(QStringLiteral("横置き"), orientation), 1251);
    m_orientations->addButton(portrait, 0);
    m_orientations->addButton(landscape, 1);
    ol->addWidget(portrait);
    ol->addWidget(landscape);
    middle->addWidget(orientation);
    auto *layoutGroup = named(new QGroupBox(QStringLiteral("ﾗﾍﾞﾙのﾚｲｱｳﾄ方法(&L)"), this), 2106);
    auto *ll = new QHBoxLayout(layoutGroup);
    m_layouts = new QButtonGroup(this);
    auto *same = named(new QRadioButton(QStringLiteral("すべて同じ"), layoutGroup), 1399);
    auto *each = named(new QRadioButton(QStringLiteral("ﾗﾍﾞﾙ単位"), layoutGroup), 1019);
    m_layouts->addButton(same, 0);
    m_layouts->addButton(each, 1);
    ll->addWidget(named(layoutPicture(layoutGroup, false), 2107));
    ll->addWidget(same);
    ll->addWidget(named(layoutPicture(layoutGroup, true), 2108));
    ll->addWidget(each);
    middle->addWidget(layoutGroup);
    auto *discGroup = named(new QGroupBox(QStringLiteral("内径・外径"), this), 1960);
    auto *dl = new QGridLayout(discGroup);
    m_inner = named(new QLabel(discGroup), 1816);
    m_outer = named(new QLabel(discGroup), 1817);
    dl->addWidget(named(new QLabel(QStringLiteral("内径"), discGroup), 1958), 0, 0);
    dl->addWidget(m_inner, 0, 1);
    dl->addWidget(named(new QLabel(QStringLiteral("外径"), discGroup), 1959), 1, 0);
    dl->addWidget(m_outer, 1, 1);
    auto *diameters = makeButton(1374, QStringLiteral("内径・外径の設定(&A)"));
    dl->addWidget(diameters, 2, 0, 1, 2);
    middle->addWidget(discGroup);

    auto *right = new QVBoxLayout;
    QPushButton *ok = makeButton(1, QStringLiteral("OK(&O)"));
    QPushButton *cancel = makeButton(2, QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    QPushButton *search = makeButton(1144, QStringLiteral("検索(&S)"));
    QPushButton *clear = makeButton(1145, QStringLiteral("検索解除(&N)"));
    QPushButton *info = makeButton(1242, QStringLiteral("用紙情報(&I)"));
    QPushButton *user = makeButton(1617, QStringLiteral("ﾕｰｻﾞｰｼｰﾄの作成(&U)"));
    QPushButton *open = makeButton(1140, QStringLiteral("ファイルを開く(&F)"));
    for (QPushButton *button : {ok, cancel})
        right->addWidget(button);
    right->addSpacing(16);
    for (QPushButton *button : {search, clear, info, user, open})
        right->addWidget(button);
    right->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(middle, 1);
    layout->addLayout(right);

    // idClicked comes only from the user's clicks, not from setChecked, so UpdateData(false) and
    // the code that checks a maker button do not start these handlers again.
    connect(m_makers, &QButtonGroup::idClicked, this, [this](int i) { OnMakerButton(i); });
    connect(m_sizes, &QButtonGroup::idClicked, this, [this](int i) { OnSizeButton(i); });
    // The highlighted line is the chosen sheet: the picture follows it, and
    // OK takes it (the list's current line may be elsewhere, unmarked).
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { OnSelChangeList(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    connect(m_orientations, &QButtonGroup::idClicked, this, [this] { OnOrientation(); });
    // The picture does not depend on the layout choice, so storing it is enough.
    connect(m_layouts, &QButtonGroup::idClicked, this, [this] { UpdateData(true); });
    connect(search, &QPushButton::clicked, this, [this] { OnSearch(); });
    connect(clear, &QPushButton::clicked, this, [this] { OnClearSearch(); });
    connect(info, &QPushButton::clicked, this, [this] { OnSheetInfo(); });
    connect(diameters, &QPushButton::clicked, this, [this] { OnDiameters(); });
    connect(user, &QPushButton::clicked, this, [this] { OnUserSheets(); });
    connect(open, &QPushButton::clicked, this, [this] { OnOpenFile(); });
}

// Returns a reference, so the text for an index outside the table is a static empty one, which as
// a filter lets every sheet through.
const std::string &CSelectForm::MakerFilterText(int index)
{
    static const std::string none;
    return index >= 0 && index < kMakerButtons ? names().filters[index] : none;
}

// What the dialog works on: the search results if there are any, else all sheets. An empty result
// vector therefore means "no search", never "nothing found". The pointers are borrowed from
// m_store.sheets, and m_all is made anew on each such call, so a record added or removed since is
// accounted for.
const std::vector<FORMDATA *> &CSelectForm::Source()
{
    if (!m_store.results.empty())
        return m_store.results;
    m_all.clear();
    m_all.reserve(m_store.sheets.size());
    for (auto &rec : m_store.sheets)
        m_all.push_back(rec.get());
    return m_all;
}

// Saving keeps the old value where a group has no checked button, but takes -1 for a list without
// a highlight. Showing leaves out the maker buttons, which OnInitDialog and UpdateMakerButtons
// check themselves.
void CSelectForm::UpdateData(bool save)
{
    if (save) {
        if (m_makers->checkedId() >= 0)
            m_nMaker = m_makers->checkedId();
        if (m_sizes->checkedId() >= 0)
            m_nSize = m_sizes->checkedId();
        if (m_orientations->checkedId() >= 0)
            m_nOrientation = m_orientations->checkedId();
        if (m_layouts->checkedId() >= 0)
            m_nLayout = m_layouts->checkedId();
        m_nListIndex = HighlightedRow();
        return;
    }
    if (auto *button = m_sizes->button(m_nSize))
        button->setChecked(true);
    if (auto *button = m_orientations->button(m_nOrientation))
        button->setChecked(true);
    if (auto *button = m_layouts->button(m_nLayout))
        button->setChecked(true);
    if (HighlightedRow() != m_nListIndex) {
        // Without the blocker the new row would signal itemSelectionChanged, and OnSelChangeList
        // would save the widgets in the middle of showing the members.
        const QSignalBlocker block(m_list);
        m_list->setCurrentRow(m_nListIndex);
    }
}

int CSelectForm::HighlightedRow() const
{
    const QList<QListWidgetItem *> items = m_list->selectedItems();
    return items.isEmpty() ? -1 : m_list->row(items.front());
}

// The order matters: old search results go first, as Source() would prefer them; the document's
// diameters are put in before the list is filled and shows them; and m_bFirstDisplayDone is set
// only after the last UpdateSheetControls that may use the document's settings.
void CSelectForm::OnInitDialog()
{
    setWindowTitle(m_bSelectionMode ? QStringLiteral("用紙の選択") : QStringLiteral("用紙の設定"));
    m_store.results.clear();
    m_nSize = std::clamp(m_nSize, 0, 3);
    CarryDocumentDiameters();
    FillSheetListOfMaker();
    // Only the button whose filter text is the maker text is checked.
    m_makers->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, hence the switch around
    // this loop. If no filter equals m_strMaker, all buttons stay up while the text still filters.
    for (QAbstractButton *button : m_makers->buttons())
        button->setChecked(false);
    m_makers->setExclusive(true);
    for (int i = 0; i < kMakerButtons; ++i)
        if (MakerFilterText(i) == m_strMaker) {
            m_makers->button(i)->setChecked(true);
            m_nMaker = i;
            break;
        }
    m_nSize = std::clamp(m_nSize, 0, 3);
    UpdateSheetControls();
    // The open design's orientation and layout stand until the user picks
    // another sheet: filling the list showed them, and showing the same
    // sheet again must not put the sheet's own orientation in their place.
    m_bFirstDisplayDone = 1;
    if (m_bSelectionMode)
        for (int id : {1617, 1360, 1251, 1399, 1019})
            findChild<QWidget *>(QStringLiteral("id%1").arg(id))->setEnabled(false);
    // Where no open command stands behind it (choosing the sheet a user
    // sheet starts from), the button would only cancel.
    findChild<QWidget *>(QStringLiteral("id1140"))->setEnabled(bool(m_openFileCommand));
    m_picture->update();
}

void CSelectForm::CarryDocumentDiameters()
{
    // The lists are read afresh for every showing, so a disc whose
    // diameters the user set would come back with the list's own ones: shown
    // here, and put back into the layout by OK. The layout's diameters stand
    // in for them on its own sheet until the user sets others.
    if (!m_bHasDocument || m_current.sheetUse != sheetnames::kCdSheetUse)
        return;
    const double from = tenthsPerUnit(m_current);
    if (from <= 0)
        return;
    // Starts at zero, so that a size that is not filled in is turned away below like one that is
    // not positive.
    CPointD size(0, 0);
    m_current.GetFirstLabelSize(size);
    const double caliber = m_current.GetCdCaliber();
    if (!(size.x > 0) || !(caliber > 0))
        return;
    for (auto &rec : m_store.sheets) {
        const double to = tenthsPerUnit(*rec);
        // The sheet is known by use, group, company and product name together. The loop does not
        // stop at the first match: every record with these names gets the diameters.
        if (to <= 0 || rec->sheetUse != m_current.sheetUse || rec->groupName != m_current.groupName ||
            rec->companyName != m_current.companyName || rec->productName != m_current.productName ||
            !(rec->GetCdCaliber() > 0))
            continue;
        // Converted by way of tenths of a millimetre: 116 in unit 0 becomes 116 * 10 / 1 = 1160
        // for a record in unit 2.
        setDiscDiameters(*rec, size.x * from / to, caliber * from / to);
    }
}

// Rebuilds the lines from m_strMaker, m_nSize and Source(), then picks the row to highlight. Row i
// of the list, m_lineTexts[i] and m_lineRecords[i] always belong together, so the three are
// replaced together. Callers save the widgets beforehand if they need them, since this ends by
// showing the members.
void CSelectForm::FillSheetList()
{
    WaitCursor wait;
    const std::vector<FORMDATA *> &source = Source();
    // The list shows its lines sorted by their text; equal lines keep their
    // order and each line stays tied to its own record.
    std::vector<std::pair<QString, size_t>> lines;
    std::vector<std::string> texts;
    std::vector<FORMDATA *> records;
    for (FORMDATA *fd : source) {
        if (!passesMaker(*fd, m_strMaker) || !passesSize(*fd, m_nSize))
            continue;
        texts.push_back(lineText(*fd));
        records.push_back(fd);
        lines.emplace_back(q(texts.back()), texts.size() - 1);
        // With no name wanted yet, the first passing record gives it, in the order of the source
        // and before sorting, so the highlight need not fall on the top line.
        if (m_strPaperName.empty())
            m_strPaperName = fd->productName;
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    QStringList items;
    items.reserve(int(lines.size()));
    m_lineTexts.clear();
    m_lineRecords.clear();
    for (const auto &[text, index] : lines) {
        items << text;
        // Each index occurs once among the sorted pairs, so every text is moved out just once.
        m_lineTexts.push_back(std::move(texts[index]));
        m_lineRecords.push_back(records[index]);
    }
    {
        // m_nListIndex still counts in the old lines here; a selection signal now would pair it
        // with the new records.
        const QSignalBlocker block(m_list);
        m_list->clear();
        m_list->addItems(items);
    }
    // A maker whose sheets the lists do not carry would show an empty list
    // and no word why; the user's own sheets are the way to such a sheet.
    QString note;
    if (items.isEmpty()) {
        note = QStringLiteral("この条件に合う用紙は登録されていません。");
        if (!m_bSelectionMode)
            note += QStringLiteral("\nお持ちの用紙は「ﾕｰｻﾞｰｼｰﾄの作成」で登録すると、\n「ユーザーシート」から選べます。");
    }
    if (static_cast<SheetListBox *>(m_list)->emptyNote != note) {
        static_cast<SheetListBox *>(m_list)->emptyNote = note;
        m_list->viewport()->update();
    }
    m_nListIndex = -1;
    // A line begins with its product name, so only the length of the wanted name is compared, byte
    // for byte. The first match in sorted order wins.
    for (size_t i = 0; i < m_lineTexts.size(); ++i)
        if (m_lineTexts[i].compare(0, m_strPaperName.size(), m_strPaperName) == 0) {
            m_nListIndex = int(i);
            break;
        }
    if (m_nListIndex < 0 && m_lineTexts.size() > 1)
        m_nListIndex = 0;
    UpdateData(false);
    UpdateSheetControls();
}

QString CSelectForm::EmptyListNote() const
{
    return static_cast<const SheetListBox *>(m_list)->emptyNote;
}

// Goes by m_nListIndex, not by the widget, so a handler that needs the user's latest pick calls
// UpdateData(true) first. Null when no row is chosen; otherwise the record is still the store's
// own, and changes to it show in the list's data.
FORMDATA *CSelectForm::GetSelectedSheet() const
{
    if (m_nListIndex < 0 || size_t(m_nListIndex) >= m_lineRecords.size())
        return nullptr;
    return m_lineRecords[size_t(m_nListIndex)];
}

// Exactly one of the two groups shows: diameters for a disc, the layout choice for anything else,
// also when no sheet is chosen.
void CSelectForm::showDiameterGroup(bool cd)
{
    for (int id : {1960})
        findChild<QWidget *>(QStringLiteral("id%1").arg(id))->setVisible(cd);
    findChild<QWidget *>(QStringLiteral("id2106"))->setVisible(!cd);
}

// Sets the controls that depend on the chosen sheet. The sheet's own orientation replaces the
// current one, except at the first display with an open document. The layout choice carries over
// from sheet to sheet.
void CSelectForm::UpdateSheetControls()
{
    const FORMDATA *fd = GetSelectedSheet();
    if (fd) {
        m_nOrientation = fd->landscape ? 1 : 0;
        if (!m_bFirstDisplayDone && m_bHasDocument) {
            m_nOrientation = m_bDocPortrait ? 0 : 1;
            m_nLayout = m_bDocSameLayout ? 0 : 1;
        }
    }
    // Same design or one for each label only makes a difference with two labels or more. The test
    // for the selection mode keeps the buttons off that OnInitDialog disabled, as this runs again
    // with each new sheet.
    const bool layoutChoice = fd && fd->layoutKind == 1 && fd->GetLabelCount() >= 2 && !m_bSelectionMode;
    for (int id : {1399, 1019})
        findChild<QWidget *>(QStringLiteral("id%1").arg(id))->setEnabled(layoutChoice);
    const bool cd = fd && fd->sheetUse == sheetnames::kCdSheetUse;
    showDiameterGroup(cd);
    if (cd) {
        CPointD size;
        fd->GetFirstLabelSize(size);
        m_inner->setText(fmt("%5.1f mm", fd->GetCdCaliber()));
        m_outer->setText(fmt("%5.1f mm", size.x));
    }
    UpdateData(false);
}

void CSelectForm::paintPicture(QPainter &painter, const QRect &rect)
{
    PaintSheetPicture(painter, rect, GetSelectedSheet(), 1, 4, true, m_nOrientation == 0, m_nLabelReverse != 0);
}

// Falls back to all sizes when the maker has no sheet in the chosen one: with A5 chosen and only
// A4 sheets there, the list opens with 全て pressed. If that is empty too, a third filling brings
// back the chosen size and its button.
void CSelectForm::FillSheetListOfMaker()
{
    FillSheetList();
    if (!m_lineTexts.empty() || m_nSize == kSizeAll)
        return;
    const int chosen = m_nSize;
    m_nSize = kSizeAll;
    FillSheetList();
    if (m_lineTexts.empty()) {
        // No sheet of any size: the size chosen stays.
        m_nSize = chosen;
        FillSheetList();
    }
}

// The widgets are saved first because the filling shows the members again and would undo an
// orientation or layout not yet stored.
void CSelectForm::OnMakerButton(int index)
{
    UpdateData(true);
    m_nMaker = index;
    m_strMaker = MakerFilterText(index);
    FillSheetListOfMaker();
    m_picture->update();
}

// Unlike a maker button, this does not widen the size: the user asked for it, so the list may stay
// empty with its note.
void CSelectForm::OnSizeButton(int index)
{
    UpdateData(true);
    m_nSize = index;
    FillSheetList();
    m_picture->update();
}

void CSelectForm::OnSelChangeList()
{
    const int before = m_nListIndex;
    UpdateData(true);
    // Only a real change of row goes on, since UpdateSheetControls puts the sheet's orientation
    // over the one the user set.
    if (m_nListIndex != before) {
        UpdateSheetControls();
        m_picture->update();
    }
}

void CSelectForm::OnOrientation()
{
    if (!isVisible())
        return;
    UpdateData(true);
    m_picture->update();
}

// Sorts each record of Source() under one button and moves the filter to the first kind met.
// Leftovers do not count for that: results from an unlisted company, コクヨ and エーワン, in that order,
// give コクヨ. With nothing but leftovers the filter is kMakerAll. The caller must fill the list
// afterwards, as checking the button here does not.
void CSelectForm::UpdateMakerButtons()
{
    m_nMaker = kMakerAll;
    m_strMaker.clear();
    bool met[kMakerButtons] = {};
    int first = -1;
    const Names &n = names();
    for (const FORMDATA *fd : Source()) {
        int category;
        if (isTeikei(*fd))
            category = kTeikei;
        else if (fd->groupName == n.filters[kRenzoku])
            category = kRenzoku;
        else if (fd->groupName == n.filters[kDirect])
            category = kDirect;
        else if (fd->groupName != n.filters[kUser]) {
            category = kOther;
            // The filter texts 0 to 9 all differ, so at most one can match and the loop needs no
            // early end.
            for (int i = 0; i < kTeikei; ++i)
                if (fd->companyName == n.filters[i])
                    category = i;
        } else {
            category = kUser;
        }
        met[category] = true;
        if (first < 0 && category != kOther)
            first = category;
    }
    if (first >= 0) {
        m_nMaker = first;
        m_strMaker = MakerFilterText(first);
    }
    EnableMakerButtons(met);
    m_makers->button(m_nMaker)->setChecked(true);
}

// A null met is meant for the time after the results are cleared, when it is not looked at; during
// a search it would leave only kMakerAll enabled.
void CSelectForm::EnableMakerButtons(const bool *met)
{
    // Search results offer the makers and kinds they hold; without a
    // search every button is there, as when the dialog opened.
    const bool searching = !m_store.results.empty();
    for (int i = 0; i < kMakerButtons; ++i)
        m_makers->button(i)->setEnabled(!searching || i == kMakerAll || (met && met[i]));
}

// The lists of names in the search dialog come from the current source, but the filter runs over
// all sheets, so a second search starts afresh instead of narrowing the first.
void CSelectForm::OnSearch()
{
    if (!isVisible())
        return;
    UpdateData(true);
    CFormFind find(this);
    find.m_pSourceList = &Source();
    if (find.DoModal() == 1) {
        std::vector<FORMDATA *> results;
        // Filled into a local vector, so a search without a hit leaves the earlier results and the
        // list as they were.
        if (!CFormFind::FilterSheets(find.m_values, results, m_store.sheets)) {
            messageBox(42060, MB_OK | MB_ICONINFORMATION, this);
        } else {
            // Stored before the two calls below, which both read the results through Source().
            m_store.results = std::move(results);
            m_bSearchActive = 1;
            UpdateMakerButtons();
            FillSheetList();
        }
    } else {
        m_bSearchActive = 0;
    }
    UpdateData(false);
    m_picture->update();
}

// Afterwards the maker is chosen anew from the whole list, so the filter moves to the first kind
// found there and not back to the one set before the search.
void CSelectForm::OnClearSearch()
{
    if (!isVisible() || m_store.results.empty())
        return;
    m_store.results.clear();
    UpdateMakerButtons();
    FillSheetList();
    UpdateData(false);
    m_picture->update();
    m_bSearchActive = 0;
}

void CSelectForm::OnSheetInfo()
{
    CSheetInfoDialog dlg(this);
    dlg.m_pSheet = GetSelectedSheet();
    dlg.DoModal();
}

// Changes the record in the store itself. The new diameters thus show at once and are what OnOK
// copies, whatever sheets are looked at in between.
void CSelectForm::OnDiameters()
{
    FORMDATA *fd = GetSelectedSheet();
    if (!fd || fd->sheetUse != sheetnames::kCdSheetUse)
        return;
    CPointD size;
    fd->GetFirstLabelSize(size);
    CLabelSetDlg dlg(this);
    dlg.m_nInner = int(fd->GetCdCaliber() * 10);
    dlg.m_nOuter = int(size.x * 10);
    if (dlg.DoModal() != 1)
        return;
    setDiscDiameters(*fd, dlg.m_nOuter / 10.0, dlg.m_nInner / 10.0);
    UpdateSheetControls();
    m_picture->update();
}

// When the manager reports a change, the user's sheets are dropped from the store and read again
// from their list; all other records stay.
void CSelectForm::OnUserSheets()
{
    if (!isVisible())
        return;
    if (!RunUserSheetManager(this, m_strListFolder, m_strUserFolder, m_store.cacheFolder))
        return;
    // The search results may point at the user sheets about to go: the
    // search ends, and the maker buttons show the whole list again.
    m_store.results.clear();
    m_bSearchActive = 0;
    EnableMakerButtons(nullptr);
    auto &sheets = m_store.sheets;
    // From here until FillSheetList, m_lineRecords may hold pointers to erased records, so nothing
    // in between may call GetSelectedSheet or paint the picture.
    sheets.erase(std::remove_if(sheets.begin(), sheets.end(),
                                [](const auto &rec) { return rec->groupName == sheetnames::kUserSheetGroup; }),
                 sheets.end());
    LoadSheetList(m_store, SheetListPath(m_strUserFolder, sheetlists::kUserList), false, false);
    FillSheetList();
    m_picture->update();
}

void CSelectForm::OnOpenFile()
{
    // Closes with the cancel button's result, so no sheet is taken, and before the command runs.
    EndDialog(2);
    if (m_openFileCommand)
        m_openFileCommand();
}

// Also reached by a double click on a line. Without a chosen sheet it beeps and the dialog stays
// open.
void CSelectForm::OnOK()
{
    UpdateData(true);
    FORMDATA *fd = GetSelectedSheet();
    if (!fd) {
        QApplication::beep();
        return;
    }
    // Copies, not pointers, since the record belongs to the store. Diameters set in OnDiameters
    // are already in it and come along.
    m_current.CopyFrom(*fd);
    m_chosen.CopyFrom(*fd);
    m_bResultPortrait = m_bChosenPortrait = m_nOrientation == 0;
    m_bResultSameLayout = m_bChosenSameLayout = m_nLayout == 0;
    // The next filling of the list looks for this name to highlight the same sheet.
    m_strPaperName = fd->productName;
    EndDialog(1);
}
