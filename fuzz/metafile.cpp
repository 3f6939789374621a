// The metafile holder, player and break-up on arbitrary bytes: read as a
// 16-bit metafile (placeable or plain) and as an enhanced metafile, played
// on a raster and a recording device, and broken up into parts of a page.
#include "image/WMF.h"
#include "parts/LbPage.h"
#include "parts/LbWmfParts.h"
#include "platform/DcRaster.h"
#include "platform/DcRecording.h"

#include <cstdint>
#include <span>

namespace {

void Play(const CWMF &wmf)
{
    RasterDc raster(48, 48);
    wmf.Play(raster, {0, 0, 48, 48});
    RecordingDc rec(500, 500);
    rec.SetMapMode(MM_ANISOTROPIC);
    rec.SetWindowExt(1000, 1000);
    rec.SetViewportExt(500, 500);
    wmf.Play(rec, {-100, -100, 900, 700});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    CWMF emf;
    if (emf.LoadEnhancedBytes(bytes) == CWMF::kOk)
        Play(emf);

    CLbWmfParts part(CRectD(0, 0, 300, 200));
    if (part.EnsureMetafile().LoadWindowsBytes(bytes) == CWMF::kOk) {
        Play(*part.GetMetafile());
        part.SetAngle(30);
        CLbPage page;
        part.ConvertToParts(&page);
        Play(*part.GetMetafile());
    }
    return 0;
}
