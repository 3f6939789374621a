#pragma once
// The picture holder that image parts, the page background and merge frames
// share: the picture and the kind of source it came from, with a use count
// (the holder that makes one sets it to 1, each holder that shares it adds
// 1, and releasing deletes it when the count is below 2, else subtracts 1).
// Pictures (CDIB) are shared the same way.

#include "image/DIB.h"
#include "platform/Archive.h"

#include <QString>

#include <functional>

class QImage;

class CLbImageItem : public CObject
{
    VESK_DECLARE_SERIAL(CLbImageItem)
public:
    CLbImageItem() = default;
    ~CLbImageItem() override;
    CLbImageItem(const CLbImageItem &) = delete;
    CLbImageItem &operator=(const CLbImageItem &) = delete;

    // The archive form inside its owner's record: kind, storage form (0
    // plain, 1 compressed, 2 compressed with the mask) and the picture.
    // Archives on a named file store form 2, archives on memory form 0.
    void Serialize(Archive &ar) override;

    int m_useCount = 0;
    int m_nKind = 0; // PictureSourceKind
    CDIB *m_pDib = nullptr;
};

// Use counts of shared pictures and holders: sharing adds 1; releasing
// deletes below 2, else subtracts 1, and empties the pointer.
template <class T>
void AddRefShared(T *p)
{
    if (p)
        ++p->m_useCount;
}
template <class T>
void ReleaseShared(T *&p)
{
    if (!p)
        return;
    if (p->m_useCount < 2)
        delete p;
    else
        --p->m_useCount;
    p = nullptr;
}
inline void AddRefDib(CDIB *dib)
{
    AddRefShared(dib);
}
inline void ReleaseDib(CDIB *&dib)
{
    ReleaseShared(dib);
}
inline void AddRefItem(CLbImageItem *item)
{
    AddRefShared(item);
}
inline void ReleaseItem(CLbImageItem *&item)
{
    ReleaseShared(item);
}

// Asked before a Photo CD picture is read: may change the resolution and the
// format; false cancels the load.
using PhotoCdChooser = std::function<bool(int *resolution, int *format)>;

// Loads a picture file into the item (the format from the file's content).
// On failure the item holds no picture, kind 0. For a Photo CD file that was
// read, photoCdResult receives the image result code of the read.
bool LoadImageFileIntoItem(const QString &path, CLbImageItem *item, const PhotoCdChooser &chooser = {},
                           int *photoCdResult = nullptr);
// The item takes a packed DIB (without mask) as a picture of kind 1; the
// block is taken only on success.
bool LoadPackedDibIntoItem(MemBlock &bits, CLbImageItem *item);
// The item takes a picture in memory as a picture of kind 1, with the mask
// of its pixels that are not fully opaque. On failure the item holds no
// picture, kind 0.
bool LoadImageIntoItem(const QImage &image, CLbImageItem *item);
// A new item (use count 0) with a deep copy of the picture (count 1).
CLbImageItem *CloneImageItem(const CLbImageItem *item);
