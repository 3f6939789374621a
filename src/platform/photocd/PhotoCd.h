#pragma once
// Our own reader of Photo CD image packs (.PCD). A pack holds one photo at
// several sizes in Kodak's YCC colour space: the three base sizes stored
// plainly (Base/16 192 x 128, Base/4 384 x 256, Base 768 x 512, luma per
// pixel and the two chroma planes per 2 x 2 pixels) and, in most packs,
// Huffman-coded refinements for the larger sizes. This reader decodes the
// three base sizes and 1536 x 1024 (4Base): Base enlarged by interpolation,
// with the luma differences of the pack's 4Base layer added.
//
// The 4Base layer starts at sector 388 with its code table: a byte holding
// the number of codes less one, then four bytes a code (its length in bits
// less one, the code's bits from the top of a 16-bit big-endian word, the
// difference it stands for as a signed byte). The coded lines follow, each
// introduced by the 24 bits 0xFFFFFE and a 16-bit word (plane in the top two
// bits, 0 for luma; line number in the next 13; one bit unused), then one
// code a pixel, the bits read from the top of each byte.
//
// The calls follow the steps of a load (open, ask the sizes present, choose
// size and colours, decode, close) and answer the numbers its callers map to
// their own results. Packs are untrusted: every plane is checked against
// what the file holds before it is read, and nothing is allocated beyond the
// size of the chosen plane.

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class QIODevice;

namespace photocd {

// Results.
constexpr int PCD_OK = 0;
constexpr int PCD_NOT_IMAGE_PACK = 12;  // not a Photo CD image pack
constexpr int PCD_DAMAGED = 3000;       // the pack's header is inconsistent
constexpr int PCD_NO_RESOLUTION = 3001; // the pack lacks the size asked for
constexpr int PCD_READ_ERROR = 3002;    // cannot open, or the data end too early
constexpr int PCD_NO_MEMORY = 3003;
constexpr int PCD_BAD_ARGUMENT = 3004; // a size or format code that does not exist
constexpr int PCD_DAMAGED_DATA = 3005; // a finer layer's coded data make no sense

// Size codes (the bit 1 << code in the mask of sizes present).
constexpr int PCD_BASE16 = 1; // 192 x 128
constexpr int PCD_BASE4 = 2;  // 384 x 256
constexpr int PCD_BASE = 3;   // 768 x 512
constexpr int PCD_4BASE = 4;  // 1536 x 1024
// Colour formats.
constexpr int PCD_FORMAT_GREY = 10;
constexpr int PCD_FORMAT_RGB = 11;
constexpr int PCD_FORMAT_PALETTE = 13; // 256 colours

// Where the pack keeps things (bytes from the start of the file).
constexpr qint64 kSectorSize = 2048;
constexpr qint64 kSignatureOffset = 0x800; // "PCD_IPI"
constexpr qint64 kAttributesOffset = 0xE02; // rotation (bits 0-1), largest size (bits 2-3)
constexpr qint64 kBase16Offset = 4 * kSectorSize;
constexpr qint64 kBase4Offset = 23 * kSectorSize;
constexpr qint64 kBaseOffset = 96 * kSectorSize;
constexpr qint64 kFourBaseLayerOffset = 388 * kSectorSize; // code table, then coded lines
constexpr uint32_t kLayerSync = 0xFFFFFE;                    // 24 bits before each coded line

// Width and height (landscape, before the pack's rotation) of a size code;
// 0 x 0 for others.
QSize PlaneSize(int resolution);
// Bytes a stored base plane of that size takes (1.5 per pixel).
qint64 PlaneBytes(int resolution);

class PhotoCdImage
{
public:
    PhotoCdImage();
    ~PhotoCdImage();
    PhotoCdImage(const PhotoCdImage &) = delete;
    PhotoCdImage &operator=(const PhotoCdImage &) = delete;

    // Opens a pack from a file, or from bytes held in memory.
    int Open(const QString &path);
    int OpenData(const QByteArray &data);
    void Close();

    // Bit r set for every size code r the pack holds.
    int Resolutions(unsigned &mask) const;
    int SetResolution(int resolution);
    int SetFormat(int format);
    // The picture at the chosen size and format, turned upright as the pack
    // says: RGB888, Grayscale8 or Indexed8 (256 colours).
    int Decode(QImage &out);

    // Quarter turns anticlockwise that make the photo upright (0 to 3).
    int Rotation() const { return m_rotation; }

private:
    struct Planes;
    int readHeader();
    int readPlane(int resolution, Planes &planes);
    int readFourBase(Planes &planes);
    int toImage(const Planes &planes, QImage &out) const;

    std::unique_ptr<QIODevice> m_device;
    qint64 m_size = 0;
    int m_rotation = 0;
    int m_largest = 0; // 0 Base, 1 4Base, 2 16Base
    int m_resolution = PCD_BASE4;
    int m_format = PCD_FORMAT_PALETTE;
};

// The YCC colour of one pixel as RGB (luma and the two chroma bytes as
// stored).
QRgb YccToRgb(int luma, int chroma1, int chroma2);
int YccToGrey(int luma);

} // namespace photocd
