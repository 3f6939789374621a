/*
 * Edits the font, size limits, direction, alignment and colour of a merge frame and the data
 * column that flows into it. OnInitDialog copies the public members into the controls and enables
 * them by text mode and role; OnKillActive checks the numbers and copies the controls back. In
 * between, the Western font can follow the Japanese one: WesternFollows tells whether it does, and
 * the face and style handlers then keep both sides equal.
 */
#include "props_parts/FramePage.h"
#include "props_parts/Utf8Caption.h"

#include "foundation/FontList.h"
#include "foundation/StringHelpers.h"
#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/FontComboBox.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "platform/Messages.h"
#include "platform/Codepage.h"
#include "platform/ui/Dialog.h"
#include "props_figure/FigurePageTools.h"
#include "sheets/dialogs/DialogSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <algorithm>

using sheetdlg::fieldInteger;

namespace {

const char *const kSameAsJapanese = "（和文フォントと同じ）";

// What a frame's text may take: the largest size in points, and the width
// and spacing of its characters in percent.
constexpr int kMinMaxSize = 8, kMaxMaxSize = 72;
// The refusal messages in OnKillActive spell out these limits and the size limits above, so a
// change here must be made there too.
constexpr int kMinSpacing = -50, kMaxSpacing = 200;
constexpr int kMinWidth = 50, kMaxWidth = 400;

} // namespace

