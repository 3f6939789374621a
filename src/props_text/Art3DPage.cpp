/*
 * Edits the 3D settings on a private block, m_param, that carries a sample text, and trades only
 * byte ranges with the sheet's block. OnSetActive pulls the ranges in; typing, dragging and the
 * colour button then change the private block and ask the picture to repaint. That repaint is also
 * the way out: outside a drag, PictureDrawn copies bytes 6 to 37 to the sheet and refreshes its
 * preview. OnKillActive checks the typed numbers and makes the final copy. While m_loading is set,
 * text written by the page itself is not taken for typing.
 */
#include "props_text/Art3DPage.h"
#include "foundation/ClampedInt.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/widgets/ColorButton.h"
#include "platform/Codepage.h"
#include "platform/DcRaster.h"
#include "platform/Messages.h"
#include "platform/Strings.h"
#include "props_text/ArtTextSheet.h"
#include "props_text/PageValues.h"
#include "textengine/Text3D.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>

#include <algorithm>
#include <cstring>

namespace {

// Each field has a pair of messages: the first for an empty field, the second for a number that
// can't be read or is out of range.
constexpr uint32_t IDS_ENTER_DEPTH = 42000, IDS_DEPTH_RANGE = 42001;
constexpr uint32_t IDS_ENTER_X = 42002, IDS_X_RANGE = 42003;
constexpr uint32_t IDS_ENTER_Y = 42004, IDS_Y_RANGE = 42005;

// Copies bytes [from, to] of one block into another.
void CopyBytes(ARTTEXTPARAM &dst, const ARTTEXTPARAM &src, size_t from, size_t to)
{
    // Both ends are included, hence the + 1: 6 to 37 copies 32 bytes.
    std::memcpy(dst.raw.data() + from, src.raw.data() + from, to - from + 1);
}

// Draws the sample text and hands the mouse on to the page, which holds all the drag state.
class PictureWnd : public QWidget
{
public:
    PictureWnd(CArt3DPage &page, QWidget *parent) : QWidget(parent), m_page(page)
    {
        setFixedSize(240, 150);
        ui::SetControlId(this, 1013);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        RasterDc dc(width(), height());
        // A copy, because the measured size and the changes below are for the picture only and
        // must not reach the settings.
        ARTTEXTPARAM p = m_page.m_param;
        if (isEnabled() && p.Is3D()) {
            CArtShared::MeasureText(p, m_page.Scale());
            const double w = p.MeasuredWidth(), h = p.MeasuredHeight();
            p.set<uint16_t>(art::OutlineWidth, 0);
            // The picture shows a fifth of the depth: a setting of 100 is drawn as 20.
            p.set<double>(art::Depth, p.get<double>(art::Depth) / 5);
            CText3D t;
            // Centres the measured text: one 100 wide in the 240 wide picture starts at 120 - 50 =
            // 70.
            t.Setup(p, width() / 2 - int(w) / 2, height() / 2 - int(h) / 2, w, h, nullptr, nullptr);
            t.DrawPreview(dc, m_page.m_dragging, m_page.Scale());
        }
        dc.End();
        QPainter painter(this);
        painter.drawImage(0, 0, *dc.ReadBackImage());
        painter.setPen(Qt::gray);
        // A one pixel pen draws a rectangle one pixel wider and higher than its size, so the frame
        // is cut by one to stay inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        // Painting is what passes the settings on. This runs with the 3D switched off too, when no
        // text is drawn, so that switching off also reaches the sheet.
        if (!m_page.m_dragging)
            m_page.PictureDrawn();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Only the left button starts a drag. Moves and releases are passed on unfiltered, and the
        // page ignores moves while m_dragging is false.
        if (e->button() == Qt::LeftButton)
            m_page.ButtonDown(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *e) override { m_page.MouseMove(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent *) override { m_page.ButtonUp(); }

private:
    CArt3DPage &m_page;
};

} // namespace

CArt3DPage::CArt3DPage(CArtTextSheet &sheet) : ui::PropertyPage(QStringLiteral("３Ｄ描画")), m_sheet(sheet)
{
    // The sample's text, faces, size and direction are set once here. OnSetActive copies chosen
    // ranges and not the whole block, which would put the art text in place of the sample.
    m_param.SetText("ABC");
    const std::string gothic = codepage::fromUtf8("ＭＳ ゴシック").value_or("");
    m_param.SetFace(true, gothic);
    m_param.SetFace(false, gothic);
    m_param.set<uint16_t>(art::Size, 220);
    m_param.raw[art::Direction] = 1;

    auto *grid = new QGridLayout(this);
    m_check = new QCheckBox(QStringLiteral("３Ｄ表示にする(&3)"), this);
    ui::SetControlId(m_check, 1060);
    grid->addWidget(m_check, 0, 0, 1, 4);
    // Builds a number field and a narrow spin box of which only the arrows show. The range is set
    // before valueChanged is connected, so the spin box moving from 0 to a lower limit of 10
    // writes nothing into the field.
    auto edit = [&](unsigned id, unsigned spinId, int lo, int hi, QSpinBox *&spin) {
        auto *e = new QLineEdit(this);
        ui::SetControlId(e, id);
        e->setMaximumWidth(70);
        SetNumberHints(e, true);
        spin = new QSpinBox(this);
        ui::SetControlId(spin, spinId);
        spin->setRange(lo, hi);
        spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        spin->setMaximumWidth(20);
        spin->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
        ArrowsOnly(spin);
        StepFromField(spin, e);
        // The arrows write only the field's text; the field's own textChanged handler then stores
        // the value. The guard matters on loading: a depth of 12.5 puts 12 in the spin box, which
        // would otherwise replace the "12.5" just written.
        connect(spin, &QSpinBox::valueChanged, this, [this, e](int v) {
            if (!m_loading)
                e->setText(QString::number(v));
        });
        return e;
    };
    auto *depthLabel = new QLabel(QStringLiteral("奥行き(&D)"), this);
    m_depth = edit(1256, 1257, 10, 200, m_depthSpin);
    auto *mm = new QLabel(QStringLiteral("mm"), this);
    ui::SetControlId(mm, 1563);
    grid->addWidget(depthLabel, 1, 0);
    grid->addWidget(m_depth, 1, 1);
    grid->addWidget(m_depthSpin, 1, 2);
    grid->addWidget(mm, 1, 3);
    m_side = new CColorButton(QStringLiteral("側面色(&S)"), this);
    ui::SetControlId(m_side, 1481);
    m_side->SetColor(0xFF0000);
    auto *sideCaption = new QLabel(QStringLiteral("側面色(&S)"), this);
    sideCaption->setBuddy(m_side);
    grid->addWidget(sideCaption, 1, 4);
    grid->addWidget(m_side, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("３Ｄ描画の角度は下の図をﾄﾞﾗｯｸﾞして指定して下さい")), 2, 0, 1, 5);
    auto *xLabel = new QLabel(QStringLiteral("角度(Ｘ軸)"), this);
    m_x = edit(1015, 1016, -70, 70, m_xSpin);
    auto *yLabel = new QLabel(QStringLiteral("角度(Ｙ軸)"), this);
    m_y = edit(1017, 1018, -70, 70, m_ySpin);
    grid->addWidget(xLabel, 3, 0);
    grid->addWidget(m_x, 3, 1);
    grid->addWidget(m_xSpin, 3, 2);
    grid->addWidget(yLabel, 4, 0);
    grid->addWidget(m_y, 4, 1);
    grid->addWidget(m_ySpin, 4, 2);
    m_picture = new PictureWnd(*this, this);
    grid->addWidget(m_picture, 5, 0, 1, 5);
    grid->setRowStretch(6, 1);
    // What is enabled only while 3D is on. The check box is left out, as it must stay usable to
    // switch 3D on again.
    m_settings = {sideCaption, depthLabel, m_depth, m_depthSpin, mm, m_picture, xLabel, m_x, m_xSpin, yLabel, m_y, m_ySpin, m_side};

