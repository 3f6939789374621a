// Scanning as the program does it: a driver's picture copied into the
// program's form, the acquisition's steps and messages, and a headless scan
// through SANE's test backend.
#include "foundation/widgets/WaitDlg.h"
#include "image/DIB.h"
#include "image/ScannerSelectDlg.h"
#include "image/ScannerSettingsDlg.h"
#include "image/TwainAcquire.h"
#include "platform/Messages.h"
#include "platform/scanner/Scanner.h"
#include "support/SaneTestConfig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A driver's block: header of headerSize bytes, `sent` table entries
// (colour i is i, 2i, 3i) with biClrUsed as given, then the rows (byte
// value 1 + row index).
MemBlock NativeBlock(int bits, int width, int height, uint32_t clrUsed, int sent, uint32_t headerSize = 40,
                     int cutBytes = 0)
{
    // Rows are padded to whole 32-bit units: 7 pixels of 8 bits are 56 bits and take 8 bytes, 7 of
    // 24 bits are 168 and take 24.
    const size_t rowBytes = size_t(((bits * width + 31) / 32) * 4);
    // Cutting bytes shortens the block alone. The header still states the full picture, so the
    // loss can only be noticed from the block's size.
    const size_t total = headerSize + size_t(sent) * 4 + rowBytes * size_t(height) - size_t(cutBytes);
    MemBlock b = MemBlock::Alloc(total);
    uint8_t *p = b.data();
    // These are the offsets of the Windows bitmap header: size, width, height, planes, bit count
    // and, at 32, the number of colours used.
    PutLE32(p, headerSize);
    PutLE32(p + 4, uint32_t(width));
    PutLE32(p + 8, uint32_t(height));
    PutLE16(p + 12, 1);
    PutLE16(p + 14, uint16_t(bits));
    PutLE32(p + 32, clrUsed);
    for (int i = 0; i < sent; ++i)
        PutLE32(p + headerSize + 4 * size_t(i), uint32_t(i) | uint32_t(2 * i & 0xFF) << 8 | uint32_t(3 * i & 0xFF) << 16);
    uint8_t *rows = p + headerSize + size_t(sent) * 4;
    // The end of the block is checked for each byte, since a cut block has no room for the full
    // last row.
    for (int y = 0; y < height; ++y)
        for (size_t k = 0; k < rowBytes && rows + size_t(y) * rowBytes + k < p + total; ++k)
            rows[size_t(y) * rowBytes + k] = uint8_t(1 + y);
    return b;
}

} // namespace

