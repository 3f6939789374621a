/*
 * Converts, cuts and splits code page 932 text, and feeds combo boxes from it. The separated-line
 * functions share charLen and atTextEnd, so reader, writer and quote check agree on where a
 * character ends. SplitCsvLine calls ParseCsvField repeatedly, passing each returned position back
 * in until it gets npos. JoinCsvLine writes fields in the form that this reader undoes. Strings
 * stay in code page bytes throughout and become Unicode only when they go into a combo box.
 */
#include "foundation/StringHelpers.h"

#include "platform/Codepage.h"
#include "platform/CodepageWidth.h"

#include <QComboBox>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

namespace {

constexpr unsigned char kVoicedMark = 0xDE;
constexpr unsigned char kSemiVoicedMark = 0xDF;
constexpr unsigned char kHalfU = 0xB3;
// Not next to the full-width U (0x8345) in the code table, so the plus-one step that voices other
// katakana cannot reach it and both conversions test for it separately.
constexpr uint16_t kVu = 0x8394; // ヴ
constexpr char kQuote = '"';

// Length of the character at text[i]: 2 for a lead byte with a trail byte
// (0x40-0x7E, 0x80-0xFC) after it, else 1. A lead byte before anything else
// (a NUL, a line end, a quote or a separator) stands alone, so that damaged
// text never hides the end of a field from the reader, and the writer counts
// the same way.
size_t charLen(std::string_view text, size_t i)
{
    if (i + 1 < text.size() && codepage::isLeadByte(static_cast<unsigned char>(text[i]))) {
        const auto t = static_cast<unsigned char>(text[i + 1]);
        if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC))
            return 2;
    }
    return 1;
}

void appendDouble(std::string &out, uint16_t c)
{
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
}

bool isPrintableSingle(unsigned char c)
{
    // ASCII from the space to the tilde, and the half-width katakana block with its punctuation
    // and sound marks.
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF);
}

// The conversion behind ToFullWidth and ToFullWidthKeepBreaks.
bool toFullWidth(std::string_view s, std::string &out, bool keepHyphen)
{
    out.clear();
    out.reserve(s.size() * 2);
    bool ok = true;
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (codepage::isLeadByte(c) && i + 1 < s.size()) {
            out.append(s.substr(i, 2));
            i += 2;
            continue;
        }
        ++i;
        if (c == '-' && keepHyphen) {
            out.push_back('-');
            continue;
        }
        if (isPrintableSingle(c)) {
            uint16_t f = codepage::toFullWidthChar(c);
            // Without a following byte, next is -1, which matches neither mark.
            int next = i < s.size() ? static_cast<unsigned char>(s[i]) : -1;
            if (next == kVoicedMark) {
                // In the code table a voiced katakana follows its plain form directly. 0xB6 gives
                // 0x834A, and 0x834B maps back to 0xB6, so the mark is absorbed. After a character
                // with no voiced form the check fails, and the mark is converted by itself on the
                // next pass.
                if (codepage::toHalfWidthChar(uint16_t(f + 1)) == c) {
                    f = uint16_t(f + 1);
                    ++i;
                } else if (c == kHalfU) {
                    f = kVu;
                    ++i;
                }
            } else if (next == kSemiVoicedMark && codepage::toHalfWidthChar(uint16_t(f + 2)) == c) {
                // Semi-voiced forms sit two places after the plain one: 0xCA gives 0x836E, and
                // with the mark 0x8370.
                f = uint16_t(f + 2);
                ++i;
            }
            appendDouble(out, f);
        } else if (c == '\r' || c == '\n') {
            out.push_back(char(c));
        } else if (c < 0x20 || c == 0x7F) {
            // Other control characters have no place in converted text.
        } else {
            // Bytes the code page leaves undefined, or a lone lead byte.
            out.push_back(char(c));
            ok = false;
        }
    }
    return ok;
}

bool atTextEnd(std::string_view text, size_t i)
{
    // The size test comes first, so npos or a position past the end never indexes the text.
    return i >= text.size() || text[i] == '\0';
}

} // namespace

// Walks from the start, because a byte can only be told to be a lead or a trail byte by what
// precedes it. With one single-byte and two double-byte characters (5 bytes) and n = 4, it stops
// at 3.
bool TruncateMbcsString(std::string &s, size_t n)
{
    if (s.empty() || s.size() <= n)
        return false;
    size_t i = 0;
    while (i < n) {
        size_t len = codepage::charLength(s, i);
        if (i + len > n)
            break;
        i += len;
    }
    s.resize(i);
    return true;
}

