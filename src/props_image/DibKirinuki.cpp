/*
 * Lays the picture into the shape of the view's label by one of four fits or a free crop, and
 * keeps the result in the shared record as window percentages and a turn. m_geo holds the pixel
 * layout and a pointer to that same record, so the fit mode is set in both m_data and m_geo
 * whenever it changes. The mouse handlers move the window in m_geo and then call
 * UpdateCropPercent; the slider and the angle field store the turn directly, with m_pushing raised
 * while one is set from the other. Redraw then has PaintPicture build the preview from the record
 * and the geometry.
 */
#include "props_image/DibKirinuki.h"
#include "foundation/ClampedInt.h"

#include "document/VeskDoc.h"
#include "image/DibAdjust.h"
#include "platform/DcRaster.h"
#include "platform/ui/Dialog.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "props_figure/FigurePageTools.h"
#include "props_image/BackRotate.h"
#include "props_image/DibPreview.h"
#include "props_image/ImageAdjustRules.h"
#include "view/VeskView.h"

#include <QLabel>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using namespace figpage;

namespace {
// The largest turn the field takes, in degrees.
constexpr double kMaxTurn = 359.9;

// The preview widget's whole rectangle in area pixels: the area begins one pixel inside the
// border, so a 302 by 242 widget gives a rectangle of that size starting at (-1, -1). Layout and
// dragging are both given this frame, so they work within the same bounds.
QRect FrameOf(const DibPreview *preview)
{
    return preview->Area().adjusted(-1, -1, 1, 1);
}

// Brings a turn into the range from 0 up to but not including 360 by whole turns: -15 becomes 345,
// 360 becomes 0 and 725 becomes 5.
double Normalised(double degrees)
{
    while (degrees < 0)
        degrees += 360;
    while (degrees >= 360)
        degrees -= 360;
    return degrees;
}
} // namespace

