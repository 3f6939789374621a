/*
 * Lays out the tool bars of the main frame and keeps their special controls up to date. Each
 * CreateButtons names its items twice, once with position and size and once with pictures, joined
 * by the command id, and passes both lists to BuildButtons. Bars with boxes, labels or colour
 * buttons create those on the panel first and give them the ids used in the position list. The
 * remaining methods change pictures or shown values later, and several of them accept being called
 * before the controls exist.
 */
#include "app/ToolBars.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/widgets/AttributeComboBox.h"

#include "foundation/widgets/FontComboBox.h"
#include "platform/Codepage.h"
#include "platform/Strings.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Frames.h"

#include <QLineEdit>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <QLabel>
#include <QPainter>

namespace {

// Five consecutive pictures from first.
std::array<unsigned, 5> Run(unsigned first)
{
    // Run(909) gives 909, 910, 911, 912 and 913. Sets whose numbers are not consecutive or stand
    // in another order are written out in the lists instead.
    return {first, first + 1, first + 2, first + 3, first + 4};
}

QString Caption(unsigned id)
{
    return strings::text(id);
}

} // namespace

// ------------------------------------------------------------------- edit

CEditBar::CEditBar(ui::MainFrame *frame) : CToolButtonBar(frame, 833, Caption(42067))
{
    // The positions of this bar form a single column of items 77 pixels wide, so it is made
    // upright from the start.
    SetVertical(true);
    setOrientation(Qt::Vertical);
}

void CEditBar::CreateButtons()
{
    // The numbers in a row are id, left, top, width and height. Buttons follow each other every 27
    // pixels, 25 of height and 2 of gap. The ids from 2151 to 2155 are only two pixels high and
    // have no entry in the picture list. A new button means moving all rows after it.
    const std::vector<BARITEMPOS> pos{
        {32880, 8, 12, 77, 25},  {33042, 8, 39, 77, 25},  {33043, 8, 66, 77, 25},  {32821, 8, 93, 77, 25},
        {32829, 8, 120, 77, 25}, {2151, 7, 149, 79, 2},   {32882, 8, 154, 77, 25}, {2152, 7, 183, 79, 2},
        {32805, 8, 188, 77, 25}, {32824, 8, 215, 77, 25}, {33044, 8, 242, 77, 25}, {2153, 7, 271, 79, 2},
        {32883, 8, 276, 77, 25}, {32884, 8, 303, 77, 25}, {32886, 8, 330, 77, 25}, {32887, 8, 357, 77, 25},
        {32888, 8, 384, 77, 25}, {32891, 8, 411, 77, 25}, {32892, 8, 438, 77, 25}, {32893, 8, 465, 77, 25},
        {2154, 7, 494, 79, 2},   {32932, 8, 499, 77, 25}, {32870, 8, 526, 77, 25}, {2155, 7, 555, 79, 2},
        {33046, 8, 560, 77, 25}, {33047, 8, 587, 77, 25},
    };
    const std::vector<BARBUTTONBITMAPS> img{
        {32880, {833, 3248, 3249, 3250, 3251}, 3247}, {33042, {885, 886, 906, 907, 908}, 3247},
        {33043, Run(909), 3247},  {32821, Run(3272), 3247}, {32829, Run(3277), 3247}, {32882, Run(3257), 3247},
        {32805, Run(914), 3247},  {32824, Run(919), 3247},  {33044, Run(924), 3247},  {32883, Run(3282), 3247},
        {32884, Run(3287), 3247}, {32886, Run(3292), 3247}, {32887, Run(3297), 3247}, {32888, Run(3302), 3247},
        {32891, Run(3307), 3247}, {32892, Run(3312), 3247}, {32893, Run(3317), 3247}, {32932, Run(929), 3247},
        {32870, Run(934), 3247},  {33046, Run(947), 3247},  {33047, Run(952), 3247},
    };
    BuildButtons(pos, img, QSize(77, 25));
}

void CEditBar::SetContinuousButtonImage(int mode)
{
    // Mode 0 uses the pictures from 3257, the same ones CreateButtons starts with; any other mode
    // uses those from 3262. Only the pictures change, the command id stays 32882.
    SetButtonImages(32882, Run(mode == 0 ? 3257 : 3262));
}

// --------------------------------------------------------------- standard

CStdBar::CStdBar(ui::MainFrame *frame) : CToolButtonBar(frame, 859, Caption(42071)) {}

