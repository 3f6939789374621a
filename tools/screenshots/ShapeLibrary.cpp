// The figure-shape chooser on the shipped library: as it opens, and
// scrolled down with a shape chosen.
#include "Screenshots.h"

#include "parts/SelectPartsDialog.h"

namespace {

void Shoot(screenshots::Shooter &shoot)
{
    CSelectPartsDialog dlg;
    if (!dlg.LoadShapeLibrary(QStringLiteral(VESK_SOURCE_DIR "/data/Vesk15.pts")))
        return;
    dlg.OnInitDialog();
    shoot.Save(QStringLiteral("select-parts"), &dlg);
    dlg.OnVScroll(3, 0);
    dlg.ClickAt(20 + 62 * 2 + 30, 20 + 62 + 30);
    shoot.Save(QStringLiteral("select-parts-chosen"), &dlg);
}

const screenshots::Registrar reg{"shapes", &Shoot};

} // namespace
