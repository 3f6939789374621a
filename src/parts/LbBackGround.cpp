/*
 * Holds a page background's fill, adjustment and frame records with the pictures they use, reads
 * and writes them in several stored forms, and decides when drawing goes through the render cache.
 * Picture and record come first; RefreshEffectImage then derives the adjusted picture from the
 * two, which is why loading ends with it. m_builtFrom keeps the record that picture was asked for
 * with, m_appliedEffect the one handed to the pipeline, and both must travel with it. Items and
 * pictures are shared by use count, and ReleaseImages drops them together with the copies made
 * from them.
 */
#include "parts/LbBackGround.h"

#include "image/DibEffects.h"
#include "parts/AppServices.h"
#include "parts/ImageStockParams.h"
#include "platform/Dc.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_SERIAL(CLbBackGround, CLbRectParts, CLbParts::kSchema)

namespace {

// Document file versions at which the stored form changed.
constexpr uint32_t kOldFillOnly = 0x400;
constexpr uint32_t kOldFillWithFit = 0x601;
constexpr uint32_t kEdgeAndFit = 0x700;
constexpr uint32_t kEffectFormB = 0x701;
constexpr uint32_t kEffectFormC = 0xA01;
constexpr uint32_t kEffectWhole = 0xC01;

// The gradient stops and colours both records start with.
template <class R>
void DefaultGradient(R &r)
{
    // A new record is all zero bytes, so stop 0 sits at position 0 and stop 1 stays black: white
    // to black over 0 to 100.
    r.SetColorCount(2);
    r.SetStopPosition(1, 100);
    r.SetStopColor(0, 0xFFFFFF);
    r.put16(110, 1);
}

// Reads the fill record of files up to version 0x601 into fill; answers the
// hatch field, which 0x601 files use for the fit mode.
int32_t LoadOldFill(Archive &ar, BGFILLPARAM &fill, bool withWords)
{
    uint8_t raw[128] = {};
    ar.ReadExact(raw, withWords ? 128 : 120);
    auto i32 = [&](size_t o) {
        return int32_t(uint32_t(raw[o]) | uint32_t(raw[o + 1]) << 8 | uint32_t(raw[o + 2]) << 16 |
                       uint32_t(raw[o + 3]) << 24);
    };
    auto f64 = [&](size_t o) {
        double d;
        std::memcpy(&d, raw + o, 8);
        return d;
    };
    fill = BGFILLPARAM();
    const int32_t kind = i32(0);
    // Old kinds run from 1 to 4 and map to 0 to 3, so 4 becomes BG_IMAGE; anything else becomes a
    // plain colour.
    fill.SetKind(uint16_t(kind >= 1 && kind <= 4 ? kind - 1 : 0));
    fill.SetHatch(i32(4));
    fill.SetColor(COLORREF(i32(8)));
    fill.SetColor2(COLORREF(i32(12)));
    fill.SetGradShape(i32(16));
    fill.SetGradAngle(std::fabs(f64(24)));
    fill.SetGradOffset(f64(32), f64(40));
    fill.SetColorCount(uint16_t(i32(48)));
    for (int i = 0; i < 8; ++i) {
        fill.SetStopPosition(i, uint16_t(i32(52 + 4 * size_t(i))));
        fill.SetStopColor(i, COLORREF(i32(84 + 4 * size_t(i))));
    }
    // The words begin at byte 116 of the long form; the short form has none and gets zeros.
    for (int i = 0; i < 5; ++i)
        fill.SetGradWord(i, withWords ? uint16_t(raw[116 + 2 * i] | raw[117 + 2 * i] << 8) : 0);
    fill.put16(110, 1);
    return i32(4);
}

// The adjustment record in the form of the file's version.
void LoadBackgroundEffect(Archive &ar, IMAGEEFFECT &e, uint32_t v)
{
    if (v >= kEffectWhole) {
        ar.ReadExact(e.data(), IMAGEEFFECT::kSize);
        return;
    }
    const size_t n = v >= kEffectFormC ? 176 : 112;
    uint8_t form[176] = {};
    ar.ReadExact(form, n);
    uint8_t *d = e.data();
    auto copy = [&](size_t to, size_t from, size_t len) { std::memcpy(d + to, form + from, len); };
    if (v >= kEffectFormC) {
        // The gaps at 42, 84 and 134 and the tail from 172 are skipped, so those bytes of e keep
        // what SetDefaults put there.
        copy(0, 0, 42);
        copy(44, 44, 40);
        copy(88, 88, 46);
        copy(136, 136, 36);
        return;
    }
    if (v >= kEffectFormB) {
        copy(0, 0, 36);
    } else {
        // This form lacks the four bytes at 16, so what follows lies four bytes earlier: 16 to 31
        // go to 20 to 35, and 36 and 40 below go to 40 and 44. From 64 on both forms agree.
        copy(0, 0, 16);
        e.SetAutoTopLeftKey(0);
        copy(20, 16, 16);
    }
    e.SetTolerance(0);
    copy(40, v >= kEffectFormB ? 40 : 36, 2);
    copy(44, v >= kEffectFormB ? 44 : 40, 20);
    copy(64, 64, 8);
    copy(72, 72, 12);
    copy(88, 88, 8);
    copy(96, 96, 8);
    e.SetBlur(0);
    e.SetMosaic(0);
}

// The fields the effect image depends on: the key colours the pipeline
// adjusts (bytes 12 to 39), tone, monotone and tint, blur, mosaic, the fade
// mask and the special effect with all its parameters (72 to 155).
bool SameAdjustments(const IMAGEEFFECT &a, const IMAGEEFFECT &b)
{
    return std::memcmp(a.data() + 12, b.data() + 12, 40 - 12) == 0 &&
           std::memcmp(a.data() + 72, b.data() + 72, 156 - 72) == 0;
}

bool AsksForAdjustments(const IMAGEEFFECT &e)
{
    return e.ReservedAdjustment() != 0 || e.Contrast() != 0 || e.Brightness() != 0 || e.Blur() != 0 ||
           e.Monotone() != 0 || e.Mosaic() != 0 || e.Gamma() != 1.0 || e.SpecialEffect() != 0 ||
           e.FadeMask().kind != 0;
}

} // namespace

