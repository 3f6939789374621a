/*
 * Builds the fill page and keeps the fill record of a background in step with it. OnInitDialog
 * copies the record into the controls and must run before the handlers, since the constructor
 * leaves them unfilled. From then on a click changes m_nKind, the two colours or the gradient held
 * by m_tools, the result goes into the record through WriteControls or a direct setter, and the
 * preview is asked to repaint. UpdateControls then shows and labels what the current kind needs.
 * OnKillActive stores the remaining options and can refuse to let the page go.
 */
#include "props_figure/BackGroundColorPage.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"
#include "parts/LbBackGround.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "props_figure/BackGroundSheet.h"
#include "props_figure/BgGradient.h"
#include "props_figure/GradColorDlg.h"
#include "props_figure/PageControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

CGradientTools::Places FillPlaces()
{
    return {QRect(8, 176, 150, 150), QRect(186, 176, 256, 70), QPoint(186, 252), QRect(186, 306, 260, 72)};
}

} // namespace

// m_bg refers to the owner's pointer instead of copying it, so the owner may set the pointer after
// the page is built; the handlers follow it each time they run. m_context is a reference too and
// must outlive the page.
CBackGroundColorPage::CBackGroundColorPage(CLbBackGround *&bg, const BackgroundSheetContext &context)
    : ui::PropertyPage(QStringLiteral(" 塗り色 ")), m_bg(bg), m_context(context),
      m_tools(this, CGradPresetGrid::Layout::Fill, FillPlaces(), context.palette, context.gradientFolder)
{
    setMinimumSize(600, 470);
    auto *kinds = MakeControl<QGroupBox>(this, 0, QStringLiteral("種類"), QRect(8, 4, 140, 140));
    const QString kindNames[5] = {QStringLiteral("色指定"), QStringLiteral("パターン"),
                                  QStringLiteral("グラデーション"), QStringLiteral("イメージ"), QStringLiteral("PDF")};
    // Names and ids run in parallel, and the index is the kind number that ChooseKind puts into
    // the record. Reordering one array would change what a radio stores.
    const unsigned kindIds[5] = {1881, 1887, 1891, 1894, 1888};
    for (int i = 0; i < 5; ++i) {
        m_kind[i] = MakeControl<QRadioButton>(this, kindIds[i], kindNames[i], QRect(16, 24 + 23 * i, 126, 20));
        // Qt does not emit clicked for setChecked, so UpdateControls can set these radios without
        // coming back into ChooseKind.
        connect(m_kind[i], &QRadioButton::clicked, this, [this, i] { ChooseKind(i); });
    }
    (void)kinds;

    m_c = MakeFillKindControls(this, 10, QStringLiteral("塗り色(&C)   "), QString(), QString());
    connect(m_c.button1, &QPushButton::clicked, this, [this] { PickColour(1); });
    connect(m_c.button2, &QPushButton::clicked, this, [this] { PickColour(2); });
    connect(m_c.pattern, &QComboBox::activated, this, [this] {
        WriteControls();
        Redraw();
    });
    connect(m_c.picture, &QPushButton::clicked, this, [this] { ChoosePicture(); });
    m_adjust = MakeControl<QPushButton>(this, 1909, QStringLiteral("イメージ調整"), QRect(160, 42, 130, 26));
    connect(m_adjust, &QPushButton::clicked, this, [this] { AdjustPicture(); });

    auto *display = MakeControl<QGroupBox>(this, 1917, QStringLiteral("表示オプション"), QRect(400, 4, 190, 140));
    m_displayGroup = display;
    m_tile = MakeControl<QCheckBox>(this, 1920, QStringLiteral("並べて表示"), QRect(410, 24, 170, 20));
    const QString sizes[3] = {QStringLiteral("標準"), QStringLiteral("小さい"), QStringLiteral("もっと小さい")};
    const unsigned sizeIds[3] = {1922, 1925, 1927};
    // Radio buttons with one parent exclude each other by default. The sizes, and the blur places
    // below, get a group of their own so that choosing one does not clear the kind radio.
    auto *sizeGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_tileSize[i] = MakeControl<QRadioButton>(this, sizeIds[i], sizes[i], QRect(426, 46 + 22 * i, 150, 20));
        sizeGroup->addButton(m_tileSize[i]);
        connect(m_tileSize[i], &QRadioButton::clicked, this, [this, i] {
            m_bg->m_fill.SetTileSize(i);
            Redraw();
        });
    }
    m_alternate = MakeControl<QCheckBox>(this, 1929, QStringLiteral("交互に並べる"), QRect(410, 114, 170, 20));
    connect(m_tile, &QCheckBox::clicked, this, [this](bool on) {
        m_bg->m_fill.SetTiling(on);
        Redraw();
    });
    connect(m_alternate, &QCheckBox::clicked, this, [this](bool on) {
        m_bg->m_fill.SetAlternateRows(on);
        Redraw();
    });

    MakeControl<QGroupBox>(this, 1961, QStringLiteral("背景のぼかし"), QRect(8, 390, 380, 74));
    MakeControl<QGroupBox>(this, 1699, QStringLiteral("位置"), QRect(14, 406, 176, 52));
    const QString blurs[4] = {QStringLiteral("なし"), QStringLiteral("内円のみ"), QStringLiteral("外円のみ"),
                              QStringLiteral("両方")};
    const unsigned blurIds[4] = {1623, 1859, 1962, 1963};
    auto *blurGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        // Two columns, two rows: button 3 lands at x = 20 + 84 = 104 and y = 420 + 18 = 438.
        m_blur[i] = MakeControl<QRadioButton>(this, blurIds[i], blurs[i], QRect(20 + 84 * (i % 2), 420 + 18 * (i / 2), 82, 18));
        blurGroup->addButton(m_blur[i]);
        connect(m_blur[i], &QRadioButton::clicked, this, [this, i] { ChooseBlur(i); });
    }
    MakeControl<QGroupBox>(this, 1964, QStringLiteral("強度"), QRect(196, 406, 186, 52));
    MakeControl<QLabel>(this, 1965, QStringLiteral("弱"), QRect(202, 426, 16, 18));
    MakeControl<QLabel>(this, 1966, QStringLiteral("強"), QRect(362, 426, 16, 18));
    m_blurSlider = new QSlider(Qt::Horizontal, this);
    ui::SetControlId(m_blurSlider, 1967);
    m_blurSlider->setGeometry(220, 424, 140, 24);
    m_blurSlider->setRange(0, 100);
    m_blurSlider->setPageStep(10);
    m_blurSlider->setTickInterval(10);
    m_blurSlider->setTickPosition(QSlider::TicksBelow);
    // Unlike clicked, valueChanged also fires when code sets the slider. m_loading keeps
    // OnInitDialog from writing the strength back while it is only showing it.
    connect(m_blurSlider, &QSlider::valueChanged, this, [this](int v) {
        if (!m_loading)
            MoveBlurSlider(v);
    });
    m_noPrint = MakeControl<QCheckBox>(this, 1782, QStringLiteral("背景を印刷しない"), QRect(400, 440, 190, 20));

    m_preview = MakePagePreview(this, m_bg, context.label);

    m_tools.paletteRun = context.paletteRun;
    m_tools.isGradientKind = [this] { return m_nKind == 2; };
    // A change made in the gradient tools arrives here. The page's colours and buttons take over
    // the end stops first, so a later WriteControls puts the same ends back instead of older ones.
    m_tools.onChanged = [this] {
        m_color1 = m_tools.FirstColour();
        m_color2 = m_tools.LastColour();
        m_c.button1->SetColor(m_color1);
        m_c.button2->SetColor(m_color2);
        StoreGradInto(m_bg->m_fill, m_tools.m_grad);
        Redraw();
    };
}

