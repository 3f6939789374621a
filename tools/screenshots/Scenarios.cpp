// The end states of the scenario tests (each keeps a picture of the main
// window when its task is done): collected from the build's scenario-shots
// folder, which the scenarios fill when they run.
#include "Screenshots.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstdio>

namespace {

void CollectScenarioShots(screenshots::Shooter &shoot)
{
    const QDir dir(QStringLiteral(VESK_SCENARIO_SHOTS_DIR));
    const QFileInfoList shots = dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    if (shots.isEmpty()) {
        std::fprintf(stderr, "screenshots: no scenario pictures in %s (run ctest -L scenarios first)\n",
                     qPrintable(dir.path()));
        return;
    }
    for (const QFileInfo &shot : shots)
        shoot.SaveImage(QStringLiteral("scenario-") + shot.completeBaseName(), QImage(shot.filePath()));
}

const screenshots::Registrar reg{"scenarios", &CollectScenarioShots};

} // namespace
