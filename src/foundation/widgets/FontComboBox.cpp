#include "foundation/widgets/FontComboBox.h"

#include "platform/Codepage.h"

#include <algorithm>

namespace {

constexpr uint8_t kShiftJisCharset = 128;

bool Accepts(int filter, uint8_t charset)
{
    if (filter == 0)
        return charset == kShiftJisCharset;
    if (filter == 1)
        return charset != kShiftJisCharset;
    return true;
}

} // namespace

CFontComboBox::CFontComboBox(QWidget *parent) : QComboBox(parent) {}

bool CFontComboBox::EnumerateFonts()
{
    m_fonts = fonts::installedFamilies();
    std::stable_sort(m_fonts.begin(), m_fonts.end(), [](const ENUMLOGFONT &a, const ENUMLOGFONT &b) {
        return a.elfLogFont.faceName() < b.elfLogFont.faceName();
    });
    return !m_fonts.empty();
}

int CFontComboBox::FillFontList(bool shiftJisOnly)
{
    for (const ENUMLOGFONT &face : m_fonts)
        AddFontItem(face, shiftJisOnly);
    return int(m_fonts.size());
}

int CFontComboBox::AddFontItem(const ENUMLOGFONT &face, bool shiftJisOnly)
{
    return AddFontItemByCharset(shiftJisOnly ? 0 : 2, &face, 4, nullptr);
}

int CFontComboBox::FillFontListByCharset(int filter, const char *entryText)
{
    if (filter == 1 && entryText)
        AddFontItemByCharset(filter, nullptr, -1, entryText);
    for (const ENUMLOGFONT &face : m_fonts)
        AddFontItemByCharset(filter, &face, 4, nullptr);
    return int(m_fonts.size());
}

int CFontComboBox::AddFontItemByCharset(int filter, const ENUMLOGFONT *face, int kind, const char *entryText)
{
    Item item;
    item.kind = kind;
    if (face) {
        if (FindFaceName(face->elfLogFont.faceName()) >= 0 || !Accepts(filter, face->elfLogFont.lfCharSet))
            return -1;
        item.font = face->elfLogFont;
    } else {
        item.font.setFaceName(entryText ? entryText : "");
    }
    return AddItem(item);
}

int CFontComboBox::AddItem(const Item &item)
{
    addItem(codepage::toUnicode(item.font.faceName()), QVariant::fromValue(item));
    return count() - 1;
}

std::optional<CFontComboBox::Item> CFontComboBox::GetItemFont(int index) const
{
    if (count() == 0)
        return std::nullopt;
    if (index == -1) {
        index = currentIndex();
        if (index < 0)
            index = std::max(0, findText(currentText()));
    }
    if (index < 0 || index >= count())
        return std::nullopt;
    return itemData(index).value<Item>();
}

std::string CFontComboBox::GetItemFaceName(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return itemData(index).value<Item>().font.faceName();
}

int CFontComboBox::FindFaceName(const std::string &cp932Name) const
{
    for (int i = 0; i < count(); ++i)
        if (itemData(i).value<Item>().font.faceName() == cp932Name)
            return i;
    return -1;
}

int CFontComboBox::GetItemKind(int index) const
{
    const Item item = itemData(index).value<Item>();
    if (item.kind == -1)
        return 2;
    return item.font.lfCharSet == kShiftJisCharset ? 0 : 1;
}

void CFontComboBox::ClearItems()
{
    clear();
}
