// The dialogs of pictures: the Photo CD choice, the save dialog of "ｲﾒｰｼﾞで保存",
// and the scanner's choice and settings (on SANE's test device, through a
// private configuration folder).
#include "Screenshots.h"

#include "image/SaveImageDialog.h"
#include "image/ScannerSelectDlg.h"
#include "image/ScannerSettingsDlg.h"
#include "image/SelPcd.h"
#include "platform/scanner/Scanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Photographs the picture dialogs one by one, each in its own scope so that it is gone before the
// next. The scanner part points SANE at a temporary configuration folder, and puts the environment
// back afterwards.
void ShootImageDialogs(screenshots::Shooter &shoot)
{
    {
        CSelPcd pcd;
        pcd.OnInitDialog();
        shoot.Save("photo-cd-options", &pcd);
    }
    {
        QTemporaryDir folder;
        // Opening for writing is enough to create an empty file, which gives the folder an entry.
        QFile(folder.filePath("label.bmp")).open(QIODevice::WriteOnly);
        CSaveImageDialog save;
        save.setWindowTitle(QStringLiteral("ｲﾒｰｼﾞで保存"));
        save.setDirectory(folder.path());
        save.resize(640, 420);
        shoot.Save("save-as-image", &save);
    }
    QTemporaryDir config;
    QFile dll(config.filePath("dll.conf"));
    if (!dll.open(QIODevice::WriteOnly))
        return;
    dll.write("test\n");
    dll.close();
    const QByteArray previous = qgetenv("SANE_CONFIG_DIR");
    // Set before ListDevices runs, so that the lookup finds the folder whose dll.conf names just
    // the test backend.
    qputenv("SANE_CONFIG_DIR", config.path().toLocal8Bit());
    {
        CScannerSelectDlg select(scanner::ListDevices(), QStringLiteral("test:0"));
        shoot.Save("scanner-select", &select);
        scanner::ScanDevice device;
        if (device.Open(QStringLiteral("test:0")) == scanner::SCAN_GOOD) {
            CScannerSettingsDlg settings(device);
            shoot.Save("scanner-settings", &settings);
        }
    }
    // A null value means the variable was not set at all, so it is removed again instead of being
    // left empty.
    if (previous.isNull())
        qunsetenv("SANE_CONFIG_DIR");
    else
        qputenv("SANE_CONFIG_DIR", previous);
}

const screenshots::Registrar reg{"image", &ShootImageDialogs};

} // namespace
