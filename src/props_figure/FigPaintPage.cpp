/*
 * Runs the fill page, whose whole editable state sits in m_fill. Handlers write their choice
 * there; after a change of mode or gradient, PutControls brings the widgets back in line with it,
 * and the preview paints from the same state. Load touches no widget, so it belongs before
 * OnInitDialog, which fills the two lists and then shows the state. A gradient leaves the page as
 * a GRADPARAM copy from BuildGradient, goes through one of the seam callbacks and comes back by
 * TakeGradient. While PutControls runs, m_pushing keeps the list handlers from taking its updates
 * for user input.
 */
#include "props_figure/FigPaintPage.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "props_figure/FigFillState.h"
#include "props_figure/FigureAttributes.h"
#include "props_figure/FigurePageTools.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace figpage;

namespace {

// All bits are set. RGB leaves the top byte zero, so no colour made with it can equal this marker;
// white is 0x00FFFFFF.
constexpr COLORREF kUnknown = COLORREF(-1);

// The top byte is dropped, so kUnknown would come out as plain white. DrawFillPreview therefore
// tests the face, back and line colours before converting them.
QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Blends each channel linearly and rounds to the nearest step: t = 0 gives a, t = 1 gives b, and a
// channel going from 0 to 255 at one third gives 85. The channels are widened to int, so a falling
// one, with y below x, works too.
COLORREF Mix(COLORREF a, COLORREF b, double t)
{
    auto m = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return RGB(m(GetRValue(a), GetRValue(b)), m(GetGValue(a), GetGValue(b)), m(GetBValue(a), GetBValue(b)));
}

} // namespace

// The rectangle with the page's fill and the line page's outline.
static void DrawFillPreview(QPainter &p, const QRect &frame, const CFigPaintPage &g)
{
    // Modes are numbered as in the mode list: 0 solid, 1 transparent, 2 gradient, 3 hatch; a
    // negative one is undetermined. Whatever is undecided leaves the frame blank instead of
    // showing a guess. Transparent paints no face, so its colour may stay unknown.
    const int mode = g.m_fill.mode;
    if (mode < 0 || (mode != 1 && g.m_fill.face == kUnknown))
        return;
    if (mode == 3 && (g.m_fill.hatch < 0 || g.m_fill.back == kUnknown))
        return;
    const double angle = ToNumber(g.m_fill.angle);
    // For a gradient the angle text must hold a number from 0 to 360, and a negative inter means
    // that the stops between the ends are not known.
    if (mode == 2 && (g.m_fill.back == kUnknown || g.m_fill.inter < 0 || !HasNumber(g.m_fill.angle) || angle < 0 || angle > 360))
        return;
    // Line type 0 draws no outline, so an unknown line colour matters just for the other types.
    if (g.m_nLineType < 0 || (g.m_nLineType != 0 && g.m_lineColor == kUnknown))
        return;
    // A frame 120 wide loses 20 on either side, which leaves a box 80 wide.
    const QRect box = frame.adjusted(frame.width() / 6, frame.height() / 6, -frame.width() / 6,
                                     -frame.height() / 6);
    QBrush brush(Qt::NoBrush);
    if (mode == 0) {
        brush = QBrush(ToQColor(g.m_fill.face));
    } else if (mode == 3) {
        static const Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::BDiagPattern,
                                                  Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // Qt's hatch brushes paint just their lines and leave the gaps open. The face colour has
        // to go down first, and the back colour then draws the lines over it.
        p.fillRect(box, ToQColor(g.m_fill.face));
        // A hatch number above 5 falls back to the first style, which keeps the index inside the
        // table; negative ones have returned above.
        brush = QBrush(ToQColor(g.m_fill.back), kHatches[g.m_fill.hatch > 5 ? 0 : g.m_fill.hatch]);
    } else if (mode == 2) {
        const GRADPARAM grad = g.BuildGradient();
        // The sign is turned because y grows downwards on screen. At 90 degrees d becomes (0,
        // -height / 2), so the gradient starts at the bottom edge and ends at the top.
        const double rad = -angle * 3.141592653589793 / 180.0;
        const QPointF c = QRectF(box).center();
        const QPointF d(std::cos(rad) * box.width() / 2, std::sin(rad) * box.height() / 2);
        QLinearGradient lg(c - d, c + d);
        // Positions are percentages, while setColorAt accepts 0 to 1 and ignores anything outside,
        // hence the clamp. The second loop limit keeps a large colour count within kGradMaxStops.
        for (int i = 0; i < grad.nColorCount && i < kGradMaxStops; ++i)
            lg.setColorAt(std::clamp(grad.nPositions[i], 0, 100) / 100.0, ToQColor(grad.crColors[i]));
        brush = QBrush(lg);
    }
    p.setBrush(brush);
    static const Qt::PenStyle kStyles[] = {Qt::NoPen,      Qt::SolidLine,   Qt::DotLine,
                                           Qt::DashLine,   Qt::DashDotLine, Qt::DashDotDotLine};
    // Types outside 1 to 5 are drawn without an outline, which also protects the lookup in
    // kStyles.
    const int type = g.m_nLineType >= 1 && g.m_nLineType <= 5 ? g.m_nLineType : 0;
    if (type == 0) {
        p.setPen(Qt::NoPen);
    } else {
        QPen pen(ToQColor(g.m_lineColor));
        pen.setStyle(kStyles[type]);
        // The width is cut to a whole number and then divided by 3: "6.0" gives 2, while "1.0"
        // gives 0, which Qt still draws as a line one pixel wide.
        pen.setWidth(int(ToNumber(g.m_strLineWidth)) / 3);
        p.setPen(pen);
    }
    p.drawRect(box);
}

