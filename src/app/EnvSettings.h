#pragma once
// The user's program-wide preferences (profile section "Config"): what the
// environment settings sheet reads before it runs and writes back on OK.

#include <QString>

#include <cstdint>

class Profile;

struct EnvSettings {
    // 表示
    uint32_t desktopColor = 0xC0C0C0;   // COLORREF
    uint32_t backtopColor = 0xFFFFE0;   // RGB(224, 255, 255)
    int openType = 1;                   // 0 layout and data, 1 layout only
    int openFull = 1;
    int gridType = 0;                   // メッシュ, 十字, 点
    uint32_t gridColor = 0xC0C0C0;
    int gridFront = 0;
    uint32_t cutlineColor = 0xC0C0C0;
    int guidelineType = 0;              // index of pen styles 1 to 7
    uint32_t guidelineColor = 33280;    // RGB(0, 130, 0)
    int openingType = 0;
    int toSheetInfo = 0;
    int gridSkip = 0;
    int useSmallImage = 0;
    int frameViewMode = 0;
    // ｲﾒｰｼﾞ
    int pcdSelect = 0;
    int pcdImageSize = 1;
    int pcdColor = 0;
    int imageLUTrans = 0;
    int saveThumbnail = 0;
    // その他
    int undo = 4;
    int checkPolyStyle = 1;
    int labelReverse = 0;
    int ime = 1;
    int dClickType = 0;
    int dataViewPageLine = 1;
    int printCheck = 1;
    // Kept as the sheet shows it: ticked prints through a bitmap, which the
    // profile stores as "PrintDirect" 0.
    int printBitmap = 1;
    int printResolution = 0;
    int duplexPrint = 0;
    int cellMvDirection = 0;
    QString defaultFolder;

    // Every value from the profile, a missing key giving its default.
    void Load(const Profile &profile);
    // Into the profile, every value that differs from read (what Load
    // gave before the user changed anything).
    void Save(Profile &profile, const EnvSettings &read) const;
};
