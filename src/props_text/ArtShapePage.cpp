/*
 * Offers the shapes as two groups of picture buttons, paths and envelopes, of which at most one
 * button is chosen. There is no private copy: a click writes the geometry and shape number
 * straight into the sheet's block and refreshes its preview, so nothing is left to store on
 * leaving. OnSetActive reads the choice back from the block, and Select brings the buttons into
 * line with m_nPath and m_nEnvelope, where -1 means none in that group.
 */
#include "props_text/ArtShapePage.h"

#include "props_text/ArtTextSheet.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A small picture of a shape: the path the text follows, or the two rails
// of an envelope, drawn from the engines' own templates where they have one.
QIcon ShapeIcon(bool envelope, int index)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    if (envelope) {
        // A template holds its width and height, then eight points as x, y pairs: 0 to 3 for one
        // rail and 4 to 7 for the other.
        const int *t = kEnvelopeTemplates[index];
        // Scales the template to 26 pixels, leaving a margin of 3 in the 32 pixel icon. With a
        // width of 100, an x of 50 lands at 3 + 50 * 0.26 = 16. The lower limit of 1 avoids
        // dividing by zero.
        const double sx = 26.0 / std::max(1, t[0]), sy = 26.0 / std::max(1, t[1]);
        auto pt = [&](int k) { return QPointF(3 + t[2 + 2 * k] * sx, 3 + t[3 + 2 * k] * sy); };
        QPainterPath path;
        path.moveTo(pt(0));
        path.cubicTo(pt(1), pt(2), pt(3));
        // The second rail is followed backwards, from point 7 to point 4, so that the outline runs
        // round the shape without crossing itself.
        path.lineTo(pt(7));
        path.cubicTo(pt(6), pt(5), pt(4));
        path.closeSubpath();
        p.setBrush(QColor(200, 210, 255));
        p.drawPath(path);
    } else {
        // The ten paths: arcs over and under, two circles, a line, an arch,
        // two waves and two slopes.
        QPainterPath path;
        switch (index) {
        // Angles count anticlockwise from the right, so from 180 a sweep of -180 goes over the top
        // and one of +180 goes underneath. arcMoveTo goes to the start first; arcTo alone would
        // draw a line to it from the current position.
        case 0: path.arcMoveTo(4, 6, 24, 24, 180); path.arcTo(4, 6, 24, 24, 180, -180); break;
        case 1: path.arcMoveTo(4, 2, 24, 24, 180); path.arcTo(4, 2, 24, 24, 180, 180); break;
        // The two circles differ by size and by a short tick: below the foot of the first, inside
        // the top of the second.
        case 2: path.addEllipse(7, 7, 18, 18); path.moveTo(16, 25); path.lineTo(16, 29); break;
        case 3: path.addEllipse(4, 4, 24, 24); path.moveTo(16, 4); path.lineTo(16, 8); break;
        case 4: path.moveTo(4, 16); path.lineTo(28, 16); break;
        case 5: path.moveTo(4, 24); path.cubicTo(12, 6, 20, 6, 28, 24); break;
        case 6: path.moveTo(4, 16); path.cubicTo(12, 4, 20, 28, 28, 16); break;
        case 7: path.moveTo(4, 16); path.cubicTo(12, 28, 20, 4, 28, 16); break;
        case 8: path.moveTo(4, 26); path.lineTo(28, 6); break;
        default: path.moveTo(4, 6); path.lineTo(28, 26); break;
        }
        p.drawPath(path);
    }
    return QIcon(pm);
}

QToolButton *MakeButton(QWidget *parent, unsigned id, const QIcon &icon)
{
    auto *b = new QToolButton(parent);
    ui::SetControlId(b, id);
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    // The buttons are not made exclusive, and a click on the chosen one would uncheck it; Select
    // sets the checks right after each click.
    b->setCheckable(true);
    b->setAutoRaise(false);
    return b;
}

} // namespace

