/*
 * Builds the controls of the environment settings pages and carries values between them and one
 * shared EnvSettings. Each page constructor lays out its controls and connects their clicks;
 * OnInitDialog then loads the settings into the controls, and UpdateData(true) brings them back
 * when a page is left or accepted. Some click handlers also save at once, because the code that
 * enables controls may read the settings and not the screen. The pages hold references to the
 * sheet's m_settings, so values must be in place there before OnInitDialog runs. The palette and
 * the folder browser come from outside, and without them their buttons do nothing.
 */
#include "app/EnvSheet.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/widgets/PaletteDialog.h"

#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Strings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr unsigned IDS_QUALITY_DISABLED = 42206;
constexpr unsigned IDS_QUALITY_NORMAL = 42207;
constexpr unsigned IDS_QUALITY_FINE = 42208;
constexpr unsigned IDS_DUPLEX_WARNING = 42211;

// Red sits in the lowest byte and blue in the third, the reverse of Qt's own packed RGB, so the
// bytes are taken apart by hand: 0x0080FF gives red 255, green 128, blue 0.
QColor FromColorRef(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Creates a control as a child of parent, which owns and deletes it, and gives it its id. The text
// is set on buttons and labels; for other types, such as a combo box or line edit, a text passed
// here is dropped.
template <typename W> W *Make(QWidget *parent, unsigned id, const QString &text = QString())
{
    W *w = new W(parent);
    if constexpr (std::is_base_of_v<QAbstractButton, W> || std::is_same_v<W, QLabel>)
        w->setText(text);
    ui::SetControlId(w, id);
    return w;
}

QCheckBox *Check(QWidget *parent, unsigned id, const char16_t *text)
{
    return Make<QCheckBox>(parent, id, QString::fromUtf16(text));
}

QRadioButton *Radio(QWidget *parent, unsigned id, const char16_t *text)
{
    return Make<QRadioButton>(parent, id, QString::fromUtf16(text));
}

// A line of a pen style (1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none,
// 6 inside the frame, 7 alternate dots) as the guide lines are drawn.
QIcon PenStyleIcon(int style)
{
    // The size must match the icon size set on the guide line combo box, or the line would be
    // scaled.
    QPixmap pix(64, 12);
    pix.fill(Qt::white);
    QPainter p(&pix);
    Qt::PenStyle qt = Qt::SolidLine;
    switch (style) {
    case 1: qt = Qt::DashLine; break;
    case 2: qt = Qt::DotLine; break;
    case 3: qt = Qt::DashDotLine; break;
    case 4: qt = Qt::DashDotDotLine; break;
    // This entry comes out as a plain white picture, since nothing is drawn.
    case 5: qt = Qt::NoPen; break;
    case 7: qt = Qt::CustomDashLine; break;
    // Style 6 and unknown numbers keep the solid line set above.
    default: break;
    }
    QPen pen(Qt::black, 1, qt);
    // Dash lengths count in pen widths, so at width 1 this is one pixel on and one off.
    if (qt == Qt::CustomDashLine)
        pen.setDashPattern({1, 1});
    p.setPen(pen);
    p.drawLine(2, 6, 61, 6);
    return QIcon(pix);
}

// A spin box that shows its arrows only; the number is in the edit beside.
class SpinArrows : public QSpinBox
{
public:
    explicit SpinArrows(QWidget *parent) : QSpinBox(parent)
    {
        // Hiding the edit leaves the spin box's value, range and signals working; the page copies
        // the number to its own field.
        lineEdit()->hide();
        setFixedWidth(18);
        ArrowsOnly(this);
    }
};

// checkedId gives -1 when no button is ticked, which is stored as index 0.
int CheckedIndex(QButtonGroup *group)
{
    return std::max(0, group->checkedId());
}

} // namespace

// ------------------------------------------------------------ colour button

