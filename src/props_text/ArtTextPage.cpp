/*
 * Keeps the page's controls and a working copy of the art-text block, m_param, in step.
 * OnInitDialog fills the font and size lists, then OnSetActive copies the sheet's block and shows
 * it, so the lists have to exist first. After that each edit goes through a handler that changes
 * m_param, measures it again where the extent depends on the change, and hands the whole block
 * back to the sheet for redrawing. m_loading silences the handlers while the code itself fills the
 * controls. The cut choice travels apart from the block, in m_bCut.
 */
#include "props_text/ArtTextPage.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "foundation/widgets/FoldingField.h"

#include "foundation/FontList.h"
#include "foundation/widgets/FontComboBox.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Strings.h"
#include "props_text/ArtTextSheet.h"
#include "props_text/PageValues.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// String resources: the caption of the entry that makes the Western face follow the Japanese one,
// and the two complaints about the size.
constexpr uint32_t IDS_SAME_AS_FULL = 42147;
constexpr uint32_t IDS_ENTER_SIZE = 42008;
constexpr uint32_t IDS_SIZE_RANGE = 42009;
// In tenths of a point, the unit of the block's size field: 1.0 to 999.0 pt.
constexpr int kMinSize = 10, kMaxSize = 9990;

// The longest start of the text that code page 932 holds within max bytes,
// cut between characters.
std::string CutToBytes(const QString &text, int max)
{
    // With max 5 and three two-byte characters the sums run 2, 4, 6: the third would pass the
    // limit, so 4 bytes come back and no character is split.
    std::string out;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is converted as one character; its halves have no meaning apart.
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const auto bytes = codepage::fromUnicode(text.mid(i, n));
        if (!bytes)
            break;
        if (int(out.size() + bytes->size()) > max)
            break;
        out += *bytes;
        i += n;
    }
    return out;
}

} // namespace

CArtTextPage::CArtTextPage(CArtTextSheet &sheet) : ui::PropertyPage(QStringLiteral("文字")), m_sheet(sheet)
{
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("文字(&T)")), 0, 0);
    m_text = new QLineEdit(this);
    ui::SetControlId(m_text, 1125);
    // The block holds the text in code page 932 bytes: what is typed,
    // committed or pasted past its room is refused whole with why, never
    // cut unseen.
    m_text->setMaxLength(kMaxTextBytes);
    TakeCommitsWhole(m_text, {nullptr, {}, [] {
        return QStringLiteral("文字は半角%1文字（全角%2文字）以内で入力して下さい。").arg(kMaxTextBytes).arg(kMaxTextBytes / 2);
    }, LengthUnit::Cp932Bytes});
    grid->addWidget(m_text, 0, 1, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("和文フォント(&J)")), 1, 0);
    m_full = new CFontComboBox(this);
    ui::SetControlId(m_full, 1156);
    grid->addWidget(m_full, 1, 1);
    m_fullBold = new QCheckBox(QStringLiteral("太字"), this);
    ui::SetControlId(m_fullBold, 1061);
    m_fullItalic = new QCheckBox(QStringLiteral("斜体"), this);
    ui::SetControlId(m_fullItalic, 1064);
    grid->addWidget(m_fullBold, 1, 2);
    grid->addWidget(m_fullItalic, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("欧文フォント(&E)")), 2, 0);
    m_half = new CFontComboBox(this);
    ui::SetControlId(m_half, 1158);
    grid->addWidget(m_half, 2, 1);
    m_halfBold = new QCheckBox(QStringLiteral("太字"), this);
    ui::SetControlId(m_halfBold, 1062);
    m_halfItalic = new QCheckBox(QStringLiteral("斜体"), this);
    ui::SetControlId(m_halfItalic, 1065);
    grid->addWidget(m_halfBold, 2, 2);
    grid->addWidget(m_halfItalic, 2, 3);

    auto *sizeLabel = new QLabel(QStringLiteral("サイズ(&S)"), this);
    grid->addWidget(sizeLabel, 3, 0);
    m_size = new QComboBox(this);
    sizeLabel->setBuddy(m_size);
    m_size->setEditable(true);
    SetNumberHints(m_size->lineEdit(), true);
    ui::SetControlId(m_size, 1157);
    grid->addWidget(m_size, 3, 1);

    m_directionGroup = new QGroupBox(QStringLiteral("文字の向き(&D)"), this);
    ui::SetControlId(m_directionGroup, 1101);
    auto *dirs = new QVBoxLayout(m_directionGroup);
    m_direction = new QButtonGroup(this);
    const std::pair<const char *, int> radios[] = {{"標準", 1385}, {"正立", 1381}};
    for (int i = 0; i < 2; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(radios[i].first), m_directionGroup);
        ui::SetControlId(r, unsigned(radios[i].second));
        // The button id is the very value DirectionClicked stores in the block, so the order of
        // the radios table must not change.
        m_direction->addButton(r, i);
        dirs->addWidget(r);
    }
    grid->addWidget(m_directionGroup, 4, 0, 1, 2);
    m_cut = new QCheckBox(QStringLiteral("カットする(&C)"), this);
    ui::SetControlId(m_cut, 2037);
    grid->addWidget(m_cut, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);

    // textChanged and the combo signals also fire when code sets a value, hence the m_loading
    // tests in their handlers; clicked and idClicked come from the user alone.
    connect(m_text, &QLineEdit::textChanged, this, [this](const QString &t) { TextChanged(t); });
    connect(m_full, &QComboBox::currentIndexChanged, this, [this](int i) { FullFaceChanged(i); });
    connect(m_half, &QComboBox::currentIndexChanged, this, [this](int i) { HalfFaceChanged(i); });
    connect(m_size, &QComboBox::currentTextChanged, this, [this](const QString &t) { SizeTyped(t); });
    for (QCheckBox *b : {m_fullBold, m_fullItalic, m_halfBold, m_halfItalic})
        connect(b, &QCheckBox::clicked, this, [this] { StyleClicked(); });
    connect(m_direction, &QButtonGroup::idClicked, this, [this](int i) { DirectionClicked(i); });
    // The sheet reads m_bCut when it draws, so a redraw is all this needs; the block itself is
    // unchanged.
    connect(m_cut, &QCheckBox::clicked, this, [this](bool on) {
        m_bCut = on ? 1 : 0;
        UpdateSheetPreview();
    });
}

