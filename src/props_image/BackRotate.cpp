/*
 * Lets the user mark points on a preview of a scanned picture and turns them into a levelling
 * angle or a shift of the crop window. ClickAt, MoveTo and Nudge maintain m_state and the points,
 * the canvas callbacks draw them, and OnOK computes the results. In rotation mode m_state goes
 * from 0 (nothing) to 1 (start set, end following the mouse) to 2 (line complete); in position
 * mode 1 means that a point is marked. Three units are in play: preview pixels, tenths of a
 * millimetre on the paper, and percent of the picture. OnInitDialog must lay out m_geo before any
 * of them can be converted.
 */
#include "props_image/BackRotate.h"
#include "foundation/ClampedInt.h"

#include "document/VeskDoc.h"
#include "image/DIB.h"
#include "image/DibAdjust.h"
#include "platform/DcRaster.h"
#include "platform/MulDiv.h"
#include "foundation/NumberText.h"
#include "foundation/widgets/FoldingField.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "props_figure/FigurePageTools.h"
#include "props_image/CropGeometry.h"
#include "props_image/DibPreview.h"
#include "props_image/ImageAdjustRules.h"
#include "view/VeskView.h"

#include <QLabel>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

using namespace figpage;

// The two pictures are only pointed to, not owned, so they must outlive the dialog.
CBackRotate::CBackRotate(CDIB *source, CDIB *preview, QWidget *parent)
    : ui::Dialog(parent), m_source(source), m_preview(preview)
{
    setWindowTitle(QStringLiteral("用紙イメージの水平補正"));
    auto *layout = new QVBoxLayout(this);
    m_canvas = new DibPreview(2255, {600, 360}, this);
    layout->addWidget(m_canvas);
    m_startRadio = new QRadioButton(QStringLiteral("始点を矢印キーで調整する(&S)"), this);
    m_endRadio = new QRadioButton(QStringLiteral("終点を矢印キーで調整する(&E)"), this);
    ui::SetControlId(m_startRadio, 2263);
    ui::SetControlId(m_endRadio, 2264);
    layout->addWidget(m_startRadio);
    layout->addWidget(m_endRadio);
    auto *group = new QGroupBox(QStringLiteral("指定した基準点の実際の用紙上の位置"), this);
    ui::SetControlId(group, 2260);
    m_positionGroup = group;
    auto *g = new QGridLayout(group);
    m_x = NumberEdit(group, 2257, 56);
    m_y = NumberEdit(group, 2258, 56);
    m_x->setMaxLength(6);
    m_y->setMaxLength(6);
    // A position typed, committed or pasted past the box is refused whole
    // with the range it must lie in, never cut to another position.
    TakeCommitsWhole(m_x, {nullptr, {}, [this] { return RangeMessage("X", m_rangeX); }});
    // The range is looked up when the message is needed, because OnInitDialog fills it in after
    // this constructor.
    TakeCommitsWhole(m_y, {nullptr, {}, [this] { return RangeMessage("Y", m_rangeY); }});
    // One step is 0.1 mm, rewritten with one decimal: "12.3" with s = 1 becomes "12.4". edit is
    // captured by value because the returned function outlives this call.
    auto stepper = [](QLineEdit *edit) {
        return [edit](int s) { edit->setText(QString::asprintf("%.1f", ToNumber(edit->text()) + s * 0.1)); };
    };
    g->addWidget(Label(group, "X:用紙左上から(&X)", 1569, m_x), 0, 0);
    g->addWidget(m_x, 0, 1);
    g->addWidget(Arrows(group, 2236, stepper(m_x)), 0, 2);
    g->addWidget(Label(group, "mm", 2261), 0, 3);
    g->addWidget(Label(group, "Y：用紙上端から(&Y)", 1570, m_y), 1, 0);
    g->addWidget(m_y, 1, 1);
    g->addWidget(Arrows(group, 2259, stepper(m_y)), 1, 2);
    g->addWidget(Label(group, "mm", 2262), 1, 3);
    layout->addWidget(group);
    auto *box = new QDialogButtonBox(this);
    QPushButton *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = box->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    ui::SetControlId(ok, 1);
    ui::SetControlId(cancel, 2);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });

    m_canvas->paint = [this](RasterDc &dc, const QRect &area) {
        const QRect image = m_geo.ImageRect();
        if (m_source && !m_source->IsEmpty()) {
            // Fading works on a clone, so the source stays intact for the full-strength drawing
            // below and for later paints.
            auto faded = m_source->Clone();
            if (faded && faded->ConvertTo24Bit()) {
                MemBlock washed = CreateWashedOutDib(faded->GetBits(), 50, true);
                // The washed-out copy keeps the mask: clear pixels stay clear
                // instead of showing their colour washed out.
                DIBMASK mask;
                faded->Detach(&mask);
                if (!washed.isNull() && faded->Attach(washed, mask.IsEmpty() ? nullptr : &mask) == 0)
                    DrawPicture(dc, *faded, image);
            }
        }
        if (m_pView && m_geo.HasTarget() && m_source) {
            // The unfaded picture is drawn into an image of its own first; copying it through a
            // clip region then leaves full strength only inside the target's shape, with the faded
            // copy around it.
            QImage full(area.size(), QImage::Format_RGB32);
            full.fill(Qt::white);
            {
                RasterDc fullDc(&full);
                DrawPicture(fullDc, *m_source, image);
                fullDc.End();
            }
            const QRect bounds = m_geo.GetOutlineBounds();
            const QSize fitted = m_geo.FitTargetToImage(bounds, image);
            // The canvas image can have only one active painter, so the dc must finish before
            // QPainter opens on it.
            dc.End();
            QPainter p(&dc.Image());
            p.setClipRegion(m_geo.BuildTargetRegion(m_geo.GetCropWindowSize(fitted), bounds).intersected(area));
            p.drawImage(QPoint(0, 0), full);
            p.setClipping(false);
            p.setPen(QColor(0xC0, 0xC0, 0xC0));
            p.setBrush(Qt::NoBrush);
            // drawRect paints its right and bottom lines one pixel beyond the rectangle's size;
            // the adjustment keeps the frame within the crop window.
            p.drawRect(m_geo.CropWindow().adjusted(0, 0, -1, -1));
        }
    };
    m_canvas->overlay = [this](QImage &image) {
        QPainter p(&image);
        // Drawn anew with each paint, so a plain pen serves: an inverted
        // line vanishes over a green picture.
        p.setPen(QPen(QColor(128, 0, 255), 2));
        auto cross = [&](QPoint c, int r) {
            p.drawLine(c - QPoint(r, 0), c + QPoint(r, 0));
            p.drawLine(c - QPoint(0, r), c + QPoint(0, r));
        };
        if (m_nMode == 0 && m_state >= 1) {
            // Until the second click the line ends at the mouse, afterwards at the fixed end.
            const QPoint end = m_state == 1 ? m_moving : m_end;
            p.drawLine(m_start, end);
            cross(m_start, 10);
            cross(end, 10);
        } else if (m_nMode == 1 && m_state == 1) {
            cross(m_start, 30);
        }
    };
    m_canvas->released = [this](QPoint p) { ClickAt(p); };
    m_canvas->moved = [this](QPoint p) { MoveTo(p); };
}