CFigPaintPage::CFigPaintPage(PaletteColors &palette, FigGradientSeam seam, QWidget *parent)
    : ui::PropertyPage(QStringLiteral("塗りつぶし"), parent), m_palette(palette), m_seam(std::move(seam))
{
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    auto *modeLabel = Label(this, "種類(&M)");
    m_mode = new QComboBox(this);
    ui::SetControlId(m_mode, 1045);
    modeLabel->setBuddy(m_mode);
    grid->addWidget(modeLabel, 0, 0);
    grid->addWidget(m_mode, 0, 1);
    m_faceLabel = Label(this, "背景色", 1578);
    m_faceButton = new CColorButton(this);
    ui::SetControlId(m_faceButton, 1598);
    m_faceLabel->setBuddy(m_faceButton);
    grid->addWidget(m_faceLabel, 1, 0);
    grid->addWidget(m_faceButton, 1, 1);
    m_patternLabel = Label(this, "パターン", 1043);
    m_pattern = new CFillModeComboBox(this);
    ui::SetControlId(m_pattern, 1044);
    m_pattern->setMinimumWidth(100);
    m_patternLabel->setBuddy(m_pattern);
    grid->addWidget(m_patternLabel, 2, 0);
    grid->addWidget(m_pattern, 2, 1);
    m_backLabel = Label(this, "ﾊﾟﾀｰﾝ色", 1035);
    m_backButton = new CColorButton(this);
    ui::SetControlId(m_backButton, 1042);
    m_backLabel->setBuddy(m_backButton);
    grid->addWidget(m_backLabel, 3, 0);
    grid->addWidget(m_backButton, 3, 1);
    m_preview = new PreviewFrame(1406, [this](QPainter &p, const QRect &inner) { DrawFillPreview(p, inner, *this); }, this);
    m_preview->setMinimumSize(120, 80);
    grid->addWidget(m_preview, 0, 2, 4, 1);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    m_gradGroup = new QGroupBox(QStringLiteral("グラデーション"), this);
    ui::SetControlId(m_gradGroup, 1843);
    auto *gl = new QVBoxLayout(m_gradGroup);
    auto *anchor = new QWidget(m_gradGroup);
    // PutControls finds this empty widget by its id and puts the panel into its layout, so the
    // number has to be the same in both places.
    ui::SetControlId(anchor, 1648);
    auto *anchorLayout = new QVBoxLayout(anchor);
    anchorLayout->setContentsMargins(0, 0, 0, 0);
    gl->addWidget(anchor);
    auto *buttons = new QHBoxLayout;
    m_detail = new QPushButton(QStringLiteral("詳細設定(&S)"), m_gradGroup);
    ui::SetControlId(m_detail, 1176);
    m_register = new QPushButton(QStringLiteral("登録(&R)"), m_gradGroup);
    ui::SetControlId(m_register, 1658);
    m_load = new QPushButton(QStringLiteral("読み込み(&L)"), m_gradGroup);
    ui::SetControlId(m_load, 1659);
    buttons->addWidget(m_detail);
    buttons->addStretch(1);
    buttons->addWidget(m_register);
    buttons->addWidget(m_load);
    gl->addLayout(buttons);
    layout->addWidget(m_gradGroup);
    layout->addStretch(1);

    // PutControls sets the list's index itself, which also sends this signal. Without the test,
    // SetMode would run again in the middle of the refresh.
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_pushing)
            SetMode(index);
    });
    connect(m_pattern, &QComboBox::currentIndexChanged, this, [this] {
        if (m_pushing)
            return;
        const int v = m_pattern->CurrentValue();
        // The low 16 bits of the item's value are the hatch number; a negative value is stored as
        // -1, undetermined.
        m_fill.hatch = v < 0 ? -1 : (v & 0xFFFF);
        m_preview->update();
    });
    connect(m_faceButton, &QPushButton::clicked, this, [this] { PickColor(m_faceButton, m_fill.face); });
    connect(m_backButton, &QPushButton::clicked, this, [this] { PickColor(m_backButton, m_fill.back); });
    connect(m_detail, &QPushButton::clicked, this, [this] {
        if (!m_seam.editDetail)
            return;
        // The editor works on a copy, so m_fill stays as it was unless the callback returns true.
        GRADPARAM grad = BuildGradient();
        if (m_seam.editDetail(this, grad))
            TakeGradient(grad);
    });
    connect(m_register, &QPushButton::clicked, this, [this] { RegisterGradient(); });
    connect(m_load, &QPushButton::clicked, this, [this] {
        GRADPARAM grad = BuildGradient();
        if (m_seam.loadGradient && m_seam.loadGradient(this, grad))
            TakeGradient(grad);
        // The library is asked again because the callback may have changed it. Without a
        // libraryHasGradients callback it counts as filled, and the button depends on loadGradient
        // alone.
        m_load->setEnabled(m_seam.loadGradient && (!m_seam.libraryHasGradients || m_seam.libraryHasGradients()));
    });
}

