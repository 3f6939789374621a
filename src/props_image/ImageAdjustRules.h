#pragma once
// The rules of the image adjustment sheet that need no window: the preview
// size, the aspect-keeping fits, the die-cut shape table, how the quality,
// special effect and fade pages map the record's numbers to their choices,
// the fade presets, the key colours the check page adjusts, and the turn
// that levels a line drawn along a scanned paper's edge. The pages call
// these, and tests check them without building a page.

#include "image/ImageEffect.h"
#include "platform/Types.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class CDIB;

namespace imageadjust {

// The previews never work on more than 256 pixels a side.
constexpr int kPreviewSide = 256;
// The size of the reduced preview of a w x h source; the source's own size
// when it fits.
QSize PreviewSize(int width, int height);

// The largest size with src's proportions inside box (enlarging as well as
// shrinking), rounded half up on the side that follows.
QSize FitSizeIntoBox(QSize src, QSize box);
// Where the pages draw their preview image: the frame less 10 pixels a side,
// the image kept at its size when it fits, else shrunk with its proportions
// (sides rounded to nearest), centred.
QRect PreviewImageRect(QSize image, const QRect &area);

// Where a picture of that size is drawn for a window by fit mode: 0 its
// height fills the window, 1 its width, 2 it covers the window (the long
// side overflows), 3 it is stretched to it; centred on the window.
QRect PlacePictureInWindow(QSize picture, const QRect &window, int fitMode);

// --- Die-cut shapes --------------------------------------------------------
constexpr int kDieCutRows = 56;
// The code stored in the record for grid cell `row` (0..55): the row number,
// except the three shapes that came later and kept their own numbers.
int DieCutCodeOfRow(int row);
// The grid cell of a stored code, or -1.
int DieCutRowOfCode(int code);
QString DieCutShapeName(int row);

// --- Picture quality -------------------------------------------------------
// Radio choice 0..3 for the stored blur and the blur a choice stores.
int BlurChoiceOfRecord(int blur);
int BlurOfChoice(int choice);
// The Gaussian sigma of a stored blur above 0.
double BlurSigma(int blur);
// Mosaic index 0..5 (0 off, 1..5 the sizes 4 to 32) of a stored block size,
// and the block size an index stores.
int MosaicIndexOfRecord(int mosaic);
int MosaicOfIndex(int index);

// The quality adjustments of the record on a picture, in their order: tone,
// blur, tint, mosaic. A preview passes its width over the printed picture's
// (below 1), so that the blur and the mosaic blocks cover the share of the
// picture that they cover in print.
void ApplyQualityAdjustments(CDIB &dib, const IMAGEEFFECT &record, double scale = 1);

// --- Special effects --------------------------------------------------------
constexpr int kEffectCount = 17; // "なし" and the sixteen effects
struct EffectInfo {
    const char *text;
    bool size;    // a size parameter is shown
    bool colour;  // a colour is shown
    bool percent; // a transparency is shown
    int lo, hi;   // the size's range
    const char *unit;
};
const EffectInfo &EffectInfoOf(int effect);
// The effect's size as the page shows it: the mosaic block for the mosaic,
// else the record's size.
int EffectSizeOf(const IMAGEEFFECT &record);
void SetEffectSizeOf(IMAGEEFFECT &record, int value);
// A newly chosen effect: the record takes it with that effect's starting
// parameters. Choosing the effect the record has changes nothing.
void ChooseEffect(IMAGEEFFECT &record, int effect);
// "リセット": the parameters of the record's effect back to their defaults
// (effects without parameters keep theirs). False when there was nothing to
// reset.
bool ResetEffectParameters(IMAGEEFFECT &record);

// --- Pattern fade ----------------------------------------------------------
constexpr int kFadePresets = 30;
// The preset's block as its button draws it (kind, variant, direction,
// visible and transparent parts; flags 0).
FADEMASKPARAM FadePreset(int index);
// The first preset with the record's kind, variant and direction, or -1.
int MatchingFadePreset(const FADEMASKPARAM &fade);
// Takes a preset's kind, variant and direction into the block.
void ApplyFadePreset(FADEMASKPARAM &fade, int index);
// The two parts together stay below 100: the part the user did not change
// gives way. Answers whether it did.
bool KeepFadeSumBelow100(FADEMASKPARAM &fade, bool visibleChanged);

// --- Check page ------------------------------------------------------------
// The record the combined preview draws with: its key colours passed through
// the same tone and tint as the picture, so the same areas stay transparent.
void AdjustKeyColorsLikePicture(const CDIB &picture, IMAGEEFFECT &record);

// --- Level correction ------------------------------------------------------
// The turn, in degrees (-90 to 270), that makes the line from start to end
// horizontal. False when the two points coincide: such a line has no
// direction.
bool LevelingAngle(QPoint start, QPoint end, double &degrees);

} // namespace imageadjust
