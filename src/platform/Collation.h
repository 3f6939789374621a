#pragma once
// Comparison of names for people, as the system's locale comparison with the
// Japanese rules gives it: letters in their dictionary order, with the width
// (full-width or half-width), the kana type (hiragana or katakana) and the
// case of a character ignored. Voiced marks and accents still count.

#include <QString>
#include <string>

namespace collation {

// < 0, 0 or > 0 as a sorts before, with or after b.
int compareIgnoringWidthKanaCase(const QString &a, const QString &b);

// A key whose byte order is that comparison; for sorting many names.
std::string sortKeyIgnoringWidthKanaCase(const QString &text);

} // namespace collation
