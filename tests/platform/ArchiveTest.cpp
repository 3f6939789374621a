/*
 * Checks the archive's byte format and its refusals: values, strings, counts, class and object
 * records, and the exception cause for damaged input. Tests store through an archive into bytes
 * and compare them with hex literals, or load such bytes, whole, cut or patched. Classes and
 * objects share one running index that starts at 1, and later references name entries by it.
 * Objects read become the caller's to delete, and g_alive counts the living ones, so a test that
 * leaked one would also upset the counts of tests run after it.
 */
#include "platform/Archive.h"
#include "support/ArchiveBytes.h"

#include <QBuffer>
#include <QByteArray>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// fromHex skips characters that are not hex digits, so the literals may use spaces to set fields
// apart.
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

using Loader = ArchiveOverBytes;

// Raised and lowered by TestShape and TestHolder; a TestCircle counts through its base. Tests
// compare it with the number of objects they still hold, so both a leak and a double delete show
// up.
int g_alive = 0;

// Two levels of a versionable class and one with a fixed schema. Each level
// records the schema it fetched, as the part classes do.
class TestShape : public CObject
{
    VESK_DECLARE_SERIAL(TestShape)
public:
    TestShape() { ++g_alive; }
    ~TestShape() override { --g_alive; }
    void Serialize(Archive &ar) override
    {
        if (ar.IsStoring()) {
            ar << value;
        } else {
            baseSchema = ar.GetObjectSchema();
            // Puts the fetched schema back for the next level: TestCircle fetches it again after
            // this function returns and must see the same number.
            ar.SetObjectSchema(baseSchema);
            ar >> value;
        }
    }
    int32_t value = 0;
    uint32_t baseSchema = 0;
};
// The versionable flag lets the loader accept a schema other than 3, as the list test does with 2.
// TestHolder has no such flag, and a differing schema there raises BadSchema.
VESK_IMPLEMENT_SERIAL(TestShape, CObject, VERSIONABLE_SCHEMA | 3)

class TestCircle : public TestShape
{
    VESK_DECLARE_SERIAL(TestCircle)
public:
    void Serialize(Archive &ar) override
    {
        // The base goes first in both directions, so value precedes radius in the bytes.
        TestShape::Serialize(ar);
        if (ar.IsStoring()) {
            ar << radius;
        } else {
            ownSchema = ar.GetObjectSchema();
            ar >> radius;
        }
    }
    double radius = 0;
    uint32_t ownSchema = 0;
};
VESK_IMPLEMENT_SERIAL(TestCircle, TestShape, VERSIONABLE_SCHEMA | 3)

// An owner of one child object, for the clean-up of failed loads.
class TestHolder : public CObject
{
    VESK_DECLARE_SERIAL(TestHolder)
public:
    TestHolder() { ++g_alive; }
    ~TestHolder() override
    {
        // The holder owns its child. This also cleans up a load that fails at the tail, when the
        // child has already been assigned.
        delete child;
        --g_alive;
    }
    void Serialize(Archive &ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteObject(child);
            ar << tail;
        } else {
            child = ar.ReadObject();
            ar >> tail;
        }
    }
    CObject *child = nullptr;
    uint32_t tail = 0;
};
VESK_IMPLEMENT_SERIAL(TestHolder, CObject, 1)

class TestAbstract : public CObject
{
    // Declared dynamic but not serial, so the class has a name and type information but cannot be
    // created from an archive; storing its class record is refused too.
    VESK_DECLARE_DYNAMIC(TestAbstract)
};
VESK_IMPLEMENT_DYNAMIC(TestAbstract, CObject)

void loadAll(Archive &ar, std::vector<std::unique_ptr<CObject>> &owned)
{
    // Each object passes to the vector as soon as the list delivers it, so those delivered before
    // an exception stay owned there.
    ar.ReadObjectList([&](CObject *o) { owned.emplace_back(o); });
}

} // namespace

