/*
 * Builds the page for the frame line and keeps the background's frame record in step with it.
 * Kind, colours and gradient follow one path: a handler updates the page's state, WriteControls
 * stores it, UpdateControls shows the matching controls and the preview repaints. The width can
 * come from the slider, the text field or the arrows; each stores tenths of a millimetre, and
 * ShowWidth brings the other controls into line while m_loading silences the slider. OnInitDialog
 * loads the record first, and OnKillActive checks the picture and the typed width.
 */
#include "props_figure/BackGroundFramePage.h"
#include "foundation/ClampedInt.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"
#include "parts/LbBackGround.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "props_figure/BackGroundSheet.h"
#include "props_figure/BgGradient.h"
#include "props_figure/PageControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Tenths of a millimetre: 0.1 to 30.0 mm.
constexpr int kMinWidth = 1, kMaxWidth = 300;

CGradientTools::Places FramePlaces()
{
    // The first three places lie 44 pixels lower than on the fill page, below the width group. The
    // fourth is an empty rectangle here.
    return {QRect(8, 220, 150, 150), QRect(186, 220, 256, 70), QPoint(186, 296), QRect()};
}

} // namespace

// Turns typed millimetres into whole tenths, rounding down: "2.37" gives 23. Unreadable text and
// values beyond a million give no result, which also keeps the tenths small enough for the
// arithmetic in StepWidth. Zero and negative numbers do come back, so callers must check the range
// themselves.
std::optional<int> FrameWidthTenths(const QString &text)
{
    const std::optional<double> typed = ReadNumber(text);
    const double mm = typed.value_or(0.0);
    if (!typed || std::fabs(mm) > 1e6)
        return std::nullopt;
    // Decimal fractions are not exact in binary: 2.3 × 10 is a hair below
    // 23, which must not truncate to 22.
    return ClampedFloor(mm * 10 + 1e-6);
}

// As m_bg is a reference to the owner's pointer, the pointer may still be set after construction.
// The context is held by reference and has to outlive the page.
CBackGroundFramePage::CBackGroundFramePage(CLbBackGround *&bg, const BackgroundSheetContext &context)
    : ui::PropertyPage(QStringLiteral(" 枠線 ")), m_bg(bg), m_context(context),
      m_tools(this, CGradPresetGrid::Layout::Frame, FramePlaces(), context.palette, context.gradientFolder)
{
    setMinimumSize(600, 470);
    m_on = MakeControl<QCheckBox>(this, 1161, QStringLiteral("枠をつける(&F)"), QRect(8, 6, 200, 22));
    connect(m_on, &QCheckBox::clicked, this, [this](bool on) { SetFrameOn(on); });

    // Collects the controls that UpdateControls hides while the frame is off. The on/off box stays
    // out of the list, or it could not be switched on again; m_c and m_tools have their own Show.
    auto keep = [this](QWidget *w) {
        m_frameControls.push_back(w);
        return w;
    };
    keep(MakeControl<QGroupBox>(this, 1968, QStringLiteral("種類"), QRect(8, 32, 140, 116)));
    const QString names[4] = {QStringLiteral("色指定"), QStringLiteral("パターン"), QStringLiteral("グラデーション"),
                              QStringLiteral("イメージ")};
    const unsigned ids[4] = {1881, 1887, 1891, 1894};
    for (int i = 0; i < 4; ++i) {
        m_kind[i] = MakeControl<QRadioButton>(this, ids[i], names[i], QRect(16, 52 + 23 * i, 126, 20));
        keep(m_kind[i]);
        connect(m_kind[i], &QRadioButton::clicked, this, [this, i] { ChooseKind(i); });
    }
    m_c = MakeFillKindControls(this, 38, QStringLiteral("面色(&C)"), QStringLiteral("Color1"),
                                                       QStringLiteral("Color2"));
    connect(m_c.button1, &QPushButton::clicked, this, [this] { PickColour(1); });
    connect(m_c.button2, &QPushButton::clicked, this, [this] { PickColour(2); });
    connect(m_c.pattern, &QComboBox::activated, this, [this] {
        WriteControls();
        m_preview->update();
    });
    connect(m_c.picture, &QPushButton::clicked, this, [this] { ChoosePicture(); });

    keep(MakeControl<QGroupBox>(this, 1969, QStringLiteral("枠線の太さ"), QRect(8, 152, 440, 40)));
    m_slider = new QSlider(Qt::Horizontal, this);
    ui::SetControlId(m_slider, 1970);
    m_slider->setGeometry(16, 166, 260, 22);
    m_slider->setRange(kMinWidth, kMaxWidth);
    m_slider->setTickInterval(50);
    m_slider->setTickPosition(QSlider::TicksBelow);
    keep(m_slider);
    m_edit = new QLineEdit(this);
    ui::SetControlId(m_edit, 1971);
    m_edit->setGeometry(290, 166, 60, 22);
    // Millimetres with a decimal point.
    SetNumberHints(m_edit, true);
    keep(m_edit);
    m_updown = new QWidget(this);
    ui::SetControlId(m_updown, 1972);
    m_updown->setGeometry(352, 164, 18, 26);
    auto *updownLayout = new QVBoxLayout(m_updown);
    updownLayout->setContentsMargins(0, 0, 0, 0);
    updownLayout->setSpacing(0);
    // The arrows step by one tenth of a millimetre, up first.
    for (int delta : {1, -1}) {
        auto *b = new QToolButton(m_updown);
        b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(18, 13);
        updownLayout->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, delta] { StepWidth(delta); });
    }
    keep(m_updown);
    keep(MakeControl<QLabel>(this, 1973, QStringLiteral("mm"), QRect(374, 166, 30, 20)));
    // The slider signals for values set by code too, so ShowWidth raises m_loading around its
    // setValue.
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        if (!m_loading)
            MoveSlider(v);
    });
    // textEdited fires for typing only, not for setText, so the text written by ShowWidth does not
    // return as an edit.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &t) { EditChanged(t); });

    m_preview = MakePagePreview(this, m_bg, context.label);

    m_tools.paletteRun = context.paletteRun;
    m_tools.isGradientKind = [this] { return m_nKind == 2; };
    // Takes a change from the gradient tools into the page's colours and buttons and stores it in
    // the frame record, so WriteControls later finds matching ends.
    m_tools.onChanged = [this] {
        m_color1 = m_tools.FirstColour();
        m_color2 = m_tools.LastColour();
        m_c.button1->SetColor(m_color1);
        m_c.button2->SetColor(m_color2);
        StoreGradInto(m_bg->m_frame, m_tools.m_grad);
        m_preview->update();
    };
}

