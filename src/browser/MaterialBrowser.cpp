/*
 * Runs the material selection sheet and turns what the user picked into a new part for the label
 * or a new item for its background. Each Run function sets up a sheet for its purpose, runs it,
 * and on IDOK switches on the sheet's result kind to build from a file, a scan, the clipboard or
 * an image held by the sheet. The helpers build into a unique_ptr and release it on success, so
 * the caller owns a non-null result and a failed load leaks nothing. RegisterMaterialBrowser
 * connects these functions to the view's part sheet registry.
 */
#include "browser/MaterialBrowser.h"

#include "app/VeskPrintApp.h"
#include "image/PictureFiles.h"
#include "parts/LbImageItem.h"
#include "parts/LbImageParts.h"
#include "parts/LbWmfParts.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "view/InsertServices.h"
#include "view/PartSheetRegistry.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>

#include <memory>

namespace {

int RunSheet(ViewerSheet &sheet, const ViewerSheetHook &hook)
{
    // With a hook the sheet is initialised and shown without a modal loop, and the hook's return
    // value stands in for DoModal's, so it must be IDOK for the choice to be used.
    if (!hook)
        return sheet.DoModal();
    sheet.OnInitDialog();
    sheet.show();
    return hook(sheet);
}

QImage ClipboardImage()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // A clipboard without an image gives a null QImage, which the callers pass on to the loading
    // step.
    return data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
}

// A new image part holding a packed picture, or null.
CLbImageParts *ImagePartFromDib(MemBlock bits)
{
    auto part = std::make_unique<CLbImageParts>();
    // The empty block is tested first, so SetPackedDib is not called without data.
    return bits && part->SetPackedDib(bits) ? part.release() : nullptr;
}

// A new image part from a picture in memory (the clipboard's, a
// favourite's, the one chosen for adjusting), its clear pixels kept clear;
// or null.
CLbImageParts *ImagePartFromImage(const QImage &image)
{
    auto part = std::make_unique<CLbImageParts>();
    return part->SetPicture(image) ? part.release() : nullptr;
}

CLbImageItem *ImageItemFromDib(MemBlock bits)
{
    auto item = std::make_unique<CLbImageItem>();
    return bits && LoadPackedDibIntoItem(bits, item.get()) ? item.release() : nullptr;
}

CLbImageItem *ImageItemFromImage(const QImage &image)
{
    auto item = std::make_unique<CLbImageItem>();
    return LoadImageIntoItem(image, item.get()) ? item.release() : nullptr;
}

CLbImageItem *ImageItemFromFile(const QString &path)
{
    auto item = std::make_unique<CLbImageItem>();
    return LoadImageFileIntoItem(path, item.get()) ? item.release() : nullptr;
}

} // namespace

ViewerFolders MakeViewerFolders(const QString &programFolder, const QString &dataFolder, const QString &cacheFolder)
{
    ViewerFolders f;
    f.illust = QDir(programFolder).filePath(QStringLiteral("illust"));
    f.stamp = QDir(programFolder).filePath(QStringLiteral("stamp"));
    f.data = dataFolder;
    f.cache = cacheFolder;
    return f;
}

CLbParts *InsertMaterialFile(const QString &path)
{
    // The code page 932 form serves the extension test alone. Loading uses the original path, so
    // characters lost in the conversion do not matter.
    if (IsMetafileName(codepage::fromUnicodeLossy(path))) {
        auto part = std::make_unique<CLbWmfParts>();
        return part->LoadMetafileFile(path) ? part.release() : nullptr;
    }
    auto part = std::make_unique<CLbImageParts>();
    return part->LoadImageFile(path) ? part.release() : nullptr;
}

