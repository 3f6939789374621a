#include "document/DataFile.h"
#include "platform/FileErrors.h"

#include "foundation/StringHelpers.h"
#include "platform/Codepage.h"
#include "platform/File.h"
#include "platform/spreadsheet/SheetReader.h"
#include "platform/ui/Document.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <stdexcept>

namespace datafile {

namespace {

constexpr char kQuote = '"';

// Where the quoted field that opens at pos has its closing quote (a quote
// that is not one of a doubled pair); npos when it has none.
size_t ClosingQuote(std::string_view text, size_t pos)
{
    for (size_t i = pos + 1; i < text.size(); ++i) {
        if (text[i] != kQuote)
            continue;
        if (i + 1 < text.size() && text[i + 1] == kQuote)
            ++i;
        else
            return i;
    }
    return std::string_view::npos;
}

// The end of the line of a quoted field at pos when its quote is taken to
// be unclosed, else npos. A quoted field may span lines, but only when its
// closing quote ends it (a separator, a line end or the end of the text
// follows): a stray quote must not swallow the lines after it up to
// whatever quote comes next. A NUL separator stands for either of the two.
size_t UnclosedQuoteLineEnd(std::string_view text, size_t pos, char sep)
{
    if (text[pos] != kQuote)
        return std::string_view::npos;
    // Each search ends at the closing quote, so that a line of many quoted
    // fields is not searched to its end for every one of them.
    const size_t close = ClosingQuote(text, pos);
    const size_t eol = text.substr(0, close).find_first_of("\r\n", pos);
    if (eol == std::string_view::npos)
        return std::string_view::npos;
    if (close != std::string_view::npos) {
        const char after = close + 1 < text.size() ? text[close + 1] : '\n';
        if (after == sep || after == '\r' || after == '\n' || (sep == '\0' && (after == ',' || after == '\t')))
            return std::string_view::npos;
    }
    return eol;
}

// Separators, quotes and line ends are all below 0x40, where no trail byte of
// a double-byte character lies, so a byte scan finds them without decoding.
char ChooseSeparator(std::string_view text)
{
    bool fieldStart = true, quoted = false;
    int records = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == kQuote) {
                if (i + 1 < text.size() && text[i + 1] == kQuote)
                    ++i;
                else
                    quoted = false;
            }
            continue;
        }
        if (c == '\t')
            return '\t';
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (++records >= kSeparatorProbeRecords)
                break;
            fieldStart = true;
        } else if (fieldStart && c == kQuote) {
            // The rest of the line of an unclosed quote is one field.
            const size_t eol = UnclosedQuoteLineEnd(text, i, '\0');
            if (eol != std::string_view::npos)
                i = eol - 1;
            else
                quoted = true;
            fieldStart = false;
        } else {
            fieldStart = c == ',';
        }
    }
    return ',';
}

// Past the line end (CR, LF or CR LF) at pos.
size_t SkipLineEnd(std::string_view text, size_t pos)
{
    if (pos < text.size() && text[pos] == '\r')
        ++pos;
    else if (pos < text.size() && text[pos] == '\n')
        return pos + 1;
    return pos < text.size() && text[pos] == '\n' ? pos + 1 : pos;
}

// Where a byte of the text ended up: the record and field holding it.
struct Probe {
    size_t offset = std::string_view::npos;
    int record = -1;
    int field = -1;
};

// Reads the record that starts at pos into fields; answers where the next
// one starts.
size_t ReadRecord(std::string_view text, size_t pos, char sep, std::vector<std::string> &fields, int &cut,
                  Probe &probe, int record)
{
    std::string field;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '\n')
            return pos + 1;
        if (c == '\r')
            return pos + 1 < text.size() && text[pos + 1] == '\n' ? pos + 2 : pos + 1;
        bool wasCut = false;
        const size_t eol = UnclosedQuoteLineEnd(text, pos, sep);
        const size_t next = ParseCsvField(field, text.substr(0, eol), pos, sep, kCellMax, &wasCut);
        if (probe.offset >= pos && probe.offset < next) {
            probe.record = record;
            probe.field = int(fields.size());
        }
        fields.push_back(field);
        cut += wasCut ? 1 : 0;
        if (eol != std::string_view::npos)
            return SkipLineEnd(text, eol);
        const char end = text[next - 1];
        if (end == '\r')
            return next < text.size() && text[next] == '\n' ? next + 1 : next;
        if (end == '\n' || next >= text.size()) {
            // A separator that ends the text still closes a field.
            if (end == sep && next >= text.size())
                fields.emplace_back();
            return next;
        }
        if (end != sep)
            return next; // unreachable: a field ends at a separator, a line end or the end
        // A separator right before the line end: the record's last field is
        // empty, and keeping it keeps the record's width.
        if (text[next] == '\r' || text[next] == '\n')
            fields.emplace_back();
        pos = next;
    }
    return pos;
}