// The fonts are enumerated once, into m_full; m_half copies that list, so it has to come second.
// Both lists are then filled by their own charset, the Western one with the extra "same" caption.
bool CArtTextPage::OnInitDialog()
{
    m_loading = true;
    m_full->EnumerateFonts();
    m_full->FillFontListByCharset(0);
    m_half->CopyFontList(*m_full);
    const std::string same = codepage::fromUnicodeLossy(strings::text(IDS_SAME_AS_FULL));
    m_half->FillFontListByCharset(1, same.c_str());
    FillFontSizeCombo(m_size);
    m_loading = false;
    return true;
}

// Takes the sheet's block afresh. UpdateSheetPreview later writes the whole block back, so a stale
// copy would undo what the other pages stored meanwhile.
bool CArtTextPage::OnSetActive()
{
    m_loading = true;
    m_param = m_sheet.m_param;
    m_text->setText(codepage::toUnicode(m_param.TextBytes()));
    const std::string fullFace = m_param.Face(true), halfFace = m_param.Face(false);
    m_full->setCurrentIndex(m_full->FindFaceName(fullFace));
    int half = m_half->FindFaceName(halfFace);
    // A Western face missing from the list shows as entry 0 if the Japanese face was found,
    // otherwise as no choice. Only the display changes: with m_loading set, the block keeps its
    // face name.
    if (half < 0)
        half = m_full->currentIndex() >= 0 ? 0 : -1;
    m_half->setCurrentIndex(half);
    // A size of 105 becomes "10.5". The first list item beginning with that text is selected; if
    // none does, the index is -1. The edit text is set last because changing the index replaces
    // it.
    const QString size = QString::asprintf("%.1f", m_param.Size() / 10.0);
    int item = -1;
    for (int i = 0; i < m_size->count() && item < 0; ++i)
        if (m_size->itemText(i).startsWith(size))
            item = i;
    m_size->setCurrentIndex(item);
    m_size->setEditText(size);
    const uint16_t fs = m_param.Style(true), hs = m_param.Style(false);
    m_fullBold->setChecked(fs & 1);
    m_fullItalic->setChecked(fs & 2);
    m_halfBold->setChecked(hs & 1);
    m_halfItalic->setChecked(hs & 2);
    pagevalues::ShowChoice(m_direction, m_param.raw[art::Orientation]);
    m_cut->setChecked(m_bCut != 0);
    UpdateControlStates();
    m_loading = false;
    return true;
}

// Reports what SizeTyped passes over in silence. Nothing is stored here: a valid size is already
// in the block, and after an empty or out-of-range entry the block still holds the last good one.
bool CArtTextPage::OnKillActive()
{
    const QString text = m_size->currentText().trimmed();
    if (text.isEmpty()) {
        messageBox(IDS_ENTER_SIZE, MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_size);
        return false;
    }
    int tenths = 0;
    if (!pagevalues::ReadTenths(text, tenths) || tenths < kMinSize || tenths > kMaxSize) {
        messageBox(pagevalues::RangeText(strings::text(IDS_SIZE_RANGE), kMinSize / 10, kMaxSize / 10),
                   MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_size);
        return false;
    }
    return true;
}

// Both tests matter: index 0 alone could be an ordinary face, and with nothing selected the index
// is -1.
bool CArtTextPage::HalfSameAsFull() const
{
    return m_half->currentIndex() == 0 && m_half->GetItemKind(0) == 2;
}

