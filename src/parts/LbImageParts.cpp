/*
 * Keeps a part's picture, its adjustment record and the pictures derived from both in step. A new
 * picture comes in through TakeNewItem or SetImageItem, which drop everything made from the old
 * one and then call UpdateEffectImage; that refreshes the reduced picture first and builds the
 * effect image from it when there is one. The item and both derived pictures are use-counted, so a
 * release here leaves other holders untouched. Loading from an archive ends in the same rebuild.
 * The methods that fit the frame to the picture rewrite the two corner points, then move the part
 * so that a corner or the centre stays in place.
 */
#include "parts/LbImageParts.h"
#include "foundation/Geometry.h"

#include "image/DibAdjust.h"
#include "image/DibEffects.h"
#include "parts/AppServices.h"
#include "parts/ImageStockParams.h"
#include "parts/PartGeometry.h"
#include "platform/Dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

VESK_IMPLEMENT_SERIAL(CLbImageParts, CLbRectParts, CLbParts::kSchema)

namespace {

using geom::kDegToRad;
constexpr int kSmallImageSide = 256;

void TurnPoints(double degrees, const CPointD &c, int n, CPointD *pts)
{
    if (degrees != 0)
        RotatePoints(degrees * kDegToRad, c.x, c.y, n, pts);
}

// Whether the record asks for an effect image at all.
bool NeedsEffectImage(const IMAGEEFFECT &e)
{
    // A gamma of 1.0 is neutral, unlike the other fields, where 0 is. A die cut counts only when
    // both its shape and its option are set. A field not tested here cannot cause an effect image
    // by itself.
    return e.Contrast() != 0 || e.Brightness() != 0 || e.Gamma() != 1.0 || e.Monotone() != 0 || e.Blur() != 0 ||
           e.SpecialEffect() != 0 || (e.DieCutShape() != 0 && e.DieCutOption() != 0);
}

// Fields 112 to 171 (fade mask, special effect and the reserved words) as a
// new record has them.
void ResetEffectTail(IMAGEEFFECT &e)
{
    static const IMAGEEFFECT defaults;
    // Copies 60 bytes, from offset 112 up to but not including 172; the fields before 112 keep
    // their values.
    std::memcpy(e.data() + 112, defaults.data() + 112, 172 - 112);
}

} // namespace

// --- construction ---

CLbImageParts::CLbImageParts()
{
    m_appliedEffect = m_effect;
}

CLbImageParts::CLbImageParts(const CRectD &rect) : CLbRectParts(rect)
{
    m_appliedEffect = m_effect;
}

// The use-counted pointers start out null: copying them without raising the counts would release
// the same picture twice. Clone fills them in afterwards.
CLbImageParts::CLbImageParts(const CLbImageParts &other)
    : CLbRectParts(other), m_effect(other.m_effect), m_appliedEffect(other.m_appliedEffect),
      m_legacyShadow(other.m_legacyShadow), m_shadow(other.m_shadow)
{
}

CLbImageParts::~CLbImageParts()
{
    ReleaseImages();
}

void CLbImageParts::ReleaseImages()
{
    // Everything made from the picture goes along with it: the drawing copy, the shadow's picture
    // and part, and the render cache. Left behind, they would go on showing the old picture. Each
    // release empties its pointer, so a second call does no harm.
    ReleaseDib(m_pSmallImage);
    ReleaseDib(m_pEffectImage);
    ReleaseItem(m_pItem);
    m_drawCopy.Clear();
    ReleaseItem(m_pShadowItem);
    m_pShadowPart.reset();
    FreeRenderCache();
}

// --- pictures ---

bool CLbImageParts::LoadImageFile(const QString &path, const PhotoCdChooser &chooser, int *photoCdResult)
{
    // The new picture is read into an item of its own first, so a file that
    // cannot be read leaves the part with what it showed.
    auto *item = new CLbImageItem;
    // This count is the part's own hold; with it, a single ReleaseItem frees the item if the load
    // fails.
    item->m_useCount = 1;
    return TakeNewItem(item, LoadImageFileIntoItem(path, item, chooser, photoCdResult));
}

