// Photo CD pictures as packed DIBs, and the choice of their size and
// colours.
#include "image/DIB.h"
#include "image/PCD.h"
#include "image/SelPcd.h"
#include "platform/Profile.h"
#include "support/PhotoCdPack.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The coordinates are ignored, so the whole picture has one colour. Scaling cannot change it, and
// one pixel probe serves for the different sizes.
testpcd::Ycc Flat(int, int, int)
{
    return {120, 100, 200};
}

// The returned path is ready to read: f is flushed and closed when it goes out of scope at the
// return.
QString WritePack(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

} // namespace

TEST(PhotoCdLoad, PackedDibOfTheSizeAndDepthAsked)
{
    QTemporaryDir dir;
    const QString path = WritePack(dir, "photo.PCD", testpcd::AddFourBaseLayer(testpcd::MakePack(Flat, 0, 1), {}));
    // Each step in resolution doubles both sides, from 192 x 128 at 1 to 1536 x 1024 at 4. Format
    // 11 must give 24 bits, 13 and 10 must give 8. Resolution 4 is why the pack gets the extra
    // layer.
    const struct {
        int resolution, format, width, height, bits;
    } cases[] = {{1, 11, 192, 128, 24}, {2, 13, 384, 256, 8}, {3, 10, 768, 512, 8}, {4, 11, 1536, 1024, 24}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.resolution);
        MemBlock bits;
        ASSERT_EQ(CPCD().Load(bits, path, c.resolution, c.format), IMG_OK);
        CDIB dib;
        ASSERT_EQ(dib.Attach(bits), IMG_OK);
        EXPECT_EQ(dib.GetWidth(), c.width);
        EXPECT_EQ(dib.GetHeight(), c.height);
        EXPECT_EQ(dib.GetBitCount(), c.bits);
        // Format 13 has 8 bits but must still give the exact colour, which a palette can hold for
        // a picture of one colour. COLORREF keeps red in the low byte, so 0x2781FF reads as blue
        // 0x27, green 0x81, red 0xFF.
        const COLORREF expected = c.format == 10 ? 0xA3A3A3 : 0x2781FF; // grey 163; RGB(255, 129, 39)
        EXPECT_EQ(dib.GetPixelColor(5, 7), expected);
    }
}