// --- records ---

BGFILLPARAM::BGFILLPARAM()
{
    SetColor(0xFFFFFF);
    DefaultGradient(*this);
}

int32_t BGFILLPARAM::Hatch() const
{
    // Only the reading is limited; the stored number stays in the record and is written to the
    // file unchanged.
    const int32_t h = i32(4);
    return h >= 0 && h < 6 ? h : 0;
}

BGFRAMEPARAM::BGFRAMEPARAM()
{
    SetWidth(1);
    SetColor2(0xFFFFFF);
    DefaultGradient(*this);
}

int32_t BGFRAMEPARAM::Hatch() const
{
    const int32_t h = i32(8);
    return h >= 0 && h < 6 ? h : 0;
}

// --- construction ---

CLbBackGround::CLbBackGround() : CLbRectParts(CRectD(0, 0, 0, 0))
{
    SetDefaults();
}

// Copies the settings but no pictures, and starts the fit mode at FIT_COVER; Clone adds the
// pictures and the real fit mode.
CLbBackGround::CLbBackGround(const CLbBackGround &other)
    : CLbRectParts(other), m_fill(other.m_fill), m_effect(other.m_effect), m_frame(other.m_frame),
      m_bFrameOn(other.m_bFrameOn), m_nCdEdgeMode(other.m_nCdEdgeMode), m_nFitMode(FIT_COVER),
      m_appliedEffect(other.m_effect)
{
}

CLbBackGround::~CLbBackGround()
{
    ReleaseImages(true);
}

void CLbBackGround::SetDefaults()
{
    m_fill = BGFILLPARAM();
    m_effect = IMAGEEFFECT();
    m_frame = BGFRAMEPARAM();
    m_bFrameOn = 0;
    m_nCdEdgeMode = 2;
    m_nFitMode = FIT_COVER;
}

void CLbBackGround::ReleaseImages(bool withFrameImage)
{
    ReleaseItem(m_pImage);
    ReleaseDib(m_pEffectImage);
    if (withFrameImage)
        ReleaseItem(m_pFrameImage);
    m_screenPicture.Clear();
    m_tileCopy.Clear();
    FreeRenderCache();
}

