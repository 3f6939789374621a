// The part base: archive form at each schema, the schema hand-over, copies,
// point editing and the base geometry.
#include "PartsTestSupport.h"
#include "parts/LbParts.h"
#include "parts/PartGeometry.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// A kind that reads one more value after the base and remembers the schema
// its own level fetched.
class CTestSchemaPart : public CLbParts
{
    VESK_DECLARE_SERIAL(CTestSchemaPart)
public:
    uint32_t seenSchema = 0;
    int32_t extra = 0;
    // The base goes first in both directions, so extra always follows the base fields.
    void Serialize(Archive &ar) override
    {
        CLbParts::Serialize(ar);
        if (ar.IsStoring()) {
            ar << extra;
        } else {
            // Fetched after the base has read its fields, so the schema must still be available to
            // a derived level by then.
            seenSchema = ar.GetObjectSchema();
            ar >> extra;
        }
    }
};
VESK_IMPLEMENT_SERIAL(CTestSchemaPart, CLbParts, CLbParts::kSchema)

std::unique_ptr<CTestSchemaPart> LoadSchemaPart(const QByteArray &bytes)
{
    // Stays null if reading throws, and the exception passes on to the caller.
    CObject *obj = nullptr;
    LoadBytes(bytes, [&](Archive &ar) { obj = ar.ReadObject(); });
    // Null when the object is of another class, so callers assert the result before using it.
    return std::unique_ptr<CTestSchemaPart>(dynamic_cast<CTestSchemaPart *>(obj));
}

} // namespace

TEST(PartBase, LoadsEachSchemaWithItsFields)
{
    struct Case {
        uint16_t schema;
        int notPrint;
        uint16_t flags;
        int transparency, blur;
    };
    // Schema 2 adds the not-printed word, schema 6 the flags, transparency and blur. Fields that
    // an older schema lacks are expected to be 0.
    for (const Case &c :
         {Case{1, 0, 0, 0, 0}, Case{2, 1, 0, 0, 0}, Case{5, 1, 0, 0, 0}, Case{6, 1, 3, 30, 8}, Case{10, 1, 3, 30, 8}}) {
        SCOPED_TRACE(c.schema);
        Bytes b;
        b.newClass("CTestSchemaPart", c.schema);
        b.u32(2).f64(1).f64(2).f64(-3.5).f64(4).u32(1);
        if (c.schema >= 2)
            b.u32(1);
        if (c.schema >= 6)
            b.u16(3).u32(30).u32(8);
        // Follows the base fields directly: if the base read one field too many or too few for its
        // schema, 77 would not come back.
        b.u32(77);
        auto part = LoadSchemaPart(b.data);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->seenSchema, c.schema);
        EXPECT_EQ(part->extra, 77);
        ASSERT_EQ(part->GetPointCount(), 2u);
        EXPECT_EQ(part->PointArray()[1], CPointD(-3.5, 4));
        EXPECT_TRUE(part->IsLocked(1));
        EXPECT_EQ(part->IsNotPrinted(), c.notPrint != 0);
        EXPECT_EQ(part->GetFlags(), c.flags);
        EXPECT_EQ(part->GetBlockEffect().nTransparency, c.transparency);
        EXPECT_EQ(part->GetBlockEffect().nBlur, c.blur);
    }
}

TEST(PartBase, StoresAllItemsAndReadsThemBack)
{
    CTestSchemaPart empty;
    empty.SetNotPrinted(1);
    empty.SetFixed(1);
    empty.SetBlockEffect({40, 12});
    QByteArray bytes = StoreBytes([&](Archive &ar) { ar.WriteObject(&empty); });
    // Tag, schema, name, then count, lock, not printed, flags, transparency,
    // blur and the kind's own value.
    const int header = 2 + 2 + 2 + int(std::strlen("CTestSchemaPart"));
    // The name has 15 characters, so the header is 21 bytes and the fields 26, 47 in all.
    EXPECT_EQ(bytes.size(), header + 4 + 4 + 4 + 2 + 4 + 4 + 4);
    EXPECT_EQ(uint8_t(bytes[2]), 10); // the schema word without the versionable bit

    auto back = LoadSchemaPart(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetPointCount(), 0u);
    // A part without points has no array at all, so the count must be checked before the array is
    // used.
    EXPECT_EQ(back->PointArray(), nullptr);
    EXPECT_TRUE(back->IsNotPrinted());
    EXPECT_TRUE(back->IsFixed());
    EXPECT_EQ(back->GetBlockEffect().nTransparency, 40);
    EXPECT_EQ(back->GetBlockEffect().nBlur, 12);
}

TEST(PartBase, RefusesPointCountsPastTheData)
{
    Bytes b;
    // The count asks for 2^28 points of 16 bytes, 2^32 bytes in all, a product that wraps to 0 in
    // 32 bits. The data holds a single point.
    b.newClass("CTestSchemaPart", 10).u32(0x10000000).f64(1).f64(2);
    EXPECT_THROW(LoadSchemaPart(b.data), ArchiveException);
}