void CStdBar::CreateButtons()
{
    // A horizontal bar: buttons start every 28 pixels, 25 of width and 3 of gap. Here the items
    // without pictures are two pixels wide instead of high.
    const std::vector<BARITEMPOS> pos{
        {57600, 12, 6, 25, 24},  {57601, 40, 6, 25, 24},  {57603, 68, 6, 25, 24}, {57607, 96, 6, 25, 24},
        {57609, 124, 6, 25, 24}, {2151, 152, -1, 2, 25},  {57635, 156, 6, 25, 24}, {57634, 184, 6, 25, 24},
        {57637, 212, 6, 25, 24}, {32785, 240, 6, 25, 24}, {2152, 268, -1, 2, 25},  {57643, 272, 6, 25, 24},
        {57644, 300, 6, 25, 24},
    };
    const std::vector<BARBUTTONBITMAPS> img{
        {57600, Run(3001), 3000}, {57601, Run(3006), 3000}, {57603, Run(3011), 3000}, {57607, Run(3016), 3000},
        {57609, Run(3031), 3000}, {57635, Run(3036), 3000}, {57634, Run(3046), 3000}, {57637, Run(3051), 3000},
        {32785, Run(3041), 3000}, {57643, Run(3056), 3000}, {57644, Run(3061), 3000},
    };
    BuildButtons(pos, img, QSize(25, 24));
}

// ------------------------------------------------------------------- zoom

CZoomBar::CZoomBar(ui::MainFrame *frame) : CToolButtonBar(frame, 860, Caption(42152)) {}

void CZoomBar::CreateButtons()
{
    // The label has to be there with its id before BuildButtons runs. The same number, 2245,
    // stands in the position list with a field of 40 by 24 pixels.
    m_zoomText = new QLabel(Panel());
    m_zoomText->setAlignment(Qt::AlignCenter);
    m_zoomText->setTextFormat(Qt::PlainText);
    ui::SetControlId(m_zoomText, 2245);
    const std::vector<BARITEMPOS> pos{
        {32927, 12, 6, 25, 24},  {32906, 40, 6, 25, 24}, {32940, 68, 6, 25, 24},  {32910, 96, 6, 25, 24},
        {32912, 124, 6, 25, 24}, {2245, 152, 6, 40, 24}, {33034, 193, 6, 14, 24}, {2151, 211, -1, 2, 25},
        {32937, 215, 6, 25, 24}, {33023, 243, 6, 25, 24},
    };
    // Several sets here are not in rising order, such as 3359, 3360, 3361, 3358, 3357. Run(3357)
    // would name the same five pictures but put them in the wrong places.
    const std::vector<BARBUTTONBITMAPS> img{
        {32927, {3359, 3360, 3361, 3358, 3357}, 3000}, {32906, Run(3091), 3000}, {32940, Run(3096), 3000},
        {32910, Run(3086), 3000}, {32912, {3364, 3365, 3366, 3363, 3362}, 3000},
        {33034, {3384, 3385, 3386, 3383, 3382}, 3000}, {32937, {3399, 3400, 3401, 3398, 3397}, 3000},
        {33023, Run(3101), 3000},
    };
    std::vector<QSize> sizes(img.size(), QSize(25, 24));
    // The sizes go by position in the picture list, not by id: index 5 is the sixth entry, 33034,
    // whose field is also 14 pixels wide. Inserting or moving an entry before it means changing
    // this index.
    sizes[5] = QSize(14, 24); // the zoom-ratio pop-up
    BuildButtons(pos, img, sizes);
}

void CZoomBar::SetZoomText(double zoom)
{
    // A call without a label has no effect. One decimal is always shown, so 2 appears as "2.0".
    if (m_zoomText)
        m_zoomText->setText(QString::asprintf("%.1f", zoom));
}

// ----------------------------------------------------------------- layout

CLayoutBar::CLayoutBar(ui::MainFrame *frame) : CToolButtonBar(frame, 861, Caption(42070)) {}

void CLayoutBar::CreateButtons()
{
    // Pairs of related buttons with a two-pixel item after each pair, and a single button at the
    // end. One size is enough for all pictures, as every button is 25 by 24.
    const std::vector<BARITEMPOS> pos{
        {32840, 12, 6, 25, 24},  {32838, 40, 6, 25, 24},  {2152, 68, -1, 2, 25},   {32834, 72, 6, 25, 24},
        {32848, 100, 6, 25, 24}, {2153, 128, -1, 2, 25},  {32833, 132, 6, 25, 24}, {32846, 160, 6, 25, 24},
        {2154, 188, -1, 2, 25},  {32837, 192, 6, 25, 24}, {32847, 220, 6, 25, 24}, {2155, 248, -1, 2, 25},
        {32832, 252, 6, 25, 24},
    };
    const std::vector<BARBUTTONBITMAPS> img{
        {32840, Run(3111), 3000}, {32838, Run(3116), 3000}, {32834, Run(3141), 3000},
        {32848, Run(3146), 3000}, {32833, Run(3151), 3000}, {32846, Run(3156), 3000},
        {32837, Run(3161), 3000}, {32847, Run(3166), 3000}, {32832, Run(3136), 3000},
    };
    BuildButtons(pos, img, QSize(25, 24));
}

