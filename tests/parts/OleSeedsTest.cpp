// Writes the seed corpus of the OLE part fuzz harness (run with
// VESK_WRITE_SEEDS=1): stored items whose storages hold a bitmap, a 16-bit
// metafile, an enhanced metafile or no picture, and a bare storage.
#include "support/CompoundFileBytes.h"
#include "support/MetafileBytes.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(OleSeeds, WriteSeedCorpus)
{
    if (qEnvironmentVariableIsEmpty("VESK_WRITE_SEEDS"))
        GTEST_SKIP() << "set VESK_WRITE_SEEDS=1 to rewrite fuzz/corpus/ole_part";
    const QString dir = QStringLiteral(VESK_SOURCE_DIR "/fuzz/corpus/ole_part");
    QDir().mkpath(dir);
    auto write = [&](const char *name, const std::vector<uint8_t> &b) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(b.data()), qint64(b.size()));
    };
    auto storage = [](std::vector<uint8_t> picture) {
        std::vector<cfbytes::Stream> s{{cfbytes::CompObjName(), cfbytes::CompObjStream("Chart", "Chart.8")}};
        if (!picture.empty())
            s.push_back({cfbytes::PresName(0), std::move(picture)});
        return cfbytes::Build(s);
    };
    mfbytes::Wmf w;
    w.objects = 2;
    w.Window(0, 0, 100, 100).Brush(0, 0xC08040).Select(0).Polygon({{0, 0}, {100, 0}, {50, 90}}).Text(10, 10, "A");
    mfbytes::Emf e;
    e.handles = 2;
    e.Brush(1, 0, 0x4080C0).Select(1).Polygon({{0, 0}, {100, 0}, {50, 90}});
    const auto dib = cfbytes::PresentationStream(8, 1, 2000, 1000, cfbytes::SolidDib(3, 2, 0xFF8000));
    write("dib.item", cfbytes::ItemBytes(storage(dib)));
    write("wmf.item", cfbytes::ItemBytes(storage(cfbytes::PresentationStream(3, 1, 2540, 2540, w.Bytes()))));
    write("emf.item", cfbytes::ItemBytes(storage(cfbytes::PresentationStream(14, 1, 2540, 2540,
                                                                              e.Bytes(0, 0, 2540, 2540)))));
    write("named.item", cfbytes::ItemBytes(storage({})));
    // A large stream outside the mini stream.
    write("large.cfb", cfbytes::Build({{cfbytes::PresName(0), cfbytes::PresentationStream(
                                                                 8, 1, 500, 500, cfbytes::SolidDib(40, 40, 0x00FF00))}}));
}
