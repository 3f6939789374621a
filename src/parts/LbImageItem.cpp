/*
 * Fills, stores and copies the shared picture holder. Each loader first gives up the item's old
 * picture and sets its kind to none, then reads into a fresh CDIB that the item receives only when
 * the read succeeded. A caller that wants to keep its old picture on failure must therefore load
 * into a new item, as CLbImageParts does. Each picture installed here starts with a use count of
 * 1, the item's own hold.
 */
#include "parts/LbImageItem.h"

#include "image/PCD.h"
#include "image/PictureFiles.h"
#include "platform/File.h"

#include <QFileInfo>

#include <memory>

VESK_IMPLEMENT_SERIAL(CLbImageItem, CObject, VERSIONABLE_SCHEMA | 10)

namespace {
enum StorageForm : int32_t { FORM_PLAIN = 0, FORM_COMPRESSED = 1, FORM_COMPRESSED_WITH_MASK = 2 };

// Gives the item the picture load makes (an ImageResult code), of the kind
// read once load has run; false, the item holding none, when it fails.
template <class Load>
bool TakePicture(CLbImageItem *item, const int &kind, Load load)
{
    // Owned here until the load is known to be good, so the early return frees it.
    auto dib = std::make_unique<CDIB>();
    if (load(*dib) != IMG_OK || dib->IsEmpty())
        return false;
    dib->m_useCount = 1;
    item->m_pDib = dib.release();
    item->m_nKind = kind;
    return true;
}
} // namespace

CLbImageItem::~CLbImageItem()
{
    m_nKind = 0;
    ReleaseDib(m_pDib);
}

void CLbImageItem::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        // A part is never stored without its picture; an empty item stores
        // an empty picture so that the reader still finds one.
        CDIB empty;
        CDIB &dib = m_pDib ? *m_pDib : empty;
        const int32_t form = ar.fileName().isEmpty() ? FORM_PLAIN : FORM_COMPRESSED_WITH_MASK;
        ar << int32_t(m_nKind) << form;
        if (form == FORM_PLAIN)
            dib.Serialize(ar);
        else
            SerializeDibCompressedWithMask(ar, dib);
        return;
    }
    ReleaseDib(m_pDib);
    // The item owns the new picture before anything is read, so if a read throws, the item's
    // destructor still frees it.
    m_pDib = new CDIB;
    m_pDib->m_useCount = 1;
    int32_t kind = 0, form = 0;
    ar >> kind >> form;
    m_nKind = kind;
    switch (form) {
    case FORM_PLAIN:
        m_pDib->Serialize(ar);
        break;
    case FORM_COMPRESSED:
        SerializeDibCompressed(ar, *m_pDib);
        break;
    case FORM_COMPRESSED_WITH_MASK:
        SerializeDibCompressedWithMask(ar, *m_pDib);
        break;
    default:
        // Nothing tells how long an unknown form is: the rest cannot be read.
        throw ArchiveException(ArchiveException::BadSchema, "unknown picture storage form");
    }
}

bool LoadImageFileIntoItem(const QString &path, CLbImageItem *item, const PhotoCdChooser &chooser,
                           int *photoCdResult)
{
    if (!item || IsSpecialFile(path))
        return false;
    ReleaseDib(item->m_pDib);
    item->m_nKind = PICTURE_SOURCE_NONE;
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == "PCD") {
        int resolution = 3, format = 11;
        if (chooser && !chooser(&resolution, &format))
            return false;
        MemBlock bits;
        const int rc = CPCD().Load(bits, path, resolution, format);
        if (photoCdResult)
            *photoCdResult = rc;
        if (rc != IMG_OK || !LoadPackedDibIntoItem(bits, item))
            return false;
        // LoadPackedDibIntoItem has just marked the picture as coming from memory, so the Photo CD
        // kind has to be set after it.
        item->m_nKind = PICTURE_SOURCE_PHOTO_CD;
        return true;
    }
    int kind = PICTURE_SOURCE_NONE;
    // The lambda writes kind while it loads; TakePicture holds it by reference and so reads the
    // final value.
    return TakePicture(item, kind, [&](CDIB &dib) { return LoadPictureFile(path, dib, kind); });
}

bool LoadPackedDibIntoItem(MemBlock &bits, CLbImageItem *item)
{
    if (!item)
        return false;
    ReleaseDib(item->m_pDib);
    item->m_nKind = PICTURE_SOURCE_NONE;
    if (!bits)
        return false;
    return TakePicture(item, PICTURE_SOURCE_MEMORY, [&](CDIB &dib) { return dib.Attach(bits); });
}

bool LoadImageIntoItem(const QImage &image, CLbImageItem *item)
{
    if (!item)
        return false;
    ReleaseDib(item->m_pDib);
    item->m_nKind = PICTURE_SOURCE_NONE;
    return TakePicture(item, PICTURE_SOURCE_MEMORY, [&](CDIB &dib) { return DibFromImage(image, dib); });
}

CLbImageItem *CloneImageItem(const CLbImageItem *item)
{
    auto *copy = new CLbImageItem;
    // A null item gives an empty holder, so the result is never null.
    if (!item)
        return copy;
    copy->m_nKind = item->m_nKind;
    if (item->m_pDib) {
        auto *dib = new CDIB;
        // When the copy fails, the clone keeps the kind but holds no picture.
        if (dib->Copy(*item->m_pDib)) {
            dib->m_useCount = 1;
            copy->m_pDib = dib;
        } else {
            delete dib;
        }
    }
    return copy;
}
