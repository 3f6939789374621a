/*
 * Calculates the layouts, table lookups and record changes behind the image adjustment pages,
 * without touching a widget. The layout functions work on sizes and rectangles alone, while those
 * that take a non-const picture or record change it in place. Choices and stored numbers are
 * mapped by pairs of functions that must stay in step, and the fade functions all read one preset
 * table. AdjustKeyColorsLikePicture repeats the tone and tint steps of ApplyQualityAdjustments on
 * single colours, so a change to the order or arguments of one belongs in the other too.
 */
#include "props_image/ImageAdjustRules.h"

#include "image/DibAdjust.h"
#include "image/PixelKernels.h"

#include <algorithm>
#include <cmath>

namespace imageadjust {

QSize PreviewSize(int width, int height)
{
    if (width <= kPreviewSide && height <= kPreviewSide)
        return {width, height};
    // The longer side becomes 256 and the other follows, rounded half up: 1000 x 300 gives 76.8
    // for the height, so 256 x 77.
    if (width >= height)
        return {kPreviewSide, int(double(kPreviewSide) * height / width + 0.5)};
    return {int(double(kPreviewSide) * width / height + 0.5), kPreviewSide};
}

QSize FitSizeIntoBox(QSize src, QSize box)
{
    if (src.width() <= 0 || src.height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return {0, 0};
    // The side that needs the stronger reduction fills the box: 400 x 100 into 200 x 100 compares
    // 2 with 1, so the width becomes 200 and the height 50. An empty source or box has already
    // returned 0 x 0, which keeps the divisions valid.
    if (double(src.width()) / box.width() >= double(src.height()) / box.height())
        return {box.width(), int(double(box.width()) * src.height() / src.width() + 0.5)};
    return {int(double(box.height()) * src.width() / src.height() + 0.5), box.height()};
}

QRect PreviewImageRect(QSize image, const QRect &area)
{
    const QRect inner = area.adjusted(10, 10, -10, -10);
    // With no room or no picture the inner frame comes back as it is, possibly empty, so a caller
    // that divides by its sides must check it first.
    if (inner.width() <= 0 || inner.height() <= 0 || image.width() <= 0 || image.height() <= 0)
        return inner;
    QSize size = image;
    if (size.width() > inner.width() || size.height() > inner.height()) {
        // The smaller ratio makes both sides fit. In a 276 x 276 area the inner frame is 256 x
        // 256, so a 512 x 100 picture is halved to 256 x 50 and lands at 10, 113 from the area's
        // corner. At least 1 pixel is kept, so that a very thin picture does not vanish.
        const double scale = std::min(double(inner.width()) / image.width(), double(inner.height()) / image.height());
        size = QSize(std::max(1, int(std::lround(image.width() * scale))),
                     std::max(1, int(std::lround(image.height() * scale))));
    }
    return QRect(inner.left() + (inner.width() - size.width()) / 2, inner.top() + (inner.height() - size.height()) / 2,
                 size.width(), size.height());
}

QRect PlacePictureInWindow(QSize picture, const QRect &window, int fitMode)
{
    if (picture.isEmpty())
        return window;
    const double pw = picture.width(), ph = picture.height();
    // Mode 3, like a mode not handled below, keeps the window's own size. A 400 x 200 picture in a
    // 100 x 100 window becomes 200 x 100 in mode 0, 100 x 50 in mode 1 and 200 x 100 in mode 2; at
    // 200 wide it starts 50 pixels left of the window.
    QSize size = window.size();
    if (fitMode == 0)
        size = QSize(int(std::lround(window.height() * pw / ph)), window.height());
    else if (fitMode == 1)
        size = QSize(window.width(), int(std::lround(window.width() * ph / pw)));
    else if (fitMode == 2) {
        const double s = std::max(window.width() / pw, window.height() / ph);
        size = QSize(int(std::lround(pw * s)), int(std::lround(ph * s)));
    }
    return QRect(window.x() + (window.width() - size.width()) / 2, window.y() + (window.height() - size.height()) / 2,
                 size.width(), size.height());
}

// Rows 14, 26 and 27 store 56, 57 and 58, so the codes 14, 26 and 27 are never given out. Records
// hold these codes, so reordering the rows would change the shape of stored pictures.
int DieCutCodeOfRow(int row)
{
    if (row < 0 || row >= kDieCutRows)
        return -1;
    switch (row) {
    case 14:
        return 56;
    case 26:
        return 57;
    case 27:
        return 58;
    default:
        return row;
    }
}

int DieCutRowOfCode(int code)
{
    // Searching through DieCutCodeOfRow keeps the two directions in agreement without a second
    // table. The unused codes 14, 26 and 27 find no row and give -1.
    for (int row = 0; row < kDieCutRows; ++row)
        if (DieCutCodeOfRow(row) == code)
            return row;
    return -1;
}

QString DieCutShapeName(int row)
{
    static const char *const names[] = {"枠なし", "円形", "菱形",   "星形", "三角形", "四角形", "五角形",
                                        "六角形", "ハート", "扇型", "角丸四角形", "爆弾", "クラブ", "スペード",
                                        "さくら", "葉っぱ", "水滴", "雲",   "三日月", "星形２"};
    // Only the first 20 rows have names; row 20 reads "No.20".
    if (row >= 0 && row < int(std::size(names)))
        return QString::fromUtf8(names[row]);
    return QStringLiteral("No.%1").arg(row);
}

int BlurChoiceOfRecord(int blur)
{
    // Steps of 25 bring each value of BlurOfChoice back to its choice: 25 gives 1, 50 gives 2, and
    // 100 gives 4, which is clamped to 3. Values in between fall to the lower step, so 60 shows as
    // choice 2.
    return std::clamp(blur / 25, 0, 3);
}

int BlurOfChoice(int choice)
{
    static const int values[] = {0, 25, 50, 100};
    return values[std::clamp(choice, 0, 3)];
}

double BlurSigma(int blur)
{
    // The limits 50 and 75 are those of BlurChoiceOfRecord, so the stored 25, 50 and 100 give 0.5,
    // 1 and 5.
    return blur < 50 ? 0.5 : blur < 75 ? 1.0 : 5.0;
}

int MosaicIndexOfRecord(int mosaic)
{
    // The sizes grow by 4 up to 8 and by 8 from 16 on, hence two formulas: 8 / 4 gives 2, and 24 /
    // 8 + 1 gives 4. Sizes above 32 stay at index 5.
    return std::clamp(mosaic > 15 ? mosaic / 8 + 1 : mosaic / 4, 0, 5);
}

int MosaicOfIndex(int index)
{
    static const int values[] = {0, 4, 8, 16, 24, 32};
    return values[std::clamp(index, 0, 5)];
}

void ApplyQualityAdjustments(CDIB &dib, const IMAGEEFFECT &r, double scale)
{
    // A scale outside 0 to 1 counts as 1, so blur and blocks are never enlarged.
    const double s = scale > 0 && scale < 1 ? scale : 1.0;
    AdjustTone(dib, r.Contrast(), r.Brightness(), r.Gamma());
    if (r.Blur() > 0)
        GaussianBlur(dib, BlurSigma(r.Blur()) * s);
    if (r.Monotone())
        Colorize(dib, GetRValue(r.Tint()), GetGValue(r.Tint()), GetBValue(r.Tint()));
    // A block of 16 at scale 0.25 becomes 4; a block of 4 at 0.1 would round to 0 and is held at
    // 1.
    if (r.Mosaic() > 0)
        Mosaic(dib, std::max(1, int(std::lround(r.Mosaic() * s))));
}

namespace {
// The effect number is the row index, so rows must keep their order. A row short of kEffectCount
// would still compile and leave a null text. Rows without a size carry the range 1 to 10 all the
// same.
const EffectInfo kEffects[kEffectCount] = {
    {"なし", false, false, false, 1, 10, "ピクセル"},
    {"淡色", false, false, false, 1, 10, "ピクセル"},
    {"油絵風", false, false, false, 1, 10, "ピクセル"},
    {"水彩風", false, false, false, 1, 10, "ピクセル"},
    {"ぼかし", true, false, false, 1, 10, "ピクセル"},
    {"にじみ", true, false, false, 1, 10, "ピクセル"},
    {"カラー", false, true, true, 1, 10, "ピクセル"},
    {"レンズ", true, true, true, 1, 100, "% 画像比"},
    {"ズーム", true, false, false, 1, 100, "%"},
    {"エンボス", false, false, false, 1, 10, "ピクセル"},
    {"モザイク", true, false, false, 2, 32, "ピクセル"},
    {"ネガティブ", false, false, false, 1, 10, "ピクセル"},
    {"ポスター風", true, false, false, 2, 16, "レベル"},
    {"曇りガラス", true, false, true, 1, 10, "ピクセル"},
    {"シャープネス", false, false, false, 1, 10, "ピクセル"},
    {"アウトライン", false, false, false, 1, 10, "ピクセル"},
    {"ソラリゼーション", false, false, false, 1, 10, "ピクセル"},
};
constexpr COLORREF kEffectGreen = 0x00FF00;
} // namespace

const EffectInfo &EffectInfoOf(int effect)
{
    // A number outside the table gets its first or last row, so the reference is always to a real
    // entry.
    return kEffects[std::clamp(effect, 0, kEffectCount - 1)];
}

int EffectSizeOf(const IMAGEEFFECT &record)
{
    return record.SpecialEffect() == EFFECT_MOSAIC ? record.MosaicEffectBlock() : record.EffectSize();
}

void SetEffectSizeOf(IMAGEEFFECT &record, int value)
{
    // The mosaic has a field of its own, so setting its block leaves the size of the other effects
    // alone. The value is stored unchecked; the caller keeps it within the effect's lo to hi.
    if (record.SpecialEffect() == EFFECT_MOSAIC)
        record.SetMosaicEffectBlock(value);
    else
        record.SetEffectSize(value);
}

void ChooseEffect(IMAGEEFFECT &record, int effect)
{
    // Picking the present effect again must not overwrite parameters the user has set, so this
    // test has to come before SetSpecialEffect.
    if (effect < 0 || effect >= kEffectCount || effect == record.SpecialEffect())
        return;
    record.SetSpecialEffect(effect);
    // Only the parameters listed for the new effect are written; the rest, such as the effect
    // colour, stay as they were.
    switch (effect) {
    case EFFECT_BLUR:
        record.SetEffectSize(4);
        break;
    case EFFECT_BLEED:
        record.SetEffectSize(2);
        break;
    case EFFECT_COLOR:
        record.SetEffectPercent(50);
        break;
    case EFFECT_LENS:
        record.SetEffectPercent(50);
        record.SetEffectSize(80);
        break;
    case EFFECT_ZOOM:
        record.SetEffectSize(50);
        break;
    case EFFECT_MOSAIC:
        record.SetMosaicEffectBlock(8);
        break;
    case EFFECT_POSTERIZE:
        record.SetEffectSize(8);
        break;
    case EFFECT_FROSTED_GLASS:
        record.SetEffectSize(5);
        record.SetEffectPercent(50);
        break;
    default:
        break;
    }
}

bool ResetEffectParameters(IMAGEEFFECT &record)
{
    int size = 0;
    switch (record.SpecialEffect()) {
    case EFFECT_BLUR:
        size = 4;
        break;
    case EFFECT_BLEED:
        size = 2;
        break;
    case EFFECT_COLOR:
        size = 3;
        break;
    case EFFECT_LENS:
        size = 80;
        break;
    case EFFECT_ZOOM:
        size = 50;
        break;
    case EFFECT_MOSAIC:
        // This goes to the general size field; what EffectSizeOf shows for the mosaic is the block
        // of 8 set below.
        size = 3;
        break;
    case EFFECT_POSTERIZE:
        size = 8;
        break;
    case EFFECT_FROSTED_GLASS:
        size = 5;
        break;
    default:
        return false;
    }
    // Unlike ChooseEffect, a reset writes all four parameters, whichever of them the effect uses.
    record.SetEffectSize(size);
    record.SetEffectPercent(50);
    record.SetEffectColor(kEffectGreen);
    record.SetMosaicEffectBlock(8);
    return true;
}

namespace {
// The columns are kind, centred, direction, start and transparent; centred holds 8 or 9 here, not
// a truth value. No two rows share their first three numbers, so MatchingFadePreset can match one
// row at most.
const int kFadeTable[kFadePresets][5] = {
    {1, 8, 7, 15, 0},  {1, 8, 1, 15, 0},  {1, 8, 3, 15, 0},  {1, 8, 5, 15, 0},  {1, 8, 0, 30, 10},
    {1, 8, 2, 30, 10}, {1, 9, 7, 15, 0},  {1, 9, 1, 15, 0},  {1, 9, 0, 15, 0},  {1, 9, 2, 15, 0},
    {1, 8, 6, 30, 10}, {1, 8, 4, 30, 10}, {2, 8, 3, 32, 27}, {2, 8, 7, 32, 27}, {2, 9, 7, 32, 27},
    {3, 9, 7, 30, 0},  {3, 8, 3, 15, 0},  {3, 8, 7, 15, 0},  {2, 8, 4, 15, 0},  {2, 8, 6, 15, 0},
    {2, 8, 5, 32, 27}, {3, 8, 5, 15, 0},  {3, 8, 4, 15, 0},  {3, 8, 6, 15, 0},  {2, 8, 2, 15, 0},
    {2, 8, 0, 15, 0},  {2, 8, 1, 32, 27}, {3, 8, 1, 15, 0},  {3, 8, 2, 15, 0},  {3, 8, 0, 15, 0},
};
} // namespace

FADEMASKPARAM FadePreset(int index)
{
    const int *row = kFadeTable[std::clamp(index, 0, kFadePresets - 1)];
    FADEMASKPARAM f;
    f.kind = row[0];
    f.centred = row[1];
    f.direction = row[2];
    f.start = row[3];
    f.transparent = row[4];
    f.flags = 0;
    return f;
}

int MatchingFadePreset(const FADEMASKPARAM &fade)
{
    // start and transparent are left out of the comparison, so a preset is still recognised after
    // the user has changed its parts.
    for (int i = 0; i < kFadePresets; ++i)
        if (kFadeTable[i][0] == fade.kind && kFadeTable[i][1] == fade.centred && kFadeTable[i][2] == fade.direction)
            return i;
    return -1;
}

void ApplyFadePreset(FADEMASKPARAM &fade, int index)
{
    // start, transparent and flags keep the values already in the block; only FadePreset hands out
    // the table's own parts.
    const FADEMASKPARAM p = FadePreset(index);
    fade.kind = p.kind;
    fade.centred = p.centred;
    fade.direction = p.direction;
}

bool KeepFadeSumBelow100(FADEMASKPARAM &fade, bool visibleChanged)
{
    if (fade.start + fade.transparent < 100)
        return false;
    // The sum is brought to exactly 99: with 60 visible and 50 transparent, a change of the
    // visible part sets transparent to 39, otherwise start becomes 49. The changed part must not
    // exceed 99, or the other turns negative.
    if (visibleChanged)
        fade.transparent = 99 - fade.start;
    else
        fade.start = 99 - fade.transparent;
    return true;
}

void AdjustKeyColorsLikePicture(const CDIB &picture, IMAGEEFFECT &record)
{
    if (!record.TransparencyOn())
        return;
    const COLORREF tint = record.Tint();
    // The colours are replaced in place, so a second call on the same record would adjust them
    // twice. Unused keys are skipped, since adjusting the marker would turn it into a real colour.
    for (int i = 0; i < IMAGEEFFECT::kKeyColors; ++i) {
        COLORREF c = record.KeyColor(i);
        if (c == IMAGEEFFECT::kUnusedKey)
            continue;
        c = AdjustToneOfColor(picture, record.Contrast(), record.Brightness(), c, record.Gamma());
        if (record.Monotone())
            c = ColorizeColor(c, GetRValue(tint), GetGValue(tint), GetBValue(tint));
        record.SetKeyColor(i, c);
    }
}

bool LevelingAngle(QPoint start, QPoint end, double &degrees)
{
    degrees = 0;
    // Equal points would make the quotient below 0 / 0, which is not a number.
    if (start == end)
        return false;
    const double dx = double(start.x()) - end.x();
    const double dy = double(start.y()) - end.y();
    // atan covers only half a turn, so lines with dx at 0 or above get 180 added: from 0, 0 to
    // 100, 100 gives 45, the same line drawn backwards 225. For an upright line the division gives
    // an infinity and atan 90 or -90, so the result is 270 or 90.
    double a = std::atan(dy / dx) * 180 / 3.141592653589793;
    if (dx >= 0)
        a += 180;
    degrees = a;
    return true;
}

} // namespace imageadjust
