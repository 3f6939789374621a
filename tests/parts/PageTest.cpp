// The page: drawing order, hit testing front to back, selection and rubber
// bands, its archive form with the background schemas, and untrusted part
// lists.
#include "PartsTestSupport.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "parts/LbRectParts.h"

#include <gtest/gtest.h>

namespace {

// Drives a page through a fixture with two overlapping rectangles, and through archives that the
// page stores itself or that are built byte by byte. The serial classes exist so that an archive
// can name them: one reports itself empty, one records the schema it is read with, one is no part
// at all. Selection tests read the call counts of the installed services next to the page's own
// answers. Archive tests pass the file version in by the document, which decides how the
// background is read.
class CTestEmptyPart : public CLbRectParts
{
    VESK_DECLARE_SERIAL(CTestEmptyPart)
public:
    bool IsEmpty() override { return true; }
};
VESK_IMPLEMENT_SERIAL(CTestEmptyPart, CLbRectParts, CLbParts::kSchema)

// Stands in for the page background: one value, and the schema it was given.
class CTestBackGround : public CLbRectParts
{
    VESK_DECLARE_SERIAL(CTestBackGround)
public:
    // Set only by loading, so a value other than 0 shows that the object went through the load
    // branch.
    uint32_t schema = 0;
    int32_t value = 0;
    // The base class is not called, so value is all the data this object has of its own.
    void Serialize(Archive &ar) override
    {
        if (ar.IsStoring()) {
            ar << value;
        } else {
            schema = ar.GetObjectSchema();
            ar >> value;
        }
    }
};
VESK_IMPLEMENT_SERIAL(CTestBackGround, CLbRectParts, CLbParts::kSchema)

class CTestNotAPart : public CObject
{
    VESK_DECLARE_SERIAL(CTestNotAPart)
public:
    void Serialize(Archive &) override {}
};
VESK_IMPLEMENT_SERIAL(CTestNotAPart, CObject, 1)

struct BackgroundFactoryScope {
    // Member initialisers run before the constructor body, so this holds the old factory before it
    // is replaced.
    std::function<CLbParts *()> previous = CLbPage::s_createBackground;
    BackgroundFactoryScope()
    {
        CLbPage::s_createBackground = [] { return new CTestBackGround; };
    }
    // Runs also when a failed ASSERT leaves the test early, so the static factory never leaks into
    // the next test.
    ~BackgroundFactoryScope() { CLbPage::s_createBackground = previous; }
};

class PageTest : public testing::Test
{
protected:
    // Members are destroyed in reverse order, so the services declared here outlive the page.
    ServicesScope services;
    FakeWindow window;
    FakeHost host;
    CLbPage page;
    // The squares overlap from 50 to 100 on both axes, so (75, 75) lies in both. The fixture hands
    // both to the page and never deletes them.
    CLbRectParts *a = new CLbRectParts(CRectD(0, 0, 100, 100));
    CLbRectParts *b = new CLbRectParts(CRectD(50, 50, 150, 150));

    void SetUp() override
    {
        host.m_pWindow = &window;
        page.AddPart(a);
        page.AddPart(b);
    }
};

} // namespace

TEST_F(PageTest, LaterPartsAreInFrontAndHitFirst)
{
    // The list runs front to back, so the part added last comes first.
    EXPECT_EQ(page.GetParts().front(), b);
    EXPECT_EQ(a->GetPage(), &page);
    // A part already in the list and a null pointer are both refused.
    EXPECT_FALSE(page.AddPart(a));
    EXPECT_FALSE(page.AddPart(nullptr));
    EXPECT_EQ(page.PartFromPoint(75, 75, &host), b);
    b->SetVisible(0);
    EXPECT_EQ(page.PartFromPoint(75, 75, &host), a);
    // The pick margin is 1.5 handle half-sizes (4 pixels at this mapping).
    EXPECT_EQ(page.PartFromPoint(-5, 50, &host), a);
    // The margin is 1.5 * 4 = 6 units: a point 5 outside the edge still hits, one 7 outside does
    // not.
    EXPECT_EQ(page.PartFromPoint(-7, 50, &host), nullptr);
}

