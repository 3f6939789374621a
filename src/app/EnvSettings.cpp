#include "app/EnvSettings.h"

#include "platform/Codepage.h"
#include "platform/Profile.h"

#include <utility>
#include <vector>

namespace {

// The integer values, each with its key and default; colours are stored
// as the integer of their COLORREF.
template <typename Fn> void ForEachInt(EnvSettings &s, Fn fn)
{
    auto colour = [&](const char *key, uint32_t &v, uint32_t def) {
        int i = int(v);
        fn(key, i, int(def));
        v = uint32_t(i);
    };
    colour("DesktopColor", s.desktopColor, 0xC0C0C0);
    colour("BacktopColor", s.backtopColor, 0xFFFFE0);
    fn("OpenType", s.openType, 1);
    fn("OpenFull", s.openFull, 1);
    fn("GridType", s.gridType, 0);
    colour("GridColor", s.gridColor, 0xC0C0C0);
    fn("GridFront", s.gridFront, 0);
    colour("CutlineColor", s.cutlineColor, 0xC0C0C0);
    fn("GuidelineType", s.guidelineType, 0);
    colour("GuidelineColor", s.guidelineColor, 33280);
    fn("OpeningType", s.openingType, 0);
    fn("ToSheetInfo", s.toSheetInfo, 0);
    fn("GridSkip", s.gridSkip, 0);
    fn("UseSmallImage", s.useSmallImage, 0);
    fn("FrameViewMode", s.frameViewMode, 0);
    fn("PcdSelect", s.pcdSelect, 0);
    fn("PcdImageSize", s.pcdImageSize, 1);
    fn("PcdColor", s.pcdColor, 0);
    fn("ImageLUTrans", s.imageLUTrans, 0);
    fn("SaveThumbnail", s.saveThumbnail, 0);
    fn("Undo", s.undo, 4);
    fn("CheckPolyStyle", s.checkPolyStyle, 1);
    fn("LabelReverse", s.labelReverse, 0);
    fn("Ime", s.ime, 1);
    fn("DClickType", s.dClickType, 0);
    fn("DataViewPageLine", s.dataViewPageLine, 1);
    fn("PrintCheck", s.printCheck, 1);
    fn("PrintResolution", s.printResolution, 0);
    fn("DuplexPrint", s.duplexPrint, 0);
    fn("CellMvDirection", s.cellMvDirection, 0);
}

} // namespace

void EnvSettings::Load(const Profile &profile)
{
    ForEachInt(*this, [&](const char *key, int &v, int def) { v = profile.GetProfileInt("Config", key, def); });
    printBitmap = profile.GetProfileInt("Config", "PrintDirect", 0) == 0 ? 1 : 0;
    frameViewMode = frameViewMode ? 1 : 0;
    defaultFolder = codepage::toUnicode(profile.GetProfileString("Config", "DefaultFolder"));
}

void EnvSettings::Save(Profile &profile, const EnvSettings &read) const
{
    // Only what differs from what was read is written: a value nobody
    // chose stays unstored (its default may still change), and a value
    // another copy of the program wrote since this one read it is kept.
    EnvSettings copy = *this, was = read;
    copy.frameViewMode = frameViewMode ? 1 : 0;
    std::vector<std::pair<const char *, int>> before;
    ForEachInt(was, [&](const char *key, int &v, int) { before.emplace_back(key, v); });
    size_t i = 0;
    ForEachInt(copy, [&](const char *key, int &v, int) {
        if (v != before[i++].second)
            profile.WriteProfileInt("Config", key, v);
    });
    if ((printBitmap != 0) != (read.printBitmap != 0))
        profile.WriteProfileInt("Config", "PrintDirect", printBitmap ? 0 : 1);
    // Settings hold code page 932; the sheet refuses a folder it cannot
    // spell, so this keeps what it can.
    if (defaultFolder != read.defaultFolder)
        profile.WriteProfileString("Config", "DefaultFolder", codepage::fromUnicodeLossy(defaultFolder));
}