TEST(Archive, ValuesAreLittleEndian)
{
    QByteArray b = storeToBytes(
        [](Archive &ar) { ar << uint8_t(0x12) << int16_t(-2) << uint32_t(0x11223344) << int64_t(-1) << 1.5 << 0.25f; });
    // In order: 12, feff for -2, 44332211, eight ff bytes for -1, then 1.5 as a double and 0.25 as
    // a float, lowest byte first. Nothing marks the types, so the reads must repeat the same
    // sequence.
    EXPECT_EQ(b.toHex(), QByteArray("12feff44332211ffffffffffffffff000000000000f83f0000803e"));

    Loader l(b);
    uint8_t a;
    int16_t c;
    uint32_t d;
    int64_t e;
    double f;
    float g;
    *l.ar >> a >> c >> d >> e >> f >> g;
    EXPECT_EQ(a, 0x12);
    EXPECT_EQ(c, -2);
    EXPECT_EQ(d, 0x11223344u);
    EXPECT_EQ(e, -1);
    EXPECT_EQ(f, 1.5);
    EXPECT_EQ(g, 0.25f);
}

TEST(Archive, StringLengthPrefixes)
{
    // One byte holds lengths up to 254; ff announces 16 bits, and ffffff announces 32. The 16-bit
    // form ends at 65533 because 0xFFFE there marks a Unicode string, so 65534 already takes the
    // long form. 70000 is 0x11170, stored as 70110100.
    struct Case {
        size_t length;
        const char *prefix;
    } cases[] = {
        {0, "00"},
        {254, "fe"},
        {255, "ffff00"},
        {65533, "fffdff"},
        {65534, "ffffff feff0000"},
        {65535, "ffffff ffff0000"},
        {70000, "ffffff 70110100"},
    };
    for (const Case &c : cases) {
        std::string s(c.length, 'a');
        // Changing letters make a string read from a shifted position differ, which a run of one
        // letter would hide.
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = char('a' + i % 26);
        QByteArray b = storeToBytes([&](Archive &ar) { ar << s; });
        QByteArray prefix = QByteArray::fromHex(QByteArray(c.prefix).replace(' ', ""));
        EXPECT_EQ(b.left(prefix.size()).toHex(), prefix.toHex()) << c.length;
        EXPECT_EQ(size_t(b.size()), prefix.size() + c.length) << c.length;
        Loader l(b);
        std::string back;
        *l.ar >> back;
        EXPECT_EQ(back, s) << c.length;
        EXPECT_EQ(l.ar->remaining(), 0);
    }
}

TEST(Archive, UnicodeMarkerStringsConvertToCodePage932)
{
    // 0xFF 0xFFFE, then the length in characters, then UTF-16LE: "Aあ".
    Loader l(hex("fffeff02"
                 "4100"
                 "4230"));
    std::string s;
    *l.ar >> s;
    EXPECT_EQ(s, "A\x82\xa0");

    // The long length forms also follow the marker.
    QByteArray longForm = hex("fffeff"
                              "ff"
                              "0001");
    for (int i = 0; i < 256; ++i)
        longForm += hex("4230");
    Loader l2(longForm);
    *l2.ar >> s;
    // The length 0x0100 counts 256 characters, and each of them takes two bytes in code page 932.
    EXPECT_EQ(s.size(), 512u);

    // A character code page 932 cannot hold becomes '?'.
    Loader l3(hex("fffeff01"
                  "3dd8"));
    *l3.ar >> s;
    // The stored unit is 0xD83D, half of a surrogate pair without its partner.
    EXPECT_EQ(s, "?");
}

TEST(Archive, CountsUseTheLongFormFrom0xFFFF)
{
    QByteArray b = storeToBytes([](Archive &ar) {
        ar.WriteCount(0xFFFE);
        ar.WriteCount(0xFFFF);
    });
    // 0xFFFE still fits in 16 bits as feff. 0xFFFF is itself the sign for the long form, so it is
    // written as ffff followed by the 32-bit value ffff0000.
    EXPECT_EQ(b.toHex(), QByteArray("feffffffffff0000"));
    Loader l(b);
    EXPECT_EQ(l.ar->ReadCount(), 0xFFFEu);
    EXPECT_EQ(l.ar->ReadCount(), 0xFFFFu);

    Loader limited(hex("0a00"));
    try {
        // The stored count is 10, one above the limit passed in.
        limited.ar->ReadCount(9);
        FAIL();
    } catch (const ArchiveException &e) {
        EXPECT_EQ(e.cause(), ArchiveException::BadCount);
    }
}