TEST_F(PageTest, SelectionRules)
{
    EXPECT_TRUE(page.Select(a, 0));
    // With 0 as second argument a selected part stays selected and the call returns false; with 1
    // it is toggled.
    EXPECT_FALSE(page.Select(a, 0));
    EXPECT_TRUE(page.Select(b, 0));
    EXPECT_EQ(page.GetSelection().front(), b);
    EXPECT_TRUE(page.Select(a, 1)); // toggled off
    EXPECT_FALSE(page.IsSelected(a));
    a->SetVisible(0);
    EXPECT_FALSE(page.Select(a, 1));
    // One refresh for each of the three Select calls that returned true; the two refused calls add
    // none.
    EXPECT_EQ(services.services.refreshes, 3);

    // Null clears the whole selection. b is still selected here, so this returns true, and the
    // same call on an empty selection returns false.
    EXPECT_TRUE(page.Deselect(nullptr));
    int refreshes = services.services.refreshes;
    EXPECT_FALSE(page.Deselect(nullptr));
    EXPECT_FALSE(page.Deselect(b));
    EXPECT_EQ(services.services.refreshes, refreshes);
}

TEST_F(PageTest, RubberBandNeedsTheWholePartWithItsMargin)
{
    // b starts selected and lies outside the band, which shows that the band replaces the
    // selection instead of adding to it.
    page.Select(b, 0);
    auto changed = page.SelectInRect(CRectD(110, 110, -10, -10), &host, 1);
    EXPECT_TRUE(page.IsSelected(a));
    EXPECT_FALSE(page.IsSelected(b));
    // Both kinds of change are reported: b, which lost its selection, then a, which gained it.
    EXPECT_EQ(changed, (std::vector<CLbParts *>{b, a}));
    EXPECT_EQ(services.services.listed, changed);

    // The band holds the bare 0 to 100 square, but with its margin of 6 the part reaches from -6
    // to 106, so a drops out.
    changed = page.SelectInRect(CRectD(-5, -5, 105, 105), &host, 1);
    EXPECT_FALSE(page.IsSelected(a));
    // With 0 as last argument touching is enough: the band covers only b's corner from 140 to 150.
    changed = page.SelectInRect(CRectD(140, 140, 200, 200), &host, 0);
    EXPECT_TRUE(page.IsSelected(b));
    EXPECT_FALSE(page.IsSelected(a));

    // Touching, dragged in any direction.
    for (CRectD band : {CRectD(200, 140, 140, 200), CRectD(140, 200, 200, 140), CRectD(200, 200, 140, 140)}) {
        page.Deselect(nullptr);
        page.SelectInRect(band, &host, 0);
        EXPECT_TRUE(page.IsSelected(b)) << band.left << "," << band.top;
        EXPECT_FALSE(page.IsSelected(a));
    }
}

TEST_F(PageTest, SelectionHandlesAndBounds)
{
    page.Select(a, 0);
    int index = -1;
    EXPECT_EQ(page.HitTestSelectionHandles(100, 100, index, &host), a);
    EXPECT_EQ(index, 4);
    // b has a corner at (50, 50), but only handles of selected parts count.
    EXPECT_EQ(page.HitTestSelectionHandles(50, 50, index, &host), nullptr);

    // Overlapping handles: the higher index wins.
    auto *tiny = new CLbRectParts(CRectD(0, 0, 2, 2));
    page.AddPart(tiny);
    page.Select(tiny, 0);
    // The part is smaller than a handle, so all eight of its handles cover (1, 1). The handle of a
    // at (0, 0) covers it too, yet the part selected last is reported.
    EXPECT_EQ(page.HitTestSelectionHandles(1, 1, index, &host), tiny);
    EXPECT_EQ(index, 7);

    page.Select(b, 0);
    CRectD bounds;
    // The union of a (0 to 100), b (50 to 150) and the tiny part; an empty selection gives a
    // default rectangle.
    EXPECT_EQ(page.GetSelectionBounds(bounds), CRectD(0, 0, 150, 150));
    page.Deselect(nullptr);
    EXPECT_EQ(page.GetSelectionBounds(bounds), CRectD());
}

