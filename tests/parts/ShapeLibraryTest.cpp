/*
 * Tests reading a shape library from disk, choosing a shape from the dialog's grid, and drawing
 * previews. The helpers build library bytes in memory, either through the real writer or as a bare
 * header, and put them in a temporary file, because the dialog loads by path. Loading comes before
 * OnInitDialog, which the tests call directly, and clicks and scrolling follow. A MessageRecorder
 * is alive during the loads whose messages are checked.
 */
#include "parts/SelectPartsDialog.h"
#include "platform/Archive.h"
#include "platform/DcRecording.h"
#include "platform/Messages.h"

#include <QBuffer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kMessage = QStringLiteral("図形部品ファイルを読み込めません！");

std::vector<ShapeLibraryEntry> Squares(int n)
{
    ShapeLibraryEntry e;
    e.name = "sq";
    e.closed = 1;
    e.points = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};
    return std::vector<ShapeLibraryEntry>(size_t(n), e);
}

QByteArray LibraryBytes(const std::vector<ShapeLibraryEntry> &entries)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    WriteShapeLibrary(buf, entries);
    return bytes;
}

// A hand-made header: signature, version, count.
QByteArray Header(const char *signature, int32_t version, int32_t count)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    Archive ar(&buf, Archive::Store);
    ar << std::string(signature) << version << count;
    ar.Flush();
    return bytes;
}

QString Write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    // WriteOnly truncates, so a test can reuse one file name for successive libraries. The file is
    // closed on return, before the dialog reads it.
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

} // namespace

TEST(ShapeLibrary, ShippedLibraryLoadsWhole)
{
    CSelectPartsDialog dlg;
    MessageRecorder quiet;
    ASSERT_TRUE(dlg.LoadShapeLibrary(QStringLiteral(VESK_SOURCE_DIR "/data/Vesk15.pts")));
    EXPECT_TRUE(quiet.shown.empty());
    const auto &entries = dlg.Entries();
    EXPECT_GE(entries.size(), 60u);
    int curves = 0, open = 0;
    for (const ShapeLibraryEntry &e : entries) {
        SCOPED_TRACE(e.name);
        ASSERT_GE(e.points.size(), 2u);
        // A Bezier outline has one start point and three more for each segment, so 3n + 1 points:
        // 4 points make one segment, 7 make two.
        if (e.bezier) {
            ++curves;
            EXPECT_EQ((e.points.size() - 1) % 3, 0u);
        }
        open += e.closed == 0;
        for (const IntPoint &p : e.points) {
            EXPECT_TRUE(p.x >= 0 && p.x <= 256 && p.y >= 0 && p.y <= 256);
        }
    }
    EXPECT_GT(curves, 20);
    EXPECT_GT(open, 2);
}

TEST(ShapeLibrary, DamagedLibrariesGiveTheMessage)
{
    QTemporaryDir dir;
    QByteArray truncated = LibraryBytes(Squares(3));
    // The header still promises three entries, but the last one is now incomplete.
    truncated.chop(5);
    QByteArray hugeCount = Header("VeskParts", 1, 1);
    {
        QBuffer buf(&hugeCount);
        // Append puts the entry behind the header; plain WriteOnly would start at position 0 and
        // overwrite it.
        buf.open(QIODevice::Append);
        Archive ar(&buf, Archive::Store);
        // The entry announces 2147483647 points and the data ends there, so the loader has to fail
        // without relying on the count.
        ar << std::string("x") << int32_t(0) << int32_t(1) << int32_t(0x7FFFFFFF);
        ar.Flush();
    }
    // In the first case mid(18) drops the good header, 10 bytes of signature and two 4-byte
    // integers, so that only the signature's letter case is wrong.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"case", Header("veskParts", 1, 1) + LibraryBytes(Squares(1)).mid(18)},
        {"version", Header("VeskParts", 2, 1)},
        {"none", Header("VeskParts", 1, 0)},
        {"too many", Header("VeskParts", 1, 256)},
        {"truncated", truncated},
        {"huge point count", hugeCount},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog and recorder for each case keep the message count at exactly one.
        CSelectPartsDialog dlg;
        MessageRecorder told;
        EXPECT_FALSE(dlg.LoadShapeLibrary(Write(dir, QString::fromLatin1(c.name), c.bytes)));
        ASSERT_EQ(told.shown.size(), 1u);
        EXPECT_EQ(told.lastText(), kMessage);
        EXPECT_TRUE(dlg.Entries().empty());
    }
    CSelectPartsDialog dlg;
    MessageRecorder told;
    EXPECT_FALSE(dlg.LoadShapeLibrary(dir.filePath("missing.pts")));
    EXPECT_EQ(told.lastText(), kMessage);
}

