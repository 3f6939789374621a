/*
 * Turns data into element widths for the linear types and into bar kinds for the customer barcode,
 * without knowing any real size. EncodeLinear clears the result, picks the encoder by type and
 * clears it again on failure. JAN and UPC are built as strings of modules and converted to runs at
 * the end; the other encoders append elements directly. In each pattern the elements alternate
 * from a bar, so an encoder must add an even number before the next character starts. CODE128
 * drawing and size counting share Code128Values, which keeps the two widths equal.
 */
#include "platform/barcode/BarcodeEncode.h"

#include <cstring>

namespace barcode {
namespace {

// --- JAN / UPC ----------------------------------------------------------------

// Left-hand odd (L) patterns; even (G) is the reversed right-hand pattern and
// the right-hand (R) pattern is L inverted.
constexpr const char *kEanL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                   "0110001", "0101111", "0111011", "0110111", "0001011"};
// Parity of the left half of JAN-13 by the leading digit (L odd, G even).
constexpr const char *kEan13Parity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                          "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
// Parity of UPC-E (number system 0) by the check digit.
constexpr const char *kUpcEParity[10] = {"GGGLLL", "GGLGLL", "GGLLGL", "GGLLLG", "GLGGLL",
                                         "GLLGGL", "GLLLGG", "GLGLGL", "GLGLLG", "GLLGLG"};

// Derives all three sets from one table: R inverts L, and G is R read backwards. For digit 0, L is
// 0001101, R is 1110010 and G is 0100111. The digit must be 0 to 9, as it indexes the table.
std::string EanPattern(int digit, char set)
{
    std::string l = kEanL[digit];
    std::string r = l;
    for (char &c : r)
        c = c == '0' ? '1' : '0';
    if (set == 'L')
        return l;
    if (set == 'R')
        return r;
    return std::string(r.rbegin(), r.rend()); // G
}

bool AllDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    // Empty text does not count as digits, so callers can read the first one.
    return !s.empty();
}

// Modulo-10 check digit with weights 3, 1, 3, ... from the rightmost digit.
char Mod10Check(std::string_view digits)
{
    int sum = 0;
    bool three = true;
    for (size_t i = digits.size(); i-- > 0;) {
        sum += (digits[i] - '0') * (three ? 3 : 1);
        three = !three;
    }
    // The outer remainder turns 10 into 0. For 490123456789 the weighted sum is 126, so the check
    // digit is 10 - 6 = 4.
    return char('0' + (10 - sum % 10) % 10);
}

// Bits of modules ("1" bar) into alternating widths starting with a bar; the
// guard flag of each element is the flag of the modules it covers.
void AppendModules(LinearPattern &out, const std::string &bits, const std::string &guards)
{
    // Each run of equal modules becomes one element, so 0001101 gives 3, 2, 1, 1. A run is cut at
    // four modules, the widest element these symbols have. The flag is read at the run's first
    // module; this works because no run crosses from a digit into a guard: the patterns on either
    // side of each join differ in colour there.
    for (size_t i = 0; i < bits.size();) {
        const char v = bits[i];
        size_t j = i;
        while (j < bits.size() && bits[j] == v && j - i < 4)
            ++j;
        const bool isBar = v == '1';
        const bool expectBar = out.widths.size() % 2 == 0;
        if (isBar != expectBar) {
            // Never happens with well-formed tables: every run alternates.
            out.widths.push_back(0);
            out.guard.push_back(false);
        }
        out.widths.push_back(uint8_t(j - i));
        out.guard.push_back(guards[i] == 'g');
        i = j;
    }
}

// Full data digits of a JAN/UPC symbol: the data with its check digit.
Result FullDigits(std::string_view data, bool check, size_t withoutCheck, std::string &digits)
{
    if (!AllDigits(data))
        return kBadData;
    // Without check, the data must bring its check digit along. That digit is encoded as given and
    // not compared with a computed one.
    if (data.size() != (check ? withoutCheck : withoutCheck + 1))
        return kBadLength;
    digits.assign(data);
    if (check)
        digits += Mod10Check(digits);
    return kOk;
}

