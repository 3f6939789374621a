/*
 * Answers postal-code queries by turning the keys of a ZIPQUERY into a set of matching towns,
 * entries and corporate codes and filling the block's result lists from it. MultiDB_Search is the
 * way in: for a key search, searchKeys rebuilds the shared ZipMatches and Engine lists each level
 * below the first item of the one above. A listing reuses that ZipMatches and reads the caller's
 * selection index as a position in the ids stored by the previous listing. So a dictionary must be
 * opened first, and a key search must come before a listing.
 */
#include "platform/postal/ZipQuery.h"

#include "platform/Codepage.h"
#include "platform/postal/ZipIndex.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace postal {

// The matches of the last key search: a set of towns and, within them, the
// postal codes and corporate codes that matched. A listing only shows what
// lies in this set.
struct ZipMatches {
    // While this is true the other flags and the towns, entries and corps lists are not consulted,
    // so a default-built ZipMatches stands for the whole dictionary.
    bool all = true;             // everything matches
    // Ascending and without duplicates: Engine finds slices of it by binary search.
    std::vector<uint32_t> towns; // sorted, when not all
    // Stays true for address and corporate-name searches, so a matched town shows all its ordinary
    // codes; a postal-code search turns it off and fills entries.
    bool allEntries = true;      // every code of the matched towns
    std::vector<uint32_t> entries;
    bool allCorps = true; // every corporate code of the matched towns
    std::vector<uint32_t> corps;
    // What the result lists of the block stand for, by position.
    std::vector<uint32_t> prefIds, cityIds, townIds;
};

} // namespace postal

using postal::Range;
using postal::ZipIndex;
using postal::ZipMatches;

namespace {

// Gives an empty string for a value above kMaxCode, which covers kNoCode, so a city without a
// city-wide code shows none. Leading zeros are kept: 600042 splits into 60 and 42 and becomes
// "060-0042".
std::string formatCode(uint32_t code)
{
    if (code > postal::kMaxCode)
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03u-%04u", code / 10000, code % 10000);
    return buf;
}

// Matches of a sorted id list within [r.first, r.last).
std::vector<uint32_t> within(const std::vector<uint32_t> &ids, Range r)
{
    // Both ends use lower_bound because the range is half-open: of the ids 3, 7, 9, 12, the range
    // [7, 12) yields 7 and 9. The ids must be ascending.
    auto b = std::lower_bound(ids.begin(), ids.end(), r.first);
    auto e = std::lower_bound(b, ids.end(), r.last);
    return {b, e};
}

std::vector<uint32_t> rangeIds(Range r)
{
    std::vector<uint32_t> v;
    v.reserve(r.size());
    for (uint32_t i = r.first; i < r.last; ++i)
        v.push_back(i);
    return v;
}

// Reads the index through the current matches and writes the result lists. It holds references
// only, so a ZipMatches assigned after construction is what the next call sees; searchKeys relies
// on this. The list methods subscript with the selection indexes unchecked, so the caller must
// have checked them.
class Engine
{
public:
    Engine(const ZipIndex &index, ZipMatches &m) : x(index), m(m) {}

    std::vector<uint32_t> prefs() const
    {
        if (m.all)
            return rangeIds({0, x.prefCount()});
        std::vector<uint32_t> out;
        // Comparing with the last id added is enough to drop repeats: towns are sorted by city and
        // cities by prefecture, so the towns of one prefecture lie next to each other in the
        // ascending list.
        for (uint32_t t : m.towns) {
            const uint32_t p = x.cityPref(x.townCity(t));
            if (out.empty() || out.back() != p)
                out.push_back(p);
        }
        return out;
    }

