/*
 * Walks code page 932 text one character at a time, with charLength telling one-byte from two-byte
 * characters, and gathers column names, filled columns and saved search texts for the data
 * window's dialogs.
 */
#include "data/DataText.h"

#include "document/VeskDoc.h"
#include "foundation/StringHelpers.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

#include <QComboBox>

namespace datatext {

std::string FoldUpper(std::string_view text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size();) {
        const size_t n = codepage::charLength(out, i);
        auto *b = reinterpret_cast<unsigned char *>(out.data() + i);
        if (n == 1) {
            // Only one-byte characters get here. A trail byte can have the value of an ASCII
            // letter, and changing it would make another character.
            if (b[0] >= 'a' && b[0] <= 'z')
                b[0] = static_cast<unsigned char>(b[0] - 0x20);
        } else if (b[0] == 0x82 && b[1] >= 0x81 && b[1] <= 0x9A) {
            b[1] = static_cast<unsigned char>(b[1] - 0x21); // ａ 0x8281 to Ａ 0x8260
        }
        i += n;
    }
    return out;
}

size_t Find(std::string_view text, std::string_view needle, size_t from)
{
    if (from > text.size())
        return std::string_view::npos;
    // Stepping by whole characters keeps a trail byte from being taken for the start of a match;
    // from must itself be a character start.
    for (size_t i = from; i + needle.size() <= text.size(); i += codepage::charLength(text, i))
        if (text.compare(i, needle.size(), needle) == 0)
            return i;
    return std::string_view::npos;
}

void FillColumnCombo(QComboBox *combo, const CVeskDoc &doc, const QString *first)
{
    combo->clear();
    if (first)
        combo->addItem(*first);
    std::string name;
    for (int c = 0; c < merge::kColumns; ++c) {
        const char *title = size_t(c) < doc.ColumnTitles.size() ? doc.ColumnTitles[size_t(c)].c_str() : "";
        GetColumnName(c + 1, name, ":", title);
        combo->addItem(codepage::toUnicode(name));
    }
}

int FilledColumns(const std::vector<std::shared_ptr<MERGERECORD>> &list)
{
    int filled = 0;
    // Each record is scanned from its last cell down to the best column so far: with filled at 5,
    // columns 1 to 5 are not looked at again.
    for (const auto &r : list)
        for (int c = int(std::min<size_t>(r->CellCount(), merge::kColumns)); c > filled; --c)
            if (!r->Cell(size_t(c - 1)).empty()) {
                filled = c;
                break;
            }
    return filled;
}

std::vector<std::string> ReadHistory(const char *name)
{
    const Profile &profile = Profile::app();
    std::vector<std::string> out;
    for (int i = 1; i <= 10; ++i) {
        std::string text = profile.GetProfileString("Config", std::string(name) + " " + std::to_string(i));
        if (!text.empty())
            out.push_back(std::move(text));
    }
    return out;
}

} // namespace datatext