CBackGroundColorPage::~CBackGroundColorPage() = default;

bool CBackGroundColorPage::OnInitDialog()
{
    m_loading = true;
    const int kind = m_bg->m_fill.Kind();
    // A kind above 4 has no radio and is shown as plain colour.
    m_nKind = kind <= 4 ? kind : 0;
    m_c.pattern->SelectValue(CFillModeComboBox::Value(2, m_bg->m_fill.Hatch()));
    // The tools are loaded before LoadColours, which reads the end colours from them when the kind
    // is gradient. Storing the gradient straight back makes the record hold what the tools hold.
    m_tools.Load(GradOfRecord(m_bg->m_fill));
    StoreGradInto(m_bg->m_fill, m_tools.m_grad);
    LoadColours(m_nKind);
    m_tile->setChecked(m_bg->m_fill.Tiling() != 0);
    // The stored size is an index into three radios, so it is clamped: 7 selects the last one.
    m_tileSize[std::clamp(m_bg->m_fill.TileSize(), 0, 2)]->setChecked(true);
    m_alternate->setChecked(m_bg->m_fill.AlternateRows() != 0);
    const int strength = m_bg->GetBlockEffect().nBlur;
    const int mode = m_bg->m_nCdEdgeMode;
    // Radio 0 stands for no blur and the edge modes 0 to 2 follow as radios 1 to 3. Strength 0
    // selects radio 0 whatever the mode, which is how "none" is told from "both" although
    // ChooseBlur stores mode 2 for each.
    m_nBlurRadio = strength == 0 || mode < 0 || mode > 2 ? 0 : mode + 1;
    m_blur[m_nBlurRadio]->setChecked(true);
    // One step of strength is five on the slider: strength 7 shows as 35, and any position from 35
    // to 39 is stored as 7.
    m_blurSlider->setValue(strength * 5);
    m_noPrint->setChecked(m_bg->IsNotPrinted());
    m_loading = false;
    UpdateControls();
    return true;
}

