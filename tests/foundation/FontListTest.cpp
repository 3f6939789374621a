// The installed-font list: enumeration, sorting, look-up and its archive form.
#include "foundation/FontList.h"
#include "platform/Archive.h"
#include "platform/Codepage.h"
#include "platform/Collation.h"

#include <QBuffer>
#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// The text must be convertible to the code page, because the result of fromUtf8 is dereferenced
// without a test.
std::string cp932(const char *utf8)
{
    return *codepage::fromUtf8(utf8);
}

ENUMLOGFONT entry(const char *utf8, uint8_t charset = SHIFTJIS_CHARSET, uint8_t tag = 0)
{
    ENUMLOGFONT e;
    e.elfLogFont.setFaceName(cp932(utf8));
    e.elfLogFont.lfCharSet = charset;
    e.elfLogFont.lfPitchAndFamily = tag; // tells records with equal names apart
    return e;
}

// Serialize works in both directions and the archive's mode picks one, which is why even storing
// takes a non-const list. The archive is flushed and destroyed in its own block before the bytes
// are handed back.
QByteArray store(CFontList &list)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    {
        Archive ar(&buf, Archive::Store);
        list.Serialize(ar);
        ar.Flush();
    }
    return bytes;
}

// Reads from a private copy because QBuffer needs a non-const array. An ArchiveException passes
// through to the caller, and the list then keeps whatever was appended before it.
void load(CFontList &list, const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    Archive ar(&buf, Archive::Load);
    list.Serialize(ar);
}

// Converts back to UTF-8 so that results compare directly with the literals in this source.
std::vector<std::string> names(const CFontList &list)
{
    std::vector<std::string> v;
    for (int i = 0; i < list.GetCount(); ++i)
        v.push_back(codepage::toUtf8(list.GetAt(i)->elfLogFont.faceName()));
    return v;
}

} // namespace

// Depends on the machine: the five Japanese names and DejaVu Sans must be installed or aliased
// there, or the test fails.
TEST(FontList, EnumeratesTheInstalledJapaneseFacesAndAliases)
{
    CFontList list;
    ASSERT_TRUE(list.EnumTrueTypeFonts());
    for (const char *name : {"ＭＳ 明朝", "ＭＳ ゴシック", "ＭＳ Ｐゴシック", "IPA明朝", "IPAexゴシック"}) {
        const ENUMLOGFONT *e = list.Find(cp932(name));
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(e->elfLogFont.lfCharSet, SHIFTJIS_CHARSET) << name;
        EXPECT_TRUE(list.IsShiftJisFont(cp932(name)));
    }
    // A Latin face of the machine is listed with its own character set.
    const ENUMLOGFONT *dejavu = list.Find("DejaVu Sans");
    ASSERT_TRUE(dejavu);
    EXPECT_FALSE(list.IsShiftJisFont("DejaVu Sans"));
    for (int i = 0; i < list.GetCount(); ++i)
        EXPECT_NE(list.GetAt(i)->elfLogFont.lfFaceName[0], '@');

    // Enumerating again starts afresh.
    int n = list.GetCount();
    // A second run that appended instead of replacing would give 2n here.
    list.EnumTrueTypeFonts();
    EXPECT_EQ(list.GetCount(), n);
}

