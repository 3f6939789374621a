#include "props_figure/FigurePageTools.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace figpage {

QLineEdit *NumberEdit(QWidget *parent, unsigned id, int width)
{
    auto *e = new QLineEdit(parent);
    ui::SetControlId(e, id);
    e->setFixedWidth(width);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QWidget *Arrows(QWidget *parent, unsigned id, std::function<void(int)> step)
{
    auto *box = new QWidget(parent);
    ui::SetControlId(box, id);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int dir : {1, -1}) {
        auto *b = new QToolButton(box);
        b->setArrowType(dir > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QToolButton::clicked, box, [step, dir] { step(dir); });
        layout->addWidget(b);
    }
    return box;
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
    if (edit->text() == text)
        return;
    const QSignalBlocker block(edit);
    edit->setText(text);
}

double ToNumber(const QString &text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

bool HasNumber(const QString &text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    char *end = nullptr;
    std::strtod(bytes.constData(), &end);
    return end != bytes.constData();
}

void SetRadio(QRadioButton *button, bool checked)
{
    if (button->isChecked() == checked)
        return;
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

} // namespace figpage
