// The first page of a PDF file drawn through poppler, as a module of its own
// that the program loads the first time it reads a PDF picture (see
// RenderPdfFirstPageData). Linked into the program, poppler and the
// libraries it brings (NSS, lcms, OpenJPEG, ...) were loaded and relocated
// at every start, a good part of the time the program takes to start,
// for pictures most sessions never read.
//
// The caller has checked that the bytes are a PDF file and that the limits
// are positive; the results are PictureReadResult's numbers.
#include "platform/MemBlock.h"
#include "platform/imageio/PictureFile.h"

#include <QByteArray>
#include <QImage>
#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" __attribute__((visibility("default"))) int vesk_render_pdf_first_page(const QByteArray *data,
                                                                                  int maxWidth, int maxHeight,
                                                                                  QImage *out)
{
    *out = QImage();
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(*data);
    if (!doc || doc->isLocked() || doc->numPages() < 1)
        return PICTURE_DAMAGED;
    std::unique_ptr<Poppler::Page> page = doc->page(0);
    if (!page)
        return PICTURE_DAMAGED;
    // Page size in points (1/72 inch); drawn at 144 dots per inch.
    const QSizeF points = page->pageSizeF();
    const double w = points.width() * 2, h = points.height() * 2;
    if (!(w >= 1 && h >= 1) || !std::isfinite(w) || !std::isfinite(h))
        return PICTURE_DAMAGED;
    const double f = std::min({maxWidth / w, maxHeight / h, 1.0});
    if (int64_t(w * f) * int64_t(h * f) > kMaxPicturePixels)
        return PICTURE_NO_MEMORY;
    doc->setPaperColor(Qt::white);
    doc->setRenderHint(Poppler::Document::Antialiasing, true);
    doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    QImage image = page->renderToImage(144 * f, 144 * f);
    if (image.isNull())
        return PICTURE_DAMAGED;
    // The page is the picture: nothing of it is transparent.
    *out = image.convertToFormat(QImage::Format_RGB32);
    return out->isNull() ? PICTURE_NO_MEMORY : PICTURE_OK;
}