TEST(Archive, ObjectListWithTwoClassesBackReferenceAndSchemaHandOver)
{
    TestShape shape;
    shape.value = 7;
    TestCircle circle;
    circle.value = 8;
    circle.radius = 2.0;
    TestShape shape2;
    shape2.value = 9;
    // The same shape twice brings out a back-reference, shape2 a reference to a class already
    // written, and the last entry the null record.
    std::vector<const CObject *> list{&shape, &circle, &shape, &shape2, nullptr};
    QByteArray b = storeToBytes([&](Archive &ar) { ar.WriteObjectList(list); });

    QByteArray expected = hex("0500" // count
                              "ffff"
                              "0300"
                              "0900"
                              "5465737453686170650700 0000" // new class 1 TestShape, object 2
                              "ffff"
                              "0300"
                              "0a00"
                              "54657374436972636c65 08000000 0000000000000040" // class 3, object 4
                              "0200"                                           // back-reference to object 2
                              "0180"
                              "09000000" // class reference 1, object 5
                              "0000");   // null
    EXPECT_EQ(b.toHex(), QByteArray(expected.toHex()).replace(" ", ""));

    // A file written with schema 2 of both classes: every level of every
    // object sees 2, also through the class reference.
    QByteArray old = b;
    // Low byte of the first schema: two bytes of count and two of the new-class mark come before
    // it. The first record ends at 21 and another mark follows, which puts the second schema at
    // 23.
    old[4] = 2;
    old[23] = 2;
    Loader l(old);
    // Without this the third entry, a back-reference to the first shape, would be refused.
    l.ar->setSharedObjectsAllowed(true);
    std::vector<CObject *> read;
    l.ar->ReadObjectList([&](CObject *o) { read.push_back(o); });
    ASSERT_EQ(read.size(), 5u);
    auto *s1 = dynamic_cast<TestShape *>(read[0]);
    auto *c1 = dynamic_cast<TestCircle *>(read[1]);
    auto *s2 = dynamic_cast<TestShape *>(read[3]);
    ASSERT_TRUE(s1 && c1 && s2);
    EXPECT_EQ(read[2], read[0]);
    EXPECT_EQ(read[4], nullptr);
    EXPECT_EQ(s1->value, 7);
    EXPECT_EQ(c1->value, 8);
    EXPECT_EQ(c1->radius, 2.0);
    EXPECT_EQ(s2->value, 9);
    EXPECT_EQ(s1->baseSchema, 2u);
    EXPECT_EQ(c1->baseSchema, 2u);
    EXPECT_EQ(c1->ownSchema, 2u);
    EXPECT_EQ(s2->baseSchema, 2u);
    // Slot 0, two classes and three objects.
    EXPECT_EQ(l.ar->loadedObjects().size(), 6u);
    // Entry 2 is the same object as entry 0 and entry 4 is null, so three deletes free everything.
    delete read[0];
    delete read[1];
    delete read[3];
}