bool ToHalfWidth(std::string &s)
{
    std::string out;
    // A double-byte character becomes at most a half-width byte and a mark, so the result is never
    // longer than s.
    out.reserve(s.size());
    bool ok = true;
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (!codepage::isLeadByte(c) || i + 1 >= s.size()) {
            out.push_back(char(c));
            ++i;
            continue;
        }
        auto dc = uint16_t(c << 8 | static_cast<unsigned char>(s[i + 1]));
        i += 2;
        unsigned char half = codepage::toHalfWidthChar(dc);
        if (!half) {
            appendDouble(out, dc);
            ok = false;
            continue;
        }
        out.push_back(char(half));
        // Hiragana is compared as katakana, so both scripts yield the same half-width bytes. The
        // distance from e, the plain form, tells which mark was lost: 0x834B is one past 0x834A
        // and becomes 0xB6 0xDE. Any other distance means the half-width byte alone does not lead
        // back to this character, which is reported as a failure although the byte is already
        // written.
        uint16_t k = codepage::hiraganaToKatakana(dc);
        uint16_t e = codepage::toFullWidthChar(half);
        if (k == e)
            continue;
        if (k == e + 1 || k == kVu)
            out.push_back(char(kVoicedMark));
        else if (k == e + 2)
            out.push_back(char(kSemiVoicedMark));
        else
            ok = false;
    }
    s = std::move(out);
    return ok;
}

bool ToFullWidth(std::string &s)
{
    std::string out;
    bool ok = toFullWidth(s, out, false);
    s = std::move(out);
    return ok;
}

std::string ToFullWidthKeepBreaks(const std::string &s, bool convertHyphen)
{
    std::string out;
    toFullWidth(s, out, !convertHyphen);
    return out;
}

