#include "platform/Codepage.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <memory>
#include <iconv.h>
#include <mutex>
#include <stdexcept>

namespace codepage {
namespace {

// One converter per direction and thread; iconv_open is costly enough to
// matter when whole paper lists and documents are converted.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between CP932 and UTF-16LE");
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts in to out. On an unconvertible or incomplete sequence the
    // callback decides: it returns false to give up, true after it has
    // skipped input and written a replacement.
    template <typename OnBad> bool run(const char *in, size_t inLen, std::string &out, size_t unitIn, OnBad onBad)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.clear();
        out.resize(inLen * 2 + 16);
        char *src = const_cast<char *>(in);
        size_t srcLeft = inLen;
        size_t done = 0;
        while (srcLeft > 0) {
            char *dst = out.data() + done;
            size_t dstLeft = out.size() - done;
            size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            done = out.size() - dstLeft;
            if (r != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL: a sequence that has no counterpart.
            if (!onBad(src, srcLeft, out, done, unitIn))
                return false;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(done);
        return true;
    }

private:
    iconv_t m_cd;
};

Converter &decoder()
{
    thread_local Converter c("UTF-16LE", "CP932");
    return c;
}

Converter &encoder()
{
    thread_local Converter c("CP932", "UTF-16LE");
    return c;
}

void appendBytes(std::string &out, size_t &done, const char *bytes, size_t n)
{
    if (out.size() < done + n)
        out.resize(done + n + 16);
    for (size_t i = 0; i < n; ++i)
        out[done + i] = bytes[i];
    done += n;
}

} // namespace

// The iconv decoding, one undecodable character at a time replaced by U+FFFD.
QString toUnicodeByIconv(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    std::string utf16;
    decoder().run(bytes.data(), bytes.size(), utf16, 1,
                  [](char *&src, size_t &left, std::string &out, size_t &done, size_t) {
                      // Skip one undecodable character: a lead byte takes its trail byte with it.
                      size_t skip = (left >= 2 && isLeadByte(static_cast<unsigned char>(*src))) ? 2 : 1;
                      src += skip;
                      left -= skip;
                      const char replacement[2] = {char(0xFD), char(0xFF)};
                      appendBytes(out, done, replacement, 2);
                      return true;
                  });
    return QString(reinterpret_cast<const QChar *>(utf16.data()), qsizetype(utf16.size() / 2));
}

namespace {

// Tables of what iconv makes of every byte and every two-byte sequence,
// read from iconv: decoding through them gives exactly what the iconv loop
// above gives, without a library call per string (texts are decoded at
// every drawing). The single bytes are read at once; the row of a lead
// byte's pairs when a text first holds that lead byte, since reading all
// sixty rows costs some fifteen thousand calls of iconv, most of them for
// characters a session never sees.
class DecodeTable
{
public:
    static constexpr int32_t kBad = -1;     // the byte alone cannot be decoded
    static constexpr int32_t kLead = -2;    // the byte needs a second one
    static constexpr int32_t kComplex = -3; // anything else: iconv decides
    static constexpr uint16_t kBadPair = 0;
    static constexpr uint16_t kComplexPair = 0xFFFF; // a noncharacter, never a result
    using Row = std::array<uint16_t, 256>;

    DecodeTable() : m_cd(iconv_open("UTF-16LE", "CP932"))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between CP932 and UTF-16LE");
        for (int b = 0; b < 256; ++b) {
            const char one[1] = {char(b)};
            int consumed = 0, err = 0;
            const int32_t unit = Probe(m_cd, one, 1, consumed, err);
            if (unit >= 0 && consumed == 1)
                m_single[b] = unit;
            else if (consumed == 0 && err == EINVAL)
                m_single[b] = kLead;
            else if (consumed == 0 && err == EILSEQ)
                m_single[b] = kBad;
            else
                m_single[b] = kComplex;
        }
    }
    ~DecodeTable() { iconv_close(m_cd); }
    DecodeTable(const DecodeTable &) = delete;
    DecodeTable &operator=(const DecodeTable &) = delete;

    // The pairs of a lead byte, read from iconv the first time they are
    // asked for. Texts are decoded on several threads at once.
    const Row &PairsOf(unsigned char lead) const
    {
        if (const Row *row = m_pair[lead].load(std::memory_order_acquire))
            return *row;
        std::lock_guard lock(m_reading);
        if (const Row *row = m_pair[lead].load(std::memory_order_relaxed))
            return *row;
        auto row = std::make_unique<Row>();
        for (int t = 0; t < 256; ++t) {
            const char two[2] = {char(lead), char(t)};
            int consumed = 0, err = 0;
            const int32_t u = Probe(m_cd, two, 2, consumed, err);
            if (u > 0 && u != kComplexPair && consumed == 2)
                (*row)[t] = uint16_t(u);
            else if (consumed == 0 && err == EILSEQ)
                (*row)[t] = kBadPair;
            else
                (*row)[t] = kComplexPair;
        }
        m_pair[lead].store(row.get(), std::memory_order_release);
        m_rows[lead] = std::move(row);
        return *m_rows[lead];
    }

