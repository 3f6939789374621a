/*
 * Edits the parameters of several figure kinds: corner rounding, the vertices of a regular polygon
 * or star, the fan kind, and whether open curves are closed. Load fills the members and keeps the
 * union of the selected kinds, which decides what is enabled, checked and saved. TakeControls
 * brings the widgets' values into the members and PutControls goes the other way; the previews
 * paint from the members, so a handler takes the controls before it asks for a repaint. Check has
 * to pass before Save, because Save turns a text it cannot read into 0.
 */
#include "props_figure/FigShapePage.h"

#include "foundation/widgets/NumberSpinBox.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "props_figure/FigureAttributes.h"
#include "props_figure/FigurePageTools.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace figpage;

namespace {

// The drawing area of a shape preview: the inner rectangle less a fifth
// of its size on each side.
QRect PreviewArea(const QRect &inner)
{
    return inner.adjusted(inner.width() / 5, inner.height() / 5, -inner.width() / 5, -inner.height() / 5);
}

// Every field of this page holds a whole number: a fraction is refused as
// the number it is, never cut to its whole part ("6.7" is no hexagon).
bool WholeIn(const QString &text, int lo, int hi)
{
    return WholeNumberIn(text, lo, hi).has_value();
}
// Unreadable text gives 0, which cannot be told from a typed 0. Callers that care test the text
// with WholeIn first.
int Whole(const QString &text)
{
    return ReadInteger(text).value_or(0);
}

} // namespace

// Returns the corners clockwise from the top, on an ellipse that fills the area. A star has twice
// as many points, the odd ones drawn in by ratio percent: count 5 with ratio 50 gives 10 points,
// 36 degrees apart, with every second one at half radius. A count outside 3 to 60 returns an empty
// list, and without star the ratio has no effect.
std::vector<QPoint> PolygonPreviewPoints(const QRect &area, int count, bool star, int ratio)
{
    std::vector<QPoint> pts;
    if (count < 3 || count > 60)
        return pts;
    const int n = star ? 2 * count : count;
    // The centre is computed in floating point because QRect::center rounds to whole pixels.
    const double cx = area.left() + area.width() / 2.0, cy = area.top() + area.height() / 2.0;
    const double rx = area.width() / 2.0, ry = area.height() / 2.0;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * 3.141592653589793 * i / n;
        const double k = star && (i % 2) ? ratio / 100.0 : 1.0;
        // Sine for x and minus cosine for y put point 0 at the top, as y grows downwards. A count
        // of 4 gives top, right, bottom and left.
        pts.emplace_back(int(cx + std::sin(t) * rx * k), int(cy - std::cos(t) * ry * k));
    }
    return pts;
}