CEnvColorButton::CEnvColorButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setMinimumWidth(72);
    // The palette pointer is read at click time, so it may be set after the button is built. While
    // it is null the click counts as a cancel.
    choose = [this](uint32_t &c) {
        if (!palette)
            return false;
        CPaletteDialog popup(*palette, this);
        // The anchor is the button's rectangle in screen coordinates, since the pop-up is a window
        // of its own.
        popup.m_rcAnchor = QRect(mapToGlobal(QPoint(0, 0)), size());
        popup.m_color = c;
        if (popup.DoModal() != IDOK)
            return false;
        c = popup.m_color;
        return true;
    };
    // The choice is made on a copy: m_color changes only if choose returns true, and then through
    // SetColor, so the swatch follows.
    QObject::connect(this, &QPushButton::clicked, this, [this] {
        uint32_t c = m_color;
        if (choose && choose(c))
            SetColor(c);
    });
}

void CEnvColorButton::SetColor(uint32_t colorref)
{
    // The top byte is dropped, so 0x01C0C0C0 is held as 0xC0C0C0 and Color() returns 24 bits at
    // most.
    m_color = colorref & 0xFFFFFF;
    // The colour as the button's picture, beside its text.
    QPixmap swatch(24, 14);
    swatch.fill(FromColorRef(m_color));
    QPainter p(&swatch);
    p.setPen(Qt::black);
    // A one pixel outline reaches one pixel past the rectangle's width and height, so it is shrunk
    // by one to keep the right and bottom edges inside the picture.
    p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    setIconSize(swatch.size());
    setIcon(QIcon(swatch));
}

// ------------------------------------------------------------ display page

