/*
 * Edits the six lengths and the colour that place seven boxes, and draws those boxes as a preview.
 * Load copies m_values and m_color into the controls, and OnKillActive brings the lengths back
 * once each field lies within its row of kRanges. Paint works from the text of the fields, not
 * from m_values, so the picture can run ahead of the stored lengths. The colour takes a shorter
 * way: OnColor and OnStandard write m_color at once.
 */
#include "props_parts/FrameZip.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "props_parts/Utf8Caption.h"

#include "foundation/widgets/ColorButton.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "sheets/dialogs/DialogSupport.h"

#include <limits>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

QColor FromColorRef(COLORREF c)
{
    // A COLORREF keeps red in its lowest byte, so kStandardColor 0x2040F0 becomes red 240, green
    // 64, blue 32.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

// A row shares its index with m_values, m_edit, m_spin and the names in the constructor, so a
// change of order must be made in all of them. Each message takes lo first and hi second.
const CFrameZip::Range CFrameZip::kRanges[kValues] = {
    {1727, 1728, 5, 500, 60, "番号枠の幅は、%d～%dの範囲で指定してください。"},
    {1729, 1730, 5, 1000, 70, "番号枠のﾋﾟｯﾁは、%d～%dの範囲で指定してください。"},
    {1731, 1732, 5, 500, 15, "番号枠の間隔は、%d～%dの範囲で指定してください。"},
    {1733, 1734, 5, 500, 60, "番号枠の幅は、%d～%dの範囲で指定してください。"},
    {1737, 1738, 5, 1000, 68, "番号枠のﾋﾟｯﾁは、%d～%dの範囲で指定してください。"},
    {1735, 1736, 5, 200, 85, "番号枠の高さは、%d～%dの範囲で指定してください。"},
};

CFrameZip::CFrameZip(QWidget *parent) : ui::PropertyPage(U("郵便番号"), parent)
{
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(U("郵便番号枠（単位0.1mm）"), this), 0, 0, 1, 4);
    const char *names[kValues] = {"太枠の幅", "太枠のﾋﾟｯﾁ", "間隔", "細枠の幅", "細枠のﾋﾟｯﾁ", "高さ"};
    for (int i = 0; i < kValues; ++i) {
        auto *edit = new QLineEdit(this);
        ui::SetControlId(edit, kRanges[i].edit);
        edit->setFixedWidth(56);
        SetNumberHints(edit, false);
        auto *spin = new SpinButton(this);
        ui::SetControlId(spin, kRanges[i].spin);
        spin->setRange(kRanges[i].lo, kRanges[i].hi);
        // The step starts from the text, so a number typed by hand counts. An empty field reads as
        // 0, and one step up from it is clamped to lo, 5. The members are looked up when the step
        // happens, which is why m_preview may be created further down.
        spin->onStep = [this, i](int d) {
            const int v = std::clamp(ReadInteger(m_edit[size_t(i)]->text()).value_or(0) + d, kRanges[i].lo, kRanges[i].hi);
            m_edit[size_t(i)]->setText(QString::number(v));
            m_spin[size_t(i)]->setPos(v);
            m_preview->update();
        };
        m_edit[size_t(i)] = edit;
        m_spin[size_t(i)] = spin;
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(spin);
        // Two fields share a grid row, each with a label and an edit column: i = 3 goes to row 2,
        // columns 2 and 3.
        grid->addWidget(new QLabel(U(names[i]), this), 1 + i / 2, (i % 2) * 2);
        grid->addLayout(row, 1 + i / 2, (i % 2) * 2 + 1);
    }
    m_preview = new PictureFrame(this);
    ui::SetControlId(m_preview, 1719);
    m_preview->setMinimumSize(300, 90);
    m_preview->onPaint = [this](QPainter &p, const QRect &r) { Paint(p, r); };
    grid->addWidget(m_preview, 4, 0, 1, 4);
    m_buttonStandard = new QPushButton(U("標準値"), this);
    ui::SetControlId(m_buttonStandard, 1661);
    m_buttonColor = new CColorButton(U("枠の色"), this);
    ui::SetControlId(m_buttonColor, 1739);
    grid->addWidget(m_buttonStandard, 5, 0);
    grid->addWidget(m_buttonColor, 5, 1);
    grid->setRowStretch(6, 1);
    connect(m_buttonStandard, &QPushButton::clicked, this, [this] { OnStandard(); });
    connect(m_buttonColor, &QPushButton::clicked, this, [this] { OnColor(); });
}