TEST(Archive, BigIndexEscape)
{
    // 0x7FFF + 32-bit index for objects, 0x80000000 | index for classes.
    std::vector<std::unique_ptr<TestShape>> many;
    // The class takes index 1 and the shapes start at 2, so many[0x7FFD] has index 0x7FFF, the
    // first value that needs the escape because it is the escape mark itself.
    for (int i = 0; i < 0x8000; ++i)
        many.push_back(std::make_unique<TestShape>());
    QByteArray b = storeToBytes([&](Archive &ar) {
        for (auto &s : many)
            ar.WriteObject(s.get());
        ar.WriteObject(many[0x7FFD].get()); // index 0x7FFF: escaped
        ar.WriteClass(RUNTIME_CLASS(TestCircle));
        ar.WriteClass(RUNTIME_CLASS(TestCircle));
    });
    // Six bytes for the escaped object, sixteen for the new class record of TestCircle (mark,
    // schema, name length, ten letters) and six for its reference. That class has index 0x8002,
    // hence 0x80008002 at the end.
    QByteArray tail = b.right(6 + 16 + 6);
    EXPECT_EQ(tail.left(6).toHex(), QByteArray("ff7fff7f0000"));
    EXPECT_EQ(tail.right(6).toHex(), QByteArray("ff7f02800080"));

    Loader l(b);
    l.ar->setSharedObjectsAllowed(true);
    std::vector<std::unique_ptr<CObject>> owned;
    for (int i = 0; i < 0x8000; ++i)
        owned.emplace_back(l.ar->ReadObject(RUNTIME_CLASS(TestShape)));
    EXPECT_EQ(l.ar->ReadObject(), owned[0x7FFD].get());
    EXPECT_EQ(l.ar->ReadClass(), RUNTIME_CLASS(TestCircle));
    EXPECT_EQ(l.ar->ReadClass(), RUNTIME_CLASS(TestCircle));
}

TEST(Archive, DamagedDataRaisesTheRightCause)
{
    // New-class mark, schema 3, name length 9 and the name. In the cases below this makes the
    // class index 1 and the first shape index 2, so 0280 asks for a class where an object is, and
    // 0100 for an object where a class is.
    const QByteArray shapeClass = hex("ffff03000900546573745368617065");
    struct Case {
        const char *name;
        QByteArray bytes;
        ArchiveException::Cause cause;
    } cases[] = {
        {"empty", QByteArray(), ArchiveException::EndOfFile},
        {"short object", shapeClass + hex("0700"), ArchiveException::EndOfFile},
        {"unknown class", hex("ffff0100030058595a"), ArchiveException::BadClass},
        {"abstract class", hex("ffff ffff 0c00 54657374416273747261637400").replace(" ", ""),
         ArchiveException::BadClass},
        {"long class name", hex("ffff01004000") + QByteArray(64, 'A'), ArchiveException::BadClass},
        {"fixed schema differs", hex("ffff02000a0054657374486f6c646572"), ArchiveException::BadSchema},
        {"class index never read", hex("0580"), ArchiveException::BadIndex},
        {"class index 0", hex("0080"), ArchiveException::BadIndex},
        {"object index never read", hex("0300"), ArchiveException::BadIndex},
        {"big index never read", hex("ff7f05000000"), ArchiveException::BadIndex},
        {"class index names an object",
         shapeClass + hex("01000000"
                          "0280"),
         ArchiveException::BadIndex},
        {"object index names a class",
         shapeClass + hex("01000000"
                          "0100"),
         ArchiveException::BadIndex},
        {"string past the end", hex("ff0010") + QByteArray(20, 'x'), ArchiveException::EndOfFile},
        {"64-bit string length", hex("ffffffffffffff0100000000000000"), ArchiveException::BadCount},
        {"not a number", hex("000000000000f87f"), ArchiveException::BadValue},
        {"infinity", hex("000000000000f0ff"), ArchiveException::BadValue},
    };
    for (const Case &c : cases) {
        Loader l(c.bytes);
        std::vector<std::unique_ptr<CObject>> owned;
        try {
            // The case name chooses the reader: the string and number cases read one value, the
            // others go on reading objects.
            if (std::string(c.name) == "string past the end" || std::string(c.name) == "64-bit string length") {
                std::string s;
                *l.ar >> s;
            } else if (std::string(c.name) == "not a number" || std::string(c.name) == "infinity") {
                double d;
                *l.ar >> d;
            } else {
                // Leaves by exception alone, so valid objects may come before the damaged record;
                // those already read belong to owned.
                for (;;)
                    owned.emplace_back(l.ar->ReadObject());
            }
            // Reached when a string or number was accepted. It records the failure without leaving
            // the test, so the remaining cases still run.
            ADD_FAILURE() << c.name;
        } catch (const ArchiveException &e) {
            EXPECT_EQ(e.cause(), c.cause) << c.name << ": " << e.what();
        }
    }
    // By now owned has been destroyed for each case, so anything left would be an object the
    // archive created and lost.
    EXPECT_EQ(g_alive, 0);
}