CEnvDispPage::CEnvDispPage(EnvSettings &s) : ui::PropertyPage(QStringLiteral("表示")), m_s(s)
{
    ui::SetControlId(this, 450);
    auto *grid = new QGridLayout(this);

    auto *desk = new QGroupBox(QStringLiteral("作業領域の色"), this);
    auto *deskRow = new QHBoxLayout(desk);
    m_desk = new CEnvColorButton(QStringLiteral("表(&D)"), desk);
    m_back = new CEnvColorButton(QStringLiteral("裏(&O)"), desk);
    ui::SetControlId(m_desk, 1048);
    ui::SetControlId(m_back, 1049);
    deskRow->addWidget(m_desk);
    deskRow->addWidget(m_back);
    grid->addWidget(desk, 0, 0);

    auto *open = new QGroupBox(QStringLiteral("新規作成時のウィンドウ"), this);
    auto *openCol = new QVBoxLayout(open);
    m_layoutAndData = Radio(open, 1252, u"ﾚｲｱｳﾄとﾃﾞｰﾀ");
    m_layoutOnly = Radio(open, 1254, u"ﾚｲｱｳﾄのみ");
    m_openFull = Check(open, 1167, u"全面に表示する(&A)");
    openCol->addWidget(m_layoutAndData);
    openCol->addWidget(m_layoutOnly);
    openCol->addWidget(m_openFull);
    // This box spans two rows, beside both the desk colours and the grid box.
    grid->addWidget(open, 0, 1, 2, 1);

    auto *gridBox = new QGroupBox(QStringLiteral("ｸﾞﾘｯﾄﾞ"), this);
    auto *gridForm = new QGridLayout(gridBox);
    auto *gridLabel = new QLabel(QStringLiteral("ﾊﾟﾀｰﾝ(&R)"), gridBox);
    gridForm->addWidget(gridLabel, 0, 0);
    m_gridType = Make<QComboBox>(gridBox, 1078);
    // The label's Alt key works through its buddy: it moves the focus to the combo box.
    gridLabel->setBuddy(m_gridType);
    m_gridType->addItems({QStringLiteral("メッシュ"), QStringLiteral("十字"), QStringLiteral("点")});
    gridForm->addWidget(m_gridType, 0, 1);
    m_grid = new CEnvColorButton(QStringLiteral("色(&I)"), gridBox);
    ui::SetControlId(m_grid, 1051);
    gridForm->addWidget(m_grid, 0, 2);
    m_gridFront = Check(gridBox, 1063, u"最前面に表示する(&F)");
    gridForm->addWidget(m_gridFront, 1, 0, 1, 3);
    grid->addWidget(gridBox, 1, 0);

    auto *cut = new QGroupBox(QStringLiteral("ｶｯﾄﾗｲﾝ"), this);
    auto *cutRow = new QHBoxLayout(cut);
    m_cutline = new CEnvColorButton(QStringLiteral("色(&C)"), cut);
    ui::SetControlId(m_cutline, 1974);
    cutRow->addWidget(m_cutline);
    cutRow->addStretch();
    grid->addWidget(cut, 2, 0);

    auto *guide = new QGroupBox(QStringLiteral("ｶﾞｲﾄﾞﾗｲﾝ"), this);
    auto *guideRow = new QHBoxLayout(guide);
    auto *guideLabel = new QLabel(QStringLiteral("ﾊﾟﾀｰﾝ(&U)"), guide);
    guideRow->addWidget(guideLabel);
    m_guideType = Make<QComboBox>(guide, 1079);
    guideLabel->setBuddy(m_guideType);
    m_guideType->setIconSize(QSize(64, 12));
    guideRow->addWidget(m_guideType);
    m_guide = new CEnvColorButton(QStringLiteral("色(&E)"), guide);
    ui::SetControlId(m_guide, 1052);
    guideRow->addWidget(m_guide);
    grid->addWidget(guide, 2, 1);

    auto *checks = new QVBoxLayout;
    m_noMenu = Check(this, 1038, u"起動時にﾒﾆｭｰを表示しない(&V)");
    m_sheetInfo = Check(this, 1499, u"用紙設定ダイアログを表示する(&P)");
    m_gridSkip = Check(this, 1179, u"表示倍率に応じて、ｸﾞﾘｯﾄﾞを間引いて表示する(&G)");
    m_smallImage = Check(this, 1376, u"表示用に小さなイメージを使う(次回起動時に反映)(&L)");
    m_frameOutline = Check(this, 1231, u"流し込み枠は外枠のみ表示する(&S)");
    checks->addWidget(m_noMenu);
    // The indent shows that this box depends on the one above, which enables and disables it.
    auto *indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(m_sheetInfo);
    checks->addLayout(indented);
    for (QCheckBox *c : {m_gridSkip, m_smallImage, m_frameOutline})
        checks->addWidget(c);
    grid->addLayout(checks, 3, 0, 1, 2);
    // The empty row below takes the spare height, so the groups keep together at the top.
    grid->setRowStretch(4, 1);

    // The handlers use clicked, which setChecked does not emit, so UpdateData(false) can set the
    // controls without running them again.
    QObject::connect(m_layoutAndData, &QRadioButton::clicked, this, [this] { UpdateData(true), EnableOpenFull(); });
    QObject::connect(m_layoutOnly, &QRadioButton::clicked, this, [this] { UpdateData(true), EnableOpenFull(); });
    QObject::connect(m_noMenu, &QCheckBox::clicked, this, [this] { OnClickOpeningType(); });
}

bool CEnvDispPage::OnInitDialog()
{
    // Item 0 holds pen style 1, so guidelineType 2 shows style 3, dash-dot. The items must exist
    // before UpdateData(false), because an empty combo box cannot select an index.
    for (int style = 1; style <= 7; ++style)
        m_guideType->addItem(PenStyleIcon(style), QString());
    // The sheet dialog option counts only while the start menu is suppressed. A stored pair of
    // openingType 0 and toSheetInfo 1 is therefore cleared to 0 and 0 before it is shown.
    if (!m_s.openingType) {
        m_s.toSheetInfo = 0;
        m_sheetInfo->setEnabled(false);
    }
    UpdateData(false);
    // Follows UpdateData because it reads the radio button and not the setting.
    EnableOpenFull();
    return true;
}

// Nothing on this page can be refused, so leaving it just saves.
bool CEnvDispPage::OnKillActive()
{
    UpdateData(true);
    return true;
}