Result EncodeEan(int type, std::string_view data, bool check, LinearPattern &out)
{
    std::string d;
    std::string bits, guards;
    // Keeps bits and guards the same length, because AppendModules reads both with one index.
    auto add = [&](const std::string &b, char g) {
        bits += b;
        guards += std::string(b.size(), g);
    };
    // A digit is seven modules wide, so its centre lies 3.5 modules after its first: the first
    // left digit starts at module 3 and is centred at 6.5.
    auto under = [&](char c, double firstModule) { out.placed.push_back({c, firstModule + 3.5, 0}); };
    if (type == kJan13 || type == kUpcA) {
        const bool upc = type == kUpcA;
        if (Result r = FullDigits(data, check, upc ? 11 : 12, d); r != kOk)
            return r;
        // UPC-A is encoded as JAN-13 with a leading 0, whose parity is all L. From here the UPC
        // digits are d[1] to d[12].
        if (upc)
            d.insert(d.begin(), '0');
        // The leading digit has no bars of its own; the choice of L and G in the left half carries
        // it.
        const char *parity = kEan13Parity[d[0] - '0'];
        add("101", 'g');
        for (int i = 0; i < 6; ++i)
            add(EanPattern(d[1 + i] - '0', parity[i]), 'd');
        add("01010", 'g');
        for (int i = 0; i < 6; ++i)
            add(EanPattern(d[7 + i] - '0', 'R'), 'd');
        add("101", 'g');
        if (upc) {
            // The first and last UPC digits stand beside the bars, and only the ten between them
            // go underneath.
            out.placed.push_back({d[1], 0, -1});
            for (int i = 1; i < 6; ++i)
                under(d[1 + i], 3 + 7 * i);
            for (int i = 0; i < 5; ++i)
                under(d[7 + i], 50 + 7 * i);
            out.placed.push_back({d[12], 0, 1});
            out.decoded = d.substr(1);
        } else {
            out.placed.push_back({d[0], 0, -1});
            for (int i = 0; i < 6; ++i)
                under(d[1 + i], 3 + 7 * i);
            for (int i = 0; i < 6; ++i)
                under(d[7 + i], 50 + 7 * i);
            out.decoded = d;
        }
    } else if (type == kJan8) {
        if (Result r = FullDigits(data, check, 7, d); r != kOk)
            return r;
        add("101", 'g');
        for (int i = 0; i < 4; ++i)
            add(EanPattern(d[i] - '0', 'L'), 'd');
        add("01010", 'g');
        for (int i = 0; i < 4; ++i)
            add(EanPattern(d[4 + i] - '0', 'R'), 'd');
        add("101", 'g');
        for (int i = 0; i < 4; ++i)
            under(d[i], 3 + 7 * i);
        for (int i = 0; i < 4; ++i)
            under(d[4 + i], 36 + 7 * i);
        out.decoded = d;
    } else { // UPC-E, number system 0
        if (!AllDigits(data))
            return kBadData;
        if (data.size() != (check ? 6u : 7u))
            return kBadLength;
        const std::string_view six = data.substr(0, 6);
        // The UPC-A number the six digits stand for: its check digit decides
        // the parity pattern.
        std::string a = "0";
        // The last digit tells where the zeros were taken out; each branch gives 11 digits with
        // the leading 0. For 425261 the last digit is 1, so a becomes 0 42 1 0000 526. Its
        // weighted sum is 46 and the check digit 4, which picks the parity GLGGLL.
        const char last = six[5];
        if (last <= '2')
            a += std::string(six.substr(0, 2)) + last + "0000" + std::string(six.substr(2, 3));
        else if (last == '3')
            a += std::string(six.substr(0, 3)) + "00000" + std::string(six.substr(3, 2));
        else if (last == '4')
            a += std::string(six.substr(0, 4)) + "00000" + six[4];
        else
            a += std::string(six.substr(0, 5)) + "0000" + last;
        // A check digit that comes with the data is used as given. It has no bars of its own and
        // shows only through the parity.
        const char cd = check ? Mod10Check(a) : data[6];
        const char *parity = kUpcEParity[cd - '0'];
        add("101", 'g');
        for (int i = 0; i < 6; ++i)
            add(EanPattern(six[i] - '0', parity[i]), 'd');
        // The closing guard has six modules and starts with a space, since the digit before it
        // ends in a bar.
        add("010101", 'g');
        out.placed.push_back({'0', 0, -1});
        for (int i = 0; i < 6; ++i)
            under(six[i], 3 + 7 * i);
        out.placed.push_back({cd, 0, 1});
        out.decoded = "0" + std::string(six) + cd;
    }
    AppendModules(out, bits, guards);
    return kOk;
}

// --- CODE39 -------------------------------------------------------------------