CDibKirinuki::CDibKirinuki(DibSheetData &data, QWidget *parent) : CDibPage(QStringLiteral(" 切り抜き "), data, parent)
{
    // m_geo points at the sheet's own record, not a copy, so the sheet's data has to outlive the
    // page.
    m_geo.record = &data.effect;
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *group = new QGroupBox(QStringLiteral("貼り付けタイプ"), this);
    ui::SetControlId(group, 1831);
    auto *gl = new QVBoxLayout(group);
    auto *buttons = new QButtonGroup(this);
    const char *const texts[5] = {"縦フィット", "横フィット", "ジャストフィット", "全体表示", "切り抜き"};
    for (int i = 0; i < 5; ++i) {
        m_fits[i] = new QRadioButton(QString::fromUtf8(texts[i]), group);
        ui::SetControlId(m_fits[i], 1832 + unsigned(i));
        // The button's id is its index and FitChosen takes that id as the fit mode, so the order
        // of the texts has to match the mode values.
        buttons->addButton(m_fits[i], i);
        gl->addWidget(m_fits[i]);
    }
    left->addWidget(group);
    auto *angleRow = new QGridLayout;
    m_slider = Slider(this, 1527, 0, 359, 30, 30);
    m_angle = NumberEdit(this, 1106, 48);
    QWidget *arrows = Arrows(this, 1503, [this](int s) { AngleStep(s); });
    angleRow->addWidget(Label(this, "回転", 0, m_angle), 0, 0);
    angleRow->addWidget(m_angle, 0, 1);
    angleRow->addWidget(arrows, 0, 2);
    angleRow->addWidget(m_slider, 1, 0, 1, 3);
    left->addLayout(angleRow);
    m_level = new QPushButton(QStringLiteral("水平補正"), this);
    m_position = new QPushButton(QStringLiteral("位置補正"), this);
    m_reset = new QPushButton(QStringLiteral("リセット"), this);
    ui::SetControlId(m_level, 1658);
    ui::SetControlId(m_position, 2256);
    ui::SetControlId(m_reset, 1533);
    left->addWidget(m_level);
    left->addWidget(m_position);
    left->addWidget(m_reset);
    left->addStretch(1);
    layout->addLayout(left);
    m_preview = new DibPreview(1406, {302, 242}, this);
    layout->addWidget(m_preview, 0, Qt::AlignTop);

    m_preview->paint = [this](RasterDc &dc, const QRect &area) { PaintPicture(dc, area); };
    m_preview->overlay = [this](QImage &image) {
        if (!m_geo.HasTarget())
            return;
        XorFrame(image, m_geo.CropWindow());
        // Handles belong to the free crop and are left out during a drag, when just the frame
        // follows the mouse.
        if (m_data.fitMode == FIT_CROP && !m_dragging)
            InvertHandles(image, m_geo.CropWindow());
    };
    m_preview->pressed = [this](QPoint p) { PressAt(p); };
    m_preview->moved = [this](QPoint p) { MoveTo(p); };
    m_preview->released = [this](QPoint p) { ReleaseAt(p); };
    m_preview->rightPressed = [this](QPoint) { RightClick(); };

    connect(buttons, &QButtonGroup::idClicked, this, [this](int id) { FitChosen(id); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) { SliderMoved(v); });
    connect(m_angle, &QLineEdit::textChanged, this, [this] { AngleEdited(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { ResetClicked(); });
    connect(m_level, &QPushButton::clicked, this, [this] { LevelClicked(0); });
    connect(m_position, &QPushButton::clicked, this, [this] { LevelClicked(1); });
}

bool CDibKirinuki::OnInitDialog()
{
    if (m_data.preview)
        m_geo.image = QSize(m_data.preview->GetWidth(), m_data.preview->GetHeight());
    // The image size, the fit mode and the target shape are put into m_geo before RecalcLayout,
    // which works from what m_geo holds.
    m_geo.fitMode = m_data.fitMode;
    if (m_data.view && m_data.view->GetDocument()) {
        m_geo.SetTargetShape(*m_data.view->GetDocument(), m_data.view->CurPage);
        m_geo.RecalcLayout(FrameOf(m_preview));
    }
    // setChecked does not emit idClicked, so showing the stored mode does not run FitChosen and
    // its reset. The clamp keeps a mode outside 0 to 4 from indexing past the five buttons.
    m_fits[std::clamp(m_data.fitMode, 0, 4)]->setChecked(true);
    ShowAngle(Record().CropRotation());
    EnableRotationControls();
    return true;
}

void CDibKirinuki::ShowAngle(double degrees)
{
    m_pushing = true;
    const double a = Normalised(degrees);
    PutText(m_angle, QString::asprintf("%5.1f", a).trimmed());
    m_slider->setValue(std::min(359, int(std::lround(a))));
    m_pushing = false;
}

void CDibKirinuki::EnableRotationControls()
{
    const bool crop = m_data.fitMode == FIT_CROP;
    m_slider->setEnabled(crop);
    m_angle->setEnabled(crop);
    if (QWidget *arrows = ui::FindControl(this, 1503))
        arrows->setEnabled(crop);
}

// Only the record changes here; the pixel window in m_geo stays as it was until RecalcLayout runs.
void CDibKirinuki::ResetWindow()
{
    Record().SetWindowWidth(100);
    Record().SetWindowHeight(100);
    Record().SetWindowOffsetX(0);
    Record().SetWindowOffsetY(0);
    Record().SetCropRotation(0);
}

void CDibKirinuki::FitChosen(int mode)
{
    m_data.fitMode = mode;
    m_geo.fitMode = mode;
    // A fit lays the whole picture into the label: no window, no turn.
    if (mode != FIT_CROP && !m_data.view)
        ResetWindow();
    else if (mode != FIT_CROP)
        ResetClicked();
    EnableRotationControls();
    Redraw();
}

void CDibKirinuki::SliderMoved(int degrees)
{
    // The slider knows whole degrees only, so a position equal to the truncated turn is no change:
    // with 45.7 stored, the value 45 leaves the fraction alone.
    if (m_pushing || degrees == ClampedTrunc(Record().CropRotation()) % 360)
        return;
    Record().SetCropRotation(degrees);
    m_pushing = true;
    PutText(m_angle, QString::number(degrees));
    m_pushing = false;
    Redraw();
}

void CDibKirinuki::AngleEdited()
{
    if (m_pushing || !Live())
        return;
    // The picture follows a turn typed within the range. What is not yet
    // one (an emptied field, a lone sign, the "-1" of "-15") leaves the
    // picture as it is and the text as typed: a text put right under the
    // typing took the next key into its own ("-15" became 0.05). The page
    // refuses it when left.
    const std::optional<double> typed = ReadNumber(m_angle->text());
    if (!typed || *typed < 0 || *typed > kMaxTurn)
        return;
    const double v = *typed;
    // The same turn written another way, such as 45 for 45.0, needs no repaint.
    if (v == Normalised(Record().CropRotation()))
        return;
    Record().SetCropRotation(v);
    m_pushing = true;
    // m_pushing keeps SliderMoved out while the slider follows with the truncated degree, 45 for
    // 45.7.
    m_slider->setValue(int(v));
    m_pushing = false;
    Redraw();
}

// The text is set with m_pushing down, so textChanged runs AngleEdited, which checks the range and
// stores the turn. A step of 1 takes 45.0 to 45.1.
void CDibKirinuki::AngleStep(int step)
{
    m_angle->setText(QString::asprintf("%.1f", ToNumber(m_angle->text()) + step * 0.1));
}

void CDibKirinuki::ResetClicked()
{
    if (!m_data.view)
        return;
    ResetWindow();
    // Laid out after the record is back to 100 percent and no offset, so that the geometry starts
    // from the cleared window.
    m_geo.RecalcLayout(FrameOf(m_preview));
    Record().SetCropRotation(0);
    m_pushing = true;
    PutText(m_angle, QStringLiteral("0"));
    m_slider->setValue(0);
    m_pushing = false;
    Redraw();
}

// Moves to the free crop while keeping the window and turn just set: setChecked emits no
// idClicked, so FitChosen does not run, and the mode and controls are brought along by hand.
void CDibKirinuki::SwitchToCrop()
{
    m_fits[FIT_CROP]->setChecked(true);
    m_data.fitMode = FIT_CROP;
    m_geo.fitMode = FIT_CROP;
    EnableRotationControls();
    Redraw();
}

// Applies what the dialog measured, a turn for mode 0 or a shift for mode 1, only when it ends
// with result 1. On any other result the page changes nothing and stays in its fit mode.
void CDibKirinuki::LevelClicked(int mode)
{
    CBackRotate dlg(m_data.source ? m_data.source : m_data.preview, m_data.preview, this);
    dlg.m_pRecord = &Record();
    dlg.m_pView = m_data.view;
    dlg.m_nMode = mode;
    const int result = runLevel ? runLevel(dlg) : dlg.DoModal();
    if (result != 1)
        return;
    if (mode == 0) {
        Record().SetCropRotation(dlg.m_dAngle);
        ShowAngle(dlg.m_dAngle);
    } else {
        // The shift is added to the offset already there, in percent for the record and in pixels
        // for m_geo, so that both go on describing the same window.
        Record().SetWindowOffsetX(Record().WindowOffsetX() + dlg.m_offsetPercent.x());
        Record().SetWindowOffsetY(Record().WindowOffsetY() + dlg.m_offsetPercent.y());
        m_geo.SetCropWindow(m_geo.CropWindow().translated(dlg.m_pixelShift));
    }
    SwitchToCrop();
}

void CDibKirinuki::PaintPicture(RasterDc &dc, const QRect &area)
{
    CDIB *dib = m_data.preview;
    if (!dib || dib->IsEmpty() || !m_geo.HasTarget())
        return;
    const QRect img = m_geo.ImageRect();
    const double rotation = Record().CropRotation();
    const QRect bounds = m_geo.GetOutlineBounds();
    QRect dest = img;
    // An unturned fit places the picture by the fit rule inside the crop window; a free crop or a
    // turned picture keeps the geometry's image rectangle.
    if (rotation == 0 && m_data.fitMode != FIT_CROP) {
        const QSize target = imageadjust::FitSizeIntoBox(bounds.size(), img.size());
        const QRect win(m_geo.CropWindow().topLeft(), m_geo.GetCropWindowSize(target));
        dest = imageadjust::PlacePictureInWindow({dib->GetWidth(), dib->GetHeight()}, win, m_data.fitMode);
    }
    auto draw = [&](RasterDc &into, CDIB &picture) {
        const IntRect r{dest.x(), dest.y(), dest.x() + dest.width(), dest.y() + dest.height()};
        if (rotation != 0)
            picture.DrawWithEffect(into, false, nullptr, 0, false, false, false, 0, r, rotation);
        else
            picture.Draw(into, r);
    };
    // The whole picture faded, then what the label will show at full
    // strength through the label's shape.
    auto faded = dib->Clone();
    if (faded && faded->ConvertTo24Bit()) {
        MemBlock washed = CreateWashedOutDib(faded->GetBits(), 50, true);
        // The mask is taken off before Empty and put back after Attach, so the faded copy is drawn
        // through the same mask as the picture. If a step fails, only the faded layer is missing;
        // the full-strength part below is still drawn.
        DIBMASK mask = faded->TakeMask();
        faded->Empty();
        if (!washed.isNull() && faded->Attach(washed) == 0) {
            faded->SetMask(std::move(mask));
            draw(dc, *faded);
        }
    }
    QImage full(area.size(), QImage::Format_RGB32);
    full.fill(Qt::white);
    {
        RasterDc fullDc(&full);
        draw(fullDc, *dib);
        fullDc.End();
    }
    const QSize fitted = m_geo.FitTargetToImage(bounds, dest);
    const QRegion region = m_geo.BuildTargetRegion(m_geo.GetCropWindowSize(fitted), bounds);
    // A QImage takes one active painter at a time, so the raster context is ended before the
    // QPainter opens on its image.
    dc.End();
    QPainter p(&dc.Image());
    p.setClipRegion(region.intersected(area));
    p.drawImage(QPoint(0, 0), full);
}

// Starts a drag, in the free crop only. A negative handle number means that none was hit: the
// press then moves the window if it lies inside it and is ignored if it lies outside.
void CDibKirinuki::PressAt(QPoint p)
{
    if (m_data.fitMode != FIT_CROP || !m_geo.HasTarget())
        return;
    const int h = m_geo.HitTestHandle(p);
    if (h < 0 && !m_geo.CropWindow().contains(p))
        return;
    m_geo.BeginDrag(h, p);
    m_dragging = true;
    m_preview->setCursor(h < 0 ? Qt::SizeAllCursor : Qt::SizeFDiagCursor);
    Redraw();
}

void CDibKirinuki::MoveTo(QPoint p)
{
    if (!m_dragging) {
        const int h = m_data.fitMode == FIT_CROP ? m_geo.HitTestHandle(p) : -1;
        static const Qt::CursorShape shapes[4] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                  Qt::SizeHorCursor};
        // Opposite handles share a cursor: 0 and 4 one diagonal, 2 and 6 the other, 1 and 5 the
        // vertical arrow, 3 and 7 the horizontal one.
        m_preview->setCursor(h < 0 ? Qt::ArrowCursor : shapes[h % 4]);
        return;
    }
    // The percentages follow during the drag, not just at its end, so the record matches the
    // window at each repaint. When DragTo returns false, neither is touched.
    if (m_geo.DragTo(p, FrameOf(m_preview))) {
        m_geo.UpdateCropPercent();
        Redraw();
    }
}

// A right click may have ended the drag while the left button was still down, so a release without
// a drag is ignored.
void CDibKirinuki::ReleaseAt(QPoint)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_geo.UpdateCropPercent();
    Redraw();
}

void CDibKirinuki::RightClick()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_geo.CancelDrag();
    // MoveTo has already stored percentages during the drag, so they are worked out again from the
    // window CancelDrag leaves.
    m_geo.UpdateCropPercent();
    Redraw();
}

// The angle is checked only while its field is enabled, that is in the free crop. Nothing is
// stored here, because AngleEdited stores a turn within the range as it is typed.
bool CDibKirinuki::OnKillActive()
{
    // The window is the die-cut page's too: only choosing a fit mode here
    // gives it up, never looking at the page. An angle that is no number
    // would leave the picture turned by the last one typed without a word.
    if (const std::optional<double> turn = ReadNumber(m_angle->text());
        m_angle->isEnabled() && (!turn || *turn < 0 || *turn > kMaxTurn))
        return Refuse(QStringLiteral("回転角度は 0 ～ 359.9 の間で指定してください。"), m_angle);
    return true;
}
