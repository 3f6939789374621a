// Scanning through SANE's test backend: devices, options, and pictures of the
// size, mode and depth asked for.
#include "platform/scanner/Scanner.h"
#include "support/SaneTestConfig.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>
#include <thread>

using namespace scanner;

namespace {

// A view into the memory of a device-independent bitmap. It owns nothing, so the MemBlock it was
// read from must outlive it, and at() may not be called while rows is null.
struct Picture {
    int width = 0, height = 0, bits = 0;
    const uint8_t *rows = nullptr; // bottom line first
    int rowBytes = 0;
    // The byte of pixel x (or its first colour byte, blue) on line y from the top.
    uint8_t at(int x, int y) const
    {
        const uint8_t *row = rows + size_t(height - 1 - y) * size_t(rowBytes);
        return bits == 24 ? row[3 * x] : bits == 8 ? row[x] : uint8_t((row[x / 8] >> (7 - x % 8)) & 1);
    }
};

// Takes the picture apart by the fixed offsets of a 40-byte bitmap header, which the colour table
// and then the pixels follow. A block shorter than the header gives an empty Picture, whose width
// of 0 fails the size checks of the tests.
Picture Read(const MemBlock &dib)
{
    Picture p;
    if (dib.size() < 40)
        return p;
    p.width = int(GetLE32(dib.data() + 4));
    p.height = int(GetLE32(dib.data() + 8));
    p.bits = GetLE16(dib.data() + 14);
    const uint32_t colours = GetLE32(dib.data() + 32);
    // Lines are padded to a multiple of four bytes. 200 pixels take 28 bytes at 1 bit, 200 at 8
    // bits and 600 at 24 bits; 50 pixels at 24 bits are 150 bytes of colour padded to 152.
    p.rowBytes = ((p.bits * p.width + 31) / 32) * 4;
    p.rows = dib.data() + 40 + 4 * colours;
    // The block must end exactly with the last line: a scan cut short or padded shows here, before
    // a pixel is looked at.
    EXPECT_EQ(dib.size(), 40 + 4 * colours + size_t(p.rowBytes) * size_t(p.height));
    return p;
}

class ScannerTest : public ::testing::Test
{
protected:
    // Opens the test device with settings that make the sizes easy to foresee: 20 by 10 mm at 10
    // pixels a millimetre are 200 by 100 pixels. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override
    {
        testsane::UseTestBackend();
        ASSERT_EQ(device.Open("test:0"), SCAN_GOOD);
        ASSERT_EQ(device.SetResolution(254), SCAN_GOOD); // 10 pixels a millimetre
        ASSERT_EQ(device.SetArea(0, 0, 20, 10), SCAN_GOOD);
        ASSERT_EQ(device.SetOption("test-picture", QStringLiteral("Grid")), SCAN_GOOD);
    }
    ScanDevice device;
};

} // namespace

TEST(ScannerDevices, TheTestBackendsDevicesAreListed)
{
    testsane::UseTestBackend();
    const auto devices = ListDevices();
    ASSERT_GE(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, "test:0");
    ScanDevice device;
    EXPECT_NE(device.Open("nothing:0"), SCAN_GOOD);
    EXPECT_FALSE(device.IsOpen());
    MemBlock dib;
    EXPECT_EQ(device.Scan(dib), SCAN_NOT_OPEN);
}

TEST_F(ScannerTest, OptionsListedWithTheirLimitsAndValues)
{
    const auto options = device.Options();
    // The pointer leads into options, so that list has to stay alive and unchanged while the
    // result is used.
    auto find = [&](const char *name) -> const Option * {
        for (const Option &o : options)
            if (o.name == name)
                return &o;
        return nullptr;
    };
    const Option *mode = find("mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->constraint, Constraint::Strings);
    EXPECT_TRUE(mode->strings.contains("Color"));
    const Option *resolution = find("resolution");
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->constraint, Constraint::Range);
    EXPECT_DOUBLE_EQ(resolution->value.toDouble(), 254);
    EXPECT_DOUBLE_EQ(find("br-x")->value.toDouble(), 20);
    EXPECT_NE(device.SetOption("no-such-option", 1.0), SCAN_GOOD);
    EXPECT_EQ(device.SetMode(ScanDevice::Mode::Color), SCAN_GOOD);
    EXPECT_EQ(device.GetOption("mode").toString(), "Color");
}

