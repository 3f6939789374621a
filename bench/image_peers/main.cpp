// The picture operations of the program against GraphicsMagick's, in one
// run, on one 4,000 x 3,000 photo, at 1 and 4 threads: each side works on a
// private copy made outside the timing (the peer's in 16 bits a sample, as
// Debian builds it), and the median of several runs is
// printed with the ratio (peer time / our time: above 1, the program is
// faster). The heavy effects have no like operation in the peer except the
// oil paint; for them the speed-up from 1 to 4 threads is printed.
//
// Usage: bench_image_peers [runs [text]]   (runs: default 11, the heavy
// effects 3; text: only the operations whose name holds it)

#include "image/DibAdjust.h"
#include "image/DibEffects.h"
#include "platform/Parallel.h"

#include "../BenchPhoto.h"

#include <Magick++.h>
#include <magick/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

void MakePhoto(CDIB &dib)
{
    MemBlock bits = CreateBlank24BitBits(kWidth, kHeight);
    dib.Attach(bits);
    PixelRows rows;
    GetPixelRows24(dib, rows);
    bench::FillPhoto(rows);
}

std::string LoadAverage()
{
    std::ifstream f("/proc/loadavg");
    std::string a;
    f >> a;
    return a;
}

// Median milliseconds of `runs` timed calls of op, each after prepare.
double Median(int runs, const std::function<void()> &prepare, const std::function<void()> &op)
{
    std::vector<double> ms;
    prepare();
    op(); // warm-up
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto t0 = std::chrono::steady_clock::now();
        op();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void SetThreads(int n)
{
    SetWorkerThreadCount(n);
    MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, n);
}

struct Operation {
    const char *name;
    const char *peerName; // nullptr: no like operation in the peer
    std::function<void(CDIB &)> ours;
    std::function<void(Magick::Image &)> peer;
    bool heavy = false;
};

} // namespace

int main(int argc, char **argv)
{
    Magick::InitializeMagick(argv[0]);
    // The whole pixel cache in memory: a disk cache would time the disk.
    MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, int64_t(8) << 30);
    MagickLib::SetMagickResourceLimit(MagickLib::MapResource, int64_t(8) << 30);
    std::printf("peer: %s, memory limit %lld MB\n", MagickLib::GetMagickVersion(nullptr),
                (long long)(MagickLib::GetMagickResourceLimit(MagickLib::MemoryResource) >> 20));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    CDIB photo;
    MakePhoto(photo);
    PixelRows rows;
    GetPixelRows24(photo, rows);

    const std::vector<Operation> ops = {
        {"tone curve (contrast 30, brightness 10, gamma 1.4)", "level", [](CDIB &d) { AdjustTone(d, 30, 10, 1.4); },
         [](Magick::Image &m) { m.level(0.15 * MaxRGB, 0.9 * MaxRGB, 1.4); }},
        {"negative", "negate", [](CDIB &d) { FilterNegative(d); }, [](Magick::Image &m) { m.negate(); }},
        {"solarize", "solarize", [](CDIB &d) { FilterSolarize(d); }, [](Magick::Image &m) { m.solarize(50.0); }},
        {"posterize (4 levels)", nullptr, [](CDIB &d) { FilterPosterize(d, 4); }, nullptr},
        {"rotation by 17 degrees (nearest)", "rotate",
         [](CDIB &d) {
             IntRect r{0, 0, kWidth, kHeight};
             MemBlock out = d.CreateTransformedBits(0, false, 17, r);
             if (!out)
                 std::abort();
         },
         [](Magick::Image &m) { m.rotate(17); }},
        {"resize to half (nearest)", "sample", [](CDIB &d) { Resize(d, kWidth / 2, kHeight / 2); },
         [](Magick::Image &m) { m.sample(Magick::Geometry(kWidth / 2, kHeight / 2)); }},
        {"oil paint", "oilPaint (radius 2)", [](CDIB &d) { FilterOilPaint(d); },
         [](Magick::Image &m) { m.oilPaint(2); }, true},
        {"watercolour", nullptr,
         [](CDIB &d) {
             EffectRandom random(1);
             FilterWatercolor(d, random);
         },
         nullptr, true},
        {"outline", nullptr, [](CDIB &d) { FilterOutline(d); }, nullptr, true},
        {"frosted glass (size 3)", nullptr, [](CDIB &d) { FilterFrostedGlass(d, 3, 50); }, nullptr, true},
        {"zoom (size 100)", nullptr, [](CDIB &d) { FilterZoom(d, 1.0); }, nullptr, true},
    };

    std::printf("picture %d x %d, 24 bits; %d runs (heavy effects 3); load average %s\n", kWidth, kHeight, runs,
                LoadAverage().c_str());
    std::printf("%-52s %7s %12s %12s %8s  %s\n", "operation", "threads", "vesk ms", "peer ms", "ratio", "peer call");
    const std::string only = argc > 2 ? argv[2] : "";
    for (const Operation &op : ops) {
        if (std::string(op.name).find(only) == std::string::npos)
            continue;
        double ours1 = 0;
        for (int threads : {1, 4}) {
            SetThreads(threads);
            const int n = op.heavy ? 3 : runs;
            CDIB work;
            const double ours = Median(
                n, [&] { work.Copy(photo); }, [&] { op.ours(work); });
            if (threads == 1)
                ours1 = ours;
            if (op.peer) {
                Magick::Image peerWork;
                const double peer = Median(
                    n,
                    [&] {
                        // A fresh image each time: a copy of the photo would
                        // share its pixels until the timed call writes them.
                        peerWork = Magick::Image(kWidth, kHeight, "BGR", Magick::CharPixel, rows.base);
                    },
                    [&] { op.peer(peerWork); });
                std::printf("%-52s %7d %12.1f %12.1f %8.2f  %s\n", op.name, threads, ours, peer, peer / ours,
                            op.peerName);
            } else {
                std::printf("%-52s %7d %12.1f %12s %8s  %s\n", op.name, threads, ours, "-", "-", "none");
            }
            if (threads == 4)
                std::printf("%-52s %7s speed-up from 1 to 4 threads: %.2f\n", "", "", ours1 / ours);
            std::fflush(stdout);
        }
    }
    std::printf("load average at the end %s\n", LoadAverage().c_str());
    return 0;
}
