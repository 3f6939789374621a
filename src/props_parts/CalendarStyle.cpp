/*
 * Builds the page for a calendar's fonts and colours and writes each change into the part's
 * record, from which the preview repaints. OnInitDialog fills the controls from that record, and
 * after that the handlers carry values the other way. Font, StyleField and FieldOf translate a
 * group, style or button into a field of the record, so loading and storing share one mapping. The
 * line colour is chosen in the standard colour dialog, the other five through the palette.
 */
#include "props_parts/CalendarStyle.h"

#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/FontComboBox.h"
#include "platform/Codepage.h"
#include "props_parts/CalendarPreview.h"
#include "textparts/calendar/LbCalendarParts.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The first index of these tables is the group, in the order that Font() uses: title, weekdays,
// days.
constexpr unsigned kFaceIds[3] = {1006, 1024, 1030};
// Bold, underline, italic of each group.
constexpr unsigned kStyleIds[3][3] = {{1009, 1011, 1010}, {1027, 1028, 1029}, {1033, 1034, 1035}};
// The order has to agree with the columns of kStyleIds and with StyleField: underline comes second
// and italic third.
const char *const kStyleTexts[3] = {"強調", "下線", "斜体"};

// A COLORREF keeps red in its lowest byte and blue in the third. 0x000080FF gives red 255, green
// 128 and blue 0.
QColor ToQColor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

COLORREF FromQColor(const QColor &c)
{
    return RGB(c.red(), c.green(), c.blue());
}

bool StandardColorDialog(QWidget *parent, COLORREF &colour)
{
    // Qt returns an invalid colour when the dialog is cancelled; the caller's colour is then left
    // as it was.
    const QColor chosen = QColorDialog::getColor(ToQColor(colour), parent);
    if (!chosen.isValid())
        return false;
    colour = FromQColor(chosen);
    return true;
}

// Returns a pointer so that OnInitDialog can read and OnStyleCheck can write through the same
// choice. A number other than 0 or 1 means italic.
int32_t *StyleField(CALENDARFONT &font, int which)
{
    return which == 0 ? &font.bBold : which == 1 ? &font.bUnderline : &font.bItalic;
}

} // namespace

CCalendarStyle::CCalendarStyle(CLbCalendarParts &preview, PaletteColors &palette, QWidget *parent)
    : ui::PropertyPage(QStringLiteral("文字"), parent), m_part(preview), m_palette(palette)
{
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    top->addLayout(left);
    static const char *groupTitles[3] = {"年月表示", "曜日表示", "日付表示"};
    QGridLayout *grids[3];
    for (int g = 0; g < 3; ++g) {
        auto *box = new QGroupBox(QString::fromUtf8(groupTitles[g]), this);
        grids[g] = new QGridLayout(box);
        m_comboFace[g] = new CFontComboBox(box);
        ui::SetControlId(m_comboFace[g], kFaceIds[g]);
        m_comboFace[g]->setMinimumWidth(180);
        grids[g]->addWidget(m_comboFace[g], 0, 0, 1, 4);
        for (int s = 0; s < 3; ++s) {
            m_checkStyle[g][s] = new QCheckBox(QString::fromUtf8(kStyleTexts[s]), box);
            ui::SetControlId(m_checkStyle[g][s], kStyleIds[g][s]);
            grids[g]->addWidget(m_checkStyle[g][s], 1, s);
            connect(m_checkStyle[g][s], &QCheckBox::clicked, this, [this] { OnStyleCheck(); });
        }
        // The group is captured by value, as the loop variable is gone when the signal arrives.
        // This signal also comes from changes made in code, so OnFaceChanged depends on Live().
        connect(m_comboFace[g], &QComboBox::currentIndexChanged, this, [this, g] { OnFaceChanged(g); });
        left->addWidget(box);
    }
    m_btnTitle = new CColorTextButton(QStringLiteral("年月"), this);
    m_btnWeekday = new CColorTextButton(QStringLiteral("平日"), this);
    m_btnSaturday = new CColorTextButton(QStringLiteral("土曜"), this);
    m_btnHoliday = new CColorTextButton(QStringLiteral("休日"), this);
    ui::SetControlId(m_btnTitle, 1007);
    ui::SetControlId(m_btnWeekday, 1036);
    ui::SetControlId(m_btnSaturday, 1032);
    ui::SetControlId(m_btnHoliday, 1037);
    grids[0]->addWidget(m_btnTitle, 1, 3);
    auto *dayColours = new QHBoxLayout;
    for (CColorButton *b : {m_btnWeekday, m_btnSaturday, m_btnHoliday})
        dayColours->addWidget(b);
    grids[2]->addLayout(dayColours, 2, 0, 1, 4);

    auto *right = new QVBoxLayout;
    top->addLayout(right, 1);
    m_preview = new CalendarPreview(m_part, this);
    ui::SetControlId(m_preview, 1406);
    right->addWidget(m_preview, 1);
    auto *lines = new QGroupBox(QStringLiteral("下線／枠"), this);
    auto *lg = new QGridLayout(lines);
    m_btnLine = new CColorButton(lines);
    m_btnFill = new CColorButton(lines);
    ui::SetControlId(m_btnLine, 1015);
    ui::SetControlId(m_btnFill, 1016);
    m_checkFill = new QCheckBox(QStringLiteral("枠の内側を塗りつぶす"), lines);
    ui::SetControlId(m_checkFill, 1017);
    lg->addWidget(new QLabel(QStringLiteral("線の色"), lines), 0, 0);
    lg->addWidget(m_btnLine, 0, 1);
    lg->addWidget(new QLabel(QStringLiteral("塗り色"), lines), 0, 2);
    lg->addWidget(m_btnFill, 0, 3);
    lg->addWidget(m_checkFill, 1, 0, 1, 4);
    right->addWidget(lines);

    // m_btnLine is left out of this list because it has its own dialog and handler.
    for (CColorButton *b : {m_btnTitle, m_btnWeekday, m_btnSaturday, m_btnHoliday, m_btnFill})
        connect(b, &QPushButton::clicked, this, [this, b] { OnPaletteColor(b); });
    connect(m_btnLine, &QPushButton::clicked, this, [this] { OnLineColor(); });
    connect(m_checkFill, &QCheckBox::clicked, this, [this] { OnFillCheck(); });
    // Set here as the default, so a replacement has to be assigned after construction. runPalette
    // stays empty and is handed to PickButtonColor as it is.
    chooseColor = [this](COLORREF &c) { return StandardColorDialog(this, c); };
}

