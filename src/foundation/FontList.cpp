#include "foundation/FontList.h"

#include "platform/Archive.h"
#include "platform/Codepage.h"
#include "platform/Collation.h"

#include <QComboBox>
#include <algorithm>
#include <cstring>

namespace {

// No machine has this many families; a stored count past it is a damaged file.
constexpr uint32_t kMaxStoredFaces = 100000;
// A face name is at most 31 bytes; longer stored names are cut to that, and
// absurd lengths are refused.
constexpr size_t kMaxStoredNameBytes = 4096;

} // namespace

bool CFontList::EnumTrueTypeFonts(const Dc *)
{
    RemoveAll();
    for (const ENUMLOGFONT &e : fonts::installedFamilies())
        EnumFontFamProc(&e, nullptr, TRUETYPE_FONTTYPE, this);
    return !m_list.empty();
}

int CFontList::EnumFontFamProc(const ENUMLOGFONT *elf, const TEXTMETRIC *, uint32_t fontType, CFontList *list)
{
    if (elf && list && (fontType & TRUETYPE_FONTTYPE) && elf->elfLogFont.lfFaceName[0] != '@')
        list->Add(*elf);
    return 1;
}

void CFontList::SortByName()
{
    struct Keyed {
        std::string key;
        std::unique_ptr<ENUMLOGFONT> record;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_list.size());
    // Reversed first, so that a stable sort puts the later of two equal names
    // first, as picking the smallest name again and again from the head with
    // the later one winning a tie does.
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it) {
        QString name = codepage::toUnicode((*it)->elfLogFont.faceName());
        keyed.push_back(Keyed{collation::sortKeyIgnoringWidthKanaCase(name), std::move(*it)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
    m_list.clear();
    for (Keyed &k : keyed)
        m_list.push_back(std::move(k.record));
}

const ENUMLOGFONT *CFontList::Find(std::string_view faceName) const
{
    int i = FindIndex(faceName);
    return i < 0 ? nullptr : m_list[size_t(i)].get();
}

int CFontList::FindIndex(std::string_view faceName) const
{
    for (size_t i = 0; i < m_list.size(); ++i)
        if (m_list[i]->elfLogFont.faceName() == faceName)
            return int(i);
    return -1;
}

bool CFontList::IsShiftJisFont(std::string_view faceName) const
{
    const ENUMLOGFONT *e = Find(faceName);
    return !e || e->elfLogFont.lfCharSet == SHIFTJIS_CHARSET;
}

int CFontList::Copy(const CFontList &other)
{
    if (&other == this)
        return GetCount();
    RemoveAll();
    for (const auto &r : other.m_list)
        Add(*r);
    return GetCount();
}

void CFontList::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(m_list.size());
        for (const auto &r : m_list)
            ar << r->elfLogFont.faceName();
        return;
    }
    uint32_t count = 0;
    ar >> count;
    // Every name takes at least its length byte.
    if (count > kMaxStoredFaces || qint64(count) > ar.remaining())
        throw ArchiveException(ArchiveException::BadCount, "font list: more faces than the data holds");
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        ar.ReadString(name, kMaxStoredNameBytes);
        ENUMLOGFONT record;
        record.elfLogFont.setFaceName(name);
        Add(record);
    }
}

const ENUMLOGFONT *CFontList::GetAt(int index) const
{
    if (index < 0 || size_t(index) >= m_list.size())
        return nullptr;
    return m_list[size_t(index)].get();
}

void CFontList::Add(const ENUMLOGFONT &record)
{
    m_list.push_back(std::make_unique<ENUMLOGFONT>(record));
}

void FillFontSizeCombo(QComboBox *combo)
{
    if (!combo)
        return;
    static const unsigned sizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    combo->clear();
    for (unsigned s : sizes)
        combo->addItem(QString::number(s));
}
