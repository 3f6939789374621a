#include "platform/InputMethod.h"

#include <QGuiApplication>
#include <QInputMethod>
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

} // namespace inputmethod
