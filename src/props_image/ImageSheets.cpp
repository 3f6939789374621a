#include "props_image/ImageSheets.h"

#include "parts/LbBackGround.h"
#include "parts/LbImageParts.h"
#include "parts/PartGeometry.h"
#include "platform/Messages.h"
#include "platform/ui/PropertySheet.h"
#include "props_image/DibPages.h"
#include "props_image/DibSheet.h"
#include "view/PartSheetRegistry.h"
#include "view/PositionPage.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

#include <cmath>

namespace {

// An image part is cut to shape on its die-cut page, which edits the same
// window of the picture as the crop page: the crop page (a crop and rotation
// against the label, which the part does not draw) is left out.
class ImagePartPages : public PartSheetPages
{
public:
    explicit ImagePartPages(PartSheetContext &context) : m_pages(context.palette, CDibPages::ALL & ~CDibPages::CROP)
    {
        DibSheetData &d = m_pages.data;
        auto &image = static_cast<CLbImageParts &>(context.part);
        image.GetProperty(kPropImageEffect, &d.effect, nullptr);
        image.GetProperty(kPropImageShadow, &d.shadow, nullptr);
        d.source = image.GetImageDib();
        d.position = &context.position;
        d.view = &context.view;
        const CPointD *pts = image.PointArray();
        d.corners.assign(pts, pts + image.GetPointCount());
    }

    void AddPages(ui::PropertySheet &sheet) override { m_pages.AddTo(sheet); }

    void Store(CLbParts &part) override
    {
        part.SetProperty(kPropImageEffect, &m_pages.data.effect, nullptr);
        part.SetProperty(kPropImageShadow, &m_pages.data.shadow, nullptr);
    }

    CDibPages m_pages;
};

// A metafile takes a typed angle before a typed size, and sizes itself the
// way its old angle asks: by its corner handle when it stood straight, else
// scaled about the corner of its old turned box.
class MetafilePages : public PartSheetPages
{
public:
    explicit MetafilePages(PartSheetContext &context) : m_view(context.view), m_position(context.position)
    {
        m_position.m_bAngleEditable = true;
    }

    void AddPages(ui::PropertySheet &) override {}
    bool AppliesSize() const override { return false; }