CArtShapePage::CArtShapePage(CArtTextSheet &sheet) : ui::PropertyPage(QStringLiteral("形状")), m_sheet(sheet)
{
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("形を選んで下さい")));
    auto *curved = new QGroupBox(QStringLiteral("曲線文字"), this);
    auto *cg = new QGridLayout(curved);
    // The button's index is also the shape number written to the block and its place in m_paths,
    // so the order must not change. Ten go in a row: an index of 13 would stand in the second row,
    // fourth column.
    for (int i = 0; i < kPaths; ++i) {
        QToolButton *b = MakeButton(curved, unsigned(kFirstPathId + i), ShapeIcon(false, i));
        connect(b, &QToolButton::clicked, this, [this, i] { OnPathClicked(i); });
        cg->addWidget(b, i / 10, i % 10);
        m_paths.push_back(b);
    }
    auto *deformed = new QGroupBox(QStringLiteral("変形文字"), this);
    auto *dg = new QGridLayout(deformed);
    for (int j = 0; j < kEnvelopes; ++j) {
        QToolButton *b = MakeButton(deformed, unsigned(kFirstEnvelopeId + j), ShapeIcon(true, j));
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on.
        connect(b, &QToolButton::clicked, this, [this, j] { OnEnvelopeClicked(j); });
        dg->addWidget(b, j / 10, j % 10);
        m_envelopes.push_back(b);
    }
    outer->addWidget(curved);
    outer->addWidget(deformed);
    outer->addStretch();
}

bool CArtShapePage::OnInitDialog()
{
    Select();
    return true;
}

bool CArtShapePage::OnSetActive()
{
    // The buttons show the block's own shape, also when another page or
    // the opener set it.
    const ARTTEXTPARAM &p = m_sheet.m_param;
    // Geometry 0 is a path and 1 an envelope. Another value leaves both at -1, and a shape number
    // past the last button matches none, so no button is checked.
    m_nPath = p.Geometry() == 0 ? int(p.ShapeKind()) : -1;
    m_nEnvelope = p.Geometry() == 1 ? int(p.ShapeKind()) : -1;
    Select();
    return true;
}

void CArtShapePage::Select()
{
    for (int i = 0; i < kPaths; ++i) {
        m_paths[size_t(i)]->setChecked(i == m_nPath);
        // Only the chosen button accepts the keyboard focus, so Tab stops at most once among all
        // the buttons; with nothing chosen it passes them by.
        m_paths[size_t(i)]->setFocusPolicy(i == m_nPath ? Qt::StrongFocus : Qt::NoFocus);
    }
    for (int j = 0; j < kEnvelopes; ++j) {
        m_envelopes[size_t(j)]->setChecked(j == m_nEnvelope);
        m_envelopes[size_t(j)]->setFocusPolicy(j == m_nEnvelope ? Qt::StrongFocus : Qt::NoFocus);
    }
}

void CArtShapePage::OnPathClicked(int i)
{
    m_nPath = i;
    m_nEnvelope = -1;
    Select();
    ARTTEXTPARAM &p = m_sheet.m_param;
    // Geometry and shape number belong together, as both groups count from 0: shape 3 is a path
    // under geometry 0 and an envelope under 1. The orientation is left as it was.
    p.raw[art::Geometry] = 0;
    p.set<uint16_t>(art::ShapeKind, uint16_t(i));
    m_sheet.InvalidatePreview();
}

void CArtShapePage::OnEnvelopeClicked(int j)
{
    m_nPath = -1;
    m_nEnvelope = j;
    Select();
    ARTTEXTPARAM &p = m_sheet.m_param;
    p.raw[art::Geometry] = 1;
    p.set<uint16_t>(art::ShapeKind, uint16_t(j));
    // Unlike a path, an envelope also sets the orientation, replacing the one in the block: 1 for
    // the upright envelopes, 0 for the rest.
    p.raw[art::Orientation] = IsUprightEnvelope(j) ? 1 : 0;
    m_sheet.InvalidatePreview();
}
