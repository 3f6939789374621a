#include "platform/Collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace collation {
namespace {

// One collator per thread: ICU collators are not to be shared while they
// compare. Secondary strength leaves out the tertiary differences of the
// Japanese rules, which are exactly width, kana type and case.
icu::Collator *collator()
{
    thread_local std::unique_ptr<icu::Collator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getJapanese(), status));
        if (U_FAILURE(status) || !c) {
            status = U_ZERO_ERROR;
            c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        if (c) {
            c->setStrength(icu::Collator::SECONDARY);
            status = U_ZERO_ERROR;
            c->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
        }
        return c;
    }();
    return instance.get();
}

icu::UnicodeString toIcu(const QString &s)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(s.utf16()), int32_t(s.size()));
}

} // namespace

int compareIgnoringWidthKanaCase(const QString &a, const QString &b)
{
    icu::Collator *c = collator();
    if (!c)
        return a.compare(b, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = c->compare(toIcu(a), toIcu(b), status);
    if (U_FAILURE(status))
        return a.compare(b, Qt::CaseInsensitive);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

std::string sortKeyIgnoringWidthKanaCase(const QString &text)
{
    icu::Collator *c = collator();
    if (!c)
        return text.toLower().toStdString();
    icu::UnicodeString s = toIcu(text);
    int32_t n = c->getSortKey(s, nullptr, 0);
    std::string key(size_t(std::max(n, 0)), '\0');
    if (n > 0)
        c->getSortKey(s, reinterpret_cast<uint8_t *>(key.data()), n);
    // The key ends in a terminating zero; keep byte comparison of keys exact.
    while (!key.empty() && key.back() == '\0')
        key.pop_back();
    return key;
}

} // namespace collation
