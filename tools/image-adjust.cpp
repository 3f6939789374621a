// image-adjust IN OUT KEY=VALUE...
// Applies an image adjustment record built from the arguments to a picture,
// so that a person can look at each adjustment and effect.
//
// Keys: brightness, contrast (-100..100), gamma (0.01..5), monotone (0..3),
// tint (RRGGBB), blur (level 0..100), effect (0..16 or a name below), size,
// percent, color (RRGGBB), block (mosaic effect block), mosaic (the drawing
// time mosaic block), seed (of the bleed effects).

#include "image/DibAdjust.h"
#include "image/DibEffects.h"

#include <QCoreApplication>
#include <QImage>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Runs a picture through the adjustment code and saves the result. main first fills one
// IMAGEEFFECT from the KEY=VALUE arguments, so a bad argument ends the run before the input is
// opened. FromImage then copies the picture into a 24-bit CDIB, ApplyImageEffects returns the
// adjusted one, Mosaic runs on that if asked for, and ToImage turns it back into a QImage for
// saving. The CDIB rows run bottom up and those of QImage top down, so both converters reverse the
// row order.
const char *const kEffectNames[] = {"none",      "pastel",  "oilpaint", "watercolor", "blur",    "bleed",
                                    "color",     "lens",    "zoom",     "emboss",     "mosaic",  "negative",
                                    "posterize", "frosted", "sharpen",  "outline",    "solarize"};

// The effect list comes from kEffectNames, so the help and the name lookup in main agree. The
// table needs kSpecialEffectCount + 1 entries, since index 0 is "none"; "blur" is 4 and "solarize"
// 16.
int Usage()
{
    std::fprintf(stderr,
                 "usage: image-adjust IN OUT KEY=VALUE...\n"
                 "keys: brightness contrast gamma monotone tint blur effect size percent color block mosaic seed\n"
                 "effects:");
    for (int i = 0; i <= kSpecialEffectCount; ++i)
        std::fprintf(stderr, " %d=%s", i, kEffectNames[i]);
    std::fprintf(stderr, "\n");
    return 2;
}

// Succeeds only if the whole string was used, so "12x" fails. The test for an empty string is
// needed because strtol would leave end at its terminator, which looks like success. out is
// written on failure too, so callers must look at the result first.
bool ParseInt(const std::string &s, long &out, int base = 10)
{
    char *end = nullptr;
    out = std::strtol(s.c_str(), &end, base);
    return !s.empty() && end && *end == '\0';
}

// RRGGBB as written by people, to the record's 0x00BBGGRR.
bool ParseColour(const std::string &s, COLORREF &out)
{
    long v;
    if (s.size() != 6 || !ParseInt(s, v, 16))
        return false;
    // For "704020" red is 0x70, green 0x40 and blue 0x20, and RGB packs them as 0x00204070.
    out = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return true;
}

std::unique_ptr<CDIB> FromImage(const QImage &in)
{
    // BGR888 has the byte order of a 24-bit DIB, blue first, so whole rows can be copied without
    // touching single pixels.
    const QImage img = in.convertToFormat(QImage::Format_BGR888);
    MemBlock bits = CreateBlank24BitBits(img.width(), img.height());
    if (!bits)
        return nullptr;
    auto dib = std::make_unique<CDIB>();
    if (dib->Attach(bits) != IMG_OK)
        return nullptr;
    PixelRows rows;
    GetPixelRows24(*dib, rows);
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(rows.row(img.height() - 1 - y), img.constScanLine(y), size_t(img.width()) * 3);
    return dib;
}

QImage ToImage(CDIB &dib)
{
    // The conversion changes the caller's DIB in place. If it fails, the empty image returned here
    // makes save fail, and main reports that the output cannot be written.
    if (dib.GetBitCount() != 24 && !dib.ConvertTo24Bit())
        return {};
    PixelRows rows;
    GetPixelRows24(dib, rows);
    QImage img(rows.width, rows.height, QImage::Format_BGR888);
    for (int y = 0; y < rows.height; ++y)
        std::memcpy(img.scanLine(y), rows.row(rows.height - 1 - y), size_t(rows.width) * 3);
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return Usage();
    IMAGEEFFECT effect;
    // The fixed default seed hands the effects the same start value on each run, unless seed=
    // changes it.
    long mosaic = 0, seed = 1;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        const size_t eq = arg.find('=');
        if (eq == std::string::npos)
            return Usage();
        const std::string key = arg.substr(0, eq), value = arg.substr(eq + 1);
        long n = 0;
        COLORREF c = 0;
        bool ok = true;
        if (key == "gamma") {
            // Read with the point whatever the locale.
            double g = 0;
            // The second test refuses text left over after the number, as in "1.5x". On failure
            // SetGamma still runs, but the record is not used because the bad argument ends the
            // program.
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), g);
            ok = ec == std::errc() && end == value.data() + value.size();
            effect.SetGamma(g);
        } else if (key == "tint" || key == "color") {
            ok = ParseColour(value, c);
            key == "tint" ? effect.SetTint(c) : effect.SetEffectColor(c);
        } else if (key == "effect" && !ParseInt(value, n)) {
            ok = false;
            // Reached only when the value is not a number. "effect=blur" is looked up here, while
            // "effect=4" goes on to the numeric branch further down. An unknown name leaves ok
            // false.
            for (int e = 0; e <= kSpecialEffectCount; ++e)
                if (value == kEffectNames[e]) {
                    effect.SetSpecialEffect(e);
                    ok = true;
                }
        } else if (!ParseInt(value, n)) {
            ok = false;
        } else if (key == "brightness") {
            effect.SetBrightness(int32_t(n));
        } else if (key == "contrast") {
            effect.SetContrast(int32_t(n));
        } else if (key == "monotone") {
            effect.SetMonotone(int32_t(n));
            // Sepia brings its own tint with it, so a tint= that is meant to win has to come after
            // monotone= on the command line.
            if (n == MONOTONE_SEPIA)
                effect.SetTint(kSepiaTint);
        } else if (key == "blur") {
            effect.SetBlur(int32_t(n));
        } else if (key == "effect") {
            effect.SetSpecialEffect(int32_t(n));
        } else if (key == "size") {
            effect.SetEffectSize(int32_t(n));
        } else if (key == "percent") {
            effect.SetEffectPercent(int32_t(n));
        } else if (key == "block") {
            effect.SetMosaicEffectBlock(int32_t(n));
        } else if (key == "mosaic") {
            // Kept outside the record because this mosaic is applied after the effects, unlike the
            // block size of the mosaic effect.
            mosaic = n;
        } else if (key == "seed") {
            seed = n;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "image-adjust: bad argument %s\n", arg.c_str());
            return Usage();
        }
    }

    QImage in(QString::fromLocal8Bit(argv[1]));
    if (in.isNull()) {
        std::fprintf(stderr, "image-adjust: cannot read %s\n", argv[1]);
        return 1;
    }
    auto source = FromImage(in);
    if (!source) {
        std::fprintf(stderr, "image-adjust: picture too large\n");
        return 1;
    }
    auto adjusted = ApplyImageEffects(source.get(), &effect, uint32_t(seed));
    if (!adjusted) {
        std::fprintf(stderr, "image-adjust: out of memory\n");
        return 1;
    }
    // A block of 1 or less, including the default 0, skips this step.
    if (mosaic > 1)
        Mosaic(*adjusted, int(mosaic));
    if (!ToImage(*adjusted).save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "image-adjust: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
