#pragma once
// The encoders of the linear symbologies and of the postal customer barcode:
// data in, bar pattern out, no drawing. Everything here takes untrusted data
// (merged cells, document text) and refuses what it cannot encode with a
// result code instead of drawing something a scanner would misread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace barcode {

// The symbologies, numbered as documents and the parameter block store them.
enum Type : int32_t {
    kJan8 = 0,
    kJan13 = 1,
    kCode39 = 2,
    kCode128 = 3,
    kUpcA = 4,
    kUpcE = 5,
    kNw7 = 6,
    kItf = 7,
    kCustomer = 8,
};

// Results of encoding and drawing; 0 is success.
enum Result : int {
    kOk = 0,
    kBadType = -1,       // not a symbology we know
    kBadData = -2,       // a character the symbology cannot hold, or an empty text
    kBadLength = -3,     // a length the symbology does not allow
    kBadSpecial = -4,    // CODE128 special codes that do not match the data or the table
    kBadSize = -5,       // bar height, module width, ratio or font size out of range
    kNoDevice = -6,      // no device context
};

// The byte that stands for the next special code in CODE128 data.
constexpr unsigned char kSpecialMarker = 0xDB;
// Most special codes one CODE128 symbol can carry (the parameter block's table).
constexpr int kMaxSpecialCodes = 128;

// One element width of a linear pattern: 1 to 4 modules, or the wide element
// of the two-width symbologies (CODE39, NW-7, ITF), whose narrow element is 1.
constexpr uint8_t kWide = 0xFF;

// A human-readable character of JAN and UPC, placed under or beside the bars
// (the other symbologies centre one text under the bars).
struct PlacedChar {
    char c;
    double centre; // modules from the first bar (when side is 0)
    int side = 0;  // -1 left of the bars, 1 right of them, 0 under them
};

struct LinearPattern {
    // Alternating bar and space widths, starting with a bar.
    std::vector<uint8_t> widths;
    // Per element: a guard bar that reaches into the text line (JAN, UPC).
    std::vector<bool> guard;
    // The text line: either placed characters (JAN, UPC) or one text centred
    // under the bars.
    std::vector<PlacedChar> placed;
    std::string text;
    // The data as a scanner reads it back (with check characters where the
    // symbology transmits them), for tests and tools.
    std::string decoded;
};

// Encodes data (code page 932 bytes) as the given linear type (0 to 7). With
// check on, the check character is added (CODE39 mod 43, CODE128 mod 103,
// ITF and the JAN/UPC family mod 10); JAN and UPC with check off take the
// last digit of the data as their check digit. In CODE128 data every 0xDB
// byte takes the next of specialCount special codes (64..95 the control
// characters NUL..US, 95 DEL in code set B; -1..-4 FNC1..FNC4).
Result EncodeLinear(int type, std::string_view data, bool check, const int32_t *special, int specialCount,
                    LinearPattern &out);

// CODE128 symbol count as encoded: one per data byte, one per change of code
// set, one for the check character when on (start and stop not counted).
// Negative (a Result) when the data cannot be encoded.
int Code128SymbolCount(std::string_view data, bool check, const int32_t *special, int specialCount);

// Bars of the postal customer barcode, start to stop: 1 long, 2 upper half
// (ascender), 3 lower half (descender), 4 timing bar.
using CustomerBars = std::array<uint8_t, 67>;

// Encodes the postcode and address display number (digits, capitals A to Z
// and '-'; lower case counts as upper) into the 67 bars: start, 20 data
// characters (letters take a control character and a digit; the rest is
// filled with control character 4; what goes past 20 is cut), check, stop.
Result EncodeCustomer(std::string_view data, CustomerBars &out);

} // namespace barcode