TEST(PartBase, RefusesPointsFarOutsideTheWorkspace)
{
    // The editor keeps parts within the 16,000-unit workspace; even turned, a
    // corner stays within 16,000 of the centre. A point beyond is damage.
    for (auto [x, y, ok] : {std::tuple{16000.0, -16000.0, true}, {1e17, 0.0, false}, {0.0, -16000.5, false}}) {
        Bytes b;
        b.newClass("CTestSchemaPart", 10).u32(2).f64(0).f64(0).f64(x).f64(y);
        // Lock, not printed, flags, transparency, blur and the kind's own value: the object is
        // complete, so only the second point can cause a refusal. The limit itself, 16,000 on
        // either side, is still accepted.
        b.u32(0).u32(0).u16(0).u32(0).u32(0).u32(0);
        if (ok)
            EXPECT_TRUE(LoadSchemaPart(b.data)) << x << "," << y;
        else
            EXPECT_THROW(LoadSchemaPart(b.data), ArchiveException) << x << "," << y;
    }
}

TEST(PartBase, LockFixedAndVisibility)
{
    CLbParts p;
    p.SetFixed(1);
    // Argument 0 counts a fixed part as locked, argument 1 asks for the real lock only.
    EXPECT_TRUE(p.IsLocked(0));
    EXPECT_FALSE(p.IsLocked(1));
    p.SetFixed(0);
    p.SetLocked(1);
    EXPECT_TRUE(p.IsLocked(0));
    EXPECT_TRUE(p.IsLocked(1));
    p.SetVisible(0);
    EXPECT_FALSE(p.IsVisible());
    // The part is still locked here, so the equality also shows that the lock is not kept in the
    // flags.
    EXPECT_EQ(p.GetFlags(), CLbParts::FLAG_HIDDEN);
}

TEST(PartBase, CopyKeepsPageAndEffectButNotGroup)
{
    CLbParts p;
    p.AddPoint({1, 2});
    p.SetBlockEffect({50, 4});
    CLbPage *page = reinterpret_cast<CLbPage *>(&p); // any non-null address
    p.SetPage(page);
    p.SetParentGroup(reinterpret_cast<CLbGroupParts *>(&p));
    std::unique_ptr<CLbParts> copy(p.Clone());
    EXPECT_EQ(copy->GetPage(), page);
    // A copy belongs to no group, even when the part it was made from does.
    EXPECT_EQ(copy->GetParentGroup(), nullptr);
    EXPECT_EQ(copy->GetBlockEffect().nTransparency, 50);
    ASSERT_EQ(copy->GetPointCount(), 1u);
    // Each part has an array of its own, so editing or destroying one leaves the other's points
    // intact.
    EXPECT_NE(copy->PointArray(), p.PointArray());
}

TEST(PartBase, PointEditing)
{
    CLbParts p;
    p.AddPoint({0, 0});
    p.RemoveLastPoint(0); // the only point goes too
    EXPECT_EQ(p.GetPointCount(), 0u);

    p.AddPoint({5, 5});
    p.Rotate(90, nullptr); // one point: not turned
    EXPECT_EQ(p.PointArray()[0], CPointD(5, 5));

    p.AddPoint({15, 5});
    p.AddPoint({15, 25});
    p.Rotate(90, nullptr); // about the box centre (10, 15)
    CRectD box = BoxOf(3, p.PointArray());
    EXPECT_NEAR(box.CenterPoint().x, 10, 1e-9);
    EXPECT_NEAR(box.CenterPoint().y, 15, 1e-9);
    // The box was 10 wide and 20 high; a quarter turn swaps the two and leaves the centre in
    // place.
    EXPECT_NEAR(box.Width(), 20, 1e-9);

    CLbParts q;
    q.AddPoint({0, 0});
    q.AddPoint({10, 4});
    // With 1 the x values are mirrored about the box centre, so 0 becomes 10; with 0 the y values,
    // so 0 becomes 4.
    q.Flip(nullptr, 1);
    EXPECT_EQ(q.PointArray()[0], CPointD(10, 0));
    q.Flip(nullptr, 0);
    EXPECT_EQ(q.PointArray()[0], CPointD(10, 4));
    // Points added one by one past the room kept ahead stay in order, also
    // after the last one is taken back; a copy holds them and grows alike.
    CLbParts many;
    for (int i = 0; i < 100; ++i)
        many.AddPoint({double(i), 0});
    // Takes back (99, 0), so (-1, -1) lands at index 99 and the copy's own point at index 100.
    many.RemoveLastPoint(0);
    many.AddPoint({-1, -1});
    CLbParts copy(many);
    copy.AddPoint({-2, -2});
    ASSERT_EQ(copy.GetPointCount(), 101u);
    for (int i = 0; i < 99; ++i)
        EXPECT_EQ(copy.PointArray()[i], CPointD(i, 0));
    EXPECT_EQ(copy.PointArray()[99], CPointD(-1, -1));
    EXPECT_EQ(copy.PointArray()[100], CPointD(-2, -2));
}

