/*
 * Collects the conditions of a sheet search and picks the sheets that meet all of them.
 * OnInitDialog offers the names found in m_pSourceList and loads m_values into the controls; from
 * then on UpdateData(true) checks the controls and stores them back. UpdateFaceControls and
 * UpdateSizeControls store first and then enable the fields the chosen modes use, so the values
 * must be loaded before either runs. OnOK closes the dialog only when there is something to search
 * for. FilterSheets works from the values passed to it, not from the controls.
 */
#include "sheets/dialogs/FormFind.h"

#include "foundation/widgets/FoldingField.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

using namespace sheetdlg;

namespace {
// Paper kind for each entry of the m_paperSize list, in the order the constructor adds them: entry
// 1 (A2) is kind 8 and entry 2 (A3) is kind 1. A change to either order needs the same change in
// the other.
constexpr int kPaperKinds[11] = {0, 8, 1, 2, 3, 4, 5, 6, 7, 9, 10};

QComboBox *dropList(QWidget *parent, int id, std::initializer_list<const char *> items)
{
    auto *combo = named(new QComboBox(parent), id);
    for (const char *item : items)
        combo->addItem(QString::fromUtf8(item));
    return combo;
}

// A number edit with its spin, which steps the number inside its range.
QLineEdit *numberEdit(QWidget *parent, QGridLayout *grid, int row, int col, const char *label, int editId, int spinId,
                      int lo, int hi)
{
    auto *edit = named(new QLineEdit(parent), editId);
    edit->setFixedWidth(56);
    SetNumberHints(edit, true);
    auto *spin = named(new SpinButton(parent), spinId);
    spin->setRange(lo, hi);
    // An edit without a number counts as 0, so the first click in either direction gives lo when
    // lo is 1. At hi a further step up changes nothing. The limits are captured by value because
    // clicks come long after this function has returned.
    spin->onStep = [edit, lo, hi](int step) {
        edit->setText(QString::number(std::clamp(fieldInteger(edit->text()) + step, lo, hi)));
    };
    grid->addWidget(new QLabel(QString::fromUtf8(label), parent), row, col);
    auto *box = new QHBoxLayout;
    box->setSpacing(0);
    box->addWidget(edit);
    box->addWidget(spin);
    grid->addLayout(box, row, col + 1);
    return edit;
}

// Compares the code page 932 bytes as they are, so case and character width count.
bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// A model number typed with the input method on comes in full-width
// digits and letters, with the long-vowel mark for its hyphen: it matches
// the number it stands for.
bool containsCode(const std::string &text, const std::string &part)
{
    auto ascii = [](const std::string &s) {
        return FoldFieldText(codepage::toUnicode(s), FieldAlphabet::Ascii);
    };
    // The plain comparison comes first, so the two texts are converted and folded only when it
    // fails.
    return contains(text, part) || ascii(text).contains(ascii(part));
}

// Factor from a sheet's unit to millimetres: 2 in unit 1 is 50.8 mm, 500 in unit 2 is 50 mm, and
// any other unit is taken as millimetres already.
double unitToMm(int unit)
{
    return unit == 1 ? 25.4 : unit == 2 ? 0.1 : 1.0;
}

// Adds name to the list unless an entry begins with it (without regard to
// case, as the list box's own prefix search). entries holds the entries
// case-folded and sorted, so the first entry not below name is the only one
// that can begin with it.
bool hasEntryBeginningWith(const std::set<QString> &entries, const QString &folded)
{
    // The order of arrival matters: once "28171" is in, "2817" counts as present, but "28171" is
    // still added after "2817". An empty name counts as present as soon as there is any entry.
    const auto it = entries.lower_bound(folded);
    return it != entries.end() && it->startsWith(folded);
}
} // namespace

