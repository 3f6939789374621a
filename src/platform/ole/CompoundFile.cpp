/*
 * Reads a compound file held in memory as a tree of named streams. Open checks the header and then
 * builds the members in a fixed order, since each step reads through the one before: the
 * allocation table, the directory, then the mini stream with its own table. Streams are chains of
 * sectors, which ReadChain follows for the directory, the mini stream and the callers' streams
 * alike. RootChildren and FindRootStream pick entries out of the directory, and ReadStream turns
 * an entry into bytes.
 */
#include "platform/ole/CompoundFile.h"

#include <algorithm>
#include <cstring>

namespace {

// Numbers from here up are markers, not sectors; the header's sector list ends at the first of
// them.
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kMiniSectorSize = 64;
constexpr size_t kHeaderFatSlots = 109;
// Far more directory entries than any embedded object has.
constexpr size_t kMaxEntries = 1u << 16;

uint16_t CompoundU16(std::span<const uint8_t> b, size_t at)
{
    return uint16_t(b[at] | (b[at + 1] << 8));
}

// The bytes are widened before shifting, because a top byte of 0x80 or more shifted by 24 would
// overflow an int. The caller makes sure that four bytes are there.
uint32_t CompoundU32(std::span<const uint8_t> b, size_t at)
{
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

} // namespace

bool CompoundFile::HasSignature(std::span<const uint8_t> bytes)
{
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

// The header takes up the first sector's room, hence the + 1: with 512-byte sectors, sector 2
// starts at byte 1536.
bool CompoundFile::SectorSpan(uint32_t sector, std::span<const uint8_t> &out) const
{
    if (sector >= m_sectorCount)
        return false;
    const size_t at = (size_t(sector) + 1) * m_sectorSize;
    out = m_bytes.subspan(at, m_sectorSize);
    return true;
}

// A size of UINT64_MAX means "up to the end marker". The wanted length is cut to what the source
// holds and to kMaxStreamBytes, so true can come with fewer bytes than asked for; callers that
// need them all compare out.size().
bool CompoundFile::ReadChain(uint32_t start, const std::vector<uint32_t> &table, uint64_t size, bool mini,
                             std::vector<uint8_t> &out) const
{
    out.clear();
    const bool wholeChain = size == UINT64_MAX;
    const size_t available = mini ? m_miniStream.size() : m_bytes.size();
    uint64_t want = std::min<uint64_t>(size, std::min<uint64_t>(available, kMaxStreamBytes));
    const uint32_t unit = mini ? kMiniSectorSize : m_sectorSize;
    // A chain visits every sector at most once: a sector seen before means
    // a loop.
    std::vector<bool> seen(table.size(), false);
    uint32_t sector = start;
    while (out.size() < want) {
        // With a known size, an end marker met too early falls through to the range test below and
        // fails there.
        if (sector == kEndOfChain && wholeChain)
            return true;
        if (sector >= table.size() || seen[sector])
            return false;
        seen[sector] = true;
        std::span<const uint8_t> data;
        if (mini) {
            const size_t at = size_t(sector) * kMiniSectorSize;
            if (at + kMiniSectorSize > m_miniStream.size())
                return false;
            data = std::span<const uint8_t>(m_miniStream).subspan(at, kMiniSectorSize);
        } else if (!SectorSpan(sector, data)) {
            return false;
        }
        // The last sector is taken in part: 700 bytes in 512-byte sectors are 512, then 188.
        const size_t n = size_t(std::min<uint64_t>(unit, want - out.size()));
        out.insert(out.end(), data.begin(), data.begin() + n);
        sector = table[sector];
    }
    return true;
}

bool CompoundFile::Open(std::span<const uint8_t> bytes)
{
    m_entries.clear();
    m_fat.clear();
    m_miniFat.clear();
    m_miniStream.clear();
    // The 512 bytes cover every fixed header field read below, up to the last of the 109 table
    // slots, which ends at 76 + 4 * 109 = 512.
    if (bytes.size() < 512 || !HasSignature(bytes) || CompoundU16(bytes, 28) != 0xFFFE)
        return false;
    const uint16_t major = CompoundU16(bytes, 26);
    const uint16_t shift = CompoundU16(bytes, 30);
    // Shifts 9 and 12 give sectors of 512 and 4096 bytes; the 6 is the mini sector's shift and
    // must agree with kMiniSectorSize.
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)) || CompoundU16(bytes, 32) != 6)
        return false;
    m_bytes = bytes;
    m_version3 = major == 3;
    m_sectorSize = 1u << shift;
    if (bytes.size() < m_sectorSize)
        return false;
    // The header's sector is not counted, nor is a partial one at the end: 2100 bytes at 512 give
    // 3. The size test above keeps the subtraction from wrapping.
    m_sectorCount = uint32_t(std::min<size_t>((bytes.size() / m_sectorSize) - 1, 0xFFFFFFF0u));
    m_miniCutoff = CompoundU32(bytes, 56);

    // The sectors of the allocation table: 109 in the header, the rest in a
    // chain of further sectors, each ending with the next one's number.
    const uint32_t fatSectors = std::min(CompoundU32(bytes, 44), m_sectorCount);
    std::vector<uint32_t> fatList;
    // A count larger than the table's list is taken as far as the list
    // goes.
    bool listEnded = false;
    for (size_t i = 0; i < kHeaderFatSlots && fatList.size() < fatSectors && !listEnded; ++i) {
        const uint32_t sector = CompoundU32(bytes, 76 + 4 * i);
        if (sector >= kEndOfChain)
            listEnded = true;
        else
            fatList.push_back(sector);
    }
    uint32_t difat = CompoundU32(bytes, 68);
    // A 512-byte sector holds 128 numbers: 127 table sectors and the link to the next list sector.
    const uint32_t perDifat = m_sectorSize / 4 - 1;
    for (uint32_t steps = 0; !listEnded && fatList.size() < fatSectors && difat < m_sectorCount; ++steps) {
        if (steps > m_sectorCount)
            return false;
        std::span<const uint8_t> s;
        SectorSpan(difat, s);
        for (uint32_t i = 0; i < perDifat && fatList.size() < fatSectors && !listEnded; ++i) {
            const uint32_t sector = CompoundU32(s, 4 * i);
            if (sector >= kEndOfChain)
                listEnded = true;
            else
                fatList.push_back(sector);
        }
        difat = CompoundU32(s, 4 * perDifat);
    }
    // m_fat[n] is the sector that follows n, so the list's order matters: at 512 bytes, the second
    // table sector describes sectors 128 to 255.
    m_fat.reserve(fatList.size() * (m_sectorSize / 4));
    for (uint32_t sector : fatList) {
        std::span<const uint8_t> s;
        if (!SectorSpan(sector, s))
            return false;
        for (uint32_t i = 0; i < m_sectorSize / 4; ++i)
            m_fat.push_back(CompoundU32(s, 4 * i));
    }

    std::vector<uint8_t> dir;
    if (!ReadChain(CompoundU32(bytes, 48), m_fat, UINT64_MAX, false, dir) || dir.size() < 128)
        return false;
    const size_t count = std::min(dir.size() / 128, kMaxEntries);
    m_entries.resize(count);
    for (size_t i = 0; i < count; ++i) {
        std::span<const uint8_t> e = std::span<const uint8_t>(dir).subspan(i * 128, 128);
        Entry &out = m_entries[i];
        // The length is in bytes and is capped at the 64-byte name field, so a false one cannot
        // run into the fields after it.
        const uint16_t nameBytes = std::min<uint16_t>(CompoundU16(e, 64), 64);
        for (size_t k = 0; k + 1 < nameBytes; k += 2) {
            const char16_t c = char16_t(CompoundU16(e, k));
            if (c == 0)
                break;
            out.name.append(QChar(c));
        }
        out.type = e[66];
        out.left = CompoundU32(e, 68);
        out.right = CompoundU32(e, 72);
        out.child = CompoundU32(e, 76);
        out.start = CompoundU32(e, 116);
        // Version 3 files may leave garbage in the high half of the size.
        out.size = m_version3 ? CompoundU32(e, 120) : (uint64_t(CompoundU32(e, 120)) | (uint64_t(CompoundU32(e, 124)) << 32));
    }
    if (m_entries[0].type != 5)
        return false;

    // The mini stream (the root entry's stream) and its allocation table
    // hold the small streams. Either may be missing in a file without them.
    std::vector<uint8_t> miniFatBytes;
    const uint32_t miniFatSectors = CompoundU32(bytes, 64);
    // A failure here does not fail Open: the table stays empty, so reads of small streams fail
    // while large ones still work.
    if (miniFatSectors != 0 &&
        ReadChain(CompoundU32(bytes, 60), m_fat, uint64_t(miniFatSectors) * m_sectorSize, false, miniFatBytes)) {
        m_miniFat.resize(miniFatBytes.size() / 4);
        for (size_t i = 0; i < m_miniFat.size(); ++i)
            m_miniFat[i] = CompoundU32(miniFatBytes, 4 * i);
    }
    if (!ReadChain(m_entries[0].start, m_fat, m_entries[0].size, false, m_miniStream))
        m_miniStream.clear();
    return true;
}

