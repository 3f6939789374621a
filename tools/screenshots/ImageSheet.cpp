// The image adjustment sheet on a real photo, one picture a page; the
// outline and level-correction dialogs; the replace question; and a label
// holding the photo cropped, cut as a heart, faded and shadowed.
#include "Screenshots.h"
#include "StartedApp.h"

#include "app/MainFrame.h"
#include "foundation/widgets/PaletteColors.h"
#include "parts/LbImageParts.h"
#include "parts/LbPage.h"
#include "props_image/BackRotate.h"
#include "props_image/DibFrame.h"
#include "props_image/DibFrameBezierLine.h"
#include "props_image/DibHarituke.h"
#include "props_image/DibKirinuki.h"
#include "props_image/DibSheet.h"
#include "props_image/ImageAdjustRules.h"
#include "view/ImageReplaceDialog.h"

#include <QApplication>

namespace {

// Loads one photo into an image part on the design page and uses it for every picture dialog in
// turn. The adjustment sheet and the outline and levelling dialogs work on effect records local to
// their scopes, so their settings are not carried into the label. Only the last section writes an
// effect and a shadow back to the part, and then takes the main window. ShootPasteType, further
// down, needs no running program: it shows a single page in a bare property sheet, with a part
// that is on no page.
void ShootImageSheet(screenshots::Shooter &shoot)
{
    screenshots::StartedApp started;
    if (!started.Start())
        return;
    CVeskView *view = started.DesignView();
    if (!view || !view->CurPage)
        return;
    auto *part = new CLbImageParts(CRectD(-600, -400, 600, 400));
    // Until AddPart the part belongs to this function, so a failed load has to delete it here.
    if (!part->LoadImageFile(QStringLiteral(VESK_SOURCE_DIR "/tests/fixtures/image/board-photo.jpg"))) {
        delete part;
        return;
    }
    view->CurPage->AddPart(part);

    PaletteColors palette;
    {
        CDibSheet sheet(QStringLiteral("イメージ"), palette);
        // A reference into the sheet, so the settings below go straight into its data. They must
        // all be in place before OnInitDialog.
        DibSheetData &d = sheet.Data();
        part->GetProperty(kPropImageEffect, &d.effect, nullptr);
        d.source = part->GetImageDib();
        d.view = view;
        d.fitMode = FIT_CROP;
        // Something to see on each page.
        d.effect.SetBorderOn(1);
        d.effect.SetBorderWidth(6);
        d.effect.SetBorderColor(RGB(200, 40, 60));
        d.effect.SetTransparencyOn(1);
        d.effect.SetKeyColor(1, RGB(40, 120, 60));
        d.effect.SetDieCutShape(8);
        d.effect.SetWindowWidth(70);
        d.effect.SetWindowHeight(80);
        d.effect.SetBrightness(20);
        d.effect.SetMonotone(MONOTONE_SEPIA);
        d.effect.SetTint(RGB(128, 128, 64));
        imageadjust::ChooseEffect(d.effect, EFFECT_LENS);
        FADEMASKPARAM fade = d.effect.FadeMask();
        // The preset comes first, so that the start and transparent values set after it stand. The
        // mask is a copy and counts only once SetFadeMask hands it back.
        imageadjust::ApplyFadePreset(fade, 12);
        fade.start = 32;
        fade.transparent = 27;
        d.effect.SetFadeMask(fade);
        d.shadow.nOn = 1;
        d.shadow.crColor = RGB(90, 90, 90);
        sheet.OnInitDialog();
        // One name for each page, in page order. The loop uses the page number as the index, so a
        // page added to the sheet needs its name added here too.
        const char *const names[] = {"border", "transparency", "die-cut", "crop", "quality",
                                     "effect", "shadow", "fade", "check"};
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            sheet.SetActivePage(i);
            shoot.Save(QStringLiteral("image-sheet-%1").arg(names[i]), &sheet);
        }
        // Takes the pages out before the sheet is destroyed, because a property sheet deletes the
        // pages it still holds.
        sheet.DetachPages();
    }
    {
        IMAGEEFFECT effect;
        CDibFrameBezierLine dlg(part->GetImageDib(), &effect);
        dlg.OnInitDialog();
        const QRect r = dlg.OutlineRect();
        const QPoint c = r.center();
        // Five corners set around the middle of the outline area, so they follow its size. With
        // the centre at (200, 150) the first corner is at (200, 70) and the second at (320, 130).
        const QPoint pts[] = {c + QPoint(0, -80), c + QPoint(120, -20), c + QPoint(60, 90),
                              c + QPoint(-70, 80), c + QPoint(-120, -30)};
        dlg.PressAt(pts[0]);
        dlg.ReleaseAt(pts[0]);
        // The first corner was a press and release on one spot. Each of the other four is a move
        // followed by a release, and the last is then double-clicked.
        for (int i = 1; i < 5; ++i) {
            dlg.MoveTo(pts[i]);
            dlg.ReleaseAt(pts[i]);
        }
        dlg.DoubleClick(pts[4]);
        dlg.EditClicked();
        shoot.Save("image-bezier-outline", &dlg);
    }
    {
        IMAGEEFFECT effect;
        CBackRotate dlg(part->GetImageDib(), part->GetImageDib());
        // The dialog keeps only a pointer to the record, so the record is declared first and
        // outlives both dialogs that share it.
        dlg.m_pRecord = &effect;
        dlg.m_pView = view;
        dlg.OnInitDialog();
        // Two clicks give a sloping line: 20 up over 300 across, which is a little under 4
        // degrees.
        dlg.ClickAt({150, 200});
        dlg.ClickAt({450, 180});
        shoot.Save("image-level-rotation", &dlg);
        CBackRotate position(part->GetImageDib(), part->GetImageDib());
        position.m_pRecord = &effect;
        position.m_pView = view;
        position.m_nMode = 1;
        position.OnInitDialog();
        position.ClickAt({300, 180});
        shoot.Save("image-level-position", &position);
    }
    {
        CImageReplaceDialog replace;
        replace.OnInitDialog();
        shoot.Save("image-replace-question", &replace);
    }
    // The label: cropped to the board's centre, cut as a heart, its edge
    // faded and a shadow behind it.
    IMAGEEFFECT effect;
    // Read afresh from the part, without the border, tint and lens that the sheet was given above.
    part->GetProperty(kPropImageEffect, &effect, nullptr);
    effect.SetWindowWidth(75);
    effect.SetWindowHeight(85);
    effect.SetWindowOffsetX(5);
    effect.SetDieCutShape(8);
    FADEMASKPARAM fade = effect.FadeMask();
    imageadjust::ApplyFadePreset(fade, 12);
    fade.start = 60;
    fade.transparent = 10;
    effect.SetFadeMask(fade);
    // The record is a copy, so the label changes only when it is set back on the part. The shadow
    // below works the same way.
    part->SetProperty(kPropImageEffect, &effect, nullptr);
    IMAGESHADOW shadow = part->GetShadow();
    shadow.nOn = 1;
    shadow.nOffsetX = 4;
    shadow.nOffsetY = 4;
    part->SetProperty(kPropImageShadow, &shadow, nullptr);
    view->InvalidateRect(nullptr, true);
    // Lets the repaint asked for above happen before the window is photographed.
    QApplication::processEvents();
    shoot.Save("image-part-heart-label", started.app->MainFrame());
}

