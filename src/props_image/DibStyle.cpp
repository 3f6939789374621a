/*
 * Edits the picture's border in the shared record and shows it on the preview. Each handler writes
 * its value to the record and calls Redraw, and the paint callback reads the border from the
 * record, not from the controls. The width is handled twice: WidthEdited follows the typing, and
 * OnKillActive decides whether the text can stand when the page is left.
 */
#include "props_image/DibStyle.h"

#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "platform/DcRaster.h"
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

using namespace figpage;

CDibStyle::CDibStyle(DibSheetData &data, QWidget *parent) : CDibPage(QStringLiteral("枠"), data, parent)
{
    auto *layout = new QHBoxLayout(this);
    auto *controls = new QGridLayout;
    m_check = new QCheckBox(QStringLiteral("枠をつける(&F)"), this);
    ui::SetControlId(m_check, 1161);
    controls->addWidget(m_check, 0, 0, 1, 4);
    m_color = new CColorButton(this);
    ui::SetControlId(m_color, 1341);
    m_width = NumberEdit(this, 1163, 40);
    SetNumberHints(m_width, false);
    QWidget *arrows = IntegerArrows(this, 1164, m_width, 0, 20);
    QWidget *colourLabel = Label(this, "色(&R)", 1255, m_color);
    QWidget *widthLabel = Label(this, "太さ(&W)", 1169, m_width);
    QWidget *unit = Label(this, "ﾎﾟｲﾝﾄ", 1168);
    controls->addWidget(colourLabel, 1, 0);
    controls->addWidget(m_color, 1, 1, 1, 3);
    controls->addWidget(widthLabel, 2, 0);
    controls->addWidget(m_width, 2, 1);
    controls->addWidget(arrows, 2, 2);
    controls->addWidget(unit, 2, 3);
    controls->setRowStretch(3, 1);
    // The labels, the unit and the arrows are listed with the fields so that ShowControls hides or
    // shows them together.
    m_borderControls = {colourLabel, m_color, widthLabel, m_width, arrows, unit};
    layout->addLayout(controls);
    m_preview = new DibPreview(1406, PreviewSize(), this);
    layout->addWidget(m_preview, 0, Qt::AlignTop);

    m_preview->paint = [this](RasterDc &dc, const QRect &area) {
        CDIB *dib = m_data.preview;
        if (!dib || dib->IsEmpty())
            return;
        const QRect r = imageadjust::PreviewImageRect({dib->GetWidth(), dib->GetHeight()}, area);
        DrawPicture(dc, *dib, r);
        // The context is ended before a QPainter opens on the same image, which takes one active
        // painter at a time.
        dc.End();
        if (Record().BorderOn()) {
            QPainter p(&dc.Image());
            const int w = std::max(1, int(Record().BorderWidth()));
            p.setPen(QPen(QColor(GetRValue(Record().BorderColor()), GetGValue(Record().BorderColor()),
                                 GetBValue(Record().BorderColor())),
                          w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            // Half a pixel inwards puts the pen's centre on the middle of the outermost pixels: a
            // width of 1 covers just those, and a width of 5 reaches 2 pixels outside the picture
            // and 3 inside.
            p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    };
    connect(m_check, &QCheckBox::clicked, this, [this](bool on) { BorderClicked(on); });
    connect(m_width, &QLineEdit::textChanged, this, [this] { WidthEdited(); });
    connect(m_color, &QPushButton::clicked, this, [this] { ColorClicked(); });
}

// setChecked does not emit clicked, so BorderClicked does not run and ShowControls is called here
// to match the stored state.
bool CDibStyle::OnInitDialog()
{
    m_color->SetColor(Record().BorderColor());
    m_check->setChecked(Record().BorderOn() != 0);
    PutText(m_width, QString::number(uint32_t(Record().BorderWidth())));
    ShowControls();
    return true;
}

void CDibStyle::ShowControls()
{
    for (QWidget *w : m_borderControls)
        w->setVisible(Record().BorderOn() != 0);
}

void CDibStyle::BorderClicked(bool on)
{
    Record().SetBorderOn(on ? 1 : 0);
    ShowControls();
    Redraw();
}

// Typing 12 stores 12. The number 25 is whole but outside 0 to 20, so v stays 0 and 0 is stored.
// Text that ReadInteger does not take either returns before the record changes.
void CDibStyle::WidthEdited()
{
    if (!Live())
        return;
    // A whole number out of range draws no border; a fraction or what is
    // not yet a whole number draws what it drew, never a cut-off number.
    const QString text = m_width->text();
    int v = 0;
    if (const std::optional<int> typed = WholeNumberIn(text, 0, 20))
        v = *typed;
    else if (!ReadInteger(text))
        return;
    if (v != Record().BorderWidth())
        Record().SetBorderWidth(v);
    Redraw();
}

void CDibStyle::ColorClicked()
{
    if (PickButtonColor(*m_color, m_data.palette, this, m_data.runPalette)) {
        Record().SetBorderColor(m_color->m_color);
        Redraw();
    }
}

// With the border off the width field is hidden, so its text is not checked and the record keeps
// its width. With it on, the text has to be a whole number from 0 to 20; a typed 25, for which
// WidthEdited stored 0, therefore keeps the page in front until it is corrected.
bool CDibStyle::OnKillActive()
{
    if (!Record().BorderOn())
        return true;
    const std::optional<int> v = WholeNumberIn(m_width->text(), 0, 20);
    if (!v)
        return Refuse(QStringLiteral("太さは0～20の間で指定してください。"), m_width);
    Record().SetBorderWidth(*v);
    return true;
}
