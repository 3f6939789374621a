/*
 * Shows numbered items as small pictures in a combo box. An item's number is stored under
 * Qt::UserRole beside an empty label, and both the open list's delegate and the closed box's
 * paintEvent pass it to DrawItem. That method settles colours, background and clipping, then calls
 * the subclass's DrawSample for the picture itself. A sample may change pen, brush and font
 * freely, because DrawItem restores the painter afterwards.
 */
#include "foundation/widgets/AttributeComboBox.h"

#include "platform/MulDiv.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

// The open list draws through the box, so both look the same.
class SampleDelegate : public QStyledItemDelegate
{
public:
    explicit SampleDelegate(CAttributeComboBox *box) : QStyledItemDelegate(box), m_box(box) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class's paint is not called, so a selected row shows only through the colours
        // DrawItem picks for these flags.
        int state = CAttributeComboBox::Plain;
        if (option.state & QStyle::State_Selected)
            state |= CAttributeComboBox::Selected;
        if (!(option.state & QStyle::State_Enabled) || !m_box->isEnabled())
            state |= CAttributeComboBox::Disabled;
        m_box->DrawItem(*painter, option.rect, index.data(Qt::UserRole).toInt(), state);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), m_box->m_nItemHeight};
    }

private:
    CAttributeComboBox *m_box;
};

} // namespace

CAttributeComboBox::CAttributeComboBox(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new SampleDelegate(this));
}

void CAttributeComboBox::AddValue(int value)
{
    addItem(QString(), value);
}

int CAttributeComboBox::ValueAt(int index) const
{
    return itemData(index, Qt::UserRole).toInt();
}

int CAttributeComboBox::CurrentValue() const
{
    // ValueAt turns a missing item into 0, which is also a value an item may carry, so having no
    // current item needs its own answer.
    return currentIndex() < 0 ? -1 : ValueAt(currentIndex());
}

void CAttributeComboBox::SelectValue(int value)
{
    // findData gives the first of several items with the same value, and -1, which clears the
    // selection, when there is none.
    setCurrentIndex(findData(value, Qt::UserRole));
}

void CAttributeComboBox::DrawItem(QPainter &painter, const QRect &rect, int value, int state) const
{
    // Leaves before anything is painted, so in the closed box the field stays as the style drew
    // it.
    if (!DrawsBackgroundOf(value))
        return;
    const QPalette &pal = palette();
    QColor text, back;
    // Selected wins over Disabled: with both flags set the highlight colours are used and the text
    // is not greyed.
    if (state & Selected) {
        text = pal.color(QPalette::Active, QPalette::HighlightedText);
        back = pal.color(QPalette::Active, QPalette::Highlight);
    } else {
        text = (state & Disabled) ? pal.color(QPalette::Disabled, QPalette::WindowText)
                                  : pal.color(QPalette::Active, QPalette::WindowText);
        back = pal.color(QPalette::Active, QPalette::Base);
    }
    painter.save();
    painter.fillRect(rect, back);
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    // Intersecting keeps a clip the caller has already set. An item 16 pixels high leaves 14 rows
    // for the sample.
    painter.setClipRect(inner, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawSample(painter, inner, value, text, back);
    painter.restore();
}

void CAttributeComboBox::DrawText(QPainter &painter, const QRect &inner, const QString &text,
                                  const QColor &colour) const
{
    // The painter may arrive with another font; setting the box's own keeps list and closed box
    // alike and agrees with the metrics LabelColumnWidth measures.
    painter.setFont(font());
    painter.setPen(colour);
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void CAttributeComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are emptied so that the style draws only the box itself, and the sample is
    // laid over its edit field below.
    option.currentText.clear();
    option.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0)
        return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int state = (hasFocus() ? Selected : Plain) | (isEnabled() ? 0 : Disabled);
    DrawItem(p, field, CurrentValue(), state);
}

// --- samples ---