// Both directions run over the same two tables, so a new colour or tick box needs one row here.
// The radios and combo boxes are handled separately, in each branch.
void CEnvDispPage::UpdateData(bool save)
{
    struct Pair {
        CEnvColorButton *button;
        uint32_t *value;
    };
    const Pair colours[] = {{m_desk, &m_s.desktopColor},
                            {m_back, &m_s.backtopColor},
                            {m_grid, &m_s.gridColor},
                            {m_cutline, &m_s.cutlineColor},
                            {m_guide, &m_s.guidelineColor}};
    struct Tick {
        QCheckBox *box;
        int *value;
    };
    const Tick ticks[] = {{m_openFull, &m_s.openFull},     {m_gridFront, &m_s.gridFront},
                          {m_noMenu, &m_s.openingType},    {m_sheetInfo, &m_s.toSheetInfo},
                          {m_gridSkip, &m_s.gridSkip},     {m_smallImage, &m_s.useSmallImage},
                          {m_frameOutline, &m_s.frameViewMode}};
    if (save) {
        for (const Pair &c : colours)
            *c.value = c.button->Color();
        for (const Tick &t : ticks)
            *t.value = t.box->isChecked() ? 1 : 0;
        m_s.openType = m_layoutOnly->isChecked() ? 1 : 0;
        // A combo box without a selection gives -1, which is stored as 0.
        m_s.gridType = std::max(0, m_gridType->currentIndex());
        m_s.guidelineType = std::max(0, m_guideType->currentIndex());
    } else {
        for (const Pair &c : colours)
            c.button->SetColor(*c.value);
        for (const Tick &t : ticks)
            t.box->setChecked(*t.value != 0);
        // Setting false on the ticked radio of an exclusive pair has no effect; ticking its
        // sibling is what clears it, so the order of these two lines does not matter. An openType
        // other than 0 or 1 ticks neither on first display and is saved as 0.
        m_layoutOnly->setChecked(m_s.openType == 1);
        m_layoutAndData->setChecked(m_s.openType == 0);
        // A value outside the list shows a blank combo box: gridType 5 becomes index -1, and the
        // next save stores 0.
        m_gridType->setCurrentIndex(m_s.gridType >= 0 && m_s.gridType < 3 ? m_s.gridType : -1);
        m_guideType->setCurrentIndex(m_s.guidelineType >= 0 && m_s.guidelineType < 7 ? m_s.guidelineType : -1);
    }
}

void CEnvDispPage::EnableOpenFull()
{
    // Only a window of its own can open maximised; the stored value stays.
    m_openFull->setEnabled(m_layoutOnly->isChecked());
}

// Unticking the box also clears and disables the dependent option; ticking it again enables that
// option but does not bring its old tick back.
void CEnvDispPage::OnClickOpeningType()
{
    // Saves the whole page first, since the reload at the end would otherwise undo edits not yet
    // in the settings.
    UpdateData(true);
    if (m_noMenu->isChecked()) {
        m_sheetInfo->setEnabled(true);
    } else {
        m_s.toSheetInfo = 0;
        m_sheetInfo->setEnabled(false);
    }
    // Shows the cleared option on the screen.
    UpdateData(false);
}

// -------------------------------------------------------------- image page

