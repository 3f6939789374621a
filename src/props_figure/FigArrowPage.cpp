/*
 * Edits a figure's arrow heads: their position, shape, angle and length. Load copies the marked
 * attributes into the page's members, PutControls shows them, TakeControls reads the controls
 * back, and Save writes the members out with a fresh mask. The preview paints from the members
 * too, so they must be taken from the controls before it is updated. An index of -1 means that no
 * choice is made, and Save leaves that attribute unmarked. The m_pushing flag keeps the page's own
 * changes to the controls from being read back as user input.
 */
#include "props_figure/FigArrowPage.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "props_figure/FigureAttributes.h"
#include "props_figure/FigurePageTools.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace figpage;

namespace {

// Indexed by angle modes 0 to 3; mode 4 takes the angle from the edit field.
constexpr int kPresetAngles[] = {15, 30, 45, 60};

// The angle and the length are whole numbers: a fraction is refused as the
// number it is, never cut to its whole part.
bool WholeIn(const QString &text, int lo, int hi)
{
    return WholeNumberIn(text, lo, hi).has_value();
}
// Unreadable text counts as 0, so callers that need a valid number test the range first.
int Whole(const QString &text)
{
    return ReadInteger(text).value_or(0);
}

// The line with the page's heads, each tip at the frame's edge.
void DrawArrowPreview(QPainter &p, const QRect &frame, const CFigArrowPage &g)
{
    // Without a chosen position there is nothing definite to draw, so the preview stays blank.
    if (g.m_nPos < 0)
        return;
    const bool heads = g.m_nPos != 0;
    if (heads) {
        if (g.m_nShape < 0 || g.m_nAngleMode < 0 || g.m_nLengthMode < 0)
            return;
        // A number still being typed can be out of range; the preview is then blank until it is
        // valid again.
        if (g.m_nAngleMode == 4 && !WholeIn(g.m_strAngle, 1, 80))
            return;
        if (g.m_nLengthMode == 3 && !WholeIn(g.m_strLength, 0, 80))
            return;
    }
    // For a line without heads the checks above are skipped and a mode may still be -1, so the
    // index is clamped to stay inside the table.
    const double angle = g.m_nAngleMode == 4 ? Whole(g.m_strAngle) : kPresetAngles[std::clamp(g.m_nAngleMode, 0, 3)];
    const double base = 5; // the pen width of 1, raised to at least 5
    // Length modes 0, 1 and 2 give 5, 10 and 15.
    const double length = g.m_nLengthMode == 3 ? Whole(g.m_strLength) : base * (std::clamp(g.m_nLengthMode, 0, 2) + 1);
    const double y = frame.top() + frame.height() / 2.0;
    double x0 = frame.left(), x1 = frame.right();
    const bool atStart = heads && (g.m_nPos == 1 || g.m_nPos == 3);
    const bool atEnd = heads && (g.m_nPos == 2 || g.m_nPos == 3);
    // Shortens the line so that it does not show beyond the head. For a round head of length 10 it
    // stops 6 pixels in, just past the centre of the dot.
    const double pull = g.m_nShape == 3 ? 1 + std::ceil(length / 2) : 0.5;
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(atStart ? x0 + pull : x0, y), QPointF(atEnd ? x1 - pull : x1, y));
    // The tip lies on the frame's edge and dir points from it into the line: 1 at the start, -1 at
    // the end. With 30° and length 10 the two barbs lie about 8.7 along the line and 5 above and
    // below it.
    auto head = [&](double tip, int dir) {
        const double rad = angle * 3.141592653589793 / 180;
        const QPointF t(tip, y);
        const QPointF a(tip + dir * length * std::cos(rad), y - length * std::sin(rad));
        const QPointF b(tip + dir * length * std::cos(rad), y + length * std::sin(rad));
        switch (g.m_nShape) {
        case 0:
            p.drawLine(t, a);
            p.drawLine(t, b);
            break;
        case 1:
        case 2: {
            QPainterPath path(t);
            path.lineTo(a);
            // An extra point on the axis at 0.6 of the length. At 30° the barbs lie at about 0.87,
            // so it cuts a notch into the back of the head.
            if (g.m_nShape == 2)
                path.lineTo(tip + dir * length * 0.6, y);
            path.lineTo(b);
            path.closeSubpath();
            p.fillPath(path, Qt::black);
            break;
        }
        default:
            p.setBrush(Qt::black);
            p.drawEllipse(QPointF(tip + dir * length / 2, y), length / 2, length / 2);
            break;
        }
    };
    if (atStart)
        head(x0, 1);
    if (atEnd)
        head(x1, -1);
}

} // namespace

