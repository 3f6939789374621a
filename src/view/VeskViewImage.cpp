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
#include "platform/Messages.h"
#include "platform/MulDiv.h"
#include "platform/imageio/PictureFile.h"
#include "platform/SaveFile.h"
#include "document/PartsArchive.h"
#include "view/ViewServices.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cmath>
#include <cstring>

#include <algorithm>

namespace {

// The margin the picture keeps around the box, in pixels.
constexpr int kMargin = 4;
// The longer side of a thumbnail in pixels, before the margin is added.
constexpr int kThumbnailSide = 128;

} // namespace

// A packed bitmap as a picture: the file header in front makes it a BMP file.
QImage CVeskView::PackedDibToImage(const MemBlock &bits)
{
    // A packed bitmap starts with a 40-byte info header; anything shorter could not hold the
    // fields read below.
    if (bits.size() < 40)
        return {};
    QByteArray file(14, '\0');
    const uint32_t total = uint32_t(14 + bits.size());
    uint32_t headerSize = 0, colours = 0;
    uint16_t bitCount = 0;
    // The header's own size is at byte 0, the bits per pixel at 14 and the number of colours used
    // at 32.
    std::memcpy(&headerSize, bits.data(), 4);
    std::memcpy(&bitCount, bits.data() + 14, 2);
    std::memcpy(&colours, bits.data() + 32, 4);
    // Up to 8 bits per pixel, a colour count of 0 means a full table. With 8 bits that is 256
    // entries, so the pixels start at 14 + 40 + 1024 = 1078; a 24-bit picture without a table has
    // them at 54.
    if (bitCount <= 8 && colours == 0)
        colours = 1u << bitCount;
    const uint32_t offset = 14 + headerSize + colours * 4;
    file[0] = 'B';
    file[1] = 'M';
    std::memcpy(file.data() + 2, &total, 4);
    std::memcpy(file.data() + 10, &offset, 4);
    file.append(reinterpret_cast<const char *>(bits.data()), qsizetype(bits.size()));
    return QImage::fromData(file, "BMP");
}
// Draws the layout rectangle box into a bitmap of cx by cy pixels plus the margin, either the
// given parts on white or, with null, the whole view through DrawView. Bad sizes or a missing page
// give an empty block. The callers save and restore the screen counters themselves.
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

    // The anisotropic mode has to be set first, because the extents take effect only in a mode
    // that allows them. Width and height scale separately, so the caller must pass sizes in the
    // right proportion.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetViewportExt(cx, cy);
    // The middle of the box is placed on the middle of the bitmap. With cx = 512 the bitmap is 520
    // wide, the centre falls on 260, and the box covers pixels 4 to 516.
    dc.SetViewportOrg((cx + 2 * kMargin) / 2, (cy + 2 * kMargin) / 2);
    dc.SetWindowExt(boxWidth, boxHeight);
    dc.SetWindowOrg((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    // The picture holds what the layout prints, not what the window shows
    // for editing: no handles, frames or marks. Cut and fold lines stay, as
    // the design has them.
    struct OffScreen {
        // Reads the host's flags before they are changed below and puts them back on every way
        // out, so the window's next paint is not affected.
        CLbEventDefine &host;
        int offScreen = host.m_bOffScreen, noFrames = host.m_bNoFrames, cutLines = host.m_bDrawCutLines;
        ~OffScreen()
        {
            host.m_bOffScreen = offScreen;
            host.m_bNoFrames = noFrames;
            host.m_bDrawCutLines = cutLines;
        }
    } restore{Host};
    // This flag makes DrawView leave out the grid, guide lines, printable area and pending stamps.
    Host.m_bOffScreen = 1;
    Host.m_bNoFrames = 1;
    Host.m_bDrawCutLines = 1;
    if (parts) {
        // The given parts, rearmost first, as the label stacks them.
        const auto &all = CurPage->GetParts();
        // The page keeps its frontmost part first, so walking backwards draws the rear parts
        // before those that cover them. The order of the given list does not matter, and parts
        // that are not on the current page are skipped.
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
        // The larger ratio scales both sides, which keeps the proportions. A sheet of 2100 by 2970
        // has ratios of about 16.4 and 23.2 and becomes 90 by 128. Sheets within 128 units each
        // way keep their size.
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
    // Switches to the sheet view for this drawing alone, so that DrawView draws the whole sheet
    // whatever the window shows. The mode and the counters are put back before the result is
    // tested, so a failed drawing restores them too.
    SheetView = 1;
    const LabelCounters counters = ScreenCounters;
    ScreenCounters.LabelCount = 0;
    ScreenCounters.NumberBase = CountNumberingLabels() * ScreenCounters.PageIndex;
    // A very narrow sheet can scale down to 0 pixels, which RenderToDib refuses, so each side is
    // at least 1.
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

// Saves the sheet in the sheet view, otherwise the selected parts, or the whole label if nothing
// is selected. The size is the longer side in pixels, without the margin. Wrong file types and
// failures while drawing or writing are reported to the user here.
bool CVeskView::SaveImage(const QString &path, int size)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !CurPage)
        return false;
    // Compares the last four characters without regard to case, so ".JPG" is accepted but ".jpeg"
    // is not.
    const QString ext = path.right(4).toLower();
    const bool jpeg = ext == QLatin1String(".jpg");
    if (!jpeg && ext != QLatin1String(".bmp")) {
        messageBox(QStringLiteral("ファイルの拡張子は'bmp'か'jpg'で指定してください。"), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    // The folder is remembered for the next picture while the program runs.
    m_strImageFolder = QFileInfo(path).absolutePath();
    size = std::clamp(size, 32, 2048);

    IntRect box;
    int boxWidth = 0, boxHeight = 0;
    std::vector<CLbParts *> selection;
    if (SheetView) {
        const int W = int(doc->Sheet.width), H = int(doc->Sheet.height);
        box = {-W / 2, -H / 2, W - W / 2, H - H / 2};
        boxWidth = W;
        boxHeight = H;
    } else if (!CurPage->GetSelection().empty()) {
        selection.assign(CurPage->GetSelection().begin(), CurPage->GetSelection().end());
        box = PartsArchive::BoundsOf(selection);
        boxWidth = box.Width();
        boxHeight = box.Height();
    } else {
        const CPointD label = doc->GetLabelSize(CurPage);
        boxWidth = int(label.x);
        boxHeight = int(label.y);
        box = {int(std::trunc(-label.x / 2)), int(std::trunc(-label.y / 2)), int(std::trunc(label.x / 2)),
               int(std::trunc(label.y / 2))};
    }
    // A selection can be flat, such as a level line with height 0. Raising the sizes to 1 keeps
    // the divisions below and the scaling in RenderToDib valid.
    boxWidth = std::max(1, boxWidth);
    boxHeight = std::max(1, boxHeight);
    // The longer side gets the full size and the other follows in proportion: 1000 by 2000 at size
    // 512 gives 256 by 512.
    const int cx = boxWidth < boxHeight ? MulDiv(boxWidth, size, boxHeight) : size;
    const int cy = boxWidth < boxHeight ? size : MulDiv(boxHeight, size, boxWidth);

    // Drawing changes the screen counters, so they are saved here and put back before the result
    // is checked.
    const LabelCounters counters = ScreenCounters;
    ScreenCounters.LabelCount = 0;
    ScreenCounters.NumberBase = CountNumberingLabels() * ScreenCounters.PageIndex;
    MemBlock bits = RenderToDib(selection.empty() ? nullptr : &selection, std::max(1, cx), std::max(1, cy),
                                boxWidth, boxHeight, box);
    ScreenCounters = counters;
    if (!bits) {
        messageBox(QStringLiteral("イメージの作成に失敗しました！"), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    bool ok = false;
    // QSaveFile leaves an existing file as it is until the commit. The steps below stop at the
    // first failure and commit last, so a failed save does not destroy an older picture.
    QSaveFile file(path);
    if (jpeg) {
        const QImage picture = PackedDibToImage(bits);
        ok = !picture.isNull() && file.open(QIODevice::WriteOnly) && WritePicture(file, picture, "JPG", 75) &&
             CommitSaveFile(file);
    } else {
        CDIB dib;
        ok = dib.Attach(bits) == 0 && file.open(QIODevice::WriteOnly) && dib.WriteBmp(file) == IMG_OK &&
             CommitSaveFile(file);
    }
    if (!ok)
        messageBox(QStringLiteral("他形式ファイルの保存に失敗しました。"), MB_OK | MB_ICONEXCLAMATION, this);
    return ok;
}

void CVeskView::OnSaveImage()
{
    if (!CurPage)
        return;
    // Only the first use in a run starts from the user folder; later ones start where the last
    // picture was saved.
    if (m_strImageFolder.isEmpty())
        m_strImageFolder = ViewServices::Get().UserFolder(true);
    QString path;
    int size = 512;
    if (!ViewServices::Get().AskImageFile(QStringLiteral("イメージで保存"), m_strImageFolder, path, size))
        return;
    // The next picture starts where this one went.
    m_strImageFolder = QFileInfo(path).absolutePath();
    // The result can be ignored because SaveImage shows its own messages for drawing and writing
    // failures.
    SaveImage(path, size);
}