CEnvImagePage::CEnvImagePage(EnvSettings &s) : ui::PropertyPage(QStringLiteral("ｲﾒｰｼﾞ")), m_s(s)
{
    ui::SetControlId(this, 452);
    auto *col = new QVBoxLayout(this);
    auto *pcd = new QGroupBox(QStringLiteral("フォトCDの読み込み"), this);
    auto *pcdGrid = new QGridLayout(pcd);
    m_ask = Radio(pcd, 1384, u"毎回方法を指定する");
    m_useDefault = Radio(pcd, 1380, u"ﾃﾞﾌｫﾙﾄのｻｲｽﾞで読み込み");
    pcdGrid->addWidget(m_ask, 0, 0, 1, 2);
    pcdGrid->addWidget(m_useDefault, 1, 0, 1, 2);

    m_sizeBox = new QGroupBox(QStringLiteral("サイズ"), pcd);
    auto *sizeCol = new QVBoxLayout(m_sizeBox);
    m_size = new QButtonGroup(this);
    // The position in this table is the value kept in pcdImageSize, so 1 means 256 x 384. The
    // control ids run in another order and play no part in it; moving a row would change the
    // meaning of stored settings.
    const struct {
        unsigned id;
        const char16_t *text;
    } sizes[] = {{1335, u" 128 x 192"}, {1336, u" 256 x 384"}, {1334, u" 512 x 768"}, {1333, u"1024 x 1536"}};
    for (int i = 0; i < 4; ++i) {
        QRadioButton *r = Radio(m_sizeBox, sizes[i].id, sizes[i].text);
        m_size->addButton(r, i);
        sizeCol->addWidget(r);
    }
    m_colorBox = new QGroupBox(QStringLiteral("色数"), pcd);
    auto *colorCol = new QVBoxLayout(m_colorBox);
    m_colors = new QButtonGroup(this);
    // Here too the position is the stored value: pcdColor 0 is 256 colours, 1 full colour, 2
    // greyscale.
    const struct {
        unsigned id;
        const char16_t *text;
    } colours[] = {{1337, u"256色"}, {1338, u"ﾌﾙｶﾗｰ"}, {1339, u"ｸﾞﾚｰｽｹｰﾙ"}};
    for (int i = 0; i < 3; ++i) {
        QRadioButton *r = Radio(m_colorBox, colours[i].id, colours[i].text);
        m_colors->addButton(r, i);
        colorCol->addWidget(r);
    }
    colorCol->addStretch();
    pcdGrid->addWidget(m_sizeBox, 2, 0);
    pcdGrid->addWidget(m_colorBox, 2, 1);
    col->addWidget(pcd);
    m_transparent = Check(this, 1924, u"イメージの左上の色を透明にする");
    m_thumbnails = Check(this, 1377, u"イラスト表示用のサムネイルを保存する");
    col->addWidget(m_transparent);
    col->addWidget(m_thumbnails);
    col->addStretch();

    // The setting is written here directly, because EnableDefaults looks at pcdSelect and not at
    // the radios.
    QObject::connect(m_ask, &QRadioButton::clicked, this, [this] {
        m_s.pcdSelect = 0;
        EnableDefaults();
    });
    QObject::connect(m_useDefault, &QRadioButton::clicked, this, [this] {
        m_s.pcdSelect = 1;
        EnableDefaults();
    });
}

bool CEnvImagePage::OnInitDialog()
{
    UpdateData(false);
    // Needs only the settings, and greys the size and colour boxes if the method is to be asked
    // for each time.
    EnableDefaults();
    return true;
}

bool CEnvImagePage::OnKillActive()
{
    UpdateData(true);
    return true;
}

void CEnvImagePage::UpdateData(bool save)
{
    if (save) {
        m_s.pcdSelect = m_useDefault->isChecked() ? 1 : 0;
        m_s.pcdImageSize = CheckedIndex(m_size);
        m_s.pcdColor = CheckedIndex(m_colors);
        m_s.imageLUTrans = m_transparent->isChecked();
        m_s.saveThumbnail = m_thumbnails->isChecked();
    } else {
        m_useDefault->setChecked(m_s.pcdSelect == 1);
        m_ask->setChecked(m_s.pcdSelect == 0);
        // button() returns null for a number without a radio, such as 7. The group then keeps its
        // state, and if nothing is ticked the next save stores 0.
        if (QAbstractButton *b = m_size->button(m_s.pcdImageSize))
            b->setChecked(true);
        if (QAbstractButton *b = m_colors->button(m_s.pcdColor))
            b->setChecked(true);
        m_transparent->setChecked(m_s.imageLUTrans != 0);
        m_thumbnails->setChecked(m_s.saveThumbnail != 0);
    }
}