bool CLbImageParts::SetPackedDib(MemBlock &bits)
{
    if (!bits)
        return false;
    auto *item = new CLbImageItem;
    item->m_useCount = 1;
    return TakeNewItem(item, LoadPackedDibIntoItem(bits, item));
}

bool CLbImageParts::SetPicture(const QImage &image)
{
    auto *item = new CLbImageItem;
    item->m_useCount = 1;
    return TakeNewItem(item, LoadImageIntoItem(image, item));
}

bool CLbImageParts::TakeNewItem(CLbImageItem *item, bool loaded)
{
    if (!loaded) {
        ReleaseItem(item);
        return false;
    }
    // The old pictures go only now that the new one has loaded.
    ReleaseImages();
    m_pItem = item;
    UpdateEffectImage();
    return true;
}

void CLbImageParts::SetImageItem(CLbImageItem *item)
{
    // Setting the same item again rebuilds nothing, even if the picture inside it has changed.
    if (item == m_pItem)
        return;
    // The new item is counted before the old ones are released, so it survives even if one of
    // those releases gives up another hold on it. A null item is allowed and leaves the part
    // empty.
    AddRefItem(item);
    ReleaseImages();
    m_pItem = item;
    UpdateEffectImage();
}

void CLbImageParts::SetEffect(const IMAGEEFFECT &effect)
{
    m_effect = effect;
    UpdateEffectImage();
}

// Works in two steps: find out whether a reduced copy is wanted and at what size, then keep, drop
// or make one. Pictures that fit within 256 by 256 never get one.
void CLbImageParts::UpdateSmallImage()
{
    const CDIB *picture = GetImageDib();
    const bool setting = AppServices::Get().GetProfileInt("Config", "UseSmallImage", 0) != 0;
    int w = 0, h = 0;
    bool wanted = false;
    if (picture && !picture->IsEmpty() && setting &&
        (picture->GetWidth() > kSmallImageSide || picture->GetHeight() > kSmallImageSide)) {
        wanted = true;
        const int pw = picture->GetWidth(), ph = picture->GetHeight();
        if (pw >= ph) {
            w = kSmallImageSide;
            // The longer side becomes 256 and the other follows: 4000 by 3000 gives 256 by 192.
            // Very flat pictures stop at 2 rows: 1000 by 2 would come to 0. The product is 64 bits
            // wide so that a large height cannot overflow it.
            h = std::max(2, int(int64_t(ph) * kSmallImageSide / pw));
        } else {
            w = std::max(2, int(int64_t(pw) * kSmallImageSide / ph));
            h = kSmallImageSide;
        }
    }
    // Only the size is compared, not the pixels. A different picture of the same size would keep
    // the old copy, which is why ReleaseImages has to run before a new item is installed.
    if (m_pSmallImage && (!wanted || m_pSmallImage->GetWidth() != w || m_pSmallImage->GetHeight() != h))
        ReleaseDib(m_pSmallImage);
    if (!wanted || m_pSmallImage)
        return;
    AppServices &app = AppServices::Get();
    app.BeginWaitCursor();
    MemBlock bits = ResampleDibBits(picture->GetBits(), w, h);
    DIBMASK mask;
    ResampleDibMask(picture->GetMask(), &mask, w, h);
    auto *small = new CDIB;
    // If this fails no reduced copy is kept, and UpdateEffectImage works from the full picture
    // instead.
    if (bits && small->Attach(bits, mask.IsEmpty() ? nullptr : &mask) == IMG_OK) {
        small->m_useCount = 1;
        m_pSmallImage = small;
    } else {
        delete small;
    }
    app.EndWaitCursor();
}

void CLbImageParts::UpdateEffectImage()
{
    if (!m_pItem)
        return;
    // This has to come first, because the reduced copy is the preferred source for the effects
    // below.
    UpdateSmallImage();
    ReleaseDib(m_pEffectImage);
    if (!NeedsEffectImage(m_effect))
        return;
    // ApplyImageEffects gets a pointer to this copy, so nothing it writes there can reach the
    // record the user set.
    m_appliedEffect = m_effect;
    const CDIB *source = m_pSmallImage ? m_pSmallImage : m_pItem->m_pDib;
    if (!source || source->IsEmpty())
        return;
    if (auto made = ApplyImageEffects(source, &m_appliedEffect)) {
        made->m_useCount = 1;
        m_pEffectImage = made.release();
    }
}

