#pragma once
// The metafile holder: a vector picture (a 16-bit metafile, with its
// placeable header taken off, or an enhanced metafile) kept as its file
// bytes, with its frame and resolution. Metafile parts and the picture
// loaders hold, play, store and rasterise pictures through it.

#include "image/PictureVersion.h"
#include "platform/Archive.h"
#include "platform/DcTypes.h"
#include "platform/MemBlock.h"

#include <QString>

#include <cstdint>
#include <span>

class Dc;

class CWMF : public CObject
{
    VESK_DECLARE_SERIAL(CWMF)
public:
    // Result codes of the loaders (shared by the image loaders).
    enum : int { kOk = 0, kNoMemory = 1, kNotMetafile = 3, kCannotRead = 4 };
    // Units per inch given to enhanced metafiles loaded now: their frame is
    // in 0.01 mm, 2,540 to the inch. Documents stored earlier carry 2,560
    // and keep it, so the pictures in them keep the size they always had.
    static constexpr uint16_t kEnhancedUnitsPerInch = 2540;
    // The largest metafile accepted from a file.
    static constexpr uint32_t kMaxBytes = 256u << 20;

    CWMF();
    ~CWMF() override;
    CWMF(const CWMF &) = delete;
    CWMF &operator=(const CWMF &) = delete;

    void Empty();
    // Reads a .wmf or .emf file (chosen by the last four characters of the
    // name); on failure the holder is empty with a 10-inch default frame.
    int LoadFile(const QString &path);
    // The same from bytes in memory (a file's contents, the clipboard).
    int LoadEnhancedBytes(std::span<const uint8_t> bytes);
    int LoadWindowsBytes(std::span<const uint8_t> bytes);
    bool Copy(const CWMF &other);
    // Draws the picture into rect (logical units of dc).
    void Play(Dc &dc, const IntRect &rect) const;
    // A packed 24-bit device-independent bitmap of the picture at the given
    // resolution: kOk, kNoMemory or kNotMetafile.
    int RenderToDib(int dpiX, int dpiY, MemBlock &bits) const;
    void Serialize(Archive &ar) override;

    bool IsEnhanced() const { return m_isEnhanced != 0; }
    const IntRect &Bounds() const { return m_bounds; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint16_t UnitsPerInch() const { return m_unitsPerInch; }
    uint32_t Size() const { return m_size; }
    const MemBlock &Bits() const { return m_bits; }
    // Writable bytes: the picture counts as changed.
    MemBlock &Bits()
    {
        m_version = NewPictureVersion();
        return m_bits;
    }
    // Changes with every change of the picture (NewPictureVersion).
    uint64_t GetVersion() const { return m_version; }
    // Sets every field; the holder takes the block (size = its size).
    void Set(int enhanced, const IntRect &bounds, int width, int height, uint16_t unitsPerInch, MemBlock bits);

private:
    int LoadBytes(std::span<const uint8_t> bytes, bool enhanced);
    int ReadWmf(std::span<const uint8_t> file);
    int ReadEmf(std::span<const uint8_t> file);
    void DefaultFrame();

    int32_t m_isEnhanced = 0;
    IntRect m_bounds;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint16_t m_unitsPerInch = 100;
    uint32_t m_size = 0;
    MemBlock m_bits;
    uint64_t m_version = NewPictureVersion();
};
