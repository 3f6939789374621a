#pragma once
// The list of installed TrueType font families that the font choosers offer,
// and the record of the faces a document uses. Each entry is an owned copy of
// the family's enumeration record; the archive form keeps the face names only.

#include "platform/Font.h"

#include <memory>
#include <string_view>
#include <vector>

class Archive;
class Dc;
class QComboBox;

class CFontList
{
public:
    CFontList() = default;
    ~CFontList() = default;
    CFontList(const CFontList &) = delete;
    CFontList &operator=(const CFontList &) = delete;

    // Empties the list and fills it with the installed families (every device
    // context shows the same ones, so the context may be null). True when at
    // least one face was kept.
    bool EnumTrueTypeFonts(const Dc *dc = nullptr);
    // The enumeration callback: keeps TrueType faces whose name does not
    // start with '@'. Always answers 1 (go on).
    static int EnumFontFamProc(const ENUMLOGFONT *elf, const TEXTMETRIC *metrics, uint32_t fontType, CFontList *list);

    // Sorts by face name the way the system sorts names for people: ignoring
    // the width, kana type and case of the characters. Records with equal
    // names come out in reverse order.
    void SortByName();

    // The first record of that face name (compared byte for byte), or null.
    const ENUMLOGFONT *Find(std::string_view faceName) const;
    int FindIndex(std::string_view faceName) const;
    // True when the face is not in the list or is a Shift-JIS face.
    bool IsShiftJisFont(std::string_view faceName) const;

    // Replaces this list by copies of the other's records; answers their count.
    int Copy(const CFontList &other);

    // The archive form: a 32-bit count, then each face name as an archived
    // string. Loading appends records that carry the face name alone.
    void Serialize(Archive &ar);

    int GetCount() const { return int(m_list.size()); }
    bool IsEmpty() const { return m_list.empty(); }
    const ENUMLOGFONT *GetAt(int index) const;
    void Add(const ENUMLOGFONT &record);
    void RemoveAll() { m_list.clear(); }

private:
    std::vector<std::unique_ptr<ENUMLOGFONT>> m_list;
};

// Empties the combo box and adds the standard point sizes, 8 to 72.
void FillFontSizeCombo(QComboBox *combo);
