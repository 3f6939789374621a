/*
 * Rewrites Japanese address text in place and splits it around its house number.
 * NormalizeAddressNumbers runs the kanji-to-digit conversion once per address word; the splits
 * look for full-width digits, so a house number in kanji has to be normalized before a split can
 * find it. A split starts at the first digit and walks over digits and number words until
 * something else comes. The digit table and word lists are built on first use and then shared
 * unchanged; no other state is kept. Single-byte digits break the two-byte step of the scans, so
 * DigitsToHalfWidth belongs after them.
 */
#include "foundation/AddressText.h"

#include "platform/Codepage.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// The conversion's result is dereferenced untested, so pass only text that the code page can hold.
std::string sj(const char *utf8)
{
    return *codepage::fromUtf8(utf8);
}

// The ten digits in their full-width, kanji and single-byte forms.
struct DigitTable {
    // The index is the digit's value in both arrays, so a row found in one serves the other: 三 is
    // kanji[3] and is replaced by full[3], ３.
    std::array<std::string, 10> full, kanji;
    // Kept apart from the digits because it has no fixed replacement: 十 turns into １０, １, ０ or
    // nothing, depending on its neighbours.
    std::string ten = sj("十");
    DigitTable()
    {
        const char *f[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
        const char *k[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
        for (int i = 0; i < 10; ++i) {
            full[i] = sj(f[i]);
            kanji[i] = sj(k[i]);
        }
    }
};

const DigitTable &Digits()
{
    static const DigitTable t;
    return t;
}

// Words that go on a house number; the first in this order that the text
// begins with is taken, so 号 is always taken before 号室 and 号棟.
const std::vector<std::string> &NumberWords()
{
    // 丁目 must stand before 丁 and 番地 before 番. Were 丁 taken first, the 目 left over would match
    // nothing and end the number.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> w;
        for (const char *s : {"丁目", "丁", "番地", "番", "号", "地割", "線", "の", "ノ", "－", "ー", "―", "‐", "階", "Ｆ",
                              "号室", "号棟", "Ａ", "Ｂ", "Ｃ", "Ｄ", "Ｅ", "Ｆ", "Ｇ", "Ｈ", "Ｉ", "Ｊ", "Ｋ", "Ｌ", "Ｍ",
                              "Ｎ", "Ｏ", "Ｐ", "Ｑ", "Ｒ", "ａ", "ｂ", "ｃ", "ｄ", "ｅ", "ｆ", "ｇ"})
            w.push_back(sj(s));
        return w;
    }();
    return words;
}

const std::vector<std::string> &DirectionKanji()
{
    static const std::vector<std::string> d = {sj("東"), sj("西"), sj("南"), sj("北")};
    return d;
}

bool unitIs(const std::string &s, size_t i, const std::string &c)
{
    // The length is tested first because compare throws when the position lies beyond the end.
    return i + c.size() <= s.size() && s.compare(i, c.size(), c) == 0;
}

// Row of the full-width digit (or kanji numeral) at i, or -1.
int fullDigitAt(const std::string &s, size_t i)
{
    // Past the end the answer is -1, so callers may probe a following character without a test of
    // their own.
    if (i + 2 > s.size())
        return -1;
    for (int r = 0; r < 10; ++r)
        if (s.compare(i, 2, Digits().full[r]) == 0)
            return r;
    return -1;
}

int kanjiDigitAt(const std::string &s, size_t i)
{
    if (i + 2 > s.size())
        return -1;
    for (int r = 0; r < 10; ++r)
        if (s.compare(i, 2, Digits().kanji[r]) == 0)
            return r;
    return -1;
}

bool numeralAt(const std::string &s, size_t i)
{
    return fullDigitAt(s, i) >= 0 || kanjiDigitAt(s, i) >= 0;
}

bool tenAt(const std::string &s, size_t i)
{
    return i + 2 <= s.size() && s.compare(i, 2, Digits().ten) == 0;
}

// Position of the next occurrence of word at or after from, at the even
// positions the scans use; npos when none.
size_t findWord(const std::string &s, const std::string &word, size_t from)
{
    // Steps of two keep the comparison on character starts, so the second byte of one character
    // and the first of the next cannot pass for a match.
    for (size_t i = from; i + word.size() <= s.size(); i += 2)
        if (s.compare(i, word.size(), word) == 0)
            return i;
    return std::string::npos;
}

// Position of occurrence n (0 for the first) of word, each search going on
// right after the one before.
size_t nthWord(const std::string &s, const std::string &word, int n)
{
    size_t pos = findWord(s, word, 0);
    for (int k = 0; k < n && pos != std::string::npos; ++k)
        pos = findWord(s, word, pos + word.size());
    return pos;
}

} // namespace