CFigShapePage::CFigShapePage(QWidget *parent) : ui::PropertyPage(QStringLiteral("形状"), parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *roundGroup = new QGroupBox(QStringLiteral("角丸正方形／角丸長方形"), this);
    auto *rg = new QGridLayout(roundGroup);
    rg->addWidget(Label(roundGroup, "丸み比率"), 0, 0, 1, 4);
    m_roundX = NumberEdit(roundGroup, 1395, 48);
    m_roundY = NumberEdit(roundGroup, 1397, 48);
    m_roundXSpin = IntegerArrows(roundGroup, 1396, m_roundX, 0, 100);
    m_roundYSpin = IntegerArrows(roundGroup, 1398, m_roundY, 0, 100);
    rg->addWidget(Label(roundGroup, "水平(&H)", 0, m_roundX), 1, 0);
    rg->addWidget(m_roundX, 1, 1);
    rg->addWidget(m_roundXSpin, 1, 2);
    rg->addWidget(Label(roundGroup, "%"), 1, 3);
    rg->addWidget(Label(roundGroup, "垂直(&V)", 0, m_roundY), 2, 0);
    rg->addWidget(m_roundY, 2, 1);
    rg->addWidget(m_roundYSpin, 2, 2);
    rg->addWidget(Label(roundGroup, "%"), 2, 3);
    m_roundPreview = new PreviewFrame(1407, [this](QPainter &p, const QRect &inner) {
        const QRect a = PreviewArea(inner);
        // While a field is empty or out of range the frame stays blank.
        if (!WholeIn(m_strRoundX, 0, 100) || !WholeIn(m_strRoundY, 0, 100))
            return;
        // The percentage is of the whole side, and half of it is the corner radius. On an area 40
        // wide, 50 % gives w = 20 and a radius of 10; 100 % on both axes rounds the rectangle into
        // an ellipse.
        const int w = a.width() * Whole(m_strRoundX) / 100;
        const int h = a.height() * Whole(m_strRoundY) / 100;
        p.drawRoundedRect(a, w / 2.0, h / 2.0);
    }, roundGroup);
    m_roundPreview->setFixedSize(72, 72);
    rg->addWidget(m_roundPreview, 0, 4, 3, 1);
    rg->setColumnStretch(5, 1);
    layout->addWidget(roundGroup);

    auto *polyGroup = new QGroupBox(QStringLiteral("正多角形"), this);
    auto *pg = new QGridLayout(polyGroup);
    m_polygon = new QRadioButton(QStringLiteral("多角形"), polyGroup);
    pg->addWidget(Label(polyGroup, "形状(&S)", 0, m_polygon), 0, 0);
    m_star = new QRadioButton(QStringLiteral("星形"), polyGroup);
    ui::SetControlId(m_polygon, 1391);
    ui::SetControlId(m_star, 1530);
    pg->addWidget(m_polygon, 0, 1);
    pg->addWidget(m_star, 0, 2);
    m_count = NumberEdit(polyGroup, 1358, 48);
    m_ratio = NumberEdit(polyGroup, 1531, 48);
    m_countSpin = IntegerArrows(polyGroup, 1513, m_count, 3, 60);
    m_ratioSpin = IntegerArrows(polyGroup, 1520, m_ratio, 0, 100);
    pg->addWidget(Label(polyGroup, "角数(&K)", 0, m_count), 1, 0);
    pg->addWidget(m_count, 1, 1);
    pg->addWidget(m_countSpin, 1, 2);
    pg->addWidget(Label(polyGroup, "比率(&R)", 0, m_ratio), 2, 0);
    pg->addWidget(m_ratio, 2, 1);
    pg->addWidget(m_ratioSpin, 2, 2);
    pg->addWidget(Label(polyGroup, "%"), 2, 3);
    m_polygonPreview = new PreviewFrame(1408, [this](QPainter &p, const QRect &inner) {
        const QRect a = PreviewArea(inner);
        // A negative form means that neither polygon nor star is settled, so there is nothing
        // definite to draw.
        if (m_nForm < 0 || !WholeIn(m_strCount, 3, 60))
            return;
        // The ratio shapes just the star, so a bad ratio does not blank the preview of a plain
        // polygon.
        if (m_nForm == 1 && !WholeIn(m_strRatio, 0, 100))
            return;
        const auto pts = PolygonPreviewPoints(a, Whole(m_strCount), m_nForm == 1, Whole(m_strRatio));
        p.drawPolygon(pts.data(), int(pts.size()));
    }, polyGroup);
    m_polygonPreview->setFixedSize(72, 72);
    pg->addWidget(m_polygonPreview, 0, 4, 3, 1);
    pg->setColumnStretch(5, 1);
    layout->addWidget(polyGroup);

    auto *fanGroup = new QGroupBox(QStringLiteral("扇形(&P)"), this);
    auto *fg = new QHBoxLayout(fanGroup);
    // The position in this array is the number kept in m_nFan and saved as fanKind; the ids below
    // must stay in the same order.
    const char *fanNames[] = {"扇形", "弓形", "円弧"};
    const unsigned fanIds[] = {1316, 1633, 1132};
    for (int i = 0; i < 3; ++i) {
        m_fans[i] = new QRadioButton(QString::fromUtf8(fanNames[i]), fanGroup);
        ui::SetControlId(m_fans[i], fanIds[i]);
        fg->addWidget(m_fans[i]);
        // The choice is stored here directly because TakeControls does not read the fan buttons.
        connect(m_fans[i], &QRadioButton::clicked, this, [this, i] { m_nFan = i; });
    }
    fg->addStretch(1);
    layout->addWidget(fanGroup);

    m_close = new QCheckBox(QStringLiteral("連続直線／自由線／ﾍﾞｼﾞｪ曲線を閉じる(&C)"), this);
    ui::SetControlId(m_close, 1070);
    m_close->setTristate(true);
    layout->addWidget(m_close);
    layout->addStretch(1);

    for (QLineEdit *e : {m_roundX, m_roundY})
        connect(e, &QLineEdit::textChanged, this, [this] {
            // The preview reads the members and not the fields, so they have to be taken before
            // the repaint.
            TakeControls();
            m_roundPreview->update();
        });
    for (QLineEdit *e : {m_count, m_ratio})
        connect(e, &QLineEdit::textChanged, this, [this] {
            TakeControls();
            m_polygonPreview->update();
        });
    for (QRadioButton *r : {m_polygon, m_star})
        connect(r, &QRadioButton::clicked, this, [this] {
            TakeControls();
            // Whether the ratio field can be edited depends on the form just chosen.
            UpdateEnabled();
            m_polygonPreview->update();
        });
    connect(m_close, &QCheckBox::clicked, this, [this] { ToggleClose(); });
}