// Builds the controls but leaves the lists empty; OnInitDialog fills them. Until then TakeControls
// does nothing, so values loaded earlier survive.
CFigArrowPage::CFigArrowPage(QWidget *parent) : ui::PropertyPage(QStringLiteral("矢印"), parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    auto combo = [this](unsigned id) {
        auto *c = new QComboBox(this);
        ui::SetControlId(c, id);
        c->setMinimumWidth(110);
        return c;
    };
    m_shape = new CArrowShapeComboBox(this);
    ui::SetControlId(m_shape, 1028);
    m_shape->setMinimumWidth(110);
    m_position = combo(1027);
    m_angleMode = combo(1021);
    m_lengthMode = combo(1024);
    m_angle = NumberEdit(this, 1022, 48);
    m_length = NumberEdit(this, 1025, 48);
    m_angleSpin = IntegerArrows(this, 1023, m_angle, 1, 80);
    m_lengthSpin = IntegerArrows(this, 1026, m_length, 0, 80);
    grid->addWidget(Label(this, "種類(&T)", 0, m_shape), 0, 0);
    grid->addWidget(m_shape, 0, 1);
    grid->addWidget(Label(this, "位置(&P)", 0, m_position), 1, 0);
    grid->addWidget(m_position, 1, 1);
    grid->addWidget(Label(this, "角度(&G)", 0, m_angleMode), 2, 0);
    grid->addWidget(m_angleMode, 2, 1);
    grid->addWidget(m_angle, 2, 2);
    grid->addWidget(m_angleSpin, 2, 3);
    grid->addWidget(Label(this, "度"), 2, 4);
    grid->addWidget(Label(this, "長さ(&L)", 0, m_lengthMode), 3, 0);
    grid->addWidget(m_lengthMode, 3, 1);
    grid->addWidget(m_length, 3, 2);
    grid->addWidget(m_lengthSpin, 3, 3);
    grid->addWidget(Label(this, "ﾎﾟｲﾝﾄ"), 3, 4);
    grid->setColumnStretch(5, 1);
    layout->addLayout(grid);
    m_preview = new PreviewFrame(1406, [this](QPainter &p, const QRect &inner) { DrawArrowPreview(p, inner, *this); }, this);
    m_preview->setMinimumSize(160, 48);
    layout->addWidget(m_preview);
    layout->addStretch(1);

    // A new choice can switch the fields for free values on or off, hence UpdateEnabled here.
    // Typing in those fields, handled below, changes only values.
    for (QComboBox *c : {static_cast<QComboBox *>(m_shape), m_position, m_angleMode, m_lengthMode})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (m_pushing)
                return;
            TakeControls();
            UpdateEnabled();
            m_preview->update();
        });
    for (QLineEdit *e : {m_angle, m_length})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (m_pushing)
                return;
            TakeControls();
            m_preview->update();
        });
}

// An attribute whose mask is clear leaves its member as it was. The controls are not touched here;
// OnInitDialog shows the values through PutControls.
void CFigArrowPage::Load(const FigureValues &v, const FigAttrMask &mask)
{
    if (mask.arrowPos)
        m_nPos = std::clamp(v.arrow.nEnds, 0, 3);
    if (mask.arrowShape)
        m_nShape = v.arrow.nShape;
    if (mask.arrowAngleMode)
        m_nAngleMode = v.arrow.nAngleIndex;
    if (mask.arrowAngle)
        m_strAngle = QString::asprintf("%d", v.arrow.nAngle);
    if (mask.arrowLengthMode)
        m_nLengthMode = v.arrow.nLengthMode;
    // The edit takes whole numbers, so a fraction is cut off: 12.7 shows as 12.
    if (mask.arrowLength)
        m_strLength = QString::asprintf("%d", int(v.arrow.dLength));
}

// Reads the controls first if the page has been initialized, then tests the free values. The first
// one refused gets a message and the focus, and the result is false.
bool CFigArrowPage::Check()
{
    if (IsInitialized())
        TakeControls();
    // Without heads the angle and length are not saved, so leftover text in them must not block
    // the user.
    if (m_nPos == 0)
        return true;
    auto refuse = [this](const char *text, QLineEdit *focus) {
        messageBox(NumberRefusalMessage(focus->text(), QString::fromUtf8(text)), MB_OK | MB_ICONEXCLAMATION, this);
        BringToFront(this);
        FocusFieldAtFault(focus);
        return false;
    };
    // The text is also tested when no mode is chosen. An empty field passes only if
    // LeftEmptyAsGiven accepts it.
    if ((m_nAngleMode == 4 || m_nAngleMode == -1) && !(m_strAngle.isEmpty() && LeftEmptyAsGiven(m_angle)) && !WholeIn(m_strAngle, 1, 80))
        return refuse("角度は 1 ～ 80°の範囲で指定してください。", m_angle);
    if ((m_nLengthMode == 3 || m_nLengthMode == -1) && !(m_strLength.isEmpty() && LeftEmptyAsGiven(m_length)) && !WholeIn(m_strLength, 0, 80))
        return refuse("長さは 0～80ﾎﾟｲﾝﾄ の範囲で指定してください。", m_length);
    return true;
}