void CBackGroundColorPage::LoadColours(int kind)
{
    // A gradient's ends come from the tools, the other kinds' colours from the record.
    if (kind == 2) {
        m_color1 = m_tools.FirstColour();
        m_color2 = m_tools.LastColour();
    } else {
        m_color1 = m_bg->m_fill.Color();
        m_color2 = m_bg->m_fill.Color2();
    }
    m_c.button1->SetColor(m_color1);
    m_c.button2->SetColor(m_color2);
}

// Pushes the page's state into the record. Colours are written for kinds 0 to 2 only, so choosing
// a picture or PDF leaves the stored colours as they were.
void CBackGroundColorPage::WriteControls()
{
    m_bg->m_fill.SetKind(uint16_t(m_nKind));
    const int value = m_c.pattern->CurrentValue();
    // The hatch number is the low 16 bits of the combo's value. A negative value, with no usable
    // entry selected, is stored as hatch 0.
    m_bg->m_fill.SetHatch(value >= 0 ? (value & 0xFFFF) : 0);
    if (m_nKind == 0 || m_nKind == 1) {
        m_bg->m_fill.SetColor(m_color1);
        m_bg->m_fill.SetColor2(m_color2);
    } else if (m_nKind == 2) {
        // The picked colours replace the end stops inside the tools first, then the whole gradient
        // is stored, so the stops between them survive.
        m_tools.SetEndColours(m_color1, m_color2);
        StoreGradInto(m_bg->m_fill, m_tools.m_grad);
    }
}

// Brings the controls in line with m_nKind. Callers change m_nKind, and the picture if there is a
// new one, before calling it.
void CBackGroundColorPage::UpdateControls()
{
    for (int i = 0; i < 5; ++i)
        m_kind[i]->setChecked(i == m_nKind);
    m_c.Show(m_nKind == 0, m_nKind == 1, m_nKind == 3 || m_nKind == 4);
    m_c.picture->setText(m_nKind == 4 ? QStringLiteral("PDFの選択") : QStringLiteral("イメージの選択"));
    m_adjust->setText(m_nKind == 4 ? QStringLiteral("PDF調整") : QStringLiteral("イメージ調整"));
    m_adjust->setVisible(m_nKind == 3 || m_nKind == 4);
    // There is nothing to adjust until the background has an image item.
    m_adjust->setEnabled(m_bg->GetImageItem() != nullptr);
    const bool display = m_nKind >= 2;
    m_displayGroup->setVisible(display);
    m_tile->setVisible(display);
    m_alternate->setVisible(display);
    for (QRadioButton *r : m_tileSize)
        r->setVisible(display);
    // Show is called only when the visibility really changes, not on each refresh.
    if (m_tools.IsShown() != (m_nKind == 2))
        m_tools.Show(m_nKind == 2);
}

