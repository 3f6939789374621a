/*
 * Places records on pages through a running count of marked slots. The constructor brings the
 * settings into range and builds the counts, and the lookups divide by the group count without
 * testing it again. Slot to record divides a slot's position by the group count; record to page
 * multiplies back, then divides by the marked slots of a page.
 */
#include "view/RecordMap.h"

#include "document/VeskDoc.h"

#include <algorithm>
#include <limits>

RecordMap::RecordMap(Settings settings) : m_s(std::move(settings))
{
    // A stored group count of 0 would give every record no label at all.
    m_s.groupCount = std::max(1, m_s.groupCount);
    m_s.slotCount = std::max(0, m_s.slotCount);
    // A start label of -1 becomes 0. A start equal to slotCount is kept and leaves the first page
    // no slot to fill.
    m_start = std::clamp(m_s.startLabel, 0, m_s.slotCount);
    m_markedBefore.assign(size_t(m_s.slotCount) + 1, 0);
    for (int s = 0; s < m_s.slotCount; ++s)
        m_markedBefore[size_t(s) + 1] = m_markedBefore[size_t(s)] + (Marked(s) ? 1 : 0);
    m_perPage = m_markedBefore.back();
    m_firstPage = m_perPage - m_markedBefore[size_t(m_start)];
    if (m_s.checkedOnly)
        for (size_t r = 0; r < m_s.checks.size(); ++r)
            if (m_s.checks[r])
                m_checked.push_back(int(r));
}

RecordMap::Settings RecordMap::FromDocument(const CVeskDoc &doc)
{
    Settings s;
    s.continuousMerge = doc.ContinuousMerge != 0;
    s.checkedOnly = doc.MergeRecordChoice == 1;
    s.groupPrint = doc.MergeOrder == 1;
    s.groupCount = doc.GroupSheetCount;
    s.startLabel = doc.StartLabel;
    s.slotCount = doc.Sheet.layoutKind == 0 ? 1 : doc.LabelCount();
    s.marks = doc.PrintMarks;
    s.checks.reserve(doc.Records.size());
    for (const auto &rec : doc.Records)
        s.checks.push_back(rec && rec->check != 0);
    return s;
}

bool RecordMap::Marked(int slot) const
{
    return size_t(slot) >= m_s.marks.size() || m_s.marks[size_t(slot)] != 0;
}

int64_t RecordMap::MarkedIndex(int page, int slot) const
{
    if (page == 0)
        return m_markedBefore[size_t(slot)] - m_markedBefore[size_t(m_start)];
    // With 10 slots, all marked, and a start of 3, the first page takes 7, so slot 4 of page 2 has
    // position 7 + 10 * 1 + 4 = 21.
    return int64_t(m_firstPage) + int64_t(m_perPage) * (page - 1) + m_markedBefore[size_t(slot)];
}

int64_t RecordMap::SlotsNeeded() const
{
    const int64_t records = m_s.checkedOnly ? int64_t(m_checked.size()) : int64_t(m_s.checks.size());
    return m_s.groupPrint ? records * m_s.groupCount : records;
}

int RecordMap::PageOfMarkedIndex(int64_t index) const
{
    // The second test also keeps the division below from dividing by zero.
    if (index < m_firstPage || m_perPage == 0)
        return 0;
    const int64_t page = 1 + (index - m_firstPage) / m_perPage;
    // The cap stays one under the int maximum because PageCount adds 1 to this result.
    return int(std::min<int64_t>(page, std::numeric_limits<int>::max() - 1));
}

int RecordMap::PageCount() const
{
    if (!m_s.continuousMerge)
        return 1;
    const int64_t needed = SlotsNeeded();
    // Records that no marked slot can take (none marked) need no pages.
    if (needed == 0 || (m_perPage == 0 && needed > m_firstPage))
        return 1;
    return PageOfMarkedIndex(needed - 1) + 1;
}

int RecordMap::RecordIndexOfSlot(int page, int slot) const
{
    if (page < 0 || slot < 0 || slot >= m_s.slotCount || !Marked(slot))
        return -1;
    if (page == 0 && slot < m_start)
        return -1;
    const int64_t g = MarkedIndex(page, slot);
    // With a group count of 3, positions 6, 7 and 8 all give 2.
    const int64_t k = m_s.groupPrint ? g / m_s.groupCount : g;
    if (m_s.checkedOnly)
        return k < int64_t(m_checked.size()) ? m_checked[size_t(k)] : RecordCount();
    return int(std::min<int64_t>(k, std::numeric_limits<int>::max()));
}

int RecordMap::PageOfRecord(int record) const
{
    if (!m_s.continuousMerge || record < 0)
        return 0;
    int64_t k = record;
    // With records 1 and 4 checked, record 2 gets position 1, the place of record 4.
    if (m_s.checkedOnly) // an unchecked record: where the walk passes it
        k = std::lower_bound(m_checked.begin(), m_checked.end(), record) - m_checked.begin();
    return PageOfMarkedIndex(m_s.groupPrint ? k * m_s.groupCount : k);
}