CFramePage::CFramePage(std::vector<std::string> titles, bool textMode, QWidget *parent)
    : ui::PropertyPage(U("枠"), parent), m_bTextMode(textMode), m_titles(std::move(titles))
{
    auto *grid = new QGridLayout(this);
    auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(U(text), this);
        l->setBuddy(buddy);
        return l;
    };
    auto check = [this](unsigned id, const char *text) {
        auto *c = new QCheckBox(U(text), this);
        ui::SetControlId(c, id);
        return c;
    };
    m_listColumn = new QListWidget(this);
    ui::SetControlId(m_listColumn, 1162);
    grid->addWidget(label("流し込みﾃﾞｰﾀ(&D)", m_listColumn), 0, 0);
    grid->addWidget(m_listColumn, 1, 0, 7, 1);

    m_comboFace = new CFontComboBox(this);
    ui::SetControlId(m_comboFace, 1584);
    m_checkBold = check(1040, "太字(&F)");
    m_checkItalic = check(1240, "斜体(&A)");
    grid->addWidget(label("和文ﾌｫﾝﾄ(&J)", m_comboFace), 0, 1);
    grid->addWidget(m_comboFace, 0, 2, 1, 2);
    grid->addWidget(m_checkBold, 1, 2);
    grid->addWidget(m_checkItalic, 1, 3);
    m_comboWestern = new CFontComboBox(this);
    ui::SetControlId(m_comboWestern, 1591);
    m_checkWBold = check(1041, "太字(&B)");
    m_checkWItalic = check(1241, "斜体(&I)");
    grid->addWidget(label("欧文ﾌｫﾝﾄ(&E)", m_comboWestern), 2, 1);
    grid->addWidget(m_comboWestern, 2, 2, 1, 2);
    grid->addWidget(m_checkWBold, 3, 2);
    grid->addWidget(m_checkWItalic, 3, 3);

    m_comboSize = new QComboBox(this);
    m_comboSize->setEditable(true);
    SetNumberHints(m_comboSize->lineEdit(), false);
    ui::SetControlId(m_comboSize, 1585);
    grid->addWidget(label("最大文字ｻｲｽﾞ(&S)", m_comboSize), 4, 1);
    grid->addWidget(m_comboSize, 4, 2);
    m_staticCurrent = new QLabel(QStringLiteral("9999"), this);
    ui::SetControlId(m_staticCurrent, 1871);
    auto *current = new QHBoxLayout;
    current->addWidget(new QLabel(U("現在表示中のﾌｫﾝﾄｻｲｽﾞ"), this));
    current->addWidget(m_staticCurrent);
    grid->addLayout(current, 4, 3);
    // Builds an edit with its spin and a percent sign. The two pointers are reference parameters,
    // so the call itself sets the page's members.
    auto spinRow = [this](unsigned editId, unsigned spinId, QLineEdit *&edit, SpinButton *&spin, int lo, int hi) {
        auto *row = new QHBoxLayout;
        edit = new QLineEdit(this);
        ui::SetControlId(edit, editId);
        SetNumberHints(edit, lo < 0);
        edit->setFixedWidth(56);
        spin = new SpinButton(this);
        ui::SetControlId(spin, spinId);
        spin->setRange(lo, hi);
        // The step handler runs long after this call has returned, so it captures a copy of the
        // pointer and of the limits.
        QLineEdit *e = edit;
        spin->onStep = [e, lo, hi](int d) {
            // Clamping also pulls in a typed number that was out of range: a spacing of 300
            // stepped down by one gives 200, not 299.
            e->setText(QString::number(std::clamp(fieldInteger(e->text()) + d, lo, hi)));
        };
        row->addWidget(edit);
        row->addWidget(spin);
        row->addWidget(new QLabel(QStringLiteral("%"), this));
        row->addStretch();
        return row;
    };
    // The row comes before its label because the label takes m_editSpacing as buddy, and spinRow
    // is what sets that pointer. The width row follows the same order.
    grid->addLayout(spinRow(1586, 1587, m_editSpacing, m_spinSpacing, kMinSpacing, kMaxSpacing), 5, 2);
    grid->addWidget(label("最大文字間隔(&P)", m_editSpacing), 5, 1);
    grid->addLayout(spinRow(1588, 1589, m_editWidth, m_spinWidth, kMinWidth, kMaxWidth), 6, 2);
    grid->addWidget(label("最大文字幅(&W)", m_editWidth), 6, 1);
    m_checkUnderline = check(1616, "下線(&U)");
    grid->addWidget(m_checkUnderline, 5, 3);

    m_radioVertical = new QRadioButton(U("縦書き"), this);
    ui::SetControlId(m_radioVertical, 1577);
    m_radioHorizontal = new QRadioButton(U("横書き"), this);
    ui::SetControlId(m_radioHorizontal, 1632);
    auto *direction = new QButtonGroup(this);
    direction->addButton(m_radioVertical);
    direction->addButton(m_radioHorizontal);
    auto *dirRow = new QHBoxLayout;
    dirRow->addWidget(m_radioVertical);
    dirRow->addWidget(m_radioHorizontal);
    grid->addLayout(dirRow, 7, 1, 1, 2);
    m_comboAlign = new QComboBox(this);
    ui::SetControlId(m_comboAlign, 1590);
    for (const char *t : {"左寄せ", "中央合わせ", "右寄せ", "均等割付"})
        m_comboAlign->addItem(U(t));
    grid->addWidget(label("配置(&H)", m_comboAlign), 8, 1);
    grid->addWidget(m_comboAlign, 8, 2);
    m_buttonColor = new CColorButton(U("色"), this);
    ui::SetControlId(m_buttonColor, 1583);
    grid->addWidget(m_buttonColor, 8, 3);
    grid->setRowStretch(9, 1);

    // activated reports only choices made by the user, so setCurrentIndex in OnInitDialog does not
    // reach the face handlers. The toggled signals below do fire from code.
    connect(m_comboFace, &QComboBox::activated, this, [this] { OnJapaneseFace(); });
    connect(m_comboWestern, &QComboBox::activated, this, [this] { OnWesternFace(); });
    connect(m_checkBold, &QCheckBox::toggled, this, [this] { OnJapaneseStyle(); });
    connect(m_checkItalic, &QCheckBox::toggled, this, [this] { OnJapaneseStyle(); });
    connect(m_buttonColor, &QPushButton::clicked, this, [this] { OnColor(); });
}

// True while the Western combo stands on its first entry and that entry is of kind 2. Callers then
// use the Japanese face and style for Western text.
bool CFramePage::WesternFollows() const
{
    return m_comboWestern->currentIndex() == 0 && m_comboWestern->GetItemKind(0) == 2;
}