void CFrameZip::Load()
{
    for (int i = 0; i < kValues; ++i) {
        m_edit[size_t(i)]->setText(QString::number(m_values[size_t(i)]));
        m_spin[size_t(i)]->setPos(m_values[size_t(i)]);
    }
    m_buttonColor->SetColor(m_color);
    m_preview->update();
}

bool CFrameZip::OnInitDialog()
{
    Load();
    const bool postcode = m_nRole == 4;
    for (int i = 0; i < kValues; ++i) {
        m_edit[size_t(i)]->setEnabled(postcode);
        m_spin[size_t(i)]->setEnabled(postcode);
    }
    m_buttonStandard->setEnabled(postcode);
    m_buttonColor->setEnabled(postcode);
    return true;
}

void CFrameZip::OnStandard()
{
    // The standard values replace m_values at once, without waiting for OnKillActive; Load then
    // shows them.
    for (int i = 0; i < kValues; ++i)
        m_values[size_t(i)] = kRanges[i].standard;
    m_color = kStandardColor;
    Load();
}

void CFrameZip::OnColor()
{
    if (m_pPalette && PickButtonColor(*m_buttonColor, *m_pPalette, this)) {
        m_color = m_buttonColor->m_color;
        m_preview->update();
    }
}

void CFrameZip::Paint(QPainter &p, const QRect &frame)
{
    const QRect inner = frame.adjusted(1, 1, -1, -1);
    p.fillRect(inner, Qt::white);
    // The boxes as the postcode frame prints them, fitted into the picture.
    int v[kValues];
    // Half-typed text must still draw: a missing, zero or negative number counts as 1, which also
    // keeps the height from being a zero divisor below.
    for (int i = 0; i < kValues; ++i)
        v[i] = std::max(1, ReadInteger(m_edit[size_t(i)]->text()).value_or(1));
    // Two thick pitches and a thick width, the gap, then three thin pitches and a thin width. The
    // standard values give 140 + 60 + 15 + 204 + 60 = 479.
    const int total = 2 * v[1] + v[0] + v[2] + 3 * v[4] + v[3];
    // One scale serves both directions so the proportions hold; the 20 leaves a margin of 10
    // pixels on each side.
    const double scale = std::min((inner.width() - 20) / double(std::max(total, 1)), (inner.height() - 20) / double(v[5]));
    const double x0 = inner.left() + 10, y0 = inner.top() + (inner.height() - v[5] * scale) / 2;
    const QColor colour = FromColorRef(m_color);
    for (int b = 0; b < 7; ++b) {
        const bool thick = b < 3;
        // Thin boxes count from the far edge of the third thick box plus the gap: with the
        // standard values the first starts at 215 and the last at 419, ending at 479.
        const double left = thick ? b * v[1] : 2 * v[1] + v[0] + v[2] + (b - 3) * v[4];
        const double width = thick ? v[0] : v[3];
        p.setPen(QPen(colour, thick ? 2 : 1));
        p.drawRect(QRectF(x0 + left * scale, y0, width * scale, v[5] * scale));
    }
}

bool CFrameZip::OnKillActive()
{
    for (int i = 0; i < kValues; ++i) {
        // Text without a number becomes the smallest int, which is below each lo, so it meets the
        // same message as a number out of range.
        const int v = ReadInteger(m_edit[size_t(i)]->text()).value_or(std::numeric_limits<int>::min());
        if (v < kRanges[i].lo || v > kRanges[i].hi) {
            messageBox(QString::asprintf(kRanges[i].message, kRanges[i].lo, kRanges[i].hi), MB_OK | MB_ICONEXCLAMATION,
                       this);
            // Returning false after this reports the page as not ready to leave. Fields before the
            // refused one have already been stored in m_values.
            FocusFieldAtFault(m_edit[size_t(i)]);
            return false;
        }
        m_values[size_t(i)] = v;
    }
    return true;
}
