/*
 * Edits the record of a seal and shows a live preview of it. OnInitDialog fills the controls from
 * m_record and then sets m_bInitialized. From then on each change handler writes its value into
 * m_record and repaints the preview, while input that is not yet usable is passed over without a
 * message. CheckAndStore reads the controls again, this time with messages, and brings the record
 * up to date. The frame size in m_dWidth and m_dHeight gives the preview its proportions and
 * limits the size a user may type.
 */
#include "props_parts/StampSheet.h"
#include "foundation/ClampedInt.h"
#include "foundation/NumberText.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "props_parts/Utf8Caption.h"

#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/FontComboBox.h"
#include "parts/StampLayout.h"
#include "platform/Codepage.h"
#include "platform/DcRaster.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "sheets/dialogs/DialogSupport.h"

#include <QLineEdit>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A size in tenths of a point as the box lists it: "12", "13.7".
QString TenthsText(int tenths)
{
    return tenths % 10 == 0 ? QString::number(tenths / 10) : QString::fromStdString(FixedText(tenths / 10.0, 1));
}

// A typed size in tenths; -1, which every range refuses, for a NaN, an
// infinity or a number past an int.
int Tenths(const QString &text)
{
    // Unreadable text ends up as -10, which is refused just like -1. The bound of 1e9 keeps the
    // cast within an int. Digits past the first decimal are cut, so "13.75" gives 137.
    const double v = ReadNumber(text).value_or(-1.0) * 10;
    return std::isfinite(v) && std::fabs(v) < 1e9 ? int(std::trunc(v)) : -1;
}

} // namespace

// Without an editable font size the size box is still built, but OnInitDialog empties and disables
// it and CheckAndStore leaves the size alone.
CStampPage::CStampPage(bool fontSizeEditable, QWidget *parent)
    : ui::PropertyPage(U("設定"), parent), m_bFontSizeEditable(fontSizeEditable)
{
    auto *outer = new QHBoxLayout(this);
    auto *grid = new QGridLayout;
    outer->addLayout(grid, 1);
    auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(U(text), this);
        l->setBuddy(buddy);
        return l;
    };
    m_editName = new QPlainTextEdit(this);
    ui::SetControlId(m_editName, 1581);
    m_editName->setFixedHeight(64);
    grid->addWidget(label("氏名／会社名(&N)", m_editName), 0, 0);
    grid->addWidget(m_editName, 0, 1, 1, 3);
    m_comboFace = new CFontComboBox(this);
    ui::SetControlId(m_comboFace, 1151);
    grid->addWidget(label("ﾌｫﾝﾄ(&F)", m_comboFace), 1, 0);
    grid->addWidget(m_comboFace, 1, 1, 1, 3);
    m_comboSize = new QComboBox(this);
    m_comboSize->setEditable(true);
    SetNumberHints(m_comboSize->lineEdit(), true);
    ui::SetControlId(m_comboSize, 1153);
    m_buttonColor = new CColorButton(U("色付ボタン"), this);
    ui::SetControlId(m_buttonColor, 1135);
    grid->addWidget(label("ｻｲｽﾞ(&S)", m_comboSize), 2, 0);
    grid->addWidget(m_comboSize, 2, 1);
    grid->addWidget(label("色(&C)", m_buttonColor), 2, 2);
    grid->addWidget(m_buttonColor, 2, 3);

    // Builds one titled pair of buttons and hands both back through the reference arguments, which
    // are the page's members. OnChecks reads those members later.
    auto radios = [this](const char *title, unsigned idA, const char *a, unsigned idB, const char *b,
                         QRadioButton *&ra, QRadioButton *&rb) {
        auto *box = new QGroupBox(U(title), this);
        auto *l = new QHBoxLayout(box);
        ra = new QRadioButton(U(a), box);
        rb = new QRadioButton(U(b), box);
        ui::SetControlId(ra, idA);
        ui::SetControlId(rb, idB);
        l->addWidget(ra);
        l->addWidget(rb);
        auto *g = new QButtonGroup(box);
        g->addButton(ra);
        g->addButton(rb);
        // One connection is enough: the two buttons exclude each other, so choosing either one
        // toggles the first.
        connect(ra, &QRadioButton::toggled, this, [this] { OnChecks(); });
        return box;
    };
    grid->addWidget(radios("文字方向(&D)", 1702, "縦書き", 1703, "横書き", m_radioVertical, m_radioHorizontal), 3, 0, 1, 2);
    grid->addWidget(radios("枠の形状(&R)", 1705, "円印", 1706, "角印", m_radioRound, m_radioSquare), 3, 2, 1, 2);
    auto *styles = new QGroupBox(U("文字ｽﾀｲﾙ"), this);
    auto *sl = new QHBoxLayout(styles);
    auto check = [this](unsigned id, const char *text, QWidget *parentBox) {
        auto *c = new QCheckBox(U(text), parentBox);
        ui::SetControlId(c, id);
        connect(c, &QCheckBox::toggled, this, [this] { OnChecks(); });
        return c;
    };
    m_checkItalic = check(1707, "斜体(&I)", styles);
    m_checkBold = check(1708, "太字(&B)", styles);
    sl->addWidget(m_checkItalic);
    sl->addWidget(m_checkBold);
    grid->addWidget(styles, 4, 0, 1, 2);
    m_checkThick = check(1709, "太枠にする(&T)", this);
    m_checkInvert = check(1710, "色を反転する(&V)", this);
    m_checkTransparent = check(1711, "背景を透明にする(&P)", this);
    grid->addWidget(m_checkThick, 5, 0, 1, 2);
    grid->addWidget(m_checkInvert, 6, 0, 1, 2);
    grid->addWidget(m_checkTransparent, 7, 0, 1, 2);
    grid->setRowStretch(8, 1);

    m_preview = new PictureFrame(this);
    ui::SetControlId(m_preview, 4096);
    m_preview->setFixedWidth(250);
    m_preview->setMinimumHeight(250);
    m_preview->onPaint = [this](QPainter &p, const QRect &r) { PaintPreview(p, r); };
    outer->addWidget(m_preview);

    connect(m_editName, &QPlainTextEdit::textChanged, this, [this] { OnNameChanged(); });
    connect(m_comboFace, &QComboBox::currentIndexChanged, this, [this] { OnFontChanged(); });
    connect(m_comboSize, &QComboBox::currentTextChanged, this, [this] { OnSizeChanged(); });
    connect(m_buttonColor, &QPushButton::clicked, this, [this] { OnColor(); });
}