void CFigPaintPage::Load(const FigureValues &v, const FigAttrMask &mask)
{
    m_fill.Load(v.fill, mask.fill, mask.fillModes);
}

bool CFigPaintPage::IsPattern() const
{
    return m_fill.IsPattern();
}

bool CFigPaintPage::IsGradient() const
{
    return m_fill.IsGradient();
}

void CFigPaintPage::Save(FigureValues &v, FigAttrMask &mask) const
{
    m_fill.Save(v.fill, mask.fill, false);
}

GRADPARAM CFigPaintPage::BuildGradient() const
{
    return m_fill.BuildGradient();
}

// Takes over a gradient from the detail dialog, the library or the panel. A negative shape, angle
// or offset counts as not given and leaves the page's own value in place. Fractions are cut, so an
// angle of 45.7 is kept as "45".
void CFigPaintPage::TakeGradient(const GRADPARAM &g)
{
    if (g.nShape >= 0)
        m_fill.gradType = g.nShape;
    if (g.dAngle >= 0)
        m_fill.angle = QString::asprintf("%d", int(g.dAngle));
    if (g.ptOffset.x >= 0)
        m_fill.offsetX = QString::asprintf("%d", int(g.ptOffset.x));
    if (g.ptOffset.y >= 0)
        m_fill.offsetY = QString::asprintf("%d", int(g.ptOffset.y));
    // These five are stored as they come, without the test for negative values used above.
    m_fill.trailing[0] = g.wFlags;
    m_fill.trailing[1] = g.wParam1;
    m_fill.trailing[2] = g.wParam2;
    m_fill.trailing[3] = g.wReserved1;
    m_fill.trailing[4] = g.wReserved2;
    const int n = std::min(g.nColorCount, kGradMaxStops);
    // Fewer than two stops cannot supply both end colours, so the colours on the page then stay.
    // With four stops, stop 0 becomes the face, stop 3 the back, and stops 1 and 2 the two
    // intermediate ones. The positions of the end stops are not read, and intermediate stops
    // beyond kMaxInter are dropped.
    if (n >= 2) {
        m_fill.face = g.crColors[0];
        m_fill.back = g.crColors[n - 1];
        m_fill.inter = std::min(n - 2, FigFillState::kMaxInter);
        for (int i = 0; i < m_fill.inter; ++i) {
            m_fill.interPos[i] = g.nPositions[i + 1];
            m_fill.interColor[i] = g.crColors[i + 1];
        }
    }
    // Before initialization the state alone changes; OnInitDialog shows it later.
    if (IsInitialized())
        PutControls();
}

