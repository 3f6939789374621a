#include "props_image/ImageSheets.h"

#include "parts/LbImageParts.h"
#include "platform/ui/PropertySheet.h"
#include "props_image/CropGeometry.h"
#include "props_image/DibPages.h"
#include "view/PartSheetRegistry.h"
#include "view/PositionPage.h"

namespace {

// The sheet the design view runs for an image part: it opens on the crop
// page and hands OK to the view's apply sequence.
class ImagePartSheet : public ui::PropertySheet
{
public:
    ImagePartSheet(const QString &caption, int startPage, std::function<void()> applied, QWidget *parent)
        : ui::PropertySheet(caption, parent, startPage), m_applied(std::move(applied))
    {
    }

protected:
    bool OnPagesApplied() override
    {
        m_applied();
        return true;
    }

private:
    std::function<void()> m_applied;
};

bool HasCrop(const IMAGEEFFECT &e)
{
    return e.WindowWidth() != 100 || e.WindowHeight() != 100 || e.WindowOffsetX() != 0 || e.WindowOffsetY() != 0 ||
           e.CropRotation() != 0;
}

class ImagePartPages : public PartSheetPages
{
public:
    explicit ImagePartPages(PartSheetContext &context) : m_pages(context.palette, CDibPages::ALL)
    {
        DibSheetData &d = m_pages.data;
        auto &image = static_cast<CLbImageParts &>(context.part);
        image.GetProperty(kPropImageEffect, &d.effect, nullptr);
        image.GetProperty(kPropImageShadow, &d.shadow, nullptr);
        d.source = image.GetImageDib();
        d.position = &context.position;
        d.view = &context.view;
        // A record that arrives cropped opens in crop mode, so that merely
        // looking at the page keeps the crop.
        d.fitMode = HasCrop(d.effect) ? FIT_CROP : FIT_JUST;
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

} // namespace

void RegisterImageSheets(PartSheetRegistry &registry)
{
    PartSheetKind image;
    image.caption = QStringLiteral("イメージ");
    image.applyButton = false;
    image.makePages = [](PartSheetContext &context) -> std::unique_ptr<PartSheetPages> {
        if (!dynamic_cast<CLbImageParts *>(&context.part))
            return nullptr;
        return std::make_unique<ImagePartPages>(context);
    };
    image.makeSheet = [](PartSheetContext &, const QString &caption, std::function<void()> applied, QWidget *parent) {
        // Border, transparency and die-cut come before the crop page.
        return std::make_unique<ImagePartSheet>(caption, 3, std::move(applied), parent);
    };
    registry.Register(RuntimeClass::find("CLbImageParts"), std::move(image));
}