constexpr const char kCode39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// Nine elements (bar, space, ... bar), '1' wide; index as kCode39Chars, then '*'.
constexpr const char *kCode39Patterns[44] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101",
    "100100100", "001100100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000",
    "000001101", "100001100", "001001100", "000011100", "100000011", "001000011", "101000010", "000010011",
    "100010010", "001010010", "000000111", "100000110", "001000110", "000010110", "110000001", "011000001",
    "111000000", "010010001", "110010000", "011010000", "010000101", "110000100", "011000100", "010101000",
    "010100010", "010001010", "000101010", "010010100"};

int Code39Index(char c)
{
    // strchr also finds the terminating zero, which would otherwise pass as index 43, the start
    // and stop pattern.
    if (c == '\0')
        return -1;
    const char *p = std::strchr(kCode39Chars, c);
    return p ? int(p - kCode39Chars) : -1;
}

// Appends a two-width character; a narrow gap follows unless it is the last.
void AppendTwoWidth(LinearPattern &out, const char *pattern, bool gapAfter)
{
    for (const char *p = pattern; *p; ++p) {
        // kWide is a mark, not a number of modules: LayoutBarcode puts the real wide width in its
        // place.
        out.widths.push_back(*p == '1' ? kWide : 1);
        out.guard.push_back(false);
    }
    // Characters have an odd number of elements and end in a bar, so the gap is what lets the next
    // one start with a bar.
    if (gapAfter) {
        out.widths.push_back(1);
        out.guard.push_back(false);
    }
}

Result EncodeCode39(std::string_view data, bool check, LinearPattern &out)
{
    std::vector<int> idx;
    int sum = 0;
    for (char c : data) {
        const int i = Code39Index(c);
        // '*' is not in the character list, so data cannot hold the start and stop character.
        if (i < 0)
            return kBadData;
        idx.push_back(i);
        sum += i;
    }
    if (check)
        idx.push_back(sum % 43);
    AppendTwoWidth(out, kCode39Patterns[43], true);
    for (int i : idx) {
        AppendTwoWidth(out, kCode39Patterns[i], true);
        out.decoded += kCode39Chars[i];
    }
    AppendTwoWidth(out, kCode39Patterns[43], false);
    // The readable line shows the data as given, without the check character that decoded
    // includes.
    out.text.assign(data);
    return kOk;
}

// --- NW-7 ---------------------------------------------------------------------

constexpr const char kNw7Chars[] = "0123456789-$:/.+ABCD";
constexpr const char *kNw7Patterns[20] = {"0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001",
                                          "0100100", "0110000", "1001000", "0001100", "0011000", "1000101", "1010001",
                                          "1010100", "0010101", "0011010", "0101001", "0001011", "0001110"};

Result EncodeNw7(std::string_view data, LinearPattern &out)
{
    for (size_t i = 0; i < data.size(); ++i) {
        char c = data[i];
        // Lower-case start and stop letters are encoded as capitals, while the readable line keeps
        // them as typed.
        if (c >= 'a' && c <= 'd')
            c = char(c - 'a' + 'A');
        const bool end = i == 0 || i + 1 == data.size();
        // A zero byte is kept from strchr, which would match the end of the list and give an index
        // past the patterns.
        const char *p = c ? std::strchr(kNw7Chars, c) : nullptr;
        if (!p)
            return kBadData;
        const int k = int(p - kNw7Chars);
        // Indexes from 16 up are the letters A to D.
        if (end != (k >= 16))
            return kBadData; // start and stop are A to D, and only they
        AppendTwoWidth(out, kNw7Patterns[k], i + 1 < data.size());
        out.decoded += c;
    }
    out.text.assign(data);
    return kOk;
}

// --- ITF ----------------------------------------------------------------------

constexpr const char *kItfPatterns[10] = {"00110", "10001", "01001", "11000", "00101",
                                          "10100", "01100", "00011", "10010", "01010"};

