/*
 * Builds the character page of the text settings and carries its values between controls, member
 * values and text records. The members are filled first; OnInitDialog and PutControls show them,
 * and user actions are read back through TakeControls before the page counts as modified.
 * ReadTextFont turns the members into one complete style or fails, while WriteAttributes writes
 * the definite values and names them in an attribute set. Undecided values run through all of it:
 * 2 for a check box, -1 for a radio group, empty text for a face or size. m_loading silences the
 * handlers while code changes a control.
 */
#include "props_text/FontStylePage.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/ClampedInt.h"
#include "foundation/widgets/FontComboBox.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "props_text/PageValues.h"
#include "platform/Strings.h"
#include "textparts/TextAttrSet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

using pagevalues::ReadNumber;
using pagevalues::ShowChoice;

constexpr uint32_t IDS_SAME_AS_JAPANESE = 42147;
constexpr uint32_t IDS_COLUMN_RANGE = 42051;
constexpr uint32_t IDS_LINE_RANGE = 42052;

bool ReadWhole(const QString &text, int &value)
{
    // A failed read leaves 0 in value, the same as a typed "0", so callers have to test the result
    // before they use the number.
    const std::optional<int> typed = ReadInteger(text);
    value = typed.value_or(0);
    return typed.has_value();
}

bool WholeIn(const QString &text, int lo, int hi)
{
    int v = 0;
    return ReadWhole(text, v) && v >= lo && v <= hi;
}

// Tenths of a point, cut towards zero.
int Tenths(double points)
{
    // 10.5 points gives 105, and 10.57 gives 105 as well: the second decimal is dropped, not
    // rounded.
    return ClampedTrunc(points * 10);
}

// Reads the 16-bit word at off, changes the masked bits and writes it back, so the other flags in
// that word keep their state.
void SetBit(TEXTSTYLE &s, size_t off, uint16_t mask, bool on)
{
    const uint16_t v = s.get<uint16_t>(off);
    s.set<uint16_t>(off, on ? uint16_t(v | mask) : uint16_t(v & ~mask));
}

// Gives 0 for off, 1 for on and 2 for undecided. ShowCheck is the inverse, so a value shown by
// PutControls comes back unchanged through TakeControls.
int CheckValue(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    default:
        return 2;
    }
}

// A caption with a mnemonic names its control, or it shows its "&".
QLabel *BuddyCaption(QWidget *parent, const char *text, QWidget *buddy)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    return label;
}

// Any value other than 0 and 1 shows as undecided, which is why PutControls turns a negative
// m_nCut into 0 before it gets here.
void ShowCheck(QCheckBox *box, int value)
{
    box->setCheckState(value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked);
}

int Choice(const QButtonGroup *group)
{
    // Qt answers -1 when no button of the group is checked, and that is the page's own value for
    // an undecided choice.
    return group->checkedId();
}

QSlider *MakeSlider(QWidget *parent, unsigned id, int lo, int hi)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    ui::SetControlId(s, id);
    s->setRange(lo, hi);
    s->setTickInterval(10);
    s->setTickPosition(QSlider::TicksBelow);
    s->setPageStep(1);
    return s;
}

QLineEdit *MakeEdit(QWidget *parent, unsigned id)
{
    auto *e = new QLineEdit(parent);
    ui::SetControlId(e, id);
    e->setFixedWidth(48);
    SetNumberHints(e, false);
    return e;
}

// Radio buttons of one group, numbered 0.. in the given order.
QButtonGroup *MakeRadios(QWidget *parent, QBoxLayout *layout, std::initializer_list<std::pair<unsigned, const char *>> buttons)
{
    // The position in the list becomes the button's id and so the value kept in members such as
    // m_nWidthMode. Reordering the buttons of a group changes what the stored numbers mean.
    auto *group = new QButtonGroup(parent);
    int n = 0;
    for (const auto &[id, text] : buttons) {
        auto *r = new QRadioButton(QString::fromUtf8(text), parent);
        ui::SetControlId(r, id);
        group->addButton(r, n++);
        layout->addWidget(r);
    }
    return group;
}

QCheckBox *MakeCheck(QWidget *parent, unsigned id, const char *text)
{
    auto *c = new QCheckBox(QString::fromUtf8(text), parent);
    ui::SetControlId(c, id);
    // The third state is there to show an undecided value. A click would also step through it, so
    // OnToggle sets the state itself after each click.
    c->setTristate(true);
    return c;
}

} // namespace

// Stands in m_strEngFace when the Latin face is to follow a Japanese face that is itself
// undecided. Its 43 characters matter: ReadTextFont and WriteAttributes recognise it by a length
// of 32 or more, not by its text.
const char CFontStylePage::kSameAsJapanese[] = "SAME_AS_JAPANESE_FONT_SAME_AS_JAPANESE_FONT";

// The same text is the first row of the Latin face list and is compared with m_strEngFace, so a
// stored name equal to it is treated as "follow the Japanese face".
std::string CFontStylePage::SameAsJapaneseLabel()
{
    return strings::bytes(IDS_SAME_AS_JAPANESE);
}