TEST(Archive, WrongClassAndDirectionAreRefused)
{
    TestShape shape;
    QByteArray b = storeToBytes([&](Archive &ar) { ar.WriteObject(&shape); });
    Loader l(b);
    try {
        l.ar->ReadObject(RUNTIME_CLASS(TestCircle));
        FAIL();
    } catch (const ArchiveException &e) {
        EXPECT_EQ(e.cause(), ArchiveException::BadClass);
    }
    EXPECT_EQ(g_alive, 1); // only the local shape: nothing was created

    Loader l2(b);
    EXPECT_THROW(*l2.ar << uint8_t(1), ArchiveException);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    Archive st(&buf, Archive::Store);
    uint8_t v;
    try {
        st >> v;
        FAIL();
    } catch (const ArchiveException &e) {
        EXPECT_EQ(e.cause(), ArchiveException::WriteOnly);
    }
    try {
        // A null object may be stored, as the list test shows; the exception expected here comes
        // from the class that cannot be created.
        st.WriteObject(nullptr);
        st.WriteClass(RUNTIME_CLASS(TestAbstract));
        FAIL();
    } catch (const ArchiveException &e) {
        EXPECT_EQ(e.cause(), ArchiveException::BadClass);
    }
}

TEST(Archive, BackReferencesAreRefusedUnlessSharingIsAllowed)
{
    TestShape shape;
    QByteArray b = storeToBytes([&](Archive &ar) {
        ar.WriteObject(&shape);
        ar.WriteObject(&shape);
    });
    Loader l(b);
    // Takes ownership of the first object. If the second read returned it again, two owners would
    // delete it, which is why a loader refuses back-references by default.
    std::unique_ptr<CObject> first(l.ar->ReadObject());
    try {
        l.ar->ReadObject();
        FAIL();
    } catch (const ArchiveException &e) {
        EXPECT_EQ(e.cause(), ArchiveException::BadIndex);
    }

    // An object that refers to itself while it is being read.
    Loader self(hex("ffff01000a0054657374486f6c646572"
                    "0200"
                    "00000000"));
    // Sharing is allowed here, so the refusal comes from the reference to holder 2, which is still
    // being read. Accepting it would make the holder its own child and have it delete itself.
    self.ar->setSharedObjectsAllowed(true);
    EXPECT_THROW(self.ar->ReadObject(), ArchiveException);
    // The local shape and first; the failed holder has been freed.
    EXPECT_EQ(g_alive, 2);
}

TEST(Archive, FailedLoadFreesWhatItCreated)
{
    // A list whose second holder's child is read whole but whose own tail is
    // missing: the list keeps the first holder, the second and its child go.
    TestHolder a;
    a.child = new TestShape;
    TestHolder b;
    b.child = new TestCircle;
    std::vector<const CObject *> list{&a, &b};
    QByteArray bytes = storeToBytes([&](Archive &ar) { ar.WriteObjectList(list); });
    // Four at this point: the two holders and their children.
    const int before = g_alive;
    // Cuts the last four-byte tail in half, so the failure comes after the second child is
    // complete.
    Loader l(bytes.left(bytes.size() - 2));
    {
        std::vector<std::unique_ptr<CObject>> owned;
        EXPECT_THROW(loadAll(*l.ar, owned), ArchiveException);
        ASSERT_EQ(owned.size(), 1u);
        // The two extra are the first loaded holder and its child. They use indices 1 to 4
        // together with their classes, so the failed holder starts at 5, where the loop below
        // begins.
        EXPECT_EQ(g_alive, before + 2);
        // Entries made inside the failed object are gone from the index.
        for (size_t i = 5; i < l.ar->loadedObjects().size(); ++i)
            EXPECT_EQ(l.ar->loadedObjects()[i], nullptr);
    }
    EXPECT_EQ(g_alive, before);
}