// Relies on Check having passed, because the numbers are converted here without a range test. The
// mask is rebuilt from zero, so marks from an earlier load do not carry over.
void CFigArrowPage::Save(FigureValues &v, FigAttrMask &mask) const
{
    mask.arrowPos = mask.arrowShape = mask.arrowAngleMode = mask.arrowAngle = mask.arrowLengthMode =
        mask.arrowLength = 0;
    ARROWPARAM &a = v.arrow;
    if (m_nPos != -1) {
        mask.arrowPos = 1;
        a.nEnds = m_nPos;
    }
    // Position "なし" stores only itself; the other attributes stay unmarked.
    if (m_nPos == 0)
        return;
    if (m_nShape != -1) {
        mask.arrowShape = 1;
        a.nShape = m_nShape;
    }
    if (m_nAngleMode != -1) {
        int mode = m_nAngleMode;
        mask.arrowAngleMode = 1;
        if (mode == 4 && !m_strAngle.isEmpty()) {
            // A typed preset angle is stored as that preset.
            const int typed = Whole(m_strAngle);
            for (int i = 0; i < 4; ++i)
                if (typed == kPresetAngles[i])
                    mode = i;
        } else if (mode == 4) {
            // A free angle left empty gives no value to store, so the mode loses its mark as well.
            mask.arrowAngleMode = 0;
        }
        a.nAngleIndex = mode;
        // Tests the mode after the conversion above: a typed 45 has become mode 2 and takes its
        // angle from the table, while a typed 50 stays mode 4 and is stored as 50.
        if (mode == 4 && !m_strAngle.isEmpty()) {
            mask.arrowAngle = 1;
            a.nAngle = Whole(m_strAngle);
        } else if (mode >= 0 && mode <= 3) {
            mask.arrowAngle = 1;
            a.nAngle = kPresetAngles[mode];
        }
    }
    if (m_nLengthMode != -1) {
        mask.arrowLengthMode = 1;
        a.nLengthMode = m_nLengthMode;
        // Only a free length is stored as a number. The presets mark just the mode, unlike the
        // angle presets, which store their degrees too.
        if (m_nLengthMode == 3 && !m_strLength.isEmpty()) {
            mask.arrowLength = 1;
            a.dLength = double(Whole(m_strLength));
        }
    }
}

bool CFigArrowPage::OnInitDialog()
{
    // Filling a combo box changes its current index and so emits signals. Without the flag,
    // TakeControls would overwrite the loaded values with half-filled lists.
    m_pushing = true;
    m_shape->clear();
    for (int s = 0; s <= 3; ++s)
        m_shape->AddValue(s);
    m_position->clear();
    // The order of the entries is the stored code: 0 none, 1 start, 2 end, 3 both. The angle and
    // length lists below depend on their order in the same way.
    for (const char *t : {"なし", "始点", "終点", "両端"})
        m_position->addItem(QString::fromUtf8(t));
    m_angleMode->clear();
    for (const char *t : {"15°", "30°", "45°", "60°", "任意"})
        m_angleMode->addItem(QString::fromUtf8(t));
    m_lengthMode->clear();
    for (const char *t : {"短め", "標準", "長め", "任意"})
        m_lengthMode->addItem(QString::fromUtf8(t));
    m_pushing = false;
    PutControls();
    return true;
}

// Takes the values before onLeave runs, so that the callback finds them current. Ranges are not
// tested here; that is left to Check.
bool CFigArrowPage::OnKillActive()
{
    TakeControls();
    if (onLeave)
        onLeave();
    return true;
}

void CFigArrowPage::TakeControls()
{
    // An empty position list means that OnInitDialog has not run yet; reading now would replace
    // the loaded values with -1.
    if (m_pushing || !m_position->count())
        return;
    m_nShape = m_shape->CurrentValue();
    m_nPos = m_position->currentIndex();
    m_nAngleMode = m_angleMode->currentIndex();
    m_nLengthMode = m_lengthMode->currentIndex();
    m_strAngle = m_angle->text();
    m_strLength = m_length->text();
}

void CFigArrowPage::PutControls()
{
    // Without the flag, the first control set would trigger TakeControls, which would read the old
    // contents of the others over the members still to be shown.
    m_pushing = true;
    m_shape->SelectValue(m_nShape);
    m_position->setCurrentIndex(m_nPos);
    m_angleMode->setCurrentIndex(m_nAngleMode);
    m_lengthMode->setCurrentIndex(m_nLengthMode);
    PutText(m_angle, m_strAngle);
    PutText(m_length, m_strLength);
    m_pushing = false;
    // The signal handlers were held off above, so enabling and preview are brought up to date
    // here.
    UpdateEnabled();
    m_preview->update();
}

void CFigArrowPage::UpdateEnabled()
{
    // An undecided position of -1 counts as having heads, so the other attributes can still be
    // edited.
    const bool heads = m_nPos != 0;
    m_shape->setEnabled(heads);
    m_angleMode->setEnabled(heads);
    m_lengthMode->setEnabled(heads);
    m_angle->setEnabled(heads && m_nAngleMode > 3);
    m_angleSpin->setEnabled(heads && m_nAngleMode > 3);
    m_length->setEnabled(heads && m_nLengthMode > 2);
    m_lengthSpin->setEnabled(heads && m_nLengthMode > 2);
}
