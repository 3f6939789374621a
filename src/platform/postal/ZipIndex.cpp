#include "platform/postal/ZipIndex.h"
#include "platform/File.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

namespace postal {
namespace {

enum ZipTable { tPref, tCity, tTown, tEntry, tCorp, tCode };
constexpr uint32_t kRecordSize[6] = {kPrefSize, kCitySize, kTownSize, kEntrySize, kCorpSize, kCodeRefSize};
constexpr uint32_t kMaxStringPool = 1u << 24;

uint32_t strRef(uint32_t offset, size_t length)
{
    return offset | static_cast<uint32_t>(length) << 24;
}

bool fail(std::string *error, const char *why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

ZipIndex::~ZipIndex()
{
    if (m_file.isOpen() && m_data)
        m_file.unmap(const_cast<unsigned char *>(m_data));
}

std::unique_ptr<ZipIndex> ZipIndex::open(const QString &path, std::string *error)
{
    std::unique_ptr<ZipIndex> index(new ZipIndex);
    index->m_file.setFileName(path);
    if (!OpenForReading(index->m_file)) {
        fail(error, "the dictionary file cannot be opened");
        return nullptr;
    }
    const qint64 size = index->m_file.size();
    if (size < kHeaderSize || size > 0x7FFFFFFF) {
        fail(error, "the dictionary file has a wrong size");
        return nullptr;
    }
    index->m_data = index->m_file.map(0, size);
    if (!index->m_data) {
        fail(error, "the dictionary file cannot be mapped");
        return nullptr;
    }
    index->m_size = static_cast<size_t>(size);
    if (!index->check(error))
        return nullptr;
    return index;
}

std::unique_ptr<ZipIndex> ZipIndex::fromBytes(std::string bytes, std::string *error)
{
    std::unique_ptr<ZipIndex> index(new ZipIndex);
    index->m_bytes = std::move(bytes);
    index->m_data = reinterpret_cast<const unsigned char *>(index->m_bytes.data());
    index->m_size = index->m_bytes.size();
    if (!index->check(error))
        return nullptr;
    return index;
}

// Inline: opening reads every record through these, and in the library's
// position-independent code a function that is not inline could be replaced
// when the program is loaded, so the compiler calls it rather than inline it.
inline uint32_t ZipIndex::u32(uint32_t offset) const
{
    uint32_t v;
    std::memcpy(&v, m_data + offset, 4);
    return v; // the file is little-endian, as are the machines we run on
}

inline uint32_t ZipIndex::at(int table, uint32_t i, uint32_t field) const
{
    return u32(m_offset[table] + i * kRecordSize[table] + field);
}

std::string_view ZipIndex::str(uint32_t ref) const
{
    return std::string_view(reinterpret_cast<const char *>(m_data) + m_stringOffset + (ref & 0xFFFFFF), ref >> 24);
}

// Everything a search will touch is checked here once, so the accessors can
// index without checks of their own.
bool ZipIndex::check(std::string *error)
{
    if (m_size < kHeaderSize || std::memcmp(m_data, kMagic, sizeof kMagic) != 0)
        return fail(error, "not a postal-code dictionary");
    if (u32(hVersion) != kVersion)
        return fail(error, "the dictionary's version is not supported");
    if (u32(hFileSize) != m_size)
        return fail(error, "the dictionary file is truncated or too long");
    for (int t = tPref; t <= tCode; ++t) {
        m_count[t] = u32(hPrefCount + 8 * t);
        m_offset[t] = u32(hPrefOffset + 8 * t);
        const uint64_t end = uint64_t(m_offset[t]) + uint64_t(m_count[t]) * kRecordSize[t];
        if (m_offset[t] < kHeaderSize || m_offset[t] % 4 != 0 || end > m_size)
            return fail(error, "a table of the dictionary lies outside the file");
    }
    m_stringSize = u32(hStringSize);
    m_stringOffset = u32(hStringOffset);
    if (m_stringOffset < kHeaderSize || uint64_t(m_stringOffset) + m_stringSize > m_size ||
        m_stringSize > kMaxStringPool)
        return fail(error, "the dictionary's strings lie outside the file");
    if (m_count[tPref] == 0 || m_count[tCode] != m_count[tEntry] + uint64_t(m_count[tCorp]))
        return fail(error, "the dictionary's tables do not agree");

    auto strOk = [&](uint32_t ref) { return (ref & 0xFFFFFF) + uint64_t(ref >> 24) <= m_stringSize; };
    auto codeOk = [](uint32_t code) { return code <= kMaxCode; };
    m_info = u32(hInfo);
    if (!strOk(m_info))
        return fail(error, "a name of the dictionary lies outside its strings");

    for (uint32_t i = 0; i < m_count[tPref]; ++i)
        if (!strOk(at(tPref, i, 0)))
            return fail(error, "a name of the dictionary lies outside its strings");
    // Parents must exist and children be sorted by them: the ranges of
    // children are found by binary search.
    auto parentsOk = [&](int table, uint32_t field, uint32_t parents) {
        uint32_t last = 0;
        for (uint32_t i = 0; i < m_count[table]; ++i) {
            const uint32_t p = at(table, i, field);
            if (p >= parents || p < last)
                return false;
            last = p;
        }
        return true;
    };
    for (uint32_t i = 0; i < m_count[tCity]; ++i) {
        const uint32_t code = at(tCity, i, 8);
        if (!strOk(at(tCity, i, 0)) || (code != kNoCode && !codeOk(code)))
            return fail(error, "a city of the dictionary is damaged");
    }
    for (uint32_t i = 0; i < m_count[tTown]; ++i)
        if (!strOk(at(tTown, i, 0)))
            return fail(error, "a town of the dictionary is damaged");
    for (uint32_t i = 0; i < m_count[tEntry]; ++i)
        if (!codeOk(at(tEntry, i, 0)))
            return fail(error, "a postal code of the dictionary is damaged");
    for (uint32_t i = 0; i < m_count[tCorp]; ++i)
        if (!strOk(at(tCorp, i, 0)) || !strOk(at(tCorp, i, 4)) || !codeOk(at(tCorp, i, 8)))
            return fail(error, "a corporate entry of the dictionary is damaged");
    if (!parentsOk(tCity, 4, m_count[tPref]) || !parentsOk(tTown, 4, m_count[tCity]) ||
        !parentsOk(tEntry, 4, m_count[tTown]) || !parentsOk(tCorp, 12, m_count[tTown]))
        return fail(error, "the dictionary's tables are out of order");
    uint32_t lastCode = 0;
    for (uint32_t i = 0; i < m_count[tCode]; ++i) {
        const uint32_t ref = at(tCode, i, 0);
        if (ref >= m_count[tCode])
            return fail(error, "the dictionary's code table is damaged");
        const uint32_t code = refCode(ref);
        if (code < lastCode)
            return fail(error, "the dictionary's code table is out of order");
        lastCode = code;
    }
    return true;
}

std::string_view ZipIndex::prefName(uint32_t pref) const { return str(at(tPref, pref, 0)); }
std::string_view ZipIndex::cityName(uint32_t city) const { return str(at(tCity, city, 0)); }
uint32_t ZipIndex::cityPref(uint32_t city) const { return at(tCity, city, 4); }
uint32_t ZipIndex::cityCode(uint32_t city) const { return at(tCity, city, 8); }
std::string_view ZipIndex::townName(uint32_t town) const { return str(at(tTown, town, 0)); }
uint32_t ZipIndex::townCity(uint32_t town) const { return at(tTown, town, 4); }
std::string_view ZipIndex::info() const { return str(m_info); }

Entry ZipIndex::entry(uint32_t i) const
{
    return {at(tEntry, i, 0), at(tEntry, i, 4)};
}

Corp ZipIndex::corp(uint32_t i) const
{
    return {str(at(tCorp, i, 0)), str(at(tCorp, i, 4)), at(tCorp, i, 8), at(tCorp, i, 12)};
}

uint32_t ZipIndex::codeRef(uint32_t i) const { return at(tCode, i, 0); }

uint32_t ZipIndex::refCode(uint32_t ref) const
{
    return ref < m_count[tEntry] ? at(tEntry, ref, 0) : at(tCorp, ref - m_count[tEntry], 8);
}

template <typename Key>
Range ZipIndex::equalRange(int table, uint32_t field, uint32_t value, Key key) const
{
    (void)field;
    uint32_t lo = 0, hi = m_count[table];
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (key(mid) < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    Range r{lo, lo};
    hi = m_count[table];
    while (r.last < hi) {
        const uint32_t mid = r.last + (hi - r.last) / 2;
        if (key(mid) <= value)
            r.last = mid + 1;
        else
            hi = mid;
    }
    return r;
}

Range ZipIndex::citiesOf(uint32_t pref) const
{
    return equalRange(tCity, 4, pref, [this](uint32_t i) { return at(tCity, i, 4); });
}

Range ZipIndex::townsOf(uint32_t city) const
{
    return equalRange(tTown, 4, city, [this](uint32_t i) { return at(tTown, i, 4); });
}

Range ZipIndex::entriesOf(uint32_t town) const
{
    return equalRange(tEntry, 4, town, [this](uint32_t i) { return at(tEntry, i, 4); });
}

Range ZipIndex::corpsOf(uint32_t town) const
{
    return equalRange(tCorp, 12, town, [this](uint32_t i) { return at(tCorp, i, 12); });
}

Range ZipIndex::codesBetween(uint32_t lo, uint32_t hi) const
{
    auto first = [this](uint32_t value) {
        uint32_t a = 0, b = m_count[tCode];
        while (a < b) {
            const uint32_t mid = a + (b - a) / 2;
            if (refCode(codeRef(mid)) < value)
                a = mid + 1;
            else
                b = mid;
        }
        return a;
    };
    if (hi <= lo)
        return {};
    return {first(lo), first(hi)};
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Reading order: byte order of the half-width kana, except that runs of
// digits compare by value (北２条 before 北１０条).
bool readingLess(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = a[i] >= '0' && a[i] <= '9';
        const bool db = b[j] >= '0' && b[j] <= '9';
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9')
                ++ei;
            while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9')
                ++ej;
            std::string_view na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            while (na.size() > 1 && na[0] == '0')
                na.remove_prefix(1);
            while (nb.size() > 1 && nb[0] == '0')
                nb.remove_prefix(1);
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

void put32(std::string &out, uint32_t v)
{
    char b[4];
    std::memcpy(b, &v, 4);
    out.append(b, 4);
}

class StringPool
{
public:
    // A reference to s, shared with an equal string added before.
    uint32_t add(const std::string &s, bool &tooBig)
    {
        if (s.size() > 255) {
            tooBig = true;
            return 0;
        }
        auto it = m_seen.find(s);
        if (it != m_seen.end())
            return it->second;
        const uint32_t ref = strRef(static_cast<uint32_t>(m_bytes.size()), s.size());
        m_bytes += s;
        if (m_bytes.size() > kMaxStringPool)
            tooBig = true;
        m_seen.emplace(s, ref);
        return ref;
    }
    const std::string &bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    std::map<std::string, uint32_t> m_seen;
};

} // namespace

bool BuildZipIndex(const std::vector<std::string> &prefOrder, std::vector<ZipSourceRecord> records,
                   const std::string &info, std::string &out, std::string *error)
{
    std::map<std::string, uint32_t> prefIndex;
    for (size_t i = 0; i < prefOrder.size(); ++i)
        prefIndex.emplace(prefOrder[i], static_cast<uint32_t>(i));
    std::erase_if(records, [&](const ZipSourceRecord &r) { return !prefIndex.count(r.pref) || r.code > kMaxCode; });

    // Cities: (pref, reading, name); towns: (city, reading, name).
    struct CityKey {
        uint32_t pref;
        std::string kana, name;
        bool operator<(const CityKey &o) const
        {
            if (pref != o.pref)
                return pref < o.pref;
            if (kana != o.kana)
                return readingLess(kana, o.kana);
            return name < o.name;
        }
    };
    std::map<CityKey, uint32_t> cityCode; // city-wide code, kNoCode when none
    for (const auto &r : records) {
        CityKey k{prefIndex.at(r.pref), r.cityKana, r.city};
        auto [it, added] = cityCode.emplace(k, kNoCode);
        if (r.town.empty() && r.corpName.empty() && it->second == kNoCode)
            it->second = r.code;
    }
    std::map<std::pair<uint32_t, std::string>, uint32_t> cityNumber; // (pref, name) -> index
    {
        uint32_t n = 0;
        for (const auto &[k, code] : cityCode)
            cityNumber.emplace(std::make_pair(k.pref, k.name), n++);
    }
    struct TownKey {
        uint32_t city;
        std::string kana, name;
        bool operator<(const TownKey &o) const
        {
            if (city != o.city)
                return city < o.city;
            if (name.empty() != o.name.empty())
                return name.empty();
            if (kana != o.kana)
                return readingLess(kana, o.kana);
            return name < o.name;
        }
    };
    // A town keeps the reading of its ordinary codes; corporate codes name
    // the town without one.
    std::map<std::pair<uint32_t, std::string>, std::string> townKana;
    for (const auto &r : records) {
        const uint32_t city = cityNumber.at({prefIndex.at(r.pref), r.city});
        auto &kana = townKana[{city, r.town}];
        if (kana.empty() && r.corpName.empty())
            kana = r.townKana;
    }
    std::map<TownKey, uint32_t> towns;
    for (const auto &[k, kana] : townKana)
        towns.emplace(TownKey{k.first, kana, k.second}, 0);
    std::map<std::pair<uint32_t, std::string>, uint32_t> townNumber;
    {
        uint32_t n = 0;
        for (auto &[k, number] : towns) {
            number = n++;
            townNumber.emplace(std::make_pair(k.city, k.name), number);
        }
    }

    std::vector<Entry> entries;
    struct CorpRec {
        std::string name, address;
        uint32_t code, town;
    };
    std::vector<CorpRec> corps;
    for (const auto &r : records) {
        const uint32_t city = cityNumber.at({prefIndex.at(r.pref), r.city});
        const uint32_t town = townNumber.at({city, r.town});
        if (r.corpName.empty())
            entries.push_back({r.code, town});
        else
            corps.push_back({r.corpName, r.corpAddress, r.code, town});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return std::tie(a.town, a.code) < std::tie(b.town, b.code); });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry &a, const Entry &b) { return a.town == b.town && a.code == b.code; }),
                  entries.end());
    std::sort(corps.begin(), corps.end(), [](const CorpRec &a, const CorpRec &b) {
        return std::tie(a.town, a.name, a.code) < std::tie(b.town, b.name, b.code);
    });
    std::vector<uint32_t> codes(entries.size() + corps.size());
    for (uint32_t i = 0; i < codes.size(); ++i)
        codes[i] = i;
    auto codeOf = [&](uint32_t ref) { return ref < entries.size() ? entries[ref].code : corps[ref - entries.size()].code; };
    std::stable_sort(codes.begin(), codes.end(), [&](uint32_t a, uint32_t b) { return codeOf(a) < codeOf(b); });