CFontStylePage::CFontStylePage(QWidget *parent) : ui::PropertyPage(QStringLiteral("文字"), parent)
{
    Build();
}

CFontStylePage::~CFontStylePage() = default;

// Creates every control first and connects the signals last, so the list entries and slider ranges
// set on the way reach no handler.
void CFontStylePage::Build()
{
    auto *top = new QVBoxLayout(this);

    auto *faceBox = new QGroupBox(QStringLiteral("フォント"), this);
    auto *faces = new QGridLayout(faceBox);
    m_jpnFaces = new CFontComboBox(faceBox);
    ui::SetControlId(m_jpnFaces, 1151);
    m_engFaces = new CFontComboBox(faceBox);
    ui::SetControlId(m_engFaces, 1152);
    for (CFontComboBox *c : {m_jpnFaces, m_engFaces}) {
        c->m_nItemHeight = 24;
        c->setMinimumWidth(200);
    }
    m_sizeCombo = new QComboBox(faceBox);
    ui::SetControlId(m_sizeCombo, 1153);
    m_sizeCombo->setEditable(true);
    SetNumberHints(m_sizeCombo->lineEdit(), true);
    // Without this, Enter in the edit field would add the typed size to the list of standard
    // sizes.
    m_sizeCombo->setInsertPolicy(QComboBox::NoInsert);
    for (int pt : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_sizeCombo->addItem(QString::number(pt));
    // Wide enough for any size one may type (up to 999 points, with a
    // decimal): sized to the list alone, "10.5" showed as "0.5".
    m_sizeCombo->setMinimumContentsLength(5);
    faces->addWidget(BuddyCaption(faceBox, "和文(&J)", m_jpnFaces), 0, 0);
    faces->addWidget(m_jpnFaces, 0, 1);
    faces->addWidget(BuddyCaption(faceBox, "欧文(&E)", m_engFaces), 1, 0);
    faces->addWidget(m_engFaces, 1, 1);
    faces->addWidget(BuddyCaption(faceBox, "サイズ(&S)", m_sizeCombo), 2, 0);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_sizeCombo);
    sizeRow->addWidget(new QLabel(QStringLiteral("pt"), faceBox));
    sizeRow->addStretch();
    faces->addLayout(sizeRow, 2, 1);
    top->addWidget(faceBox);

    auto *styleRow = new QHBoxLayout;
    m_checkJpnBold = MakeCheck(this, 1039, "太字(&F)");
    m_checkJpnItalic = MakeCheck(this, 1239, "斜体(&H)");
    m_checkEngBold = MakeCheck(this, 1040, "太字(&B)");
    m_checkEngItalic = MakeCheck(this, 1240, "斜体(&I)");
    m_checkUnderline = MakeCheck(this, 1615, "下線(&U)");
    m_checkCut = MakeCheck(this, 2037, "カットする(&K)");
    styleRow->addWidget(new QLabel(QStringLiteral("和文:"), this));
    styleRow->addWidget(m_checkJpnBold);
    styleRow->addWidget(m_checkJpnItalic);
    styleRow->addWidget(new QLabel(QStringLiteral("欧文:"), this));
    styleRow->addWidget(m_checkEngBold);
    styleRow->addWidget(m_checkEngItalic);
    styleRow->addWidget(m_checkUnderline);
    styleRow->addWidget(m_checkCut);
    styleRow->addStretch();
    top->addLayout(styleRow);

    auto *widthBox = new QGroupBox(QStringLiteral("字体"), this);
    auto *width = new QGridLayout(widthBox);
    auto *widthRadios = new QHBoxLayout;
    // Ids 0, 1 and 2 become m_nWidthMode: 0 normal, 1 uses the rate in m_editTyoutai, 2 the one in
    // m_editHeitai.
    m_widthGroup = MakeRadios(widthBox, widthRadios, {{1529, "標準"}, {1612, "長体"}, {1192, "平体"}});
    width->addLayout(widthRadios, 0, 0, 1, 4);
    m_editTyoutai = MakeEdit(widthBox, 1613);
    m_sliderTyoutai = MakeSlider(widthBox, 2238, 10, 100);
    m_editHeitai = MakeEdit(widthBox, 1193);
    m_sliderHeitai = MakeSlider(widthBox, 2239, 10, 100);
    width->addWidget(BuddyCaption(widthBox, "長体率(&Y)", m_editTyoutai), 1, 0);
    width->addWidget(m_editTyoutai, 1, 1);
    width->addWidget(new QLabel(QStringLiteral("%"), widthBox), 1, 2);
    width->addWidget(m_sliderTyoutai, 1, 3);
    width->addWidget(BuddyCaption(widthBox, "平体率(&X)", m_editHeitai), 2, 0);
    width->addWidget(m_editHeitai, 2, 1);
    width->addWidget(new QLabel(QStringLiteral("%"), widthBox), 2, 2);
    width->addWidget(m_sliderHeitai, 2, 3);
    top->addWidget(widthBox);

    auto *placeRow = new QHBoxLayout;
    auto *alignBox = new QGroupBox(QStringLiteral("配置"), this);
    auto *alignLayout = new QHBoxLayout(alignBox);
    m_alignGroup = MakeRadios(alignBox, alignLayout,
                              {{1869, "左寄せ"}, {1870, "中央合わせ"}, {1872, "右寄せ"}, {1876, "均等割付"}});
    auto *baseBox = new QGroupBox(QStringLiteral("ベースライン"), this);
    auto *baseLayout = new QHBoxLayout(baseBox);
    m_baseGroup = MakeRadios(baseBox, baseLayout, {{1034, "標準"}, {1033, "中央"}});
    placeRow->addWidget(alignBox);
    placeRow->addWidget(baseBox);
    top->addLayout(placeRow);

    // Builds one spacing group and hands its controls back through the reference parameters, so
    // the members passed in are set by the call. Column and line spacing share it and differ in
    // ids and range.
    auto spacing = [this, top](const char *title, std::initializer_list<std::pair<unsigned, const char *>> radios,
                               unsigned editId, unsigned sliderId, int lo, int hi, QButtonGroup *&group,
                               QLineEdit *&edit, QSlider *&slider) {
        auto *box = new QGroupBox(QString::fromUtf8(title), this);
        auto *l = new QHBoxLayout(box);
        group = MakeRadios(box, l, radios);
        edit = MakeEdit(box, editId);
        // A spacing may be negative: the input method offers the sign.
        SetNumberHints(edit, lo < 0);
        slider = MakeSlider(box, sliderId, lo, hi);
        l->addWidget(edit);
        l->addWidget(new QLabel(QStringLiteral("%"), box));
        l->addWidget(slider);
        top->addWidget(box);
    };
    // The first three choices are fixed at 0, 10 and 20 percent (see SpacingChosen); the fourth,
    // id 3, opens the edit and the slider.
    spacing("文字間", {{1287, "狭い"}, {1572, "標準"}, {1630, "広い"}, {1166, "任意"}}, 1089, 2240, -50, 50,
            m_columnGroup, m_editColumn, m_sliderColumn);
    spacing("行間", {{1265, "狭い"}, {1269, "標準"}, {1270, "広い"}, {1258, "任意"}}, 1267, 2241, -50, 100,
            m_lineGroup, m_editLine, m_sliderLine);

    auto *modeBox = new QGroupBox(QStringLiteral("サイズ形式"), this);
    auto *modeLayout = new QHBoxLayout(modeBox);
    // The ids become m_nSizeMode: 0 is the one mode that leaves the width shape and its rates to
    // the user, 1 and 3 switch the size box off, and 2 keeps the size box but not the width
    // controls.
    m_sizeModeGroup = MakeRadios(modeBox, modeLayout,
                                 {{1852, "自動"}, {1854, "枠に合わせる"}, {1855, "指定"}, {1385, "常に標準"}});
    top->addWidget(modeBox);
    top->addStretch();

    // Wiring: every handler reads the controls first, as the values are
    // what the reader and the writer see.
    auto changedBy = [this](auto &&f) {
        // The inner lambda takes and drops whatever arguments a signal carries, so one wrapper
        // serves text, edit and button signals alike.
        return [this, f](auto &&...) {
            if (m_loading)
                return;
            // The members have to be current before f runs, since f may call m_onChange, whose
            // receiver works from the members.
            TakeControls();
            f();
        };
    };
    connect(m_jpnFaces, &QComboBox::activated, this, [this](int i) {
        if (!m_loading)
            OnJapaneseFace(i);
    });
    connect(m_engFaces, &QComboBox::activated, this, [this](int i) {
        if (!m_loading)
            OnLatinFace(i);
    });
    // Unlike activated, this signal also fires when code sets the text, so the m_loading test in
    // changedBy is what keeps PutControls from setting it off.
    connect(m_sizeCombo, &QComboBox::currentTextChanged, this, changedBy([this] { Changed(); }));
    const std::pair<QCheckBox *, int> checks[] = {{m_checkJpnBold, 1039},  {m_checkJpnItalic, 1239},
                                                  {m_checkUnderline, 1615}, {m_checkEngBold, 1040},
                                                  {m_checkEngItalic, 1240}, {m_checkCut, 2037}};
    // Check boxes do not go through changedBy: OnToggle needs the value from before the click,
    // which an early TakeControls would overwrite.
    for (const auto &[box, id] : checks)
        connect(box, &QCheckBox::clicked, this, [this, id = id] {
            if (!m_loading)
                OnToggle(id);
        });
    connect(m_widthGroup, &QButtonGroup::idClicked, this, [this](int m) {
        if (!m_loading)
            OnWidthMode(m);
    });
    connect(m_columnGroup, &QButtonGroup::idClicked, this, [this](int c) {
        if (!m_loading)
            OnColumnChoice(c);
    });
    connect(m_lineGroup, &QButtonGroup::idClicked, this, [this](int c) {
        if (!m_loading)
            OnLineChoice(c);
    });
    connect(m_sizeModeGroup, &QButtonGroup::idClicked, this, [this](int m) {
        if (!m_loading)
            OnSizeMode(m);
    });
    // Alignment and baseline mark the page as modified but do not call m_onChange.
    for (QButtonGroup *g : {m_alignGroup, m_baseGroup})
        connect(g, &QButtonGroup::idClicked, this, changedBy([this] { SetModified(); }));
    // A typed rate moves its slider; a moved slider writes its rate.
    auto rate = [this, changedBy](QLineEdit *edit, QSlider *slider, int lo, int hi, bool preview) {
        // textEdited fires for typing only, not for setText, so the text written by the slider's
        // handler below does not come back here.
        connect(edit, &QLineEdit::textEdited, this, changedBy([this, edit, slider, lo, hi, preview] {
                    int v = 0;
                    // A half-typed number must not move the slider: on the way to "75" the "7" is
                    // below 10, so the slider waits and the text stays as typed.
                    if (ReadWhole(edit->text(), v) && v >= lo && v <= hi) {
                        // setValue emits valueChanged; unguarded, the slider's handler would
                        // rewrite the text under the user's cursor, turning "050" into "50".
                        m_loading = true;
                        slider->setValue(v);
                        m_loading = false;
                    }
                    if (preview)
                        Changed();
                    else
                        SetModified();
                }));
        connect(slider, &QSlider::valueChanged, this, [this, edit, preview](int v) {
            if (m_loading)
                return;
            // The edit is filled before TakeControls, because the rate is read from the text and
            // never from the slider.
            edit->setText(QString::number(v));
            TakeControls();
            if (preview)
                Changed();
            else
                SetModified();
        });
    };
    // The ranges repeat those given to MakeSlider and checked in WriteAttributes; a change to one
    // has to be made in all of them. The two width rates call m_onChange, the two spacings only
    // mark the page.
    rate(m_editTyoutai, m_sliderTyoutai, 10, 100, true);
    rate(m_editHeitai, m_sliderHeitai, 10, 100, true);
    rate(m_editColumn, m_sliderColumn, -50, 50, false);
    rate(m_editLine, m_sliderLine, -50, 100, false);
}

