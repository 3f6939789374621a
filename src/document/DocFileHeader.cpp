/*
 * Identifies a file by its first 68 bytes and, for documents and layouts, goes on to load the
 * picture stored right after them. The path overloads open the file and hand it to the device
 * overloads, which read forward from the current position, so the header has to be read before the
 * thumbnail.
 */
#include "document/DocFileHeader.h"

#include "document/VeskDoc.h"
#include "image/DIB.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <QFile>

#include <cstring>

const char *DocFileSignature(int mode)
{
    switch (mode) {
    case DOCMODE_LAYOUT:
        return "Vesk\x83\x8c\x83\x43\x83\x41\x83\x45\x83\x67 for Windows"; // Veskレイアウト for Windows
    case DOCMODE_DATA:
        return "Vesk\x94\xc4\x97\x70\x83\x66\x81\x5b\x83\x5e for Windows"; // Vesk汎用データ for Windows
    default:
        return "Vesk for Windows";
    }
}

bool ReadDocFileHeader(QIODevice &device, DocFileHeader &header)
{
    char head[68];
    if (device.read(head, sizeof head) != qint64(sizeof head))
        return false;
    // A signature that fills all 64 bytes has no terminator, so the length is bounded.
    header.signature.assign(head, strnlen(head, 64));
    // Little-endian whatever the host: bytes 00 0F 00 00 give 0xF00, or 3840. The uint8_t casts
    // keep bytes of 0x80 and up from sign-extending.
    header.version = uint32_t(uint8_t(head[64])) | uint32_t(uint8_t(head[65])) << 8 |
                     uint32_t(uint8_t(head[66])) << 16 | uint32_t(uint8_t(head[67])) << 24;
    return true;
}

bool ReadDocFileHeader(const QString &path, DocFileHeader &header)
{
    QFile file(path);
    return OpenForReading(file) && ReadDocFileHeader(file, header);
}

bool HasDocFileSignature(const QString &path, int mode)
{
    DocFileHeader h;
    return ReadDocFileHeader(path, h) && h.signature == DocFileSignature(mode) && h.version <= CVeskDoc::kFileVersion;
}

std::unique_ptr<CDIB> ReadDocFileThumbnail(const QString &path)
{
    QFile file(path);
    if (!OpenForReading(file))
        return nullptr;
    return ReadDocFileThumbnail(file);
}

std::unique_ptr<CDIB> ReadDocFileThumbnail(QIODevice &device)
{
    DocFileHeader h;
    if (!ReadDocFileHeader(device, h))
        return nullptr;
    if (h.signature != DocFileSignature(DOCMODE_DOCUMENT) && h.signature != DocFileSignature(DOCMODE_LAYOUT))
        return nullptr;
    if (h.version < 0x400 || h.version > CVeskDoc::kFileVersion)
        return nullptr;
    try {
        // Carries the file's version to the loading code through the archive; declared before the
        // archive so that it outlives it.
        ArchiveDocument scope;
        scope.fileVersion = h.version;
        Archive ar(&device, Archive::Load);
        ar.m_pDocument = &scope;
        uint32_t kind = 0;
        ar >> kind;
        // The picture follows in the form its kind names: 1 is read by CDIB itself, 2 is the
        // compressed form.
        if (kind != 1 && kind != 2)
            return nullptr;
        auto dib = std::make_unique<CDIB>();
        if (kind == 1)
            dib->Serialize(ar);
        else if (!SerializeDibCompressed(ar, *dib))
            return nullptr;
        if (dib->IsEmpty())
            return nullptr;
        return dib;
    } catch (const std::exception &) {
        return nullptr;
    }
}
