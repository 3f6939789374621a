/*
 * Edits the transparent colours of a picture: four boxes show the keys, and a click into the
 * preview samples a pixel into the selected box. The handlers write straight into the record and
 * the boxes read it back when they repaint, so a changed key needs an update of its box. The
 * tolerance differs: it stays text in its field until OnKillActive checks and stores it. Painting
 * the preview leaves the picture's place in m_imageRect, through which PreviewClicked maps a click
 * back to a pixel.
 */
#include "props_image/DibTrans.h"

#include "foundation/widgets/NumberSpinBox.h"
#include "platform/DcRaster.h"
#include "platform/MulDiv.h"
#include "platform/ui/Dialog.h"
#include "props_figure/FigurePageTools.h"
#include "props_image/DibPreview.h"
#include "props_image/ImageAdjustRules.h"

#include <QLabel>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

using namespace figpage;

namespace {
// A COLORREF keeps red in its lowest byte, the reverse of Qt's packed colours, so the channels go
// over one by one: 0x0000FF becomes QColor(255, 0, 0).
QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
} // namespace

CDibTrans::CDibTrans(DibSheetData &data, QWidget *parent) : CDibPage(QStringLiteral("透明"), data, parent)
{
    auto *layout = new QHBoxLayout(this);
    auto *controls = new QGridLayout;
    m_check = new QCheckBox(QStringLiteral("指定色を透明にする(&T)"), this);
    ui::SetControlId(m_check, 1599);
    controls->addWidget(m_check, 0, 0, 1, 4);
    QWidget *keysLabel = Label(this, "透明にする色", 1414);
    controls->addWidget(keysLabel, 1, 0, 1, 4);
    auto *boxes = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_boxes[i] = new DibPreview(1401 + unsigned(i), {30, 30}, this);
        m_boxes[i]->overlay = [this, i](QImage &image) {
            QPainter p(&image);
            QRect r(0, 0, image.width(), image.height());
            // The selected box is first filled black and the key then painted 2 pixels further in,
            // which leaves a black frame; a 30 pixel box shows 26 pixels of colour.
            if (i == m_nCurrent) {
                p.fillRect(r, Qt::black);
                r.adjust(2, 2, -2, -2);
            }
            const COLORREF c = Record().KeyColor(i);
            if (c == IMAGEEFFECT::kUnusedKey) {
                p.fillRect(r, palette().button().color());
                p.setPen(Qt::black);
                p.drawLine(r.topLeft(), r.bottomRight());
                p.drawLine(r.topRight(), r.bottomLeft());
            } else {
                p.fillRect(r, ToQColor(c));
            }
        };
        m_boxes[i]->pressed = [this, i](QPoint) { SelectBox(i); };
        boxes->addWidget(m_boxes[i]);
    }
    controls->addLayout(boxes, 2, 0, 1, 4);
    auto *clear = new QPushButton(QStringLiteral("色指定の取り消し(&C)"), this);
    ui::SetControlId(clear, 1069);
    controls->addWidget(clear, 3, 0, 1, 4);
    m_topLeft = new QCheckBox(QStringLiteral("左上の色を自動的に透明にする(&L)"), this);
    ui::SetControlId(m_topLeft, 1884);
    controls->addWidget(m_topLeft, 4, 0, 1, 4);
    m_tolerance = NumberEdit(this, 1670, 40);
    SetNumberHints(m_tolerance, false);
    QWidget *toleranceLabel = Label(this, "許容範囲", 1674, m_tolerance);
    QWidget *arrows = IntegerArrows(this, 1679, m_tolerance, 0, 100);
    controls->addWidget(toleranceLabel, 5, 0);
    controls->addWidget(m_tolerance, 5, 1);
    controls->addWidget(arrows, 5, 2);
    controls->setRowStretch(6, 1);
    layout->addLayout(controls);
    // ShowControls shows and hides exactly this list, so a control that makes sense only with
    // transparency on has to be added here as well as to the layout.
    m_keyControls = {keysLabel, m_boxes[0], m_boxes[1], m_boxes[2], m_boxes[3], clear, m_topLeft,
                     toleranceLabel, m_tolerance, arrows};

    m_preview = new DibPreview(1406, PreviewSize(), this);
    layout->addWidget(m_preview, 0, Qt::AlignTop);
    m_preview->paint = [this](RasterDc &dc, const QRect &area) {
        dc.End();
        // The painter is a temporary that ends with this statement, since Qt allows an image only
        // one active painter at a time and DrawPicture works on the same dc next.
        QPainter(&dc.Image()).fillRect(area, QColor(128, 128, 128));
        CDIB *dib = m_data.preview;
        if (!dib || dib->IsEmpty())
            return;
        m_imageRect = imageadjust::PreviewImageRect({dib->GetWidth(), dib->GetHeight()}, area);
        DrawPicture(dc, *dib, m_imageRect);
    };
    m_preview->pressed = [this](QPoint p) { PreviewClicked(p); };
    m_preview->moved = [this](QPoint) {
        // The cross cursor must follow the same condition as PreviewClicked, or it would promise a
        // pick that the click ignores.
        const bool picking = Record().TransparencyOn() && !(m_topLeft->isChecked() && m_nCurrent == 0);
        m_preview->setCursor(picking ? Qt::CrossCursor : Qt::ArrowCursor);
    };

    connect(m_check, &QCheckBox::clicked, this, [this](bool on) { TransparencyClicked(on); });
    connect(m_topLeft, &QCheckBox::clicked, this, [this](bool on) { TopLeftClicked(on); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearClicked(); });
}

