/*
 * Builds the small controls of the figure pages and turns the texts typed into them into numbers.
 * Numbers are read through Leading, which tells a missing number from a typed 0; ToNumber,
 * ClampedInteger and InRange then differ in what they make of a missing or outsized value. The
 * setters change a control from code while holding back what it would do by itself: PutText blocks
 * the edit's signals, SetRadio lifts the button's exclusiveness.
 */
#include "props_figure/FigurePageTools.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "view/PositionPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace figpage {

QLineEdit *NumberEdit(QWidget *parent, unsigned id, int width)
{
    auto *e = new QLineEdit(parent);
    ui::SetControlId(e, id);
    e->setFixedWidth(width);
    e->setAlignment(Qt::AlignRight);
    SetNumberHints(e, true);
    return e;
}

QWidget *Arrows(QWidget *parent, unsigned id, std::function<void(int)> step)
{
    return MakeUpDownArrows(parent, id, std::move(step));
}

// The text is brought within the range before the step as well as after it: with 1 to 50, a typed
// 800 counts as 50 and a down click gives 49. setText lets the edit's change handlers run, unlike
// PutText. The edit must still exist whenever an arrow is clicked.
QWidget *IntegerArrows(QWidget *parent, unsigned id, QLineEdit *edit, int lo, int hi)
{
    return Arrows(parent, id, [edit, lo, hi](int s) {
        edit->setText(QString::number(std::clamp(ClampedInteger(edit->text(), lo, hi) + s, lo, hi)));
    });
}

QLabel *Label(QWidget *parent, const char *text, unsigned id, QWidget *buddy)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    if (buddy)
        l->setBuddy(buddy);
    if (id)
        ui::SetControlId(l, id);
    return l;
}

QSlider *Slider(QWidget *parent, unsigned id, int lower, int upper, int tick, int page)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    ui::SetControlId(s, id);
    s->setRange(lower, upper);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(tick);
    s->setPageStep(page);
    return s;
}

void PutText(QLineEdit *edit, const QString &text)
{
    // Setting an equal text would still move the cursor to the end, so it is left alone.
    if (edit->text() == text)
        return;
    const QSignalBlocker block(edit);
    edit->setText(text);
}

namespace {

constexpr double kLargestTyped = 1e7;

// The field's number and whether it holds one (and nothing else).
double Leading(const QString &text, bool &found)
{
    const std::optional<double> v = ReadNumber(text);
    found = v.has_value();
    return v.value_or(0.0);
}

} // namespace

double ToNumber(const QString &text)
{
    bool found = false;
    const double v = Leading(text, found);
    if (!found || !std::isfinite(v))
        return 0.0;
    return std::clamp(v, -kLargestTyped, kLargestTyped);
}

int ClampedInteger(const QString &text, int lo, int hi)
{
    bool found = false;
    const double v = Leading(text, found);
    // The number is cut toward zero and clamped while still a double, since converting one outside
    // int's range is undefined. With -50 to 50, -3.9 gives -3 and 1e12 gives 50.
    return int(std::clamp(!found || std::isnan(v) ? 0.0 : std::trunc(v), double(lo), double(hi)));
}

int ShadowOffset(const QString &text)
{
    return ClampedInteger(text, kMinShadowOffset, kMaxShadowOffset);
}

int TypedShadowOffset(QLineEdit *edit)
{
    return ShadowOffset(edit->text());
}

// ToNumber turns a text without a number into 0, which a range of -5 to 5 would accept, hence the
// HasNumber test. It also caps at ten million either way, so both ends must lie inside that for
// larger numbers to be refused.
bool InRange(const QString &text, double lo, double hi)
{
    const double v = ToNumber(text);
    return HasNumber(text) && v >= lo && v <= hi;
}

bool StartsNumber(const QString &text)
{
    const QString folded = FoldNumberText(text).trimmed();
    return folded.isEmpty() || folded == QLatin1String("-") || folded == QLatin1String("+");
}

bool HasNumber(const QString &text)
{
    bool found = false;
    return std::isfinite(Leading(text, found)) && found;
}


void SetRadio(QRadioButton *button, bool checked)
{
    if (button->isChecked() == checked)
        return;
    // Qt does not let the checked button of an auto-exclusive group be cleared, so exclusiveness
    // is lifted for the change.
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(true);
}

void BringToFront(ui::PropertyPage *page)
{
    ui::PropertySheet *sheet = page->GetSheet();
    if (!sheet)
        return;
    for (int i = 0; i < sheet->GetPageCount(); ++i)
        if (sheet->GetPage(i) == page && sheet->GetActivePage() != page)
            sheet->SetActivePage(i);
}

PreviewFrame::PreviewFrame(unsigned id, std::function<void(QPainter &, const QRect &)> draw, QWidget *parent)
    : QWidget(parent), m_draw(std::move(draw))
{
    ui::SetControlId(this, id);
}

// An outline drawn by drawRect reaches one pixel past its rectangle on the right and at the
// bottom, so the border's rectangle is one smaller each way. A widget of 100 by 60 gives draw an
// inner rectangle of 98 by 58 at 1, 1. m_draw must hold a function, as calling an empty one
// throws.
void PreviewFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Qt::gray);
    p.setBrush(Qt::white);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.setClipRect(inner);
    p.setPen(QPen(palette().windowText().color()));
    p.setBrush(Qt::NoBrush);
    m_draw(p, inner);
}

} // namespace figpage
