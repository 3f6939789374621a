/*
 * Plays 16-bit and enhanced metafiles onto a device context. PlayWmf and PlayEmf check the header,
 * build a Player, give it the frame or header and the size of the object table, call Apply once,
 * and then step through the records by their own sizes. State records change the mapping held in
 * Player::m, and Apply folds that mapping into one world transform, so drawing records can pass
 * their coordinates to the device context unchanged. A record that is too short or cannot be drawn
 * is counted as refused and play goes on, while an impossible record size ends it. The Player
 * saves the device context when it is built and restores it when it is destroyed.
 */
#include "platform/metafile/Metafile.h"

#include "platform/Codepage.h"
#include "platform/Dc.h"
#include "platform/DcRegion.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace metafile {

namespace {

// Built byte by byte, so neither the alignment of p nor the byte order of the machine matters. The
// caller must have checked that two bytes are there.
uint16_t Le16(const uint8_t *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
// Each byte is widened to unsigned before the shift, because a top byte of 0x80 or more shifted by
// 24 would not fit a signed int.
uint32_t Le32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The largest object table the player keeps, whatever a header claims.
constexpr size_t kMaxObjects = 4096;
// Nesting of saved states inside one picture.
constexpr size_t kMaxSaveDepth = 256;

// Bounds-checked little-endian access to one record; a read past the end
// marks the record bad and answers 0.
struct Bytes {
    // A view of the record, so the picture's bytes must outlive this struct.
    std::span<const uint8_t> b;
    mutable bool bad = false;

    // The first test keeps the subtraction in the second from wrapping, and no sum of off and n is
    // formed that could overflow. With 10 bytes, off 8 and n 4 the answer is false, since only 2
    // bytes remain.
    bool Has(size_t off, size_t n) const { return off <= b.size() && n <= b.size() - off; }
    uint32_t U32(size_t off) const
    {
        if (!Has(off, 4)) {
            bad = true;
            return 0;
        }
        return Le32(b.data() + off);
    }
    int32_t I32(size_t off) const { return int32_t(U32(off)); }
    uint16_t U16(size_t off) const
    {
        if (!Has(off, 2)) {
            bad = true;
            return 0;
        }
        return Le16(b.data() + off);
    }
    int16_t I16(size_t off) const { return int16_t(U16(off)); }
    // The four bytes are taken over as the bits of a float, so a record can deliver infinities or
    // not-a-number; the world transform records test for that with Finite.
    float F32(size_t off) const
    {
        uint32_t v = U32(off);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
};

// Scales and shifts so that the source corner (sl, st) lands on d's corner. A source from x 100,
// 200 wide, onto d from 10, 50 wide, gives kx 0.25 and a shift of -15: 100 goes to 10 and 300 to
// 60. A negative sw or sh mirrors that axis; zero must be ruled out by the caller, as both are
// divisors.
QTransform RectToRect(double sl, double st, double sw, double sh, const IntRect &d)
{
    const double kx = d.Width() / sw, ky = d.Height() / sh;
    return QTransform(kx, 0, 0, ky, d.left - sl * kx, d.top - st * ky);
}

// Stricter than its name: finite values of 1e12 and more are turned down too, so that absurd
// scales from a record do not reach the device context.
bool Finite(const QTransform &t)
{
    const double v[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    return std::all_of(std::begin(v), std::end(v), [](double x) { return std::isfinite(x) && std::fabs(x) < 1e12; });
}

// Both types multiply a row vector from the left, so the elements are copied name by name without
// transposing. The perspective part of a QTransform has no place in XFORM; the transforms built
// here do not use it.
XFORM ToXform(const QTransform &t)
{
    XFORM x;
    x.eM11 = t.m11();
    x.eM12 = t.m12();
    x.eM21 = t.m21();
    x.eM22 = t.m22();
    x.eDx = t.dx();
    x.eDy = t.dy();
    return x;
}

// A drawing object of the picture's table.
struct Object {
    // Says which of the members below counts. Free marks an empty slot that FreeSlot may hand out.
    // Other marks a slot that is taken by something the player does not draw with, such as a
    // palette, so that the objects after it keep the numbers the file expects.
    enum Type { Free, PenObj, BrushObj, FontObj, Other } type = Free;
    Pen pen;
    Brush brush;
    Font font;
    bool ansiText = false; // the font's texts are single-byte Western text
};

// The mapping state the records change; saved and restored with the
// device context's own state.
struct Mapping {
    int mapMode = MM_TEXT;
    // The extents start at 1 and their setters ignore zero, which is what allows PageToDevice to
    // divide by the window's extent without a test.
    double winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
    double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
    // 16-bit metafiles: which of the window's origin and extent the records
    // set (the frame stands in for the rest).
    bool winOrgSet = false, winExtSet = false;
    QTransform world; // enhanced metafiles only
    // Copied from the selected font, so that restoring a saved state also brings back how the
    // bytes of a text are to be read.
    bool ansiText = false;
    bool fontSelected = false; // else texts use the device's default font
};

// Millimetres per logical unit of the metric mapping modes; 0 for the others.
double MetricUnitMm(int mapMode)
{
    // The English modes count hundredths and thousandths of an inch: 25.4 / 100 is 0.254. A twip
    // is 1/1440 inch. Callers also use a result above 0 as the test for a metric mode.
    switch (mapMode) {
    case MM_LOMETRIC: return 0.1;
    case MM_HIMETRIC: return 0.01;
    case MM_LOENGLISH: return 0.254;
    case MM_HIENGLISH: return 0.0254;
    case MM_TWIPS: return 25.4 / 1440;
    default: return 0;
    }
}

// Single-byte Western text as the Western Windows code page reads it: the
// bytes 0x80 to 0x9F hold the euro sign, the curly quotes, the dashes and
// the ellipsis; the five bytes it leaves undefined keep their own values.
QString WesternText(std::string_view bytes)
{
    static constexpr char16_t k80[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString s;
    s.resize(qsizetype(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The cast matters where char is signed: a byte from 0x80 up would be negative, miss the
        // range test below and turn into a wrong character.
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Outside 0x80 to 0x9F a byte is already the Unicode number of its character, so the table
        // is needed for those 32 values alone.
        s[qsizetype(i)] = QChar(c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : char16_t(c));
    }
    return s;
}

// The state of one picture while it plays: the object table, the stack of saved mappings, and the
// transforms worked out from the current mapping. After construction it needs SetWmfFrame or
// SetEmf, then SetObjectCount, then Apply, before the first record. It keeps a reference to the
// device context, which must outlive it.
class Player
{
public:
    Player(Dc &dc, bool enhanced, const IntRect &dest) : m_dc(dc), m_enhanced(enhanced), m_dest(dest)
    {
        // Saved before anything is changed, so that the destructor can undo every setting made
        // below and by the records.
        m_level = m_dc.SaveDC();
        // Without the advanced mode the caller has no world transform, and m_callerWorld stays the
        // identity.
        if (m_dc.GetGraphicsMode() == GM_ADVANCED) {
            const XFORM w = m_dc.GetWorldTransform();
            m_callerWorld = QTransform(w.eM11, w.eM12, w.eM21, w.eM22, w.eDx, w.eDy);
        }
        // Must be read before Apply sets the picture's own world transform, because clip regions
        // are later placed by the caller's mapping, not the picture's.
        m_callerToDevice = m_dc.LogicalToDevice();
        Region r;
        // An answer of 1 means that a clip region is set. Otherwise m_callerClip stays empty and
        // ResetClip removes clipping altogether.
        if (m_dc.GetClipRgn(r) == 1)
            m_callerClip = r;
        // World transforms belong to the advanced graphics mode, and Apply expresses the whole
        // mapping of the picture as one.
        m_dc.SetGraphicsMode(GM_ADVANCED);
        // The picture starts from the defaults of a fresh device context.
        m_dc.SelectPen(Pen::BlackCosmetic());
        m_dc.SelectBrush(Brush::Solid(0xFFFFFF));
        m_dc.SetBkMode(OPAQUE);
        m_dc.SetBkColor(0xFFFFFF);
        m_dc.SetTextColor(0);
        m_dc.SetTextAlign(TA_LEFT | TA_TOP);
        m_dc.SetPolyFillMode(ALTERNATE);
        m_dc.SetROP2(R2_COPYPEN);
        m_dc.MoveTo(0, 0);
    }
    // Drops a path the picture may have left open, then restores by the level from the
    // constructor. Restoring by level also unwinds saves for which the picture had no matching
    // restore.
    ~Player()
    {
        m_dc.AbortPath();
        m_dc.RestoreDC(m_level);
    }

    // The record players raise these directly. A refused record stays in the played count too, so
    // the two numbers overlap.
    PlayStats stats;

    // --- set-up ---
    void SetWmfFrame(const IntRect &frame, int unitsPerInch)
    {
        // The frame serves as the window until records set one of their own. A unitsPerInch of
        // zero or less makes DefaultFont assume 96.
        m_frame = frame;
        m_unitsPerInch = unitsPerInch;
    }
    // Works out m_outer, which takes pixels of the reference device to the destination. The
    // resolution comes from the device's size in pixels and millimetres: 1920 pixels over 480 mm
    // make 4 pixels per millimetre. A size that is not positive gives way to 96 dots per inch.
    void SetEmf(const EmfHeader &h)
    {
        m_emf = h;
        // Pixels of the reference device per millimetre.
        m_pxPerMmX = h.millimeters.cx > 0 && h.device.cx > 0 ? double(h.device.cx) / h.millimeters.cx : 96 / 25.4;
        m_pxPerMmY = h.millimeters.cy > 0 && h.device.cy > 0 ? double(h.device.cy) / h.millimeters.cy : 96 / 25.4;
        // The frame is in hundredths of a millimetre, hence the division: at 4 pixels per
        // millimetre a right edge of 10000 (100 mm) becomes pixel 400.
        double l = h.frame.left * m_pxPerMmX / 100.0, t = h.frame.top * m_pxPerMmY / 100.0;
        double r = h.frame.right * m_pxPerMmX / 100.0, b = h.frame.bottom * m_pxPerMmY / 100.0;
        // An empty or inverted frame is replaced by the bounds. These include their last pixel, so
        // 1 is added: bounds from 0 to 99 are 100 pixels wide. Adding it as a double keeps the
        // largest int from overflowing.
        if (!(r > l && b > t)) {
            l = h.bounds.left;
            t = h.bounds.top;
            r = h.bounds.right + 1.0;
            b = h.bounds.bottom + 1.0;
        }
        if (r > l && b > t)
            m_outer = RectToRect(l, t, r - l, b - t, m_dest);
        else
            m_visible = false;
    }
    // Every slot starts out free. Objects numbered beyond the cap are later refused by Put and
    // Select rather than enlarging the table.
    void SetObjectCount(size_t n) { m_objects.assign(std::min(n, kMaxObjects), Object{}); }

    // --- state ---
    void Apply()
    {
        // logical -> (world) -> page -> the caller's logical units; the page
        // part alone says whether the picture's mapping mirrors.
        QTransform page;
        // In an enhanced metafile the records map to pixels of the reference device, and m_outer
        // carries those to the destination. In a 16-bit one the window is laid straight onto the
        // destination.
        if (m_enhanced) {
            m_pre = m.world;
            const QTransform p = PageToDevice();
            // The page mapping only scales and shifts, so the sign of each scale tells whether
            // that axis is mirrored. The picture's world transform is left out on purpose: Text
            // and ArcFigure correct for page mirroring alone.
            m_pageFlipX = p.m11() < 0;
            m_pageFlipY = p.m22() < 0;
            page = p * m_outer;
        } else {
            m_pre = QTransform();
            double l = 0, t = 0, w = 0, h = 0;
            WmfWindow(l, t, w, h);
            // RectToRect would divide by these. Drawing records are skipped until a later record
            // gives the window a size and Apply runs again.
            if (w == 0 || h == 0) {
                m_visible = false;
                return;
            }
            // Kept with its sign for DefaultFont, which compares its size with the frame's height.
            m_wmfExtY = h;
            m_pageFlipX = w < 0;
            m_pageFlipY = h < 0;
            page = RectToRect(l, t, w, h, m_dest);
        }
        // A Qt product applies its left factor first: page mapping, then the caller's world. The
        // transform is kept in two halves because Text has to put a mirroring between them.
        m_post = page * m_callerWorld;
        const QTransform full = m_pre * m_post;
        // The tests run from left to right, so a transform that is not finite or cannot be
        // inverted does not reach the device context. The result is worked out afresh on each
        // call, so a picture can become drawable again after a bad mapping.
        m_visible = Finite(full) && full.isInvertible() && m_dc.SetWorldTransform(ToXform(full));
    }

    // The window of a 16-bit metafile: what its records set, the frame
    // standing in for what they leave out (a window moved by its origin
    // alone keeps the frame's size). The metric modes count y upward with
    // their extent fixed: the frame's size then, turned up.
    void WmfWindow(double &l, double &t, double &w, double &h) const
    {
        // Once records set either part of the window, the origin comes from them, and it is 0 if
        // they gave an extent alone. With a frame starting at 50 and just an extent set, the
        // window starts at 0.
        l = m.winOrgSet || m.winExtSet ? m.winOrgX : m_frame.left;
        t = m.winOrgSet || m.winExtSet ? m.winOrgY : m_frame.top;
        // The extent falls back on the frame by itself, without regard to the origin.
        w = m.winExtSet ? m.winExtX : m_frame.Width();
        h = m.winExtSet ? m.winExtY : m_frame.Height();
        // The size keeps its amount and loses its sign: a height of 300 becomes -300, which makes
        // Apply mirror the y axis.
        if (MetricUnitMm(m.mapMode) > 0) {
            w = std::fabs(w);
            h = -std::fabs(h);
        }
    }

    // The enhanced metafile's page-to-reference-device mapping.
    QTransform PageToDevice() const
    {
        const double unitMm = MetricUnitMm(m.mapMode);
        double sx = 1, sy = 1;
        // Extents play no part in a metric mode. At 4 pixels per millimetre MM_LOMETRIC gives 0.1
        // * 4 = 0.4 pixels per unit, and sy is negative because y counts upward.
        if (unitMm > 0) {
            sx = unitMm * m_pxPerMmX;
            sy = -unitMm * m_pxPerMmY;
        } else if (m.mapMode == MM_ISOTROPIC || m.mapMode == MM_ANISOTROPIC) {
            sx = m.vpExtX / m.winExtX;
            sy = m.vpExtY / m.winExtY;
            // Both axes take the smaller of the two scales, and each keeps its own direction: 2
            // and -0.5 become 0.5 and -0.5.
            if (m.mapMode == MM_ISOTROPIC) {
                const double k = std::min(std::fabs(sx), std::fabs(sy));
                sx = std::copysign(k, sx);
                sy = std::copysign(k, sy);
            }
        }
        // The shift puts the window's origin on the viewport's origin. With a window origin of
        // 100, a viewport origin of 10 and a scale of 0.5, x = 100 gives 50 + 10 - 50 = 10.
        return QTransform(sx, 0, 0, sy, m.vpOrgX - m.winOrgX * sx, m.vpOrgY - m.winOrgY * sy);
    }

    // A mode outside the known range leaves the old one in force and is not counted as refused.
    void SetMapMode(int mode)
    {
        if (mode >= MM_TEXT && mode <= MM_ANISOTROPIC) {
            m.mapMode = mode;
            Apply();
        }
    }
    void SetWindowOrg(double x, double y)
    {
        m.winOrgX = x;
        m.winOrgY = y;
        // The flag and not the value tells WmfWindow that a record spoke, since 0 is a perfectly
        // good origin.
        m.winOrgSet = true;
        Apply();
    }
    void SetWindowExt(double x, double y)
    {
        // A zero would collapse the mapping and is a divisor in PageToDevice. The whole call is
        // dropped, so the two extents change together or not at all.
        if (x == 0 || y == 0)
            return;
        m.winExtX = x;
        m.winExtY = y;
        m.winExtSet = true;
        Apply();
    }
    // The viewport is read by PageToDevice alone. In a 16-bit metafile the values are stored, but
    // the window still fills the destination.
    void SetViewportOrg(double x, double y)
    {
        m.vpOrgX = x;
        m.vpOrgY = y;
        Apply();
    }
    void SetViewportExt(double x, double y)
    {
        if (x == 0 || y == 0)
            return;
        m.vpExtX = x;
        m.vpExtY = y;
        Apply();
    }

    // Pushes onto m_stack and onto the device context together, and at the depth limit does
    // neither. Restore relies on the two staying in step.
    void Save()
    {
        if (m_stack.size() >= kMaxSaveDepth)
            return;
        m_stack.push_back(m);
        m_dc.SaveDC();
    }
    // A negative number counts back from the latest save, a positive one counts up from the first.
    // With three saves, -1 and 3 both go back one state, and 1 goes back all three. The negation
    // is done in 64 bits because the smallest int has no positive counterpart.
    void Restore(int relative)
    {
        // Only states saved by the picture itself can be restored.
        size_t back = relative < 0 ? size_t(-int64_t(relative)) : 0;
        if (relative > 0) {
            // An absolute level counts from the picture's first save.
            if (size_t(relative) > m_stack.size())
                return;
            back = m_stack.size() - size_t(relative) + 1;
        }
        // Going back further would pop the state that the constructor or the caller saved.
        if (back == 0 || back > m_stack.size())
            return;
        // The same count fits the device context, because each entry of m_stack stands for one
        // save there.
        m_dc.RestoreDC(-int(back));
        // Must be copied before the stack shrinks. The states saved after the one restored are
        // dropped with it.
        m = m_stack[m_stack.size() - back];
        m_stack.resize(m_stack.size() - back);
        // The device context has its settings back, but m_pre, m_post and the mirroring flags
        // belong to the player and must be worked out again from m.
        Apply();
    }

    // --- objects ---
    // The lowest free slot (16-bit metafiles); -1 when the table is full.
    int FreeSlot() const
    {
        for (size_t i = 0; i < m_objects.size(); ++i)
            if (m_objects[i].type == Object::Free)
                return int(i);
        return -1;
    }
    // Takes the -1 of FreeSlot as well, so a 16-bit picture whose table is full ends in the
    // refused count. An object already in the slot is replaced.
    void Put(int index, Object o)
    {
        if (index < 0 || size_t(index) >= m_objects.size()) {
            ++stats.refused;
            return;
        }
        m_objects[size_t(index)] = std::move(o);
    }
    void Select(uint32_t index)
    {
        if (index >= m_objects.size()) {
            ++stats.refused;
            return;
        }
        SelectObject(m_objects[index]);
    }
    // An empty slot or one of type Other changes nothing, so the tool selected before stays in
    // use.
    void SelectObject(const Object &o)
    {
        switch (o.type) {
        case Object::PenObj: m_dc.SelectPen(o.pen); break;
        case Object::BrushObj: m_dc.SelectBrush(o.brush); break;
        case Object::FontObj:
            m_dc.SelectFont(o.font);
            m.ansiText = o.ansiText;
            // From here on Text leaves the font alone. The flag lies in m, so a restore to a state
            // before the first font brings the default font back.
            m.fontSelected = true;
            break;
        default: break;
        }
    }
    // Emptying the slot is more than tidying: in a 16-bit metafile the next object created takes
    // the lowest free slot, so later numbers in the file depend on each deletion.
    void Delete(uint32_t index)
    {
        if (index >= m_objects.size()) {
            ++stats.refused;
            return;
        }
        m_objects[index] = Object{};
    }
    // Takes the stock object's number without the high bit that marks it in an enhanced metafile.
    // It builds a temporary object and goes through SelectObject, just like an object of the
    // table.
    void SelectStock(uint32_t stock)
    {
        Object o;
        switch (stock) {
        case 0: o = {Object::BrushObj, {}, Brush::Solid(0xFFFFFF)}; break;
        case 1: o = {Object::BrushObj, {}, Brush::Solid(0xC0C0C0)}; break;
        case 2: o = {Object::BrushObj, {}, Brush::Solid(0x808080)}; break;
        case 3: o = {Object::BrushObj, {}, Brush::Solid(0x404040)}; break;
        case 4: o = {Object::BrushObj, {}, Brush::Solid(0)}; break;
        case 5: o = {Object::BrushObj, {}, Brush::Null()}; break;
        case 6: o = {Object::PenObj, Pen::Create(PS_SOLID, 0, 0xFFFFFF)}; break;
        case 7: o = {Object::PenObj, Pen::BlackCosmetic()}; break;
        case 8: o = {Object::PenObj, Pen::Null()}; break;
        default: return; // fonts and palettes of the system: keep the current ones
        }
        SelectObject(o);
    }

    // Turns a record's pen style into one the device context draws. Styles past PS_INSIDEFRAME
    // become solid, and so does PS_INSIDEFRAME itself. The mask on the colour keeps red, green and
    // blue and drops the top byte.
    static Pen MakePen(uint32_t style, int width, COLORREF color)
    {
        const int kind = int(style & PS_STYLE_MASK);
        if (kind > PS_INSIDEFRAME)
            return Pen::Create(PS_SOLID, std::abs(width), color & 0xFFFFFF);
        // Caps and joins show on wide lines alone, so a geometric pen is made just for those. Such
        // a pen is solid whatever dash pattern the style asks for.
        if (width > 1 && (style & (PS_ENDCAP_MASK | PS_JOIN_MASK)))
            return Pen::Geometric(int(style & (PS_ENDCAP_MASK | PS_JOIN_MASK)) | PS_SOLID, width, color & 0xFFFFFF);
        return Pen::Create(kind == PS_INSIDEFRAME ? PS_SOLID : kind, std::min(std::abs(width), 1 << 20),
                           color & 0xFFFFFF);
    }
    // A style not handled here is painted solid in the record's colour, and an unknown hatch
    // becomes a horizontal one, so the shape is still filled.
    static Brush MakeBrush(uint32_t style, COLORREF color, uint32_t hatch)
    {
        switch (style) {
        case BS_SOLID: return Brush::Solid(color & 0xFFFFFF);
        case BS_NULL: return Brush::Null();
        case BS_HATCHED: return Brush::Hatch(hatch <= HS_DIAGCROSS ? int(hatch) : HS_HORIZONTAL, color & 0xFFFFFF);
        default: return Brush::Solid(color & 0xFFFFFF);
        }
    }
    static Object FontObject(LOGFONT lf)
    {
        // A height beyond any page would only make FreeType work in vain.
        lf.lfHeight = std::clamp(lf.lfHeight, -100000, 100000);
        lf.lfWidth = std::clamp(lf.lfWidth, -100000, 100000);
        Object o;
        o.type = Object::FontObj;
        o.font = Font::create(lf);
        // Any character set but these two makes Text read bytes through WesternText; these two go
        // through the program's code page.
        o.ansiText = lf.lfCharSet != SHIFTJIS_CHARSET && lf.lfCharSet != DEFAULT_CHARSET;
        return o;
    }

    // --- drawing ---
    bool Visible() const { return m_visible; }
    Dc &dc() { return m_dc; }

    // Text stands upright and runs left to right on the device whatever
    // way the picture's mapping turns its axes (only a text recorded in the
    // advanced graphics mode follows the mapping). Before the picture
    // selects a font, text is written in the device's default font.
    void Text(int x, int y, std::string_view bytes, const QString *wide, bool advanced = false)
    {
        // With this alignment bit the text starts at the current position, and the coordinates in
        // the record are ignored.
        if (m_dc.GetTextAlign() & 1) { // TA_UPDATECP
            const IntPoint cp = m_dc.GetCurrentPosition();
            x = cp.x;
            y = cp.y;
        }
        // Text that came as UTF-16 is taken as it is. For bytes, the font selected last decides
        // how they are read.
        const QString text = wide ? *wide : m.ansiText ? WesternText(bytes) : codepage::toUnicode(bytes);
        const bool upright = !advanced && (m_pageFlipX || m_pageFlipY);
        // Covers both the default font and the temporary transform below, so neither lasts beyond
        // this text.
        const int saved = m_dc.SaveDC();
        if (!m.fontSelected)
            m_dc.SelectFont(DefaultFont());
        if (upright) {
            // Mirrored about the reference point before the page mapping
            // mirrors it back.
            const QPointF q = m_pre.map(QPointF(x, y));
            const double fx = m_pageFlipX ? -1 : 1, fy = m_pageFlipY ? -1 : 1;
            // The middle transform mirrors about q and leaves q in place: with q.x = 40 and fx =
            // -1, 40 stays 40 while 50 becomes -50 + 80 = 30. The page mapping then mirrors a
            // second time, which leaves the letters readable and still starting at the reference
            // point.
            const QTransform t = m_pre * QTransform(fx, 0, 0, fy, q.x() - fx * q.x(), q.y() - fy * q.y()) * m_post;
            if (Finite(t) && m_dc.SetWorldTransform(ToXform(t)))
                m_dc.TextOutW(x, y, text);
        } else {
            m_dc.TextOutW(x, y, text);
        }
        m_dc.RestoreDC(saved);
    }
    void ExtText(int x, int y, uint32_t options, const IntRect *rect, std::string_view bytes, const QString *wide,
                 bool advanced = false)
    {
        constexpr uint32_t ETO_OPAQUE = 2, ETO_CLIPPED = 4;
        // The clip set below is meant for this text alone and goes away with the restore at the
        // end.
        const int saved = m_dc.SaveDC();
        // Filled before the text is written, or it would cover the letters. The rectangle counts
        // only if the options ask for it; enhanced records pass one in every case.
        if (rect && (options & ETO_OPAQUE))
            m_dc.FillRect(*rect, Brush::Solid(m_dc.GetBkColor()));
        if (rect && (options & ETO_CLIPPED))
            m_dc.IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom);
        Text(x, y, bytes, wide, advanced);
        m_dc.RestoreDC(saved);
    }

    // The default font of the device the picture was made for, its cell a
    // sixth of an inch high there (16 pixels of a 96-dpi screen), in the
    // picture's logical units of the moment.
    Font DefaultFont() const
    {
        double perInchY = 0; // logical units per inch, vertically
        if (m_enhanced) {
            // Pixels per inch divided by pixels per logical unit. At 4 pixels per millimetre and
            // 0.4 pixels per unit that is 101.6 / 0.4 = 254 units per inch, and a font 42 units
            // high.
            perInchY = 25.4 * m_pxPerMmY / std::fabs(PageToDevice().m22());
        } else {
            const double upi = m_unitsPerInch > 0 ? m_unitsPerInch : 96;
            // The frame's units are converted to the window's by the ratio of the heights: at 1440
            // units per inch, a window of 500 over a frame of 1000 has 720 units per inch, and the
            // font becomes 120 high.
            perInchY = m_frame.Height() != 0 ? upi * std::fabs(m_wmfExtY / m_frame.Height()) : upi;
        }
        LOGFONT lf;
        // A positive height means the cell, not the letters alone. The lower limit of 1 matters
        // because a height of 0 asks for a default size.
        lf.lfHeight = int(std::clamp(std::lround(perInchY / 6), 1L, 100000L));
        lf.lfWeight = 400;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lf.setFaceName("\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"); // the Japanese gothic face
        return Font::create(lf);
    }

    // Arcs turn in the arc direction as the device sees it: a mapping that
    // mirrors the picture does not turn them the other way (a world
    // transform does).
    enum class ArcKind { Arc, Pie, Chord };
    // Takes the box (left, top, right, bottom), then the start and end points. The direction is
    // swapped when exactly one axis is mirrored; two mirrored axes amount to a half turn, which
    // leaves the direction as it was. The old direction is put back afterwards, since later
    // records may rely on it.
    void ArcFigure(ArcKind kind, const int (&a)[8])
    {
        const int dir = m_dc.GetArcDirection();
        if (m_pageFlipX != m_pageFlipY)
            m_dc.SetArcDirection(dir == AD_CLOCKWISE ? AD_COUNTERCLOCKWISE : AD_CLOCKWISE);
        switch (kind) {
        case ArcKind::Arc: m_dc.Arc(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
        case ArcKind::Pie: m_dc.Pie(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
        case ArcKind::Chord: m_dc.Chord(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
        }
        m_dc.SetArcDirection(dir);
    }

    // A packed DIB made of a header block and a bits block; empty when the
    // blocks do not fit the record.
    static std::vector<uint8_t> JoinDib(const Bytes &rec, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits,
                                        uint32_t cbBits)
    {
        std::vector<uint8_t> dib;
        // 40 bytes are the size of a BITMAPINFOHEADER. Insisting on them guarantees that the
        // height at byte 8 exists, which DibHeight reads and SetDibBand overwrites. An empty
        // result is the sign of failure.
        if (cbBmi < 40 || !rec.Has(offBmi, cbBmi) || !rec.Has(offBits, cbBits))
            return dib;
        dib.reserve(size_t(cbBmi) + cbBits);
        dib.insert(dib.end(), rec.b.begin() + offBmi, rec.b.begin() + offBmi + cbBmi);
        dib.insert(dib.end(), rec.b.begin() + offBits, rec.b.begin() + offBits + cbBits);
        return dib;
    }
    // The picture's height as its header gives it (positive: bottom-up).
    static int32_t DibHeight(std::span<const uint8_t> dib)
    {
        // The height is the third 32-bit field of the header. A block too short to hold it answers
        // 0; a negative height means that the rows run from the top down.
        return dib.size() >= 12 ? int32_t(Le32(dib.data() + 8)) : 0;
    }
    // StretchDIBits counts the source's y from the bottom of a bottom-up
    // picture; the device context counts it from the top.
    void StretchDib(int x, int y, int w, int h, int xs, int ys, int ws, int hs, std::span<const uint8_t> dib,
                    uint32_t rop, bool yFromBottom)
    {
        const int32_t dh = DibHeight(dib);
        // In a picture 100 rows high, 30 rows starting 10 from the bottom start at 100 - 10 - 30 =
        // 60 from the top. The sum is done in 64 bits and clamped, since the numbers come straight
        // from the record. Top-down pictures keep their y.
        if (yFromBottom && dh > 0)
            ys = int(std::clamp<int64_t>(int64_t(dh) - ys - hs, INT32_MIN, INT32_MAX));
        if (!m_dc.StretchPackedDib(x, y, w, h, xs, ys, ws, hs, dib, rop))
            ++stats.refused;
    }
    // SetDIBitsToDevice: the source rectangle (x, y counted from the
    // picture's first row: the bottom one of a bottom-up picture) drawn
    // unstretched at (x, y) where the picture's rows start..start+scans-1,
    // which the record holds, reach it.
    void SetDibBand(int x, int y, int xs, int ys, int cx, int cy, uint32_t start, uint32_t scans,
                    std::vector<uint8_t> &dib)
    {
        const int32_t fullHeight = DibHeight(dib);
        // The limits on scans and start also keep the sums below well inside 64 bits and the
        // negated band height inside 32.
        if (cx < 0 || cy < 0 || fullHeight == 0 || scans > 65535 || start > uint32_t(INT32_MAX)) {
            ++stats.refused;
            return;
        }
        // The rows at hand are the whole picture as far as decoding goes.
        const uint32_t bandHeight = fullHeight > 0 ? scans : uint32_t(-int32_t(scans));
        // Writes the band's height into the header, low byte first, so that the decoder expects
        // just the rows the record holds. Its sign still tells bottom-up from top-down. This
        // changes the caller's copy of the picture.
        for (int i = 0; i < 4; ++i)
            dib[8 + size_t(i)] = uint8_t(bandHeight >> (8 * i));
        // The rows from lo up to but not including hi are both wanted by the source rectangle and
        // present in the band.
        const int64_t lo = std::max<int64_t>(ys, start), hi = std::min<int64_t>(int64_t(ys) + cy, int64_t(start) + scans);
        if (cx == 0 || lo >= hi)
            return; // nothing of the rectangle in these rows
        // For a bottom-up picture with ys 0, cy 100, start 20, scans 30 and y 5, the shared rows
        // are 20 to 49. They start at 20 + 30 - 50 = 0 in the band and are drawn from 5 + 100 - 50
        // = 55 down.
        const int64_t top = fullHeight > 0 ? int64_t(start) + scans - hi : lo - start; // in the band, from its top
        const int64_t destY = fullHeight > 0 ? int64_t(y) + (int64_t(ys) + cy - hi) : int64_t(y) + (lo - ys);
        // Tested before the value is narrowed to int for the call below.
        if (destY < INT32_MIN || destY > INT32_MAX) {
            ++stats.refused;
            return;
        }
        const int h = int(hi - lo);
        if (!m_dc.StretchPackedDib(x, int(destY), cx, h, xs, int(top), cx, h, dib, SRCCOPY))
            ++stats.refused;
    }
    // AlphaBlend: the source rectangle (from the top) stretched over the
    // destination and laid over it by the blend function's constant alpha
    // and, with AC_SRC_ALPHA, the picture's own premultiplied alpha.
    void AlphaBlendDib(int x, int y, int w, int h, int xs, int ys, int ws, int hs, std::span<const uint8_t> dib,
                       uint32_t blend)
    {
        constexpr int AC_SRC_OVER = 0, AC_SRC_ALPHA = 1;
        // The blend function is packed into one word: the operation in the lowest byte, the
        // constant alpha in the third and the format flags in the highest. 0x01800000 means
        // operation 0, alpha 128 and the picture's own alpha in use.
        const int op = int(blend & 0xFF), constant = int((blend >> 16) & 0xFF), format = int(blend >> 24);
        if (op != AC_SRC_OVER || w < 0 || h < 0 || ws < 0 || hs < 0) {
            ++stats.refused;
            return;
        }
        QImage img = DecodePackedDib(dib, (format & AC_SRC_ALPHA) != 0);
        if (img.isNull()) {
            ++stats.refused;
            return;
        }
        // Only the source rectangle is weighed and drawn.
        const int64_t l = std::max(xs, 0), t = std::max(ys, 0);
        // The far edges are added in 64 bits and cut at the picture's size. With xs -5, ws 20 and
        // a picture 10 wide, columns 0 to 9 remain.
        const int64_t r = std::min<int64_t>(int64_t(xs) + ws, img.width());
        const int64_t b = std::min<int64_t>(int64_t(ys) + hs, img.height());
        if (l >= r || t >= b || w == 0 || h == 0)
            return;
        const QRect part(int(l), int(t), int(r - l), int(b - t));
        // Cropped before the conversion, so a small part of a large picture costs little. The
        // premultiplied format lets one factor apply to colour and alpha alike.
        img = img.copy(part).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // At 255 the constant alpha changes nothing, and the loop over the pixels is spared.
        if (constant < 255) {
            for (int row = 0; row < img.height(); ++row) {
                QRgb *p = reinterpret_cast<QRgb *>(img.scanLine(row));
                for (int i = 0; i < img.width(); ++i) {
                    // Adding 127 rounds to the nearest value: 200 at a constant of 128 gives 25727
                    // / 255 = 100. All four channels go through the same step, so no colour ends
                    // up above its alpha.
                    auto k = [&](int c) { return (c * constant + 127) / 255; };
                    p[i] = qRgba(k(qRed(p[i])), k(qGreen(p[i])), k(qBlue(p[i])), k(qAlpha(p[i])));
                }
            }
        }
        // The source position is counted from the cropped picture's corner now. It stays negative
        // where the rectangle began outside the picture (-5 in the case above), so the scale and
        // the place of the visible part do not change.
        if (!m_dc.AlphaBlend(x, y, w, h, xs - part.left(), ys - part.top(), ws, hs, img))
            ++stats.refused;
    }

    // For the picture, having no clip means having the caller's clip: it must not gain room that
    // the caller had closed off.
    void ResetClip()
    {
        m_dc.SelectClipRgn(m_callerClip ? &*m_callerClip : nullptr);
    }
    // Rectangles of the reference device (enhanced metafiles) as a region in
    // device units.
    Region ReferenceRegion(const QPainterPath &rects) const
    {
        // The picture's own mapping has no part in this, as clip regions in an enhanced metafile
        // are given in pixels of the reference device. They go to the destination, through the
        // caller's world transform and on to the device.
        return Region::FromFigures((m_outer * m_callerWorld * CallerMapping()).map(rects));
    }
    // The caller's mapping alone (without its world transform).
    QTransform CallerMapping() const
    {
        // m_callerToDevice has the caller's world transform as its first step; putting the inverse
        // in front cancels it. If there is no inverse, the full mapping is used as it stands.
        bool ok = false;
        const QTransform inv = m_callerWorld.inverted(&ok);
        return ok ? inv * m_callerToDevice : m_callerToDevice;
    }
    void SelectClip(const Region *rgn, int mode)
    {
        // No region at all has a meaning with RGN_COPY alone, where it removes the picture's clip.
        // With the other modes the clip stays as it is.
        if (!rgn) {
            if (mode == RGN_COPY)
                ResetClip();
            return;
        }
        // A copy is done as a reset followed by an intersection, so that the new region cannot
        // reach beyond the caller's clip.
        if (mode == RGN_COPY) {
            ResetClip();
            m_dc.ExtSelectClipRgn(rgn, RGN_AND);
        } else {
            m_dc.ExtSelectClipRgn(rgn, mode);
        }
    }
    void SelectClipPath(int mode)
    {
        // The copy replaces the whole clip, the caller's part included, so that part has to be
        // laid over it again afterwards.
        if (mode == RGN_COPY) {
            m_dc.SelectClipPath(RGN_COPY);
            if (m_callerClip)
                m_dc.ExtSelectClipRgn(&*m_callerClip, RGN_AND);
        } else {
            m_dc.SelectClipPath(mode);
        }
    }

    // Open to the record players, which read the origin and extents for relative changes and write
    // the world transform directly. Whoever writes here must call Apply, or the device context
    // keeps the old mapping.
    Mapping m;

private:
    Dc &m_dc;
    bool m_enhanced;
    IntRect m_dest;
    IntRect m_frame{0, 0, 1, 1};
    EmfHeader m_emf;
    double m_pxPerMmX = 96 / 25.4, m_pxPerMmY = 96 / 25.4;
    int m_unitsPerInch = 0;
    QTransform m_outer;
    // The picture's transform of the moment: m_pre (its world transform)
    // then m_post (its page mapping onto the destination and the caller's
    // world transform); whether the page mapping mirrors each axis.
    QTransform m_pre, m_post;
    bool m_pageFlipX = false, m_pageFlipY = false;
    double m_wmfExtY = 1; // the window's height (16-bit metafiles)
    QTransform m_callerWorld;
    QTransform m_callerToDevice;
    // Empty when the caller had no clip, which differs from a region that is set but covers
    // nothing.
    std::optional<Region> m_callerClip;
    std::vector<Object> m_objects;
    std::vector<Mapping> m_stack;
    int m_level = 0;
    // False while the mapping cannot be used. Drawing records and clip rectangles are then
    // skipped, but mapping, objects and saved states are still followed.
    bool m_visible = true;
};

// The modes both kinds of metafile set, each refused outside its range.
enum class ModeKind { Background, PolyFill, Rop2, Stretch };
// A value out of range leaves the mode as it was and is not counted as refused. The comparison is
// unsigned, so a negative number in the record falls outside as well.
void SetMode(Dc &dc, ModeKind kind, uint32_t v)
{
    switch (kind) {
    case ModeKind::Background:
        if (v == TRANSPARENT || v == OPAQUE)
            dc.SetBkMode(int(v));
        break;
    case ModeKind::PolyFill:
        if (v == ALTERNATE || v == WINDING)
            dc.SetPolyFillMode(int(v));
        break;
    case ModeKind::Rop2:
        if (v >= R2_BLACK && v <= R2_WHITE)
            dc.SetROP2(int(v));
        break;
    case ModeKind::Stretch:
        if (v >= BLACKONWHITE && v <= HALFTONE)
            dc.SetStretchBltMode(int(v));
        break;
    }
}

// Points of a record: n pairs from offset off, of 16-bit or 32-bit values;
// false when they do not fit.
bool ReadPoints(const Bytes &rec, size_t off, uint64_t n, bool wide, std::vector<IntPoint> &out)
{
    const uint64_t each = wide ? 8 : 4;
    // Dividing the room left, instead of multiplying n, cannot overflow. It also bounds the memory
    // taken below by the record's own size: after offset 28 a record of 60 bytes has room for 4
    // points of 8 bytes.
    if (off > rec.b.size() || n > (rec.b.size() - off) / each)
        return false;
    out.resize(size_t(n));
    for (size_t i = 0; i < n; ++i) {
        const size_t p = off + i * each;
        out[i] = wide ? IntPoint{rec.I32(p), rec.I32(p + 4)} : IntPoint{rec.I16(p), rec.I16(p + 2)};
    }
    return true;
}

// Counts of a poly-figure record summed against the points that follow.
bool ReadCounts(const Bytes &rec, size_t off, uint64_t polys, uint64_t totalPoints, std::vector<int> &counts)
{
    if (off > rec.b.size() || polys > (rec.b.size() - off) / 4)
        return false;
    counts.resize(size_t(polys));
    uint64_t sum = 0;
    for (size_t i = 0; i < polys; ++i) {
        // Capped so that the count fits an int. The sum has 64 bits and cannot wrap round to a
        // matching total.
        counts[i] = int(std::min<uint32_t>(rec.U32(off + i * 4), 0x7FFFFFFF));
        sum += uint64_t(counts[i]);
    }
    // The poly-figure calls take as many points from the array as the counts say, so a mismatch
    // would let them run past its end.
    return sum == totalPoints;
}

// chars counts 16-bit units, not characters; a surrogate pair is two of them and is carried over
// unchanged. A text that does not fit the record comes back empty.
QString Utf16(const Bytes &rec, size_t off, uint64_t chars)
{
    if (off > rec.b.size() || chars > (rec.b.size() - off) / 2)
        return {};
    QString s;
    s.resize(qsizetype(chars));
    for (size_t i = 0; i < chars; ++i)
        s[qsizetype(i)] = QChar(rec.U16(off + i * 2));
    return s;
}

// Reads the LOGFONTW layout: five 32-bit numbers, eight single bytes from 20 on, and the face name
// from 28 on. The caller has checked that its 92 bytes are there.
LOGFONT EmfLogFont(const Bytes &rec, size_t off)
{
    LOGFONT lf;
    lf.lfHeight = rec.I32(off);
    lf.lfWidth = rec.I32(off + 4);
    lf.lfEscapement = rec.I32(off + 8);
    lf.lfOrientation = rec.I32(off + 12);
    lf.lfWeight = rec.I32(off + 16);
    if (rec.Has(off + 20, 8)) {
        const uint8_t *p = rec.b.data() + off + 20;
        lf.lfItalic = p[0];
        lf.lfUnderline = p[1];
        lf.lfStrikeOut = p[2];
        lf.lfCharSet = p[3];
        lf.lfOutPrecision = p[4];
        lf.lfClipPrecision = p[5];
        lf.lfQuality = p[6];
        lf.lfPitchAndFamily = p[7];
    }
    QString face;
    // A name of full length has no closing zero, so the loop also ends after 32 units.
    for (size_t i = 0; i < 32 && rec.Has(off + 28 + i * 2, 2); ++i) {
        const uint16_t c = rec.U16(off + 28 + i * 2);
        if (!c)
            break;
        face.append(QChar(c));
    }
    // LOGFONT takes the name as bytes of the program's code page; characters it does not have are
    // lost.
    lf.setFaceName(codepage::fromUnicodeLossy(face));
    return lf;
}

// --- 16-bit metafiles ---

void PlayWmfRecord(Player &pl, const WmfRecord &r)
{
    Dc &dc = pl.dc();
    const Bytes rec{r.params};
    const size_t nw = r.ParamWords();
    // Guards the fixed words of a record. A record that is too short counts as refused, and the
    // caller leaves it without effect.
    auto need = [&](size_t words) {
        if (nw >= words)
            return true;
        ++pl.stats.refused;
        return false;
    };
    std::vector<IntPoint> pts;
    ++pl.stats.played;
    // The first switch holds what must be followed even while nothing can be drawn, so that a
    // later mapping starts from the right state. Parameters stand in reverse order of the call's
    // arguments, hence x in S(1) and y in S(0).
    switch (r.function) {
    case 0x001E: pl.Save(); return;                                       // SaveDC
    case 0x0127: if (need(1)) pl.Restore(r.S(0)); return;                 // RestoreDC
    case 0x0103: if (need(1)) pl.SetMapMode(r.S(0)); return;              // SetMapMode
    case 0x020B: if (need(2)) pl.SetWindowOrg(r.S(1), r.S(0)); return;    // SetWindowOrg
    case 0x020C: if (need(2)) pl.SetWindowExt(r.S(1), r.S(0)); return;    // SetWindowExt
    case 0x020D: if (need(2)) pl.SetViewportOrg(r.S(1), r.S(0)); return;  // SetViewportOrg
    case 0x020E: if (need(2)) pl.SetViewportExt(r.S(1), r.S(0)); return;  // SetViewportExt
    case 0x020F:                                                          // OffsetWindowOrg
        // Offsets count from the values in m, which are 0 until a record sets them. Going through
        // the setter also marks the window's origin as set, so it no longer comes from the frame.
        if (need(2))
            pl.SetWindowOrg(pl.m.winOrgX + r.S(1), pl.m.winOrgY + r.S(0));
        return;
    case 0x0211:                                                          // OffsetViewportOrg
        if (need(2))
            pl.SetViewportOrg(pl.m.vpOrgX + r.S(1), pl.m.vpOrgY + r.S(0));
        return;
    case 0x0410:                                                          // ScaleWindowExt
    case 0x0412:                                                          // ScaleViewportExt
        // The words are y divisor, y factor, x divisor, x factor, and a zero divisor leaves the
        // extent alone. An extent of 1000 scaled by 1 over 2 becomes 500. Fractions are kept, and
        // a result of zero is ignored by the setter.
        if (need(4) && r.S(0) != 0 && r.S(2) != 0) {
            const bool win = r.function == 0x0410;
            const double ex = win ? pl.m.winExtX : pl.m.vpExtX, ey = win ? pl.m.winExtY : pl.m.vpExtY;
            const double nx = ex * r.S(3) / r.S(2), ny = ey * r.S(1) / r.S(0);
            win ? pl.SetWindowExt(nx, ny) : pl.SetViewportExt(nx, ny);
        }
        return;
    case 0x0201: if (need(2)) dc.SetBkColor(r.U32(0) & 0xFFFFFF); return;   // SetBkColor
    case 0x0209: if (need(2)) dc.SetTextColor(r.U32(0) & 0xFFFFFF); return; // SetTextColor
    case 0x0102: if (need(1)) SetMode(dc, ModeKind::Background, r.U(0)); return; // SetBkMode
    // Keeps the bits for the current position and for horizontal and vertical alignment, and drops
    // the rest.
    case 0x012E: if (need(1)) dc.SetTextAlign(r.U(0) & 0x1F); return;     // SetTextAlign
    case 0x0106: if (need(1)) SetMode(dc, ModeKind::PolyFill, r.U(0)); return;   // SetPolyFillMode
    case 0x0104: if (need(1)) SetMode(dc, ModeKind::Rop2, r.U(0)); return;       // SetROP2
    case 0x0107: if (need(1)) SetMode(dc, ModeKind::Stretch, r.U(0)); return;    // SetStretchBltMode

    // Objects take the lowest free slot, in the order the file creates them.
    case META_CREATEPENINDIRECT:
        // Style, width as a point, then colour: word 2 is the point's y, which has no use for a
        // pen, so the colour starts at word 3.
        if (need(5)) {
            Object o;
            o.type = Object::PenObj;
            o.pen = Player::MakePen(r.U(0), r.S(1), r.U32(3));
            pl.Put(pl.FreeSlot(), o);
        }
        return;
    case META_CREATEBRUSHINDIRECT:
        if (need(4)) {
            Object o;
            o.type = Object::BrushObj;
            o.brush = Player::MakeBrush(r.U(0), r.U32(1), r.U(3));
            pl.Put(pl.FreeSlot(), o);
        }
        return;
    case 0x02FB: // CreateFontIndirect
        // Nine words are the five numbers and eight single bytes. The face name after them may
        // have any length, and so it is not part of the check.
        if (need(9)) {
            LOGFONT lf;
            lf.lfHeight = r.S(0);
            lf.lfWidth = r.S(1);
            lf.lfEscapement = r.S(2);
            lf.lfOrientation = r.S(3);
            lf.lfWeight = r.S(4);
            const uint8_t *p = r.params.data() + 10;
            lf.lfItalic = p[0];
            lf.lfUnderline = p[1];
            lf.lfStrikeOut = p[2];
            lf.lfCharSet = p[3];
            lf.lfOutPrecision = p[4];
            lf.lfClipPrecision = p[5];
            lf.lfQuality = p[6];
            lf.lfPitchAndFamily = p[7];
            // The check above guarantees at least 18 bytes, so the subtraction cannot wrap. An odd
            // byte or a long name is simply cut off.
            const size_t faceBytes = std::min<size_t>(r.params.size() - 18, LF_FACESIZE);
            std::string face(reinterpret_cast<const char *>(r.params.data() + 18), faceBytes);
            // Without a zero byte, find answers npos and substr keeps the whole string.
            face = face.substr(0, face.find('\0'));
            lf.setFaceName(face);
            pl.Put(pl.FreeSlot(), Player::FontObject(lf));
        }
        return;
    case 0x00F7: // CreatePalette
    case 0x01F9: // CreatePatternBrush
    case 0x06FF: // CreateRegion
        // Nothing is kept of the object, but its slot must be taken: otherwise the next pen or
        // brush would move into it, and later selections would pick the wrong object.
        pl.Put(pl.FreeSlot(), Object{Object::Other});
        return;
    case 0x0142: // DibCreatePatternBrush
    {
        Object o{Object::BrushObj};
        // Mid-grey remains if the pattern cannot be decoded or is more than 256 pixels on a side.
        // The object takes its slot either way, which keeps the numbering right.
        o.brush = Brush::Solid(0x808080);
        if (r.params.size() > 4) {
            // The picture starts after two words of the record's own.
            QImage img = DecodePackedDib(r.params.subspan(4));
            if (!img.isNull() && img.width() <= 256 && img.height() <= 256)
                o.brush = Brush::Pattern(img);
        }
        pl.Put(pl.FreeSlot(), o);
        return;
    }
    case META_SELECTOBJECT: if (need(1)) pl.Select(r.U(0)); return;
    case META_DELETEOBJECT: if (need(1)) pl.Delete(r.U(0)); return;
    case 0x0234: // SelectPalette
    case 0x0035: // RealizePalette
        return;

    case 0x0416: // IntersectClipRect
        // The rectangle is in logical units, so it means nothing while the mapping cannot be used.
        if (need(4) && pl.Visible())
            dc.IntersectClipRect(r.S(3), r.S(2), r.S(1), r.S(0));
        return;
    case 0x0415: // ExcludeClipRect
        if (need(4) && pl.Visible())
            dc.ExcludeClipRect(r.S(3), r.S(2), r.S(1), r.S(0));
        return;
    case 0x012C: // SelectClipRegion: regions are not kept; a null one resets
        if (need(1) && r.U(0) == 0)
            pl.ResetClip();
        return;
    default: break;
    }

    // Drawing records: nothing to draw when the mapping collapsed.
    if (!pl.Visible())
        return;
    switch (r.function) {
    case META_MOVETO: if (need(2)) dc.MoveTo(r.S(1), r.S(0)); return;
    case META_LINETO: if (need(2)) dc.LineTo(r.S(1), r.S(0)); return;
    case META_POLYLINE:
    case META_POLYGON:
        if (need(1) && ReadPoints(rec, 2, r.U(0), false, pts)) {
            if (r.function == META_POLYGON)
                dc.Polygon(pts.data(), int(pts.size()));
            else
                dc.Polyline(pts.data(), int(pts.size()));
        } else {
            ++pl.stats.refused;
        }
        return;
    case META_POLYPOLYGON:
        if (need(1)) {
            const size_t polys = r.U(0);
            std::vector<int> counts;
            uint64_t total = 0;
            // Makes sure that all the counts lie within the record before the loop reads them. The
            // points start right behind them, and their total is the sum of these same counts.
            bool ok = nw >= 1 + polys;
            for (size_t i = 0; ok && i < polys; ++i) {
                counts.push_back(r.U(1 + i));
                total += counts.back();
            }
            if (ok && ReadPoints(rec, 2 + polys * 2, total, false, pts))
                dc.PolyPolygon(pts.data(), counts.data(), int(polys));
            else
                ++pl.stats.refused;
        }
        return;
    case 0x041B: if (need(4)) dc.Rectangle(r.S(3), r.S(2), r.S(1), r.S(0)); return;
    case 0x0418: if (need(4)) dc.Ellipse(r.S(3), r.S(2), r.S(1), r.S(0)); return;
    case 0x061C: if (need(6)) dc.RoundRect(r.S(5), r.S(4), r.S(3), r.S(2), r.S(1), r.S(0)); return;
    case 0x0817: // Arc
    case 0x081A: // Pie
    case 0x0830: // Chord
        if (need(8)) {
            // Reversed into the order of the call: the box's left, top, right and bottom, then the
            // start point and the end point.
            const int a[8] = {r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), r.S(2), r.S(1), r.S(0)};
            pl.ArcFigure(r.function == 0x0817   ? Player::ArcKind::Arc
                         : r.function == 0x081A ? Player::ArcKind::Pie
                                                : Player::ArcKind::Chord,
                         a);
        }
        return;
    case 0x041F: if (need(4)) dc.SetPixel(r.S(3), r.S(2), r.U32(0) & 0xFFFFFF); return; // SetPixel
    case 0x0521: // TextOut: count, text (padded to words), y, x
        if (need(1)) {
            // Text takes whole words: 5 bytes fill 3 words, so y stands in word 4 and x in word 5,
            // and the record needs 6 words.
            const size_t n = r.U(0), padded = (n + 1) / 2;
            if (nw >= 1 + padded + 2) {
                std::string_view s(reinterpret_cast<const char *>(r.params.data() + 2), n);
                pl.Text(r.S(1 + padded + 1), r.S(1 + padded), s, nullptr);
            } else {
                ++pl.stats.refused;
            }
        }
        return;
    case 0x0A32: // ExtTextOut: y, x, count, options, [rect], text, [dx]
        if (need(4)) {
            const size_t n = r.U(2);
            const uint32_t options = r.U(3);
            size_t at = 4;
            IntRect rc;
            // The rectangle is stored only when the options ask for an opaque background (2) or
            // clipping (4). Without it, the text begins four words earlier.
            bool hasRect = (options & 6) != 0;
            if (hasRect) {
                if (nw < 8) {
                    ++pl.stats.refused;
                    return;
                }
                // Unlike the other coordinates, these stand in natural order, left first.
                rc = {r.S(4), r.S(5), r.S(6), r.S(7)};
                at = 8;
            }
            // Counted in bytes, two to a word. The checks before it guarantee that nw is not below
            // at, so the difference cannot wrap.
            if (n > (nw - at) * 2) {
                ++pl.stats.refused;
                return;
            }
            std::string_view s(reinterpret_cast<const char *>(r.params.data() + at * 2), n);
            pl.ExtText(r.S(1), r.S(0), options, hasRect ? &rc : nullptr, s, nullptr);
        }
        return;
    case 0x0940: // DibBitBlt
    case 0x0B41: // DibStretchBlt
    {
        const bool stretch = r.function == 0x0B41;
        // Without a picture the record holds one more (reserved) word and
        // paints with the brush.
        const bool noPicture = r.words == uint32_t(r.function >> 8) + 3;
        const size_t fixed = stretch ? 10 : 8;
        if (noPicture) {
            if (need(fixed + 1)) {
                // The reserved word stands before the destination, so height, width, y and x are
                // the last four words: 5 to 8 of a DibBitBlt, 7 to 10 of a DibStretchBlt.
                const size_t o = fixed + 1 - 4;
                dc.PatBlt(r.S(o + 3), r.S(o + 2), r.S(o + 1), r.S(o), r.U32(0));
            }
            return;
        }
        if (!need(fixed))
            return;
        const auto dib = r.params.subspan(fixed * 2);
        // DibBitBlt has no source size of its own and passes the destination's twice. Both kinds
        // count the source's y from the top, hence the false.
        if (stretch)
            pl.StretchDib(r.S(9), r.S(8), r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), r.S(2), dib, r.U32(0), false);
        else
            pl.StretchDib(r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), r.S(2), r.S(5), r.S(4), dib, r.U32(0), false);
        return;
    }
    case 0x0F43: // StretchDIBits
        if (need(11)) {
            // The picture starts after the 11 fixed words. Here y counts from the bottom, and
            // StretchDib is told to turn it round.
            const auto dib = r.params.subspan(22);
            pl.StretchDib(r.S(10), r.S(9), r.S(8), r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), dib, r.U32(0), true);
        }
        return;
    case 0x061D: // PatBlt: rop, height, width, y, x
        if (need(6))
            dc.PatBlt(r.S(5), r.S(4), r.S(3), r.S(2), r.U32(0));
        return;
    default: --pl.stats.played; return; // skipped by its size
    }
}

// --- enhanced metafiles ---

enum : uint32_t {
    EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12, EMR_SETBRUSHORGEX = 13,
    EMR_EOF = 14, EMR_SETPIXELV = 15, EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20, EMR_SETSTRETCHBLTMODE = 21, EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25, EMR_OFFSETCLIPRGN = 26, EMR_MOVETOEX = 27, EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30, EMR_SCALEVIEWPORTEXTEX = 31, EMR_SCALEWINDOWEXTEX = 32, EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34, EMR_SETWORLDTRANSFORM = 35, EMR_MODIFYWORLDTRANSFORM = 36, EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_ARC = 45, EMR_CHORD = 46, EMR_PIE = 47, EMR_CREATEPALETTE = 49,
    EMR_LINETO = 54, EMR_ARCTO = 55, EMR_SETARCDIRECTION = 57, EMR_SETMITERLIMIT = 58, EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60, EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62, EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64,
    EMR_FLATTENPATH = 65, EMR_WIDENPATH = 66, EMR_SELECTCLIPPATH = 67, EMR_ABORTPATH = 68,
    EMR_EXTSELECTCLIPRGN = 75, EMR_BITBLT = 76, EMR_STRETCHBLT = 77, EMR_SETDIBITSTODEVICE = 80,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTA = 83, EMR_EXTTEXTOUTW = 84, EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88, EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90, EMR_POLYPOLYGON16 = 91, EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94, EMR_EXTCREATEPEN = 95, EMR_ALPHABLEND = 114,
};

// Plays one enhanced record. Offsets count from the start of the record, whose first 8 bytes are
// its type and size, so the first field is at 8 and a record with one field needs 12 bytes. As
// with 16-bit records, a first switch follows the state in every case, and a second one draws only
// while the mapping can be used.
void PlayEmfRecord(Player &pl, uint32_t type, const Bytes &rec)
{
    Dc &dc = pl.dc();
    std::vector<IntPoint> pts;
    std::vector<int> counts;
    ++pl.stats.played;
    auto refuse = [&] { ++pl.stats.refused; };
    // Every fixed field is read through rec, which answers 0 past the end;
    // a record that was too short is counted and has no effect.
    const size_t size = rec.b.size();
    auto fits = [&](size_t n) {
        if (size >= n)
            return true;
        refuse();
        return false;
    };
    switch (type) {
    case EMR_SETMAPMODE: if (fits(12)) pl.SetMapMode(rec.I32(8)); return;
    case EMR_SETWINDOWEXTEX: if (fits(16)) pl.SetWindowExt(rec.I32(8), rec.I32(12)); return;
    case EMR_SETWINDOWORGEX: if (fits(16)) pl.SetWindowOrg(rec.I32(8), rec.I32(12)); return;
    case EMR_SETVIEWPORTEXTEX: if (fits(16)) pl.SetViewportExt(rec.I32(8), rec.I32(12)); return;
    case EMR_SETVIEWPORTORGEX: if (fits(16)) pl.SetViewportOrg(rec.I32(8), rec.I32(12)); return;
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX:
        // The fields are x factor, x divisor, y factor, y divisor, the opposite order to the
        // 16-bit record.
        if (fits(24) && rec.I32(12) != 0 && rec.I32(20) != 0) {
            const bool win = type == EMR_SCALEWINDOWEXTEX;
            const double ex = win ? pl.m.winExtX : pl.m.vpExtX, ey = win ? pl.m.winExtY : pl.m.vpExtY;
            const double nx = ex * rec.I32(8) / rec.I32(12), ny = ey * rec.I32(16) / rec.I32(20);
            win ? pl.SetWindowExt(nx, ny) : pl.SetViewportExt(nx, ny);
        }
        return;
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM:
        if (fits(type == EMR_SETWORLDTRANSFORM ? 32 : 36)) {
            const QTransform x(rec.F32(8), rec.F32(12), rec.F32(16), rec.F32(20), rec.F32(24), rec.F32(28));
            // Refused before it enters m.world: once a value that is not finite is multiplied in,
            // relative changes could not bring the transform back.
            if (!Finite(x))
                return refuse();
            // Setting and modifying share one path, with 4 standing for plain replacement. With
            // MWT_LEFTMULTIPLY the new transform acts before the old one, with MWT_RIGHTMULTIPLY
            // after it; MWT_IDENTITY ignores the numbers in the record.
            const uint32_t mode = type == EMR_SETWORLDTRANSFORM ? 4 : rec.U32(32);
            if (mode == MWT_IDENTITY)
                pl.m.world = QTransform();
            else if (mode == MWT_LEFTMULTIPLY)
                pl.m.world = x * pl.m.world;
            else if (mode == MWT_RIGHTMULTIPLY)
                pl.m.world = pl.m.world * x;
            else if (mode == 4)
                pl.m.world = x;
            else
                return refuse();
            pl.Apply();
        }
        return;
    case EMR_SAVEDC: pl.Save(); return;
    case EMR_RESTOREDC: if (fits(12)) pl.Restore(rec.I32(8)); return;
    case EMR_SETBKMODE: if (fits(12)) SetMode(dc, ModeKind::Background, rec.U32(8)); return;
    case EMR_SETPOLYFILLMODE: if (fits(12)) SetMode(dc, ModeKind::PolyFill, rec.U32(8)); return;
    case EMR_SETROP2: if (fits(12)) SetMode(dc, ModeKind::Rop2, rec.U32(8)); return;
    case EMR_SETSTRETCHBLTMODE: if (fits(12)) SetMode(dc, ModeKind::Stretch, rec.U32(8)); return;
    case EMR_SETTEXTALIGN: if (fits(12)) dc.SetTextAlign(int(rec.U32(8) & 0x1F)); return;
    case EMR_SETTEXTCOLOR: if (fits(12)) dc.SetTextColor(rec.U32(8) & 0xFFFFFF); return;
    case EMR_SETBKCOLOR: if (fits(12)) dc.SetBkColor(rec.U32(8) & 0xFFFFFF); return;
    case EMR_SETARCDIRECTION:
        if (fits(12) && (rec.U32(8) == AD_COUNTERCLOCKWISE || rec.U32(8) == AD_CLOCKWISE))
            dc.SetArcDirection(int(rec.U32(8)));
        return;
    case EMR_SETMITERLIMIT:
        if (fits(12) && rec.U32(8) >= 1 && rec.U32(8) <= 1000)
            dc.SetMiterLimit(rec.U32(8));
        return;
    case EMR_SETBRUSHORGEX: return;

    case EMR_SELECTOBJECT:
        if (fits(12)) {
            // The high bit marks a stock object: 0x80000005 is stock object 5, the null brush.
            // Other numbers are indices into the table.
            const uint32_t ih = rec.U32(8);
            if (ih & 0x80000000u)
                pl.SelectStock(ih & 0x7FFFFFFFu);
            else
                pl.Select(ih);
        }
        return;
    case EMR_DELETEOBJECT:
        if (fits(12))
            pl.Delete(rec.U32(8));
        return;
    case EMR_CREATEPEN:
        if (fits(28)) {
            Object o{Object::PenObj};
            o.pen = Player::MakePen(rec.U32(12), rec.I32(16), rec.U32(24));
            // Enhanced records name the slot themselves. A number beyond int is capped, so it
            // stays positive, and Put refuses it as lying outside the table.
            pl.Put(int(std::min<uint32_t>(rec.U32(8), INT32_MAX)), o);
        }
        return;
    case EMR_EXTCREATEPEN:
        if (fits(52)) {
            Object o{Object::PenObj};
            const uint32_t style = rec.U32(28), brushStyle = rec.U32(36);
            const int width = int(std::min<uint32_t>(rec.U32(32), 1 << 20));
            COLORREF color = rec.U32(40);
            // Either a null brush or a null style makes the line invisible. A geometric pen above
            // one pixel keeps its dashes, caps and joins, with styles past PS_NULL drawn solid;
            // the others go through MakePen as plain pens.
            if (brushStyle == BS_NULL || (style & PS_STYLE_MASK) == PS_NULL)
                o.pen = Pen::Null();
            else if ((style & PS_GEOMETRIC) && width > 1)
                o.pen = Pen::Geometric(int(style & (PS_ENDCAP_MASK | PS_JOIN_MASK)) |
                                           ((style & PS_STYLE_MASK) > PS_NULL ? PS_SOLID : int(style & PS_STYLE_MASK)),
                                       width, color & 0xFFFFFF);
            else
                o.pen = Player::MakePen(style & PS_STYLE_MASK, width, color);
            pl.Put(int(std::min<uint32_t>(rec.U32(8), INT32_MAX)), o);
        }
        return;
    case EMR_CREATEBRUSHINDIRECT:
        if (fits(24)) {
            Object o{Object::BrushObj};
            o.brush = Player::MakeBrush(rec.U32(12), rec.U32(16), rec.U32(20));
            pl.Put(int(std::min<uint32_t>(rec.U32(8), INT32_MAX)), o);
        }
        return;
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH:
        if (fits(32)) {
            Object o{Object::BrushObj};
            o.brush = Brush::Solid(0x808080);
            // The record gives offset and length of the header block and then of the bits. Blocks
            // that do not fit leave the brush mid-grey.
            const auto dib = Player::JoinDib(rec, rec.U32(16), rec.U32(20), rec.U32(24), rec.U32(28));
            if (!dib.empty()) {
                QImage img = DecodePackedDib(dib);
                if (!img.isNull() && img.width() <= 256 && img.height() <= 256)
                    o.brush = Brush::Pattern(img);
            }
            pl.Put(int(std::min<uint32_t>(rec.U32(8), INT32_MAX)), o);
        }
        return;
    case EMR_EXTCREATEFONTINDIRECTW:
        // 12 bytes up to the font, then the 92 bytes of a LOGFONTW; whatever follows is not read.
        if (fits(12 + 92))
            pl.Put(int(std::min<uint32_t>(rec.U32(8), INT32_MAX)), Player::FontObject(EmfLogFont(rec, 12)));
        return;
    case EMR_CREATEPALETTE:
        if (fits(12))
            pl.Put(int(std::min<uint32_t>(rec.U32(8), INT32_MAX)), Object{Object::Other});
        return;

    case EMR_INTERSECTCLIPRECT:
        if (fits(24) && pl.Visible())
            dc.IntersectClipRect(rec.I32(8), rec.I32(12), rec.I32(16), rec.I32(20));
        return;
    case EMR_EXCLUDECLIPRECT:
        if (fits(24) && pl.Visible())
            dc.ExcludeClipRect(rec.I32(8), rec.I32(12), rec.I32(16), rec.I32(20));
        return;
    case EMR_EXTSELECTCLIPRGN:
        if (fits(16)) {
            const uint32_t cb = rec.U32(8), mode = rec.U32(12);
            if (mode < RGN_AND || mode > RGN_COPY)
                return refuse();
            // A record without region data takes the clip away with RGN_COPY and does nothing with
            // the other modes.
            if (cb == 0) {
                pl.SelectClip(nullptr, int(mode));
                return;
            }
            // RGNDATAHEADER (32 bytes), then the rectangles.
            if (cb < 32 || !rec.Has(16, cb))
                return refuse();
            const uint32_t n = rec.U32(16 + 8);
            // The count is held against the room behind the 32-byte header: 64 bytes of data have
            // room for 2 rectangles of 16 bytes. The test above rules out a negative remainder.
            if (n > (cb - 32) / 16)
                return refuse();
            // The rectangles, each turned the same way, are their union under
            // the winding rule as they stand: a region of many rectangles
            // costs no more than drawing them.
            QPainterPath ref;
            // A rectangle adds five elements to the path, one move and four lines. The cap keeps
            // the product within int.
            ref.reserve(int(std::min<uint32_t>(n, 1u << 20)) * 5);
            for (uint32_t i = 0; i < n; ++i) {
                const size_t o = 16 + 32 + size_t(i) * 16;
                // Normalizing puts the corners in order, so a rectangle stored back to front turns
                // the same way as the rest and does not cancel another under the winding rule.
                const QRectF r =
                    QRectF(QPointF(rec.I32(o), rec.I32(o + 4)), QPointF(rec.I32(o + 8), rec.I32(o + 12))).normalized();
                if (!r.isEmpty())
                    ref.addRect(r);
            }
            const Region rgn = pl.ReferenceRegion(ref);
            pl.SelectClip(&rgn, int(mode));
        }
        return;
    case EMR_OFFSETCLIPRGN: return;
    case EMR_SELECTCLIPPATH:
        if (fits(12) && rec.U32(8) >= RGN_AND && rec.U32(8) <= RGN_COPY)
            pl.SelectClipPath(int(rec.U32(8)));
        return;
    // Path records are followed even while drawing is held back, so that beginning and end stay
    // paired.
    case EMR_BEGINPATH: dc.BeginPath(); return;
    case EMR_ENDPATH: dc.EndPath(); return;
    case EMR_ABORTPATH: dc.AbortPath(); return;
    case EMR_CLOSEFIGURE: dc.CloseFigure(); return;
    case EMR_FLATTENPATH: dc.FlattenPath(); return;
    case EMR_WIDENPATH: dc.WidenPath(); return;
    default: break;
    }

    if (!pl.Visible())
        return;
    switch (type) {
    case EMR_FILLPATH: dc.FillPath(); return;
    case EMR_STROKEPATH: dc.StrokePath(); return;
    case EMR_STROKEANDFILLPATH: dc.StrokeAndFillPath(); return;
    case EMR_MOVETOEX: if (fits(16)) dc.MoveTo(rec.I32(8), rec.I32(12)); return;
    case EMR_LINETO: if (fits(16)) dc.LineTo(rec.I32(8), rec.I32(12)); return;
    case EMR_SETPIXELV: if (fits(20)) dc.SetPixel(rec.I32(8), rec.I32(12), rec.U32(16) & 0xFFFFFF); return;
    case EMR_RECTANGLE: if (fits(24)) dc.Rectangle(rec.I32(8), rec.I32(12), rec.I32(16), rec.I32(20)); return;
    case EMR_ELLIPSE: if (fits(24)) dc.Ellipse(rec.I32(8), rec.I32(12), rec.I32(16), rec.I32(20)); return;
    case EMR_ROUNDRECT:
        if (fits(32))
            dc.RoundRect(rec.I32(8), rec.I32(12), rec.I32(16), rec.I32(20), rec.I32(24), rec.I32(28));
        return;
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO:
        // 8 bytes of type and size, then eight 32-bit numbers. They already stand in the order
        // ArcFigure wants and are copied straight across.
        if (fits(40)) {
            int a[8];
            for (int i = 0; i < 8; ++i)
                a[i] = rec.I32(8 + size_t(i) * 4);
            pl.ArcFigure(type == EMR_CHORD ? Player::ArcKind::Chord
                         : type == EMR_PIE ? Player::ArcKind::Pie
                                           : Player::ArcKind::Arc,
                         a);
        }
        return;
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
    {
        // rclBounds, count, points
        const bool wide = type < EMR_POLYBEZIER16;
        if (!fits(28) || !ReadPoints(rec, 28, rec.U32(24), wide, pts))
            return refuse();
        const int n = int(pts.size());
        // The 16-bit types run in the same order as the 32-bit ones, 83 higher, so one switch
        // serves both: EMR_POLYGON16 is 86, and 86 - 83 is EMR_POLYGON, 3.
        switch (wide ? type : type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER)) {
        case EMR_POLYBEZIER: dc.PolyBezier(pts.data(), n); break;
        case EMR_POLYGON: dc.Polygon(pts.data(), n); break;
        case EMR_POLYLINE: dc.Polyline(pts.data(), n); break;
        case EMR_POLYBEZIERTO: dc.PolyBezierTo(pts.data(), n); break;
        case EMR_POLYLINETO: dc.PolylineTo(pts.data(), n); break;
        default: break;
        }
        return;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16:
    {
        // rclBounds, nPolys, total points, counts, points
        const bool wide = type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYGON;
        if (!fits(32))
            return;
        const uint32_t polys = rec.U32(24), total = rec.U32(28);
        // The counts have 32 bits even where the points have 16, so the points start 4 bytes per
        // figure after offset 32. ReadCounts runs first and shows that the counts lie in the
        // record and add up to the total.
        if (!ReadCounts(rec, 32, polys, total, counts) || !ReadPoints(rec, 32 + size_t(polys) * 4, total, wide, pts))
            return refuse();
        if (type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16)
            dc.PolyPolygon(pts.data(), counts.data(), int(polys));
        else
            dc.PolyPolyline(pts.data(), counts.data(), int(polys));
        return;
    }
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
        if (fits(76)) {
            const int x = rec.I32(36), y = rec.I32(40);
            const uint32_t n = rec.U32(44), off = rec.U32(48), options = rec.U32(52);
            const IntRect rc{rec.I32(56), rec.I32(60), rec.I32(64), rec.I32(68)};
            // Text recorded in the advanced mode is to follow the mapping, so Text is told not to
            // keep it upright.
            const bool advanced = rec.U32(24) == GM_ADVANCED;
            if (type == EMR_EXTTEXTOUTW) {
                // The offset counts from the start of the record. Dividing the room left avoids
                // the overflow that doubling n could cause.
                if (off > size || n > (size - off) / 2)
                    return refuse();
                const QString s = Utf16(rec, off, n);
                pl.ExtText(x, y, options, &rc, {}, &s, advanced);
            } else {
                if (off > size || n > size - off)
                    return refuse();
                std::string_view s(reinterpret_cast<const char *>(rec.b.data() + off), n);
                pl.ExtText(x, y, options, &rc, s, nullptr, advanced);
            }
        }
        return;
    case EMR_STRETCHDIBITS:
        // rclBounds, xDest, yDest, xSrc, ySrc, cxSrc, cySrc, offBmi, cbBmi,
        // offBits, cbBits, iUsage, rop, cxDest, cyDest
        if (fits(80)) {
            const auto dib = Player::JoinDib(rec, rec.U32(48), rec.U32(52), rec.U32(56), rec.U32(60));
            if (dib.empty())
                return refuse();
            // The destination's size stands at the end of the record, apart from its position at
            // 24. The last argument says that the source's y counts from the bottom.
            pl.StretchDib(rec.I32(24), rec.I32(28), rec.I32(72), rec.I32(76), rec.I32(32), rec.I32(36), rec.I32(40),
                          rec.I32(44), dib, rec.U32(68), true);
        }
        return;
    case EMR_SETDIBITSTODEVICE:
        // rclBounds, xDest, yDest, xSrc, ySrc, cxSrc, cySrc, offBmiSrc,
        // cbBmiSrc, offBitsSrc, cbBitsSrc, iUsageSrc, iStartScan, cScans
        if (fits(76)) {
            // Not const, because SetDibBand rewrites the height in this copy of the header.
            auto dib = Player::JoinDib(rec, rec.U32(48), rec.U32(52), rec.U32(56), rec.U32(60));
            if (dib.empty())
                return refuse();
            pl.SetDibBand(rec.I32(24), rec.I32(28), rec.I32(32), rec.I32(36), rec.I32(40), rec.I32(44), rec.U32(68),
                          rec.U32(72), dib);
        }
        return;
    case EMR_ALPHABLEND:
        // rclBounds, xDest, yDest, cxDest, cyDest, blend function, xSrc,
        // ySrc, xformSrc, crBkColorSrc, iUsageSrc, offBmiSrc, cbBmiSrc,
        // offBitsSrc, cbBitsSrc, cxSrc, cySrc
        if (fits(108)) {
            const auto dib = Player::JoinDib(rec, rec.U32(84), rec.U32(88), rec.U32(92), rec.U32(96));
            if (dib.empty())
                return refuse();
            pl.AlphaBlendDib(rec.I32(24), rec.I32(28), rec.I32(32), rec.I32(36), rec.I32(44), rec.I32(48),
                             rec.I32(100), rec.I32(104), dib, rec.U32(40));
        }
        return;
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
        // rclBounds, xDest, yDest, cxDest, cyDest, rop, xSrc, ySrc, xformSrc,
        // crBkColorSrc, iUsageSrc, offBmiSrc, cbBmiSrc, offBitsSrc,
        // cbBitsSrc[, cxSrc, cySrc]
        if (fits(type == EMR_BITBLT ? 100 : 108)) {
            const int x = rec.I32(24), y = rec.I32(28), w = rec.I32(32), h = rec.I32(36);
            const uint32_t rop = rec.U32(40);
            const uint32_t cbBmi = rec.U32(88);
            // No header block means that there is no source picture: the raster operation then
            // works with the brush alone.
            if (cbBmi == 0) {
                dc.PatBlt(x, y, w, h, rop);
                return;
            }
            const auto dib = Player::JoinDib(rec, rec.U32(84), cbBmi, rec.U32(92), rec.U32(96));
            if (dib.empty())
                return refuse();
            // The shorter EMR_BITBLT record ends before any source size and draws unscaled, so the
            // destination's size is used.
            const int ws = type == EMR_BITBLT ? w : rec.I32(100), hs = type == EMR_BITBLT ? h : rec.I32(104);
            pl.StretchDib(x, y, w, h, rec.I32(44), rec.I32(48), ws, hs, dib, rop, false);
        }
        return;
    default: --pl.stats.played; return; // skipped by its size
    }
}

} // namespace

int16_t WmfRecord::S(size_t i) const
{
    return int16_t(U(i));
}
// A word beyond the parameters reads as 0, so S and U32, which build on this, cannot leave the
// record either.
uint16_t WmfRecord::U(size_t i) const
{
    return i < ParamWords() ? Le16(params.data() + i * 2) : 0;
}
// The low word comes first. If just the second word lies beyond the end, the high half is 0.
uint32_t WmfRecord::U32(size_t i) const
{
    return uint32_t(U(i)) | (uint32_t(U(i + 1)) << 16);
}

// Sizes in this header count 16-bit words, so the least header of 9 words is 18 bytes. out is
// filled in before the values are judged; after a false it must not be relied on.
bool ParseWmfHeader(std::span<const uint8_t> bits, WmfHeader &out)
{
    if (bits.size() < kWmfHeaderBytes)
        return false;
    const uint16_t type = Le16(bits.data());
    out.headerWords = Le16(bits.data() + 2);
    out.version = Le16(bits.data() + 4);
    out.sizeWords = Le32(bits.data() + 6);
    out.objects = Le16(bits.data() + 10);
    return (type == 1 || type == 2) && (out.version == 0x300 || out.version == 0x100) && out.headerWords >= 9;
}

// Answers true when the walk ended in order: at the end record, at the exact end of the data, or
// because visit returned false. A bad header, an impossible record size or stray bytes at the end
// give false.
bool WalkWmfRecords(std::span<const uint8_t> bits, const std::function<bool(const WmfRecord &)> &visit)
{
    WmfHeader h;
    if (!ParseWmfHeader(bits, h))
        return false;
    // The smaller of the size claimed and the bytes at hand. The doubling is done in 64 bits, as
    // the claimed number of words may be anything.
    const size_t end = std::min<uint64_t>(bits.size(), uint64_t(h.sizeWords) * 2);
    size_t at = size_t(h.headerWords) * 2;
    if (at > end)
        return false;
    // 6 bytes hold a record's size and function. at does not pass end, since each size is checked
    // against what remains before it is added, so the difference cannot wrap.
    while (end - at >= 6) {
        WmfRecord r;
        r.offset = at;
        r.words = Le32(bits.data() + at);
        r.function = Le16(bits.data() + at + 4);
        // Every record holds at least its size and function; a record that
        // claims less, or more than remains, ends the walk.
        if (r.words < 3 || r.words > (end - at) / 2)
            return r.function == META_EOF && r.words == 3;
        if (r.function == META_EOF)
            return true;
        // Excludes the size and function: a record of 3 words has no parameters. This is a view
        // into bits, valid as long as they are.
        r.params = bits.subspan(at + 6, size_t(r.words) * 2 - 6);
        if (!visit(r))
            return true;
        at += size_t(r.words) * 2;
    }
    return end - at == 0;
}

// Accepts a header by its record type and the signature at byte 40, and by sizes that make sense.
// The device's size in pixels and in millimetres, from 72 on, is what SetEmf turns into a
// resolution.
bool ParseEmfHeader(std::span<const uint8_t> bits, EmfHeader &out)
{
    if (bits.size() < kEmfHeaderMinBytes)
        return false;
    const Bytes b{bits};
    if (b.U32(0) != EMR_HEADER || b.U32(40) != kEmfSignature)
        return false;
    const uint32_t headerSize = b.U32(4);
    if (headerSize < kEmfHeaderMinBytes)
        return false;
    out.bounds = {b.I32(8), b.I32(12), b.I32(16), b.I32(20)};
    out.frame = {b.I32(24), b.I32(28), b.I32(32), b.I32(36)};
    out.bytes = b.U32(48);
    out.records = b.U32(52);
    out.handles = b.U16(56);
    out.device = {b.I32(72), b.I32(76)};
    out.millimeters = {b.I32(80), b.I32(84)};
    // A file that claims to be smaller than its own header is refused.
    return out.bytes >= headerSize;
}

PlayStats PlayWmf(Dc &dc, std::span<const uint8_t> bits, const IntRect &frame, const IntRect &dest, int unitsPerInch)
{
    WmfHeader h;
    // Without a header or an area to fill, the device context is not touched, and the result has
    // cutShort set with no records counted.
    if (!ParseWmfHeader(bits, h) || dest.Width() == 0 || dest.Height() == 0) {
        PlayStats s;
        s.cutShort = true;
        return s;
    }
    Player pl(dc, false, dest);
    // Frame and object table must be in place before the first Apply, which already maps the frame
    // onto the destination, so a picture that sets no window is drawn as well.
    pl.SetWmfFrame(frame, unitsPerInch);
    pl.SetObjectCount(h.objects);
    pl.Apply();
    // The visitor asks to go on each time, so the answer depends on the shape of the records
    // alone. Refused records do not make a picture cut short.
    const bool clean = WalkWmfRecords(bits, [&](const WmfRecord &r) {
        ++pl.stats.records;
        PlayWmfRecord(pl, r);
        return true;
    });
    pl.stats.cutShort = !clean;
    return pl.stats;
}

PlayStats PlayEmf(Dc &dc, std::span<const uint8_t> bits, const IntRect &dest)
{
    EmfHeader h;
    if (!ParseEmfHeader(bits, h) || dest.Width() == 0 || dest.Height() == 0) {
        PlayStats s;
        s.cutShort = true;
        return s;
    }
    Player pl(dc, true, dest);
    pl.SetEmf(h);
    pl.SetObjectCount(h.handles);
    pl.Apply();
    // The header's claim is limited to the bytes at hand; bytes after the claimed size are not
    // played.
    const size_t end = std::min<size_t>(bits.size(), h.bytes);
    size_t at = 0;
    bool clean = false;
    while (end - at >= 8) {
        const uint32_t type = Le32(bits.data() + at), size = Le32(bits.data() + at + 4);
        // Type and size alone take 8 bytes. A size of 0 would keep the loop on the same record for
        // ever, and one beyond the end would read past the data.
        if (size < 8 || size > end - at)
            break;
        ++pl.stats.records;
        if (type == EMR_EOF) {
            clean = true;
            break;
        }
        // The walk starts at the header, which is a record itself: it is counted, but has been
        // read already and is not played.
        if (type != EMR_HEADER)
            PlayEmfRecord(pl, type, Bytes{bits.subspan(at, size)});
        at += size;
    }
    // A picture without an end record still passes as whole if its records fill the data exactly.
    // A bad size or a few bytes left over mean that it was cut short.
    pl.stats.cutShort = !clean && at != end;
    return pl.stats;
}

} // namespace metafile
