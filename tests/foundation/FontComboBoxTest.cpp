// The face list: its filters, the named entry and the lookups.
#include "foundation/widgets/FaceNameImageFile.h"
#include "foundation/widgets/FontComboBox.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Builds the least a test face needs, a name and a character set. The name is passed on as raw
// bytes, so it can hold code page 932 text.
ENUMLOGFONT Face(const char *name, uint8_t charset)
{
    ENUMLOGFONT face;
    face.elfLogFont.setFaceName(name);
    face.elfLogFont.lfCharSet = charset;
    return face;
}

// One face for each character set the filters tell apart: 0, 128 and 1. The middle name starts
// with two double-byte code page 932 characters.
const std::vector<ENUMLOGFONT> kFaces = {Face("Alpha", 0), Face("\x82\x6c\x82\x72 Mincho", 128), Face("Gamma", 1)};

} // namespace

TEST(FontComboBox, FiltersByCharacterSetAndStartsWithTheNamedEntry)
{
    // Filter 0 keeps just the face of set 128, filter 1 drops that one, and filter 2 keeps all
    // three in the order they were added. Kind 0 goes with set 128, kind 1 with the other faces
    // and kind 2 with the named entry.
    struct Case {
        int filter;
        const char *entry;
        std::vector<std::string> names;
        std::vector<int> kinds;
    } cases[] = {
        {0, nullptr, {"\x82\x6c\x82\x72 Mincho"}, {0}},
        {1, "(same)", {"(same)", "Alpha", "Gamma"}, {2, 1, 1}},
        {2, "(same)", {"Alpha", "\x82\x6c\x82\x72 Mincho", "Gamma"}, {1, 0, 1}},
    };
    for (const Case &c : cases) {
        CFontComboBox box;
        // The named entry has no face behind it and must go in before the faces to stand at index
        // 0. The row for filter 2 has an entry text too, but it is not added, so its list starts
        // with Alpha.
        if (c.filter == 1 && c.entry)
            box.AddFontItemByCharset(c.filter, nullptr, -1, c.entry);
        for (const ENUMLOGFONT &face : kFaces)
            box.AddFontItemByCharset(c.filter, &face, 4, nullptr);
        // Stops the test on a wrong count, since the loop below indexes the expected names by the
        // box's own count.
        ASSERT_EQ(box.count(), int(c.names.size())) << c.filter;
        for (int i = 0; i < box.count(); ++i) {
            EXPECT_EQ(box.GetItemFaceName(i), c.names[size_t(i)]);
            EXPECT_EQ(box.GetItemKind(i), c.kinds[size_t(i)]);
        }
    }
}

TEST(FontComboBox, RefusesDuplicatesAndAnswersLookups)
{
    CFontComboBox box;
    const ENUMLOGFONT alpha = Face("Alpha", 0);
    // Index -1 gives nothing while the box is empty, but a font once Alpha is in, as the end of
    // this test checks.
    EXPECT_FALSE(box.GetItemFont(-1).has_value());
    EXPECT_EQ(box.AddFontItem(alpha, false), 0);
    EXPECT_EQ(box.AddFontItem(alpha, false), -1);
    // Beta is no duplicate; the true flag alone gets it refused, and the lookup below confirms it
    // was not added.
    EXPECT_EQ(box.AddFontItem(Face("Beta", 0), true), -1);
    EXPECT_EQ(box.FindFaceName("Alpha"), 0);
    EXPECT_EQ(box.FindFaceName("Beta"), -1);
    EXPECT_EQ(box.GetItemFaceName(5), "");
    ASSERT_TRUE(box.GetItemFont(-1).has_value());
    EXPECT_EQ(box.GetItemFont(-1)->kind, 4);
}

TEST(FontComboBox, InstalledListIsSortedByName)
{
    CFontComboBox box;
    if (!box.EnumerateFonts())
        GTEST_SKIP() << "no outline faces installed";
    const auto &list = box.FontList();
    // Equal neighbours pass, so this checks order and not uniqueness.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_LE(list[i - 1].elfLogFont.faceName(), list[i].elfLogFont.faceName());
    EXPECT_EQ(box.FillFontList(false), int(list.size()));
    EXPECT_GT(box.count(), 0);
}

// Each face is drawn in its own letters behind the TrueType mark; a named
// entry is drawn in the box's own font without the mark.
TEST(FontComboBox, DrawsFacesInTheirOwnLettersAndNamedEntriesPlain)
{
    CFontComboBox box;
    ASSERT_TRUE(box.EnumerateFonts());
    box.FillFontListByCharset(1, "(same)");
    box.m_nItemHeight = 24;
    int face = -1;
    // Starts at 1 because the named entry holds index 0, and stops at the first face of set 0 or
    // 1. With none found, face stays -1 and the assertion below ends the test.
    for (int i = 1; i < box.count() && face < 0; ++i)
        if (box.GetItemFont(i)->font.lfCharSet <= 1)
            face = i;
    ASSERT_GE(face, 1) << "no Latin face installed";

    // A new QImage starts with undefined pixels, so the comparisons below hold only if DrawItem
    // paints the whole rectangle.
    auto draw = [&](int index, int plain) {
        box.m_bPlainDrawing = plain;
        QImage image(280, 24, QImage::Format_RGB32);
        QPainter p(&image);
        box.DrawItem(p, image.rect(), index, false, true, true);
        return image;
    };
    // Dark pixels where the mark goes, left of the name.
    auto marked = [&](const QImage &image) {
        // With an average character width of 6, columns 3 to 17 are searched.
        const int left = box.fontMetrics().averageCharWidth() / 2;
        for (int y = 0; y < 24; ++y)
            for (int x = left; x < left + 15; ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    const QImage own = draw(face, 0);
    EXPECT_TRUE(marked(own));
    EXPECT_NE(own, draw(face, 1)) << "the face's own letters differ from the box's font";
    const QImage entry = draw(0, 0);
    EXPECT_FALSE(marked(entry));
    EXPECT_EQ(entry, draw(0, 1));
}

// The names kept between starts: read back as written, and anything else
// (cut short, another height, a wild size) gives nothing.
TEST(FontComboBox, KeptNamesReadBackOnlyWhole)
{
    QImage name(30, 12, QImage::Format_ARGB32_Premultiplied);
    name.fill(qRgba(10, 20, 30, 255));
    const QByteArray bytes = FaceNameImageBytes(name);
    EXPECT_EQ(FaceNameImageFromBytes(bytes, 12), name);
    EXPECT_TRUE(FaceNameImageFromBytes(bytes.left(bytes.size() - 1), 12).isNull());
    EXPECT_TRUE(FaceNameImageFromBytes(bytes, 13).isNull());
    // The copy keeps its full length, so the reader has to refuse it for the values in it.
    QByteArray wild = bytes;
    wild[4] = '\xff';
    wild[7] = '\x7f';
    EXPECT_TRUE(FaceNameImageFromBytes(wild, 12).isNull());
    EXPECT_TRUE(FaceNameImageFromBytes(QByteArray(), 12).isNull());
}