// An inter of 0 passes, since a gradient of just two end colours is complete; -1 is what marks the
// stops as undetermined.
bool CFigPaintPage::GradientComplete() const
{
    return m_fill.mode == 2 && m_fill.gradType >= 0 && !m_fill.angle.isEmpty() && !m_fill.offsetX.isEmpty() &&
           !m_fill.offsetY.isEmpty() && m_fill.inter >= 0;
}

void CFigPaintPage::RegisterGradient()
{
    if (!GradientComplete()) {
        messageBox(QStringLiteral("確定していないデータがあるため、登録できませんでした。"), MB_OK | MB_ICONEXCLAMATION,
                   this);
        return;
    }
    GRADPARAM g = BuildGradient();
    g.nBitmapSize = 512;
    if (m_seam.registerGradient)
        m_seam.registerGradient(this, g);
    // The gradient just handed over may be the library's first, so the load button is worked out
    // again.
    m_load->setEnabled(m_seam.loadGradient && (!m_seam.libraryHasGradients || m_seam.libraryHasGradients()));
}

// These three values feed the preview alone; Save writes nothing but m_fill.
void CFigPaintPage::SetPreviewLine(int type, const QString &width, COLORREF color)
{
    m_nLineType = type;
    m_strLineWidth = width;
    m_lineColor = color;
    if (m_preview)
        m_preview->update();
}

bool CFigPaintPage::OnInitDialog()
{
    {
        // Adding the first item to an empty combo box makes it current and sends
        // currentIndexChanged. Unblocked, that would call SetMode(0) and replace the loaded mode,
        // and the hatch list would likewise reset the hatch to 0.
        const QSignalBlocker block(m_mode);
        const QSignalBlocker blockPattern(m_pattern);
        m_mode->clear();
        // The position in this list is the mode number that SetMode stores and DrawFillPreview
        // tests, so the order must not change on its own.
        for (const char *name : {"単色", "透明", "グラデーション", "パターン"})
            m_mode->addItem(QString::fromUtf8(name));
        m_pattern->clear();
        for (int h = 0; h <= 5; ++h)
            m_pattern->AddValue(CFillModeComboBox::Value(2, h));
    }
    PutControls();
    return true;
}

void CFigPaintPage::SetMode(int index)
{
    m_fill.mode = index;
    // A gradient made from two known colours starts with two stops between.
    if (index == 2 && m_fill.inter < 0 && m_fill.face != kUnknown && m_fill.back != kUnknown) {
        // From black to white the two stops become grey 85 at 33 % and grey 170 at 67 %, close to
        // the plain two-colour blend, so the look hardly changes. Since this runs just while inter
        // is negative, stops that already exist survive a change of mode and back.
        m_fill.inter = 2;
        m_fill.interPos[0] = 33;
        m_fill.interPos[1] = 67;
        m_fill.interColor[0] = Mix(m_fill.face, m_fill.back, 1.0 / 3);
        m_fill.interColor[1] = Mix(m_fill.face, m_fill.back, 2.0 / 3);
        // Defaults go into empty fields alone; an angle, offset or type that is already known is
        // kept.
        if (m_fill.angle.isEmpty())
            m_fill.angle = QStringLiteral("0");
        if (m_fill.offsetX.isEmpty())
            m_fill.offsetX = QStringLiteral("0");
        if (m_fill.offsetY.isEmpty())
            m_fill.offsetY = QStringLiteral("0");
        if (m_fill.gradType < 0)
            m_fill.gradType = 0;
    }
    // The list is empty until OnInitDialog has filled it, and until then there is nothing to
    // refresh.
    if (m_mode->count())
        PutControls();
}