bool CStampPage::OnInitDialog()
{
    m_buttonColor->SetColor(m_record.Color());
    // The record separates lines with CR LF and the edit with LF alone. OnNameChanged and
    // CheckAndStore turn them back before they compare or store the text.
    m_editName->setPlainText(codepage::toUnicode(m_record.Text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_comboFace->view()->setMinimumWidth(280);
    m_comboFace->EnumerateFonts();
    m_comboFace->FillFontList(true);
    // A face that is not in the list leaves nothing selected. The record keeps its face for the
    // preview, and CheckAndStore asks for a font.
    m_comboFace->setCurrentIndex(m_comboFace->FindFaceName(m_record.FaceName()));
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_comboSize->addItem(QString::asprintf("%u", unsigned(s)));
    const int size = m_record.FontSize();
    // Lets CheckAndStore tell a size the user typed from the one the seal came with, which is not
    // tested against the frame.
    m_nOpenedSize = size;
    const QString text = TenthsText(size);
    const int item = m_comboSize->findText(text);
    if (item >= 0)
        m_comboSize->setCurrentIndex(item);
    else {
        // A size outside the list, such as 137 tenths, is shown as the typed text "13.7" with no
        // item selected.
        m_comboSize->setCurrentIndex(-1);
        m_comboSize->setEditText(text);
    }
    if (!m_bFontSizeEditable) {
        m_comboSize->setCurrentIndex(-1);
        m_comboSize->setEditText(QString());
        // Equal sides make the preview square. The record keeps its own font size, since
        // OnSizeChanged does not act yet.
        m_dWidth = m_dHeight = 165;
        m_comboSize->setEnabled(false);
    }
    const uint16_t style = m_record.Style();
    m_checkBold->setChecked(style & StampRecord::STYLE_BOLD);
    m_checkItalic->setChecked(style & StampRecord::STYLE_ITALIC);
    m_checkTransparent->setChecked(style & StampRecord::STYLE_TRANSPARENT);
    (m_record.Vertical() ? m_radioVertical : m_radioHorizontal)->setChecked(true);
    (m_record.Square() ? m_radioSquare : m_radioRound)->setChecked(true);
    m_checkThick->setChecked(m_record.ThickFrame());
    m_checkInvert->setChecked(m_record.Inverted());
    // The handlers return at once until this is set. Otherwise the first check box set above would
    // run OnChecks, which would store the radio buttons before they had been set from the record.
    m_bInitialized = true;
    m_preview->update();
    return true;
}

QString CStampPage::SizeText() const
{
    return m_comboSize->currentText();
}

// Follows the typing. A text longer than kMaxName bytes is not taken, so the record and the
// preview keep the last one that fitted.
void CStampPage::OnNameChanged()
{
    if (!m_bInitialized)
        return;
    QString text = m_editName->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // Characters outside the code page are converted with loss here, so that typing is not
    // interrupted. CheckAndStore converts strictly and refuses them.
    const std::string bytes = codepage::fromUnicodeLossy(text);
    if (bytes.size() > size_t(kMaxName) || bytes == m_record.Text())
        return;
    m_record.SetText(bytes);
    m_preview->update();
}

void CStampPage::OnFontChanged()
{
    if (!m_bInitialized || m_comboFace->currentIndex() < 0)
        return;
    m_record.SetFaceName(m_comboFace->GetItemFaceName(m_comboFace->currentIndex()));
    m_preview->update();
}

// Takes a size only while it is readable and in range. A field that is emptied or half typed
// leaves the last good size in the record.
void CStampPage::OnSizeChanged()
{
    if (!m_bInitialized)
        return;
    const QString text = SizeText();
    const int tenths = Tenths(text);
    if (!text.trimmed().isEmpty() && tenths >= StampRecord::kMinFontSize && tenths <= StampRecord::kMaxFontSize) {
        m_record.SetFontSize(tenths);
        m_preview->update();
    }
}

// The picked colour reaches the record here and nowhere else on the page; CheckAndStore does not
// read it again.
void CStampPage::OnColor()
{
    if (m_pPalette && PickButtonColor(*m_buttonColor, *m_pPalette, this) && m_buttonColor->m_color != m_record.Color()) {
        m_record.SetColor(m_buttonColor->m_color);
        m_preview->update();
    }
}

// Copies all check boxes and radio buttons at once, whichever one changed. CheckAndStore also
// calls it directly to bring the record up to date.
void CStampPage::OnChecks()
{
    if (!m_bInitialized)
        return;
    // Clears just the three bits this page shows, so that other style bits in the record survive.
    uint16_t style = uint16_t(m_record.Style() & ~(StampRecord::STYLE_BOLD | StampRecord::STYLE_ITALIC |
                                                    StampRecord::STYLE_TRANSPARENT));
    if (m_checkBold->isChecked())
        style |= StampRecord::STYLE_BOLD;
    if (m_checkItalic->isChecked())
        style |= StampRecord::STYLE_ITALIC;
    if (m_checkTransparent->isChecked())
        style |= StampRecord::STYLE_TRANSPARENT;
    m_record.SetStyle(style);
    m_record.SetVertical(m_radioVertical->isChecked());
    m_record.SetSquare(m_radioSquare->isChecked());
    m_record.SetThickFrame(m_checkThick->isChecked());
    m_record.SetInverted(m_checkInvert->isChecked());
    m_preview->update();
}

// Checks and stores in the order text, face, size, then boxes. The order matters because the
// fitting of the size reads the text and face from m_record. Fields accepted before a refusal are
// already in the record when false is returned.
bool CStampPage::CheckAndStore()
{
    QString name = m_editName->toPlainText();
    if (name.isEmpty()) {
        messageBox(U("文字列を入力してください"), MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_editName);
        return false;
    }
    name.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const std::optional<std::string> bytes = codepage::fromUnicode(name);
    // The limit is in bytes after conversion, so a line break counts as two.
    if (!bytes || bytes->size() > size_t(kMaxName)) {
        messageBox(U(bytes ? "文字列が長すぎます。" : "入力された文字の中に使用できない文字が含まれています。"),
                   MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_editName);
        return false;
    }
    m_record.SetText(*bytes);
    if (m_comboFace->currentIndex() < 0) {
        messageBox(U("フォントを指定してください"), MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_comboFace);
        return false;
    }
    m_record.SetFaceName(m_comboFace->GetItemFaceName(m_comboFace->currentIndex()));
    if (m_bFontSizeEditable) {
        const QString text = SizeText();
        if (text.trimmed().isEmpty()) {
            messageBox(U("フォントサイズを指定してください"), MB_OK | MB_ICONEXCLAMATION, this);
            FocusFieldAtFault(m_comboSize);
            return false;
        }
        const int tenths = Tenths(text);
        // Shows the largest allowed size in the message and returns false, so both size checks can
        // return its result.
        auto refuse = [this](const QString &largest) {
            messageBox(U("フォントサイズは1～%1の範囲で指定してください").arg(largest), MB_OK | MB_ICONEXCLAMATION,
                       this);
            FocusFieldAtFault(m_comboSize);
            return false;
        };
        if (tenths < StampRecord::kMinFontSize || tenths > StampRecord::kMaxFontSize)
            return refuse(QStringLiteral("999"));
        // The seal is laid out in the frame it has: a size larger than the
        // frame holds would be lowered to the largest that fits when the
        // seal is laid out again. A size the user typed is refused instead;
        // the size the seal came with is left to that fitting (a longer
        // name gets smaller characters).
        if (tenths != m_nOpenedSize) {
            // The fitting reads the style, direction and frame from the record, so the boxes have
            // to be stored before it runs.
            OnChecks();
            const int fits = CalcStampFontSize(nullptr, m_record, m_dWidth, m_dHeight);
            // The smallest size stays allowed even where less would fit. If 240 tenths fit, a
            // typed "30" is 300 and is refused with 24 as the limit. A result of zero or less sets
            // no limit.
            const int largest = std::max(fits, int(StampRecord::kMinFontSize));
            if (fits > 0 && tenths > largest)
                return refuse(TenthsText(largest));
        }
        m_record.SetFontSize(tenths);
    }
    // Needed here too, because the call above is skipped when the size is unchanged or not
    // editable.
    OnChecks();
    return true;
}

// Finds the largest rectangle with the frame's proportions, centred in the area inside a margin of
// 11 pixels. An area of 250 by 250 leaves a side of 228; a frame of 20 by 10 then becomes 228 by
// 114, placed at 11, 68. If either frame side is not positive, the whole square is used.
QRect CStampPage::PreviewRect(const QRect &area, double fw, double fh)
{
    QRect s = area.adjusted(11, 11, -11, -11);
    const int side = std::min(s.width(), s.height());
    s = QRect(s.left() + (s.width() - side) / 2, s.top() + (s.height() - side) / 2, side, side);
    double e = side, f = side;
    if (fw > 0 && fh > 0) {
        if (fh > fw)
            e = f * fw / fh;
        else
            f = e * fh / fw;
    }
    const int w = int(std::lround(e)), h = int(std::lround(f));
    return QRect(s.left() + (side - w) / 2, s.top() + (side - h) / 2, w, h);
}

// Draws a black border one pixel wide and then the seal on white. With an area under 24 pixels the
// margins would leave at most one pixel for the seal, so only the empty box is drawn.
void CStampPage::PaintPreview(QPainter &p, const QRect &area)
{
    p.fillRect(area, Qt::black);
    p.fillRect(area.adjusted(1, 1, -1, -1), Qt::white);
    if (m_record.Text().empty() || area.width() < 24 || area.height() < 24)
        return;
    const QRect r = PreviewRect(area, m_dWidth, m_dHeight);
    // The seal is laid out and drawn in pixels as its layout units.
    CLbStampParts seal;
    // Works on a copy, so the scaled font size below never reaches m_record.
    seal.Record() = m_record;
    // Scales the characters by the same factor as the frame. With a frame height of 100 drawn 228
    // pixels high, a size of 120 becomes 274.
    if (m_bFontSizeEditable && m_dHeight > 0)
        seal.Record().SetFontSize(ClampedRound(r.height() / m_dHeight * m_record.FontSize()));
    // The raster device draws opaque pixels: the seal goes onto white paper
    // inside the frame, never onto a transparent sheet.
    const QRect paper = area.adjusted(1, 1, -1, -1);
    QImage image(paper.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the device before the image is painted.
        RasterDc dc(&image);
        // The image starts at the paper's corner and not at the area's, so the seal's position is
        // shifted by that corner.
        seal.AddPoint(CPointD(r.left() - paper.left(), r.top() - paper.top()));
        PrepareStampLayout(&dc, seal, CPointD(r.width(), r.height()), !m_bFontSizeEditable);
        seal.DrawDirect(&dc, nullptr);
    }
    p.drawImage(paper.topLeft(), image);
}

// Holds the single page as a member, so the page lives as long as the sheet. The page is handed
// over by address, and there is no Apply button.
CStampSheet::CStampSheet(bool fontSizeEditable, QWidget *parent)
    : ui::PropertySheet(U("印鑑"), parent), m_page(fontSizeEditable)
{
    AddPage(&m_page);
    SetApplyButtonVisible(false);
}