const screenshots::Registrar reg{"image-sheet", &ShootImageSheet};

} // namespace

namespace {

// Shows the page that chooses how a picture is laid into a frame. The page gets its image, record
// and frame size before it joins the sheet.
void ShootPasteType(screenshots::Shooter &shoot)
{
    CLbImageParts part(CRectD(0, 0, 360, 238));
    if (!part.LoadImageFile(QStringLiteral(VESK_SOURCE_DIR "/tests/fixtures/image/board-photo.jpg")))
        return;
    IMAGEEFFECT effect;
    // The sheet outlives its page: a page still in it is deleted with it.
    ui::PropertySheet sheet(QStringLiteral("流し込み [ｲﾒｰｼﾞ]"));
    CDibHarituke page;
    page.m_pImage = part.GetImageDib();
    page.m_pRecord = &effect;
    page.m_frameSize = QSize(400, 400);
    page.m_nPasteType = 0;
    sheet.AddPage(&page);
    sheet.OnInitDialog();
    shoot.Save("image-paste-type", &sheet);
    // The page is a local variable, so it must be out of the sheet before either is destroyed; the
    // sheet would otherwise delete an object that was not made with new.
    sheet.DetachPages();
}

// Registered under the same name as the function above, so the two belong to one set.
const screenshots::Registrar pasteReg{"image-sheet", &ShootPasteType};

} // namespace