bool CFontStylePage::OnInitDialog()
{
    // Moving a slider emits valueChanged. Without the guard its handler would call TakeControls
    // and replace the members with the contents of controls that have not been filled yet.
    m_loading = true;
    m_jpnFaces->EnumerateFonts();
    m_jpnFaces->FillFontListByCharset(0);
    // A face that is not found leaves no row selected, but m_strJpnFace keeps its name:
    // TakeControls does not read the face lists, so such a name is still written out.
    m_jpnFaces->setCurrentIndex(m_jpnFaces->FindFaceName(m_strJpnFace));
    m_engFaces->CopyFontList(*m_jpnFaces);
    const std::string label = SameAsJapaneseLabel();
    m_engFaces->FillFontListByCharset(1, label.c_str());
    int eng = m_engFaces->FindFaceName(m_strEngFace);
    // A Japanese face as the Latin face means the Latin face follows.
    if (eng < 0 && !m_strEngFace.empty() &&
        (m_strEngFace == label || m_jpnFaces->FindFaceName(m_strEngFace) >= 0))
        eng = 0;
    m_engFaces->setCurrentIndex(eng);

    // The fallback moves the slider only. With m_strColumn "80", outside -50 to 50, the slider
    // stands at 10 while PutControls still shows 80 in the edit.
    auto sliderFrom = [](const QString &text, int lo, int hi, int otherwise) {
        int v = 0;
        return ReadWhole(text, v) && v >= lo && v <= hi ? v : otherwise;
    };
    m_sliderTyoutai->setValue(sliderFrom(m_strTyoutai, 10, 100, 75));
    m_sliderHeitai->setValue(sliderFrom(m_strHeitai, 10, 100, 75));
    m_sliderColumn->setValue(sliderFrom(m_strColumn, -50, 50, 10));
    m_sliderLine->setValue(sliderFrom(m_strLine, -50, 100, 10));
    m_loading = false;

    // PutControls sets m_loading and clears it at its end, so it cannot be nested inside another
    // guarded stretch that has to go on.
    PutControls();
    // Set last: from here on ReadTextFont and WriteAttributes take the controls as the source, and
    // before this the controls hold nothing meaningful.
    m_bInitialized = 1;
    return true;
}