bool CBackRotate::OnInitDialog()
{
    m_geo.record = m_pRecord;
    m_geo.fitMode = FIT_CROP;
    if (m_source)
        m_geo.image = QSize(m_source->GetWidth(), m_source->GetHeight());
    const QRect frame = m_canvas->Area().adjusted(-1, -1, 1, 1);
    if (m_pView && m_pView->GetDocument()) {
        // The target shape has to be known before the layout is calculated from it.
        m_geo.SetTargetShape(*m_pView->GetDocument(), m_pView->CurPage);
        m_geo.RecalcLayout(frame);
    } else {
        m_geo.RecalcLayout(frame);
    }
    // The photo is laid out once; a move repaints only the marks over it.
    m_canvas->KeepPicture(true);
    const bool position = m_nMode == 1;
    if (position) {
        setWindowTitle(QStringLiteral("用紙イメージの位置ズレ補正"));
        const QRect a = m_canvas->Area();
        // These conversions depend on the layout made above. They turn opposite corners of the
        // canvas into the lowest and highest position the user may type.
        const QPoint lo = PaperPosition(a.topLeft());
        const QPoint hi = PaperPosition({RightEdge(a) - 1, BottomEdge(a) - 1});
        // The rectangle serves as an interval: x is the lower limit and x + width the upper one.
        // Limits of -50 and 2150 are kept as x = -50, width = 2200. QRect::right() would give one
        // less.
        m_rangeX = QRect(lo.x(), 0, hi.x() - lo.x(), 1);
        m_rangeY = QRect(lo.y(), 0, hi.y() - lo.y(), 1);
    } else {
        m_startRadio->setChecked(true);
    }
    m_startRadio->setVisible(!position);
    m_endRadio->setVisible(!position);
    m_positionGroup->setVisible(position);
    // The fields stay disabled until ClickAt marks a point for them to describe.
    m_x->setEnabled(false);
    m_y->setEnabled(false);
    return true;
}