void CPenStyleComboBox::DrawSample(QPainter &p, const QRect &r, int value, const QColor &text, const QColor &) const
{
    static const Qt::PenStyle kLines[] = {Qt::SolidLine, Qt::DotLine, Qt::DashLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    switch (value) {
    case 0:
        DrawText(p, r, QStringLiteral("透明"), text);
        break;
    case 6:
        DrawText(p, r, QStringLiteral("カットライン"), text);
        break;
    case 7:
        DrawText(p, r, QStringLiteral("折り線"), text);
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
        // Values 1 to 5 use entries 0 to 4, so 3 takes kLines[2], the dashed line. Width 0 makes a
        // cosmetic pen, one pixel wide however the painter is scaled.
        QPen pen(text, 0, kLines[value - 1]);
        p.setPen(pen);
        const int m = r.top() + r.height() / 2;
        p.drawLine(r.left(), m, r.right(), m);
        break;
    }
    default:
        break;
    }
}

void CArrowShapeComboBox::DrawSample(QPainter &p, const QRect &r, int value, const QColor &text, const QColor &) const
{
    const int h = r.height();
    const int m = r.top() + h / 2;
    const int x0 = r.left();
    // The head reaches a fifth of the height to each side of the line: h = 20 gives d = 4. Its
    // length stays 10 pixels at any height.
    const int d = MulDiv(h, 20, 100);
    p.setPen(QPen(text, 0));
    p.drawLine(x0, m, r.right(), m);
    p.setBrush(Qt::black);
    switch (value) {
    case 0:
        p.drawLine(x0, m, x0 + 10, m + d);
        p.drawLine(x0, m, x0 + 10, m - d);
        break;
    case 1: {
        const QPoint pts[] = {{x0, m}, {x0 + 10, m + d}, {x0 + 10, m - d}};
        p.drawPolygon(pts, 3);
        break;
    }
    case 2: {
        const QPoint pts[] = {{x0, m}, {x0 + 10, m + d}, {x0 + 6, m}, {x0 + 10, m - d}};
        p.drawPolygon(pts, 4);
        break;
    }
    case 3: {
        // A quarter of the height is the dot's radius: h = 20 gives c = 5, a 10 by 10 square whose
        // top is at m - 4.
        const int c = MulDiv(h, 25, 100);
        p.drawEllipse(QRect(x0, m - c + 1, 2 * c, 2 * c));
        break;
    }
    default:
        break;
    }
}

void CFillModeComboBox::DrawSample(QPainter &p, const QRect &r, int value, const QColor &text,
                                   const QColor &back) const
{
    static const Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::BDiagPattern,
                                              Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // Undoes Value: Value(2, 3) is 0x20003, which splits into mode 2 and hatch 3.
    const int mode = (value >> 16) & 0xFFFF;
    const int hatch = value & 0xFFFF;
    switch (mode) {
    case 0:
        DrawText(p, r, QStringLiteral("透明"), text);
        break;
    case 1:
        DrawText(p, r, QStringLiteral("単色"), text);
        break;
    case 3:
        DrawText(p, r, QStringLiteral("グラデーション"), text);
        break;
    case 2:
        // The mask rules out negative numbers, so this one bound keeps the index inside the six
        // patterns; a larger hatch shows the bare background.
        if (hatch <= 5) {
            p.fillRect(r, back);
            p.fillRect(r, QBrush(text, kHatches[hatch]));
        }
        break;
    default:
        break;
    }
}

int CPenWidthComboBox::LabelColumnWidth() const
{
    return fontMetrics().horizontalAdvance(QStringLiteral("30")) + 1;
}

void CPenWidthComboBox::DrawSample(QPainter &p, const QRect &r, int value, const QColor &text, const QColor &) const
{
    static const char *const kLabels[] = {"極細", " 1", " 2", " 3", " 4", " 5", "10", "20", "30"};
    if (value < 0 || value > 8)
        return;
    DrawText(p, r, QString::fromUtf8(kLabels[value]), text);
    if (value == 0)
        return;
    const int left = r.left() + LabelColumnWidth();
    const int m = r.top() + r.height() / 2;
    p.setPen(QPen(text, 0));
    if (value == 1) {
        p.drawLine(left, m, r.right(), m);
        return;
    }
    // A bar from the middle minus n to the middle plus n, outlined in the
    // text colour and filled black.
    const int n = value - 1;
    p.setBrush(Qt::black);
    // A one-pixel outline covers one row and column more than the rectangle given to drawRect,
    // hence the one taken off. Value 2 gives n = 1 and three rows, value 8 gives n = 7 and
    // fifteen, before DrawItem's clip cuts what lies outside the inner rectangle.
    p.drawRect(QRect(QPoint(left, m - n), QPoint(r.right() + 1, m + n)).adjusted(0, 0, -1, -1));
}