// --- archive form ---

void CLbImageParts::Serialize(Archive &ar)
{
    CLbRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        StoreImageEffect(ar, m_effect);
        // The reader always expects an item: a part without a picture stores
        // an empty one, so that it and everything after it read back.
        if (m_pItem) {
            m_pItem->Serialize(ar);
        } else {
            CLbImageItem empty;
            empty.Serialize(ar);
        }
        StoreImageShadow(ar, m_shadow);
        return;
    }
    // The reading order must match the storing order above: effect record, item, then shadow. The
    // schema decides how the effect and the shadow are read.
    const uint32_t schema = FetchSchema(ar);
    // The item is replaced, not read into, because other parts may share the old one.
    ReleaseImages();
    // Whatever LoadImageEffect leaves alone in this range then has a new record's values, not
    // those of the record held before.
    ResetEffectTail(m_effect);
    m_pItem = new CLbImageItem;
    m_pItem->m_useCount = 1;
    LoadImageEffect(ar, m_effect, schema);
    m_pItem->Serialize(ar);
    // Up to schema 7 no shadow is read after the picture, so it is switched off and given fixed
    // values.
    if (schema <= 7) {
        UpgradeImageEffect(m_effect, schema);
        m_shadow.nOn = 0;
        m_shadow.crColor = 0;
        m_shadow.nOffsetX = 10;
        m_shadow.nOffsetY = 10;
        m_shadow.nDirection = 3;
        m_shadow.nDistance = 1;
    } else if (schema == 8) {
        // The older shadow placed itself by a direction and a distance;
        // offsets in percent are worked out from the part's size.
        IMAGESHADOW legacy;
        LoadOldImageShadow(ar, legacy);
        m_legacyShadow = {legacy.nOn, int32_t(legacy.crColor), legacy.nOffsetX, legacy.nOffsetY, legacy.nDirection,
                          legacy.nDistance};
        const CRectD box = PointsBox();
        const int side = int(std::max(box.Width(), box.Height()));
        // Distance 0 divides the longer side by 30, distance 2 by 10 and any other by 16. For a
        // part 480 by 200 with distance 1, q is 480 / 16 = 30.
        const int d = legacy.nDistance == 0 ? 30 : legacy.nDistance == 2 ? 10 : 16;
        const int q = side / d;
        int sx = q, sy = q;
        // Direction 0 makes both offsets negative, 1 only y and 2 only x; any other value leaves
        // both positive.
        switch (legacy.nDirection) {
        case 0:
            sx = -q;
            sy = -q;
            break;
        case 1:
            sy = -q;
            break;
        case 2:
            sx = -q;
            break;
        default:
            break;
        }
        m_shadow.nOn = legacy.nOn;
        m_shadow.crColor = legacy.crColor;
        // Halving cuts towards zero, so both signs give the same length: 31 becomes 15 and -31
        // becomes -15. With q = 30 and direction 1 the offsets are 15 and -15.
        m_shadow.nOffsetX = int32_t(0.5 * sx);
        m_shadow.nOffsetY = int32_t(0.5 * sy);
        m_shadow.nDirection = legacy.nDirection;
        m_shadow.nDistance = legacy.nDistance;
        m_shadow.nBlur = 5;
    } else {
        LoadImageShadow(ar, m_shadow);
    }
    UpdateEffectImage();
}

// --- copies ---

