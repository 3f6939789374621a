#pragma once
// What every gradient editor offers beside its stop editor: the 16 shape
// presets of the grid, the 128 colour samples of the strip, the sample list
// built from them for the gradient being edited, and the rules by which a
// page finds the preset and the sample that match its gradient. Plain data
// and functions; the widgets are in GradPresetGrid.h.

#include "foundation/AttributeRecords.h"

#include <array>
#include <vector>

namespace grad {

// A gradient shape: type, angle, offsets and the five extra words (flags,
// zoom, type parameter, two reserved) in their stored order.
struct ShapePreset {
    int16_t type;
    int16_t angle;
    int16_t x;
    int16_t y;
    uint16_t words[5];
};
constexpr int kPresetCount = 16;
const std::array<ShapePreset, kPresetCount> &ShapePresets();

// A colour sequence of 2 to 8 colours (COLORREF).
struct ColourSample {
    int count;
    COLORREF colours[kGradMaxStops];
};
constexpr int kSampleCount = 128;
const std::array<ColourSample, kSampleCount> &ColourSamples();

// The extra words of a gradient, index 0..4.
std::array<uint16_t, 5> ExtraWords(const GRADPARAM &g);
void SetExtraWords(GRADPARAM &g, const std::array<uint16_t, 5> &w);

// Gives g the preset's shape; its stops stay.
void ApplyPreset(GRADPARAM &g, const ShapePreset &p);
// The first preset of the same type and the same extra words (angle and
// offsets are not compared); -1 when none.
int MatchPreset(const GRADPARAM &g);

// One gradient per sample: g with the sample's colours spread evenly
// (positions k * 100 / (n - 1) truncated, the last at 100).
std::vector<GRADPARAM> BuildSampleList(const GRADPARAM &g);
// The first sample with as many stops as g in which every stop of g occurs
// (same position and colour, anywhere); -1 when none.
int MatchSample(const std::vector<GRADPARAM> &samples, const GRADPARAM &g);
// The strip shows eight samples, four per scroll step.
int SampleScrollMax(int sampleCount);
// The scroll position that shows sample `index`, not beyond the end.
int SampleScrollFor(int index, int sampleCount);

// Whether the stops may be stored: 2 to 8 of them, every position used from
// 0 to 100. Gradients that fail this are refused, never clamped: a stop
// table past its bounds would be read out of the record's arrays.
bool StopsValid(const GRADPARAM &g);

// Colour of the gradient's stops at a position from 0 to 100, each channel
// interpolated between the nearest stops below and above and truncated.
COLORREF ColourAt(const GRADPARAM &g, int position);

} // namespace grad
