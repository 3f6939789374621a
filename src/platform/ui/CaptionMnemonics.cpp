#include "platform/ui/CaptionMnemonics.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QVariant>

namespace ui {
namespace {

bool TakesFocus(const QWidget *w)
{
    return !qobject_cast<const QLabel *>(w) && (w->focusPolicy() & Qt::TabFocus);
}

// The first control within a layout item: the widget itself, else its first
// child that takes the focus (a group box's first button), else the first of
// a nested layout.
QWidget *FirstControl(QLayoutItem *item)
{
    if (!item)
        return nullptr;
    if (QWidget *w = item->widget()) {
        if (qobject_cast<QLabel *>(w))
            return nullptr;
        if (TakesFocus(w))
            return w;
        for (QWidget *child : w->findChildren<QWidget *>())
            if (TakesFocus(child))
                return child;
        return nullptr;
    }
    if (QLayout *l = item->layout())
        for (int i = 0; i < l->count(); ++i)
            if (QWidget *w = FirstControl(l->itemAt(i)))
                return w;
    return nullptr;
}

// The control after the item at index within layout, by the layout's kind.
QWidget *FollowerIn(QLayout *layout, int index)
{
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        int row = 0, col = 0, rows = 0, cols = 0;
        grid->getItemPosition(index, &row, &col, &rows, &cols);
        // Pictures and other captions in the row are passed over.
        for (int c = col + cols; c < grid->columnCount(); ++c)
            if (QWidget *w = FirstControl(grid->itemAtPosition(row, c)))
                return w;
        // A caption above its control.
        return FirstControl(grid->itemAtPosition(row + rows, col));
    }
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        int row = 0;
        QFormLayout::ItemRole role{};
        form->getItemPosition(index, &row, &role);
        return role == QFormLayout::LabelRole ? FirstControl(form->itemAt(row, QFormLayout::FieldRole)) : nullptr;
    }
    for (int i = index + 1; i < layout->count(); ++i) {
        QLayoutItem *next = layout->itemAt(i);
        if (next->spacerItem())
            continue;
        return FirstControl(next);
    }
    return nullptr;
}

// Searches layout and the layouts nested in it for the one that holds label.
QWidget *FindFollower(QLayout *layout, const QLabel *label, bool &found)
{
    for (int i = 0; i < layout->count() && !found; ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == label) {
            found = true;
            return FollowerIn(layout, i);
        }
        if (QLayout *inner = item->layout()) {
            QWidget *w = FindFollower(inner, label, found);
            if (found)
                return w;
        }
    }
    return nullptr;
}

bool HasCaptionMnemonic(const QString &text)
{
    static const QRegularExpression mnemonic(QStringLiteral("\\(&[0-9A-Za-z]\\)"));
    return text.contains(mnemonic);
}

// The caption a control was given, kept on the control.
const char *const kCaptionOf = "vesk_caption";

// A caption stands for its control: greyed with it, and while the control
// cannot take the focus its letter is left to the buttons that carry the
// same one ("部署名1(&D)" of a field that is off, "追加(&D)" of the page),
// which Qt would otherwise only cycle the focus among.
void FollowControl(QWidget *control)
{
    const auto label = control->property(kCaptionOf).value<QPointer<QObject>>();
    if (auto *caption = qobject_cast<QLabel *>(label.data()))
        caption->setEnabled(control->isEnabled());
}

class CaptionFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *label = qobject_cast<QLabel *>(obj))
                AttachCaptionBuddy(label);
        } else if (event->type() == QEvent::EnabledChange && obj->isWidgetType()) {
            FollowControl(static_cast<QWidget *>(obj));
        }
        return false;
    }
};

} // namespace

QWidget *CaptionTarget(const QLabel *label)
{
    const QWidget *parent = label ? label->parentWidget() : nullptr;
    if (!parent)
        return nullptr;
    if (parent->layout()) {
        bool found = false;
        QWidget *w = FindFollower(parent->layout(), label, found);
        if (found)
            return w;
    }
    // Placed by its position: the control made after it, as the focus
    // moves on from it.
    for (QWidget *w = label->nextInFocusChain(); w && w != label; w = w->nextInFocusChain()) {
        if (w->parentWidget() != parent)
            continue;
        if (qobject_cast<QLabel *>(w))
            return nullptr;
        if (TakesFocus(w))
            return w;
    }
    return nullptr;
}

bool AttachCaptionBuddy(QLabel *label)
{
    if (label->buddy())
        return true;
    if (!HasCaptionMnemonic(label->text()))
        return false;
    QWidget *target = CaptionTarget(label);
    if (!target)
        return false;
    label->setBuddy(target);
    target->setProperty(kCaptionOf, QVariant::fromValue(QPointer<QObject>(label)));
    FollowControl(target);
    return true;
}

void InstallCaptionMnemonics()
{
    static CaptionFilter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new CaptionFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace ui