// The reference points at a colour inside m_fill, so the pick lands straight in the state. When
// PickButtonColor returns false the state is left alone.
void CFigPaintPage::PickColor(CColorButton *button, COLORREF &colour)
{
    if (!PickButtonColor(*button, m_palette, this, m_runPalette))
        return;
    colour = button->m_color;
    m_preview->update();
}

void CFigPaintPage::ShowForMode()
{
    // All rows start hidden and each mode turns on what it needs; transparent, mode 1, falls to
    // the default and shows none.
    bool face = false, pattern = false, back = false, grad = false;
    const char *faceText = "塗り色";
    const char *backText = "ﾊﾟﾀｰﾝ色";
    switch (m_fill.mode) {
    case 0: face = true; break;
    case 2: grad = true; break;
    case 3: face = pattern = back = true; break;
    case -1: {
        // With the mode undetermined, the bits of fillModes say which kinds to offer: 1 solid, 2
        // hatch, 4 gradient. A value of 5 shows the face colour and the gradient group but no
        // hatch list, and the face label then names both uses.
        const bool hatch = m_fill.fillModes & 2, solid = m_fill.fillModes & 1, gradient = m_fill.fillModes & 4;
        pattern = hatch;
        face = solid || hatch;
        faceText = gradient ? "面,開始色(&C)" : "塗り色(&C)";
        back = hatch;
        backText = gradient ? "ﾊﾟﾀｰﾝ,終了色(&P)" : "ﾊﾟﾀｰﾝ色(&C)";
        grad = gradient;
        break;
    }
    default: break;
    }
    // Without the stop editor a gradient's two end colours stay editable
    // here.
    if (grad && !m_gradPanel) {
        face = back = true;
        // In the undetermined case the labels chosen above stay, because they already name the
        // gradient's end colours beside the other use.
        if (m_fill.mode == 2) {
            faceText = "開始色(&C)";
            backText = "終了色(&P)";
        }
    }
    m_faceLabel->setText(QString::fromUtf8(faceText));
    m_backLabel->setText(QString::fromUtf8(backText));
    m_faceLabel->setVisible(face);
    m_faceButton->setVisible(face);
    m_patternLabel->setVisible(pattern);
    m_pattern->setVisible(pattern);
    m_backLabel->setVisible(back);
    m_backButton->setVisible(back);
    m_gradGroup->setVisible(grad);
    m_detail->setEnabled(bool(m_seam.editDetail));
    m_load->setEnabled(m_seam.loadGradient && (!m_seam.libraryHasGradients || m_seam.libraryHasGradients()));
    // A panel brings its own detail and library buttons.
    for (QWidget *b : {static_cast<QWidget *>(m_detail), static_cast<QWidget *>(m_register),
                       static_cast<QWidget *>(m_load)})
        b->setVisible(!m_gradPanel);
}

void CFigPaintPage::PutControls()
{
    m_pushing = true;
    // The panel is made once, the first time a gradient has to be shown; if makePanel returns
    // null, the next refresh tries again. This must come before ShowForMode, which decides by
    // m_gradPanel whether the end colours and the page's own buttons appear.
    if (m_seam.makePanel && !m_gradPanel && IsGradient()) {
        QWidget *anchor = ui::FindControl(this, 1648);
        m_gradPanel = m_seam.makePanel(anchor, [this] { return BuildGradient(); },
                                       [this](const GRADPARAM &g) { TakeGradient(g); });
        if (m_gradPanel)
            anchor->layout()->addWidget(m_gradPanel);
    }
    // An undetermined mode of -1 leaves the list with no entry selected.
    m_mode->setCurrentIndex(m_fill.mode);
    m_pattern->SelectValue(m_fill.hatch < 0 ? -1 : CFillModeComboBox::Value(2, m_fill.hatch));
    m_faceButton->SetColor(m_fill.face == kUnknown ? CColorButton::kNoColor : m_fill.face);
    m_backButton->SetColor(m_fill.back == kUnknown ? CColorButton::kNoColor : m_fill.back);
    ShowForMode();
    m_pushing = false;
    m_preview->update();
}