CLbParts *CLbImageParts::Clone(int share)
{
    auto *copy = new CLbImageParts(*this);
    // Sharing raises each count before the copy takes the pointer, so either part can be destroyed
    // first. Without sharing, the copy gets pictures of its own.
    if (share) {
        AddRefItem(m_pItem);
        copy->m_pItem = m_pItem;
        AddRefDib(m_pEffectImage);
        copy->m_pEffectImage = m_pEffectImage;
        AddRefDib(m_pSmallImage);
        copy->m_pSmallImage = m_pSmallImage;
        return copy;
    }
    if (m_pItem) {
        copy->m_pItem = CloneImageItem(m_pItem);
        // CloneImageItem returns a count of 0; the copy's hold makes it 1.
        copy->m_pItem->m_useCount = 1;
    }
    // The derived pictures are copied, not computed again. One that cannot be copied stays null in
    // the new part.
    for (auto [from, to] : {std::pair{m_pEffectImage, &copy->m_pEffectImage}, {m_pSmallImage, &copy->m_pSmallImage}}) {
        if (!from)
            continue;
        if (auto dib = from->Clone()) {
            dib->m_useCount = 1;
            *to = dib.release();
        }
    }
    return copy;
}

// --- properties ---

bool CLbImageParts::GetProperty(unsigned id, void *out, int *)
{
    if (!out)
        return false;
    switch (id) {
    case kPropImageEffect:
        *static_cast<IMAGEEFFECT *>(out) = m_effect;
        return true;
    case kPropImageShadow:
        *static_cast<IMAGESHADOW *>(out) = m_shadow;
        return true;
    default:
        return false;
    }
}

bool CLbImageParts::SetProperty(unsigned id, const void *in, int *)
{
    if (!in)
        return false;
    // The id alone says what in points to, and nothing checks it: the caller must pass a whole
    // record of the matching type.
    switch (id) {
    case kPropImageEffect:
        m_effect = *static_cast<const IMAGEEFFECT *>(in);
        break;
    case kPropImageShadow:
        m_shadow = *static_cast<const IMAGESHADOW *>(in);
        break;
    default:
        return false;
    }
    UpdateEffectImage();
    return true;
}

// --- geometry ---

void CLbImageParts::Scale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    if (m_bLock)
        return;
    // Factors that are infinite or not a number would spoil the points for good, so the scaling is
    // skipped for them.
    if (m_nPoints >= 2 && std::isfinite(sx) && std::isfinite(sy)) {
        EnsureTurned();
        // Outside fine selection the smaller factor serves both axes: 2 and 1.5 scale both by 1.5.
        // With fine selection, or without a host, each axis takes its own factor.
        if (host && !host->IsFineSelect(this)) {
            // Pictures keep their proportions.
            const double s = std::min(sx, sy);
            TurnPoints(-m_dAngle, centre, int(m_nTurned), m_pTurned.get());
            ScalePoints(centre, m_pTurned.get(), s, s);
            TurnPoints(m_dAngle, centre, int(m_nTurned), m_pTurned.get());
        } else {
            ScalePoints(centre, m_pTurned.get(), sx, sy);
        }
    }
    CommitGeometry(1);
}

void CLbImageParts::Rotate(double degrees, const CPointD *pivot)
{
    RotateMirroredContent(degrees, pivot);
}

void CLbImageParts::MakeSquare()
{
    if (m_bLock || m_nPoints < 2)
        return;
    const CDIB *picture = GetImageDib();
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return;
    CPointD c[4];
    GetBoundPolygon(c, 0);
    const CRectD before = BoxOf(4, c);
    // Read before the window is reset below, since the rectangle of the whole picture depends on
    // that window.
    const CRectD r = GetImageRect();
    double w = std::trunc(r.Width()), h = std::trunc(r.Height());
    // A full window without offset makes the frame show the whole picture again.
    m_effect.SetWindowWidth(100);
    m_effect.SetWindowHeight(100);
    m_effect.SetWindowOffsetX(0);
    m_effect.SetWindowOffsetY(0);
    const double ratio = double(picture->GetHeight()) / picture->GetWidth();
    // The side that is too long shrinks. For a square picture the ratio is 1: a rectangle of 200
    // by 400 has 2 > 1 and gets h = 200, while 400 by 200 gets w = 200. The test on w keeps a zero
    // width out of the division.
    if (w > 0 && h / w > ratio)
        h = w * ratio;
    else
        w = h / ratio;
    m_pPoints[1] = {m_pPoints[0].x + std::max(w, 1.0), m_pPoints[0].y + std::max(h, 1.0)};
    RecalcGeometry();
    GetBoundPolygon(c, 0);
    const CRectD after = BoxOf(4, c);
    // Changing the size of a turned part shifts its bounds, so the part is moved until their upper
    // left corner is back where it was.
    Move(before.left - after.left, before.top - after.top);
    UpdateEffectImage();
}

