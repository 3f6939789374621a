// part-gallery KIND OUT.png|OUT.pdf [--dpi N]
// part-gallery --list
//
// Draws every case of a part kind. A PNG is drawn through the raster device
// context (screen looks); a PDF through the device context of a PDF writer
// (printer looks). A kind of several sheets writes OUT.png, OUT-2.png, … or
// one PDF of several pages.
#include "Gallery.h"

#include "platform/Codepage.h"
#include "platform/DcDevice.h"
#include "platform/DcRaster.h"

#include <QApplication>
#include <QFileInfo>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace gallery {
namespace {

// The list is a function-local static so that it is built on first use. A Registrar that is a
// static object in another source file can run before this file's own globals are initialised, and
// it still finds a constructed vector.
std::vector<Kind> &Kinds()
{
    static std::vector<Kind> kinds;
    return kinds;
}

// Makes one logical unit a tenth of a millimetre on any device: 254 units span one inch, which is
// LOGPIXELSX pixels, so at 200 dpi a length of 254 becomes 200 pixels. The map mode has to be set
// first, because the extents count only in a scalable mode.
void MapSheet(Dc &dc)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
    dc.FillRect({0, 0, kPageW, kPageH}, Brush::Solid(RGB(255, 255, 255)));
}

// The PDF path draws all its pages through one device context, so the state is saved and restored
// around each page. Whatever a kind's draw function leaves selected or mapped does not reach the
// next page.
void DrawPage(Dc &dc, const Kind &kind, int page)
{
    const int saved = dc.SaveDC();
    MapSheet(dc);
    kind.draw(dc, page);
    dc.RestoreDC(saved);
}

// Page 0 keeps the name as given; later pages get their number counted from one, so page 1 of
// a/b.c.png becomes a/b.c-2.png. Only the last suffix is split off.
QString PagePath(const QString &out, int page)
{
    if (page == 0)
        return out;
    const QFileInfo fi(out);
    return fi.path() + "/" + fi.completeBaseName() + QString("-%1.").arg(page + 1) + fi.suffix();
}

} // namespace

Registrar::Registrar(const Kind &kind)
{
    Kinds().push_back(kind);
}

void Caption(Dc &dc, double x, double y, const char *utf8, int heightTenthsMm)
{
    LOGFONT lf;
    // A negative height asks for the character height rather than the cell height. The floor of 1
    // keeps out 0, which would mean a default size.
    lf.lfHeight = -std::max(1, heightTenthsMm);
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.setFaceName(codepage::fromUtf8("ＭＳ Ｐゴシック").value_or(""));
    const Font old = dc.SelectFont(Font::create(lf));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.TextOutW(int(std::lround(x)), int(std::lround(y)), QString::fromUtf8(utf8));
    // Only the font is put back. Text colour, background mode and alignment stay as set here for
    // the drawing that follows.
    dc.SelectFont(old);
}

// Cells fill row by row: with 3 columns, index 5 lands in column 2 of row 1, at x0 + 2 * cellW and
// y0 + cellH. A column count below 1 is taken as 1, which avoids a division by zero.
Cell GridCell(int index, int columns, double x0, double y0, double cellW, double cellH)
{
    columns = std::max(1, columns);
    return {x0 + (index % columns) * cellW, y0 + (index / columns) * cellH, cellW, cellH};
}

} // namespace gallery

int main(int argc, char **argv)
{
    using namespace gallery;
    // Must come before QApplication, which picks its platform plugin when constructed. The final 0
    // leaves a value already in the environment alone.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    auto &kinds = Kinds();
    // Registration order across source files is not fixed by the language, so sorting gives the
    // listing a stable order.
    std::sort(kinds.begin(), kinds.end(), [](const Kind &a, const Kind &b) { return std::strcmp(a.name, b.name) < 0; });

    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Kind &k : kinds)
            std::printf("%-16s %s\n", k.name, k.summary);
        return 0;
    }
    int dpi = 200;
    std::vector<const char *> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dpi") == 0 && i + 1 < argc) {
            dpi = std::atoi(argv[++i]);
            // The lower bound also rejects text that is not a number, for which atoi gives 0.
            if (dpi < 10 || dpi > 2400) {
                std::fprintf(stderr, "part-gallery: --dpi takes 10 to 2400\n");
                return 2;
            }
        } else {
            args.push_back(argv[i]);
        }
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: part-gallery KIND OUT.png|OUT.pdf [--dpi N]\n       part-gallery --list\n");
        return 2;
    }
    const auto it = std::find_if(kinds.begin(), kinds.end(),
                                 [&](const Kind &k) { return std::strcmp(k.name, args[0]) == 0; });
    if (it == kinds.end()) {
        std::fprintf(stderr, "part-gallery: unknown kind \"%s\" (part-gallery --list names the kinds)\n", args[0]);
        return 2;
    }
    const Kind &kind = *it;
    const QString out = QString::fromLocal8Bit(args[1]);
    const QString suffix = QFileInfo(out).suffix().toLower();
    try {
        if (suffix == "pdf") {
            QPdfWriter pdf(out);
            pdf.setResolution(dpi);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            DeviceDc dc(&pdf);
            for (int page = 0; page < kind.pages; ++page) {
                // The writer's first page is already there when drawing starts, so a new one is
                // begun only from the second page on.
                if (page > 0 && !dc.NewPage()) {
                    std::fprintf(stderr, "part-gallery: cannot start page %d of %s\n", page + 1, args[1]);
                    return 1;
                }
                DrawPage(dc, kind, page);
            }
            dc.End();
            return 0;
        }
        if (suffix != "png") {
            std::fprintf(stderr, "part-gallery: the output must end in .png or .pdf\n");
            return 2;
        }
        for (int page = 0; page < kind.pages; ++page) {
            // Multiplying before dividing keeps the precision in integers: a width of 2100 at 200
            // dpi gives 1653 pixels, the fraction being dropped.
            RasterDc dc(kPageW * dpi / 254, kPageH * dpi / 254, dpi, dpi);
            DrawPage(dc, kind, page);
            dc.End();
            const QString path = PagePath(out, page);
            if (!dc.Image().save(path)) {
                std::fprintf(stderr, "part-gallery: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    } catch (const DcResourceError &e) {
        std::fprintf(stderr, "part-gallery: %s\n", e.what());
        return 1;
    }
    return 0;
}