// Fills the controls first and sets their enabled state last, since that state depends on which
// Western entry ended up selected.
bool CFramePage::OnInitDialog()
{
    FillFontSizeCombo(m_comboSize);
    if (m_bTextMode) {
        m_spinWidth->setRange(kMinWidth, kMaxWidth);
        m_spinSpacing->setRange(kMinSpacing, kMaxSpacing);
        // Values outside 1 to 3 select entry 0, left alignment.
        m_comboAlign->setCurrentIndex(m_nAlign >= 1 && m_nAlign <= 3 ? m_nAlign : 0);
        (m_nDirection ? m_radioVertical : m_radioHorizontal)->setChecked(true);
        m_comboSize->setEditText(QString::asprintf("%d", m_nMaxSize));
        m_buttonColor->SetColor(m_color);
    }
    m_editSpacing->setText(m_strSpacing);
    m_editWidth->setText(m_strWidth);
    m_checkBold->setChecked(m_bBold);
    m_checkItalic->setChecked(m_bItalic);
    m_checkUnderline->setChecked(m_bUnderline);
    m_checkWBold->setChecked(m_bWesternBold);
    m_checkWItalic->setChecked(m_bWesternItalic);

    m_comboFace->EnumerateFonts();
    m_comboFace->FillFontListByCharset(0);
    // A negative search result would clear the selection, so it is raised to the first entry.
    m_comboFace->setCurrentIndex(std::max(0, m_comboFace->FindFaceName(m_strFace)));
    // The Western list is copied from the Japanese combo, so this has to follow EnumerateFonts.
    m_comboWestern->CopyFontList(*m_comboFace);
    // Entry texts are code page 932 like the face names beside them.
    m_comboWestern->FillFontListByCharset(1, codepage::fromUtf8(kSameAsJapanese).value_or("").c_str());
    const int western = m_comboWestern->FindFaceName(m_strWesternFace);
    // A face that is not found selects the first entry, the place where WesternFollows looks.
    m_comboWestern->setCurrentIndex(western > 0 ? western : 0);

    for (size_t c = 0; c < m_titles.size(); ++c) {
        std::string name;
        // Column names are asked for by numbers counted from 1, while m_nColumn and the list rows
        // count from 0.
        GetColumnName(int(c) + 1, name, ":");
        m_listColumn->addItem(QString::fromStdString(name) + codepage::toUnicode(m_titles[c]));
    }
    m_listColumn->setCurrentRow(m_nColumn);

    const bool role = m_nRole != kOther;
    // The size on display is shown only for a text frame without a special role and is blank
    // otherwise.
    m_staticCurrent->setText(m_bTextMode && !role ? m_strCurrentSize : QString());
    // These controls need text mode only. The next group also needs the role kOther, so a frame
    // with any other role keeps its size, spacing, width, alignment and Western font fixed.
    for (QWidget *w : std::initializer_list<QWidget *>{m_checkBold, m_checkItalic, m_checkUnderline, m_buttonColor,
                                                       m_radioVertical, m_radioHorizontal, m_comboFace})
        w->setEnabled(m_bTextMode);
    for (QWidget *w : std::initializer_list<QWidget *>{m_comboSize, m_editSpacing, m_spinSpacing, m_editWidth,
                                                       m_spinWidth, m_comboAlign, m_comboWestern})
        w->setEnabled(m_bTextMode && !role);
    if (m_bTextMode && m_nRole == kPostcode) {
        // Unticking the box also means OnKillActive stores no underline for a postcode, whatever
        // m_bUnderline held before. It comes after the general enabling, which would otherwise
        // switch the box on again.
        m_checkUnderline->setChecked(false);
        m_checkUnderline->setEnabled(false);
    }
    // While the Western font follows, its style boxes mirror the Japanese ones and must not be
    // changed by hand.
    const bool westernStyle = m_bTextMode && !role && !WesternFollows();
    m_checkWBold->setEnabled(westernStyle);
    m_checkWItalic->setEnabled(westernStyle);
    // Set at the very end so that OnJapaneseStyle ignores the toggles fired while the boxes were
    // being filled.
    m_bInitialized = true;
    return true;
}