// The list travels through the callback's last argument. Each call must return 1, even for a
// rejected face, since a zero return ends a font enumeration early; of the four calls only the
// first adds a record.
TEST(FontList, CallbackKeepsOnlyTrueTypeFacesWithoutAtSign)
{
    CFontList list;
    ENUMLOGFONT plain = entry("ＭＳ 明朝"), vertical = entry("@ＭＳ 明朝");
    EXPECT_EQ(CFontList::EnumFontFamProc(&plain, nullptr, TRUETYPE_FONTTYPE, &list), 1);
    EXPECT_EQ(CFontList::EnumFontFamProc(&vertical, nullptr, TRUETYPE_FONTTYPE, &list), 1);
    EXPECT_EQ(CFontList::EnumFontFamProc(&plain, nullptr, RASTER_FONTTYPE, &list), 1);
    EXPECT_EQ(CFontList::EnumFontFamProc(&plain, nullptr, DEVICE_FONTTYPE, &list), 1);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(FontList, FindsByExactNameAndTellsShiftJisFaces)
{
    CFontList list;
    list.Add(entry("Arial", ANSI_CHARSET));
    list.Add(entry("ＭＳ 明朝"));
    list.Add(entry("ＭＳ 明朝", SHIFTJIS_CHARSET, 7));
    // Of two records with the same name the first wins: index 1, whose tag is 0, and not index 2
    // with tag 7.
    EXPECT_EQ(list.FindIndex(cp932("ＭＳ 明朝")), 1);
    EXPECT_EQ(list.Find(cp932("ＭＳ 明朝"))->elfLogFont.lfPitchAndFamily, 0);
    EXPECT_EQ(list.FindIndex("arial"), -1) << "case counts";
    EXPECT_EQ(list.Find("Missing"), nullptr);
    // An unknown name counts as Shift-JIS; only a listed face with another character set answers
    // false.
    EXPECT_TRUE(list.IsShiftJisFont("Missing"));
    EXPECT_FALSE(list.IsShiftJisFont("Arial"));
    EXPECT_TRUE(list.IsShiftJisFont(cp932("ＭＳ 明朝")));

    CFontList copy;
    copy.Add(entry("x"));
    // Copy replaces what the target held: the result is 3 and not 4, and "x" is gone from the
    // names.
    EXPECT_EQ(copy.Copy(list), 3);
    EXPECT_EQ(names(copy), names(list));
    EXPECT_NE(copy.GetAt(0), list.GetAt(0)) << "copies, not shared records";
}

TEST(FontList, SortIgnoresWidthKanaAndCaseAndPutsTheLaterEqualFirst)
{
    CFontList list;
    list.Add(entry("ゴシック", SHIFTJIS_CHARSET, 1));
    list.Add(entry("Beta", ANSI_CHARSET, 2));
    list.Add(entry("ｺﾞｼｯｸ", SHIFTJIS_CHARSET, 3)); // half-width katakana: equal to ゴシック
    list.Add(entry("alpha", ANSI_CHARSET, 4));
    list.Add(entry("ALPHA", ANSI_CHARSET, 5));    // differs only in case
    list.Add(entry("ｂｅｔｂ", ANSI_CHARSET, 6)); // full-width: after Beta
    list.SortByName();
    std::vector<int> tags;
    for (int i = 0; i < list.GetCount(); ++i)
        tags.push_back(list.GetAt(i)->elfLogFont.lfPitchAndFamily);
    // Read by tags: 5 and 4 are the equal pair ALPHA and alpha with the later one first, 2 and 6
    // are Beta before betb, and 3 and 1 are the two spellings of ゴシック, again later first.
    EXPECT_EQ(tags, (std::vector<int>{5, 4, 2, 6, 3, 1}));
}

TEST(FontList, CollationIgnoresWidthKanaTypeAndCaseOnly)
{
    auto cmp = [](const char *a, const char *b) {
        return collation::compareIgnoringWidthKanaCase(QString::fromUtf8(a), QString::fromUtf8(b));
    };
    EXPECT_EQ(cmp("ＡＢＣ", "abc"), 0);
    EXPECT_EQ(cmp("あいう", "アイウ"), 0);
    EXPECT_EQ(cmp("ｱｲｳ", "あいう"), 0);
    EXPECT_NE(cmp("か", "が"), 0) << "voiced marks count";
    EXPECT_LT(cmp("a", "b"), 0);
    EXPECT_LT(cmp("あ", "い"), 0);
    // When one text is the beginning of the other, the longer one sorts after it.
    EXPECT_GT(cmp("IPA明朝", "IPA"), 0);
}

TEST(FontList, ArchiveFormIsCountThenNames)
{
    CFontList list;
    list.Add(entry("Arial", ANSI_CHARSET));
    list.Add(entry("ＭＳ 明朝"));
    QByteArray bytes = store(list);
    std::string mincho = cp932("ＭＳ 明朝");
    // The count takes four bytes, lowest first; each name follows as one length byte and its
    // characters, with no terminator.
    QByteArray expected("\x02\x00\x00\x00", 4);
    expected += '\x05';
    expected += "Arial";
    // The length is in code page bytes, not characters, so a two-byte character counts twice.
    expected += char(mincho.size());
    expected += QByteArray::fromStdString(mincho);
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    // Loading appends records that carry the name alone.
    CFontList loaded;
    loaded.Add(entry("x"));
    loaded.Add(entry("y"));
    CFontList three;
    three.Add(entry("a"));
    three.Add(entry("b"));
    three.Add(entry("c"));
    load(loaded, store(three));
    EXPECT_EQ(names(loaded), (std::vector<std::string>{"x", "y", "a", "b", "c"}));
    const ENUMLOGFONT *a = loaded.GetAt(2);
    // The record was stored with SHIFTJIS_CHARSET, so a zero here shows that the character set is
    // not archived.
    EXPECT_EQ(a->elfLogFont.lfCharSet, 0);
    EXPECT_EQ(a->elfLogFont.lfHeight, 0);
    EXPECT_EQ(a->elfFullName[0], 0);

    // An empty list stores its count alone.
    CFontList empty;
    EXPECT_EQ(store(empty).toHex(), QByteArray("00000000"));
}

TEST(FontList, DamagedArchivesAreRefused)
{
    // kept is the number of records left in the list after the throw. The literals are split after
    // a length byte because a hex escape swallows every hex digit that follows: "\x01a" would be
    // the single byte 0x1A.
    struct Case {
        QByteArray bytes;
        size_t kept;
    } cases[] = {
        {QByteArray("\x03\x00\x00\x00\x01"
                    "a\x01"
                    "b",
                    8),
         2}, // the third name is missing
        {QByteArray("\xFF\xFF\xFF\x7F\x01"
                    "a",
                    6),
         0},                                // a count past the data
        {QByteArray("\x01\x00\x00", 3), 0}, // a short count
        {QByteArray("\x01\x00\x00\x00\x05"
                    "ab",
                    7),
         0}, // a short name
    };
    for (const Case &c : cases) {
        CFontList list;
        EXPECT_THROW(load(list, c.bytes), ArchiveException) << c.bytes.toHex().constData();
        // Names read before the break stay, as in the first case, which keeps "a" and "b". The
        // oversized count keeps nothing although one whole name follows it, so it is refused
        // before any record is added.
        EXPECT_EQ(size_t(list.GetCount()), c.kept) << c.bytes.toHex().constData();
    }
    // A stored name longer than a face name is cut to 31 bytes.
    QByteArray longName("\x01\x00\x00\x00\x28", 5);
    // The length byte 0x28 announces these 40 characters, so the archive itself is sound and
    // loading must not throw.
    longName += QByteArray(40, 'z');
    CFontList list;
    load(list, longName);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0)->elfLogFont.faceName(), std::string(31, 'z'));
}

TEST(FontList, SizeComboHoldsTheSixteenStandardSizes)
{
    QComboBox combo;
    combo.addItem("old");
    // The earlier item has to go, or the count would be 17. The assertion on the count also keeps
    // index 15 in range below.
    FillFontSizeCombo(&combo);
    ASSERT_EQ(combo.count(), 16);
    EXPECT_EQ(combo.itemText(0), "8");
    EXPECT_EQ(combo.itemText(5), "14");
    EXPECT_EQ(combo.itemText(15), "72");
}