    std::vector<uint32_t> cities(uint32_t pref) const
    {
        const Range cr = x.citiesOf(pref);
        if (m.all)
            return rangeIds(cr);
        std::vector<uint32_t> out;
        if (cr.empty())
            return out;
        // The cities of a prefecture are adjacent and towns follow city order, so one span from
        // the first city's first town to the last city's last town covers them all, and a single
        // pair of binary searches finds the matches.
        const Range span{x.townsOf(cr.first).first, x.townsOf(cr.last - 1).last};
        for (uint32_t t : within(m.towns, span)) {
            const uint32_t c = x.townCity(t);
            if (out.empty() || out.back() != c)
                out.push_back(c);
        }
        return out;
    }

    std::vector<uint32_t> towns(uint32_t city) const
    {
        const Range tr = x.townsOf(city);
        return m.all ? rangeIds(tr) : within(m.towns, tr);
    }

    std::vector<uint32_t> entries(uint32_t town) const
    {
        const Range er = x.entriesOf(town);
        return m.all || m.allEntries ? rangeIds(er) : within(m.entries, er);
    }

    std::vector<uint32_t> corps(uint32_t town) const
    {
        const Range cr = x.corpsOf(town);
        return m.all || m.allCorps ? rangeIds(cr) : within(m.corps, cr);
    }


    ZIPAREA prefArea(uint32_t p) const { return {{}, {}, std::string(x.prefName(p)), {}}; }

    ZIPAREA cityArea(uint32_t c) const { return {{}, formatCode(x.cityCode(c)), std::string(x.cityName(c)), {}}; }

    // The town's code is its first matching entry in table order. A town matched only through a
    // corporate code in a postal-code search has no matching entry, so the first matching
    // corporate code stands in; with neither, the code stays empty.
    ZIPAREA townArea(uint32_t t) const
    {
        ZIPAREA a{{}, {}, std::string(x.townName(t)), {}};
        const auto e = entries(t);
        if (!e.empty()) {
            a.zip = formatCode(x.entry(e.front()).code);
        } else {
            const auto c = corps(t);
            if (!c.empty())
                a.zip = formatCode(x.corp(c.front()).code);
        }
        return a;
    }

    ZIPCORP corpRecord(uint32_t i) const
    {
        const postal::Corp c = x.corp(i);
        return {{}, formatCode(c.code), std::string(c.name), {}, std::string(c.address)};
    }

    // Fills the lists below the town at q.townIndex.
    void listBelowTown(ZIPQUERY &q)
    {
        q.subs.clear();
        q.corps.clear();
        const uint32_t t = m.townIds[q.townIndex];
        const auto e = entries(t);
        // A single code is already shown as the town's own code by townArea, so sub-entries are
        // listed only from two codes on.
        if (e.size() > 1)
            for (uint32_t i : e)
                q.subs.push_back({{}, formatCode(x.entry(i).code), {}, {}});
        for (uint32_t i : corps(t))
            q.corps.push_back(corpRecord(i));
    }

    void listTowns(ZIPQUERY &q)
    {
        q.towns.clear();
        q.subs.clear();
        q.corps.clear();
        // Stores the ids in the order in which q.towns is filled, so that a later townIndex leads
        // back to the right town.
        m.townIds = towns(m.cityIds[q.cityIndex]);
        for (uint32_t t : m.townIds)
            q.towns.push_back(townArea(t));
    }

    void listCities(ZIPQUERY &q)
    {
        q.cities.clear();
        q.towns.clear();
        q.subs.clear();
        q.corps.clear();
        // The stored towns belonged to the city chosen before. With the list empty, MultiDB_Search
        // refuses a listing below a town until towns have been listed again.
        m.townIds.clear();
        m.cityIds = cities(m.prefIds[q.prefIndex]);
        for (uint32_t c : m.cityIds)
            q.cities.push_back(cityArea(c));
    }