// Disabling the boxes leaves their ticks alone, so the size and colour chosen earlier are still
// saved and come back when the default size is used again.
void CEnvImagePage::EnableDefaults()
{
    const bool on = m_s.pcdSelect == 1;
    m_sizeBox->setEnabled(on);
    m_colorBox->setEnabled(on);
}

// -------------------------------------------------------------- other page

CEnvEtcPage::CEnvEtcPage(EnvSettings &s) : ui::PropertyPage(QStringLiteral("その他")), m_s(s)
{
    ui::SetControlId(this, 451);
    auto *col = new QVBoxLayout(this);
    auto *undoRow = new QHBoxLayout;
    auto *undoLabel = new QLabel(QStringLiteral("取り消しの回数(&U)"), this);
    undoRow->addWidget(undoLabel);
    m_undo = Make<QLineEdit>(this, 1108);
    SetNumberHints(m_undo, false);
    undoLabel->setBuddy(m_undo);
    m_undo->setMaximumWidth(48);
    m_undoSpin = new SpinArrows(this);
    ui::SetControlId(m_undoSpin, 1504);
    // The arrows stop at 1, while the field beside them also takes a typed 0.
    m_undoSpin->setRange(1, 16);
    StepFromField(m_undoSpin, m_undo);
    undoRow->addWidget(m_undo);
    undoRow->addWidget(m_undoSpin);
    undoRow->addStretch();
    col->addLayout(undoRow);

    m_polyStyle = Check(this, 1359, u"正多角形の形状を毎回指定する(&R)");
    m_labelReverse = Check(this, 1394, u"横置きの用紙の回転方向を逆にする(&Y)");
    m_ime = Check(this, 1236, u"文字入力時にIMEを起動する(&T)");
    m_dclick = Check(this, 1103, u"ﾀﾞﾌﾞﾙｸﾘｯｸは、常にﾌﾟﾛﾊﾟﾃｨﾀﾞｲｱﾛｸﾞを表示する(&D)");
    m_pageLine = Check(this, 1875, u"データ作成ウィンドウに印刷範囲の枠を付ける(&P)");
    for (QCheckBox *c : {m_polyStyle, m_labelReverse, m_ime, m_dclick, m_pageLine})
        col->addWidget(c);

    auto *print = new QGroupBox(QStringLiteral("印刷"), this);
    auto *printGrid = new QGridLayout(print);
    m_printCheck = Check(print, 1373, u"印刷時に用紙のﾁｪｯｸをする(&C)");
    m_bitmap = Check(print, 1230, u"ビットマップにして印刷する(&B)");
    // Radios exclude each other among the children of one parent. The quality pair and the cell
    // movement pair must therefore stay in separate boxes, or ticking one would clear the other.
    m_normalQuality = Radio(print, 1625, u"通常印刷");
    m_fineQuality = Radio(print, 1626, u"高精細印刷");
    m_qualityInfo = Make<QLabel>(print, 1629);
    m_qualityInfo->setWordWrap(true);
    // Keeps room for the wrapped explanation even while the label is empty.
    m_qualityInfo->setMinimumHeight(40);
    m_duplex = Check(print, 1231, u"強制的に両面印刷の指定を可能にする(&X)");
    printGrid->addWidget(m_printCheck, 0, 0, 1, 2);
    printGrid->addWidget(m_bitmap, 1, 0, 1, 2);
    printGrid->addWidget(m_normalQuality, 2, 0);
    printGrid->addWidget(m_fineQuality, 2, 1);
    printGrid->addWidget(m_qualityInfo, 3, 0, 1, 2);
    printGrid->addWidget(m_duplex, 4, 0, 1, 2);
    col->addWidget(print);

    auto *cells = new QGroupBox(QStringLiteral("データ作成ウィンドウのセル移動"), this);
    auto *cellRow = new QHBoxLayout(cells);
    m_enterDown = Radio(cells, 1630, u"Enterで下、Tabで右へ移動");
    m_enterRight = Radio(cells, 1631, u"Enterで右、Tabで下へ移動");
    cellRow->addWidget(m_enterDown);
    cellRow->addWidget(m_enterRight);
    col->addWidget(cells);

    auto *folderRow = new QHBoxLayout;
    auto *folderLabel = new QLabel(QStringLiteral("ﾃﾞﾌｫﾙﾄのﾌｫﾙﾀﾞ(&F)"), this);
    folderRow->addWidget(folderLabel);
    m_folder = Make<QLineEdit>(this, 1149);
    folderLabel->setBuddy(m_folder);
    auto *browseButton = Make<QPushButton>(this, 1148, QStringLiteral("参照(&E)"));
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browseButton);
    col->addLayout(folderRow);
    col->addStretch();

    // Each arrow step is copied into the field, and the field is what gets saved; the spin box's
    // own value is not read back.
    QObject::connect(m_undoSpin, &QSpinBox::valueChanged, this,
                     [this](int v) { m_undo->setText(QString::number(v)); });
    // UpdateData comes first because UpdatePrintQuality takes the bitmap switch from the settings.
    QObject::connect(m_bitmap, &QCheckBox::clicked, this, [this] { UpdateData(true), UpdatePrintQuality(); });
    QObject::connect(m_normalQuality, &QRadioButton::clicked, this, [this] { UpdateData(true), UpdatePrintQuality(); });
    QObject::connect(m_fineQuality, &QRadioButton::clicked, this, [this] { UpdateData(true), UpdatePrintQuality(); });
    QObject::connect(m_duplex, &QCheckBox::clicked, this, [this] { OnClickDuplex(); });
    QObject::connect(browseButton, &QPushButton::clicked, this, [this] { OnBrowseFolder(); });
}

