#pragma once
// The seal part: a name set inside a round or square frame in the seal's
// colour, like a carved hanko, upright or turned with its rectangle. The
// text, font, style, frame options and the place of every character live in
// one fixed-size record that documents store raw; the typesetting
// (StampLayout.h) fills in the character places.

#include "parts/LbRectParts.h"
#include "parts/StockParamParts.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The seal record, kept as its stored bytes with typed accessors.
class StampRecord
{
public:
    static constexpr size_t kSize = 8512;
    static constexpr size_t kTextField = 257; // bytes, terminator included
    static constexpr size_t kMaxText = kTextField - 1;
    static constexpr size_t kFaceField = 32;
    static constexpr int kMaxChars = 256;
    static constexpr int kMinFontSize = 10;
    static constexpr int kMaxFontSize = 9990;

    enum : uint16_t { STYLE_BOLD = 0x0001, STYLE_ITALIC = 0x0002, STYLE_TRANSPARENT = 0x0008 };

    StampRecord() { bytes.fill(0); }
    // The record the seal sheet starts from: "印鑑" in the default face at
    // 14 points, red, vertical, round.
    static StampRecord Default();

    // The text up to its terminator, never longer than kMaxText bytes.
    std::string Text() const;
    // Stores the text cut to kMaxText bytes on a character boundary, with
    // its length; never writes past the text field.
    void SetText(std::string_view cp932);
    uint16_t TextLength() const { return U16(0); }
    std::string FaceName() const;
    // Stores the face cut to 31 bytes on a character boundary.
    void SetFaceName(std::string_view cp932);
    int FontSize() const { return U16(292); }
    void SetFontSize(int tenthsOfPoint) { SetU16(292, uint16_t(tenthsOfPoint)); }
    COLORREF Color() const { return U32(296); }
    void SetColor(COLORREF c) { SetU32(296, c); }
    uint16_t Style() const { return U16(300); }
    void SetStyle(uint16_t s) { SetU16(300, s); }
    bool Vertical() const { return U16(302) == 0; }
    void SetVertical(bool v) { SetU16(302, v ? 0 : 1); }
    bool Square() const { return U16(304) != 0; }
    void SetSquare(bool s) { SetU16(304, s ? 1 : 0); }
    bool ThickFrame() const { return U32(308) != 0; }
    void SetThickFrame(bool t) { SetU32(308, t ? 1 : 0); }
    bool Inverted() const { return U32(312) != 0; }
    void SetInverted(bool i) { SetU32(312, i ? 1 : 0); }
    CRectD CharRect(int i) const;
    void SetCharRect(int i, const CRectD &r);

    std::array<uint8_t, kSize> bytes;

private:
    uint16_t U16(size_t off) const { return uint16_t(bytes[off] | (bytes[off + 1] << 8)); }
    uint32_t U32(size_t off) const
    {
        return uint32_t(bytes[off]) | (uint32_t(bytes[off + 1]) << 8) | (uint32_t(bytes[off + 2]) << 16) |
               (uint32_t(bytes[off + 3]) << 24);
    }
    void SetU16(size_t off, uint16_t v)
    {
        bytes[off] = uint8_t(v);
        bytes[off + 1] = uint8_t(v >> 8);
    }
    void SetU32(size_t off, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[off + size_t(i)] = uint8_t(v >> (8 * i));
    }
};

// Property codes of seals.
constexpr unsigned kPropStampFace = 1;

class CLbStampParts : public CLbRectParts
{
    VESK_DECLARE_SERIAL(CLbStampParts)
public:
    // SetStampProperty ids.
    enum : int { STAMP_FACE = 1, STAMP_SIZE = 2, STAMP_STYLE = 3, STAMP_COLOR = 4 };

    CLbStampParts();
    CLbStampParts(const CLbStampParts &other);
    ~CLbStampParts() override;

    void Serialize(Archive &ar) override;
    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void Rotate(double degrees, const CPointD *pivot) override;
    void MakeSquare() override;
    void FitToContent(double *maxSize, Dc *dc) override;
    void Flip(CLbEventDefine *host, int horizontal) override;
    void DragHandleContent(CLbEventDefine *host, int keyFlags, int &handle, CPointD &offset, int w1, int w2, int a,
                           int b) override;
    CPointD *GetBoundPolygon(CPointD out[4], double margin) override;
    CLbParts *Clone(int extra = 0) override;
    bool GetProperty(unsigned id, void *out, int *extra) override;
    bool SetProperty(unsigned id, const void *in, int *extra) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;
    // Face (value: const char * face name), size (const uint16_t *), style
    // (const int[2] bold and italic with a mask of two ints) and colour
    // (const COLORREF *). False for other ids.
    virtual bool SetStampProperty(Dc *dc, int id, const void *value, const int *mask);

    StampRecord &Record() { return m_record; }
    const StampRecord &Record() const { return m_record; }
    CPointD &NaturalSize() { return m_natural; }
    const CPointD &NaturalSize() const { return m_natural; }
    int DragModifier() const { return m_nDragKeys; }
    // The bounding box of the points.
    CRectD Box() const { return PointsBox(); }
    // The second point becomes the first plus size.
    void SetSizeFromFirstPoint(const CPointD &size);

private:
    CPointD m_natural;
    StampRecord m_record;
    int m_nDragKeys = 0;
};

// Render-cache key of seals: the natural size and the whole record.
class CStockParamStampParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    CPointD natural;
    std::array<uint8_t, StampRecord::kSize> record{};
};