TEST_F(PageTest, RemovePartDeselectsAndUnlinks)
{
    page.Select(a, 0);
    EXPECT_TRUE(page.RemovePart(a, true));
    EXPECT_FALSE(page.IsSelected(a));
    EXPECT_EQ(page.GetParts().size(), 1u);
    EXPECT_FALSE(page.RemovePart(a, false));
}

TEST(PageArchive, BackgroundSchemaFollowsTheFileVersion)
{
    BackgroundFactoryScope factory;
    struct Case {
        uint32_t version;
        uint32_t schema; // 0: no background read
    };
    // The schema does not rise with the version: 0x602 expects 10 but 0x700 expects 4. Each pair
    // has to be kept as it stands.
    for (const Case &c :
         {Case{0x3FF, 0}, Case{0x400, 1}, Case{0x401, 2}, Case{0x601, 2}, Case{0x602, 10}, Case{0x700, 4},
          Case{0x800, 5}, Case{0x900, 10}, Case{0xA00, 10}, Case{0xB00, 8}, Case{0xC00, 9}, Case{0xF00, 10}}) {
        SCOPED_TRACE(c.version);
        CLbPage page;
        page.AddPart(new CLbRectParts(CRectD(0, 0, 10, 10)));
        auto *bg = new CTestBackGround;
        bg->value = 1234;
        page.SetBackground(bg);
        // The same document serves storing and loading, so both directions see the same version.
        ArchiveDocument doc{c.version};
        QByteArray bytes = StoreBytes([&](Archive &ar) { page.Serialize(ar); }, &doc);

        CLbPage back;
        LoadBytes(
            bytes, [&](Archive &ar) { back.Serialize(ar); }, &doc);
        ASSERT_EQ(back.GetParts().size(), 1u);
        EXPECT_EQ(back.GetParts().front()->GetPage(), &back);
        EXPECT_EQ(back.GetDocument(), &doc);
        auto *loaded = dynamic_cast<CTestBackGround *>(back.GetBackground());
        if (c.schema == 0) {
            EXPECT_EQ(loaded, nullptr);
            continue;
        }
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->schema, c.schema);
        EXPECT_EQ(loaded->value, 1234);
        EXPECT_EQ(loaded->GetPage(), &back);
    }
}

TEST(PageArchive, StoredFormAndEmptyPartsDropped)
{
    CLbPage page;
    page.AddPart(new CLbParts);
    QByteArray bytes = StoreBytes([&](Archive &ar) { page.Serialize(ar); });
    Bytes expected;
    // Count, one object in full, then a zero word because no background is set.
    expected.u16(1).newClass("CLbParts", 10).basePart({}).u32(0);
    EXPECT_EQ(bytes, expected.data);

    Bytes withEmpty;
    // The class derives from the rectangle part, so an angle and a flip word follow the base
    // fields.
    withEmpty.u16(2).newClass("CTestEmptyPart", 10).basePart({{0, 0}, {1, 1}}).f64(0).u16(0);
    withEmpty.newClass("CLbParts", 10).basePart({{5, 5}});
    // Below version 0x400 no background is read, so the bytes may end after the last part.
    ArchiveDocument doc{0x300};
    CLbPage back;
    LoadBytes(
        withEmpty.data, [&](Archive &ar) { back.Serialize(ar); }, &doc);
    ASSERT_EQ(back.GetParts().size(), 1u);
    EXPECT_EQ(back.GetParts().front()->GetRuntimeClass(), RUNTIME_CLASS(CLbParts));
}

