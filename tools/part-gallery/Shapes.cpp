// part-gallery kind "shapes": every shape of the figure-shape library, as
// the chooser previews it, with its number.
#include "Gallery.h"

#include "parts/SelectPartsDialog.h"

#include <QFile>

#include <string>

namespace {

void Draw(Dc &dc, int)
{
    QFile file(QStringLiteral(VESK_SOURCE_DIR "/data/Vesk15.pts"));
    std::vector<ShapeLibraryEntry> entries;
    if (!file.open(QIODevice::ReadOnly) || !ReadShapeLibrary(file, entries)) {
        gallery::Caption(dc, 100, 100, "Vesk15.pts を読み込めません");
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const gallery::Cell c = gallery::GridCell(int(i), 8, 100, 100, 240, 300);
        gallery::Caption(dc, c.x + 20, c.y + 10, std::to_string(i + 1).c_str(), 24);
        IntPoint corners[2] = {{int(c.x + 20), int(c.y + 50)}, {int(c.x + 220), int(c.y + 250)}};
        dc.LPtoDP(corners, 2);
        const int saved = dc.SaveDC();
        // The preview sets its own mapping onto device pixels.
        dc.SetMapMode(MM_TEXT);
        dc.SetWindowOrg(0, 0);
        dc.SetViewportOrg(0, 0);
        DrawShapePreview(entries[i], dc, {corners[0].x, corners[0].y, corners[1].x, corners[1].y});
        dc.RestoreDC(saved);
    }
}

const gallery::Registrar reg{{"shapes", "every shape of the figure-shape library", 1, &Draw}};

} // namespace