CLbParts *RunIllustrationBrowser(const ViewerFolders &folders, QWidget *parent, bool &stamp,
                                 const ViewerSheetHook &hook, const NewImageAdjuster &adjust)
{
    // Set before any return, so a cancelled sheet or a choice other than a file leaves the caller
    // with false.
    stamp = false;
    ViewerSheet sheet(QStringLiteral(" イラストの選択 "), ViewerSheet::Illustration, folders, parent);
    sheet.m_bShowNoImageButton = false;
    sheet.m_bShowAdjustButton = true;
    if (RunSheet(sheet, hook) != IDOK)
        return nullptr;
    switch (sheet.m_nResult) {
    case ViewerSheet::File:
        stamp = sheet.m_bStamp;
        return InsertMaterialFile(sheet.m_strResultPath);
    case ViewerSheet::FavoriteImage:
        return ImagePartFromImage(sheet.m_resultImage);
    case ViewerSheet::AdjustImage: {
        std::unique_ptr<CLbImageParts> part(ImagePartFromImage(sheet.m_resultImage));
        // An adjuster that returns false cancels the insertion and the unique_ptr deletes the
        // part. Without an adjuster the part is returned as it was made.
        if (part && adjust && !adjust(*part))
            return nullptr;
        return part.release();
    }
    case ViewerSheet::Scan:
        return ImagePartFromDib(std::move(sheet.m_scanned));
    case ViewerSheet::Clipboard:
        return ImagePartFromImage(ClipboardImage());
    default:
        return nullptr;
    }
}

namespace {
// The picture chosen for a background, or null after the user's message
// when the chosen file or the clipboard's picture cannot be read.
CLbImageItem *BackgroundItemOrMessage(CLbImageItem *item, QWidget *parent)
{
    // Passes the item through unchanged, null included, so callers can return the result directly;
    // a null still means no background after the message.
    if (!item)
        messageBox(QStringLiteral("背景用イメージの読込ができません。"), MB_OK, parent);
    return item;
}
} // namespace

CLbImageItem *RunBackgroundImageBrowser(const ViewerFolders &folders, QWidget *parent, const ViewerSheetHook &hook)
{
    ViewerSheet sheet(QStringLiteral(" イラストの選択 "), ViewerSheet::Background, folders, parent);
    if (RunSheet(sheet, hook) != IDOK)
        return nullptr;
    switch (sheet.m_nResult) {
    case ViewerSheet::File:
        return BackgroundItemOrMessage(ImageItemFromFile(sheet.m_strResultPath), parent);
    case ViewerSheet::Scan:
        // A scan the user cancelled brings nothing and needs no word.
        return ImageItemFromDib(std::move(sheet.m_scanned));
    case ViewerSheet::Clipboard:
        return BackgroundItemOrMessage(ImageItemFromImage(ClipboardImage()), parent);
    default:
        return nullptr;
    }
}

CLbImageItem *RunBackgroundPdfBrowser(const ViewerFolders &folders, QWidget *parent, const ViewerSheetHook &hook)
{
    ViewerSheet sheet(QStringLiteral("PDFの選択"), ViewerSheet::Pdf, folders, parent);
    // Cancelling, or any result other than a file, returns null without a message; the message is
    // kept for a file that was chosen but could not be loaded.
    if (RunSheet(sheet, hook) != IDOK || sheet.m_nResult != ViewerSheet::File)
        return nullptr;
    return BackgroundItemOrMessage(ImageItemFromFile(sheet.m_strResultPath), parent);
}

void RegisterMaterialBrowser(CVeskPrintApp &app)
{
    // Both helper lambdas read app each time a browser is opened, so later changes to the folders
    // or the hook take effect without registering again. They hold app by reference, so it must
    // outlive the registered functions.
    auto folders = [&app] {
        return MakeViewerFolders(app.m_strExecFolder, app.m_folders.appData, app.m_folders.cache);
    };
    auto hook = [&app]() -> ViewerSheetHook {
        if (!app.materialSheetHook)
            return {};
        return [&app](ViewerSheet &sheet) { return app.materialSheetHook(sheet); };
    };
    app.PartSheets().runBrowser = [folders, hook](CVeskView &view, int &kind) -> CLbParts * {
        bool stamp = false;
        NewImageAdjuster adjust;
        // The capture copies the function object although sheet is a reference, so adjust stays
        // usable after this block. When no adjusting function is registered, adjust stays empty
        // and the picture goes in unadjusted.
        if (const auto &sheet = ViewServices::Get().PartSheets().adjustNewImagePart)
            adjust = [&view, sheet](CLbImageParts &part) { return sheet(view, part, &view); };
        CLbParts *part = RunIllustrationBrowser(folders(), &view, stamp, hook(), adjust);
        // Written whether or not a part was made, so the caller has to check the returned pointer
        // before relying on kind.
        kind = stamp ? 1 : 0;
        return part;
    };
    app.PartSheets().runBackgroundBrowser = [folders, hook](CVeskView &, bool pdf, QWidget *parent) {
        return pdf ? RunBackgroundPdfBrowser(folders(), parent, hook()) : RunBackgroundImageBrowser(folders(), parent, hook());
    };
}
