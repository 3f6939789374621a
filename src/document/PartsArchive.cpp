/*
 * Writes parts to a byte stream and reads them back, as a clipboard block or as a parts file that
 * carries a box and a thumbnail in front of the parts. Both start with a header string and a
 * version, and the readers take the fields in the order the writers put them, so the two sides
 * must change together. The version is checked first and then lent to the document while the parts
 * are read. Parts that were read sit in an owning list, so an exception on the way frees them.
 */
#include "document/PartsArchive.h"

#include "image/DIB.h"
#include "parts/LbParts.h"
#include "foundation/Geometry.h"
#include "platform/MulDiv.h"

#include <QBuffer>
#include <cmath>

namespace {

// The oldest generation whose parts this program reads, and the first of the
// later generations (the ones between were never written).
constexpr uint32_t kOldestVersion = 0x300;
constexpr uint32_t kFirstNewVersion = 0x400;
constexpr uint32_t kCurrentVersion = 0xF00;
// The limit given to ReadString for a header, which is read before anything shows that the data is
// ours.
constexpr size_t kMaxHeaderBytes = 64;

// Gives the document the version of the data being read and its own back
// afterwards: every part reader asks the document which layout to expect.
class VersionScope
{
public:
    // A null document is accepted and makes the scope do nothing; the readers then point the
    // archive at a scratch document that holds the version.
    VersionScope(ArchiveDocument *document, uint32_t version) : m_document(document)
    {
        if (m_document) {
            m_kept = m_document->fileVersion;
            m_document->fileVersion = version;
        }
    }
    ~VersionScope()
    {
        if (m_document)
            m_document->fileVersion = m_kept;
    }
    VersionScope(const VersionScope &) = delete;
    VersionScope &operator=(const VersionScope &) = delete;

private:
    ArchiveDocument *m_document;
    uint32_t m_kept = 0;
};

void ReadParts(Archive &ar, PartsArchive::PartList &into)
{
    // The list reader keeps what it read before a failure in the list, so
    // the list's owner frees it.
    ReadPartList(ar, into.parts);
    // The count is checked after the list is read, so the excess parts already exist; they are in
    // the caller's PartList, which deletes them as the exception passes.
    if (into.parts.size() > PartsArchive::kMaxParts)
        throw ArchiveException(ArchiveException::BadCount, "too many parts");
}

uint32_t ReadVersion(Archive &ar)
{
    uint32_t version = 0;
    ar >> version;
    // Both readers call this before they make a VersionScope, so an unknown version throws while
    // the document still has its own.
    if (!PartsArchive::IsKnownVersion(version))
        throw ArchiveException(ArchiveException::BadSchema, "parts of an unknown version " + std::to_string(version));
    return version;
}

} // namespace

const char *const PartsArchive::kMimeType = "application/x-vesk12parts";
const std::string PartsArchive::kClipboardHeader = "Vesk12Parts";
// "Vesk 部品データ"
const std::string PartsArchive::kFileHeader = "Vesk \x95\x94\x95\x69\x83\x66\x81\x5B\x83\x5E";

PartsArchive::PartList::~PartList()
{
    for (CLbParts *p : parts)
        delete p;
}

PartsArchive::PartList &PartsArchive::PartList::operator=(PartList &&other) noexcept
{
    if (this != &other) {
        // The parts held so far are deleted before the other list's are taken. Without the self
        // check, a list assigned to itself would keep pointers to deleted parts.
        for (CLbParts *p : parts)
            delete p;
        parts = other.Take();
    }
    return *this;
}

std::list<CLbParts *> PartsArchive::PartList::Take()
{
    std::list<CLbParts *> out;
    // The swap empties the member, so the destructor has nothing left to delete and the caller
    // becomes the owner.
    out.swap(parts);
    return out;
}

// These are defaulted here because the header only declares CDIB, and destroying the unique_ptr to
// it needs the complete class.
PartsArchive::FileContents::FileContents() = default;
PartsArchive::FileContents::FileContents(FileContents &&) noexcept = default;
PartsArchive::FileContents &PartsArchive::FileContents::operator=(FileContents &&) noexcept = default;
PartsArchive::FileContents::~FileContents() = default;

bool PartsArchive::IsKnownVersion(uint32_t version)
{
    // 0x300 passes, and so does 0x400 to 0xF00 with both ends included; 0x350 does not.
    return version == kOldestVersion || (version >= kFirstNewVersion && version <= kCurrentVersion);
}