// Scales the distance from the crop window's corner by outline size over window size. With an
// outline 2100 wide (210.0 mm) and a window 300 pixels wide starting at 150, a point at 250 gives
// 2100 * 100 / 300 = 700, which is 70.0 mm. Points left of or above the window come out negative.
QPoint CBackRotate::PaperPosition(QPoint p) const
{
    const QRect b = m_geo.GetOutlineBounds(), c = m_geo.CropWindow();
    return {MulDiv(b.width(), p.x() - c.x(), c.width()), MulDiv(b.height(), p.y() - c.y(), c.height())};
}

void CBackRotate::ShowPaperPosition()
{
    const QPoint pos = PaperPosition(m_start);
    PutText(m_x, QString::asprintf("%6.1f", pos.x() / 10.0).trimmed());
    PutText(m_y, QString::asprintf("%6.1f", pos.y() / 10.0).trimmed());
}

// In position mode each click moves the mark and overwrites the typed numbers. In rotation mode
// clicks set the start, then the end, and a click on a finished line starts a new one.
void CBackRotate::ClickAt(QPoint p)
{
    if (!m_canvas->Area().contains(p))
        return;
    if (m_nMode == 1) {
        m_start = p;
        m_state = 1;
        ShowPaperPosition();
        m_x->setEnabled(true);
        m_y->setEnabled(true);
    } else if (m_state == 1) {
        // A line needs two distinct ends to have a direction.
        if (p == m_start)
            return;
        m_end = p;
        m_state = 2;
    } else {
        // m_moving is set as well, because the overlay draws to it at once; otherwise the line
        // would run to an old mouse position until the next move.
        m_start = m_moving = p;
        m_state = 1;
    }
    m_canvas->update();
}

void CBackRotate::MoveTo(QPoint p)
{
    if (m_nMode == 0 && m_state == 1) {
        m_moving = p;
        m_canvas->update();
    }
}

// Returns whether there was a point to move, not whether it moved: a step blocked at the border
// still counts as handled. A rotation line can be nudged only once both ends are set.
bool CBackRotate::Nudge(int dx, int dy)
{
    const QRect a = m_canvas->Area();
    QPoint *point = nullptr;
    if (m_nMode == 0 && m_state == 2)
        point = m_startRadio->isChecked() ? &m_start : &m_end;
    else if (m_nMode == 1 && m_state == 1)
        point = &m_start;
    if (!point)
        return false;
    const QPoint moved = *point + QPoint(dx, dy);
    // The two ends may not meet, since the line would then lose its direction.
    const bool ontoOtherEnd = m_nMode == 0 && moved == (point == &m_start ? m_end : m_start);
    if (!ontoOtherEnd && moved.x() > a.x() && moved.y() > a.y() && moved.x() < RightEdge(a) - 1 &&
        moved.y() < BottomEdge(a) - 1)
        *point = moved;
    // The fields follow the mark again, replacing whatever was typed there.
    if (m_nMode == 1)
        ShowPaperPosition();
    m_canvas->update();
    return true;
}