// A union of 0 names no kind at all; Check and Save then treat this group as one that applies, as
// PolygonGroup does for its own.
bool CFigShapePage::RoundGroup() const
{
    return m_nKindUnion == 0 || (m_nKindUnion & FK_ROUNDRECT);
}

bool CFigShapePage::PolygonGroup() const
{
    return m_nKindUnion == 0 || (m_nKindUnion & FK_POLYGON);
}

// Values that the mask does not mark leave their members as they were, which is how undetermined
// fields stay empty on a fresh page. The fan kind has no mask bit and is always taken over.
void CFigShapePage::Load(const FigureValues &v, const FigAttrMask &mask, int32_t kindUnion)
{
    if (mask.roundX)
        m_strRoundX = QString::asprintf("%d", int(v.shape.ptRound.x));
    if (mask.roundY)
        m_strRoundY = QString::asprintf("%d", int(v.shape.ptRound.y));
    if (mask.star)
        m_nForm = v.shape.nStar ? 1 : 0;
    if (mask.vertexCount)
        m_strCount = QString::asprintf("%d", v.shape.nVertexCount);
    // The page works in whole percentages, so a ratio of 38.2 is shown as 38.
    if (mask.starRatio)
        m_strRatio = QString::asprintf("%d", int(v.shape.dStarRatio));
    if (mask.closed)
        m_nClose = v.closed ? 1 : 0;
    m_nFan = v.fanKind;
    m_nKindUnion = kindUnion;
}

bool CFigShapePage::Check()
{
    // Before initialization the fields do not hold the loaded values yet, and reading them would
    // overwrite the members.
    if (IsInitialized())
        TakeControls();
    // Brings this page to the front before setting the focus, since the check may run while
    // another page is showing. It returns false so that the callers below can pass the result
    // straight on.
    auto refuse = [this](const char *text, QLineEdit *focus) {
        messageBox(NumberRefusalMessage(focus->text(), QString::fromUtf8(text)), MB_OK | MB_ICONEXCLAMATION, this);
        BringToFront(this);
        FocusFieldAtFault(focus);
        return false;
    };
    if (RoundGroup()) {
        // An empty field passes when LeftEmptyAsGiven accepts it, and Save then leaves its mask
        // bit at 0. Any other text must be a whole number in range, so "120" and "6.7" are both
        // refused.
        if (!(m_strRoundX.isEmpty() && LeftEmptyAsGiven(m_roundX)) && !WholeIn(m_strRoundX, 0, 100))
            return refuse("角丸長方形の比率は 0～100% の範囲で指定してください。", m_roundX);
        if (!(m_strRoundY.isEmpty() && LeftEmptyAsGiven(m_roundY)) && !WholeIn(m_strRoundY, 0, 100))
            return refuse("角丸長方形の比率は 0～100% の範囲で指定してください。", m_roundY);
    }
    if (PolygonGroup()) {
        if (!(m_strCount.isEmpty() && LeftEmptyAsGiven(m_count)) && !WholeIn(m_strCount, 3, 60))
            return refuse("正多角形の角数は 3～60 の範囲で指定してください。", m_count);
        // A plain polygon has no use for the ratio, so it is not checked there. An undetermined
        // form still has it checked, because Save would write it.
        if (m_nForm != 0 && !(m_strRatio.isEmpty() && LeftEmptyAsGiven(m_ratio)) && !WholeIn(m_strRatio, 0, 100))
            return refuse("正多角形の比率は 0～100% の範囲で指定してください。", m_ratio);
    }
    return true;
}