// Reads in two stages: a quoted part if the field opens with a quote, then plain text up to the
// separator or line end. Text after the closing quote is therefore appended to the field, so
// "ab"cd gives abcd. A separator at pos yields an empty field, not npos. A sep of NUL never
// splits, since a NUL ends the text first.
size_t ParseCsvField(std::string &field, std::string_view text, size_t pos, char sep, size_t limit, bool *cut)
{
    field.clear();
    if (cut)
        *cut = false;
    if (pos == std::string_view::npos || atTextEnd(text, pos) || text[pos] == '\r' || text[pos] == '\n')
        return std::string_view::npos;

    // Past the limit the field is still read to its end, so that the next
    // field starts where it really starts; only the copy stops.
    bool full = false;
    // Once one character does not fit, full stays set, so a later, shorter character cannot slip
    // in and the field remains a true beginning of the original.
    auto copy = [&](size_t at, size_t len) {
        if (!full && field.size() + len <= limit) {
            field.append(text.substr(at, len));
        } else {
            full = true;
            if (cut)
                *cut = true;
        }
    };

    if (text[pos] == kQuote) {
        ++pos;
        while (!atTextEnd(text, pos)) {
            size_t len = charLen(text, pos);
            if (len == 1 && text[pos] == kQuote) {
                if (pos + 1 < text.size() && text[pos + 1] == kQuote) {
                    copy(pos, 1);
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            copy(pos, len);
            pos += len;
        }
    }
    while (!atTextEnd(text, pos)) {
        size_t len = charLen(text, pos);
        char c = text[pos];
        // The length test matters for separators such as '|' (0x7C), which can also be the trail
        // byte of a double-byte character. After CR LF the answer points at the LF, where the next
        // call returns npos.
        if (len == 1 && (c == sep || c == '\r' || c == '\n'))
            return pos + 1;
        copy(pos, len);
        pos += len;
    }
    return pos;
}

// Fields are read with the default limit, so longer ones are shortened to kCsvFieldMax without
// notice. For "a,b," the positions run 2, 4, npos; last is then 4 and line[3] is the separator,
// which adds the empty third field.
int SplitCsvLine(std::string_view line, std::vector<std::string> &list, const char *sep)
{
    list.clear();
    char s = sep ? sep[0] : '\0';
    std::string field;
    size_t pos = ParseCsvField(field, line, 0, s);
    size_t last = 0;
    while (pos != std::string_view::npos) {
        list.push_back(field);
        last = pos;
        pos = ParseCsvField(field, line, pos, s);
    }
    // A field that ended at a separator with nothing after it is followed by
    // an empty one: dropping it would lose the record's last column.
    if (s != '\0' && last > 0 && line[last - 1] == s)
        list.emplace_back();
    return int(list.size());
}

// Follows the quote rules of ParseCsvField: a quote opens a field only as its first character, and
// elsewhere outside quotes it is plain text. In ab"c,"d the first quote is ignored and the second
// opens a field, so the answer is true.
bool EndsInsideQuotes(std::string_view line, char sep)
{
    bool fieldStart = true, quoted = false;
    for (size_t i = 0; i < line.size();) {
        const size_t len = charLen(line, i);
        const char c = line[i];
        if (len == 1 && quoted) {
            if (c == kQuote) {
                if (i + 1 < line.size() && line[i + 1] == kQuote) {
                    i += 2;
                    continue;
                }
                quoted = false;
            }
        } else if (len == 1 && fieldStart && c == kQuote) {
            quoted = true;
        }
        fieldStart = !quoted && len == 1 && (c == sep || c == '\r' || c == '\n');
        i += len;
    }
    return quoted;
}

// The limit applies to the string before quoting, so the written field can be longer by its
// enclosing and doubled quotes. The counter cut is added to, not reset, so a caller can total
// several lines.
size_t JoinCsvLine(const std::vector<std::string> &list, const char *sep, std::string &out, size_t limit, int *cut)
{
    out.clear();
    const char s = sep ? sep[0] : '\0';
    for (size_t n = 0; n < list.size(); ++n) {
        std::string copy = list[n];
        if (TruncateMbcsString(copy, limit) && cut)
            ++*cut;
        // The reader splits at the separator's first character and at line
        // ends, and takes a TAB outside quotes for the separator, so a field
        // holding any of them is quoted to read back whole.
        bool quote = false;
        for (size_t i = 0; i < copy.size() && !quote; i += charLen(copy, i)) {
            char c = copy[i];
            if (charLen(copy, i) == 1)
                quote = c == kQuote || c == '\r' || c == '\n' || c == '\t' || (s != '\0' && c == s);
        }
        if (quote) {
            out.push_back(kQuote);
            for (size_t i = 0; i < copy.size();) {
                size_t len = charLen(copy, i);
                if (len == 1 && copy[i] == kQuote)
                    out.push_back(kQuote);
                out.append(copy, i, len);
                i += len;
            }
            out.push_back(kQuote);
        } else {
            out += copy;
        }
        // The whole sep string is written, though only its first character decides about quoting.
        if (n + 1 < list.size() && sep)
            out += sep;
    }
    return out.size();
}

namespace {
QComboBox *findCombo(QWidget *dialog, int id)
{
    if (!dialog)
        return nullptr;
    // Controls are found by object name, "id" followed by the number, such as id1799.
    return dialog->findChild<QComboBox *>(QStringLiteral("id%1").arg(id));
}
} // namespace

void FillComboFromList(QWidget *dialog, int comboId, const std::vector<std::string> &list)
{
    QComboBox *combo = findCombo(dialog, comboId);
    if (!combo)
        return;
    combo->clear();
    for (const auto &s : list)
        combo->addItem(codepage::toUnicode(s));
}

// With a combo box present, its items decide whether text is already known; otherwise the list
// does. A known text keeps its place and is not moved to the top.
void AddFindHistory(QWidget *dialog, const std::string &text, std::vector<std::string> &list, int limit)
{
    if (text.empty())
        return;
    QComboBox *combo = findCombo(dialog, kFindHistoryCombo);
    const QString shown = codepage::toUnicode(text);
    if (combo ? combo->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0
              : std::find(list.begin(), list.end(), text) != list.end())
        return;
    list.insert(list.begin(), text);
    if (combo)
        combo->insertItem(0, shown);
    // A negative limit counts as 0, which empties the list, including the text just added.
    const size_t keep = size_t(std::max(limit, 0));
    while (list.size() > keep) {
        if (combo) {
            // Removed by text, not by index, since the combo box need not hold the same rows as
            // the list.
            int at = combo->findText(codepage::toUnicode(list.back()), Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (at >= 0)
                combo->removeItem(at);
        }
        list.pop_back();
    }
}

void GetColumnName(int n, std::string &out, const char *a, const char *b)
{
    if (n < 1)
        throw std::invalid_argument("column number below 1");
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    out.clear();
    if (n < 256) {
        // For 27, 26 / 26 - 1 = 0 and 26 % 26 = 0 give AA; 26 stays the single letter Z. The
        // highest, 255, gives indexes 8 and 20, IU.
        if (n - 1 > 25)
            out.push_back(kLetters[(n - 1) / 26 - 1]);
        out.push_back(kLetters[(n - 1) % 26]);
    }
    if (a)
        out += a;
    if (b)
        out += b;
}