bool CEnvEtcPage::OnInitDialog()
{
    UpdateData(false);
    // Runs after the load, since it depends on both the bitmap setting and the ticked quality
    // radio.
    UpdatePrintQuality();
    return true;
}

bool CEnvEtcPage::OnKillActive()
{
    return UpdateData(true);
}

// Applying goes through the same checks as leaving the page, and a refused field gives false here
// as well.
bool CEnvEtcPage::OnApply()
{
    return UpdateData(true);
}

// Loading cannot fail. Saving checks the undo count and the folder before it writes anything, so a
// refusal leaves all the settings of this page as they were.
bool CEnvEtcPage::UpdateData(bool save)
{
    struct Tick {
        QCheckBox *box;
        int *value;
    };
    const Tick ticks[] = {{m_polyStyle, &m_s.checkPolyStyle}, {m_labelReverse, &m_s.labelReverse},
                          {m_ime, &m_s.ime},                  {m_dclick, &m_s.dClickType},
                          {m_pageLine, &m_s.dataViewPageLine}, {m_printCheck, &m_s.printCheck},
                          {m_bitmap, &m_s.printBitmap},       {m_duplex, &m_s.duplexPrint}};
    if (!save) {
        m_undo->setText(QString::number(m_s.undo));
        {
            // setValue clamps to the spin box's range, so an undo count of 0 becomes 1. If that
            // changed its value, the signal would write 1 over the 0 just put in the field;
            // blocking it keeps the 0.
            const QSignalBlocker block(m_undoSpin);
            m_undoSpin->setValue(m_s.undo);
        }
        for (const Tick &t : ticks)
            t.box->setChecked(*t.value != 0);
        // As with the other pairs, a value other than 0 or 1 ticks neither radio on first display,
        // and it is saved as 0.
        m_fineQuality->setChecked(m_s.printResolution == 1);
        m_normalQuality->setChecked(m_s.printResolution == 0);
        m_enterRight->setChecked(m_s.cellMvDirection == 1);
        m_enterDown->setChecked(m_s.cellMvDirection == 0);
        m_folder->setText(m_s.defaultFolder);
        return true;
    }
    // The edit takes 0 although the spin stops at 1: no undo at all.
    const int undo = ReadInteger(m_undo->text()).value_or(-1);
    // Text that is not a whole number has become -1, so this one test refuses it along with
    // numbers out of range: 0 and 16 pass, 17 does not.
    if (undo < 0 || undo > 16)
        return RefuseNumberField(m_undo, WholeRangeMessage(0, 16), this);
    // An empty result means that the name has characters the code page cannot hold. The user is
    // told and the focus goes to the field.
    if (!codepage::fromUnicode(m_folder->text())) {
        messageBox(QStringLiteral("ﾃﾞﾌｫﾙﾄのﾌｫﾙﾀﾞの名前に、使用できない文字があります。"), MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_folder);
        return false;
    }
    // Both checks have passed, so writing may begin.
    m_s.undo = undo;
    for (const Tick &t : ticks)
        *t.value = t.box->isChecked() ? 1 : 0;
    m_s.printResolution = m_fineQuality->isChecked() ? 1 : 0;
    m_s.cellMvDirection = m_enterRight->isChecked() ? 1 : 0;
    m_s.defaultFolder = m_folder->text();
    return true;
}

