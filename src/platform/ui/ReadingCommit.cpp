#include "platform/ui/ReadingCommit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMdiSubWindow>
#include <QVariant>
#include <QWidget>

namespace ui {
namespace {

// Whether event, on its way to watched, takes the keys or the window away
// from the editor that has the focus.
bool LeavesTheEditor(const QObject *watched, const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
        // Before the shortcut acts: Alt and a menu's letter drops the menu
        // down, which takes the keys without the input method committing;
        // Alt and a button's letter presses the button.
        return true;
    case QEvent::Close: {
        // A top-level window or a document window closing with the focus
        // inside it: its close handling may store its fields.
        const auto *w = qobject_cast<const QWidget *>(watched);
        const QWidget *focus = QApplication::focusWidget();
        return w && focus && (w->isWindow() || qobject_cast<const QMdiSubWindow *>(w)) &&
               (focus == w || w->isAncestorOf(focus));
    }
    default:
        return false;
    }
}

class ReadingCommitFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (LeavesTheEditor(watched, event) && QGuiApplication::focusObject() &&
            QInputMethod::queryFocusObject(Qt::ImEnabled, QVariant()).toBool())
            QGuiApplication::inputMethod()->commit();
        return false;
    }
};

} // namespace

void InstallReadingCommit()
{
    static ReadingCommitFilter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new ReadingCommitFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace ui