Result EncodeItf(std::string_view data, bool check, LinearPattern &out)
{
    if (!AllDigits(data))
        return kBadData;
    std::string d(data);
    // Added before the padding, so that the zero depends on the final length: 1234 gets check
    // digit 8 and becomes 012348. A leading zero would not change the check digit.
    if (check)
        d += Mod10Check(d);
    if (d.size() % 2)
        d.insert(d.begin(), '0');
    for (int i = 0; i < 4; ++i) { // start: narrow bar, space, bar, space
        out.widths.push_back(1);
        out.guard.push_back(false);
    }
    // Digits go in pairs, the first into the five bars and the second into the five spaces between
    // them. This is why the count must be even.
    for (size_t i = 0; i < d.size(); i += 2) {
        const char *b = kItfPatterns[d[i] - '0'];
        const char *s = kItfPatterns[d[i + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            out.widths.push_back(b[k] == '1' ? kWide : 1);
            out.widths.push_back(s[k] == '1' ? kWide : 1);
            out.guard.push_back(false);
            out.guard.push_back(false);
        }
    }
    out.widths.insert(out.widths.end(), {kWide, 1, 1}); // stop: wide bar, space, bar
    out.guard.insert(out.guard.end(), 3, false);
    out.decoded = d;
    // The readable line shows the padding zero and the check digit too.
    out.text = d;
    return kOk;
}

// --- CODE128 ------------------------------------------------------------------

// Element widths of the 107 symbols (the stop has seven elements).
constexpr const char *kCode128Patterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int kCodeB = 100, kCodeA = 101, kStartA = 103, kStartB = 104, kStop = 106;

bool OnlyInSetB(unsigned char c)
{
    // Values 64 to 95 mean these characters in set B but control characters in set A. Characters
    // from 0x20 to 0x5F have the same value in both.
    return c >= 0x60 && c <= 0x7F;
}

// The symbol values of CODE128 data (without start, check and stop) and the
// start set; walks the data as the size computation counts it, so that the
// drawn symbol is as wide as its part expects.
Result Code128Values(std::string_view data, const int32_t *special, int specialCount, int &start,
                     std::vector<int> &values, std::string *hri)
{
    if (data.empty())
        return kBadData;
    if (specialCount < 0 || specialCount > kMaxSpecialCodes || (specialCount > 0 && !special))
        return kBadSpecial;
    // Each marker byte in the data takes the next entry of special, so the counts must match
    // before the loops below can index it without a check.
    int markers = 0;
    for (unsigned char c : data) {
        if (c == kSpecialMarker)
            ++markers;
        else if (c < 0x20 || c > 0x7E)
            return kBadData;
    }
    if (markers != specialCount)
        return kBadSpecial;
    for (int i = 0; i < specialCount; ++i) {
        const int v = special[i];
        // 64 to 95 are symbol values of control characters, and -1 to -4 stand for FNC1 to FNC4.
        if (!((v >= 64 && v <= 95) || (v >= -4 && v <= -1)))
            return kBadSpecial;
    }
    // Start set: A unless the first thing that decides is a set-B character.
    bool setB = false;
    int k = 0;
    for (unsigned char c : data) {
        if (c == kSpecialMarker) {
            if (special[k++] < 0)
                continue; // FNC codes exist in both sets
            break;        // a control character keeps set A
        }
        setB = OnlyInSetB(c);
        break;
    }
    start = setB ? kStartB : kStartA;
    // The second walk starts again at the first special code, since the search for the start set
    // may have used some.
    k = 0;
    for (unsigned char c : data) {
        if (c == kSpecialMarker) {
            const int v = special[k++];
            if (v >= 64) {
                // The change is a symbol of its own and lasts until the next change. 95 needs
                // none, because it exists in set B as well.
                if (setB && v != 95) {
                    values.push_back(kCodeA);
                    setB = false;
                }
                values.push_back(v); // NUL..US in set A; 95 is DEL in set B
            } else if (v == -1) {
                values.push_back(102);
            } else if (v == -2) {
                values.push_back(97);
            } else if (v == -3) {
                values.push_back(96);
            } else {
                values.push_back(setB ? 100 : 101); // FNC4
            }
            continue;
        }
        // Only a set-B character forces a change. Capitals and digits after it stay in set B, as
        // their values are the same there.
        if (setB ? false : OnlyInSetB(c)) {
            values.push_back(kCodeB);
            setB = true;
        }
        // For Ab1 with start A the values are 33, 100 (to set B), 66 and 17.
        values.push_back(c - 0x20);
        // Special codes add nothing to the readable line.
        if (hri)
            *hri += char(c);
    }
    return kOk;
}

Result EncodeCode128(std::string_view data, bool check, const int32_t *special, int specialCount,
                     LinearPattern &out)
{
    int start = kStartA;
    std::vector<int> values;
    if (Result r = Code128Values(data, special, specialCount, start, values, &out.text); r != kOk)
        return r;
    std::vector<int> symbols{start};
    symbols.insert(symbols.end(), values.begin(), values.end());
    if (check) {
        // The start counts once and each value by its place from 1. For Ab1 this is 103 + 33 + 200
        // + 198 + 68 = 602, and 602 modulo 103 gives 87.
        long sum = start;
        for (size_t i = 0; i < values.size(); ++i)
            sum += long(i + 1) * values[i];
        symbols.push_back(int(sum % 103));
    }
    symbols.push_back(kStop);
    // Each symbol before the stop has six elements and ends in a space, so the next starts with a
    // bar. The stop's seventh element closes the code with a bar.
    for (int s : symbols)
        for (const char *p = kCode128Patterns[s]; *p; ++p) {
            out.widths.push_back(uint8_t(*p - '0'));
            out.guard.push_back(false);
        }
    return kOk;
}

// --- Customer barcode -----------------------------------------------------------

// Bars of each character: '0'..'9', '-', then control characters 1 to 8.
constexpr const char *kCustomerPatterns[19] = {"144", "114", "132", "312", "123", "141", "321",
                                               "213", "231", "411", "414", "324", "342", "234",
                                               "432", "243", "423", "441", "111"};

} // namespace