void CFramePage::OnJapaneseFace()
{
    m_strFace = m_comboFace->GetItemFaceName(m_comboFace->currentIndex());
    if (WesternFollows())
        m_strWesternFace = m_strFace;
}

// Choosing to follow copies the Japanese face and both ticks, then locks the Western boxes.
// Choosing a real font unlocks them, and they keep the ticks they had.
void CFramePage::OnWesternFace()
{
    const bool follows = WesternFollows();
    if (follows) {
        m_strWesternFace = m_strFace;
        m_checkWBold->setChecked(m_checkBold->isChecked());
        m_checkWItalic->setChecked(m_checkItalic->isChecked());
    } else {
        m_strWesternFace = m_comboWestern->GetItemFaceName(m_comboWestern->currentIndex());
    }
    m_checkWBold->setEnabled(!follows);
    m_checkWItalic->setEnabled(!follows);
}

// Mirrors the Japanese ticks into the Western boxes as long as the Western font follows; otherwise
// the two styles are independent.
void CFramePage::OnJapaneseStyle()
{
    if (!m_bInitialized || !WesternFollows())
        return;
    m_checkWBold->setChecked(m_checkBold->isChecked());
    m_checkWItalic->setChecked(m_checkItalic->isChecked());
}

void CFramePage::OnColor()
{
    // Does nothing without a palette, and m_color changes only when the picker reports a choice.
    if (m_pPalette && PickButtonColor(*m_buttonColor, *m_pPalette, this))
        m_color = m_buttonColor->m_color;
}

// Outside text mode the numbers are taken as they stand. In text mode the three numbers must pass
// before direction, alignment, column and faces are read, so a refusal leaves those members
// unchanged.
bool CFramePage::OnKillActive()
{
    m_bBold = m_checkBold->isChecked();
    m_bItalic = m_checkItalic->isChecked();
    m_bUnderline = m_checkUnderline->isChecked();
    m_bWesternBold = m_checkWBold->isChecked();
    m_bWesternItalic = m_checkWItalic->isChecked();
    m_strMaxSize = m_comboSize->currentText();
    m_nMaxSize = fieldInteger(m_strMaxSize);
    m_strSpacing = m_editSpacing->text();
    m_strWidth = m_editWidth->text();
    if (m_bTextMode) {
        // Each field holds one whole number within its range, or the page
        // stays with the field in front and nothing taken.
        const struct {
            // A reference to the page's member, so the loop can write the cleaned number straight
            // back into it.
            QString &text;
            QWidget *field;
            int lo, hi;
            const char *message;
        } fields[] = {
            {m_strMaxSize, m_comboSize, kMinMaxSize, kMaxMaxSize, "最大文字ｻｲｽﾞは 8～72 の範囲で指定してください。"},
            {m_strSpacing, m_editSpacing, kMinSpacing, kMaxSpacing, "最大文字間隔は -50～200 % の範囲で指定してください。"},
            {m_strWidth, m_editWidth, kMinWidth, kMaxWidth, "最大文字幅は 50～400 % の範囲で指定してください。"},
        };
        for (const auto &f : fields) {
            const std::optional<int> v = ReadInteger(f.text);
            if (v && *v >= f.lo && *v <= f.hi) {
                // Stores the plain decimal form, so a text read as 80 is kept as exactly "80".
                f.text = QString::number(*v);
                continue;
            }
            // The first field that fails ends the loop, so the user sees one message at a time and
            // later fields wait for the next attempt.
            return RefuseNumberField(f.field, QString::fromUtf8(f.message), this);
        }
        // Read again so that the number agrees with the text the loop has just rewritten.
        m_nMaxSize = fieldInteger(m_strMaxSize);
    }
    m_nDirection = m_radioVertical->isChecked() ? 1 : 0;
    m_nAlign = m_comboAlign->currentIndex();
    m_nColumn = m_listColumn->currentRow();
    m_strFace = m_comboFace->GetItemFaceName(m_comboFace->currentIndex());
    // When following, the selected entry is a caption and not a font name, so the Japanese face is
    // stored instead.
    m_strWesternFace = WesternFollows() ? m_strFace : m_comboWestern->GetItemFaceName(m_comboWestern->currentIndex());
    return true;
}