void ConvertKanjiNumeralsAround(std::string &s, const std::string &word, bool wordNeedsNumeral)
{
    // An empty word would match at the same place again and again, and the loop below would not
    // end.
    if (word.empty() || findWord(s, word, 0) == std::string::npos)
        return;
    if (word == sj("番") && s.find(sj("麻布")) != std::string::npos)
        return; // 麻布十番 is a name, not a house number
    const DigitTable &d = Digits();
    size_t p = findWord(s, word, 0);
    int handled = 0;
    size_t last = p;
    while (p != std::string::npos) {
        if (wordNeedsNumeral) {
            const size_t after = p + word.size();
            // One occurrence without a numeral after it ends the whole conversion, the forward
            // pass included. So 丁 changes nothing in ３丁目, where 目 follows it.
            if (!(s.size() > after + 2 && numeralAt(s, after)))
                return;
        }
        // Backward over the characters before the word.
        bool tenPending = false, digitAfterTen = false;
        // Signed, because the scan ends by stepping below zero.
        long i = static_cast<long>(p) - 2;
        // A 十 is taken out and remembered until the character before it is known: 二十三 becomes ２３,
        // while 二十 has no unit and becomes ２０.
        for (;; i -= 2) {
            if (i < 0) {
                // The text begins with the ten, so no digit multiplies it: 十五 becomes １５ and a
                // bare 十 becomes １０.
                if (tenPending)
                    s.insert(0, digitAfterTen ? d.full[1] : d.full[1] + d.full[0]);
                break;
            }
            const size_t at = static_cast<size_t>(i);
            const int r = kanjiDigitAt(s, at);
            if (r >= 0) {
                s.replace(at, 2, tenPending && !digitAfterTen ? d.full[r] + d.full[0] : d.full[r]);
                tenPending = false;
            } else if (tenAt(s, at)) {
                // The scan has already passed the character after the ten, so a kanji numeral
                // there is full-width by now. It must be looked at before the erase moves the
                // text.
                digitAfterTen = fullDigitAt(s, at + 2) >= 0;
                s.erase(at, 2);
                tenPending = true;
            } else {
                // Another character ends the number, and the ten's digits go in right after it. A
                // full-width digit directly before the word stops the scan at once, so numbers
                // converted by an earlier pass stay as they are.
                if (tenPending)
                    s.insert(at + 2, digitAfterTen ? d.full[1] : d.full[1] + d.full[0]);
                break;
            }
        }
        ++handled;
        // The conversion may have changed the length, so occurrences are found again by their
        // count from the start. Whole characters were added or removed, so the rest still lies on
        // even positions.
        last = nthWord(s, word, handled - 1);
        p = nthWord(s, word, handled);
    }
    if (last == std::string::npos)
        return;
    // Forward from right after the last occurrence.
    size_t i = last + word.size();
    bool zeroPending = false;
    // Reaching s.size() is allowed so that a ten at the very end still gets its zero: in 二十 the 十
    // is erased and ０ is inserted at the end.
    while (i <= s.size()) {
        const int r = kanjiDigitAt(s, i);
        if (r >= 0) {
            s.replace(i, 2, d.full[r]);
            i += 2;
        } else if (tenAt(s, i) && i >= 2 && fullDigitAt(s, i - 2) >= 0) {
            // The digit before already stands for the tens, so 十 disappears, and a zero is owed
            // unless a unit follows. i stays, because the next character has moved up to it.
            s.erase(i, 2);
            zeroPending = kanjiDigitAt(s, i) < 0;
        } else if (tenAt(s, i)) {
            // No digit precedes, so the ten supplies its own １: 十五 gives １５.
            s.replace(i, 2, d.full[1]);
            i += 2;
            zeroPending = kanjiDigitAt(s, i) < 0;
        } else {
            if (zeroPending)
                s.insert(i, d.full[0]);
            break;
        }
    }
}

void NormalizeAddressNumbers(std::string &s)
{
    static const struct {
        const char *word;
        bool needsNumeral;
    } kWords[] = {{"丁目", false}, {"丁", true}, {"番地", false}, {"番", true}, {"号", false},
                  {"地割", false}, {"線", false}, {"の", false},   {"ノ", true},  {"－", false},
                  {"ー", false},   {"―", false}, {"‐", false}};
    // Kept in the order of kWords, since the loop below pairs the two by index.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> w;
        for (const auto &k : kWords)
            w.push_back(sj(k.word));
        return w;
    }();
    // Each pass works on the result of the one before. In 三丁目二十番地 the 丁目 pass changes 三 backward
    // and 二十 forward; the 番地 pass then meets ０ and changes nothing.
    for (size_t k = 0; k < words.size(); ++k)
        ConvertKanjiNumeralsAround(s, words[k], kWords[k].needsNumeral);
}

int FindFirstDigit(const std::string &s)
{
    for (size_t i = 0; i + 2 <= s.size(); i += 2)
        if (fullDigitAt(s, i) >= 0)
            return static_cast<int>(i);
    return -1;
}

