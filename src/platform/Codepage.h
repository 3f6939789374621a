#pragma once
// Code page 932 text: the bytes that documents, paper lists and settings hold.
// Conversion goes through glibc's iconv "CP932", which matches the Windows
// code page exactly (0x5C stays a backslash, 0x8160 is U+FF5E).

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace codepage {

// True for the first byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
inline bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// True for a byte that can follow a lead byte (0x40-0xFC but 0x7F).
inline bool isTrailByte(unsigned char c)
{
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

// True for a single byte that stands for a printable character: ASCII from
// the space to the tilde, and half-width katakana (0xA1-0xDF).
inline bool isPrintableSingle(unsigned c)
{
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xDF);
}

// Length in bytes of the character that starts at text[pos]: 2 for a lead
// byte followed by another byte, else 1 (a lead byte at the end counts as 1).
inline size_t charLength(std::string_view text, size_t pos)
{
    if (pos + 1 < text.size() && isLeadByte(static_cast<unsigned char>(text[pos])))
        return 2;
    return 1;
}

// CP932 bytes to Unicode. A byte sequence CP932 does not define becomes
// U+FFFD; the rest of the text is kept.
QString toUnicode(std::string_view bytes);
// The same decoding done by iconv itself, string by string (the reference
// toUnicode's tables are checked against).
QString toUnicodeByIconv(std::string_view bytes);

// Bytes the one UTF-16 unit takes in CP932: 1 or 2, or 0 when it has no
// CP932 form (a lone surrogate has none).
int encodedLength(char16_t unit);

// Unicode to CP932 bytes; nothing when a character has no CP932 form.
std::optional<std::string> fromUnicode(const QString &text);

// Unicode to CP932 bytes with every character CP932 cannot hold replaced by
// '?'. Only for texts shown or logged, never for stored model text.
std::string fromUnicodeLossy(const QString &text);

// True when every character of the text has a CP932 form.
bool canEncode(const QString &text);

// Conveniences over UTF-8.
std::string toUtf8(std::string_view cp932);
std::optional<std::string> fromUtf8(std::string_view utf8);

} // namespace codepage