TEST(PageArchive, BackgroundThatCannotBeMadeIsRefused)
{
    auto previous = CLbPage::s_createBackground;
    CLbPage::s_createBackground = [] { return static_cast<CLbParts *>(nullptr); };
    Bytes b;
    // No parts, then 1 where a page without background stores 0, so the page has to ask the
    // factory, which returns null.
    b.u16(0).u32(1).u32(5);
    ArchiveDocument doc{0xF00};
    CLbPage page;
    EXPECT_THROW(LoadBytes(
                     b.data, [&](Archive &ar) { page.Serialize(ar); }, &doc),
                 ArchiveException);
    // EXPECT_THROW does not leave the test when it fails, so the factory is put back in either
    // case.
    CLbPage::s_createBackground = previous;
}

namespace {
// Groups nested n deep, the innermost empty.
void NestedGroups(Bytes &b, int n, bool first = true)
{
    // The class is written in full once and takes index 1 in the archive; deeper levels refer back
    // to it.
    if (first)
        b.newClass("CLbGroupParts", 10);
    else
        b.classRef(1);
    if (n > 1) {
        b.u16(1);
        NestedGroups(b, n - 1, false);
    } else {
        b.u16(0);
    }
    // Written after the children, so the closing words come innermost first. For n = 2: class, 1,
    // class reference, 0, then two zero words.
    b.u32(0);
}

// The page is local, so whatever was loaded before an exception is released while the exception
// passes through.
void LoadPage(const QByteArray &bytes)
{
    CLbPage page;
    ArchiveDocument doc{0xF00};
    LoadBytes(
        bytes, [&](Archive &ar) { page.Serialize(ar); }, &doc);
}
} // namespace

// Damaged part lists end in the archive's exception; the sanitizers see to
// it that nothing is freed twice or leaked on the way.
TEST(PageArchive, UntrustedPartListsAreRefused)
{
    struct Case {
        const char *what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    {
        Bytes b;
        b.u16(1).newClass("CTestNotAPart", 1);
        cases.push_back({"an object that is not a part", b});
    }
    {
        Bytes b;
        // Classes and objects share one numbering: the class is 1 and the part 2, so the reference
        // names the part just read.
        b.u16(2).newClass("CLbParts", 10).basePart({{1, 1}}).objectRef(2);
        cases.push_back({"the same part twice", b});
    }
    {
        Bytes b;
        // Group class 1, group 2, part class 3, part 4: the reference repeats the group's first
        // child.
        b.u16(1).newClass("CLbGroupParts", 10).u16(2).newClass("CLbParts", 10).basePart({}).objectRef(4).u32(0);
        cases.push_back({"a group holding one child twice", b});
    }
    {
        Bytes b;
        // Index 2 is the group itself, still being read when the reference turns up.
        b.u16(1).newClass("CLbGroupParts", 10).u16(1).objectRef(2).u32(0);
        cases.push_back({"a group inside itself", b});
    }
    {
        Bytes b;
        b.u16(1).u16(0);
        cases.push_back({"a null entry", b});
    }
    {
        Bytes b;
        b.u16(1);
        NestedGroups(b, CLbGroupParts::kMaxLoadDepth + 1);
        cases.push_back({"groups nested too deeply", b});
    }
    {
        Bytes b;
        b.u16(3).newClass("CLbParts", 10).basePart({});
        cases.push_back({"a list that ends early", b});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(LoadPage(c.bytes.data), ArchiveException);
    }

    Bytes deepest;
    deepest.u16(1);
    // Exactly the permitted depth must load, while one level more was refused above. The zero word
    // after it says that the page has no background.
    NestedGroups(deepest, CLbGroupParts::kMaxLoadDepth);
    deepest.u32(0);
    EXPECT_NO_THROW(LoadPage(deepest.data));
}
