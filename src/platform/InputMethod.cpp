#include "platform/InputMethod.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QMetaObject>
#include <QWindow>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace inputmethod {
namespace {

const char *const kOpen = "vesk_imeOpen";
const char *const kConversion = "vesk_imeConversion";
const char *const kSentence = "vesk_imeSentence";
// Set once a field's input-method handling was turned off for direct input:
// it still counts as a field with an input context.
const char *const kDirect = "vesk_imeDirect";

// Qt's line and text edits answer the input method's question whether they
// take composed text from their own state (enabled and writable), whatever
// their attribute says, and IBus and Fcitx ask exactly that. A field set to
// direct input answers no.
class DirectInputAnswer : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() != QEvent::InputMethodQuery)
            return false;
        auto *w = qobject_cast<QWidget *>(obj);
        if (!w || !w->property(kDirect).toBool() || w->testAttribute(Qt::WA_InputMethodEnabled))
            return false;
        auto *query = static_cast<QInputMethodQueryEvent *>(event);
        const Qt::InputMethodQueries queries = query->queries();
        for (uint bit = 0; bit < 32; ++bit) {
            const auto q = Qt::InputMethodQuery(int(queries & (1u << bit)));
            if (q)
                query->setValue(q, q == Qt::ImEnabled ? QVariant(false) : w->inputMethodQuery(q));
        }
        query->accept();
        return true;
    }
};

DirectInputAnswer &directInputAnswer()
{
    // Owned by the application, made again should a new one start.
    static QPointer<DirectInputAnswer> answer;
    if (!answer)
        answer = new DirectInputAnswer(QCoreApplication::instance());
    return *answer;
}

// Passes what Qt can express on to the input method.
void applyHints(QWidget *w)
{
    bool latin = !openStatus(w) || !(conversionMode(w) & IME_CMODE_NATIVE);
    Qt::InputMethodHints hints = w->inputMethodHints() & ~Qt::InputMethodHints(Qt::ImhPreferLatin);
    if (latin)
        hints |= Qt::ImhPreferLatin;
    if (hints != w->inputMethodHints()) {
        w->setInputMethodHints(hints);
        if (w->hasFocus() && QGuiApplication::instance())
            QGuiApplication::inputMethod()->update(Qt::ImHints);
    }
    // Linux input methods give a widget without input-method handling direct
    // input, which is what an alphanumeric field or a closed input method
    // asks for; the other modes stay recorded only.
    if (hasContext(w) && w->testAttribute(Qt::WA_InputMethodEnabled) == latin) {
        if (latin && QCoreApplication::instance() && !w->property(kDirect).isValid())
            w->installEventFilter(&directInputAnswer());
        w->setProperty(kDirect, latin);
        w->setAttribute(Qt::WA_InputMethodEnabled, !latin);
    }
}

} // namespace

bool hasContext(const QWidget *w)
{
    return w && (w->testAttribute(Qt::WA_InputMethodEnabled) || w->property(kDirect).toBool());
}

bool openStatus(const QWidget *w)
{
    QVariant v = w ? w->property(kOpen) : QVariant();
    return v.isValid() ? v.toBool() : true;
}

void setOpenStatus(QWidget *w, bool open)
{
    if (!w)
        return;
    // Fix the mode the hints imply before the hints change with the status.
    if (!w->property(kConversion).isValid())
        w->setProperty(kConversion, conversionMode(w));
    w->setProperty(kOpen, open);
    applyHints(w);
}

uint32_t conversionMode(const QWidget *w)
{
    if (!w)
        return 0;
    QVariant v = w->property(kConversion);
    if (v.isValid())
        return v.toUInt();
    if (w->inputMethodHints() & (Qt::ImhPreferLatin | Qt::ImhLatinOnly))
        return IME_CMODE_ALPHANUMERIC;
    return IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE;
}

void setConversionMode(QWidget *w, uint32_t mode)
{
    if (!w)
        return;
    w->setProperty(kConversion, mode);
    applyHints(w);
}

uint32_t sentenceMode(const QWidget *w)
{
    QVariant v = w ? w->property(kSentence) : QVariant();
    return v.isValid() ? v.toUInt() : IME_SMODE_PHRASEPREDICT;
}

void setSentenceMode(QWidget *w, uint32_t mode)
{
    if (w)
        w->setProperty(kSentence, mode);
}

void retellWhenFocusSettles(QWidget *w)
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!w || !gui)
        return;
    // One check for the changes of one turn of the event loop, made after
    // them: the last one is what counts.
    auto settled = [w] {
        static const char *const kPending = "vesk_imeRetellPending";
        if (w->property(kPending).toBool())
            return;
        w->setProperty(kPending, true);
        QMetaObject::invokeMethod(
            w,
            [w] {
                w->setProperty(kPending, false);
                auto *focus = qobject_cast<QWidget *>(QGuiApplication::focusObject());
                if (focus && (focus == w || w->isAncestorOf(focus)) && focus->hasFocus())
                    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
            },
            Qt::QueuedConnection);
    };
    QObject::connect(gui, &QGuiApplication::focusWindowChanged, w, settled);
    QObject::connect(gui, &QGuiApplication::focusObjectChanged, w, settled);
}

} // namespace inputmethod