    // The clicked signal comes from the user alone, so setChecked in OnSetActive does not run this
    // handler.
    connect(m_check, &QCheckBox::clicked, this, [this] { On3DClicked(); });
    connect(m_depth, &QLineEdit::textChanged, this, [this] { DepthTyped(); });
    connect(m_x, &QLineEdit::textChanged, this, [this] { AngleTyped(true); });
    connect(m_y, &QLineEdit::textChanged, this, [this] { AngleTyped(false); });
    connect(m_side, &QPushButton::clicked, this, [this] { PickSideColour(); });
}

double CArt3DPage::Scale() const
{
    return m_sheet.m_dScale;
}

bool CArt3DPage::OnInitDialog()
{
    // Nothing to fill here: OnSetActive loads the controls at each visit.
    return true;
}

bool CArt3DPage::OnSetActive()
{
    const ARTTEXTPARAM &w = m_sheet.m_param;
    // Three ranges come in, of 32, 8 and 124 bytes, but only the first is ever written back. A
    // setting edited here has to lie in 6 to 37 to reach the sheet.
    CopyBytes(m_param, w, 6, 37);
    CopyBytes(m_param, w, 114, 121);
    CopyBytes(m_param, w, 226, 349);
    m_loading = true;
    m_check->setChecked(m_param.Is3D());
    const double depth = m_param.get<double>(art::Depth);
    // The fields show one decimal, while the block keeps the full value because m_loading holds
    // back the text handlers.
    m_depth->setText(QString::asprintf("%.1f", depth));
    m_depthSpin->setValue(ClampedTrunc(depth));
    m_side->SetColor(m_param.get<uint32_t>(art::SideColor));
    WriteAngles();
    m_xSpin->setValue(ClampedTrunc(m_param.get<double>(art::AngleX)));
    m_ySpin->setValue(ClampedTrunc(m_param.get<double>(art::AngleY)));
    m_loading = false;
    // Reads the 3D flag from the block, so it has to follow the copying above.
    EnableControls();
    return true;
}

void CArt3DPage::WriteAngles()
{
    // The old flag is put back instead of being cleared, since OnSetActive calls this in the
    // middle of its own loading. Without the flag, AngleTyped would store the rounded text: during
    // a drag, 0.75 degrees would turn into 0.8 and the errors would add up.
    const bool loading = m_loading;
    m_loading = true;
    m_x->setText(QString::asprintf("%.1f", m_param.get<double>(art::AngleX)));
    m_y->setText(QString::asprintf("%.1f", m_param.get<double>(art::AngleY)));
    m_loading = loading;
}

void CArt3DPage::EnableControls()
{
    for (QWidget *w : m_settings)
        w->setEnabled(m_param.Is3D());
}

void CArt3DPage::On3DClicked()
{
    // The block is changed first because EnableControls asks it, not the check box.
    m_param.set<uint32_t>(art::On3D, m_check->isChecked() ? 1 : 0);
    EnableControls();
    m_picture->update();
}

void CArt3DPage::DepthTyped()
{
    double v = 0;
    // Half-typed input is passed over without a message. On the way to "15" the field holds "1",
    // which is below 10, so the old depth stays until the second digit. OnKillActive is where a
    // bad value is reported.
    if (m_loading || !isVisible() || !pagevalues::ReadNumber(m_depth->text(), v))
        return;
    if (v >= kMinDepth && v <= kMaxDepth && v != m_param.get<double>(art::Depth)) {
        m_param.set<double>(art::Depth, v);
        m_picture->update();
    }
}

void CArt3DPage::AngleTyped(bool xAxis)
{
    double v = 0;
    if (m_loading || !isVisible() || !pagevalues::ReadNumber((xAxis ? m_x : m_y)->text(), v))
        return;
    const size_t field = xAxis ? art::AngleX : art::AngleY;
    // The same quiet filter as for the depth, with limits of -70 and 70. An unchanged value causes
    // no repaint.
    if (v >= -kMaxAngle && v <= kMaxAngle && v != m_param.get<double>(field)) {
        m_param.set<double>(field, v);
        m_picture->update();
    }
}

void CArt3DPage::PickSideColour()
{
    // The block and the picture change only if the picker reports a choice; the colour is then
    // read back from the button.
    if (PickButtonColor(*m_side, *m_sheet.m_palette, this, m_runPalette)) {
        m_param.set<uint32_t>(art::SideColor, m_side->m_color);
        m_picture->update();
    }
}

void CArt3DPage::ButtonDown(QPoint p)
{
    if (!m_param.Is3D())
        return;
    // The drag has to start inside the grey frame; a press on the frame itself does nothing.
    m_dragging = m_picture->rect().adjusted(1, 1, -1, -1).contains(p);
    if (!m_dragging)
        return;
    // The starting point is set before ApplyDrag, so the press itself turns nothing: the first
    // distance is zero.
    m_last = p;
    ApplyDrag(p);
    m_picture->update();
    // With the mouse grabbed, moves outside the picture still arrive. ButtonUp has to release it.
    m_picture->grabMouse();
}

void CArt3DPage::MouseMove(QPoint p)
{
    if (!m_dragging)
        return;
    ApplyDrag(p);
    m_picture->update();
    // Set after ApplyDrag, which measures the distance from the previous point.
    m_last = p;
}

void CArt3DPage::ButtonUp()
{
    if (m_dragging)
        m_picture->update();
    m_dragging = false;
    m_picture->releaseMouse();
}

void CArt3DPage::ApplyDrag(QPoint p)
{
    // Half the picture stands for 90 degrees, which is 120 pixels across and 75 down. Moving up 10
    // pixels adds 10 * 90 / 75 = 12 degrees to the X angle, and moving right 20 pixels adds 20 *
    // 90 / 120 = 15 to the Y angle. The lower limit of 1 keeps the division from meeting zero.
    const int hw = std::max(1, m_picture->width() / 2), hh = std::max(1, m_picture->height() / 2);
    double x = m_param.get<double>(art::AngleX) + double((m_last.y() - p.y()) * 90) / hh;
    double y = m_param.get<double>(art::AngleY) + double((p.x() - m_last.x()) * 90) / hw;
    // Clamping at each step means that movement beyond 70 degrees isn't stored up: turning back
    // takes effect at once.
    m_param.set<double>(art::AngleX, std::clamp(x, -kMaxAngle, kMaxAngle));
    m_param.set<double>(art::AngleY, std::clamp(y, -kMaxAngle, kMaxAngle));
    WriteAngles();
}

// The sheet keeps everything outside bytes 6 to 37, whatever the sample block holds there.
void CArt3DPage::PictureDrawn()
{
    // Outside a drag the sheet takes the 3D settings, so its preview
    // follows once the mouse is let go.
    CopyBytes(m_sheet.m_param, m_param, 6, 37);
    m_sheet.InvalidatePreview();
}

bool CArt3DPage::OnKillActive()
{
    // With 3D off the disabled fields are not checked, so a bad number in them can't hold the user
    // on the page.
    if (!m_param.Is3D())
        return true;
    struct Check {
        QLineEdit *edit;
        uint32_t enter, range;
        double lo, hi;
    };
    const Check checks[] = {{m_depth, IDS_ENTER_DEPTH, IDS_DEPTH_RANGE, kMinDepth, kMaxDepth},
                            {m_x, IDS_ENTER_X, IDS_X_RANGE, -kMaxAngle, kMaxAngle},
                            {m_y, IDS_ENTER_Y, IDS_Y_RANGE, -kMaxAngle, kMaxAngle}};
    // Stops at the first field at fault: one message, the focus on that field, and false to keep
    // the page open.
    for (const Check &c : checks) {
        const QString text = c.edit->text().trimmed();
        double v = 0;
        if (text.isEmpty()) {
            messageBox(c.enter, MB_OK | MB_ICONEXCLAMATION, this);
        } else if (!pagevalues::ReadNumber(text, v) || v < c.lo || v > c.hi) {
            messageBox(pagevalues::RangeText(strings::text(c.range), int(c.lo), int(c.hi)), MB_OK | MB_ICONEXCLAMATION,
                       this);
        } else {
            continue;
        }
        FocusFieldAtFault(c.edit);
        return false;
    }
    // What passed the checks is what the sheet keeps, also when the last
    // typing came while the page was hidden.
    const size_t fields[] = {art::Depth, art::AngleX, art::AngleY};
    // A second pass, so that the block changes only after all three fields have passed; the order
    // of fields must match that of checks. Storing from the text also rounds a dragged angle to
    // what is shown: 36.04 leaves as 36.0.
    for (size_t i = 0; i < 3; ++i) {
        double v = 0;
        pagevalues::ReadNumber(checks[i].edit->text(), v);
        m_param.set<double>(fields[i], v);
    }
    // Copied directly, as a repaint that would do it may not come before the page is left.
    CopyBytes(m_sheet.m_param, m_param, 6, 37);
    return true;
}