void CFigShapePage::Save(FigureValues &v, FigAttrMask &mask) const
{
    // The bits are cleared first, so that none set by the caller survives for a field that is
    // empty or does not apply.
    mask.roundX = mask.roundY = mask.star = mask.vertexCount = mask.starRatio = mask.closed = 0;
    if (RoundGroup()) {
        // An empty text means the value is still undetermined: the bit stays 0 and the record's
        // value is not touched.
        if (!m_strRoundX.isEmpty()) {
            mask.roundX = 1;
            v.shape.ptRound.x = Whole(m_strRoundX);
        }
        if (!m_strRoundY.isEmpty()) {
            mask.roundY = 1;
            v.shape.ptRound.y = Whole(m_strRoundY);
        }
    }
    if (PolygonGroup()) {
        if (m_nForm != -1) {
            mask.star = 1;
            v.shape.nStar = m_nForm == 1 ? 1 : 0;
        }
        if (!m_strCount.isEmpty()) {
            mask.vertexCount = 1;
            v.shape.nVertexCount = Whole(m_strCount);
        }
        // The ratio is written for a star and for an undetermined form, matching the test in
        // Check.
        if (m_nForm != 0 && !m_strRatio.isEmpty()) {
            mask.starRatio = 1;
            v.shape.dStarRatio = Whole(m_strRatio);
        }
    }
    // The closed flag needs a freehand line, polyline or Bézier curve in the selection and a
    // settled check box; 2 stands for undetermined.
    if ((m_nKindUnion & (FK_FREEHAND | FK_POLYLINE | FK_BEZIER)) && m_nClose != 2) {
        mask.closed = 1;
        v.closed = m_nClose;
    }
    // Written without a mask bit. If no fan button was clicked, this is the value that Load read.
    v.fanKind = m_nFan;
}

bool CFigShapePage::OnInitDialog()
{
    // With no kinds given there are no differing figures to show as undetermined, so the box
    // starts unchecked.
    if (m_nKindUnion == 0)
        m_nClose = 0;
    PutControls();
    return true;
}

void CFigShapePage::UpdateEnabled()
{
    const bool round = m_nKindUnion & FK_ROUNDRECT;
    for (QWidget *w : {static_cast<QWidget *>(m_roundX), static_cast<QWidget *>(m_roundY), m_roundXSpin, m_roundYSpin})
        w->setEnabled(round);
    const bool poly = PolygonGroup();
    for (QWidget *w : {static_cast<QWidget *>(m_polygon), static_cast<QWidget *>(m_star), static_cast<QWidget *>(m_count),
                       m_countSpin})
        w->setEnabled(poly);
    // The ratio stays open while the form is undetermined; just a settled plain polygon, form 0,
    // locks it.
    m_ratio->setEnabled(poly && m_nForm != 0);
    m_ratioSpin->setEnabled(poly && m_nForm != 0);
    m_close->setEnabled(m_nKindUnion & (FK_FREEHAND | FK_POLYLINE | FK_BEZIER));
    for (QRadioButton *r : m_fans)
        r->setEnabled(m_nKindUnion & FK_FANS);
}

void CFigShapePage::TakeControls()
{
    // PutControls fills the fields one by one, and each change sends textChanged. Without this
    // test the first one would read the old texts of the fields not yet filled into the members,
    // and the loaded values would be lost.
    if (m_pushing)
        return;
    m_strRoundX = m_roundX->text();
    m_strRoundY = m_roundY->text();
    m_strCount = m_count->text();
    m_strRatio = m_ratio->text();
    // With neither button checked the form keeps its value, so editing a number does not settle an
    // undetermined form.
    m_nForm = m_star->isChecked() ? 1 : m_polygon->isChecked() ? 0 : m_nForm;
}

void CFigShapePage::PutControls()
{
    m_pushing = true;
    PutText(m_roundX, m_strRoundX);
    PutText(m_roundY, m_strRoundY);
    PutText(m_count, m_strCount);
    PutText(m_ratio, m_strRatio);
    // A form of -1 matches neither test, so both buttons are shown unchecked.
    SetRadio(m_polygon, m_nForm == 0);
    SetRadio(m_star, m_nForm == 1);
    for (int i = 0; i < 3; ++i)
        SetRadio(m_fans[i], m_nFan == i);
    m_close->setCheckState(m_nClose == 1 ? Qt::Checked : m_nClose == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
    m_pushing = false;
    // Runs after the fields are filled, because the ratio field depends on the form.
    UpdateEnabled();
}

void CFigShapePage::ToggleClose()
{
    // Checked and undetermined both go to unchecked, and unchecked goes to checked; no click
    // brings the undetermined state back. PutControls then replaces the state that Qt's own cycle
    // gave the box.
    m_nClose = m_nClose == 0 ? 1 : 0;
    PutControls();
}