CFormFind::CFormFind(QWidget *parent) : SheetDialog(parent)
{
    setWindowTitle(QStringLiteral("用紙情報の検索"));
    auto *names = new QGridLayout;
    auto editableCombo = [this](int id) {
        auto *combo = named(new QComboBox(this), id);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // A search takes the text as typed: names are offered below the box
        // instead of being completed into it ("2817" must not become
        // "28171"), and matched with case as the search matches them, so
        // that Enter does not put an entry's case in place of the typed one.
        combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
        combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
        combo->setMinimumWidth(240);
        return combo;
    };
    m_groupCombo = editableCombo(1180);
    m_makerCombo = editableCombo(1272);
    m_modelCombo = editableCombo(1327);
    names->addWidget(new QLabel(QStringLiteral("ｸﾞﾙｰﾌﾟ名(&G)"), this), 0, 0);
    names->addWidget(m_groupCombo, 0, 1);
    names->addWidget(new QLabel(QStringLiteral("ﾒｰｶｰ(&M)"), this), 1, 0);
    names->addWidget(m_makerCombo, 1, 1);
    names->addWidget(new QLabel(QStringLiteral("型番(&N)"), this), 2, 0);
    names->addWidget(m_modelCombo, 2, 1);

    // Imposition.
    auto *faces = new QGroupBox(QStringLiteral("面付け(&K)"), this);
    auto *fg = new QGridLayout(faces);
    m_countGroup = new QButtonGroup(this);
    const struct {
        int id;
        const char *text;
    } countRadios[3] = {{1292, "検索しない"}, {1328, "縦横の枚数で検索"}, {1329, "合計枚数で検索"}};
    for (int i = 0; i < 3; ++i) {
        auto *radio = named(new QRadioButton(QString::fromUtf8(countRadios[i].text), faces), countRadios[i].id);
        m_countGroup->addButton(radio, i);
        // The third radio button goes to grid row 3, beside the total, because row 2 holds the row
        // and column counts.
        fg->addWidget(radio, i == 2 ? 3 : i, 0, 1, 2);
    }
    m_countDetail = dropList(faces, 1427, {"縦と横を使う", "縦だけ使う", "横だけ使う"});
    fg->addWidget(m_countDetail, 1, 2, 1, 2);
    m_rows = numberEdit(faces, fg, 2, 0, "縦(&V)", 1622, 1624, 1, 99);
    m_columns = numberEdit(faces, fg, 2, 2, "横(&O)", 1194, 1196, 1, 99);
    m_total = numberEdit(faces, fg, 3, 2, "合計(&X)", 1009, 1010, 1, 99);
    // Counts take digits alone.
    for (QLineEdit *count : {m_rows, m_columns, m_total})
        SetNumberHints(count, false);

    // Sizes.
    auto *sizes = new QGroupBox(QStringLiteral("ｻｲｽﾞ(&Z)"), this);
    auto *sg = new QGridLayout(sizes);
    m_sizeGroup = new QButtonGroup(this);
    const struct {
        int id;
        const char *text;
    } sizeRadios[4] = {{1294, "検索しない"},
                       {1330, "用紙ｻｲｽﾞで検索"},
                       {1244, "ﾗﾍﾞﾙｻｲｽﾞで検索"},
                       {1011, "用紙ｻｲｽﾞとﾗﾍﾞﾙｻｲｽﾞで検索"}};
    for (int i = 0; i < 4; ++i) {
        auto *radio = named(new QRadioButton(QString::fromUtf8(sizeRadios[i].text), sizes), sizeRadios[i].id);
        m_sizeGroup->addButton(radio, i);
        sg->addWidget(radio, i, 0, 1, 2);
    }
    m_paperSize = dropList(sizes, 1326,
                           {"ﾌﾘｰ", "A2", "A3", "A4", "A5", "B4", "B5", "葉書", "往復葉書", "ﾚﾀｰ", "ﾘｰｶﾞﾙ"});
    sg->addWidget(new QLabel(QStringLiteral("用紙ｻｲｽﾞ(&P)"), sizes), 0, 2);
    sg->addWidget(m_paperSize, 0, 3);
    m_labelDetail = dropList(sizes, 1428, {"縦と横を使う", "縦だけ使う", "横だけ使う"});
    sg->addWidget(new QLabel(QStringLiteral("ﾗﾍﾞﾙｻｲｽﾞ(&L)"), sizes), 1, 2);
    sg->addWidget(m_labelDetail, 1, 3);
    m_height = numberEdit(sizes, sg, 2, 2, "縦(&T)", 1623, 1625, 1, 999);
    m_width = numberEdit(sizes, sg, 3, 2, "横(&Y)", 1195, 1197, 1, 999);

    // The rest.
    auto *other = new QGroupBox(QStringLiteral("その他"), this);
    auto *og = new QGridLayout(other);
    m_use = named(new QLineEdit(other), 1474);
    m_shape = dropList(other, 1245, {"検索しない", "四角形のﾗﾍﾞﾙ", "円形のﾗﾍﾞﾙ", "CDのﾗﾍﾞﾙ"});
    og->addWidget(new QLabel(QStringLiteral("用途(&U)"), other), 0, 0);
    og->addWidget(m_use, 0, 1);
    og->addWidget(new QLabel(QStringLiteral("ﾗﾍﾞﾙ形状(&A)"), other), 1, 0);
    og->addWidget(m_shape, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(makeButton(1, QStringLiteral("検索(&S)")));
    buttons->addWidget(makeButton(2, QStringLiteral("ｷｬﾝｾﾙ(&C)")));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(names);
    layout->addWidget(faces);
    layout->addWidget(sizes);
    layout->addWidget(other);
    layout->addLayout(buttons);

    // These signals come from the user's actions only, not from setChecked or setCurrentIndex.
    // Loading values therefore does not start a check halfway through, and OnInitDialog has to
    // call both update methods itself.
    connect(m_countGroup, &QButtonGroup::idClicked, this, [this] { UpdateFaceControls(); });
    connect(m_countDetail, &QComboBox::activated, this, [this] { UpdateFaceControls(); });
    connect(m_sizeGroup, &QButtonGroup::idClicked, this, [this] { UpdateSizeControls(); });
    connect(m_labelDetail, &QComboBox::activated, this, [this] { UpdateSizeControls(); });
}

// An index outside the list gives kind 0, the same as the first entry.
int CFormFind::PaperKindOfEntry(int index)
{
    return index >= 0 && index < 11 ? kPaperKinds[index] : 0;
}

// With save false the controls are filled from m_values and the result is true. With save true the
// controls are checked and stored; false means the user has been told about a number and the focus
// is on its field.
bool CFormFind::UpdateData(bool save)
{
    FormFindValues &v = m_values;
    if (!save) {
        // Sets the text instead of choosing an entry, since a search text need not be one of the
        // listed names.
        m_groupCombo->setEditText(q(v.group));
        m_makerCombo->setEditText(q(v.maker));
        m_modelCombo->setEditText(q(v.model));
        // An unknown mode has no button, and the radio buttons then stay as they are.
        if (auto *button = m_countGroup->button(v.countMode))
            button->setChecked(true);
        m_countDetail->setCurrentIndex(v.countDetail);
        m_rows->setText(QString::number(v.rows));
        m_columns->setText(QString::number(v.columns));
        m_total->setText(QString::number(v.total));
        if (auto *button = m_sizeGroup->button(v.sizeMode))
            button->setChecked(true);
        m_paperSize->setCurrentIndex(v.paperSize);
        m_labelDetail->setCurrentIndex(v.labelDetail);
        // Fifteen digits keep a size through the trip to text and back; the default of six would
        // turn 123.4567 into 123.457.
        m_height->setText(QString::number(v.labelHeight, 'g', 15));
        m_width->setText(QString::number(v.labelWidth, 'g', 15));
        m_use->setText(q(v.use));
        m_shape->setCurrentIndex(v.shape);
        return true;
    }
    // Numbers first: a refused number leaves every value as it was.
    struct IntField {
        QLineEdit *edit;
        int *value;
    } ints[3] = {{m_rows, &v.rows}, {m_columns, &v.columns}, {m_total, &v.total}};
    int intValues[3];
    for (int i = 0; i < 3; ++i) {
        // All three counts are checked whatever the count mode, so a number in a field the search
        // does not use must also lie within 1 to 99.
        const std::optional<int> typed = WholeNumberIn(ints[i].edit->text(), 1, 99);
        intValues[i] = typed.value_or(0);
        if (!typed) {
            messageBox(QStringLiteral("1 から 99 までの整数を入力してください。"), MB_OK | MB_ICONEXCLAMATION, this);
            ints[i].edit->setFocus();
            return false;
        }
    }
    QLineEdit *doubleEdits[2] = {m_height, m_width};
    double doubleValues[2];
    for (int i = 0; i < 2; ++i) {
        const std::optional<double> typed = ReadNumber(doubleEdits[i]->text());
        doubleValues[i] = typed.value_or(0.0);
        // Both limits are allowed and fractions may be used: 25.4 passes, 0.5 is refused.
        if (!typed || doubleValues[i] < 1 || doubleValues[i] > 999) {
            messageBox(QStringLiteral("1 から 999 までの数値を入力してください。"), MB_OK | MB_ICONEXCLAMATION, this);
            doubleEdits[i]->setFocus();
            return false;
        }
    }
    for (int i = 0; i < 3; ++i)
        *ints[i].value = intValues[i];
    v.labelHeight = doubleValues[0];
    v.labelWidth = doubleValues[1];
    v.group = b(m_groupCombo->currentText());
    v.maker = b(m_makerCombo->currentText());
    v.model = b(m_modelCombo->currentText());
    // A group without a checked button and a list without a current entry report -1, which is
    // stored as 0, the first choice.
    v.countMode = std::max(0, m_countGroup->checkedId());
    v.countDetail = std::max(0, m_countDetail->currentIndex());
    v.sizeMode = std::max(0, m_sizeGroup->checkedId());
    v.paperSize = std::max(0, m_paperSize->currentIndex());
    v.labelDetail = std::max(0, m_labelDetail->currentIndex());
    v.use = b(m_use->text());
    v.shape = std::max(0, m_shape->currentIndex());
    return true;
}

void CFormFind::OnInitDialog()
{
    // Without a source list the name boxes stay empty but can still be typed in. The wait cursor
    // ends with this block, before the updates below can open a message box.
    if (m_pSourceList) {
        WaitCursor wait;
        // Entries are kept case-folded and sorted beside each list, so that
        // thousands of sheets need no list-box search each.
        std::set<QString> groups, makers, models;
        QStringList groupItems, makerItems, modelItems;
        bool emptyCompanySeen = false;
        for (const FORMDATA *fd : *m_pSourceList) {
            const QString group = q(fd->groupName), company = q(fd->companyName), product = q(fd->productName);
            // The set holds folded names for the lookup, while the item list keeps the spelling
            // met first.
            if (!hasEntryBeginningWith(groups, group.toCaseFolded())) {
                if (!company.isEmpty() || !emptyCompanySeen) {
                    groups.insert(group.toCaseFolded());
                    groupItems << group;
                    if (company.isEmpty())
                        emptyCompanySeen = true;
                }
            }
            if (!hasEntryBeginningWith(makers, company.toCaseFolded())) {
                if (!company.isEmpty() || !emptyCompanySeen) {
                    makers.insert(company.toCaseFolded());
                    makerItems << company;
                    if (company.isEmpty())
                        emptyCompanySeen = true;
                }
            }
            if (!hasEntryBeginningWith(models, product.toCaseFolded())) {
                models.insert(product.toCaseFolded());
                modelItems << product;
            }
        }
        // Sorted once after all sheets are read, because the sheets come in no particular order of
        // names.
        for (QStringList *items : {&groupItems, &makerItems, &modelItems})
            items->sort();
        m_groupCombo->addItems(groupItems);
        m_makerCombo->addItems(makerItems);
        m_modelCombo->addItems(modelItems);
    }
    // Must follow addItems, which puts the first entry into an empty editable box, and must come
    // before the two updates, which would otherwise store the controls' initial state over
    // m_values.
    UpdateData(false);
    UpdateFaceControls();
    UpdateSizeControls();
}

void CFormFind::UpdateFaceControls()
{
    // After a refused number the enabled states stay as they were, so the field to be corrected
    // can still be reached.
    if (!UpdateData(true))
        return;
    const int mode = m_values.countMode, detail = m_values.countDetail;
    auto enable = [this](int id, bool on) {
        // Controls are found by the object names that named gave them, so these numbers must match
        // those in the constructor.
        for (QWidget *w : findChildren<QWidget *>(QStringLiteral("id%1").arg(id)))
            w->setEnabled(on);
    };
    enable(1427, mode == 1);
    // Detail 0 uses both counts, 1 only the rows and 2 only the columns. Each edit is switched
    // together with its spin button.
    const bool rows = mode == 1 && (detail == 0 || detail == 1);
    const bool cols = mode == 1 && (detail == 0 || detail == 2);
    enable(1622, rows);
    enable(1624, rows);
    enable(1194, cols);
    enable(1196, cols);
    enable(1009, mode == 2);
    enable(1010, mode == 2);
}

void CFormFind::UpdateSizeControls()
{
    if (!UpdateData(true))
        return;
    const int mode = m_values.sizeMode, detail = m_values.labelDetail;
    auto enable = [this](int id, bool on) {
        for (QWidget *w : findChildren<QWidget *>(QStringLiteral("id%1").arg(id)))
            w->setEnabled(on);
    };
    // Modes 2 and 3 use the label size, modes 1 and 3 the paper size, so mode 3 opens both sets of
    // fields.
    const bool label = mode == 2 || mode == 3;
    enable(1326, mode == 1 || mode == 3);
    enable(1428, label);
    enable(1623, label && (detail == 0 || detail == 1));
    enable(1625, label && (detail == 0 || detail == 1));
    enable(1195, label && (detail == 0 || detail == 2));
    enable(1197, label && (detail == 0 || detail == 2));
}

void CFormFind::OnOK()
{
    if (!UpdateData(true))
        return;
    const FormFindValues &v = m_values;
    // One name, the use, a mode or a shape is enough. The counts and sizes are not looked at,
    // since they hold numbers even when no mode uses them.
    if (!v.group.empty() || !v.maker.empty() || !v.model.empty() || !v.use.empty() || v.countMode != 0 ||
        v.sizeMode != 0 || v.shape != 0) {
        EndDialog(1);
        return;
    }
    // With no condition set the dialog stays open after the message.
    messageBox(42061, MB_OK | MB_ICONEXCLAMATION, this);
}

bool CFormFind::MatchLabelSize(const FORMDATA &fd, const FormFindValues &v)
{
    // The sheet's sizes are converted to millimetres, the unit in which the wanted size is
    // compared.
    const double k = unitToMm(fd.unit);
    auto matches = [&](double w, double h) {
        // Less than 1 mm of difference counts as equal: a width of 2 in unit 1 is 50.8 mm and
        // matches 50 or 51, but not 49.
        const bool width = std::fabs(w * k - v.labelWidth) < 1;
        const bool height = std::fabs(h * k - v.labelHeight) < 1;
        return v.labelDetail == 1 ? height : v.labelDetail == 2 ? width : width && height;
    };
    if (fd.layoutKind == 1) {
        // One matching block is enough. Blocks without columns or rows hold no labels and are
        // passed over.
        for (const auto &block : fd.front.fixed)
            if (!block.columns.empty() && !block.rows.empty() && matches(block.labelWidth, block.labelHeight))
                return true;
        return false;
    }
    if (fd.layoutKind == 2) {
        for (const auto &label : fd.front.free)
            if (matches(label.labelWidth, label.labelHeight))
                return true;
        return false;
    }
    // Any other layout has no label list to look through, so the sheet's own size is compared.
    return matches(fd.width, fd.height);
}

bool CFormFind::MatchLabelShape(const FORMDATA &fd, const FormFindValues &v)
{
    // A disc answers to both the round and the CD choice, and a label with a cdCaliber counts as a
    // CD label whatever its shape. Shape 0 does not get here from FilterSheets, which asks only
    // when a shape is chosen.
    auto fits = [&](const FORMDATA_LABEL &l) {
        switch (v.shape) {
        case 1:
            return l.shape == SHAPE_RECT;
        case 2:
            return l.shape == SHAPE_ELLIPSE || l.shape == SHAPE_DISC;
        case 3:
            return l.shape == SHAPE_DISC || l.shape == SHAPE_CIRCLE_CLIP || l.cdCaliber != 0;
        default:
            return false;
        }
    };
    if (fd.layoutKind == 1)
        return std::any_of(fd.front.fixed.begin(), fd.front.fixed.end(), fits);
    if (fd.layoutKind == 2)
        return std::any_of(fd.front.free.begin(), fd.front.free.end(), fits);
    // Sheets of other layouts count as one rectangular label.
    return v.shape == 1;
}

// A sheet must pass every condition that is set; an empty text or a mode of 0 sets none. With no
// condition at all every sheet is found. The result is false, with an empty vector, when nothing
// matches.
bool CFormFind::FilterSheets(const FormFindValues &v, std::vector<FORMDATA *> &result, const SheetPtrList &sheets)
{
    result.clear();
    const int paperKind = PaperKindOfEntry(v.paperSize);
    for (const auto &rec : sheets) {
        const FORMDATA &fd = *rec;
        if (!v.group.empty() && !contains(fd.groupName, v.group))
            continue;
        if (!v.maker.empty() && !contains(fd.companyName, v.maker))
            continue;
        // Only the model number is also compared in folded form; group, maker and use must match
        // byte for byte.
        if (!v.model.empty() && !containsCode(fd.productName, v.model))
            continue;
        if (v.countMode == 1) {
            int columns = 0, rows = 0;
            fd.GetLabelCount(&columns, &rows);
            // Detail 1 compares the rows alone and 2 the columns alone; anything else needs both.
            // A sheet of 2 columns and 6 rows meets 6 rows under detail 1, whatever column count
            // is stored.
            const bool ok = v.countDetail == 1   ? rows == v.rows
                            : v.countDetail == 2 ? columns == v.columns
                                                 : columns == v.columns && rows == v.rows;
            if (!ok)
                continue;
        } else if (v.countMode == 2 && fd.GetLabelCount() != v.total) {
            continue;
        }
        // The first paper entry is no wildcard: it finds only sheets whose paperKind is 0.
        if ((v.sizeMode == 1 || v.sizeMode == 3) && fd.paperKind != paperKind)
            continue;
        if ((v.sizeMode == 2 || v.sizeMode == 3) && !MatchLabelSize(fd, v))
            continue;
        if (!v.use.empty() && !contains(fd.sheetUse, v.use))
            continue;
        if (v.shape > 0 && !MatchLabelShape(fd, v))
            continue;
        // The sheets stay owned by the list, so these pointers are valid only while it keeps them.
        result.push_back(rec.get());
    }
    return !result.empty();
}