// setChecked does not emit clicked, so filling the controls from the record does not run the
// handlers and samples no key anew.
bool CDibTrans::OnInitDialog()
{
    m_check->setChecked(Record().TransparencyOn() != 0);
    m_topLeft->setChecked(Record().AutoTopLeftKey() != 0);
    PutText(m_tolerance, QString::number(Record().Tolerance()));
    ShowControls();
    return true;
}

void CDibTrans::ShowControls()
{
    for (QWidget *w : m_keyControls)
        w->setVisible(Record().TransparencyOn() != 0);
}

void CDibTrans::TransparencyClicked(bool on)
{
    Record().SetTransparencyOn(on ? 1 : 0);
    // The top-left colour is read only at the moment of a click, so switching transparency on
    // takes it afresh from the present preview.
    if (on && m_topLeft->isChecked())
        TopLeftClicked(true);
    ShowControls();
    Redraw();
    for (DibPreview *b : m_boxes)
        b->update();
}

void CDibTrans::TopLeftClicked(bool on)
{
    if (on) {
        // Without a preview key 0 keeps its colour, but the record still notes that it follows the
        // corner.
        if (m_data.preview)
            Record().SetKeyColor(0, m_data.preview->GetPixelColor(0, 0));
        Record().SetAutoTopLeftKey(1);
        m_boxes[0]->update();
        Redraw();
    } else {
        Record().SetAutoTopLeftKey(0);
    }
}

void CDibTrans::ClearClicked()
{
    if (m_nCurrent == 0) {
        // The first key always takes part: it falls back to white.
        Record().SetKeyColor(0, RGB(255, 255, 255));
        // Were the box left checked, the next switching on of transparency would replace the white
        // by the corner pixel. setChecked does not emit clicked, so the record's flag is cleared
        // by hand.
        m_topLeft->setChecked(false);
        Record().SetAutoTopLeftKey(0);
    } else {
        Record().SetKeyColor(m_nCurrent, IMAGEEFFECT::kUnusedKey);
    }
    m_boxes[m_nCurrent]->update();
}

void CDibTrans::SelectBox(int box)
{
    // With transparency off the selection stays where it is; the range check keeps m_nCurrent a
    // valid index into m_boxes.
    if (!Record().TransparencyOn() || box == m_nCurrent || box < 0 || box > 3)
        return;
    const int old = m_nCurrent;
    m_nCurrent = box;
    m_boxes[old]->update();
    m_boxes[box]->update();
}

void CDibTrans::PreviewClicked(QPoint p)
{
    CDIB *dib = m_data.preview;
    if (!Record().TransparencyOn() || !dib || (m_topLeft->isChecked() && m_nCurrent == 0))
        return;
    // A click can arrive before the first paint has set the rectangle, so it is worked out here by
    // the rule the paint uses.
    if (m_imageRect.isEmpty())
        m_imageRect = imageadjust::PreviewImageRect({dib->GetWidth(), dib->GetHeight()}, m_preview->Area());
    if (!m_imageRect.contains(p))
        return;
    // Scales from drawn pixels to picture pixels: in a picture 200 wide drawn 100 wide, a click 30
    // pixels in reads column 60. The std::min below holds the result to the last column and row.
    const int x = MulDiv(p.x() - m_imageRect.x(), dib->GetWidth(), m_imageRect.width());
    const int y = MulDiv(p.y() - m_imageRect.y(), dib->GetHeight(), m_imageRect.height());
    Record().SetKeyColor(m_nCurrent,
                         dib->GetPixelColor(std::min(x, dib->GetWidth() - 1), std::min(y, dib->GetHeight() - 1)));
    m_boxes[m_nCurrent]->update();
}

bool CDibTrans::OnKillActive()
{
    // The tolerance field is hidden while transparency is off, so its text is neither checked nor
    // stored and cannot keep the user on the page.
    if (!Record().TransparencyOn())
        return true;
    const std::optional<int> v = WholeNumberIn(m_tolerance->text(), 0, 100);
    if (!v)
        return Refuse(QStringLiteral("許容範囲は0～100の間で指定してください。"), m_tolerance);
    Record().SetTolerance(*v);
    return true;
}