// Enables the quality radios and their explanation only for bitmap printing. The switch is read
// from the settings but the quality from the radios, so the settings must be up to date before the
// call.
void CEnvEtcPage::UpdatePrintQuality()
{
    const bool bitmap = m_s.printBitmap != 0;
    for (QWidget *w : {static_cast<QWidget *>(m_normalQuality), static_cast<QWidget *>(m_fineQuality),
                       static_cast<QWidget *>(m_qualityInfo)})
        w->setEnabled(bitmap);
    // With bitmap printing off, the text says so whichever radio is ticked. The label is cleared
    // when neither is ticked.
    if (!bitmap)
        m_qualityInfo->setText(strings::text(IDS_QUALITY_DISABLED));
    else if (m_normalQuality->isChecked())
        m_qualityInfo->setText(strings::text(IDS_QUALITY_NORMAL));
    else if (m_fineQuality->isChecked())
        m_qualityInfo->setText(strings::text(IDS_QUALITY_FINE));
    else
        m_qualityInfo->clear();
}

// Warns when the box is ticked, not when it is cleared. The message offers no choice, so the tick
// stays, and it reaches the settings with the next save.
void CEnvEtcPage::OnClickDuplex()
{
    if (m_duplex->isChecked())
        messageBox(IDS_DUPLEX_WARNING, MB_OK | MB_ICONEXCLAMATION, this);
}

void CEnvEtcPage::OnBrowseFolder()
{
    UpdateData(true);
    // The browser works on a copy, so a cancel leaves both the setting and the field alone.
    QString folder = m_s.defaultFolder;
    // A trailing separator goes, except on the root itself.
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    if (!browse || !browse(QStringLiteral("ﾃﾞﾌｫﾙﾄのﾌｫﾙﾀﾞを選択してください"), folder))
        return;
    // The field must change along with the setting, because the next save reads the folder from
    // the field again.
    m_s.defaultFolder = folder;
    m_folder->setText(folder);
}

// ------------------------------------------------------------------ sheet

CEnvSheet::CEnvSheet(QWidget *parent) : ui::PropertySheet(QStringLiteral("環境設定"), parent)
{
    // The pages take m_settings by reference, which works because members are constructed before
    // this body runs.
    m_disp = new CEnvDispPage(m_settings);
    m_image = new CEnvImagePage(m_settings);
    m_etc = new CEnvEtcPage(m_settings);
    AddPage(m_disp);
    AddPage(m_image);
    AddPage(m_etc);
    SetApplyButtonVisible(false);
}

// Hands the same pointer to each colour button and copies nothing, so the palette must live as
// long as the buttons may be clicked. A new colour button has to join this list, or its default
// pop-up will not open.
void CEnvSheet::SetPalette(PaletteColors *palette)
{
    for (CEnvColorButton *b : {m_disp->m_desk, m_disp->m_back, m_disp->m_grid, m_disp->m_cutline, m_disp->m_guide})
        b->palette = palette;
}
