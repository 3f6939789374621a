// Writes the two marks the program ships as parts files, data/Circle.ptp (a
// circle) and data/Check.ptp (a check mark), through the program's own
// parts-file writer. Run it again after a change of the part formats.
//
//   parts-marks [folder]      (default: the source tree's data folder)
#include "image/DIB.h"
#include "image/PictureFiles.h"
#include "parts/LbEventDefine.h"
#include "parts/LbFigParts.h"
#include "parts/LbPolyParts.h"
#include "platform/DcRaster.h"
#include "platform/ui/Document.h"
#include "document/PartsArchive.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <memory>

namespace {

constexpr COLORREF kMarkColour = RGB(220, 0, 0);

bool WriteMark(const QString &path, CLbParts *part)
{
    std::unique_ptr<CLbParts> owned(part);
    std::vector<CLbParts *> parts{part};
    const IntRect box = PartsArchive::BoundsOf(parts);
    const int w = std::max(1, box.Width()), h = std::max(1, box.Height());
    const IntSize size = PartsArchive::ThumbnailSize(w, h);
    RasterDc dc(size.cx + 8, size.cy + 8);
    dc.FillRect({0, 0, size.cx + 8, size.cy + 8}, Brush::Solid(RGB(255, 255, 255)));
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetViewportExt(size.cx, size.cy);
    dc.SetViewportOrg((size.cx + 8) / 2, (size.cy + 8) / 2);
    dc.SetWindowExt(w, h);
    dc.SetWindowOrg((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    CLbEventDefine host;
    part->Draw(&dc, &host);
    dc.End();
    MemBlock bits = PackedDibFromImage(dc.Image().convertToFormat(QImage::Format_RGB888), nullptr);
    CDIB thumbnail;
    if (!bits || thumbnail.Attach(bits) != 0)
        return false;
    ArchiveDocument document;
    QString error;
    const bool ok = ui::Document::WriteFileSafely(
        path, [&](QIODevice &device) { PartsArchive::WriteFile(device, &document, box, thumbnail, parts); }, &error);
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VESK_SOURCE_DIR "/data"));

    // A circle of 10 mm.
    auto *circle = new CLbFigParts;
    circle->AddPoint({-50, -50});
    circle->MoveHandle(nullptr, 4, 100, 100);
    circle->SetKind(CLbFigParts::ELLIPSE);
    circle->Look().pen = {1, 5, kMarkColour};
    circle->Look().fill.nFillMode = 0;

    // A check mark of 8 by 8 mm: a short stroke down, a long one up.
    auto *check = new CLbPolyParts;
    const IntPoint points[] = {{-40, 0}, {-10, 40}, {40, -40}};
    check->SetPoints(points, 3, nullptr);
    check->Look().pen = {1, 6, kMarkColour};

    const bool ok = WriteMark(folder.filePath("Circle.ptp"), circle) && WriteMark(folder.filePath("Check.ptp"), check);
    return ok ? 0 : 1;
}