// The pointers lead into m_entries, so the next Open makes them invalid.
std::vector<const CompoundFile::Entry *> CompoundFile::RootChildren() const
{
    std::vector<const Entry *> out;
    if (m_entries.empty())
        return out;
    // The children form a tree by name; walk it in order, each entry once.
    std::vector<bool> seen(m_entries.size(), false);
    std::vector<uint32_t> stack;
    uint32_t at = m_entries[0].child;
    while ((at < m_entries.size() && !seen[at]) || !stack.empty()) {
        // Entries are marked when pushed, so links that loop end the descent. With child 2, whose
        // left is 1 and right is 3, the result is 1, 2, 3.
        while (at < m_entries.size() && !seen[at]) {
            seen[at] = true;
            stack.push_back(at);
            at = m_entries[at].left;
        }
        if (stack.empty())
            break;
        const uint32_t node = stack.back();
        stack.pop_back();
        out.push_back(&m_entries[node]);
        at = m_entries[node].right;
    }
    return out;
}

const CompoundFile::Entry *CompoundFile::FindRootStream(const QString &name) const
{
    for (const Entry *e : RootChildren())
        if (e->type == 2 && e->name.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

bool CompoundFile::ReadStream(const Entry &entry, std::vector<uint8_t> &out) const
{
    out.clear();
    if (entry.type != 2)
        return false;
    if (entry.size == 0)
        return true;
    // Small streams are chained through the mini table: with a cutoff of 4096, 100 bytes take two
    // mini sectors.
    if (entry.size < m_miniCutoff)
        return ReadChain(entry.start, m_miniFat, entry.size, true, out) && out.size() == entry.size;
    // A stream cut at kMaxStreamBytes is accepted, but one short because the file holds less is
    // refused.
    return ReadChain(entry.start, m_fat, entry.size, false, out) &&
           (out.size() == entry.size || out.size() == kMaxStreamBytes);
}
