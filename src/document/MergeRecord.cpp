/*
 * Packs the texts of one row into a single string and slices them out again. Any change of text
 * ends in Store, which rebuilds the whole buffer; ResizeCells and SetCell hand it views cut by
 * Views from a copy of the old one. m_count says how many cells the record has and m_stored how
 * many the buffer covers, and m_stored stays at or below m_count once a call returns.
 */
#include "document/MergeRecord.h"

#include <algorithm>
#include <cstring>

namespace {
uint32_t EndOf(const std::string &data, size_t c)
{
    uint32_t end = 0;
    std::memcpy(&end, data.data() + c * 4, 4);
    return end;
}
// The texts of the first n cells of a buffer.
void Views(const std::string &data, size_t n, std::string_view *out)
{
    // n must be the buffer's full stored count, because the texts start right after n offsets.
    for (size_t k = 0; k < n; ++k) {
        const uint32_t begin = k == 0 ? 0 : EndOf(data, k - 1);
        out[k] = std::string_view(data.data() + n * 4 + begin, EndOf(data, k) - begin);
    }
}
} // namespace

std::atomic<uint64_t> MERGERECORD::s_versions{0};

MERGERECORD::MERGERECORD(MERGERECORD &&other) noexcept
{
    *this = std::move(other);
}

MERGERECORD &MERGERECORD::operator=(MERGERECORD &&other) noexcept
{
    if (this != &other) {
        check = other.check;
        rowHeight = other.rowHeight;
        m_count = other.m_count;
        m_stored = other.m_stored;
        m_data = std::move(other.m_data);
        m_version = other.m_version;
        // A moved-from string has unspecified contents, so the counts drop to zero with it;
        // otherwise Cell would read offsets that are gone.
        other.m_count = other.m_stored = 0;
        other.m_data.clear();
        other.Touch();
    }
    return *this;
}

std::string_view MERGERECORD::Cell(size_t c) const
{
    if (c >= m_stored)
        return {};
    const uint32_t begin = c == 0 ? 0 : EndOf(m_data, c - 1);
    const uint32_t end = EndOf(m_data, c);
    return std::string_view(m_data.data() + size_t(m_stored) * 4 + begin, end - begin);
}

void MERGERECORD::Store(const std::string_view *texts, size_t n)
{
    // Trailing empty cells take no space: "ab", "", "c", "" stores three cells, offsets 2, 2, 3
    // and then "abc", 15 bytes in all.
    while (n > 0 && texts[n - 1].empty())
        --n;
    size_t bytes = 0;
    for (size_t c = 0; c < n; ++c)
        bytes += texts[c].size();
    std::string data;
    data.reserve(n * 4 + bytes);
    uint32_t end = 0;
    for (size_t c = 0; c < n; ++c) {
        end += uint32_t(texts[c].size());
        char raw[4];
        std::memcpy(raw, &end, 4);
        data.append(raw, 4);
    }
    for (size_t c = 0; c < n; ++c)
        data.append(texts[c]);
    // A short buffer moved into a long one would keep the long one's
    // allocation: let the old buffer go first.
    std::string().swap(m_data);
    m_data.swap(data);
    m_stored = uint8_t(n);
    Touch();
}

void MERGERECORD::ResizeCells(size_t n)
{
    n = std::min<size_t>(n, merge::kColumns);
    if (n < m_stored) {
        const std::string old = m_data;
        std::string_view texts[merge::kColumns];
        Views(old, m_stored, texts);
        Store(texts, n);
    }
    // Growing needs no rebuild, since cells past m_stored already read as empty.
    if (m_count != n)
        Touch();
    m_count = uint8_t(n);
}

void MERGERECORD::SetCell(size_t c, std::string_view text)
{
    if (c >= size_t(merge::kColumns))
        return;
    if (c >= m_count) {
        m_count = uint8_t(c + 1);
        Touch();
    }
    if (c >= m_stored && text.empty())
        return;
    // The old buffer stays alive while the new one is built: the texts, and
    // perhaps the new text itself, point into it.
    const std::string old = m_data;
    if (!text.empty() && text.data() >= m_data.data() && text.data() < m_data.data() + m_data.size())
        text = std::string_view(old.data() + (text.data() - m_data.data()), text.size());
    const size_t stored = m_stored;
    // Views start out empty, so a gap stays blank: with 2 cells stored, setting cell 5 stores 6,
    // of which 2 to 4 are empty.
    std::string_view texts[merge::kColumns];
    Views(old, stored, texts);
    texts[c] = text;
    Store(texts, std::max(stored, c + 1));
}

std::vector<std::string> MERGERECORD::Cells() const
{
    std::vector<std::string> out(m_count);
    for (size_t c = 0; c < m_stored; ++c)
        out[c] = std::string(Cell(c));
    return out;
}

void MERGERECORD::SetCells(const std::vector<std::string> &cells)
{
    const size_t n = std::min<size_t>(cells.size(), merge::kColumns);
    std::string_view texts[merge::kColumns];
    for (size_t c = 0; c < n; ++c)
        texts[c] = cells[c];
    Store(texts, n);
    // Store sets only m_stored, so trailing empty cells still count here.
    m_count = uint8_t(n);
    Touch();
}
