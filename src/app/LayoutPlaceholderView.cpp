/*
 * Paints the desk, then the document's sheet as a white rectangle with a shadow, centred and
 * scaled to the window.
 */
#include "app/LayoutPlaceholderView.h"

#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "platform/Dc.h"

#include <algorithm>

CLayoutPlaceholderView::CLayoutPlaceholderView()
{
    setMinimumSize(120, 90);
}

void CLayoutPlaceholderView::OnDraw(Dc &dc)
{
    auto *doc = dynamic_cast<CVeskDoc *>(GetDocument());
    const CVeskPrintApp *app = CVeskPrintApp::Get();
    const bool front = !doc || doc->ActiveSide != 0;
    const uint32_t desk = app ? app->GetSheetColor(front) : 0xC0C0C0;
    const IntRect all{0, 0, width(), height()};
    dc.FillRect(all, Brush::Solid(desk));
    if (!doc)
        return;
    const CPointD size = doc->GetSheetSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    // The smaller ratio fits both ways with 20 pixels clear on each side: a 200 by 100 sheet in a
    // 440 by 340 window gets min(2, 3) = 2. A window 40 or less across gives no positive scale.
    const double scale = std::min((width() - 40) / size.x, (height() - 40) / size.y);
    if (scale <= 0)
        return;
    const int w = int(size.x * scale), h = int(size.y * scale);
    const int left = (width() - w) / 2, top = (height() - h) / 2;
    dc.FillRect(IntRect{left + 4, top + 4, left + w + 4, top + h + 4}, Brush::Solid(0x808080));
    dc.FillRect(IntRect{left, top, left + w, top + h}, Brush::Solid(0xFFFFFF));
}