TEST(NativeDibCopy, FullTableAndRowsWhateverTheDriverSent)
{
    // A clrUsed of 0 stands for a full table. That is why 100 entries sent with 0 are refused: 256
    // were promised, and the block is too small for them and the rows. The 24-bit picture with a
    // table needs none, so its rows must be found behind 256 entries that the copy drops.
    const struct {
        const char *name;
        int bits;
        uint32_t clrUsed;
        int sent;
        uint32_t headerSize;
        int cut;
        bool ok;
    } cases[] = {
        {"full 8-bit table", 8, 0, 256, 40, 0, true},
        {"short 8-bit table", 8, 16, 16, 40, 0, true},
        {"short 4-bit table", 4, 3, 3, 40, 0, true},
        {"1-bit", 1, 0, 2, 40, 0, true},
        {"24-bit with a table", 24, 256, 256, 40, 0, true},
        {"24-bit", 24, 0, 0, 40, 0, true},
        {"longer header", 8, 2, 2, 124, 0, true},
        {"rows cut short", 8, 16, 16, 40, 1, false},
        {"table cut short", 8, 0, 100, 40, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const MemBlock native = NativeBlock(c.bits, 7, 3, c.clrUsed, c.sent, c.headerSize, c.cut);
        MemBlock copy = CopyNativeDib(native);
        ASSERT_EQ(!copy.isNull(), c.ok);
        if (!c.ok)
            continue;
        // The copy has 2 to the power of the bit count entries, 16 for 4 bits, and none for 24
        // bits, however many came in.
        const uint32_t full = c.bits == 24 ? 0 : 1u << c.bits;
        const size_t rowBytes = size_t(((c.bits * 7 + 31) / 32) * 4);
        // For 8 bits this is 40 + 1024 + 3 * 8 = 1088 bytes. A longer header also shrinks to 40.
        EXPECT_EQ(copy.size(), 40 + 4 * full + rowBytes * 3);
        EXPECT_EQ(GetLE32(copy.data()), 40u);
        EXPECT_EQ(GetLE32(copy.data() + 32), 0u); // biClrUsed
        for (uint32_t i = 0; i < full; ++i) {
            // Entries that the driver did not send must be zero, not bytes of the rows that
            // followed its short table.
            const uint32_t expected = int(i) < c.sent ? (i | (2 * i & 0xFF) << 8 | (3 * i & 0xFF) << 16) : 0;
            ASSERT_EQ(GetLE32(copy.data() + 40 + 4 * i), expected) << i;
        }
        const uint8_t *rows = copy.data() + 40 + 4 * full;
        EXPECT_EQ(rows[0], 1);
        // The third row carries the value 3, which proves that the rows moved as a whole when the
        // table before them changed length.
        EXPECT_EQ(rows[2 * rowBytes], 3);
        CDIB dib;
        EXPECT_EQ(dib.Attach(copy), IMG_OK);
    }
    EXPECT_TRUE(CopyNativeDib(MemBlock()).isNull());
    // The same block as the first case, which is accepted; only the compression field at offset 16
    // is changed, to 1 for RLE8. Compressed rows have no fixed length, so the copy refuses them.
    MemBlock rle = NativeBlock(8, 7, 3, 0, 256);
    PutLE32(rle.data() + 16, 1);
    EXPECT_TRUE(CopyNativeDib(rle).isNull());
}

namespace {

// The settings a test asks for: 254 dpi (10 pixels a millimetre), the grid
// picture, the given mode and area in millimetres.
std::function<bool(scanner::ScanDevice &)> Settings(scanner::ScanDevice::Mode mode, double w, double h)
{
    // Captured by value, because the function is stored in the link and runs later, during the
    // acquisition. Returning true lets the scan go on; false ends it as if the user had closed the
    // settings.
    return [=](scanner::ScanDevice &d) {
        EXPECT_EQ(d.SetMode(mode), scanner::SCAN_GOOD);
        EXPECT_EQ(d.SetResolution(254), scanner::SCAN_GOOD);
        EXPECT_EQ(d.SetArea(0, 0, w, h), scanner::SCAN_GOOD);
        EXPECT_EQ(d.SetOption("test-picture", QStringLiteral("Grid")), scanner::SCAN_GOOD);
        return true;
    };
}

} // namespace

TEST(TwainAcquire, HeadlessScansInColourAndGrey)
{
    testsane::UseTestBackend();
    MessageRecorder messages;
    // Declared before the link that is given its address, so it is destroyed after it.
    QWidget window;
    TwainLink link;
    InitTwainIdentity(link, &window);
    const struct {
        scanner::ScanDevice::Mode mode;
        double w, h;
        int bits;
    } cases[] = {{scanner::ScanDevice::Mode::Color, 30, 20, 24}, {scanner::ScanDevice::Mode::Gray, 12, 25, 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bits);
        link.settings = Settings(c.mode, c.w, c.h);
        MemBlock bits;
        ASSERT_TRUE(AcquireTwainImage(link, bits));
        CDIB dib;
        ASSERT_EQ(dib.Attach(bits), IMG_OK);
        // At 10 pixels a millimetre 30 x 20 mm must come out as 300 x 200.
        EXPECT_EQ(dib.GetWidth(), int(c.w * 10));
        EXPECT_EQ(dib.GetHeight(), int(c.h * 10));
        EXPECT_EQ(dib.GetBitCount(), c.bits);
        // One point in each of three grid squares: white, the black one to its right, and the
        // white one below that. All three lie inside both scans, the smaller of which is 120
        // pixels wide and the other 200 high.
        EXPECT_EQ(dib.GetPixelColor(5, 5), 0xFFFFFFu);
        EXPECT_EQ(dib.GetPixelColor(105, 5), 0u);
        EXPECT_EQ(dib.GetPixelColor(105, 105), 0xFFFFFFu);
        // Everything is closed again.
        EXPECT_FALSE(link.managerOpen || link.sourceOpen || link.sourceEnabled);
        // The same link serves the next case, so nothing of this scan may be left in it.
        EXPECT_EQ(link.device, nullptr);
        EXPECT_EQ(link.loopState, 0);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST(TwainAcquire, CancelledScansAndClosedSettingsGiveNothingAndNoMessage)
{
    testsane::RunCancellingInChild([&] {
        testsane::UseTestBackend();
        MessageRecorder messages;
        TwainLink link;
        link.settings = [](scanner::ScanDevice &d) {
            Settings(scanner::ScanDevice::Mode::Color, 40, 40)(d);
            // Each read hands over at most 2000 bytes. The picture is 400 x 400 pixels of 3 bytes,
            // 480000 in all, so there are many reads before the half is reached and the button is
            // pressed.
            d.SetOption("read-limit", true);
            d.SetOption("read-limit-size", 2000.0);
            return true;
        };
        // The "中止" button pressed half way.
        int seen = 0;
        link.onProgress = [&](CWaitCancelDlg &dlg, qint64 done, qint64 expected) {
            ++seen;
            EXPECT_TRUE(dlg.isVisible());
            // Doubling the bytes done compares with the half without dividing.
            if (done * 2 >= expected)
                dlg.findChild<QPushButton *>("id2235")->click();
        };
        MemBlock bits;
        EXPECT_FALSE(AcquireTwainImage(link, bits));
        EXPECT_TRUE(bits.isNull());
        // Neither the caller's block nor the link keeps the part that was already read.
        EXPECT_TRUE(link.image.isNull());
        EXPECT_GT(seen, 10);
        EXPECT_FALSE(link.managerOpen || link.sourceOpen);

        // The settings closed without scanning.
        link.onProgress = nullptr;
        link.settings = [](scanner::ScanDevice &) { return false; };
        EXPECT_FALSE(AcquireTwainImage(link, bits));
        EXPECT_TRUE(messages.shown.empty());

        // A device that cannot be opened is reported.
        link.sourceName = "test:99";
        // The settings function still returns false, which alone would end quietly as it did just
        // before. The message therefore shows that opening the device failed before the settings
        // were asked.
        EXPECT_FALSE(AcquireTwainImage(link, bits));
        EXPECT_EQ(messages.lastText(), QStringLiteral("TWAINソースオープンエラー"));
        EXPECT_FALSE(link.managerOpen);
    });
}

TEST(TwainAcquire, RefusedPicturesAndFailingDevicesAreReported)
{
    testsane::RunCancellingInChild([&] {
        testsane::UseTestBackend();
        MessageRecorder messages;
        TwainLink link;
        // A null message marks an ending that must stay quiet: a cancel that comes from the device
        // is treated like one from the user.
        const struct {
            const char *name;
            bool threePass;
            const char *readStatus;
            const char *message;
        } cases[] = {
            {"three frames of one colour each", true, "Default", "スキャナーの画像の形式には対応していません。"},
            {"an I/O error while reading", false, "SANE_STATUS_IO_ERROR", "スキャナーから画像を読み込めませんでした。"},
            {"cancelled on the device", false, "SANE_STATUS_CANCELLED", nullptr},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            // Captures the case by reference, so it is set anew on each pass, before the
            // acquisition that calls it.
            link.settings = [&](scanner::ScanDevice &d) {
                Settings(scanner::ScanDevice::Mode::Color, 20, 20)(d);
                // Both options are set in every case, also to their ordinary values, so that no
                // case depends on what the one before it left.
                EXPECT_EQ(d.SetOption("three-pass", c.threePass), scanner::SCAN_GOOD);
                EXPECT_EQ(d.SetOption("read-return-value", QString::fromLatin1(c.readStatus)), scanner::SCAN_GOOD);
                return true;
            };
            // The recorder is shared by all cases; without this the count of one message would
            // include earlier ones.
            messages.shown.clear();
            MemBlock bits;
            EXPECT_FALSE(AcquireTwainImage(link, bits));
            EXPECT_TRUE(bits.isNull());
            EXPECT_FALSE(link.managerOpen || link.sourceOpen);
            if (c.message) {
                ASSERT_EQ(messages.shown.size(), 1u);
                EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
            } else {
                EXPECT_TRUE(messages.shown.empty());
            }
        }
    });
}

TEST(TwainAcquire, ChoosingTheScanner)
{
    testsane::UseTestBackend();
    MessageRecorder messages;
    TwainLink link;
    // Not while a device is open.
    ASSERT_TRUE(OpenTwainSourceManager(link));
    // The manager is opened before the device and closed after it. While the device is open, both
    // choosing another and closing the manager are refused.
    ASSERT_TRUE(OpenTwainSource(link));
    EXPECT_EQ(SelectTwainSource(link), TWRC_FAILURE);
    CloseTwainSourceManager(link); // refused while the device is open
    EXPECT_TRUE(link.managerOpen);
    CloseTwainSource(link);
    CloseTwainSourceManager(link);
    EXPECT_FALSE(link.managerOpen);

    // Queues the answer to a dialog that is not open yet. It has to be called before
    // SelectTwainSource, which does not return until the dialog closes; the dialog's own event
    // loop then runs the timer. A negative row leaves the selection as it is.
    auto answer = [](int button, int row) {
        QTimer::singleShot(0, [=] {
            auto *dlg = dynamic_cast<CScannerSelectDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            if (row >= 0)
                ui::FindControl<QListWidget>(dlg, 1000)->setCurrentRow(row);
            ui::FindControl<QAbstractButton>(dlg, unsigned(button))->click();
        });
    };
    // Button 2 cancels. A row is selected first, to show that the choice is dropped and the name
    // stays empty.
    answer(2, 1);
    EXPECT_EQ(SelectTwainSource(link), TWRC_CANCEL);
    EXPECT_TRUE(link.sourceName.isEmpty());
    // Button 1 confirms. Rows count from 0, so row 1 is the second device, test:1.
    answer(1, 1);
    EXPECT_EQ(SelectTwainSource(link), TWRC_SUCCESS);
    EXPECT_EQ(link.sourceName, "test:1");
    EXPECT_TRUE(messages.shown.empty());
}

TEST(TwainAcquire, SettingsWindowFromTheDevicesOptions)
{
    testsane::UseTestBackend();
    scanner::ScanDevice device;
    ASSERT_EQ(device.Open("test:0"), scanner::SCAN_GOOD);
    CScannerSettingsDlg dlg(device);
    // Fields are found by the name of the device's option. The casts give null for another kind of
    // widget, so the checks below also confirm that a list of texts became a combo box and a
    // number a spin box.
    auto *mode = qobject_cast<QComboBox *>(dlg.Field("mode"));
    auto *resolution = qobject_cast<QDoubleSpinBox *>(dlg.Field("resolution"));
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(resolution, nullptr);
    ASSERT_NE(dlg.Field("br-x"), nullptr);
    // The new value goes to the device at once, with no button to apply it.
    resolution->setValue(300);
    EXPECT_DOUBLE_EQ(device.GetOption("resolution").toDouble(), 300);
    mode->setCurrentText("Color");
    // Qt sends this signal only for a user's choice, not for setCurrentText, so it is sent by
    // hand.
    emit mode->textActivated("Color");
    EXPECT_EQ(device.GetOption("mode").toString(), "Color");
    // A change that alters other options makes the fields again.
    QApplication::processEvents();
    // The field is looked up again because the earlier pointer may belong to a widget that has
    // been replaced.
    ASSERT_NE(dlg.Field("mode"), nullptr);
    EXPECT_EQ(qobject_cast<QComboBox *>(dlg.Field("mode"))->currentText(), "Color");
}