void CFontStylePage::PutControls()
{
    // The size text is set first and emits currentTextChanged. Unguarded, that would run
    // TakeControls and overwrite the members still waiting to be shown below.
    m_loading = true;
    m_sizeCombo->setEditText(m_strSize);
    ShowCheck(m_checkJpnItalic, m_nJpnItalic);
    ShowCheck(m_checkJpnBold, m_nJpnBold);
    ShowCheck(m_checkUnderline, m_nUnderline);
    ShowCheck(m_checkEngBold, m_nEngBold);
    ShowCheck(m_checkEngItalic, m_nEngItalic);
    // -1: the part has no cut line to offer (shown off, not undecided).
    ShowCheck(m_checkCut, m_nCut < 0 ? 0 : m_nCut);
    ShowChoice(m_widthGroup, m_nWidthMode);
    ShowChoice(m_columnGroup, m_nColumnChoice);
    ShowChoice(m_lineGroup, m_nLineChoice);
    ShowChoice(m_baseGroup, m_nBaseline);
    ShowChoice(m_sizeModeGroup, m_nSizeMode);
    ShowChoice(m_alignGroup, m_nAlign);
    m_editHeitai->setText(m_strHeitai);
    m_editTyoutai->setText(m_strTyoutai);
    m_editColumn->setText(m_strColumn);
    m_editLine->setText(m_strLine);
    m_loading = false;

    // Only choice 3 takes a typed percentage; for the fixed and the undecided choices the number
    // is shown but locked.
    const bool typedColumn = m_nColumnChoice == 3, typedLine = m_nLineChoice == 3;
    m_editColumn->setEnabled(typedColumn);
    m_sliderColumn->setEnabled(typedColumn);
    m_editLine->setEnabled(typedLine);
    m_sliderLine->setEnabled(typedLine);
    UpdateWidthControls();
    UpdateSizeModeControls();
    UpdateLatinStyleButtons();
    m_checkCut->setEnabled(!m_bCutDisabled);
}

