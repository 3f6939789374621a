#pragma once
// The postal-code dictionary file: Japanese postal codes with their
// prefecture, city and town, and the corporate (large-user) codes, in sorted
// tables that are used in place from a memory-mapped file. Nothing is parsed
// at start-up; opening checks every table against the file's size and every
// reference against the table it points into, so a damaged or truncated file
// is refused before any search can read past its end.
//
// Layout (little-endian, every table 4-byte aligned):
//   header     kHeaderSize bytes: magic, version, file size, then a count and
//              an offset for each table, the string pool's size and offset,
//              and a reference to the data's description (source, date)
//   prefs      one name per prefecture, in the national code order
//   cities     name, prefecture, city-wide code (kNoCode when none); sorted
//              by prefecture
//   towns      name, city; sorted by city
//   entries    code, town: one per postal code of a town; sorted by town
//   corps      name, address after the town, code, town; sorted by town
//   codes      references to entries (below the entry count) and corps
//              (entry count + corp index), sorted by their code
//   strings    code page 932 bytes
// A string reference packs the offset into the pool (low 24 bits) and the
// length (high 8 bits). Children point to their parent and are sorted by it,
// so the children of a record are one range found by binary search.

#include <QFile>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace postal {

inline constexpr char kIndexFileName[] = "ZIPDIC.IDX";
inline constexpr char kMagic[8] = {'V', 'Z', 'I', 'P', 'D', 'I', 'C', 0x1a};
inline constexpr uint32_t kVersion = 1;
inline constexpr uint32_t kHeaderSize = 96;
inline constexpr uint32_t kNoCode = 0xFFFFFFFFu;
inline constexpr uint32_t kMaxCode = 9999999;

// Record sizes of the tables.
inline constexpr uint32_t kPrefSize = 4;
inline constexpr uint32_t kCitySize = 12;
inline constexpr uint32_t kTownSize = 8;
inline constexpr uint32_t kEntrySize = 8;
inline constexpr uint32_t kCorpSize = 16;
inline constexpr uint32_t kCodeRefSize = 4;

// Header offsets.
enum HeaderField : uint32_t {
    hVersion = 8,
    hFileSize = 12,
    hPrefCount = 16,
    hPrefOffset = 20,
    hCityCount = 24,
    hCityOffset = 28,
    hTownCount = 32,
    hTownOffset = 36,
    hEntryCount = 40,
    hEntryOffset = 44,
    hCorpCount = 48,
    hCorpOffset = 52,
    hCodeCount = 56,
    hCodeOffset = 60,
    hStringSize = 64,
    hStringOffset = 68,
    hInfo = 72,
};

struct Entry {
    uint32_t code;
    uint32_t town;
};

struct Corp {
    std::string_view name;
    std::string_view address;
    uint32_t code;
    uint32_t town;
};

// Half-open index range [first, last).
struct Range {
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t size() const { return last - first; }
    bool empty() const { return first >= last; }
};

class ZipIndex
{
public:
    // Maps and checks the file; null with a reason in error when the file is
    // missing, unreadable or damaged.
    static std::unique_ptr<ZipIndex> open(const QString &path, std::string *error = nullptr);
    // Checks and uses a copy of bytes (tests, fuzzing).
    static std::unique_ptr<ZipIndex> fromBytes(std::string bytes, std::string *error = nullptr);
    ~ZipIndex();

    uint32_t prefCount() const { return m_count[0]; }
    uint32_t cityCount() const { return m_count[1]; }
    uint32_t townCount() const { return m_count[2]; }
    uint32_t entryCount() const { return m_count[3]; }
    uint32_t corpCount() const { return m_count[4]; }
    uint32_t codeCount() const { return m_count[5]; }

    std::string_view prefName(uint32_t pref) const;
    std::string_view cityName(uint32_t city) const;
    uint32_t cityPref(uint32_t city) const;
    uint32_t cityCode(uint32_t city) const;
    std::string_view townName(uint32_t town) const;
    uint32_t townCity(uint32_t town) const;
    Entry entry(uint32_t i) const;
    Corp corp(uint32_t i) const;
    // What the data is and how current (source package, version, date).
    std::string_view info() const;

    Range citiesOf(uint32_t pref) const;
    Range townsOf(uint32_t city) const;
    Range entriesOf(uint32_t town) const;
    Range corpsOf(uint32_t town) const;
    // Positions in the code table of the codes in [lo, hi).
    Range codesBetween(uint32_t lo, uint32_t hi) const;
    // The code table's reference at position i: an entry below entryCount(),
    // else entryCount() + a corp index.
    uint32_t codeRef(uint32_t i) const;
    uint32_t refCode(uint32_t ref) const;

private:
    ZipIndex() = default;
    bool check(std::string *error);
    uint32_t u32(uint32_t offset) const;
    std::string_view str(uint32_t ref) const;
    uint32_t at(int table, uint32_t i, uint32_t field) const;
    template <typename Key>
    Range equalRange(int table, uint32_t field, uint32_t value, Key key) const;

    QFile m_file;
    std::string m_bytes; // when made from bytes
    const unsigned char *m_data = nullptr;
    size_t m_size = 0;
    uint32_t m_count[6] = {};
    uint32_t m_offset[6] = {};
    uint32_t m_stringOffset = 0;
    uint32_t m_stringSize = 0;
    uint32_t m_info = 0;
};

// One postal code of the source data, in code page 932.
struct ZipSourceRecord {
    uint32_t code = 0;
    std::string pref;
    std::string city;
    std::string town;
    std::string cityKana; // sort keys only
    std::string townKana;
    std::string corpName; // empty for an ordinary code
    std::string corpAddress;
};

// Builds the file's bytes. prefOrder lists the prefecture names in the order
// the file keeps them; records of a prefecture not listed are left out.
// Cities are ordered by reading, towns by reading (digit runs by value), with
// the city-wide code (empty town) first. False with a reason when a limit of
// the format is exceeded.
bool BuildZipIndex(const std::vector<std::string> &prefOrder, std::vector<ZipSourceRecord> records,
                   const std::string &info, std::string &out, std::string *error = nullptr);

} // namespace postal