TEST(ShapeLibrary, ChooserGridScrollingAndSelection)
{
    QTemporaryDir dir;
    // Five columns and five visible rows: 26 entries need 6 rows and scroll by 1, 255 need 51 and
    // scroll by 46.
    struct Case {
        int count, maxScroll;
    } cases[] = {{7, 0}, {25, 0}, {26, 1}, {40, 3}, {255, 46}};
    for (const Case &c : cases) {
        CSelectPartsDialog dlg;
        ASSERT_TRUE(dlg.LoadShapeLibrary(Write(dir, QStringLiteral("lib.pts"), LibraryBytes(Squares(c.count)))));
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.m_nMaxScroll, c.maxScroll) << c.count;
    }

    CSelectPartsDialog dlg;
    ASSERT_TRUE(dlg.LoadShapeLibrary(Write(dir, QStringLiteral("lib7.pts"), LibraryBytes(Squares(7)))));
    dlg.OnInitDialog();
    auto *ok = dlg.findChild<QPushButton *>(QStringLiteral("id1"));
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->isEnabled());
    dlg.OnOK(); // nothing selected: the dialog stays
    EXPECT_EQ(dlg.result(), 0);
    // Column 3 of row 1 is index 1 * 5 + 3 = 8, past the last entry, 6.
    dlg.ClickAt(20 + 62 * 3 + 5, 20 + 62 + 5); // an empty cell of the second row
    EXPECT_EQ(dlg.m_nSelected, -1);
    EXPECT_FALSE(ok->isEnabled());
    dlg.ClickAt(20 + 62 + 5, 20 + 62 + 5); // entry 6
    EXPECT_EQ(dlg.m_nSelected, 6);
    EXPECT_TRUE(ok->isEnabled());
    dlg.OnVScroll(1, 0); // nothing to scroll
    EXPECT_EQ(dlg.m_nTopRow, 0);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);

    CSelectPartsDialog big;
    ASSERT_TRUE(big.LoadShapeLibrary(Write(dir, QStringLiteral("lib40.pts"), LibraryBytes(Squares(40)))));
    big.OnInitDialog();
    big.OnVScroll(3, 0); // page down: two rows
    EXPECT_EQ(big.m_nTopRow, 2);
    // A second page would reach row 4, but the position stops at the maximum, 3.
    big.OnVScroll(3, 0);
    EXPECT_EQ(big.m_nTopRow, 3);
    EXPECT_EQ(big.CellRect(0).Width(), 0); // scrolled out of view
    EXPECT_EQ(big.CellRect(15), (IntRect{20, 20, 82, 82}));
    // Clicks count from the top row: the first visible cell is entry 3 * 5 = 15.
    big.ClickAt(25, 25);
    EXPECT_EQ(big.m_nSelected, 15);
    big.OnVScroll(6, 0);
    EXPECT_EQ(big.m_nTopRow, 0);
    // Back at row 0, column 4 of row 4 is entry 24; a double click both selects it and accepts the
    // dialog.
    big.DoubleClickAt(20 + 62 * 4 + 1, 20 + 62 * 4 + 1);
    EXPECT_EQ(big.m_nSelected, 24);
    EXPECT_EQ(big.result(), IDOK);
}

TEST(ShapeLibrary, PreviewsFillClosedShapesOnly)
{
    ShapeLibraryEntry polygon;
    polygon.closed = 1;
    polygon.points = {{0, 0}, {256, 0}, {128, 256}};
    ShapeLibraryEntry curve;
    curve.bezier = 1;
    curve.points = {{0, 128}, {64, 0}, {192, 256}, {256, 128}};
    RecordingDc dc;
    DrawShapePreview(polygon, dc, {10, 10, 70, 70});
    DrawShapePreview(curve, dc, {10, 10, 70, 70});
    ASSERT_EQ(dc.ops.size(), 2u);
    EXPECT_EQ(dc.ops[0].kind, DcOp::Polygon);
    EXPECT_TRUE(dc.ops[0].fill);
    // The 256-unit square is scaled to the 60-pixel target, so (256, 0) lands at x = 10 + 60 = 70,
    // y = 10.
    EXPECT_EQ(dc.ops[0].points[1], (IntPoint{70, 10}));
    EXPECT_EQ(dc.ops[1].kind, DcOp::PolyBezier);
    EXPECT_FALSE(dc.ops[1].fill);
}