TEST(Archive, ObjectListCountIsCheckedAgainstWhatRemains)
{
    // The long form gives a count of 0xFFFFFF7F with two bytes left, while even a null entry takes
    // two. BadCount rather than EndOfFile shows that the count is refused before the entries are
    // read.
    Loader l(hex("ffff7fffffff"
                 "0000"));
    std::vector<std::unique_ptr<CObject>> owned;
    try {
        loadAll(*l.ar, owned);
        FAIL();
    } catch (const ArchiveException &e) {
        EXPECT_EQ(e.cause(), ArchiveException::BadCount);
    }
}

TEST(Archive, StringLimitsAndLargeBlocks)
{
    QByteArray b = storeToBytes([](Archive &ar) { ar << std::string(300, 'x') << std::string("ok"); });
    Loader l(b);
    std::string s;
    try {
        // The stored string has 300 characters, one more than allowed here.
        l.ar->ReadString(s, 299);
        FAIL();
    } catch (const ArchiveException &e) {
        EXPECT_EQ(e.cause(), ArchiveException::BadCount);
    }

    // A length of 4 GB - 2 over a few bytes fails before allocating.
    Loader huge(hex("ffffff feffffff 41").replace(" ", ""));
    EXPECT_THROW(*huge.ar >> s, ArchiveException);
    Loader block(hex("0102"));
    // Asks for 2^40 bytes of a two-byte block; like the string above, it must fail on what remains
    // rather than try to allocate.
    EXPECT_THROW(block.ar->ReadBytes(size_t(1) << 40), ArchiveException);
}

TEST(Archive, LoadingPutsASeekableDeviceBackAfterWhatItRead)
{
    QByteArray bytes = hex("01000000"
                           "02000000");
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    {
        // The inner scope ends the archive before the device is checked, since it is on
        // destruction that the position is put back. It must be 4, after the one value read, and
        // not 8.
        Archive ar(&buf, Archive::Load);
        uint32_t v;
        ar >> v;
        EXPECT_EQ(ar.position(), 4);
    }
    EXPECT_EQ(buf.pos(), 4);
}

TEST(Archive, FileVersionComesFromTheDocument)
{
    QByteArray bytes;
    Loader l(bytes);
    // With no document attached the version is 0; a document made without further settings carries
    // 0xF00.
    EXPECT_EQ(l.ar->fileVersion(), 0u);
    ArchiveDocument doc;
    doc.fileVersion = 0x400;
    l.ar->m_pDocument = &doc;
    EXPECT_EQ(l.ar->fileVersion(), 0x400u);
    EXPECT_EQ(ArchiveDocument().fileVersion, 0xF00u);
}

TEST(Archive, PatchingALengthWrittenBeforeItsBlock)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    {
        Archive ar(&buf, Archive::Store);
        ar << uint8_t(9);
        // Remembers where the placeholder stands, here 1, so that the length can be filled in once
        // the block is written.
        const qint64 at = ar.position();
        ar << uint32_t(0);
        const std::string block(5000, 'z');
        ar.Write(block.data(), block.size());
        // The 4 takes off the length field itself: 5005 - 1 - 4 = 5000, or 0x1388, seen below as
        // 88130000. Patching leaves the write position at the end, so the next byte follows the
        // block.
        ar.patchUInt32(at, uint32_t(ar.position() - at - 4));
        EXPECT_EQ(ar.position(), 5005);
        ar << uint8_t(7);
        // Four bytes from 5003 would end at 5007, but 5006 have been written.
        EXPECT_THROW(ar.patchUInt32(5003, 1), ArchiveException); // past what was written
    }
    // Checked after the scope has ended the archive, so that everything it held has reached the
    // buffer: 1 + 4 + 5000 + 1 bytes.
    ASSERT_EQ(out.size(), 5006);
    EXPECT_EQ(out.left(5).toHex(), QByteArray("0988130000"));
    EXPECT_EQ(out.at(5005), 7);
}