    bool tooBig = false;
    StringPool pool;
    const uint32_t infoRef = pool.add(info, tooBig);
    std::string tables[6];
    for (const auto &p : prefOrder)
        put32(tables[tPref], pool.add(p, tooBig));
    for (const auto &[k, code] : cityCode) {
        put32(tables[tCity], pool.add(k.name, tooBig));
        put32(tables[tCity], k.pref);
        put32(tables[tCity], code);
    }
    for (const auto &[k, number] : towns) {
        put32(tables[tTown], pool.add(k.name, tooBig));
        put32(tables[tTown], k.city);
    }
    for (const auto &e : entries) {
        put32(tables[tEntry], e.code);
        put32(tables[tEntry], e.town);
    }
    for (const auto &c : corps) {
        put32(tables[tCorp], pool.add(c.name, tooBig));
        put32(tables[tCorp], pool.add(c.address, tooBig));
        put32(tables[tCorp], c.code);
        put32(tables[tCorp], c.town);
    }
    for (uint32_t ref : codes)
        put32(tables[tCode], ref);
    if (tooBig)
        return fail(error, "a name is longer than 255 bytes or the names exceed 16 MiB");

    const uint32_t counts[6] = {static_cast<uint32_t>(prefOrder.size()), static_cast<uint32_t>(cityCode.size()),
                                static_cast<uint32_t>(towns.size()), static_cast<uint32_t>(entries.size()),
                                static_cast<uint32_t>(corps.size()), static_cast<uint32_t>(codes.size())};
    out.assign(kHeaderSize, '\0');
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    auto set32 = [&](uint32_t offset, uint32_t v) { std::memcpy(out.data() + offset, &v, 4); };
    set32(hVersion, kVersion);
    for (int t = tPref; t <= tCode; ++t) {
        set32(hPrefCount + 8 * t, counts[t]);
        set32(hPrefOffset + 8 * t, static_cast<uint32_t>(out.size()));
        out += tables[t];
    }
    set32(hStringSize, static_cast<uint32_t>(pool.bytes().size()));
    set32(hStringOffset, static_cast<uint32_t>(out.size()));
    out += pool.bytes();
    while (out.size() % 4)
        out.push_back('\0');
    set32(hInfo, infoRef);
    set32(hFileSize, static_cast<uint32_t>(out.size()));
    return true;
}

} // namespace postal
