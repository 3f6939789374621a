#include "data/DataSnapshot.h"

#include "document/VeskDoc.h"
#include "platform/Archive.h"

#include <QBuffer>

#include <algorithm>
#include <unordered_set>

namespace datasnapshot {

namespace {
void WriteList(Archive &ar, const std::vector<std::string> &list)
{
    ar.WriteCount(uint32_t(list.size()));
    for (const std::string &s : list)
        ar << s;
}

void WriteCells(Archive &ar, const MERGERECORD &r)
{
    ar.WriteCount(uint32_t(r.CellCount()));
    std::string cell;
    for (size_t c = 0; c < r.CellCount(); ++c) {
        cell.assign(r.Cell(c));
        ar << cell;
    }
}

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

std::string Write(const CVeskDocData &doc)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Archive ar(&buffer, Archive::Store);
        ar << uint32_t(doc.ColumnTypes.size());
        for (uint32_t t : doc.ColumnTypes)
            ar << t;
        WriteList(ar, doc.ColumnTitles);
        ar << doc.Extracting;
        const auto &records = doc.TableRecords();
        ar << uint32_t(records.size());
        std::unordered_set<const MERGERECORD *> shown;
        if (doc.IsExtracting())
            for (const auto &r : doc.Records)
                shown.insert(r.get());
        for (const auto &r : records) {
            ar << r->check << r->rowHeight;
            WriteCells(ar, *r);
            if (doc.IsExtracting())
                ar << uint32_t(shown.count(r.get()) ? 1 : 0);
        }
        ar.Flush();
    }
    return std::string(bytes.constData(), size_t(bytes.size()));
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