void CBackRotate::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys pressed in a position field belong to that field and must not move the mark.
    const bool inEdit = focusWidget() == m_x || focusWidget() == m_y;
    if (!inEdit) {
        const int key = event->key();
        const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
        const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
        if ((dx || dy) && Nudge(dx, dy))
            return;
    }
    ui::Dialog::keyPressEvent(event);
}

QString CBackRotate::RangeMessage(const char *axis, const QRect &range)
{
    // The upper limit is x + width, as stored by OnInitDialog: x = -50 with width 2200 is reported
    // as -5.0 to 215.0 mm.
    const int lo = range.x(), hi = range.x() + range.width();
    return QStringLiteral("%1は %2～%3mm の間で指定してください。")
        .arg(QLatin1String(axis), QString::fromStdString(FixedText(lo / 10.0, 1)),
             QString::fromStdString(FixedText(hi / 10.0, 1)));
}

void CBackRotate::OnOK()
{
    // Cleared first, so that OK without a finished line or a marked point returns no turn and no
    // shift.
    m_dAngle = 0;
    m_offsetPercent = m_pixelShift = QPoint();
    if (m_nMode == 0 && m_state == 2) {
        // A line whose two ends coincide has no direction: there is nothing
        // to level, and the turn stays 0.
        imageadjust::LevelingAngle(m_start, m_end, m_dAngle);
    } else if (m_nMode == 1 && m_state == 1) {
        // The whole text is the position: "12a" is no 12, and a position
        // off the paper is told, not only selected.
        int x = 0, y = 0;
        // value refers to x or y, so the loop below fills both variables through the table.
        const struct {
            QLineEdit *edit;
            const char *axis;
            QRect range;
            int &value;
        } axes[] = {{m_x, "X", m_rangeX, x}, {m_y, "Y", m_rangeY, y}};
        for (const auto &a : axes) {
            const int lo = a.range.x(), hi = a.range.x() + a.range.width();
            const std::optional<double> typed = ReadNumber(a.edit->text());
            // Further decimals are dropped: "12.34" gives 123 tenths. The limits are compared
            // while the number is still a double, so a huge entry is refused before the conversion
            // to int.
            const double tenths = typed ? std::trunc(*typed * 10) : 0;
            if (!typed || tenths < lo || tenths > hi) {
                RefuseNumberField(a.edit, RangeMessage(a.axis, a.range), this);
                return;
            }
            a.value = int(tenths);
        }
        // pos is where the mark lies now, x and y where it should lie. With an outline of 2100, a
        // window of 300 pixels, pos 700 and a typed 77.0 mm (770), sx is 300 * 70 / 2100 = 10
        // preview pixels.
        const QPoint pos = PaperPosition(m_start);
        const QRect b = m_geo.GetOutlineBounds(), c = m_geo.CropWindow(), i = m_geo.ImageRect();
        const int sx = MulDiv(c.width(), x - pos.x(), b.width());
        const int sy = MulDiv(c.height(), y - pos.y(), b.height());
        // Negated because the window moves, not the picture: shifting it left puts the mark
        // further right on the paper. For sx = 10 and a picture drawn 500 pixels wide the offset
        // is -2 percent.
        m_offsetPercent = -QPoint(MulDiv(100, sx, i.width()), MulDiv(100, sy, i.height()));
        // The same shift in pixels of m_preview: at a width of 1000 the example gives 1000 * 10 /
        // 500, so -20. Without a preview it stays zero.
        if (m_preview)
            m_pixelShift =
                -QPoint(MulDiv(m_preview->GetWidth(), sx, i.width()), MulDiv(m_preview->GetHeight(), sy, i.height()));
    }
    EndDialog(1);
}
