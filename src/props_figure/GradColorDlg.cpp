/*
 * Edits the colour stops of a gradient on a bar with draggable markers. While editing, the inner
 * stops live in m_nPos and m_crColor, not sorted by position, and the end colours in the first and
 * last slots of m_grad.crColors; Stops joins them into a record again. SetGradient and then
 * CreateAt bring a gradient in, and GetGradient takes it out. Presses and moves change the stops
 * at once, but onChanged waits until a drag ends in a free place, or follows a delete, an even
 * spacing or a colour choice.
 */
#include "props_figure/GradColorDlg.h"

#include "foundation/widgets/ColorButton.h"
#include "platform/ui/Dialog.h"
#include "props_figure/GradPaint.h"
#include "props_figure/GradientTables.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

CGradColorDlg::CGradColorDlg(QWidget *owner, PaletteColors *palette)
    : QWidget(owner), m_owner(owner), m_palette(palette)
{
    setFixedSize(252, 66);
    m_strip = QRect(10, 2, 230, 12);
    m_bar = QRect(10, 14, 230, 18);
    // A count of -1 means that no gradient has been given yet: LoadStops refuses it and CreateAt
    // keeps the widget hidden.
    m_grad.nColorCount = -1;
    for (COLORREF &c : m_grad.crColors)
        c = CColorButton::kNoColor;
    for (int &p : m_grad.nPositions)
        p = 0;

    m_colour = new CColorButton(QStringLiteral("色が表示"), this);
    ui::SetControlId(m_colour, 1321);
    m_colour->setGeometry(10, 38, 76, 24);
    m_even = new QPushButton(QStringLiteral("均等"), this);
    ui::SetControlId(m_even, 1323);
    m_even->setGeometry(96, 38, 64, 24);
    m_delete = new QPushButton(QStringLiteral("削除"), this);
    ui::SetControlId(m_delete, 1325);
    m_delete->setGeometry(170, 38, 64, 24);
    QObject::connect(m_colour, &QPushButton::clicked, this, [this] { PickColour(); });
    QObject::connect(m_even, &QPushButton::clicked, this, [this] { SpaceEvenly(); });
    QObject::connect(m_delete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    UpdateButtons();
}

// Replaces the record alone. The inner stops are still those of the former gradient until
// LoadStops runs, which CreateAt does.
void CGradColorDlg::SetGradient(const GRADPARAM &g)
{
    m_grad = g;
}

bool CGradColorDlg::CreateAt(QWidget *anchor)
{
    if (!m_owner)
        return false;
    if (anchor) {
        move(anchor->mapTo(m_owner, QPoint(0, 0)) + QPoint(2, 2));
        anchor->show();
    }
    LoadStops();
    const int n = m_grad.nColorCount;
    // A stop at 0 or 100 without a colour makes the gradient unusable, and the widget hides. The
    // result is true even then; false means that there is no owner.
    bool usable = n >= 2 && n <= kGradMaxStops;
    for (int i = 0; usable && i < n; ++i)
        if ((m_grad.nPositions[i] == 0 || m_grad.nPositions[i] == 100) && m_grad.crColors[i] == CColorButton::kNoColor)
            usable = false;
    setVisible(usable);
    if (usable)
        raise();
    return true;
}

void CGradColorDlg::LoadStops()
{
    m_nDrag = m_nSelected = -1;
    m_nSelectedEnd = 0;
    const int n = m_grad.nColorCount;
    if (n >= 2 && n <= kGradMaxStops) {
        // The two ends are not inner stops: four colours give a count of 2, taken from slots 1 and
        // 2.
        m_nCount = n - 2;
        for (int i = 0; i < m_nCount; ++i) {
            m_nPos[i] = m_grad.nPositions[i + 1];
            m_crColor[i] = m_grad.crColors[i + 1];
        }
        // The last colour moves with the count; keep it at the end slot.
        m_grad.crColors[kGradMaxStops - 1] = m_grad.crColors[n - 1];
        m_colour->SetColor(m_grad.crColors[0]);
    } else {
        // Here -1 stands for no editable gradient, unlike 0, which is a gradient of two ends.
        // Stops then returns the record as it is, and presses are ignored.
        m_nCount = -1;
        m_colour->SetColor(CColorButton::kNoColor);
    }
    UpdateButtons();
    update();
}

// Two inner stops give a colour count of 4, with the ends in slots 0 and 3 at positions 0 and 100.
// The inner stops go in as they stand, so their positions need not rise after one was dragged past
// another.
GRADPARAM CGradColorDlg::Stops() const
{
    GRADPARAM g = m_grad;
    if (m_nCount < 0)
        return g;
    const COLORREF last = m_grad.crColors[kGradMaxStops - 1];
    g.nColorCount = m_nCount + 2;
    g.nPositions[0] = 0;
    for (int i = 0; i < m_nCount; ++i) {
        g.nPositions[i + 1] = m_nPos[i];
        g.crColors[i + 1] = m_crColor[i];
    }
    g.nPositions[m_nCount + 1] = 100;
    g.crColors[m_nCount + 1] = last;
    return g;
}

void CGradColorDlg::GetGradient(GRADPARAM &out) const
{
    out = Stops();
}

COLORREF CGradColorDlg::ColourAt(int position) const
{
    return grad::ColourAt(Stops(), position);
}

// On the strip, 230 wide from 10, position 50 lies at 10 + 115 = 125.
int CGradColorDlg::XOfPosition(int p) const
{
    return m_strip.left() + int(std::lround(m_strip.width() * p / 100.0));
}

// Inner stops are held within 1 to 99, since 0 and 100 belong to the end colours.
int CGradColorDlg::PositionOfX(int x) const
{
    const QRect a = WorkArea();
    if (x <= a.left())
        return 1;
    const int p = int((x - a.left()) / (a.width() / 100.0));
    if (x >= a.left() + a.width() || p > 99)
        return 99;
    return std::max(p, 1);
}

QRect CGradColorDlg::MarkerRect(int p) const
{
    const int x = XOfPosition(p);
    const int w = m_strip.width() / 30;
    return QRect(QPoint(x - w, m_strip.top()), QPoint(x + w, m_strip.bottom()));
}

// A point hits a stop when it falls on the same whole position, or on its marker, which reaches 7
// pixels to either side. Where markers overlap, the lowest index wins.
int CGradColorDlg::HitInner(QPoint pt) const
{
    const int p = PositionOfX(pt.x());
    for (int i = 0; i < m_nCount; ++i)
        if (m_nPos[i] == p || MarkerRect(m_nPos[i]).contains(pt))
            return i;
    return -1;
}

// Returns 1 for the start, 2 for the end and 0 for neither, the same numbers m_nSelectedEnd holds.
int CGradColorDlg::HitEnd(QPoint pt) const
{
    const QRect a = WorkArea();
    const int q = pt.x() <= a.left() ? 0 : int((pt.x() - a.left()) / (a.width() / 100.0));
    if (q > 99 || pt.x() >= a.left() + a.width())
        return 2;
    if (q < 1)
        return 1;
    if (MarkerRect(0).contains(pt))
        return 1;
    if (MarkerRect(100).contains(pt))
        return 2;
    return 0;
}

void CGradColorDlg::MousePress(QPoint pt)
{
    // The end markers stand half outside the bar: their halves count too.
    const int w = m_strip.width() / 30;
    if (m_nCount < 0 || !WorkArea().adjusted(-w, 0, w, 0).contains(pt))
        return;
    // Inner stops are tried first. One at position 2 has its middle at x 15, inside the start
    // marker's 3 to 17, and a press there would otherwise take the end.
    const int hit = HitInner(pt);
    const int end = hit < 0 ? HitEnd(pt) : 0;
    // A full set takes no new stop, but the markers already there can still be picked.
    if (!(m_nCount < kMaxInner || hit >= 0 || end))
        return;
    if (end) {
        m_nSelectedEnd = end;
        m_nSelected = m_nDrag = -1;
        m_colour->SetColor(end == 1 ? m_grad.crColors[0] : m_grad.crColors[kGradMaxStops - 1]);
        UpdateButtons();
        update();
        return;
    }
    int index = hit;
    if (index < 0) {
        const int p = PositionOfX(pt.x());
        index = m_nCount;
        // The colour is worked out before the count goes up, so it comes from the stops already
        // there and not from the unfilled slot.
        m_crColor[index] = ColourAt(p);
        m_nPos[index] = p;
        ++m_nCount;
        // A saved position of -1 marks a stop added by this press; if it is dropped on another,
        // MouseRelease removes it, having no place to move it back to.
        m_nSavedPos = -1;
    } else {
        m_nSavedPos = m_nPos[index];
        m_crSaved = m_crColor[index];
    }
    m_nSelectedEnd = 0;
    m_nDrag = m_nSelected = index;
    m_colour->SetColor(m_crColor[index]);
    UpdateButtons();
    update();
}

void CGradColorDlg::MouseMove(QPoint pt)
{
    if (m_nDrag < 0)
        return;
    const int p = PositionOfX(pt.x());
    if (p != m_nPos[m_nDrag]) {
        m_nPos[m_nDrag] = p;
        update();
    }
}

void CGradColorDlg::MouseRelease(QPoint)
{
    if (m_nDrag < 0)
        return;
    const int d = m_nDrag;
    m_nDrag = -1;
    bool onAnother = false;
    for (int i = 0; i < m_nCount; ++i)
        onAnother = onAnother || (i != d && m_nPos[i] == m_nPos[d]);
    if (onAnother) {
        // Two stops at one place cannot be told apart or picked again: the
        // drop is undone and the host hears nothing.
        if (m_nSavedPos < 0) {
            for (int i = d; i + 1 < m_nCount; ++i) {
                m_nPos[i] = m_nPos[i + 1];
                m_crColor[i] = m_crColor[i + 1];
            }
            --m_nCount;
            m_nSelected = -1;
            m_colour->SetColor(CColorButton::kNoColor);
        } else {
            // Dragged from 30 onto another stop at 60, a stop returns to 30.
            m_nPos[d] = m_nSavedPos;
            m_crColor[d] = m_crSaved;
        }
        UpdateButtons();
        update();
        return;
    }
    UpdateButtons();
    update();
    Changed();
}

void CGradColorDlg::DoubleClick(QPoint pt)
{
    // Ending the drag here makes the release that follows do nothing. On a bare spot the first
    // click of the pair has added a stop, which is deleted again here.
    m_nDrag = -1;
    const int hit = HitInner(pt);
    if (hit < 0)
        return;
    m_nSelected = hit;
    DeleteSelected();
}

void CGradColorDlg::DeleteSelected()
{
    if (m_nSelected < 0 || m_nSelected >= m_nCount)
        return;
    for (int i = m_nSelected; i + 1 < m_nCount; ++i) {
        m_nPos[i] = m_nPos[i + 1];
        m_crColor[i] = m_crColor[i + 1];
    }
    --m_nCount;
    m_nSelected = -1;
    m_colour->SetColor(m_grad.crColors[0]);
    UpdateButtons();
    update();
    Changed();
}

void CGradColorDlg::SpaceEvenly()
{
    if (m_nCount <= 0)
        return;
    // Three stops give a step of 25 and land on 25, 50 and 75; two give 33 and 66, as the division
    // drops the rest.
    const int step = 100 / (m_nCount + 1);
    int rank[kMaxInner];
    // The ranks are worked out for all stops before one is moved, since they depend on the old
    // positions. Stops at the same place get different ranks, the higher index coming first, so
    // they end up apart.
    for (int i = 0; i < m_nCount; ++i) {
        rank[i] = 1;
        for (int j = 0; j < m_nCount; ++j)
            if (m_nPos[j] < m_nPos[i] || (j > i && m_nPos[j] == m_nPos[i]))
                ++rank[i];
    }
    for (int i = 0; i < m_nCount; ++i)
        m_nPos[i] = step * rank[i];
    m_nSelected = -1;
    m_nSelectedEnd = 0;
    m_colour->SetColor(m_grad.crColors[0]);
    UpdateButtons();
    update();
    Changed();
}

void CGradColorDlg::PickColour()
{
    // The colour button can show the start colour with nothing selected, so a selected end or
    // inner stop is asked for before there is anything to recolour.
    if (!isVisible() || !m_palette || (m_nSelectedEnd == 0 && m_nSelected < 0))
        return;
    if (!PickButtonColor(*m_colour, *m_palette, this, paletteRun))
        return;
    const COLORREF c = m_colour->m_color;
    if (m_nSelectedEnd == 1)
        m_grad.crColors[0] = c;
    else if (m_nSelectedEnd == 2)
        m_grad.crColors[kGradMaxStops - 1] = c;
    else
        m_crColor[m_nSelected] = c;
    update();
    Changed();
}

void CGradColorDlg::UpdateButtons()
{
    // The ends cannot be deleted: picking one sets m_nSelected to -1, which turns the button off.
    m_delete->setEnabled(m_nSelected >= 0);
    m_even->setEnabled(m_nCount > 0);
}

void CGradColorDlg::Changed()
{
    if (onChanged)
        onChanged();
}

void CGradColorDlg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (m_nCount >= 0) {
        GRADPARAM bar = Stops();
        // Shape, angle, offset and extra words are cleared in the copy, so the bar depends on the
        // stops alone, whatever form the gradient has.
        bar.nShape = 0;
        bar.dAngle = 0;
        bar.ptOffset = CPointD();
        grad::SetExtraWords(bar, {0, 0, 0, 0, 0});
        grad::PaintGradient(p, m_bar.adjusted(1, 1, -1, -1), bar, 64);
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(m_bar.adjusted(0, 0, -1, -1));
    auto marker = [&](int pos, const QBrush &brush, bool outline) {
        const int x = XOfPosition(pos);
        const int w = m_strip.width() / 30;
        const QPoint tri[3] = {{x - w, m_strip.top()}, {x + w, m_strip.top()}, {x, m_strip.bottom()}};
        p.setPen(outline ? QPen(Qt::darkGray) : QPen(Qt::black));
        p.setBrush(outline ? QBrush(Qt::NoBrush) : brush);
        p.drawPolygon(tri, 3);
    };
    if (m_nCount < 0)
        return;
    marker(0, m_nSelectedEnd == 1 ? Qt::black : Qt::white, false);
    marker(100, m_nSelectedEnd == 2 ? Qt::black : Qt::white, false);
    // While dragged, a marker is a bare outline; black shows the selected one once the drag is
    // over.
    for (int i = 0; i < m_nCount; ++i)
        marker(m_nPos[i], (i == m_nSelected && m_nDrag < 0) ? Qt::black : Qt::gray, i == m_nDrag);
}

void CGradColorDlg::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        MousePress(e->position().toPoint());
}

void CGradColorDlg::mouseMoveEvent(QMouseEvent *e)
{
    MouseMove(e->position().toPoint());
}

void CGradColorDlg::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        MouseRelease(e->position().toPoint());
}

void CGradColorDlg::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        DoubleClick(e->position().toPoint());
}