// Copies the controls into the members, except for the two faces, which change only in
// OnJapaneseFace and OnLatinFace. Those members may hold a marker or a name that is not in the
// list, which reading the lists would lose.
void CFontStylePage::TakeControls()
{
    m_strSize = m_sizeCombo->currentText();
    m_nJpnItalic = CheckValue(m_checkJpnItalic);
    m_nJpnBold = CheckValue(m_checkJpnBold);
    m_nUnderline = CheckValue(m_checkUnderline);
    m_nEngBold = CheckValue(m_checkEngBold);
    m_nEngItalic = CheckValue(m_checkEngItalic);
    // A disabled cut box may show off for a value of -1; reading it back would turn "no cut line"
    // into a definite 0.
    if (!m_bCutDisabled)
        m_nCut = CheckValue(m_checkCut);
    m_nWidthMode = Choice(m_widthGroup);
    m_nColumnChoice = Choice(m_columnGroup);
    m_nLineChoice = Choice(m_lineGroup);
    m_nBaseline = Choice(m_baseGroup);
    m_nSizeMode = Choice(m_sizeModeGroup);
    m_nAlign = Choice(m_alignGroup);
    m_strHeitai = m_editHeitai->text();
    m_strTyoutai = m_editTyoutai->text();
    m_strColumn = m_editColumn->text();
    m_strLine = m_editLine->text();
}

// Call it once the members are up to date. m_onChange may be unset, and the page is then just
// marked as modified.
void CFontStylePage::Changed()
{
    SetModified();
    if (m_onChange)
        m_onChange();
}

// Kind 2 is the row that makes the Latin face follow the Japanese one. The index is tested first
// because an unknown or undecided face leaves nothing selected.
bool CFontStylePage::LatinShowsLabel() const
{
    return m_engFaces->currentIndex() >= 0 && m_engFaces->GetItemKind(m_engFaces->currentIndex()) == 2;
}

void CFontStylePage::UpdateWidthControls()
{
    bool condensed = false, flattened = false;
    switch (m_nWidthMode) {
    case 1:
        condensed = true;
        break;
    case 2:
        flattened = true;
        break;
    // With the width undecided, each rate can still be edited if some part uses its shape, so both
    // may be open at once.
    case -1:
        condensed = m_nCondensedSeen != 0;
        flattened = m_nFlattenedSeen != 0;
        break;
    default:
        break;
    }
    // Every size mode but 0 sets the width itself.
    if (m_nSizeMode > 0)
        condensed = flattened = false;
    m_editTyoutai->setEnabled(condensed);
    m_sliderTyoutai->setEnabled(condensed);
    m_editHeitai->setEnabled(flattened);
    m_sliderHeitai->setEnabled(flattened);
}

void CFontStylePage::UpdateSizeModeControls()
{
    // An undecided mode (-1) keeps the size box open, as do 0 and 2.
    m_sizeCombo->setEnabled(m_nSizeMode != 1 && m_nSizeMode != 3);
    // Undecided counts like mode 0 here, so the shape can still be chosen for a mixed selection.
    for (QAbstractButton *b : m_widthGroup->buttons())
        b->setEnabled(m_nSizeMode <= 0);
    for (QAbstractButton *b : m_sizeModeGroup->buttons())
        b->setEnabled(!m_bEditedText);
    UpdateWidthControls();
}

// While the Latin face follows the Japanese one, its bold and italic follow too (see OnToggle) and
// cannot be set by hand.
void CFontStylePage::UpdateLatinStyleButtons()
{
    const bool own = !LatinShowsLabel();
    m_checkEngBold->setEnabled(own);
    m_checkEngItalic->setEnabled(own);
}

void CFontStylePage::OnJapaneseFace(int index)
{
    TakeControls();
    m_strJpnFace = m_jpnFaces->GetItemFaceName(index);
    // The label row stays selected in the Latin list; only the name behind it moves along with the
    // new Japanese face.
    if (LatinShowsLabel())
        m_strEngFace = m_strJpnFace;
    Changed();
}