Result EncodeLinear(int type, std::string_view data, bool check, const int32_t *special, int specialCount,
                    LinearPattern &out)
{
    out = LinearPattern{};
    if (type < kJan8 || type > kItf)
        return kBadType;
    // Empty data is refused here for every type, before an encoder looks at its first character.
    if (data.empty())
        return kBadData;
    Result r = kOk;
    switch (type) {
    case kJan8:
    case kJan13:
    case kUpcA:
    case kUpcE:
        r = EncodeEan(type, data, check, out);
        break;
    case kCode39:
        r = EncodeCode39(data, check, out);
        break;
    case kCode128:
        r = EncodeCode128(data, check, special, specialCount, out);
        break;
    case kNw7:
        r = EncodeNw7(data, out);
        break;
    // After the range check above, only ITF is left.
    default:
        r = EncodeItf(data, check, out);
        break;
    }
    // An encoder may have added elements before it met a bad character, as EncodeNw7 does; the
    // caller must not see half a symbol.
    if (r != kOk)
        out = LinearPattern{};
    return r;
}

int Code128SymbolCount(std::string_view data, bool check, const int32_t *special, int specialCount)
{
    int start = kStartA;
    std::vector<int> values;
    // No readable text is wanted here, so the last argument is null. On failure the result code is
    // returned in place of a count, and SymbolExtent takes a negative one as a sign to estimate.
    if (Result r = Code128Values(data, special, specialCount, start, values, nullptr); r != kOk)
        return r;
    // Start and stop are not counted; for Ab1 with a check this is 4 + 1 = 5.
    return int(values.size()) + (check ? 1 : 0);
}

Result EncodeCustomer(std::string_view data, CustomerBars &out)
{
    // On bad data the bars stay all zero, since they are written only once the whole data has been
    // read.
    out.fill(0);
    if (data.empty())
        return kBadData;
    // Character values: 0-9 digits, 10 hyphen, 11-18 control characters 1-8.
    std::vector<int> chars;
    for (char c : data) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c >= '0' && c <= '9') {
            chars.push_back(c - '0');
        } else if (c == '-') {
            chars.push_back(10);
        } else if (c >= 'A' && c <= 'J') {
            // A letter takes two values: a control character for its group of ten and a digit
            // within the group. B gives 11 and 1, K gives 12 and 0, Z gives 13 and 5.
            chars.insert(chars.end(), {11, c - 'A'});
        } else if (c >= 'K' && c <= 'T') {
            chars.insert(chars.end(), {12, c - 'K'});
        } else if (c >= 'U' && c <= 'Z') {
            chars.insert(chars.end(), {13, c - 'U'});
        } else {
            return kBadData;
        }
    }
    // The symbol has a fixed length: 2 start bars, 20 characters and a check of three bars each,
    // and 2 stop bars make 67. The cut counts values, so it can fall between the two of a letter.
    chars.resize(20, 14); // control character 4 fills, the rest is cut
    int sum = 0;
    for (int v : chars)
        sum += v;
    // Brings the sum, check included, to a multiple of 19. For data "1" the sum is 1 + 19 * 14 =
    // 267, the remainder is 1 and the check is 18, the last pattern.
    const int check = (19 - sum % 19) % 19;
    size_t n = 0;
    out[n++] = 1; // start: long, descender
    out[n++] = 3;
    auto put = [&](int v) {
        for (const char *p = kCustomerPatterns[v]; *p; ++p)
            out[n++] = uint8_t(*p - '0');
    };
    for (int v : chars)
        put(v);
    put(check);
    out[n++] = 3; // stop: descender, long
    out[n++] = 1;
    return kOk;
}

} // namespace barcode