CBackGroundFramePage::~CBackGroundFramePage() = default;

bool CBackGroundFramePage::OnInitDialog()
{
    m_loading = true;
    m_on->setChecked(m_bg->m_bFrameOn != 0);
    const int kind = m_bg->m_frame.Kind();
    // The frame has no PDF kind: anything above 3 is shown as plain colour.
    m_nKind = kind <= 3 ? kind : 0;
    m_c.pattern->SelectValue(CFillModeComboBox::Value(2, m_bg->m_frame.Hatch()));
    m_tools.Load(GradOfRecord(m_bg->m_frame));
    // Needs the tools loaded already, as a gradient's colours are read from them.
    LoadColours(m_nKind);
    // Last of the loads because ShowWidth clears m_loading itself. The clamp serves the display
    // only; the record keeps its width until the user changes it.
    ShowWidth(std::clamp(m_bg->m_frame.Width(), kMinWidth, kMaxWidth), true);
    m_loading = false;
    UpdateControls();
    return true;
}

void CBackGroundFramePage::LoadColours(int kind)
{
    if (kind == 2) {
        m_color1 = m_tools.FirstColour();
        m_color2 = m_tools.LastColour();
    } else if (kind == 1) {
        // A pattern's face comes first, as on the fill page.
        m_color1 = m_bg->m_frame.Color2();
        m_color2 = m_bg->m_frame.Color();
    } else {
        m_color1 = m_bg->m_frame.Color();
        m_color2 = m_bg->m_frame.Color2();
    }
    m_c.button1->SetColor(m_color1);
    m_c.button2->SetColor(m_color2);
}

// Stores the page's state in the frame record. A picture frame leaves the stored colours alone.
void CBackGroundFramePage::WriteControls()
{
    m_bg->m_frame.SetKind(uint16_t(m_nKind));
    const int value = m_c.pattern->CurrentValue();
    m_bg->m_frame.SetHatch(value >= 0 ? (value & 0xFFFF) : 0);
    if (m_nKind == 0) {
        m_bg->m_frame.SetColor(m_color1);
        m_bg->m_frame.SetColor2(m_color2);
    } else if (m_nKind == 1) {
        // Mirrors the swap in LoadColours: with A and B stored as first and second colour, the
        // buttons show B and A, and this puts A and B back. Changing only one of the two places
        // would swap the colours on each round.
        m_bg->m_frame.SetColor(m_color2);
        m_bg->m_frame.SetColor2(m_color1);
    } else if (m_nKind == 2) {
        // Only the end stops are replaced; the gradient's inner stops stay.
        m_tools.SetEndColours(m_color1, m_color2);
        StoreGradInto(m_bg->m_frame, m_tools.m_grad);
    }
}

