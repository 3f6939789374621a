#pragma once
// QR code symbols through libqrencode: model 2 (versions 1 to 40) and Micro
// QR (M1 to M4), the four error-correction levels, and kanji mode on the code
// page 932 bytes of the text (libqrencode's kanji mode reads Shift-JIS, which
// code page 932 extends; characters outside its kanji rows go in byte mode).
// A model 2 text with a character outside JIS X 0208 (vendor characters such
// as ① or 髙) goes in UTF-8 behind its ECI designator instead, which readers
// decode exactly; Micro QR has no ECI and keeps the Shift-JIS bytes.
// Model 1 cannot be made here.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qr {

// Models as the settings store them.
enum Model : int { kModel1 = 0, kModel2 = 1, kMicro = 2 };

// Result codes of symbol making, as the QR settings page shows them.
enum Result : int {
    kOk = 0,
    kTooLong = -1,      // more data than the largest version holds
    kBadModel = -4,     // model 1, or no such model
    kBadVersion = -6,   // a version outside the model's range
    kBadParameter = -8, // an error level the model does not have, or no data
};

struct Symbol {
    int version = 0;
    int width = 0;              // modules per side, without quiet zone
    std::vector<uint8_t> dark;  // width x width, row by row, 1 dark
    bool at(int x, int y) const { return dark[size_t(y) * size_t(width) + size_t(x)] != 0; }
};

// The largest version of a model (40, or 4 for Micro QR; 0 for others).
int MaxVersion(int model);
// Modules per side of a version, without quiet zone.
int ModuleCount(int model, int version);

// Makes the smallest symbol of at least the given version that holds the
// data: text (kanji mode where it can) or, with binary, the bytes as they are.
Result Encode(std::string_view data, bool binary, int model, int level, int version, Symbol &out);

} // namespace qr
