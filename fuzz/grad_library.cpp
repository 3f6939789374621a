// The saved-gradient library on arbitrary bytes: every entry it accepts is
// written back, read again, and drawn as its preview.
#include "props_figure/GradDataMng.h"
#include "props_figure/GradPaint.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    CGradDataMng lib;
    if (lib.LoadBytes(bytes) != CGradDataMng::LoadResult::Loaded)
        return 0;
    // What was accepted survives its own round trip unchanged.
    const QByteArray written = lib.ToBytes();
    CGradDataMng again;
    if (again.LoadBytes(written) != CGradDataMng::LoadResult::Loaded || again.GetCount() != lib.GetCount() ||
        again.ToBytes() != written)
        std::abort();
    QImage image(40, 24, QImage::Format_RGB32);
    QPainter p(&image);
    for (size_t i = 0; i < lib.GetCount() && i < 8; ++i)
        grad::PaintGradient(p, image.rect(), lib.GetAt(i).Grad(), 40);
    return 0;
}
