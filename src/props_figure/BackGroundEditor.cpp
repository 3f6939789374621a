/*
 * Gathers what the background sheet needs from the view, its document and the view services, then
 * runs the sheet on the caller's background. Label data, palette, folder and the picture callbacks
 * travel in one context, which is moved into the sheet. The answer comes back as the return value
 * and the remove flag.
 */
#include "props_figure/BackGroundEditor.h"

#include "document/VeskDoc.h"
#include "document/ViewFileDialog.h"
#include "props_figure/BackGroundSheet.h"
#include "props_figure/PageControls.h"
#include "view/PartSheetRegistry.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

bool EditBackgroundWithSheet(CVeskView &view, CLbBackGround &background, int shapeCode, bool &remove)
{
    ViewServices &services = ViewServices::Get();
    BackgroundSheetContext context;
    context.label.shape = shapeCode;
    // Without a document or a current page the label keeps its default size and hole.
    if (CVeskDoc *doc = view.GetDocument(); doc && view.CurPage) {
        context.label.size = doc->GetLabelSize(view.CurPage);
        // The previews show a disc's hole, which nothing prints into.
        const FORMDATA_LABEL *label = nullptr;
        if (doc->Sheet.layoutKind == 1)
            label = doc->GetFixedBlockOfLabel(view.CurPage);
        else if (doc->Sheet.layoutKind == 2)
            label = doc->GetFreeBlockOfLabel(view.CurPage);
        if (label && label->shape != SHAPE_ROUNDRECT && label->cdCaliber > 0)
            context.label.hole = label->cdCaliber;
    }
    context.gradientFolder = services.GradientFolder();
    context.palette = &services.Palette();
    context.desk = services.DeskColor(true);
    if (const auto &browse = services.PartSheets().runBackgroundBrowser) {
        // The browser function is copied into the lambda, while the view is held by reference;
        // that suffices because the sheet lives only within this call.
        context.choosePicture = [&view, browse](QWidget *parent, bool pdf) { return browse(view, pdf, parent); };
    } else {
        // Without the material browser, a plain file dialog.
        context.choosePicture = [](QWidget *parent, bool pdf) -> CLbImageItem * {
            CViewFileDialog dlg(QString(), QString(), CViewFileDialog::ImageMode,
                                pdf ? QStringLiteral("PDF (*.pdf)") : QString(), parent);
            dlg.setWindowTitle(QStringLiteral("背景イメージの選択"));
            return dlg.DoModal() == 1 ? ReadPictureItem(dlg.GetPathName(), parent) : nullptr;
        };
    }
    // Left empty when no adjuster is registered, which makes the page's AdjustPicture return at
    // once.
    if (const auto &adjust = services.PartSheets().adjustBackgroundImage)
        context.adjustImage = [&view, adjust](CLbBackGround &bg, QWidget *parent) { return adjust(view, bg, parent); };
    CBackGroundSheet sheet(std::move(context), &view);
    sheet.m_pBackGround = &background;
    const int result = services.RunPropertySheet(sheet);
    // Set on cancel as well, so callers should look at the return value first.
    remove = sheet.m_nRemove != 0;
    return result == 1;
}