void CFontStylePage::OnLatinFace(int index)
{
    TakeControls();
    if (m_engFaces->GetItemKind(index) == 2) {
        // Following an undecided Japanese face: the marker says so, and each
        // part's Latin face becomes its own Japanese face.
        m_strEngFace = m_strJpnFace.empty() ? std::string(kSameAsJapanese) : m_strJpnFace;
        // An undecided Japanese style has no single value to pass on, so the Latin box keeps what
        // it had.
        if (m_nJpnBold != 2)
            m_nEngBold = m_nJpnBold;
        if (m_nJpnItalic != 2)
            m_nEngItalic = m_nJpnItalic;
        // The boxes are brought in line with the members at once, or the next TakeControls would
        // read the old states back.
        m_loading = true;
        ShowCheck(m_checkEngBold, m_nEngBold);
        ShowCheck(m_checkEngItalic, m_nEngItalic);
        m_loading = false;
    } else {
        m_strEngFace = m_engFaces->GetItemFaceName(index);
    }
    UpdateLatinStyleButtons();
    Changed();
}

// Works from the member, which still holds the value from before the click, because Qt has already
// advanced the box through its three states. From off Qt goes to undecided; flipping the stored 0
// gives 1, and ShowCheck puts the box on. Calling TakeControls first would read 2 and flip it to
// 0, so the box could not be switched on.
void CFontStylePage::OnToggle(int id)
{
    // A click turns the previous value over; undecided becomes off.
    auto flip = [](int v) { return v == 0 ? 1 : 0; };
    int *value = nullptr;
    int *follower = nullptr;
    QCheckBox *box = nullptr, *followerBox = nullptr;
    switch (id) {
    case 1039:
        value = &m_nJpnBold, box = m_checkJpnBold, follower = &m_nEngBold, followerBox = m_checkEngBold;
        break;
    case 1239:
        value = &m_nJpnItalic, box = m_checkJpnItalic, follower = &m_nEngItalic, followerBox = m_checkEngItalic;
        break;
    case 1615:
        value = &m_nUnderline, box = m_checkUnderline;
        break;
    case 1040:
        value = &m_nEngBold, box = m_checkEngBold;
        break;
    case 1240:
        value = &m_nEngItalic, box = m_checkEngItalic;
        break;
    case 2037:
        value = &m_nCut, box = m_checkCut;
        break;
    default:
        return;
    }
    *value = flip(*value);
    m_loading = true;
    ShowCheck(box, *value);
    // Japanese bold and italic carry their Latin counterpart along while the label row is
    // selected, unless that one is undecided.
    if (follower && LatinShowsLabel() && *follower != 2) {
        *follower = *value;
        ShowCheck(followerBox, *follower);
    }
    m_loading = false;
    // By now the box and its follower show the new values, so a full read keeps them and picks up
    // the other controls.
    TakeControls();
    Changed();
}

void CFontStylePage::OnWidthMode(int mode)
{
    TakeControls();
    m_nWidthMode = mode;
    UpdateWidthControls();
    Changed();
}

// Shared by both spacings; choice and text refer to the members of the one concerned. Choosing
// what is already chosen changes nothing and does not mark the page.
void CFontStylePage::SpacingChosen(int &choice, int newChoice, QString &text, QLineEdit *edit, QSlider *slider)
{
    if (choice == newChoice)
        return;
    choice = newChoice;
    // The fixed choices are worth ten times their id: choice 2 writes "20" and moves the slider to
    // 20. Choice 3 skips this, so typing starts from the number last shown.
    if (newChoice >= 0 && newChoice <= 2) {
        text = QString::number(newChoice * 10);
        m_loading = true;
        edit->setText(text);
        slider->setValue(newChoice * 10);
        m_loading = false;
    }
    edit->setEnabled(newChoice == 3);
    slider->setEnabled(newChoice == 3);
    SetModified();
}

void CFontStylePage::OnColumnChoice(int choice)
{
    // The group already reports the new button when this runs, so TakeControls stores the new
    // choice. The old one is put back, or SpacingChosen would see no difference and return at
    // once.
    const int before = m_nColumnChoice;
    TakeControls();
    m_nColumnChoice = before;
    SpacingChosen(m_nColumnChoice, choice, m_strColumn, m_editColumn, m_sliderColumn);
}

void CFontStylePage::OnLineChoice(int choice)
{
    // The previous choice is restored for the same reason as in OnColumnChoice.
    const int before = m_nLineChoice;
    TakeControls();
    m_nLineChoice = before;
    SpacingChosen(m_nLineChoice, choice, m_strLine, m_editLine, m_sliderLine);
}

void CFontStylePage::OnSizeMode(int mode)
{
    TakeControls();
    m_nSizeMode = mode;
    UpdateSizeModeControls();
    Changed();
}