void CLbImageParts::FitToContent(double *maxSize, Dc *)
{
    const CDIB *picture = GetImageDib();
    if (m_bLock || m_nPoints < 2 || !picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return;
    FitToContentSize(picture->GetWidth(), picture->GetHeight(), maxSize);
}

void CLbImageParts::FitToImageAspect(int mode, Dc *)
{
    FitToImageProportion(mode, true);
}

void CLbImageParts::FitToImageProportion(int mode, bool keepCorner)
{
    const CDIB *picture = GetImageDib();
    if (!m_pItem || mode == 2 || m_bLock || m_nPoints < 2 || !picture || picture->GetWidth() <= 0 ||
        picture->GetHeight() <= 0)
        return;
    CPointD c[4];
    GetBoundPolygon(c, 0);
    const CRectD before = BoxOf(4, c);
    const double pw = picture->GetWidth(), ph = picture->GetHeight();
    CRectD r = PointsBox();
    double w = r.Width(), h = r.Height();
    // With a picture of 200 by 100 and a frame of 300 by 100, mode 0 keeps the height and gives
    // 200 by 100; mode 1 keeps the width and gives 300 by 150. Neither side falls below 1.
    if (mode == 0)
        w = std::max(1.0, h * pw / ph);
    else
        h = std::max(1.0, w * ph / pw);
    m_pPoints[0] = {r.left, r.top};
    m_pPoints[1] = {r.left + w, r.top + h};
    RecalcGeometry();
    GetBoundPolygon(c, 0);
    const CRectD after = BoxOf(4, c);
    if (keepCorner)
        Move(before.left - after.left, before.top - after.top);
    else
        Move(before.CenterPoint().x - after.CenterPoint().x, before.CenterPoint().y - after.CenterPoint().y);
}

int CLbImageParts::GetOutlinePolygon(CPointD out[4], double margin)
{
    if (m_effect.BorderOn())
        margin = std::max(margin, m_effect.BorderWidth() * 0.6);
    if (m_shadow.nOn) {
        const CRectD box = PointsBox();
        // The offsets are percentages of the part's own sides. For a part of 200 by 100 with both
        // at 10, the shifts are 20 and 10, so the margin is 20 + 2 = 22 on all sides. The margins
        // for border and shadow are not added up; the largest one counts.
        margin = std::max(margin, std::max(std::fabs(m_shadow.nOffsetY * box.Height() / 100.0),
                                           std::fabs(m_shadow.nOffsetX * box.Width() / 100.0)) +
                                      2);
    }
    GetBoundPolygon(out, margin);
    return 4;
}

void CLbImageParts::Invalidate(CLbEventDefine *host, int)
{
    InvalidateOutline(host);
}

bool CLbImageParts::UseRenderCache(Dc *dc, DRAWOPTIONS *options)
{
    // The print setting and the caller's option both come before the picture's needs, so either
    // can force direct drawing.
    if (dc->IsPrinting() && AppServices::Get().GetProfileInt("Config", "PrintDirect", 0) != 0)
        return false;
    if (options && options->m_bNoRenderCache)
        return false;
    const CDIB *picture = GetImageDib();
    // The cache is for what needs blending or softening: transparency, blur, a fade mask or a
    // picture with a mask of its own.
    return m_blockEffect.nTransparency != 0 || m_blockEffect.nBlur != 0 || m_effect.FadeMask().kind != 0 ||
           (picture && !picture->GetMask().IsEmpty());
}

CStockParamParts *CLbImageParts::CreateStockParam()
{
    return new CStockParamImageParts;
}