TEST_F(ScannerTest, PicturesOfTheSizeAndModeAsked)
{
    // The grid's squares are 10 mm, the top left one white.
    const struct {
        ScanDevice::Mode mode;
        double depth;
        int bits;
        uint8_t white, black;
    } cases[] = {
        {ScanDevice::Mode::Gray, 8, 8, 255, 0},
        {ScanDevice::Mode::Gray, 16, 8, 255, 0},
        {ScanDevice::Mode::Color, 8, 24, 255, 0},
        {ScanDevice::Mode::Color, 16, 24, 255, 0},
        {ScanDevice::Mode::Lineart, 1, 1, 0, 1},
    };
    for (const auto &c : cases) {
        // Names the case in one number: 16-bit gray gives 816, 8-bit colour 2408, line art 101.
        SCOPED_TRACE(c.bits * 100 + int(c.depth));
        ASSERT_EQ(device.SetMode(c.mode), SCAN_GOOD);
        ASSERT_EQ(device.SetOption("depth", c.depth), SCAN_GOOD);
        MemBlock dib;
        int calls = 0;
        // The return value tells Scan whether to go on. Counting up from 0 is true at each call,
        // so this one never cancels.
        ASSERT_EQ(device.Scan(dib, [&](qint64 done, qint64 expected) {
            EXPECT_LE(done, expected);
            return ++calls > 0;
        }), SCAN_GOOD);
        EXPECT_GT(calls, 0);
        const Picture p = Read(dib);
        EXPECT_EQ(p.width, 200);
        EXPECT_EQ(p.height, 100);
        // A depth of 16 still gives 8 bits a channel in the bitmap.
        EXPECT_EQ(p.bits, c.bits);
        EXPECT_EQ(p.at(5, 5), c.white);
        EXPECT_EQ(p.at(150, 95), c.black);
        // Pixels 99 and 100 lie on either side of the edge between two squares (10 mm are 100
        // pixels), so a picture shifted by one pixel fails.
        EXPECT_EQ(p.at(99, 50), c.white);
        EXPECT_EQ(p.at(100, 50), c.black);
    }
    // A smaller area gives a smaller picture.
    ASSERT_EQ(device.SetArea(0, 0, 5, 3), SCAN_GOOD);
    MemBlock dib;
    ASSERT_EQ(device.Scan(dib), SCAN_GOOD);
    EXPECT_EQ(Read(dib).width, 50);
    EXPECT_EQ(Read(dib).height, 30);
}

TEST_F(ScannerTest, CancelledScanGivesNothingAndTheDeviceScansAgain)
{
    testsane::RunCancellingInChild([&] {
        ASSERT_EQ(device.SetOption("read-limit", true), SCAN_GOOD);
        // Small reads make the progress function run often enough to stop the scan midway.
        ASSERT_EQ(device.SetOption("read-limit-size", 1000.0), SCAN_GOOD);
        // Starts with memory in the block, so that the null check below proves that the cancelled
        // scan emptied it.
        MemBlock dib = MemBlock::Alloc(8);
        qint64 stoppedAt = 0;
        EXPECT_EQ(device.Scan(dib, [&](qint64 done, qint64 expected) {
            stoppedAt = done;
            // False, the request to cancel, comes with the first report of half the expected
            // amount or more.
            return done < expected / 2;
        }), SCAN_CANCELLED);
        EXPECT_TRUE(dib.isNull());
        EXPECT_LT(stoppedAt, 20000);
        // The same open device scans again with no new setup, so cancelling must leave it ready
        // and its settings as they were.
        ASSERT_EQ(device.Scan(dib), SCAN_GOOD);
        EXPECT_EQ(Read(dib).width, 200);
    });
}

// A backend's reader thread asks for asynchronous cancellation, which can
// leave a lock of the C library taken for ever when the scan is cancelled;
// the program makes the request a deferred one, and a library loaded later
// (as the backends are) reaches the program's function.
TEST(ScannerReaderThread, AsynchronousCancellationIsMadeDeferred)
{
    // RTLD_DEFAULT searches in the order a library loaded later would use, so this finds the
    // function such a library gets.
    auto setType = reinterpret_cast<int (*)(int, int *)>(dlsym(RTLD_DEFAULT, "pthread_setcanceltype"));
    ASSERT_NE(setType, nullptr);
    int asked = -1, kept = -1;
    // Runs in a thread of its own, because the cancellation type belongs to the calling thread and
    // a new thread starts out deferred.
    std::thread([&] {
        setType(PTHREAD_CANCEL_ASYNCHRONOUS, &asked);
        // Each call hands back the type in force before it. So asked holds the thread's initial
        // type, and kept shows what the asynchronous request really left behind.
        setType(PTHREAD_CANCEL_DEFERRED, &kept);
    }).join();
    EXPECT_EQ(asked, PTHREAD_CANCEL_DEFERRED);
    EXPECT_EQ(kept, PTHREAD_CANCEL_DEFERRED);
}