// Fills one complete style and gives 0 as soon as a needed value is undecided, unreadable or out
// of range. The fields are written along the way, so after a 0 the style may be partly changed.
int CFontStylePage::ReadTextFont(TEXTSTYLE &style)
{
    // Before OnInitDialog the members hold what was filled in and the controls are empty, so the
    // members are used as they stand.
    if (m_bInitialized)
        TakeControls();
    if (m_strJpnFace.empty())
        return 0;
    style.SetJpnFace(m_strJpnFace);
    // Either the label or the long marker means the Latin face follows; both resolve to the
    // Japanese face, which is known to be set at this point.
    const bool follows = m_strEngFace == SameAsJapaneseLabel() || m_strEngFace.size() >= 32;
    style.SetEngFace(follows ? m_strJpnFace : m_strEngFace);

    double points = 0;
    if (m_strSize.isEmpty() || !ReadNumber(m_strSize, points))
        return 0;
    // The limits are in tenths, 1 to 999 points: "0.9" becomes 9 and is refused, "999" becomes
    // 9990 and passes.
    const int size = Tenths(points);
    if (size < 10 || size > 9990)
        return 0;
    style.SetSize(uint16_t(size));

    // All three words start from zero, so flags the caller's style had there do not survive,
    // including those this page has no box for.
    style.set<uint16_t>(ts::DecoJpn, 0);
    style.set<uint16_t>(ts::DecoEng, 0);
    style.set<uint16_t>(ts::Deco, 0);
    for (int v : {m_nJpnBold, m_nJpnItalic, m_nEngBold, m_nEngItalic, m_nUnderline})
        if (v == 2)
            return 0;
    SetBit(style, ts::DecoJpn, 1, m_nJpnBold);
    SetBit(style, ts::DecoJpn, 2, m_nJpnItalic);
    SetBit(style, ts::DecoEng, 1, m_nEngBold);
    SetBit(style, ts::DecoEng, 2, m_nEngItalic);
    SetBit(style, ts::Deco, 4, m_nUnderline);

    if (m_nWidthMode < 0)
        return 0;
    style.SetShape(m_nWidthMode);
    int rate = 0;
    if (m_nWidthMode == 1) {
        if (!ReadWhole(m_strTyoutai, rate) || rate < 10 || rate > 100)
            return 0;
        style.SetTyoutai(uint16_t(rate));
    } else if (m_nWidthMode == 2 && !m_strHeitai.isEmpty()) {
        // An empty text never gets here and leaves the rate already in the style; a text that is
        // present has to be 10 to 100.
        if (!ReadWhole(m_strHeitai, rate) || rate < 10 || rate > 100)
            return 0;
        style.SetHeitai(uint16_t(rate));
    }
    return 1;
}