CLbParts *CLbBackGround::Clone(int share)
{
    auto *copy = new CLbBackGround(*this);
    copy->m_nFitMode = m_nFitMode;
    // A shared clone points at the same items and only raises their use counts; otherwise the
    // clone gets its own copies with a count of 1.
    if (share) {
        AddRefItem(m_pImage);
        copy->m_pImage = m_pImage;
        AddRefItem(m_pFrameImage);
        copy->m_pFrameImage = m_pFrameImage;
        AddRefDib(m_pEffectImage);
        copy->m_pEffectImage = m_pEffectImage;
        // Without these two records the copy's next refresh would compare against a default record
        // and could rebuild the adjusted picture.
        copy->m_appliedEffect = m_appliedEffect;
        copy->m_builtFrom = m_builtFrom;
        return copy;
    }
    for (auto [from, to] : {std::pair{m_pImage, &copy->m_pImage}, {m_pFrameImage, &copy->m_pFrameImage}}) {
        if (from) {
            *to = CloneImageItem(from);
            (*to)->m_useCount = 1;
        }
    }
    if (m_pEffectImage) {
        if (auto dib = m_pEffectImage->Clone()) {
            dib->m_useCount = 1;
            copy->m_pEffectImage = dib.release();
            copy->m_appliedEffect = m_appliedEffect;
            copy->m_builtFrom = m_builtFrom;
        }
    }
    return copy;
}

// --- pictures ---

bool CLbBackGround::LoadImageFile(const QString &path)
{
    // The file goes into an item of its own, so the present pictures and settings are given up
    // only once reading has succeeded.
    auto *item = new CLbImageItem;
    item->m_useCount = 1;
    if (!LoadImageFileIntoItem(path, item)) {
        ReleaseItem(item);
        return false;
    }
    ReleaseImages(true);
    SetDefaults();
    m_pImage = item;
    m_fill.SetKind(BG_IMAGE);
    RefreshEffectImage();
    return true;
}

bool CLbBackGround::SetImageItem(CLbImageItem *item)
{
    if (!item)
        return false;
    // Passing the present item again must not release it, since it is used further down.
    if (item != m_pImage) {
        ReleaseItem(m_pImage);
        m_pImage = item;
    }
    // RefreshEffectImage compares records, not pictures, so it could keep the old picture's
    // adjusted copy if that were not dropped here.
    ReleaseDib(m_pEffectImage);
    FreeRenderCache();
    item->m_useCount = 1;
    m_fill.SetKind(BG_IMAGE);
    RefreshEffectImage();
    return true;
}

void CLbBackGround::SetFrameImageItem(CLbImageItem *item)
{
    if (item == m_pFrameImage)
        return;
    AddRefItem(item);
    ReleaseItem(m_pFrameImage);
    m_pFrameImage = item;
}

void CLbBackGround::SetRect(const CRectD &r)
{
    m_pPoints[0] = {r.left, r.top};
    m_pPoints[1] = {r.right, r.bottom};
    RecalcGeometry();
}

void CLbBackGround::RefreshEffectImage()
{
    const CDIB *picture = GetImage();
    if (!picture || picture->IsEmpty())
        return;
    if (!AsksForAdjustments(m_effect)) {
        ReleaseDib(m_pEffectImage);
        return;
    }
    // Every field the adjusted picture depends on counts; a change of any
    // of them builds it anew.
    if (m_pEffectImage && SameAdjustments(m_effect, m_builtFrom)) {
        // Kept: the record follows the live one but for the key colours,
        // which the pipeline rewrote to match the adjusted picture.
        const IMAGEEFFECT previous = m_appliedEffect;
        m_appliedEffect = m_effect;
        std::memcpy(m_appliedEffect.data() + 20, previous.data() + 20, 16);
        return;
    }
    ReleaseDib(m_pEffectImage);
    // Taken before the pipeline may rewrite key colours in m_appliedEffect: later refreshes
    // compare with what was asked for, as rewritten colours could look like a change and rebuild
    // the picture every time.
    m_builtFrom = m_effect;
    m_appliedEffect = m_effect;
    if (auto made = ApplyImageEffects(picture, &m_appliedEffect)) {
        made->m_useCount = 1;
        m_pEffectImage = made.release();
    }
}