// Gives a reference into the preview's own record, so a write through it shows at the next
// repaint. Groups other than 0 and 1 mean the days.
CALENDARFONT &CCalendarStyle::Font(int group)
{
    CALENDARPARAM &p = m_part.m_param;
    return group == 0 ? p.titleFont : group == 1 ? p.weekFont : p.dayFont;
}

// Matches the button by address. OnInitDialog and OnPaletteColor use the result without testing
// for null, so a new colour button needs a branch here before it joins their lists.
COLORREF *CCalendarStyle::FieldOf(const CColorButton *button)
{
    CALENDARPARAM &p = m_part.m_param;
    if (button == m_btnTitle)
        return &p.crTitle;
    if (button == m_btnWeekday)
        return &p.crWeekday;
    if (button == m_btnSaturday)
        return &p.crSaturday;
    if (button == m_btnHoliday)
        return &p.crHoliday;
    if (button == m_btnLine)
        return &p.crLine;
    if (button == m_btnFill)
        return &p.crFill;
    return nullptr;
}

bool CCalendarStyle::OnInitDialog()
{
    // Filling a list can move its current index. Without this flag on a visible page,
    // OnFaceChanged could then store some other face before the recorded one has been looked up.
    m_loading = true;
    // Group 0 has to come first, because groups 1 and 2 copy the list it has enumerated.
    for (int g = 0; g < 3; ++g) {
        CFontComboBox *combo = m_comboFace[g];
        combo->m_nItemHeight = 24;
        combo->view()->setMinimumWidth(280);
        // One reading of the installed faces serves the three lists.
        if (g == 0)
            combo->EnumerateFonts();
        else
            combo->CopyFontList(*m_comboFace[0]);
        combo->FillFontList(false);
        // A face that is not installed selects nothing and stays in the
        // record until another is chosen.
        combo->setCurrentIndex(combo->FindFaceName(Font(g).FaceName()));
        for (int s = 0; s < 3; ++s)
            m_checkStyle[g][s]->setChecked(*StyleField(Font(g), s) != 0);
    }
    for (CColorButton *b : {m_btnTitle, m_btnWeekday, m_btnSaturday, m_btnHoliday, m_btnLine, m_btnFill})
        b->SetColor(*FieldOf(b));
    m_checkFill->setChecked(m_part.m_param.bFill != 0);
    // The fill colour can be changed only while filling is on; when it is off, the colour stays in
    // the record.
    m_btnFill->setEnabled(m_checkFill->isChecked());
    m_loading = false;
    return true;
}

void CCalendarStyle::Redraw()
{
    m_preview->update();
}

void CCalendarStyle::OnFaceChanged(int group)
{
    if (!Live())
        return;
    const int index = m_comboFace[group]->currentIndex();
    // An index of -1 means that no face is selected, and the record keeps the one it has.
    if (index < 0)
        return;
    Font(group).SetFaceName(m_comboFace[group]->GetItemFaceName(index));
    Redraw();
}

void CCalendarStyle::OnStyleCheck()
{
    if (!Live())
        return;
    // All nine flags are written whichever box was clicked. This also brings them to 0 or 1: a
    // stored 5 loads as checked and is written back as 1.
    for (int g = 0; g < 3; ++g)
        for (int s = 0; s < 3; ++s)
            *StyleField(Font(g), s) = m_checkStyle[g][s]->isChecked() ? 1 : 0;
    Redraw();
}

void CCalendarStyle::OnPaletteColor(CColorButton *button)
{
    // When this returns false the record stays as it was. Otherwise the chosen colour is read back
    // from the button, which serves as the carrier between the palette and the record.
    if (!PickButtonColor(*button, m_palette, this, runPalette))
        return;
    *FieldOf(button) = button->m_color;
    Redraw();
}

void CCalendarStyle::OnLineColor()
{
    if (!Live())
        return;
    // The dialog works on a copy, so a cancelled choice changes neither the button nor the record.
    // An empty chooseColor has the same effect as cancelling.
    COLORREF colour = m_btnLine->m_color;
    if (!chooseColor || !chooseColor(colour))
        return;
    m_btnLine->SetColor(colour);
    m_part.m_param.crLine = colour;
    Redraw();
}

void CCalendarStyle::OnFillCheck()
{
    if (!Live())
        return;
    m_part.m_param.bFill = m_checkFill->isChecked() ? 1 : 0;
    // Keeps the button in step with the box, as OnInitDialog does on loading.
    m_btnFill->setEnabled(m_checkFill->isChecked());
    Redraw();
}