    void Store(CLbParts &part) override
    {
        constexpr double kDegToRad = 3.141592653589793 / 180.0;
        CRectD box;
        if (part.GetPointCount() > 0)
            GetBoundingRectD(int(part.GetPointCount()), part.PointArray(), box);
        const double oldAngle = part.GetAngle();
        CPointD corners[4];
        BoxCorners(box, corners);
        if (oldAngle != 0)
            RotatePoints(oldAngle * kDegToRad, box.CenterPoint().x, box.CenterPoint().y, 4, corners);
        CRectD turned;
        GetBoundingRectD(4, corners, turned);

        const double typed = CPositionPage::PartAngle(m_position.m_strAngle);
        if (m_position.m_bAngleEditable && typed != oldAngle)
            part.SetAngle(typed);

        const double oldW = box.right - box.left, oldH = box.bottom - box.top;
        if (!m_position.m_bSizeEditable || (m_position.m_strWidth == CPositionPage::Format(oldW / 10) &&
                                            m_position.m_strHeight == CPositionPage::Format(oldH / 10)))
            return;
        const double newW = CPositionPage::ToNumber(m_position.m_strWidth) * 10;
        const double newH = CPositionPage::ToNumber(m_position.m_strHeight) * 10;
        CLbEventDefine *host = &m_view.Host;
        if (oldAngle == 0) {
            part.MoveHandle(host, 4, newW - oldW, newH - oldH);
        } else if (m_view.PointEditMode) {
            CPointD oldCorner{box.right, box.bottom};
            CPointD newCorner{box.right + newW - oldW, box.bottom + newH - oldH};
            const CPointD c = box.CenterPoint();
            RotatePoint(oldAngle * kDegToRad, c.x, c.y, oldCorner);
            RotatePoint(oldAngle * kDegToRad, c.x, c.y, newCorner);
            part.MoveHandle(host, 4, newCorner.x - oldCorner.x, newCorner.y - oldCorner.y);
        } else if (oldW < 1e-11 || oldH < 1e-11) {
            part.SetSize(host, newW, newH, CPointD{turned.left, turned.top});
        } else {
            part.Scale(host, newW / oldW, newH / oldH, CPointD{turned.left, turned.top});
        }
    }

private:
    CVeskView &m_view;
    CPositionPage &m_position;
};

// Runs the image adjustment sheet without an Apply button; load fills its
// records and picture, store takes them back after OK.
bool RunAdjustmentSheet(const QString &caption, unsigned pages, CVeskView &view, QWidget *parent,
                        const std::function<void(DibSheetData &)> &load,
                        const std::function<void(DibSheetData &)> &store)
{
    ViewServices &services = ViewServices::Get();
    CDibSheet sheet(caption, services.Palette(), pages, parent);
    sheet.SetApplyButtonVisible(false);
    sheet.Data().view = &view;
    load(sheet.Data());
    if (services.RunPropertySheet(sheet) != IDOK)
        return false;
    store(sheet.Data());
    return true;
}

// A background's picture is cropped and adjusted like an image part's, but
// it has no border, die-cut outline or shadow of its own.
bool AdjustBackgroundImage(CVeskView &view, CLbBackGround &background, QWidget *parent)
{
    return RunAdjustmentSheet(
        QStringLiteral("イメージ調整"),
        CDibPages::ALL & ~(CDibPages::BORDER | CDibPages::DIE_CUT | CDibPages::SHADOW | CDibPages::CHECK), view,
        parent,
        [&](DibSheetData &d) {
            d.effect = background.m_effect;
            d.source = background.GetImage();
            d.fitMode = background.m_nFitMode;
        },
        [&](DibSheetData &d) {
            background.m_nFitMode = d.fitMode;
            background.m_effect = d.effect;
            background.RefreshEffectImage();
        });
}

// A new picture from the browser is not on a label yet: there is nothing
// to crop it against.
bool AdjustNewImagePart(CVeskView &view, CLbImageParts &part, QWidget *parent)
{
    return RunAdjustmentSheet(
        QStringLiteral("イラスト調整"), CDibPages::ALL & ~CDibPages::CROP, view, parent,
        [&](DibSheetData &d) {
            part.GetProperty(kPropImageEffect, &d.effect, nullptr);
            part.GetProperty(kPropImageShadow, &d.shadow, nullptr);
            d.source = part.GetImageDib();
        },
        [&](DibSheetData &d) {
            part.SetProperty(kPropImageEffect, &d.effect, nullptr);
            part.SetProperty(kPropImageShadow, &d.shadow, nullptr);
        });
}

} // namespace

void RegisterImageSheets(PartSheetRegistry &registry)
{
    registry.adjustBackgroundImage = &AdjustBackgroundImage;
    registry.adjustNewImagePart = &AdjustNewImagePart;

    PartSheetKind image;
    image.caption = QStringLiteral("イメージ");
    image.applyButton = false;
    image.makePages = [](PartSheetContext &context) -> std::unique_ptr<PartSheetPages> {
        if (!dynamic_cast<CLbImageParts *>(&context.part))
            return nullptr;
        return std::make_unique<ImagePartPages>(context);
    };
    registry.Register(RuntimeClass::find("CLbImageParts"), std::move(image));

    PartSheetKind metafile;
    metafile.caption = QStringLiteral("メタファイル");
    metafile.applyButton = false;
    metafile.makePages = [](PartSheetContext &context) -> std::unique_ptr<PartSheetPages> {
        return std::make_unique<MetafilePages>(context);
    };
    registry.Register(RuntimeClass::find("CLbWmfParts"), std::move(metafile));
}