// --- archive form ---

void CLbBackGround::Serialize(Archive &ar)
{
    CLbRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        // The kind is corrected in copies, so storing leaves the live records as they are.
        BGFILLPARAM fill = m_fill;
        const bool withImage = fill.Kind() == BG_IMAGE && m_pImage;
        // An image background whose picture is gone is stored as a colour:
        // a reader would otherwise expect a picture that is not there.
        if (fill.Kind() == BG_IMAGE && !withImage)
            fill.SetKind(BG_COLOR);
        BGFRAMEPARAM frame = m_frame;
        const bool withFrameImage = frame.Kind() == BG_IMAGE && m_pFrameImage;
        if (frame.Kind() == BG_IMAGE && !withFrameImage)
            frame.SetKind(BG_COLOR);
        ar.Write(fill.data(), BGFILLPARAM::kSize);
        StoreImageEffect(ar, m_effect);
        if (withImage)
            m_pImage->Serialize(ar);
        ar.Write(frame.data(), BGFRAMEPARAM::kSize);
        if (withFrameImage)
            m_pFrameImage->Serialize(ar);
        ar << m_bFrameOn << m_nCdEdgeMode << m_nFitMode;
        return;
    }

    // Fields that an older file lacks keep these defaults: a file of 0x601 has no adjustment or
    // frame record, and one of 0x6FF ends with edge mode 2 and FIT_COVER.
    ReleaseImages(true);
    SetDefaults();
    const uint32_t v = ar.fileVersion();
    auto readItem = [&ar](CLbImageItem *&slot) {
        slot = new CLbImageItem;
        slot->m_useCount = 1;
        slot->Serialize(ar);
    };
    if (v <= kOldFillWithFit) {
        // Versions up to 0x400 read 120 bytes, 0x401 to 0x601 read 128.
        const int32_t hatch = LoadOldFill(ar, m_fill, v > kOldFillOnly);
        if (v == kOldFillWithFit) {
            // Only 0x601 itself keeps the fit mode in the hatch field; the field is then cleared
            // so that it is not taken for a hatch.
            m_nFitMode = hatch;
            m_fill.SetHatch(0);
        }
        if (m_fill.Kind() == BG_IMAGE)
            readItem(m_pImage);
        RefreshEffectImage();
        return;
    }
    ar.ReadExact(m_fill.data(), BGFILLPARAM::kSize);
    LoadBackgroundEffect(ar, m_effect, v);
    // The kind just read tells whether a picture follows, which is why storing never leaves
    // BG_IMAGE without one.
    if (m_fill.Kind() == BG_IMAGE)
        readItem(m_pImage);
    ar.ReadExact(m_frame.data(), BGFRAMEPARAM::kSize);
    if (m_frame.Kind() == BG_IMAGE)
        readItem(m_pFrameImage);
    ar >> m_bFrameOn;
    if (v >= kEdgeAndFit)
        ar >> m_nCdEdgeMode >> m_nFitMode;
    RefreshEffectImage();
}

bool CLbBackGround::UseRenderCache(Dc *dc, DRAWOPTIONS *options)
{
    if (options && options->m_bNoRenderCache)
        return false;
    const bool allowed = !(dc->IsPrinting() && AppServices::Get().GetProfileInt("Config", "PrintDirect", 0) != 0);
    const CDIB *picture = GetImage();
    if (m_fill.Kind() == BG_IMAGE && picture) {
        // The fade drawn is always the one being edited.
        std::memcpy(m_appliedEffect.data() + 112, m_effect.data() + 112, 24);
        // A plain picture is drawn directly; transparency, blur, a fade or a mask sends it through
        // the cache.
        return allowed && (m_blockEffect.nTransparency != 0 || m_blockEffect.nBlur != 0 ||
                           m_appliedEffect.FadeMask().kind != 0 || !picture->GetMask().IsEmpty());
    }
    // Without a picture only blur needs the cache; transparency alone does not.
    return allowed && m_blockEffect.nBlur != 0;
}

CStockParamParts *CLbBackGround::CreateStockParam()
{
    return new CStockParamBackgroundParts;
}