// ------------------------------------------------------------------ basic

CBasicBar::CBasicBar(ui::MainFrame *frame) : CToolButtonBar(frame, 863, Caption(42154)) {}

void CBasicBar::CreateButtons()
{
    const std::vector<BARITEMPOS> pos{
        {32939, 12, 6, 25, 24}, {32993, 40, 6, 25, 24}, {2151, 68, -1, 2, 25}, {32946, 72, 6, 25, 24}};
    const std::vector<BARBUTTONBITMAPS> img{
        {32939, Run(3066), 3000}, {32993, Run(3076), 3000}, {32946, Run(939), 3176}};
    BuildButtons(pos, img, QSize(25, 24));
}

void CBasicBar::SetSheetViewButtonImage(int mode)
{
    // The pictures from 3066 to 3070 belong to mode 0, those from 3071 to 3075 to any other mode.
    // CreateButtons starts with the first set, so a bar in another mode needs this call after it
    // is built.
    SetButtonImages(32939, Run(mode == 0 ? 3066 : 3071));
}

void CBasicBar::SetBackSideButtonImage(int mode)
{
    // Works like the sheet view button, with 3076 as the set for mode 0 and 3081 for the others.
    SetButtonImages(32993, Run(mode == 0 ? 3076 : 3081));
}

// ------------------------------------------------------------------- font

CFontBar::CFontBar(ui::MainFrame *frame) : CToolButtonBar(frame, 877, Caption(42160)) {}