// Writes the definite values into style and layout and adds an id to set for each; what is
// undecided stays out of both. It returns 0 after a refusal, and as the spacings are checked late,
// the records and the set may then be partly filled.
int CFontStylePage::WriteAttributes(TEXTSTYLE &style, TEXTLAYOUT &layout, TEXTATTRSET &set, int mode)
{
    // A page that was never opened has nothing to say: it succeeds and adds nothing to the set.
    if (!m_bInitialized)
        return 1;
    TakeControls();

    auto refuse = [this](const QString &message, QWidget *focus) {
        RefuseNumberField(focus, message, this);
        return 0;
    };
    // A mixed selection with a condensed part leaves the rate open for editing, so the rate is
    // checked then too, not just when the shape is chosen.
    const bool condensedAsked = m_nWidthMode == 1 || (m_nWidthMode == -1 && m_nCondensedSeen);
    const bool flattenedAsked = m_nWidthMode == 2 || (m_nWidthMode == -1 && m_nFlattenedSeen);
    if (condensedAsked && m_nSizeMode == 0 && !(m_strTyoutai.isEmpty() && LeftEmptyAsGiven(m_editTyoutai)) &&
        !WholeIn(m_strTyoutai, 10, 100))
        return refuse(QStringLiteral("長体は１０～１００の間で指定してください。"), m_editTyoutai);
    if (flattenedAsked && m_nSizeMode == 0 && !(m_strHeitai.isEmpty() && LeftEmptyAsGiven(m_editHeitai)) &&
        !WholeIn(m_strHeitai, 10, 100))
        return refuse(QStringLiteral("平体は１０～１００の間で指定してください。"), m_editHeitai);

    double points = 0;
    // Unreadable text and a number outside 1 to 999 are treated alike: refused, except in mode 1,
    // where the text is ignored and the size is not written.
    const bool sizeReadable = ReadNumber(m_strSize, points);
    const bool sizeInRange = sizeReadable && points >= 1 && points <= 999;
    // The size box is off while the part fits its frame: a text left in it
    // is not what the user asks for, and it must not overflow the record.
    if (!m_strSize.isEmpty() && m_nSizeMode != 1 && !sizeInRange)
        return refuse(QStringLiteral("文字サイズは %1 ～%2 の間で指定してください。").arg(1).arg(999), m_sizeCombo);

    if (!m_strJpnFace.empty()) {
        style.SetJpnFace(m_strJpnFace);
        set.Add(1);
    }
    if (!m_strEngFace.empty()) {
        const bool marker = m_strEngFace.size() >= 32;
        const bool label = m_strEngFace == SameAsJapaneseLabel();
        // Mode 0 keeps "follow" as an attribute of its own, id 19 with an empty Latin face. Other
        // modes need a real name, so it is resolved below and recorded as id 15.
        if (mode == 0 && (marker || label)) {
            style.SetEngFace(std::string());
            set.Add(19);
        } else {
            // style.JpnFace() is the face just set above if the page has one, otherwise the one
            // the caller's style came with. The Japanese face therefore has to be written before
            // the Latin one.
            if (marker)
                style.SetEngFace(style.JpnFace());
            else if (label)
                style.SetEngFace(m_strJpnFace.empty() ? style.JpnFace() : m_strJpnFace);
            else
                style.SetEngFace(m_strEngFace);
            set.Add(15);
        }
    }
    if (!m_strSize.isEmpty() && sizeInRange) {
        style.SetSize(uint16_t(Tenths(points)));
        set.Add(2);
    }
    const std::pair<int, std::pair<size_t, uint16_t>> bits[] = {
        {m_nJpnBold, {ts::DecoJpn, 1}}, {m_nJpnItalic, {ts::DecoJpn, 2}}, {m_nEngBold, {ts::DecoEng, 1}},
        {m_nEngItalic, {ts::DecoEng, 2}}, {m_nUnderline, {ts::Deco, 4}}};
    // Runs parallel to bits: entry i names the attribute of bits[i], so a change to one array
    // needs the same change in the other.
    const int bitIds[] = {7, 8, 16, 17, 9};
    for (size_t i = 0; i < std::size(bits); ++i) {
        const auto &[value, field] = bits[i];
        // An undecided box leaves both the flag and the set alone, so the attribute is not
        // reported as chosen.
        if (value == 2)
            continue;
        SetBit(style, field.first, field.second, value == 1);
        set.Add(bitIds[i]);
    }
    // In the other modes, and when the mode is undecided, shape and rates stay out of the set even
    // if the boxes still hold numbers.
    if (m_nSizeMode == 0) {
        if (m_nWidthMode >= 0) {
            style.SetShape(m_nWidthMode == 1 ? 1 : m_nWidthMode == 2 ? 2 : 0);
            set.Add(3);
        }
        int rate = 0;
        if (!m_strTyoutai.isEmpty() && ReadWhole(m_strTyoutai, rate)) {
            style.SetTyoutai(uint16_t(rate));
            set.Add(4);
        }
        if (!m_strHeitai.isEmpty() && ReadWhole(m_strHeitai, rate)) {
            style.SetHeitai(uint16_t(rate));
            set.Add(5);
        }
    }
    if (m_nSizeMode >= 0) {
        layout.SetAutoFit(m_nSizeMode);
        set.Add(106);
    }

    // A spacing is a whole percent: a fraction is refused as typed, never
    // cut to its whole part.
    auto spacing = [&](int choice, const QString &text, int lo, int hi, uint32_t message, QLineEdit *edit, int &out) {
        // An undecided choice, or an empty text under choice 3, succeeds without touching out, and
        // the caller then leaves the attribute unset.
        if (choice < 0)
            return 1;
        if (choice <= 2) {
            out = choice * 10;
            return 1;
        }
        if (text.isEmpty())
            return 1;
        const std::optional<int> v = WholeNumberIn(text, lo, hi);
        if (!v)
            return refuse(strings::text(message), edit);
        out = *v;
        return 1;
    };
    // INT32_MIN means "not given". It lies outside both ranges, whereas 0 could not serve, being
    // the value of the first fixed choice.
    int column = INT32_MIN, line = INT32_MIN;
    if (!spacing(m_nColumnChoice, m_strColumn, -50, 50, IDS_COLUMN_RANGE, m_editColumn, column))
        return 0;
    if (!spacing(m_nLineChoice, m_strLine, -50, 100, IDS_LINE_RANGE, m_editLine, line))
        return 0;
    if (column != INT32_MIN) {
        layout.SetColumnSpacing(int16_t(column));
        set.Add(104);
    }
    if (line != INT32_MIN) {
        layout.SetLineSpacing(int16_t(line));
        set.Add(105);
    }
    if (m_nBaseline >= 0) {
        layout.SetAlignBase(m_nBaseline);
        set.Add(103);
    }
    if (m_nAlign >= 0) {
        layout.SetAlign(m_nAlign);
        set.Add(102);
    }
    return 1;
}

// Checks the page by a trial run of WriteAttributes into records that are thrown away; a refused
// value gives false.
bool CFontStylePage::OnKillActive()
{
    // Works once: the flag is cleared and false is returned without running the checks, so the
    // next call tests the values again.
    if (m_bSkipNextCheck) {
        m_bSkipNextCheck = 0;
        return false;
    }
    TEXTSTYLE style = DefaultTextStyle();
    TEXTLAYOUT layout;
    TEXTATTRSET set;
    InitTextAttributeSetNone(set);
    return WriteAttributes(style, layout, set, 0) != 0;
}