// Relies on m_param and on the selection in m_half, so it runs after both are set. While the
// Western face follows the Japanese one, its bold and italic boxes only mirror the others and are
// disabled.
void CArtTextPage::UpdateControlStates()
{
    m_directionGroup->setVisible(m_param.Geometry() != 1);
    m_size->setEnabled(m_bSizeEnabled != 0);
    const bool own = !HalfSameAsFull();
    m_halfBold->setEnabled(own);
    m_halfItalic->setEnabled(own);
}

// Called before UpdateSheetPreview, so that the sheet receives the block as measured.
void CArtTextPage::Remeasure()
{
    CArtShared::MeasureText(m_param, m_sheet.m_dScale);
}

// Replaces the sheet's whole block, including fields this page never edits.
void CArtTextPage::UpdateSheetPreview()
{
    m_sheet.m_param = m_param;
    m_sheet.InvalidatePreview();
}

void CArtTextPage::TextChanged(const QString &text)
{
    if (m_loading)
        return;
    // The block's field keeps a terminator after the text: the text takes
    // one byte less than the field, and what code page 932 cannot hold
    // stops it.
    const std::string bytes = CutToBytes(text, kMaxTextBytes);
    // Converting back shows whether anything was dropped. The field is then rewritten with signals
    // blocked, or setText would enter this handler again. The caret is read beforehand, since
    // setText moves it to the end, and is held within the shorter text.
    if (codepage::toUnicode(bytes) != text) {
        const QSignalBlocker block(m_text);
        const int cursor = std::min<int>(m_text->cursorPosition(), int(codepage::toUnicode(bytes).size()));
        m_text->setText(codepage::toUnicode(bytes));
        m_text->setCursorPosition(cursor);
    }
    // An edit that was cut back to the old text ends here, without measuring or drawing.
    if (bytes == m_param.TextBytes())
        return;
    m_param.SetText(bytes);
    Remeasure();
    UpdateSheetPreview();
}

void CArtTextPage::FullFaceChanged(int index)
{
    if (m_loading || index < 0)
        return;
    const std::string face = m_full->GetItemFaceName(index);
    if (face.empty())
        return;
    // Compared before SetFace, after which the two names would always be equal.
    const bool changed = face != m_param.Face(true);
    m_param.SetFace(true, face);
    if (HalfSameAsFull())
        m_param.SetFace(false, face);
    if (changed) {
        Remeasure();
        UpdateSheetPreview();
    }
}

void CArtTextPage::HalfFaceChanged(int index)
{
    if (m_loading || index < 0)
        return;
    std::string face;
    // The "same" entry stands for whatever the Japanese face is, so the block gets that face's
    // name.
    if (HalfSameAsFull()) {
        face = m_param.Face(true);
        m_halfBold->setChecked(m_fullBold->isChecked());
        m_halfItalic->setChecked(m_fullItalic->isChecked());
    } else {
        face = m_half->GetItemFaceName(index);
    }
    if (!face.empty() && face != m_param.Face(false)) {
        m_param.SetFace(false, face);
        Remeasure();
        UpdateSheetPreview();
    }
    // Runs even if the face name stayed the same: moving from a named face to the "same" entry may
    // change only which boxes are enabled.
    UpdateControlStates();
}

void CArtTextPage::SizeTyped(const QString &text)
{
    if (m_loading || !isVisible() || text.trimmed().isEmpty())
        return;
    int tenths = 0;
    // Half-typed values are ignored without a message. On the way to 12 the field holds 1, already
    // valid as 10 tenths, then 120. The range test also guarantees that the value fits the 16-bit
    // field.
    if (!pagevalues::ReadTenths(text, tenths) || tenths < kMinSize || tenths > kMaxSize || tenths == m_param.Size())
        return;
    m_param.set<uint16_t>(art::Size, uint16_t(tenths));
    Remeasure();
    UpdateSheetPreview();
}

void CArtTextPage::StyleClicked()
{
    if (m_loading)
        return;
    if (HalfSameAsFull()) {
        m_halfBold->setChecked(m_fullBold->isChecked());
        m_halfItalic->setChecked(m_fullItalic->isChecked());
    }
    auto bits = [](QCheckBox *bold, QCheckBox *italic) {
        return uint16_t((bold->isChecked() ? 1 : 0) | (italic->isChecked() ? 2 : 0));
    };
    // Bit 0 is bold and bit 1 italic; the higher bits are not this page's and are kept. A style of
    // 5 with italic added keeps 4, takes 3 from the boxes and becomes 7.
    const uint16_t keepFull = m_param.Style(true) & ~3u, keepHalf = m_param.Style(false) & ~3u;
    m_param.set<uint16_t>(art::StyleFull, uint16_t(keepFull | bits(m_fullBold, m_fullItalic)));
    m_param.set<uint16_t>(art::StyleHalf, uint16_t(keepHalf | bits(m_halfBold, m_halfItalic)));
    UpdateSheetPreview();
}

void CArtTextPage::DirectionClicked(int index)
{
    if (m_loading)
        return;
    m_param.raw[art::Orientation] = uint8_t(index);
    UpdateSheetPreview();
}

QComboBox *CArtTextPage::SizeBox() const
{
    return m_size;
}
