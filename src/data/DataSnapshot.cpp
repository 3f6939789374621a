#include "data/DataSnapshot.h"

#include "document/VeskDoc.h"
#include "platform/Archive.h"

#include <QBuffer>

#include <algorithm>
#include <unordered_set>

namespace datasnapshot {

namespace {
void CheckRoom(Archive &ar, uint64_t n, uint64_t minBytes)
{
    if (n * minBytes > uint64_t(std::max<qint64>(ar.remaining(), 0)))
        throw ArchiveException(ArchiveException::BadCount, "snapshot: more entries than it holds");
}

std::vector<std::string> ReadList(Archive &ar, uint32_t maxCount)
{
    const uint32_t n = ar.ReadCount(maxCount);
    CheckRoom(ar, n, 1);
    std::vector<std::string> list(n);
    for (std::string &s : list)
        ar.ReadString(s, merge::kMaxCellBytes);
    return list;
}
} // namespace

// The archive's form written straight into one buffer: a snapshot of a full
// table is two million cells, taken before every change.
namespace {
struct Out {
    std::string bytes;
    template <typename T> void Value(T v)
    {
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes += char((uint64_t(v) >> (8 * i)) & 0xFF);
    }
    void Count(uint32_t n)
    {
        if (n < 0xFFFFu) {
            Value(uint16_t(n));
        } else {
            Value(uint16_t(0xFFFF));
            Value(n);
        }
    }
    void String(std::string_view s)
    {
        const size_t n = s.size();
        if (n < 0xFF) {
            Value(uint8_t(n));
        } else if (n < 0xFFFE) {
            Value(uint8_t(0xFF));
            Value(uint16_t(n));
        } else {
            Value(uint8_t(0xFF));
            Value(uint16_t(0xFFFF));
            Value(uint32_t(n));
        }
        bytes.append(s);
    }
};
} // namespace

std::string Write(const CVeskDocData &doc)
{
    Out out;
    const auto &records = doc.TableRecords();
    size_t size = 1024;
    for (const auto &r : records)
        size += 16 + r->CellCount() + r->HeapBytes();
    out.bytes.reserve(size);
    out.Value(uint32_t(doc.ColumnTypes.size()));
    for (uint32_t t : doc.ColumnTypes)
        out.Value(t);
    out.Count(uint32_t(doc.ColumnTitles.size()));
    for (const std::string &title : doc.ColumnTitles)
        out.String(title);
    out.Value(doc.Extracting);
    out.Value(uint32_t(records.size()));
    std::unordered_set<const MERGERECORD *> shown;
    if (doc.IsExtracting())
        for (const auto &r : doc.Records)
            shown.insert(r.get());
    for (const auto &r : records) {
        out.Value(uint32_t(r->check));
        out.Value(uint32_t(r->rowHeight));
        out.Count(uint32_t(r->CellCount()));
        for (size_t c = 0; c < r->CellCount(); ++c)
            out.String(r->Cell(c));
        if (doc.IsExtracting())
            out.Value(uint32_t(shown.count(r.get()) ? 1 : 0));
    }
    out.bytes.shrink_to_fit(); // the history keeps it: no spare room
    return std::move(out.bytes);
}

bool Read(const std::string &bytes, DataTableState &out)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    try {
        Archive ar(&buffer, Archive::Load);
        uint32_t n = 0;
        ar >> n;
        if (n > uint32_t(merge::kColumns))
            return false;
        out.types.assign(n, 0);
        for (uint32_t &t : out.types)
            ar >> t;
        out.titles = ReadList(ar, merge::kColumns);
        ar >> out.state;
        uint32_t count = 0;
        ar >> count;
        if (count > uint32_t(merge::kMaxRecords))
            return false;
        const bool extracting = (out.state & 1) != 0;
        CheckRoom(ar, count, extracting ? 14 : 10);
        out.records.clear();
        out.all.clear();
        for (uint32_t i = 0; i < count; ++i) {
            auto r = std::make_shared<MERGERECORD>();
            ar >> r->check >> r->rowHeight;
            r->SetCells(ReadList(ar, merge::kColumns));
            uint32_t inShown = 1;
            if (extracting) {
                ar >> inShown;
                out.all.push_back(r);
            }
            if (inShown == 1)
                out.records.push_back(std::move(r));
        }
        return true;
    } catch (const ArchiveException &) {
        return false;
    }
}

void Apply(CVeskDocData &doc, DataTableState &&table)
{
    doc.ColumnTypes.fill(0);
    std::copy_n(table.types.begin(), std::min(table.types.size(), doc.ColumnTypes.size()), doc.ColumnTypes.begin());
    table.titles.resize(merge::kColumns);
    doc.ColumnTitles = std::move(table.titles);
    doc.Extracting = table.state;
    doc.Records = std::move(table.records);
    doc.AllRecords = std::move(table.all);
}

} // namespace datasnapshot

void SnapshotHistory::Push(std::string bytes)
{
    if (!m_entries.empty()) {
        Entry &last = m_entries.back();
        const std::string &old = last.data;
        const size_t most = std::min(old.size(), bytes.size());
        size_t p = 0;
        while (p < most && old[p] == bytes[p])
            ++p;
        size_t q = 0;
        while (q < most - p && old[old.size() - 1 - q] == bytes[bytes.size() - 1 - q])
            ++q;
        std::string diff = old.substr(p, old.size() - p - q);
        std::string().swap(last.data); // let the whole buffer go
        last.data.swap(diff);
        last.prefix = p;
        last.suffix = q;
    }
    m_entries.push_back({std::move(bytes), 0, 0});
}

void SnapshotHistory::DropOldest()
{
    // Older snapshots lean on newer ones, never the other way.
    if (!m_entries.empty())
        m_entries.erase(m_entries.begin());
}

std::string SnapshotHistory::Get(size_t i) const
{
    if (i >= m_entries.size())
        return {};
    std::string whole = m_entries.back().data;
    for (size_t k = m_entries.size() - 1; k-- > i;) {
        const Entry &e = m_entries[k];
        whole = whole.substr(0, e.prefix) + e.data + whole.substr(whole.size() - e.suffix);
    }
    return whole;
}

std::vector<std::string> SnapshotHistory::All() const
{
    std::vector<std::string> all;
    for (size_t i = 0; i < m_entries.size(); ++i)
        all.push_back(Get(i));
    return all;
}

void SnapshotHistory::Assign(std::vector<std::string> all)
{
    m_entries.clear();
    for (std::string &s : all)
        Push(std::move(s));
}

size_t SnapshotHistory::Bytes() const
{
    size_t n = 0;
    for (const Entry &e : m_entries)
        n += e.data.capacity();
    return n;
}
