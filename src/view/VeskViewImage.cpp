// Pictures of the layout drawn off the screen: the same drawing as the
// window's, into a bitmap, for the document's thumbnail and the pictures the
// user saves.
#include "view/VeskView.h"

#include "document/VeskDoc.h"
#include "image/DIB.h"
#include "image/PictureFiles.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/DcRaster.h"
#include "view/ViewServices.h"

#include <algorithm>

namespace {

// The margin the picture keeps around the box, in pixels.
constexpr int kMargin = 4;
constexpr int kThumbnailSide = 128;

} // namespace

MemBlock CVeskView::RenderToDib(const std::vector<CLbParts *> *parts, int cx, int cy, int boxWidth, int boxHeight,
                                const IntRect &box)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !CurPage || cx < 1 || cy < 1 || boxWidth < 1 || boxHeight < 1 || cx > 8192 || cy > 8192)
        return {};
    RasterDc dc(cx + 2 * kMargin, cy + 2 * kMargin);
    if (dc.Image().isNull())
        return {};
    const IntRect whole{0, 0, cx + 2 * kMargin, cy + 2 * kMargin};
    dc.FillRect(whole, Brush::Solid(parts ? RGB(255, 255, 255) : ViewServices::Get().DeskColor(true)));

    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetViewportExt(cx, cy);
    dc.SetViewportOrg((cx + 2 * kMargin) / 2, (cy + 2 * kMargin) / 2);
    dc.SetWindowExt(boxWidth, boxHeight);
    dc.SetWindowOrg((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    if (parts) {
        // The given parts, rearmost first, as the label stacks them.
        const auto &all = CurPage->GetParts();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (std::find(parts->begin(), parts->end(), *it) != parts->end())
                (*it)->Draw(&dc, &Host);
    } else {
        // The front side, whatever side the window shows.
        DrawView(dc, 1);
    }
    dc.End();
    return PackedDibFromImage(dc.Image().convertToFormat(QImage::Format_RGB888), nullptr);
}

std::unique_ptr<CDIB> CVeskView::MakeSheetThumbnail()
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return nullptr;
    const int W = int(doc->Sheet.width), H = int(doc->Sheet.height);
    if (W < 1 || H < 1)
        return nullptr;
    int cx = W, cy = H;
    if (W > kThumbnailSide || H > kThumbnailSide) {
        const double w = W / double(kThumbnailSide), h = H / double(kThumbnailSide);
        if (w > h) {
            cx = kThumbnailSide;
            cy = int(H / w);
        } else {
            cx = int(W / h);
            cy = kThumbnailSide;
        }
    }
    const IntRect box{int(-doc->Sheet.width / 2), int(-doc->Sheet.height / 2),
                      int(doc->Sheet.width - doc->Sheet.width / 2), int(doc->Sheet.height - doc->Sheet.height / 2)};
    const int sheetView = SheetView;
    SheetView = 1;
    const LabelCounters counters = ScreenCounters;
    ScreenCounters.LabelCount = 0;
    ScreenCounters.NumberBase = CountNumberingLabels() * ScreenCounters.PageIndex;
    MemBlock bits = RenderToDib(nullptr, std::max(cx, 1), std::max(cy, 1), W, H, box);
    ScreenCounters = counters;
    SheetView = sheetView;
    if (!bits)
        return nullptr;
    auto dib = std::make_unique<CDIB>();
    if (dib->Attach(bits) != 0)
        return nullptr;
    return dib;
}
