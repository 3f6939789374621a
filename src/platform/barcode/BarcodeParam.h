#pragma once
// The 736-byte parameter block of a barcode drawing: the parts fill a zeroed
// block and hand it to DrawBarcode. Kept as its bytes at the fixed offsets
// callers have always used, with typed accessors.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

struct BARCODEPARAM {
    static constexpr size_t kSize = 736;
    static constexpr size_t kDataBytes = 129;  // with its terminator
    static constexpr size_t kFaceBytes = 32;   // with its terminator
    static constexpr int kSpecialSlots = 128;

    std::array<uint8_t, kSize> bytes{};

    int32_t type() const { return GetI32(0); }
    void setType(int32_t v) { SetI32(0, v); }
    // The data up to its terminator (at most 128 bytes).
    std::string data() const { return Text(4, kDataBytes); }
    // Stores at most 128 bytes, cut without splitting a double-byte character.
    void setData(std::string_view cp932) { SetText(4, kDataBytes, cp932); }
    double barHeightCm() const { return GetF64(136); }
    void setBarHeightCm(double v) { SetF64(136, v); }
    double narrowMm() const { return GetF64(144); }
    void setNarrowMm(double v) { SetF64(144, v); }
    int32_t checkDigit() const { return GetI32(152); }
    void setCheckDigit(int32_t v) { SetI32(152, v); }
    int32_t margins() const { return GetI32(156); }
    void setMargins(int32_t v) { SetI32(156, v); }
    int32_t textLine() const { return GetI32(160); }
    void setTextLine(int32_t v) { SetI32(160, v); }
    double ratio() const { return GetF64(168); }
    void setRatio(double v) { SetF64(168, v); }
    // Tenths of a point.
    int32_t fontSize() const { return GetI32(176); }
    void setFontSize(int32_t v) { SetI32(176, v); }
    std::string fontFace() const { return Text(180, kFaceBytes); }
    void setFontFace(std::string_view cp932) { SetText(180, kFaceBytes, cp932); }
    int32_t specialCount() const { return GetI32(212); }
    void setSpecialCount(int32_t v) { SetI32(212, v); }
    int32_t special(int i) const { return i >= 0 && i < kSpecialSlots ? GetI32(216 + 4 * size_t(i)) : 0; }
    void setSpecial(int i, int32_t v)
    {
        if (i >= 0 && i < kSpecialSlots)
            SetI32(216 + 4 * size_t(i), v);
    }
    int32_t bearer() const { return GetI32(728); }
    void setBearer(int32_t v) { SetI32(728, v); }

private:
    int32_t GetI32(size_t at) const
    {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | bytes[at + size_t(i)];
        return int32_t(v);
    }
    void SetI32(size_t at, int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
    }
    double GetF64(size_t at) const
    {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = v << 8 | bytes[at + size_t(i)];
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }
    void SetF64(size_t at, double d)
    {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        for (int i = 0; i < 8; ++i)
            bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
    std::string Text(size_t at, size_t field) const
    {
        size_t n = 0;
        while (n + 1 < field && bytes[at + n])
            ++n;
        return std::string(reinterpret_cast<const char *>(bytes.data() + at), n);
    }
    void SetText(size_t at, size_t field, std::string_view s);
};
static_assert(sizeof(BARCODEPARAM) == BARCODEPARAM::kSize);
