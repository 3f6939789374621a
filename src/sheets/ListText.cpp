/*
 * Takes apart line-based text definitions and frames the binary caches made from them. Text comes
 * in through readLines or splitLines, findVersionLine moves a position past the version line, and
 * the key, value and number helpers then work on single lines, giving nothing for a bad number. In
 * a cache the caller's records stand between the banner and the source stamp, and reading must
 * follow that order on the same archive. No state is kept between calls.
 */
#include "sheets/ListText.h"

#include "foundation/StringHelpers.h"
#include "foundation/TextBuffFile.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/SaveFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <limits>

namespace listtext {

namespace {
// Compares bytes directly because isspace follows the locale and is undefined for negative char
// values, which bytes from 0x80 up can be.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::string upperAscii(std::string s)
{
    for (char &c : s)
        c = upper(c);
    return s;
}

std::string_view stripLeading(std::string_view line)
{
    size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    return line.substr(i);
}

// Raises only the line's letters, so a key given in lower case cannot match. It tests a prefix,
// not a word: "END" also matches a line beginning with "ENDING".
bool startsWithKey(std::string_view line, std::string_view key)
{
    if (line.size() < key.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (upper(line[i]) != key[i])
            return false;
    return true;
}

std::string lineValue(std::string_view line)
{
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::string(line);
    return std::string(stripLeading(line.substr(eq + 1)));
}

void splitFields(std::string_view text, std::vector<std::string> &out)
{
    SplitCsvLine(text, out, ",");
    // A value list of the paper files may end in a comma; the lists count
    // no field after it.
    if (!text.empty() && text.back() == ',' && !out.empty() && out.back().empty())
        out.pop_back();
}

// A lone sign or a leading letter gives nothing, while digits are read up to the first other
// character: "12 mm" gives 12.
std::optional<int32_t> toInt(std::string_view field)
{
    field = stripLeading(field);
    if (field.empty())
        return 0;
    size_t i = 0;
    bool negative = false;
    if (field[0] == '+' || field[0] == '-') {
        negative = field[0] == '-';
        ++i;
    }
    if (i >= field.size() || !isDigit(field[i]))
        return std::nullopt;
    int64_t value = 0;
    for (; i < field.size() && isDigit(field[i]); ++i) {
        value = value * 10 + (field[i] - '0');
        // The running value may reach 2147483648, one above the int maximum, so that -2147483648
        // can still be read; the range check after the sign is applied turns away the positive
        // form. Stopping here also keeps a long run of digits from overflowing the 64-bit value.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return std::nullopt;
    return int32_t(value);
}

std::optional<double> toDouble(std::string_view field)
{
    field = stripLeading(field);
    if (field.empty())
        return 0.0;
    size_t i = 0;
    bool negative = false;
    // from_chars accepts no leading plus, so the sign is taken here and applied at the end. A
    // second sign then fails the digit test below.
    if (field[0] == '+' || field[0] == '-') {
        negative = field[0] == '-';
        ++i;
    }
    // A number starts with a digit or a point followed by a digit; this also
    // keeps out "inf", "nan" and hexadecimal forms.
    if (i >= field.size())
        return std::nullopt;
    if (!isDigit(field[i]) && !(field[i] == '.' && i + 1 < field.size() && isDigit(field[i + 1])))
        return std::nullopt;
    double value = 0;
    const char *first = field.data() + i;
    const char *last = field.data() + field.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // A number too large for a double, such as "1e999", comes back as an error. ptr is not looked
    // at, so text after the number is ignored: "2.5mm" gives 2.5.
    if (ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// "ID=1.05" has major 1 and minor 5, which makes 1 * 256 + 5 = 261. "ID=12" gives nothing because
// no separator follows the digits, while "ID=1." gives 256.
std::optional<uint16_t> parseVersion(std::string_view line)
{
    // Blanks after the number are no digits of it: editors leave them.
    while (!line.empty() && isBlank(line.back()))
        line.remove_suffix(1);
    size_t i = 0;
    while (i < line.size() && !isDigit(line[i]))
        ++i;
    if (i >= line.size())
        return std::nullopt;
    uint32_t major = 0;
    while (i < line.size() && isDigit(line[i])) {
        major = major * 10 + uint32_t(line[i] - '0');
        ++i;
    }
    if (i >= line.size())
        return std::nullopt;
    ++i; // the separator
    uint32_t minor = 0;
    // Characters that are not digits count too: for "1.2b" the minor number is 2, then 2 * 10 +
    // (98 - 48) = 70, and the version 326. A trailing blank left on the line would change the
    // number in the same way.
    for (; i < line.size(); ++i)
        minor = minor * 10 + uint32_t(int(line[i]) - '0'); // wraps like the 16-bit value
    return uint16_t(major * 256 + minor);
}

// Lines beginning with "ID" but holding no version are passed over. pos moves on before the test,
// so a failed search leaves it at lines.size().
std::optional<uint16_t> findVersionLine(const std::vector<std::string> &lines, size_t &pos)
{
    while (pos < lines.size()) {
        const std::string_view line = stripLeading(lines[pos++]);
        if (startsWithKey(line, "ID"))
            if (auto v = parseVersion(line))
                return v;
    }
    return std::nullopt;
}

bool readLines(const std::string &path, std::vector<std::string> &lines, int window, int64_t maxBytes)
{
    lines.clear();
    CTextBuffFile file(window);
    if (!file.Open(QString::fromLocal8Bit(path.c_str()), File::modeRead | File::shareDenyWrite | File::typeText))
        return false;
    try {
        if (file.GetLength() > maxBytes)
            return false;
        // A full window means more lines may follow; any other count ends the reading.
        while (file.FillWindow(window) == window) {
        }
    } catch (const FileException &) {
        return false;
    }
    // Filled only after the whole file was read, so lines is empty after a failure.
    lines.assign(file.Lines().begin(), file.Lines().end());
    return true;
}

// A line end at the very end adds no empty line: "a\r\nb\n" gives "a" and "b". Empty lines in
// between are kept, so indexes still follow the text.
void splitLines(std::string_view rest, std::vector<std::string> &lines)
{
    lines.clear();
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (nl == std::string_view::npos)
            break;
        rest.remove_prefix(nl + 1);
    }
}

// Only the name after the last slash is kept: "a/MEDIA.DAT" with folder "cache" becomes
// "cache/MEDIA.DAT". An empty cacheBeside stays empty, which callers take as having no cache.
std::string cachePathIn(const std::string &cacheBeside, const std::string &cacheFolder)
{
    if (cacheBeside.empty() || cacheFolder.empty())
        return cacheBeside;
    if (!QDir().mkpath(QString::fromLocal8Bit(cacheFolder.c_str())))
        return {};
    const size_t slash = cacheBeside.find_last_of('/');
    const std::string name = slash == std::string::npos ? cacheBeside : cacheBeside.substr(slash + 1);
    return cacheFolder.back() == '/' ? cacheFolder + name : cacheFolder + '/' + name;
}

bool writeLines(const std::string &path, const std::vector<std::string> &lines)
{
    QSaveFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const auto &line : lines) {
        // The results of the writes are not checked because QSaveFile remembers a failed write and
        // then refuses to commit.
        file.write(line.data(), qint64(line.size()));
        file.write("\r\n", 2);
    }
    return CommitSaveFile(file);
}

// digest receives raw bytes, not hexadecimal text. size and digest are set only on success.
bool fileDigest(const std::string &path, uint64_t &size, std::string &digest, int64_t maxBytes)
{
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!OpenForReading(file) || file.size() > maxBytes)
        return false;
    // Read at every start to see whether a cache still holds: BLAKE2b does
    // that several times faster than SHA-256, with a digest as strong.
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    if (!hash.addData(&file))
        return false;
    size = uint64_t(file.size());
    const QByteArray result = hash.result();
    digest.assign(result.constData(), size_t(result.size()));
    return true;
}

namespace {
// "SRC2": the digest is BLAKE2b-256 ("SRC1" was SHA-256, whose caches are
// made anew once).
constexpr uint32_t kSourceTag = 0x32435253;
// Must equal the length of the digest from fileDigest, since the stamp stores the digest without a
// length of its own.
constexpr size_t kDigestBytes = 32;
} // namespace

void writeBanner(Archive &ar, const char *const banner[4])
{
    for (int i = 0; i < 4; ++i)
        ar << std::string(banner[i]);
}

// After false the archive stands somewhere within the banner, so the records cannot be read from
// there.
bool readBanner(Archive &ar, const char *const banner[4])
{
    for (int i = 0; i < 4; ++i) {
        std::string s;
        ar.ReadString(s, 256);
        if (s != banner[i])
            return false;
    }
    return true;
}

// Belongs directly after the last record, where sourceStampMatches expects it.
void writeSourceStamp(Archive &ar, const std::string &textPath)
{
    uint64_t size = 0;
    std::string digest;
    if (!fileDigest(textPath, size, digest))
        return;
    ar << kSourceTag << size;
    ar.Write(digest.data(), digest.size());
}

bool sourceStampMatches(Archive &ar, const std::string &textPath)
{
    uint64_t size = 0;
    std::string digest;
    if (!fileDigest(textPath, size, digest))
        return true;
    // A stamp takes 4 + 8 + 32 = 44 bytes. A cache with fewer bytes left, such as one written
    // while its text could not be read, counts as not matching.
    if (ar.remaining() < qint64(sizeof(uint32_t) + sizeof(uint64_t) + kDigestBytes))
        return false;
    uint32_t tag = 0;
    uint64_t storedSize = 0;
    std::string storedDigest(kDigestBytes, '\0');
    ar >> tag >> storedSize;
    ar.ReadExact(storedDigest.data(), kDigestBytes);
    return tag == kSourceTag && storedSize == size && storedDigest == digest;
}

std::string fixed3(double v)
{
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    if (ec != std::errc())
        return "0.000";
    std::string s(buf, ptr);
    // A small negative value such as -0.0004 rounds to "-0.000"; dropping the sign gives zero a
    // single spelling.
    if (s == "-0.000")
        s = "0.000";
    return s;
}

} // namespace listtext