    // False when the text holds a sequence the tables leave to iconv.
    bool Decode(std::string_view in, QString &out) const
    {
        out.resize(qsizetype(in.size()));
        QChar *dst = out.data();
        const auto *s = reinterpret_cast<const unsigned char *>(in.data());
        const size_t n = in.size();
        for (size_t i = 0; i < n;) {
            const unsigned char b = s[i];
            const int32_t v = m_single[b];
            if (v >= 0) {
                *dst++ = QChar(char16_t(v));
                ++i;
                continue;
            }
            if (v == kComplex)
                return false;
            if (v == kLead && i + 1 < n) {
                const uint16_t p = PairsOf(b)[s[i + 1]];
                if (p == kComplexPair)
                    return false;
                if (p != kBadPair) {
                    *dst++ = QChar(char16_t(p));
                    i += 2;
                    continue;
                }
            }
            // As the iconv loop skips: a lead byte takes its trail byte with it.
            *dst++ = QChar(char16_t(0xFFFD));
            i += (n - i >= 2 && isLeadByte(b)) ? 2 : 1;
        }
        out.resize(dst - out.data());
        return true;
    }

private:
    // The one UTF-16 unit iconv makes of the start of the bytes (-1 when it
    // makes none or more than one), how many bytes it took and its error.
    static int32_t Probe(iconv_t cd, const char *bytes, size_t n, int &consumed, int &err)
    {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char *src = const_cast<char *>(bytes);
        size_t left = n;
        char buf[16];
        char *dst = buf;
        size_t room = sizeof buf;
        errno = 0;
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        err = r == static_cast<size_t>(-1) ? errno : 0;
        consumed = int(n - left);
        if (dst - buf != 2)
            return -1;
        return int32_t(uint8_t(buf[0]) | uint8_t(buf[1]) << 8);
    }

    iconv_t m_cd; // used under m_reading only
    std::array<int32_t, 256> m_single{};
    mutable std::mutex m_reading;
    mutable std::array<std::atomic<const Row *>, 256> m_pair{};
    mutable std::array<std::unique_ptr<Row>, 256> m_rows;
};

const DecodeTable &decodeTable()
{
    static const DecodeTable table;
    return table;
}

} // namespace

QString toUnicode(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    QString out;
    if (decodeTable().Decode(bytes, out))
        return out;
    return toUnicodeByIconv(bytes);
}

int encodedLength(char16_t unit)
{
    // Each unit's length is asked of the encoder the first time it is needed
    // and kept (one more than the length: 0 is not asked yet). A drawing
    // meets a few hundred characters; asking for all 65,536 at once cost a
    // printing program a fifth of its start.
    static std::array<std::atomic<uint8_t>, 0x10000> lengths{};
    std::atomic<uint8_t> &kept = lengths[unit];
    if (const uint8_t k = kept.load(std::memory_order_relaxed))
        return k - 1;
    const std::optional<std::string> b = fromUnicode(QString(QChar(unit)));
    const uint8_t n = b ? uint8_t(b->size()) : 0;
    kept.store(uint8_t(n + 1), std::memory_order_relaxed);
    return n;
}

std::optional<std::string> fromUnicode(const QString &text)
{
    std::string out;
    if (text.isEmpty())
        return out;
    bool ok = encoder().run(reinterpret_cast<const char *>(text.utf16()), size_t(text.size()) * 2, out, 2,
                            [](char *&, size_t &, std::string &, size_t &, size_t) { return false; });
    if (!ok)
        return std::nullopt;
    return out;
}

std::string fromUnicodeLossy(const QString &text)
{
    std::string out;
    if (text.isEmpty())
        return out;
    encoder().run(reinterpret_cast<const char *>(text.utf16()), size_t(text.size()) * 2, out, 2,
                  [](char *&src, size_t &left, std::string &o, size_t &done, size_t) {
                      // Skip one UTF-16 unit, or a whole surrogate pair.
                      size_t skip = 2;
                      if (left >= 4) {
                          auto hi = static_cast<unsigned char>(src[1]);
                          if (hi >= 0xD8 && hi <= 0xDB)
                              skip = 4;
                      }
                      if (skip > left)
                          skip = left;
                      src += skip;
                      left -= skip;
                      appendBytes(o, done, "?", 1);
                      return true;
                  });
    return out;
}

bool canEncode(const QString &text)
{
    return fromUnicode(text).has_value();
}

std::string toUtf8(std::string_view cp932)
{
    return toUnicode(cp932).toStdString();
}

std::optional<std::string> fromUtf8(std::string_view utf8)
{
    return fromUnicode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

} // namespace codepage