// Everything but the on/off box depends on two things, the frame being on and the kind, so turning
// the frame off hides it all without forgetting m_nKind.
void CBackGroundFramePage::UpdateControls()
{
    const bool on = m_on->isChecked();
    for (QWidget *w : m_frameControls)
        w->setVisible(on);
    for (int i = 0; i < 4; ++i)
        m_kind[i]->setChecked(i == m_nKind);
    m_c.Show(on && m_nKind == 0, on && m_nKind == 1, on && m_nKind == 3);
    if (m_tools.IsShown() != (on && m_nKind == 2))
        m_tools.Show(on && m_nKind == 2);
}

void CBackGroundFramePage::SetFrameOn(bool on)
{
    // Ignored while the page is not on screen.
    if (!isVisible())
        return;
    // Needed when the call does not come from the box itself, since UpdateControls reads the state
    // from it.
    m_on->setChecked(on);
    m_bg->m_bFrameOn = on;
    WriteControls();
    UpdateControls();
    m_preview->update();
}

void CBackGroundFramePage::ChooseKind(int kind)
{
    if (kind < 0 || kind > 3)
        return;
    m_nKind = kind;
    // Reloads the colours for the new kind before WriteControls stores them; otherwise the
    // previous kind's colours would be written into it. A picture has none to load.
    if (kind <= 2)
        LoadColours(kind);
    WriteControls();
    UpdateControls();
    m_preview->update();
}

void CBackGroundFramePage::PickColour(int button)
{
    CColorButton *b = button == 1 ? m_c.button1 : m_c.button2;
    // Nothing changes without a palette or when the picker returns false.
    if (!m_context.palette || !PickButtonColor(*b, *m_context.palette, this, m_context.paletteRun))
        return;
    (button == 1 ? m_color1 : m_color2) = b->m_color;
    WriteControls();
    m_preview->update();
}

void CBackGroundFramePage::ChoosePicture()
{
    if (!m_context.choosePicture)
        return;
    // The frame takes pictures only, so a PDF is never asked for. With no item returned, the
    // picture already there stays.
    if (CLbImageItem *item = m_context.choosePicture(this, false)) {
        // The frame shares the item; our reference goes.
        m_bg->SetFrameImageItem(item);
        ReleaseItem(item);
    }
    m_preview->update();
}

// Shows a width in tenths on the slider and, if edit is set, in the field: 23 becomes "2.3".
// EditChanged passes false so that the text is not rewritten under the user's cursor.
void CBackGroundFramePage::ShowWidth(int width, bool edit)
{
    m_loading = true;
    m_slider->setValue(width);
    if (edit)
        m_edit->setText(QString::asprintf("%.1f", width * 0.1));
    m_loading = false;
}

void CBackGroundFramePage::MoveSlider(int width)
{
    // A slider position equal to the stored width needs no write and no repaint.
    if (width == m_bg->m_frame.Width())
        return;
    m_bg->m_frame.SetWidth(width);
    ShowWidth(width, true);
    m_preview->update();
}

void CBackGroundFramePage::EditChanged(const QString &text)
{
    // The record always gets a width in range while the text stays as typed: an empty field stores
    // 1, and "45" gives 450, stored as 300. OnKillActive catches the text that is still wrong.
    const int width = std::clamp(FrameWidthTenths(text).value_or(0), kMinWidth, kMaxWidth);
    if (width != m_bg->m_frame.Width()) {
        m_bg->m_frame.SetWidth(width);
        ShowWidth(width, false);
    }
    m_preview->update();
}

void CBackGroundFramePage::StepWidth(int delta)
{
    if (delta == 0)
        return;
    // Steps from the text, not the record: "2.3" goes up to "2.4", an unreadable field counts as 0
    // and becomes "0.1", and 30.0 stays where it is.
    const int width = std::clamp(FrameWidthTenths(m_edit->text()).value_or(0) + delta, kMinWidth, kMaxWidth);
    m_bg->m_frame.SetWidth(width);
    ShowWidth(width, true);
    m_preview->update();
}

bool CBackGroundFramePage::OnKillActive()
{
    // A picture is demanded only when the frame is on.
    if (m_on->isChecked() && m_nKind == 3 && !m_bg->GetFrameImageItem()) {
        messageBox(QStringLiteral("イラストを指定して下さい"), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    // Reads the text again because the record already holds a clamped width and would pass.
    // Unreadable text counts as 0 and is refused like any width below 0.1 mm. This check applies
    // whether or not the frame is on.
    const int tenths = FrameWidthTenths(m_edit->text()).value_or(0);
    if (tenths < kMinWidth || tenths > kMaxWidth) {
        messageBox(QStringLiteral("枠線の太さは 0.1 ～ 30.0 mmまでの間で指定して下さい"), MB_OK | MB_ICONEXCLAMATION,
                   this);
        // Back to the width, its text selected to be typed over.
        FocusFieldAtFault(m_edit);
        return false;
    }
    return true;
}