TEST(PhotoCdLoad, FailuresGiveTheirCodesAndNoBlock)
{
    QTemporaryDir dir;
    const QByteArray pack = testpcd::MakePack(Flat, 0, 0, photocd::PCD_BASE4);
    const QString small = WritePack(dir, "small.pcd", pack);
    const QString cut = WritePack(dir, "cut.pcd", pack.left(pack.size() - 2048));
    const QString other = WritePack(dir, "other.pcd", QByteArray(8192, 'x'));
    // Packs that say they hold 1536 x 1024 but whose layer is cut off, or
    // whose code table has a code of 17 bits.
    const QByteArray layered = testpcd::AddFourBaseLayer(testpcd::MakePack(Flat, 0, 1), {});
    const QString layerCut = WritePack(dir, "layer-cut.pcd", layered.left(layered.size() - 100));
    // QByteArray copies on write, so the damage below does not reach layered.
    QByteArray badTable = layered;
    badTable[int(photocd::kFourBaseLayerOffset) + 1] = char(16);
    const QString layerDamaged = WritePack(dir, "layer-damaged.pcd", badTable);
    const struct {
        const char *name;
        QString path;
        int resolution, code;
    } cases[] = {
        {"size the pack lacks", small, 4, IMG_READ_ERROR},
        {"truncated pack", cut, 2, IMG_READ_ERROR},
        {"truncated before the size asked", small, 3, IMG_READ_ERROR},
        {"not a pack", other, 2, IMG_BAD_FORMAT},
        {"no file", dir.filePath("none.pcd"), 2, IMG_READ_ERROR},
        {"size code out of range", small, 40, IMG_READ_ERROR},
        {"finer layer cut", layerCut, 4, IMG_READ_ERROR},
        {"finer layer damaged", layerDamaged, 4, IMG_DAMAGED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The block starts out allocated, so a null block afterwards shows that the failing Load
        // released it and did not just leave it alone.
        MemBlock bits = MemBlock::Alloc(16);
        EXPECT_EQ(CPCD().Load(bits, c.path, c.resolution, 11), c.code);
        EXPECT_TRUE(bits.isNull());
    }
    EXPECT_EQ(CPCD::ResultCode(3005), IMG_DAMAGED);
    EXPECT_EQ(CPCD::ResultCode(3003), IMG_NO_MEMORY);
    EXPECT_EQ(CPCD::ResultCode(77), IMG_WRITE_ERROR);
}

TEST(PhotoCdOptions, StoredChoiceWithoutTheDialog)
{
    // A stored size from 0 to 3 gives resolution size + 1, and colours 0, 1, 2 give formats 13,
    // 11, 10. Values out of range, as in {7, 9}, fall back to the same 2 and 13 as an empty
    // profile.
    const struct {
        int size, colour, resolution, format;
        bool stored;
    } cases[] = {
        {0, 0, 2, 13, false}, // nothing stored: 256 x 384 in 256 colours
        {0, 1, 1, 11, true}, {2, 2, 3, 10, true}, {3, 0, 4, 13, true}, {7, 9, 2, 13, true}, {1, 1, 2, 11, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size * 10 + c.colour);
        Profile profile;
        // The call below is not silent, so this setting is what keeps the dialog from opening.
        profile.WriteProfileInt("Config", "PcdSelect", 1);
        if (c.stored) {
            profile.WriteProfileInt("Config", "PcdImageSize", c.size);
            profile.WriteProfileInt("Config", "PcdColor", c.colour);
        }
        int resolution = 0, format = 0;
        ASSERT_TRUE(ChoosePhotoCdOptions(resolution, format, false, profile));
        EXPECT_EQ(resolution, c.resolution);
        EXPECT_EQ(format, c.format);
        // The default of -1 shows whether the key exists: choosing must neither store the fallback
        // nor correct a stored 7.
        EXPECT_EQ(profile.GetProfileInt("Config", "PcdImageSize", -1), c.stored ? c.size : -1);
    }
}

TEST(PhotoCdOptions, DialogPresetFromTheSettingsAndCancellable)
{
    // PcdSelect is left unset here, so a call that is not silent opens the dialog.
    Profile profile;
    profile.WriteProfileInt("Config", "PcdImageSize", 2);
    profile.WriteProfileInt("Config", "PcdColor", 1);
    int resolution = 0, format = 0;
    // silent: no dialog even when the settings ask for one.
    ASSERT_TRUE(ChoosePhotoCdOptions(resolution, format, true, profile));
    EXPECT_EQ(resolution, 3);

    // Must be called before ChoosePhotoCdOptions, which blocks while the dialog is up. The zero
    // timer fires only once the dialog's own event loop runs, and then presses the buttons from
    // inside it.
    auto respond = [](bool ok, int sizeButton) {
        QTimer::singleShot(0, [=] {
            auto *dlg = dynamic_cast<CSelPcd *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            // The presets for stored size 2 and colour 1. They are checked on both runs, so the
            // cancelled dialog must not have changed them.
            EXPECT_TRUE(ui::FindControl<QAbstractButton>(dlg, 1334)->isChecked());
            EXPECT_TRUE(ui::FindControl<QAbstractButton>(dlg, 1338)->isChecked());
            if (sizeButton)
                ui::FindControl<QAbstractButton>(dlg, unsigned(sizeButton))->click();
            // Button 1 accepts the dialog and button 2 cancels it.
            ui::FindControl<QAbstractButton>(dlg, ok ? 1 : 2)->click();
        });
    };
    respond(false, 0);
    resolution = format = 0;
    EXPECT_FALSE(ChoosePhotoCdOptions(resolution, format, false, profile));
    respond(true, 1333);
    ASSERT_TRUE(ChoosePhotoCdOptions(resolution, format, false, profile));
    EXPECT_EQ(resolution, 4);
    // Only the size button was clicked, so the format still comes from the stored colour 1.
    EXPECT_EQ(format, 11);
    EXPECT_EQ(profile.GetProfileInt("Config", "PcdImageSize", -1), 2); // not written back
}