// In １２－３ビル the walk passes １, ２, － and ３ and stops at ビ, so the answer is 8.
int FindAddressNumberEnd(const std::string &s)
{
    const int first = FindFirstDigit(s);
    if (first < 0 || static_cast<size_t>(first) + 2 > s.size())
        return -1;
    size_t d = static_cast<size_t>(first);
    for (;;) {
        if (fullDigitAt(s, d) >= 0) {
            d += 2;
        } else {
            size_t step = 0;
            for (const std::string &w : NumberWords())
                if (unitIs(s, d, w)) {
                    step = w.size();
                    break;
                }
            // A direction belongs to the number when a digit follows it, as in ３線西５; otherwise the
            // number ends before it.
            if (step == 0)
                for (const std::string &dir : DirectionKanji())
                    if (unitIs(s, d, dir) && fullDigitAt(s, d + 2) >= 0) {
                        step = 2;
                        break;
                    }
            if (step == 0)
                return static_cast<int>(d);
            d += step;
        }
        if (d + 2 > s.size())
            return -1;
    }
}

namespace {

// The address is taken by value, so an output may be the very string the caller passed in:
// clearing it does not touch the copy.
void split(std::string a, std::string &before, std::string &number, std::string &rest, bool atLineBreak)
{
    before.clear();
    number.clear();
    rest.clear();
    int d = FindFirstDigit(a);
    // Only the start moves back over the hyphen; FindAddressNumberEnd still begins at the digit,
    // so its answer lies beyond d.
    if (d >= 2 && a.compare(static_cast<size_t>(d) - 2, 2, sj("－")) == 0)
        d -= 2;
    if (d < 0) {
        before = a;
        return;
    }
    const size_t at = static_cast<size_t>(d);
    before = a.substr(0, at);
    const int e = FindAddressNumberEnd(a);
    if (e >= 0 && e > d) {
        number = a.substr(at, static_cast<size_t>(e) - at);
        rest = a.substr(static_cast<size_t>(e));
        return;
    }
    // The number runs to the end here. With 本町, a line break and ビル５階, the digit comes after the
    // break, so ５階 goes to rest and number stays empty.
    const size_t lineBreak = a.find("\r\n");
    if (atLineBreak && lineBreak != std::string::npos && lineBreak > 0 && lineBreak < at)
        rest = a.substr(at);
    else
        number = a.substr(at);
}

} // namespace

void SplitAddress(std::string address, std::string &before, std::string &number, std::string &rest)
{
    split(std::move(address), before, number, rest, false);
}

void SplitAddressAtLineBreak(std::string address, std::string &before, std::string &number, std::string &rest)
{
    split(std::move(address), before, number, rest, true);
}

// Any other character, a dash included, restarts the count, so １２－３４５ gives 3.
int LongestDigitRun(const std::string &s)
{
    int best = 0, run = 0;
    for (size_t i = 0; i + 2 <= s.size(); i += 2) {
        if (fullDigitAt(s, i) >= 0) {
            if (++run > best)
                best = run;
        } else {
            run = 0;
        }
    }
    return best;
}

void DigitsToKanji(std::string &s)
{
    for (size_t i = 0; i + 2 <= s.size(); i += 2) {
        const int r = fullDigitAt(s, i);
        // Both forms take two bytes, so the step still fits. Digits change one by one: １２ becomes
        // 一二, without a 十.
        if (r >= 0)
            s.replace(i, 2, Digits().kanji[r]);
    }
}

void DigitsToHalfWidth(std::string &s)
{
    for (size_t i = 0; i + 2 <= s.size();) {
        const int r = fullDigitAt(s, i);
        if (r >= 0) {
            s.replace(i, 2, 1, static_cast<char>('0' + r));
            // The digit now takes one byte, so the next character starts one byte on.
            i += 1;
        } else {
            i += 2;
        }
    }
}

void ReplaceDashes(std::string &s, const char *separator)
{
    static const std::string dashes[] = {sj("―"), sj("‐"), sj("－")};
    static const std::string longVowel = sj("ー");
    const std::string sep = separator ? std::string(separator) : dashes[1];
    auto numeral = [&](size_t i) { return numeralAt(s, i) || tenAt(s, i); };
    // The result is built apart because the separator may have another length and the neighbour
    // tests must see the original characters.
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    for (; i + 2 <= s.size(); i += 2) {
        bool dash = false;
        for (const std::string &d : dashes)
            dash |= s.compare(i, 2, d) == 0;
        // The long-vowel mark stands for a dash only between numerals (１ー２);
        // in a katakana word (ルーブル) it is part of the word.
        if (!dash && s.compare(i, 2, longVowel) == 0)
            dash = i >= 2 && numeral(i - 2) && numeral(i + 2);
        if (dash)
            out += sep;
        else
            out.append(s, i, 2);
    }
    // Carries over an odd last byte, which the two-byte loop leaves.
    out.append(s, i, std::string::npos);
    s = std::move(out);
}

void EraseLineBreaks(std::string &s)
{
    // The search resumes at the erased place, where the following text has moved up, so adjoining
    // breaks both go.
    for (size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at))
        s.erase(at, 2);
}

void RemoveLineBreaks(std::string before, std::string &number, std::string rest)
{
    (void)before;
    (void)rest;
    EraseLineBreaks(number);
}