QByteArray PartsArchive::WriteClipboardBlock(const std::vector<CLbParts *> &frontToBack)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    {
        Archive ar(&buf, Archive::Store);
        ar << kClipboardHeader;
        ar << kCurrentVersion;
        ar.WriteObjectList(frontToBack);
        ar.Flush();
    }
    return bytes;
}

PartsArchive::PartList PartsArchive::ReadClipboardBlock(const QByteArray &block, ArchiveDocument *document)
{
    QByteArray copy = block;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    Archive ar(&buf, Archive::Load);
    ar.m_pDocument = document;
    std::string header;
    ar.ReadString(header, kMaxHeaderBytes);
    if (header != kClipboardHeader)
        throw ArchiveException(ArchiveException::BadClass, "not a parts block of this program");
    // The parts were written by this program in the layout of the block's
    // version, whatever file the receiving document came from.
    const uint32_t version = ReadVersion(ar);
    ArchiveDocument scratch{version};
    VersionScope scope(document, version);
    if (!document)
        ar.m_pDocument = &scratch;
    PartList list;
    ReadParts(ar, list);
    return list;
}

void PartsArchive::WriteFile(QIODevice &device, ArchiveDocument *document, const IntRect &box, CDIB &thumbnail,
                             const std::vector<CLbParts *> &backToFront)
{
    Archive ar(&device, Archive::Store);
    ar.m_pDocument = document;
    ar << kFileHeader;
    ar << kCurrentVersion;
    ar << int32_t(box.left) << int32_t(box.top) << int32_t(box.right) << int32_t(box.bottom);
    thumbnail.Serialize(ar);
    ar.WriteObjectList(backToFront);
    ar.Flush();
}

PartsArchive::FileContents PartsArchive::ReadFile(QIODevice &device, ArchiveDocument *document)
{
    return ReadFileUpTo(device, document, true);
}

std::unique_ptr<CDIB> PartsArchive::ReadFileThumbnail(QIODevice &device)
{
    // The version and the box come before the picture in the stream, so they are read too; the
    // read stops short of the parts.
    return ReadFileUpTo(device, nullptr, false).thumbnail;
}

PartsArchive::FileContents PartsArchive::ReadFileUpTo(QIODevice &device, ArchiveDocument *document, bool withParts)
{
    FileContents out;
    Archive ar(&device, Archive::Load);
    ar.m_pDocument = document;
    std::string header;
    ar.ReadString(header, kMaxHeaderBytes);
    // Returning before the version is read leaves it at 0, which no accepted file can have, so a
    // caller can tell a foreign file from one without parts.
    if (header != kFileHeader)
        return out;
    out.version = ReadVersion(ar);
    ArchiveDocument scratch{out.version};
    VersionScope scope(document, out.version);
    if (!document)
        ar.m_pDocument = &scratch;
    int32_t box[4] = {};
    for (int32_t &v : box)
        ar >> v;
    out.box = {box[0], box[1], box[2], box[3]};
    out.thumbnail = std::make_unique<CDIB>();
    out.thumbnail->Serialize(ar);
    if (withParts)
        ReadParts(ar, out.parts);
    return out;
}

IntSize PartsArchive::ThumbnailSize(int w, int h)
{
    // A box of 50 x 100 gives 64 x 128 and one of 100 x 50 gives 128 x 64; a square takes the
    // second branch and gives 128 x 128.
    if (w < h)
        return {MulDiv(w, kThumbnailSide, h), kThumbnailSide};
    return {kThumbnailSide, MulDiv(h, kThumbnailSide, w)};
}

IntRect PartsArchive::BoundsOf(const std::vector<CLbParts *> &parts)
{
    // Truncating each part's rectangle before the union comes to the same
    // as truncating the union: truncation keeps the order of values.
    std::vector<CPointD> corners;
    corners.reserve(parts.size() * 4);
    for (CLbParts *p : parts) {
        CPointD poly[4];
        p->GetBoundPolygon(poly, 0);
        corners.insert(corners.end(), poly, poly + 4);
    }
    if (corners.empty())
        return {};
    CRectD r;
    GetBoundingRectD(int(corners.size()), corners.data(), r);
    // trunc goes towards zero, so a left edge of -3.7 becomes -3 and a right edge of 8.9 becomes
    // 8.
    return {int(std::trunc(r.left)), int(std::trunc(r.top)), int(std::trunc(r.right)), int(std::trunc(r.bottom))};
}
