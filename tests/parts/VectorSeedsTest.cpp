// Pages holding one part of each line-type kind in the form of each stored
// version load whole. With VESK_WRITE_SEEDS=<folder> they are written there
// as seeds of the page harness (two bytes choosing the document's file
// version, then the page).
#include "VectorTestSupport.h"
#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbPage.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <string>

namespace {

// The fields after the rectangle part, in the form of a document version.
QByteArray LineFields(uint32_t version)
{
    // Sets an arrow, a shadow and rings so that the blocks carry more than defaults. The order of
    // the Store calls is the order the loader reads, and the shadow block exists only in versions
    // after kLastNoShadowFileVersion.
    CLbLineParts line;
    line.Look().arrow.nEnds = 3;
    line.SetShadow(1, 10, 10, 2, 0);
    line.Look().rings.wOn = 1;
    return StoreBytes([&](Archive &ar) {
        StorePenParam(ar, line.Look().pen);
        StoreArrowParam(ar, line.Look().arrow);
        if (version > kLastNoShadowFileVersion)
            line.Look().StoreShadowBlock(ar);
    });
}

QByteArray FigureFields(uint32_t version)
{
    CLbFigParts fig;
    fig.Look().fill.nFillMode = 3;
    fig.SetShadow(1, -10, 5, 0, 0);
    SHAPEPARAM shape = fig.GetShape();
    shape.nStar = 1;
    fig.SetShape(shape);
    return StoreBytes([&](Archive &ar) {
        StorePenParam(ar, fig.Look().pen);
        StoreArrowParam(ar, fig.Look().arrow);
        // The fill goes to a buffer of its own so that it can be cut: old versions hold just the
        // first kFillParamOldStoredSize bytes of the same record. Write then adds the bytes
        // without a length.
        QByteArray fill = StoreBytes([&](Archive &f) { StoreFillParam(f, fig.Look().fill); });
        if (version <= kLastOldFillFileVersion)
            fill = fill.left(qsizetype(kFillParamOldStoredSize));
        ar.Write(reinterpret_cast<const uint8_t *>(fill.constData()), size_t(fill.size()));
        StoreShapeParam(ar, fig.GetShape());
        ar << int32_t(CLbFigParts::POLYGON);
        if (version > kLastNoShadowFileVersion)
            fig.Look().StoreShadowBlock(ar);
    });
}

// Curves and polylines: the fields after the part base.
QByteArray PointShapeFields(uint32_t version, int closed, int segmentsOrFreehand)
{
    VectorLook look;
    look.InitDefaults();
    look.fill.nFillMode = 1;
    look.SetShadow(1, 8, 8, 2, 0);
    return StoreBytes([&](Archive &ar) {
        StorePenParam(ar, look.pen);
        StoreArrowParam(ar, look.arrow);
        QByteArray fill = StoreBytes([&](Archive &f) { StoreFillParam(f, look.fill); });
        if (version <= kLastOldFillFileVersion)
            fill = fill.left(qsizetype(kFillParamOldStoredSize));
        ar.Write(reinterpret_cast<const uint8_t *>(fill.constData()), size_t(fill.size()));
        // The second number is the segment count for a curve and the freehand flag for a polyline,
        // hence the 2 and the 0 passed by the test.
        ar << int32_t(closed) << int32_t(segmentsOrFreehand);
        if (version > kLastNoLibraryFlagFileVersion)
            ar << int32_t(0);
        if (version > kLastNoShadowFileVersion)
            look.StoreShadowBlock(ar);
    });
}

} // namespace

TEST(VectorPages, EveryKindAtEveryStoredVersion)
{
    const char *dir = std::getenv("VESK_WRITE_SEEDS");
    for (uint32_t version : {0x400u, 0x900u, 0xB00u, 0xF00u}) {
        Bytes page;
        // Version 0x400 gives 0x100 and 0xF00 gives 0xC00. These two bytes belong to the seed, not
        // to the page, so the load below skips them with mid(2).
        const uint16_t selector = uint16_t(version - 0x300);
        page.u16(selector);
        page.u16(4); // part count
        page.data += RectObject("CLbLineParts", {{0, 0}, {100, 40}}).data + LineFields(version);
        page.data += RectObject("CLbFigParts", {{-50, -20}, {50, 30}}, 30, 1).data + FigureFields(version);
        // A real curve works out the control points between the three anchors; its stored points
        // then agree with the two segments written after them.
        CLbBezierParts curve;
        for (CPointD p : {CPointD(0, 0), CPointD(100, 0), CPointD(100, 80)})
            curve.AddPoint(p);
        Bytes bezier;
        bezier.newClass("CLbBezierParts", uint16_t(CLbParts::kSchema & 0xFFFF))
            .basePart({curve.PointArray(), curve.PointArray() + curve.GetPointCount()});
        page.data += bezier.data + PointShapeFields(version, 1, 2);
        Bytes poly;
        poly.newClass("CLbPolyParts", uint16_t(CLbParts::kSchema & 0xFFFF)).basePart({{0, 0}, {40, 0}, {20, 30}});
        page.data += poly.data + PointShapeFields(version, 1, 0);
        page.u32(0); // no background

        ArchiveDocument doc;
        // Must be the version the fields were written for, since the loader decides from it which
        // blocks to expect; a mismatch would shift everything after the first differing block.
        doc.fileVersion = version;
        CLbPage loaded;
        LoadBytes(page.data.mid(2), [&](Archive &ar) { loaded.Serialize(ar); }, &doc);
        ASSERT_EQ(loaded.GetParts().size(), 4u) << version;
        // Every part was given shadow kind 1, but in the older forms that block was left out, so
        // the loaded look must show 0.
        for (CLbParts *p : loaded.GetParts())
            EXPECT_EQ(dynamic_cast<VectorPart &>(*p).Look().shadowKind, version > kLastNoShadowFileVersion ? 1 : 0);
        if (!dir)
            continue;
        QFile f(QDir(QString::fromLocal8Bit(dir)).filePath(QString("vector-%1").arg(version, 0, 16)));
        // Opening does not create the folder, which has to exist. The names carry the version in
        // hex, such as vector-400.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(page.data);
    }
}