TEST(PartBase, LockedPartIgnoresEveryEdit)
{
    CLbParts p;
    p.AddPoint({0, 0});
    p.AddPoint({10, 10});
    p.SetLocked(1);
    // A refused move returns 0, which lets the caller tell it from a real one.
    EXPECT_EQ(p.Move(5, 5), 0);
    p.Scale(nullptr, 2, 2, {0, 0});
    p.MoveHandle(nullptr, 1, 3, 3);
    p.Rotate(45, nullptr);
    p.Flip(nullptr, 1);
    EXPECT_EQ(p.PointArray()[0], CPointD(0, 0));
    EXPECT_EQ(p.PointArray()[1], CPointD(10, 10));
    int index = -1;
    FakeHost host;
    // The first point lies exactly at the tested place, yet a locked part offers no handle to
    // grab.
    EXPECT_FALSE(p.HitTestHandle(0, 0, index, &host));
}

TEST(PartBase, MakeSquareKeepsTopLeftAndNeverDividesByZero)
{
    CLbParts p;
    p.AddPoint({10, 20});
    p.AddPoint({210, 120});
    // The box is 200 x 100 and the shorter side wins, so the far corner moves from x = 210 to 110.
    p.MakeSquare();
    EXPECT_EQ(p.PointArray()[0], CPointD(10, 20));
    EXPECT_EQ(p.PointArray()[1], CPointD(110, 120));

    CLbParts dot;
    dot.AddPoint({7, 9});
    dot.AddPoint({7, 9});
    // Both sides are 0 here, and a ratio of them would turn the points into NaN.
    dot.MakeSquare();
    EXPECT_TRUE(AllFinite(dot));
    EXPECT_EQ(dot.PointArray()[1], CPointD(7, 9));
}

TEST(PartBase, HandlesOfThePointsAndOfTheBox)
{
    CLbParts p;
    p.AddPoint({0, 0});
    p.AddPoint({40, 10});
    p.AddPoint({20, 30});
    FakeHost host;
    host.fine = true;
    // In fine selection each point is a handle; otherwise there are eight on the box.
    EXPECT_EQ(p.GetHandleCount(&host), 3);
    CPointD h;
    EXPECT_EQ(p.GetHandlePoint(h, &host, 2), CPointD(20, 30));
    host.fine = false;
    EXPECT_EQ(p.GetHandleCount(&host), 8);
    // Clockwise from the top left, with corners at even indexes and side middles at odd ones.
    const CPointD expected[8] = {{0, 0}, {20, 0}, {40, 0}, {40, 15}, {40, 30}, {20, 30}, {0, 30}, {0, 15}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p.GetHandlePoint(h, &host, i), expected[i]) << i;
    // An index past 7 falls back to handle 0; it is not wrapped, as 9 modulo 8 would give handle
    // 1.
    EXPECT_EQ(p.GetHandlePoint(h, &host, 9), expected[0]);
    // The opposite handle is four places on: top middle 1 faces bottom middle 5.
    EXPECT_EQ(p.GetOppositeHandle(h, &host, 1), expected[5]);

    int count = 0;
    auto poly = p.GetSelectionPolygon(&host, count, 0);
    // Four corners and the first one again, which closes the outline.
    ASSERT_EQ(count, 5);
    EXPECT_EQ(poly[4], poly[0]);
}

TEST(PartBase, RectangleHelpers)
{
    CRectD out;
    EXPECT_FALSE(IntersectRectD(out, {0, 0, 10, 10}, {10, 0, 20, 10})); // only an edge in common
    // Rectangles that share only an edge return false but still leave the zero-width strip in out;
    // rectangles fully apart reset it.
    EXPECT_EQ(out, CRectD(10, 0, 10, 10));
    EXPECT_TRUE(IntersectRectD(out, {0, 0, 10, 10}, {5, 5, 20, 20}));
    EXPECT_EQ(out, CRectD(5, 5, 10, 10));
    EXPECT_FALSE(IntersectRectD(out, {0, 0, 1, 1}, {5, 5, 6, 6}));
    EXPECT_EQ(out, CRectD());

    EXPECT_TRUE(PtInRectD({0, 0, 10, 10}, 0, 0));
    // Left and top edges belong to the rectangle, right and bottom edges do not.
    EXPECT_FALSE(PtInRectD({0, 0, 10, 10}, 10, 5));
    EXPECT_FALSE(PtInRectD({0, 0, 10, 10}, 5, 10));
}