void Parse(std::string_view text, DataText &out, Probe &probe)
{
    out.records.clear();
    out.cutFields = 0;
    // Nothing a cell holds can contain a NUL; the field reader stops there.
    std::string withoutNul;
    if (text.find('\0') != std::string_view::npos) {
        withoutNul.reserve(text.size());
        for (char c : text)
            if (c != '\0')
                withoutNul.push_back(c);
        text = withoutNul;
    }
    if (!text.empty() && text.back() == '\x1a')
        text.remove_suffix(1);
    out.separator = ChooseSeparator(text);
    size_t pos = 0;
    while (pos < text.size()) {
        std::vector<std::string> fields;
        pos = ReadRecord(text, pos, out.separator, fields, out.cutFields, probe, int(out.records.size()));
        out.records.push_back(std::move(fields));
    }
}

// How many bytes at the end of s begin a UTF-8 character that does not end
// there: a file cut short inside its last character. 0 when s ends whole.
size_t CutUtf8Tail(std::string_view s)
{
    for (size_t back = 1; back <= 3 && back <= s.size(); ++back) {
        const auto c = static_cast<unsigned char>(s[s.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: its lead is further back
        const size_t need = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        return need > back ? back : 0;
    }
    return 0;
}

// 1 when code page 932 text ends with the first byte of a double-byte
// character whose second byte was cut off, else 0.
size_t CutCp932Tail(std::string_view s)
{
    size_t i = 0;
    while (i + 1 < s.size())
        i += codepage::charLength(s, i);
    return i + 1 == s.size() && codepage::isLeadByte(static_cast<unsigned char>(s.back())) ? 1 : 0;
}

bool IsUtf8(std::string_view s)
{
    // A character cut off at the end does not make the rest another
    // encoding: the text is judged on its whole characters. Pairs of
    // half-width katakana in code page 932 can pass for two-byte UTF-8, so
    // only text with a character of three bytes or more (all kana and
    // kanji are) is taken for cut UTF-8.
    const size_t cut = CutUtf8Tail(s);
    s.remove_suffix(cut);
    bool wide = false, long3 = false;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        wide = true;
        size_t n;
        if (c >= 0xC2 && c <= 0xDF)
            n = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3;
        else
            return false;
        for (size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        long3 = long3 || n >= 2;
        i += n + 1;
    }
    return wide && (cut == 0 || long3);
}

// The first character of text that code page 932 cannot hold, as an index
// into text; -1 when there is none.
qsizetype FirstUnencodable(const QString &text)
{
    if (codepage::canEncode(text))
        return -1;
    // canEncode of a prefix fails from the bad character on: bisect for the
    // shortest failing prefix, never splitting a surrogate pair.
    qsizetype good = 0, bad = text.size();
    while (bad - good > 1) {
        qsizetype mid = good + (bad - good) / 2;
        if (text[mid - 1].isHighSurrogate() && mid < text.size())
            ++mid;
        if (mid >= bad)
            break;
        if (codepage::canEncode(text.left(mid)))
            good = mid;
        else
            bad = mid;
    }
    return good;
}

} // namespace

void ParseDataText(std::string_view text, DataText &out)
{
    Probe none;
    Parse(text, out, none);
}

bool DecodeDataText(std::string_view bytes, DataText &out, QString &error)
{
    out = DataText();
    // Spreadsheet programs write their "Unicode text" as UTF-16 with a
    // byte-order mark.
    const bool utf16le = bytes.substr(0, 2) == "\xFF\xFE";
    const bool utf16be = bytes.substr(0, 2) == "\xFE\xFF";
    const bool bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (bom)
        bytes.remove_prefix(3);
    // Text in a one-byte encoding never holds a zero byte: such a file is a
    // picture, a program or a damaged file, whose "records" would replace
    // the user's own.
    if (!utf16le && !utf16be && bytes.find('\0') != std::string_view::npos) {
        error = QStringLiteral("テキストのファイルではありません（ファイルが壊れているか、別の種類のファイルです）。");
        return false;
    }
    if (!bom && !utf16le && !utf16be && !IsUtf8(bytes)) {
        // Half a character would join whatever a cell is later put beside.
        bytes.remove_suffix(CutCp932Tail(bytes));
        ParseDataText(bytes, out);
        return true;
    }
    out.utf8 = true;
    QString text;
    if (utf16le || utf16be) {
        bytes.remove_prefix(2);
        QStringDecoder decoder(utf16le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        if (bytes.size() % 2 != 0 || decoder.hasError()) {
            error = QStringLiteral("UTF-16のテキストが途中で切れているか、壊れています。");
            return false;
        }
    } else {
        // The last character of a file cut short inside it is gone with the
        // rest: it becomes no replacement character the table would refuse.
        bytes.remove_suffix(CutUtf8Tail(bytes));
        text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    if (auto cp = codepage::fromUnicode(text)) {
        ParseDataText(*cp, out);
        out.utf8 = true;
        return true;
    }
    // Tell the user where the text stands: the byte at which the bad
    // character lands in the converted text lies in one field.
    const qsizetype at = FirstUnencodable(text);
    Probe probe;
    probe.offset = codepage::fromUnicodeLossy(text.left(at)).size();
    DataText scratch;
    Parse(codepage::fromUnicodeLossy(text), scratch, probe);
    const uint ch = QStringView(text).mid(at).toUcs4().value(0);
    error = QStringLiteral("%1行目の%2番目の項目に、使用できない文字「%3」(U+%4)があります。")
                .arg(probe.record + 1)
                .arg(probe.field + 1)
                .arg(QString::fromUcs4(reinterpret_cast<const char32_t *>(&ch), 1))
                .arg(QString::number(ch, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    return false;
}

bool ReadDataFile(const QString &path, DataText &out, QString &error)
{
    QFile file(path);
    if (!OpenForReading(file)) {
        error = fileerrors::describe(file);
        return false;
    }
    if (file.size() > kMaxFileBytes) {
        error = QStringLiteral("ファイルが大きすぎます。");
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = fileerrors::describe(file);
        return false;
    }
    return DecodeDataText(std::string_view(bytes.constData(), size_t(bytes.size())), out, error);
}

bool WriteDataFile(const QString &path, const std::string &text, QString &error)
{
    return ui::Document::WriteFileSafely(
        path,
        [&](QIODevice &device) {
            if (device.write(text.data(), qint64(text.size())) != qint64(text.size()))
                throw std::runtime_error(device.errorString().toStdString());
        },
        &error);
}

bool ExportText(const std::vector<std::shared_ptr<MERGERECORD>> &records, std::string &text, int &cut)
{
    text.clear();
    int last = -1;
    for (const auto &record : records) {
        const int cells = std::min(int(record->CellCount()), merge::kColumns);
        for (int c = cells - 1; c > last; --c) {
            if (!record->Cell(size_t(c)).empty()) {
                last = c;
                break;
            }
        }
    }
    if (last < 0)
        return false;
    std::string line;
    std::vector<std::string> cells(size_t(last) + 1);
    for (const auto &record : records) {
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c] = std::string(record->Cell(c));
        JoinCsvLine(cells, ",", line, kCellMax, &cut);
        text += line;
        text += "\r\n";
    }
    return true;
}

} // namespace datafile

bool ConvertSpreadsheetToCsv(const QString &source, const QString &dest, QString &error)
{
    spreadsheet::Rows rows;
    if (!spreadsheet::ReadFirstSheet(source, rows, error))
        return false;
    std::string text, line;
    std::vector<std::string> cells;
    for (size_t r = 0; r < rows.size(); ++r) {
        cells.clear();
        for (size_t c = 0; c < rows[r].size(); ++c) {
            auto cell = codepage::fromUnicode(rows[r][c]);
            if (!cell) {
                error = QStringLiteral("セル%1に、使用できない文字があります。")
                            .arg(spreadsheet::CellReference(int(r), int(c)));
                return false;
            }
            cells.push_back(std::move(*cell));
        }
        // Cells are written whole: the import cuts what is too long and
        // says so.
        int cut = 0;
        JoinCsvLine(cells, ",", line, std::string::npos, &cut);
        text += line;
        text += "\r\n";
    }
    return datafile::WriteDataFile(dest, text, error);
}