void CFontBar::CreateButtons()
{
    QWidget *panel = Panel();
    auto setUp = [](QComboBox *box, unsigned id) {
        // The boxes take the keyboard only after a click; the Tab key passes them by.
        box->setFocusPolicy(Qt::ClickFocus);
        ui::SetControlId(box, id);
        return box;
    };
    m_faceJapanese = new CFontComboBox(panel);
    m_faceLatin = new CFontComboBox(panel);
    setUp(m_faceJapanese, 1152);
    setUp(m_faceLatin, 2240);
    // The drop-down list may be wider than the box itself, which is only 144 pixels, so that long
    // face names can be read.
    for (QComboBox *box : {static_cast<QComboBox *>(m_faceJapanese), static_cast<QComboBox *>(m_faceLatin)})
        box->view()->setMinimumWidth(280);
    m_size = new CSizeComboBox(panel);
    m_size->setEditable(true);
    // A typed size is taken by the frame on Enter, never added to the list.
    m_size->setInsertPolicy(QComboBox::NoInsert);
    // A typed "1" is one point: the list must not complete it to "10".
    m_size->setCompleter(nullptr);
    SetNumberHints(m_size->lineEdit(), true);
    setUp(m_size, 1153);
    m_textColor = new CColorToolButton(panel);
    ui::SetControlId(m_textColor, 1150);
    m_textColor->m_rcColor = QRect(3, 14, 19, 6);
    m_textColor->setGeometry(0, 6, 25, 24);
    // This button is not in the picture list further down, so its pictures, tool tip and command
    // are set by hand here.
    m_textColor->SetImages(ButtonImages(1150, Run(3342), QSize(25, 24)));
    // The tool tip is the part of the text after its first line break; a text without one gives an
    // empty tip.
    m_textColor->setToolTip(strings::text(1150).section(QLatin1Char('\n'), 1));
    QObject::connect(m_textColor, &QAbstractButton::clicked, m_pFrame, [this]() { m_pFrame->ExecuteCommand(1150); });

    // Japanese faces in the first box; the Latin box starts with "the same
    // as the Japanese face" and lists the other faces.
    m_faceJapanese->EnumerateFonts();
    m_faceJapanese->FillFontListByCharset(0);
    // The Latin box takes over the list of the first one, so the Japanese box must have enumerated
    // its fonts before this line.
    m_faceLatin->CopyFontList(*m_faceJapanese);
    m_faceLatin->FillFontListByCharset(1, codepage::fromUnicodeLossy(strings::text(42149)).c_str());
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_size->addItem(QString::number(size));

    // The Latin box grows until its first entry fits (at the bar's own width
    // the field cut "（和文フォントと同じ）" short); what follows moves along.
    QStyleOptionComboBox option;
    option.initFrom(m_faceLatin);
    // The box has no final size yet, so the style is asked how wide the text field would be in a
    // box of 144 by 22. These numbers must agree with the sizes in the position list below.
    option.rect = QRect(0, 0, 144, 22);
    const QRect field =
        m_faceLatin->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, m_faceLatin);
    const QFontMetrics metrics = m_faceLatin->fontMetrics();
    const int need = metrics.horizontalAdvance(strings::text(42149)) + metrics.averageCharWidth() / 2 + 2;
    // Never negative, so a box can grow but not shrink. If the text needs 150 pixels and the field
    // has 120, grow is 30: the Latin box becomes 174 wide and button 33007 moves from 368 to 398.
    const int grow = std::max(0, need - field.width());
    // So does the size box, until the longest size one may type (up to
    // 999 points, with decimals) shows whole.
    QStyleOptionComboBox sizeOption;
    sizeOption.initFrom(m_size);
    // The text field of an editable box can have another size than that of a plain one, so the
    // style must be told before it is asked.
    sizeOption.editable = true;
    sizeOption.rect = QRect(0, 0, 56, 22);
    const QRect sizeField =
        m_size->style()->subControlRect(QStyle::CC_ComboBox, &sizeOption, QStyle::SC_ComboBoxEditField, m_size);
    const QFontMetrics sizeMetrics = m_size->fontMetrics();
    const int sizeNeed = sizeMetrics.horizontalAdvance(QStringLiteral("888.88")) + sizeMetrics.averageCharWidth() + 4;
    // Moves only what stands to the right of the size box. With a grow of 30 and a sizeGrow of 10,
    // the box starts at 458 and the colour button at 528.
    const int sizeGrow = std::max(0, sizeNeed - sizeField.width());
    const std::vector<BARITEMPOS> pos{
        {1152, 12, 7, 144, 22},
        {32876, 160, 6, 25, 24},
        {32877, 188, 6, 25, 24},
        {2151, 216, -1, 2, 25},
        {2240, 220, 7, 144 + grow, 22},
        {33007, 368 + grow, 6, 25, 24},
        {33008, 396 + grow, 6, 25, 24},
        {2152, 424 + grow, -1, 2, 25},
        {1153, 428 + grow, 7, 56 + sizeGrow, 22},
        {1150, 488 + grow + sizeGrow, 6, 25, 24},
        {32879, 515 + grow + sizeGrow, 6, 25, 24},
        {32878, 544 + grow + sizeGrow, 6, 25, 24},
    };
    const std::vector<BARBUTTONBITMAPS> img{
        {32876, Run(3177), 3176}, {32877, Run(3182), 3176}, {33007, Run(3187), 3176}, {33008, Run(3192), 3176},
        {32879, {3394, 3395, 3396, 3393, 3392}, 3176}, {32878, {3389, 3390, 3391, 3388, 3387}, 3176},
    };
    BuildButtons(pos, img, QSize(25, 24));
}

bool CFontBar::ControlUsable(unsigned id) const
{
    // These two buttons go by the current index of the Latin box: index 0 makes them unusable.
    // While the box does not exist, or when nothing is selected in it (index -1), they count as
    // usable.
    if (id == 33007 || id == 33008)
        return !m_faceLatin || m_faceLatin->currentIndex() != 0;
    return true;
}

void CFontBar::ShowFace(CFontComboBox *box, const std::string &face, bool japanese)
{
    if (!box)
        return;
    // No name clears the selection, so the box doesn't go on showing the face of an earlier text.
    if (face.empty()) {
        box->setCurrentIndex(-1);
        return;
    }
    int index = box->FindFaceName(face);
    if (index < 0) {
        // A document's face that is not installed (drawn through an alias)
        // is shown by its own name, as the user chose it.
        CFontComboBox::Item item;
        item.kind = 4;
        item.font.setFaceName(face);
        // In Windows font records 128 is the Japanese character set and 0 the ANSI one.
        item.font.lfCharSet = japanese ? 128 : 0;
        box->insertItem(0, codepage::toUnicode(face), QVariant::fromValue(item));
        index = 0;
    }
    box->setCurrentIndex(index);
}