void CBackGroundColorPage::Redraw()
{
    m_preview->update();
}

void CBackGroundColorPage::ChooseKind(int kind)
{
    if (kind < 0 || kind > 4)
        return;
    m_nKind = kind;
    // The colours are reloaded before WriteControls stores them. Without this, going from gradient
    // to plain colour would write the gradient's ends as the fill colour.
    if (kind <= 2)
        LoadColours(kind);
    WriteControls();
    UpdateControls();
    Redraw();
}

void CBackGroundColorPage::PickColour(int button)
{
    CColorButton *b = button == 1 ? m_c.button1 : m_c.button2;
    // With no palette, or when the picker reports false, neither the page's colours nor the record
    // change.
    if (!m_context.palette || !PickButtonColor(*b, *m_context.palette, this, m_context.paletteRun))
        return;
    (button == 1 ? m_color1 : m_color2) = b->m_color;
    WriteControls();
    Redraw();
}

void CBackGroundColorPage::ChoosePicture()
{
    if (!m_context.choosePicture)
        return;
    // The second argument asks for a PDF and is true only while the PDF radio is the current kind.
    CLbImageItem *item = m_context.choosePicture(this, m_nKind == 4);
    if (!item)
        return;
    // A PDF page is a picture like any other once it is read.
    m_bg->SetImageItem(item);
    // The kind becomes image even when a PDF was asked for: 4 turns into 3, and UpdateControls
    // moves the radio and the button texts with it.
    m_nKind = 3;
    UpdateControls();
    Redraw();
}

void CBackGroundColorPage::AdjustPicture()
{
    if (!m_bg->GetImageItem() || !m_context.adjustImage)
        return;
    if (m_context.adjustImage(*m_bg, this))
        Redraw();
}

void CBackGroundColorPage::ChooseBlur(int radio)
{
    // Clicking the radio that is already chosen changes nothing.
    if (radio == m_nBlurRadio)
        return;
    m_nBlurRadio = radio;
    BLOCKEFFECT e = m_bg->GetBlockEffect();
    if (radio == 0) {
        m_bg->m_nCdEdgeMode = 2;
        e.nBlur = 0;
    } else {
        // The reverse of the mapping in OnInitDialog: radio 1 stores mode 0, radio 3 stores mode
        // 2. The strength is taken from the slider, which keeps its position while "none" is
        // chosen.
        m_bg->m_nCdEdgeMode = radio - 1;
        e.nBlur = m_blurSlider->value() / 5;
    }
    m_bg->SetBlockEffect(e);
    Redraw();
}

void CBackGroundColorPage::MoveBlurSlider(int value)
{
    BLOCKEFFECT e = m_bg->GetBlockEffect();
    e.nBlur = value / 5;
    if (m_nBlurRadio == 0) {
        // Without a place to blur, strength means nothing.
        m_bg->m_nCdEdgeMode = 2;
        e.nBlur = 0;
    }
    m_bg->SetBlockEffect(e);
    Redraw();
}

// Completes the record when the page is left. m_noPrint has no click handler, so this is where its
// state reaches the background.
bool CBackGroundColorPage::OnKillActive()
{
    m_bg->m_fill.SetTiling(m_tile->isChecked());
    for (int i = 0; i < 3; ++i)
        if (m_tileSize[i]->isChecked())
            m_bg->m_fill.SetTileSize(i);
    m_bg->m_fill.SetAlternateRows(m_alternate->isChecked());
    m_bg->SetNotPrinted(m_noPrint->isChecked());
    // A picture or PDF fill without an image item keeps the user on the page. The options above
    // are already stored by then, which does no harm as they are stored again on the next attempt.
    if ((m_nKind == 3 || m_nKind == 4) && !m_bg->GetImageItem()) {
        messageBox(m_nKind == 3 ? QStringLiteral("イラストを指定して下さい") : QStringLiteral("PDFを指定して下さい"),
                   MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    return true;
}
