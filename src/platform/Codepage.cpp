#include "platform/Codepage.h"

#include <cerrno>
#include <iconv.h>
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

QString toUnicode(std::string_view bytes)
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