    // After a key search: every level from the first entry of the one above.
    void listFirst(ZIPQUERY &q, const std::vector<uint32_t> &keyCorps)
    {
        q.prefs.clear();
        q.cities.clear();
        q.towns.clear();
        q.subs.clear();
        q.corps.clear();
        // The id lists are reset here as well as in listCities and listTowns, because those are
        // not called when the level above is empty, and old ids would then survive an unsuccessful
        // search.
        m.prefIds = prefs();
        m.cityIds.clear();
        m.townIds.clear();
        q.prefIndex = q.cityIndex = q.townIndex = 0;
        for (uint32_t p : m.prefIds)
            q.prefs.push_back(prefArea(p));
        if (!m.prefIds.empty())
            listCities(q);
        if (!m.cityIds.empty())
            listTowns(q);
        if (!m.townIds.empty()) {
            listBelowTown(q);
            // listBelowTown has just added the corporate codes of the first town; after a key
            // search the list is to hold only those the key matched, which follow below. An
            // address search passes none, so its list ends up empty until a listing below a town
            // is asked for.
            q.corps.clear();
        }
        for (uint32_t i : keyCorps)
            q.corps.push_back(corpRecord(i));
    }

    const ZipIndex &x;
    ZipMatches &m;
};

// --- keys -------------------------------------------------------------------

// A postal-code key as ASCII: full-width digits and wildcards made
// single-byte, hyphens dropped. Empty when it holds anything else.
std::string codePattern(std::string_view key)
{
    // A key made only of hyphens and blanks also gives an empty pattern, which searchKeys treats
    // as matching no code.
    std::string p;
    for (size_t i = 0; i < key.size();) {
        const size_t n = codepage::charLength(key, i);
        const auto c = static_cast<unsigned char>(key[i]);
        if (n == 1) {
            if (c == '-' || c == ' ')
                ;
            else if ((c >= '0' && c <= '9') || c == '*' || c == '?')
                p.push_back(static_cast<char>(c));
            else
                return {};
        } else {
            // Joins lead and trail byte into one value to compare. The digits are consecutive, so
            // 0x8251 lies 2 above 0x824F and becomes '2'.
            const uint16_t w = static_cast<uint16_t>(c << 8 | static_cast<unsigned char>(key[i + 1]));
            if (w >= 0x824F && w <= 0x8258)
                p.push_back(static_cast<char>('0' + (w - 0x824F)));
            else if (w == 0x817C || w == 0x815B || w == 0x815D || w == 0x8140)
                ;
            else if (w == 0x8196)
                p.push_back('*');
            else if (w == 0x8148)
                p.push_back('?');
            else
                return {};
        }
        i += n;
    }
    return p;
}

// Whole-string match, where "?" takes one character and "*" any number, including none. Only the
// latest "*" is remembered: on a mismatch it takes one character more and matching resumes behind
// it. With "1*5" against "1525", the "*" first takes nothing and the 5 matches too early; it then
// grows to "5" and to "52", after which the last 5 matches and the end is reached.
bool globMatch(std::string_view p, std::string_view s)
{
    size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == s[si])) {
            ++pi;
            ++si;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so what is left of the pattern may only be "*", which can stand for
    // nothing.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

// Code page 932 text without blanks (single-byte and ideographic spaces):
// people type addresses and names with and without them.
std::string withoutBlanks(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    // Steps by whole characters, since a trail byte 0x81 followed by "@" (0x40) would otherwise
    // look like an ideographic space.
    for (size_t i = 0; i < s.size();) {
        const size_t n = codepage::charLength(s, i);
        const bool blank = (n == 1 && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ||
                           (n == 2 && static_cast<unsigned char>(s[i]) == 0x81 && static_cast<unsigned char>(s[i + 1]) == 0x40);
        if (!blank)
            out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

// Compares bytes; an empty prefix fits every string. matchAddress uses that to take every city
// when only a prefecture was given.
bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && std::memcmp(s.data(), prefix.data(), prefix.size()) == 0;
}

// Position of needle in hay at a character boundary, from byte from on.
size_t findAligned(std::string_view hay, std::string_view needle, size_t from)
{
    if (needle.empty())
        return from;
    // Advancing by character length keeps a match from starting on the trail byte of a two-byte
    // character; from must itself be a character boundary.
    for (size_t i = from; i + needle.size() <= hay.size(); i += codepage::charLength(hay, i))
        if (std::memcmp(hay.data() + i, needle.data(), needle.size()) == 0)
            return i;
    return std::string_view::npos;
}

// The towns whose name is the rest; when there is none, those whose name
// begins with it (the rest typed so far); when there is none either, the
// towns whose name the rest begins with (the rest goes on with a house
// number or a building), the longest of them only. A town named exactly
// (丸の内) is not lost among the buildings named after it (丸の内ＪＰタワー).
void matchTowns(const ZipIndex &x, Range towns, std::string_view rest, std::vector<uint32_t> &out)
{
    // Nothing is left to narrow by, so the whole range matches, including a town with an empty
    // name, which holds a city-wide code.
    if (rest.empty()) {
        for (uint32_t t = towns.first; t < towns.last; ++t)
            out.push_back(t);
        return;
    }
    // out gathers the towns of several calls, so each stage is judged by whether this call added
    // anything, not by whether out is empty.
    const size_t before = out.size();
    for (uint32_t t = towns.first; t < towns.last; ++t)
        if (x.townName(t) == rest)
            out.push_back(t);
    if (out.size() != before)
        return;
    for (uint32_t t = towns.first; t < towns.last; ++t)
        if (startsWith(x.townName(t), rest))
            out.push_back(t);
    if (out.size() != before)
        return;
    size_t longest = 0;
    for (uint32_t t = towns.first; t < towns.last; ++t) {
        const std::string_view name = x.townName(t);
        // Empty names are skipped, as they would begin every text. Towns tied for the longest name
        // are all kept; a longer one first cuts out back to its size at entry, leaving earlier
        // calls' towns in place. For the rest "ABC", the town "A" is dropped once "AB" is found.
        if (!name.empty() && name.size() >= longest && startsWith(rest, name)) {
            if (name.size() > longest) {
                out.resize(before);
                longest = name.size();
            }
            out.push_back(t);
        }
    }
}

// The towns an address text names: an optional prefecture, then a city
// (or the start of one), then a town (or the start of one); or, when no
// city fits, a town of any city.
std::vector<uint32_t> matchAddress(const ZipIndex &x, std::string_view rawKey)
{
    const std::string key = withoutBlanks(rawKey);
    std::vector<uint32_t> out;
    if (key.empty())
        return out;
    // All prefectures are searched unless the key begins with the name of one, which is then cut
    // off the rest.
    Range prefs{0, x.prefCount()};
    std::string_view rest = key;
    for (uint32_t p = 0; p < x.prefCount(); ++p) {
        const std::string_view name = x.prefName(p);
        if (!name.empty() && startsWith(key, name)) {
            prefs = {p, p + 1};
            rest.remove_prefix(name.size());
            break;
        }
    }
    for (uint32_t p = prefs.first; p < prefs.last; ++p) {
        const Range cities = x.citiesOf(p);
        for (uint32_t c = cities.first; c < cities.last; ++c) {
            const std::string_view name = x.cityName(c);
            // The rest ends within or exactly at the city's name, so all its towns match: 札幌市
            // takes in every ward whose name begins with it. In the other branch the name is used
            // up and what follows it is matched against the towns of that city.
            if (startsWith(name, rest))
                matchTowns(x, x.townsOf(c), {}, out);
            else if (startsWith(rest, name))
                matchTowns(x, x.townsOf(c), rest.substr(name.size()), out);
        }
    }
    // Only reached when no city gave a town. The stages of matchTowns are applied to each
    // prefecture separately, so an exact name in one does not suppress partial matches in another.
    if (out.empty() && !rest.empty()) {
        for (uint32_t p = prefs.first; p < prefs.last; ++p) {
            const Range cities = x.citiesOf(p);
            if (cities.empty())
                continue;
            matchTowns(x, {x.townsOf(cities.first).first, x.townsOf(cities.last - 1).last}, rest, out);
        }
    }
    // searchKeys looks towns up in this result by binary search, which needs ascending order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Corporate names that hold the parts of the pattern between its "*" in
// order (a pattern without "*" must equal the name); blanks do not count.
std::vector<uint32_t> matchCorpNames(const ZipIndex &x, std::string_view rawKey)
{
    std::string pattern = withoutBlanks(rawKey);
    // Full-width asterisks are wildcards too.
    std::vector<std::string> parts(1);
    // Each is cleared when a "*" stands at that end of the pattern, letting the name have other
    // text there.
    bool anchoredStart = true, anchoredEnd = true;
    for (size_t i = 0; i < pattern.size();) {
        const size_t n = codepage::charLength(pattern, i);
        const bool star = (n == 1 && pattern[i] == '*') ||
                          (n == 2 && static_cast<unsigned char>(pattern[i]) == 0x81 &&
                           static_cast<unsigned char>(pattern[i + 1]) == 0x96);
        if (star) {
            if (i == 0)
                anchoredStart = false;
            if (i + n == pattern.size())
                anchoredEnd = false;
            parts.emplace_back();
        } else {
            parts.back().append(pattern, i, n);
        }
        i += n;
    }
    // A "*" at either end, or two in a row, leaves empty parts behind. "*銀行*" splits into an empty
    // part, 銀行 and another empty part; only 銀行 is kept, free at both ends.
    std::erase_if(parts, [](const std::string &s) { return s.empty(); });
    std::vector<uint32_t> out;
    if (parts.empty())
        return out; // "*" alone would list every corporate code: not a search
    for (uint32_t i = 0; i < x.corpCount(); ++i) {
        const std::string name = withoutBlanks(x.corp(i).name);
        size_t pos = 0;
        bool ok = true;
        for (size_t k = 0; k < parts.size() && ok; ++k) {
            // The search goes on from the end of the part before, so parts keep their order and
            // cannot overlap.
            const size_t at = findAligned(name, parts[k], pos);
            ok = at != std::string_view::npos && (k > 0 || !anchoredStart || at == 0);
            pos = at + parts[k].size();
        }
        if (ok && anchoredEnd)
            ok = pos == name.size();
        if (ok)
            out.push_back(i);
    }
    return out;
}

// Uses one kind of key, in a fixed order: a telephone key ends the search at once, then the postal
// code outranks the corporate name, which outranks the address. The address also narrows a
// corporate-name search, but is ignored beside a postal code. A search that finds nothing still
// answers kZipOk, with empty lists.
int searchKeys(ZIPQUERY &q, const ZipIndex &x, ZipMatches &m)
{
    Engine e(x, m);
    std::vector<uint32_t> keyCorps;
    if (!q.telKey.empty())
        return kZipNoData;
    if (!q.zipKey.empty()) {
        const std::string p = codePattern(q.zipKey);
        // Tested before the code set, so "*" lists everything for old codes too.
        if (p == "*") {
            m = ZipMatches{};
        } else {
            if (q.codeSet == kZipOldCodes)
                return kZipNoData;
            m = ZipMatches{};
            m.all = m.allEntries = m.allCorps = false;
            size_t lead = 0;
            while (lead < p.size() && lead < 7 && p[lead] >= '0' && p[lead] <= '9')
                ++lead;
            // Leading digits narrow the scan to a block of codes. For "10?*", two digits give lo =
            // 10 and step = 100000, so the range is 1000000 up to but not including 1100000. With
            // no leading digit all codes are scanned.
            uint32_t lo = 0, step = 10000000;
            for (size_t i = 0; i < lead; ++i) {
                lo = lo * 10 + static_cast<uint32_t>(p[i] - '0');
                step /= 10;
            }
            lo *= step;
            const Range r = p.empty() ? Range{} : x.codesBetween(lo, lo + step);
            char digits[8];
            for (uint32_t i = r.first; i < r.last; ++i) {
                const uint32_t ref = x.codeRef(i);
                // Padding to seven digits lines the pattern up with leading zeros. The pattern
                // must cover the whole code, so "100" alone matches nothing while "100*" matches
                // 1000001.
                std::snprintf(digits, sizeof digits, "%07u", x.refCode(ref));
                if (!globMatch(p, digits))
                    continue;
                if (ref < x.entryCount()) {
                    m.entries.push_back(ref);
                    m.towns.push_back(x.entry(ref).town);
                } else {
                    const uint32_t c = ref - x.entryCount();
                    m.corps.push_back(c);
                    m.towns.push_back(x.corp(c).town);
                }
            }
            // The matches arrive in code order, but Engine searches these lists by table index, so
            // they are sorted again.
            std::sort(m.entries.begin(), m.entries.end());
            std::sort(m.corps.begin(), m.corps.end());
            keyCorps = m.corps;
        }
    } else if (!q.corpKey.empty()) {
        m = ZipMatches{};
        m.all = m.allCorps = false;
        // Already ascending, since the names are scanned in table order; narrowing by address
        // below keeps that order.
        m.corps = matchCorpNames(x, q.corpKey);
        if (!q.addressKey.empty()) {
            // The address the search started from narrows the names down,
            // unless nothing of them lies there.
            const std::vector<uint32_t> at = matchAddress(x, q.addressKey);
            std::vector<uint32_t> there;
            for (uint32_t c : m.corps)
                if (std::binary_search(at.begin(), at.end(), x.corp(c).town))
                    there.push_back(c);
            if (!there.empty())
                m.corps = std::move(there);
        }
        for (uint32_t c : m.corps)
            m.towns.push_back(x.corp(c).town);
        keyCorps = m.corps;
    } else if (!q.addressKey.empty()) {
        m = ZipMatches{};
        m.all = false;
        m.towns = matchAddress(x, q.addressKey);
    } else {
        return kZipBadQuery;
    }
    if (!m.all) {
        // Several codes may lie in one town, which would otherwise be listed once for each.
        std::sort(m.towns.begin(), m.towns.end());
        m.towns.erase(std::unique(m.towns.begin(), m.towns.end()), m.towns.end());
    }
    e.listFirst(q, keyCorps);
    return kZipOk;
}

} // namespace

ZIPQUERY::ZIPQUERY() = default;
ZIPQUERY::~ZIPQUERY() = default;

// Leaves the selection indexes, result lists and matches alone, so a caller starting afresh sets
// the indexes itself, as OpenZipDictionary does.
void ZIPQUERY::ClearKeys()
{
    searchKind = kZipSearchKeys;
    level = ZipLevel::cities;
    codeSet = kZipCurrentCodes;
    zipKey.clear();
    telKey.clear();
    addressKey.clear();
    corpKey.clear();
}

// Returns a copy, so the text remains usable after the dictionary is closed.
std::string ZIPQUERY::DataInfo() const
{
    return index ? std::string(index->info()) : std::string();
}

// On failure index and matches stay null, so searches answer kZipNotOpen, and openError holds the
// reason. The result lists are not touched here; OpenZipDictionary empties them beforehand through
// MultiDB_Close.
int MultiDB_Open(ZIPQUERY &q)
{
    q.index.reset();
    q.matches.reset();
    q.openError.clear();
    // The folder is taken as UTF-8, unlike the search keys, which are code page 932.
    const QString path = QDir(QString::fromStdString(q.dicFolder)).filePath(QString::fromLatin1(postal::kIndexFileName));
    std::shared_ptr<const ZipIndex> index = ZipIndex::open(path, &q.openError);
    if (!index)
        return kZipNotOpen;
    q.index = std::move(index);
    // These matches cover everything but hold no listed ids yet, so a listing before the first key
    // search is answered with kZipBadQuery.
    q.matches = std::make_shared<ZipMatches>();
    return kZipOk;
}

int MultiDB_OpenBytes(ZIPQUERY &q, std::string bytes)
{
    MultiDB_Close(q);
    q.openError.clear();
    std::shared_ptr<const ZipIndex> index = ZipIndex::fromBytes(std::move(bytes), &q.openError);
    if (!index)
        return kZipNotOpen;
    q.index = std::move(index);
    q.matches = std::make_shared<ZipMatches>();
    return kZipOk;
}

// May be called on a block that was never opened or is already closed; it answers kZipOk then too.
int MultiDB_Close(ZIPQUERY &q)
{
    ZipClearResults(q);
    q.index.reset();
    q.matches.reset();
    return kZipOk;
}

void ZipClearResults(ZIPQUERY &q)
{
    q.prefs.clear();
    q.cities.clear();
    q.towns.clear();
    q.subs.clear();
    q.corps.clear();
    if (q.matches) {
        *q.matches = ZipMatches{};
        // A fresh ZipMatches would match everything, so this is switched off. Its id lists are
        // empty as well, so a listing that follows is refused with kZipBadQuery until a key search
        // succeeds.
        q.matches->all = false;
    }
}

int MultiDB_Search(ZIPQUERY &q)
{
    if (!q.index || !q.matches)
        return kZipNotOpen;
    // Lengths count only for a key search, since a listing does not read the keys. They are in
    // bytes, and a key of exactly the limit is accepted.
    if (q.searchKind == kZipSearchKeys &&
        (q.zipKey.size() > kZipCodeKeyMax || q.telKey.size() > kZipTelKeyMax ||
        q.addressKey.size() > kZipAddressKeyMax || q.corpKey.size() > kZipCorpKeyMax)) {
        ZipClearResults(q);
        return kZipBadQuery;
    }
    const ZipIndex &x = *q.index;
    ZipMatches &m = *q.matches;
    if (q.searchKind == kZipSearchKeys) {
        // A failed key search leaves nothing of the one before to list.
        const int result = searchKeys(q, x, m);
        if (result != kZipOk)
            ZipClearResults(q);
        return result;
    }
    if (q.searchKind != kZipSearchBelow)
        return kZipBadQuery;
    Engine e(x, m);
    // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
    auto inside = [](int i, const std::vector<uint32_t> &ids) { return i >= 0 && static_cast<size_t>(i) < ids.size(); };
    // Each level checks its index against the ids of the level above, so levels must be listed
    // from the top down. A refused index leaves the lists and matches as they were.
    switch (q.level) {
    case ZipLevel::cities:
        if (!inside(q.prefIndex, m.prefIds))
            return kZipBadQuery;
        e.listCities(q);
        return kZipOk;
    case ZipLevel::towns:
        if (!inside(q.cityIndex, m.cityIds))
            return kZipBadQuery;
        e.listTowns(q);
        return kZipOk;
    case ZipLevel::belowTown:
        if (!inside(q.townIndex, m.townIds))
            return kZipBadQuery;
        e.listBelowTown(q);
        return kZipOk;
    }
    // Reached only when level holds a value outside the enumerators.
    return kZipBadQuery;
}

bool OpenZipDictionary(ZIPQUERY &q, const std::string &folder)
{
    // Closing comes first so that nothing of the old dictionary stays listed if the new one cannot
    // be opened. The folder must be set before MultiDB_Open, which reads it from the block.
    MultiDB_Close(q);
    q.ClearKeys();
    q.prefIndex = q.cityIndex = q.townIndex = 0;
    q.dicFolder = folder;
    return MultiDB_Open(q) == kZipOk;
}