void CFontBar::ShowFaces(const QString &japanese, const QString &latin, double points)
{
    // Testing one box is enough, as CreateButtons makes all three together.
    if (!m_faceJapanese)
        return;
    ShowFace(m_faceJapanese, codepage::fromUnicodeLossy(japanese), true);
    // The Latin box's first entry means "the same face as the Japanese".
    if (latin == japanese)
        m_faceLatin->setCurrentIndex(0);
    else
        ShowFace(m_faceLatin, codepage::fromUnicodeLossy(latin), false);
    // Rounded to one decimal: 10.54 becomes 105.4, then 105, and is shown as "10.5", while 12
    // stays "12". A size of zero or less leaves the text of the box as it was.
    if (points > 0)
        m_size->setEditText(QString::number(std::round(points * 10.0) / 10.0));
}

// --------------------------------------------------------- text alignment

CTextAlignBar::CTextAlignBar(ui::MainFrame *frame) : CToolButtonBar(frame, 864, Caption(42157)) {}

void CTextAlignBar::CreateButtons()
{
    // Three groups of four, one and two buttons, parted by the items 2151 and 2152.
    const std::vector<BARITEMPOS> pos{
        {32869, 12, 6, 25, 24},  {32865, 40, 6, 25, 24}, {32871, 68, 6, 25, 24},  {32868, 96, 6, 25, 24},
        {2151, 124, -1, 2, 25},  {33025, 128, 6, 25, 24}, {2152, 156, -1, 2, 25}, {33051, 160, 6, 25, 24},
        {33052, 188, 6, 25, 24},
    };
    const std::vector<BARBUTTONBITMAPS> img{
        {32869, Run(3207), 3176}, {32865, Run(3212), 3176}, {32871, Run(3217), 3176}, {32868, Run(3222), 3176},
        {33025, Run(3227), 3176}, {33051, Run(957), 3176},  {33052, Run(962), 3176},
    };
    BuildButtons(pos, img, QSize(25, 24));
}

// ------------------------------------------------------------ figure edit

CFigureEditBar::CFigureEditBar(ui::MainFrame *frame) : CToolButtonBar(frame, 865, Caption(42158)) {}

void CFigureEditBar::CreateButtons()
{
    QWidget *panel = Panel();
    // The same pictures as the line page's boxes: the item index is the
    // line type, respectively the index into the bar's width table.
    auto *styles = new CPenStyleComboBox(panel);
    auto *widths = new CPenWidthComboBox(panel);
    // The values must be added from 0 upwards without a gap, because the index of an item is read
    // as its value.
    for (int i = 0; i <= 7; ++i)
        styles->AddValue(i);
    for (int i = 0; i <= 8; ++i)
        widths->AddValue(i);
    // The values were added through the concrete types; from here on the boxes are used through
    // the members as plain combo boxes.
    m_lineStyle = styles;
    m_lineWidth = widths;
    ui::SetControlId(m_lineStyle, 1340);
    ui::SetControlId(m_lineWidth, 1343);
    for (QComboBox *box : {m_lineStyle, m_lineWidth})
        box->setFocusPolicy(Qt::ClickFocus);
    m_lineStyle->setCurrentIndex(0);
    m_lineWidth->setCurrentIndex(0);

    auto makeColor = [this, panel](unsigned id, unsigned firstBitmap) {
        auto *b = new CColorToolButton(panel);
        ui::SetControlId(b, id);
        b->m_rcColor = QRect(3, 14, 19, 6);
        b->setGeometry(0, 6, 25, 24);
        b->SetImages(ButtonImages(id, Run(firstBitmap), QSize(25, 24)));
        b->setToolTip(strings::text(id).section(QLatin1Char('\n'), 1));
        // The id is captured by value, as the click comes long after makeColor has returned. The
        // frame is the context object, so the connection ends when the frame is destroyed.
        QObject::connect(b, &QAbstractButton::clicked, m_pFrame, [this, id]() { m_pFrame->ExecuteCommand(id); });
        return b;
    };
    m_lineColor = makeColor(1260, 3347);
    m_fillColor = makeColor(1134, 3352);

    const std::vector<BARITEMPOS> pos{
        {1340, 12, 7, 74, 22}, {1343, 88, 7, 60, 22}, {1260, 150, 6, 25, 24}, {2151, 178, -1, 2, 25},
        {1134, 182, 6, 25, 24},
    };
    // The picture list is empty: the colour buttons got their pictures in makeColor, and the two
    // boxes draw their own items.
    BuildButtons(pos, {}, QSize(25, 24));
}
