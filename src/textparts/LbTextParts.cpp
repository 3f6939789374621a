/*
 * Holds a styled text inside a rectangular part and stores, edits, draws and caches it. The text
 * has two forms, a packed block and an unpacked buffer; while the buffer is open it is the current
 * one. Methods that need it for a moment unpack it and pack it again if they did the unpacking,
 * whereas BeginEdit leaves it open until EndEdit. Drawing places the surrounding box first and
 * then hands the text to a renderer in the frame's own coordinates. The render-cache key at the
 * end compares stored state to tell whether a kept picture still fits.
 */
#include "textparts/LbTextParts.h"

#include "foundation/Screen.h"
#include "parts/AppServices.h"
#include "parts/LbPage.h"
#include "platform/Archive.h"
#include "platform/Dc.h"
#include "textparts/TextEditWindow.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

VESK_IMPLEMENT_SERIAL(CLbTextParts, CLbRectParts, CLbParts::kSchema)

namespace {

[[noreturn]] void Refuse(ArchiveException::Cause cause, const char *what)
{
    throw ArchiveException(cause, std::string("text part: ") + what);
}

// The 104-byte gradient of the oldest documents into the current record.
TEXTGRAD GradFrom104(const uint8_t *p)
{
    TEXTGRAD g;
    g.set<uint16_t>(0, textrec::loadLE<uint16_t>(p)); // the low word of the switch
    g.set<int32_t>(4, textrec::loadLE<int32_t>(p + 4));
    std::memcpy(g.data() + 8, p + 8, 24); // angle, start x, start y
    // The current record has twelve more bytes in front of these fields, so old offset 32 goes to
    // 44 and old 36 to 48; bytes 32 to 43 stay as a new record has them.
    g.set<int32_t>(44, textrec::loadLE<int32_t>(p + 32));
    std::memcpy(g.data() + 48, p + 36, 64); // 8 positions, 8 colours
    return g;
}

} // namespace

CLbTextParts::CLbTextParts()
{
    m_layout = DefaultTextLayout();
    m_fillGrad = DefaultTextGrad();
    m_shadowGrad = DefaultTextGrad();
    m_insertStyle = DefaultTextStyle();
    // With line type 0 and fill mode 0 PlaceFrameFig reports nothing to draw, so a new part shows
    // no box.
    m_frameFig.Look().pen.nLineType = 0;
    m_frameFig.Look().fill.nFillMode = 0;
}

CLbTextParts::CLbTextParts(const CLbTextParts &other)
    : CLbRectParts(other), CTextEngine(), m_nReserved(other.m_nReserved), m_fillGrad(other.m_fillGrad),
      m_shadowGrad(other.m_shadowGrad), m_nReservedFlag(other.m_nReservedFlag), m_wOutlineOnly(other.m_wOutlineOnly),
      m_bNewPart(other.m_bNewPart), m_pHost(other.m_pHost), m_dMarginX(other.m_dMarginX),
      m_dMarginY(other.m_dMarginY), m_bSnug(other.m_bSnug)
{
    // The engine base was default-built above, so its state is taken over by hand. The edit window
    // and the shadow keep stay with the original.
    m_dUnitsPerInch = other.m_dUnitsPerInch;
    m_layout = other.m_layout;
    m_insertStyle = other.m_insertStyle;
    m_pMetrics = other.m_pMetrics;
    // The copy's text is the packed form of the original's, also while the
    // original is being edited.
    CTextEngine &self = *this;
    if (other.IsUnpacked()) {
        const std::vector<uint8_t> block = PackTextBuff(*other.Buff());
        self.LoadTextBlock(block.data(), block.size());
    } else if (other.HasTextBlock()) {
        self.LoadTextBlock(other.TextBlock().data(), other.TextBlock().size());
    }
    m_frameFig.CopyFrom(other.m_frameFig);
    RecalcGeometry();
}

CLbTextParts::~CLbTextParts()
{
    // The part owns the edit window object. m_pEditWnd is the same object under its window type
    // and must not be deleted as well.
    delete m_pEditObj;
}

// The two points may come in either order, so a frame dragged from bottom right to top left is
// still returned with left and top as the smaller values. With fewer than two points the stored
// rectangle answers.
CRectD CLbTextParts::GetTextFrame() const
{
    const CPointD *p = PointArray();
    if (!p || GetPointCount() < 2)
        return m_rcFrame;
    return {std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)};
}

// Keeps m_rcFrame and the two corner points in step, then refreshes the geometry that depends on
// them.
void CLbTextParts::SetTextFrame(const CRectD &rc)
{
    m_rcFrame = rc;
    CPointD pts[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    ResizePoints(2, pts);
    RecalcGeometry();
}

void CLbTextParts::LineLimitReached() {}

// A provider set on the part wins over the application's.
TextMetricsProvider *CLbTextParts::Metrics() const
{
    return m_pMetrics ? m_pMetrics : AppServices::Get().GetTextMetrics();
}

// ---- Archive ------------------------------------------------------------------

void CLbTextParts::Serialize(Archive &ar)
{
    CLbRectParts::Serialize(ar);
    // The flag bit is masked off so that the bare schema number can be compared below.
    const uint32_t schema = FetchSchema(ar) & ~VERSIONABLE_SCHEMA;
    if (ar.IsStoring()) {
        ar << m_nReserved << m_dUnitsPerInch;
        ar.Write(m_layout.data(), TEXTLAYOUT::size());
        ar.Write(m_fillGrad.data(), TEXTGRAD::size());
        ar.Write(m_shadowGrad.data(), TEXTGRAD::size());
        // While the part is edited the block is stale: store the buffer.
        const std::vector<uint8_t> block = IsUnpacked() ? PackTextBuff(*Buff()) : TextBlock();
        if (block.size() >= 6) {
            ar.Write(block.data(), block.size());
        } else {
            // The reader takes three counts in any case, so a part without text writes them as
            // zeros.
            ar << uint16_t(0) << uint16_t(0) << uint16_t(0);
        }
        ar << m_nReservedFlag << m_wOutlineOnly;
        m_frameFig.Serialize(ar);
        ar << m_dMarginX << m_dMarginY;
        ar << m_bSnug;
        ar.Write(m_insertStyle.data(), TEXTSTYLE::size());
        return;
    }

    const uint32_t v = ar.fileVersion();
    // The angle turns into font escapements: keep it to one turn.
    m_dAngle = NormalizeDegrees(m_dAngle);
    // An open buffer would take precedence over the block loaded below, so it is dropped first.
    DiscardEditBuffer();
    ar >> m_nReserved >> m_dUnitsPerInch;
    // Written as a negated range so that a NaN, which fails the comparisons, is refused too.
    if (!(m_dUnitsPerInch > 0 && m_dUnitsPerInch <= 100000))
        Refuse(ArchiveException::BadValue, "units per inch out of range");

    TEXTLAYOUT layout;
    // Older documents hold a shorter layout record and fill its first 16 or 20 bytes; the rest
    // keeps what a new record holds.
    ar.ReadExact(layout.data(), v <= 0x601 ? 16 : v <= 0xB00 ? 20 : 24);
    m_layout = layout;

    if (v > 0x400) {
        ar.ReadExact(m_fillGrad.data(), TEXTGRAD::size());
        ar.ReadExact(m_shadowGrad.data(), TEXTGRAD::size());
    } else {
        uint8_t old[104];
        ar.ReadExact(old, sizeof old);
        m_fillGrad = GradFrom104(old);
        // Documents that stored one gradient get the default shadow
        // gradient: yellow to orange, switched off.
        m_shadowGrad = DefaultTextGrad();
    }

    // The text: counts, checked against the buffer's limits before anything
    // is read for them, then the body in the form of the document's version.
    uint16_t n = 0, s = 0, l = 0;
    ar >> n >> s >> l;
    if (n > TEXT_MAX_BYTES || s > TEXT_MAX_STYLES || l > TEXT_MAX_LINES)
        Refuse(ArchiveException::BadCount, "text counts past the limits");
    // The packed form is a 6-byte header with the three counts, then 2 * n bytes, the styles, the
    // lines, and 16 bytes for each of the n. With n = 4 and s = 1, the styles start at 6 + 8 = 14
    // and the lines one style record later.
    std::vector<uint8_t> block(TextBlockSize(n, s, l));
    textrec::storeLE<uint16_t>(block.data(), n);
    textrec::storeLE<uint16_t>(block.data() + 2, s);
    textrec::storeLE<uint16_t>(block.data() + 4, l);
    uint8_t *body = block.data() + 6;
    if (v >= 0xC00) {
        ar.ReadExact(body, block.size() - 6);
    } else {
        ar.ReadExact(body, 2 * size_t(n));
        // Older documents hold their styles in one of three earlier forms. Each record is read
        // whole and converted into its place, so the finished body is laid out like a current one
        // and takes the same path through LoadTextBlock.
        const size_t oldSize = v < 0x701 ? kTextStyle136 : v < 0xA01 ? kTextStyle184 : kTextStyle288;
        std::vector<uint8_t> old(oldSize);
        for (int i = 0; i < s; ++i) {
            ar.ReadExact(old.data(), oldSize);
            const TEXTSTYLE st = TextStyleFromLegacy(old.data(), oldSize);
            std::memcpy(body + 2 * size_t(n) + TEXTSTYLE::size() * size_t(i), st.data(), TEXTSTYLE::size());
        }
        ar.ReadExact(body + 2 * size_t(n) + TEXTSTYLE::size() * s, TEXTLINE::kStoredSize * l + 16 * size_t(n));
    }
    CTextEngine &engine = *this;
    // Counts within the limits do not make the contents consistent, so the engine has the last
    // word on the block.
    if (engine.LoadTextBlock(block.data(), block.size()) != TextBlockError::None)
        Refuse(ArchiveException::BadValue, "damaged text block");

    m_nReservedFlag = 0;
    if (schema >= 2)
        ar >> m_nReservedFlag;
    m_wOutlineOnly = 0;
    if (schema > 4)
        ar >> m_wOutlineOnly;

    if (v > 0xCFF) {
        m_frameFig.Serialize(ar);
        ar >> m_dMarginX >> m_dMarginY;
        if (!(std::abs(m_dMarginX) <= kMaxStoredCoord && std::abs(m_dMarginY) <= kMaxStoredCoord))
            Refuse(ArchiveException::BadValue, "frame margins out of range");
    } else {
        // These documents carry no box, so it is switched off instead of keeping whatever the part
        // had before loading.
        m_frameFig.Look().pen.nLineType = 0;
        m_frameFig.Look().fill.nFillMode = 0;
        m_dMarginX = m_dMarginY = 0;
    }

    // The insertion style: the first character's, or the stored one.
    m_insertStyle = DefaultTextStyle();
    if (s > 0)
        std::memcpy(m_insertStyle.data(), body + 2 * size_t(n), TEXTSTYLE::size());
    m_bSnug = 0;
    if (v > 0xDFF) {
        ar >> m_bSnug;
        ar.ReadExact(m_insertStyle.data(), TEXTSTYLE::size());
    }
    // Bounded after both sources have had their turn, so neither the first style nor the stored
    // one can bring in an angle past the limit.
    m_insertStyle.set<double>(ts::ItalicAngle, BoundedItalicAngle(m_insertStyle.get<double>(ts::ItalicAngle)));
    // The editing state refers to positions in the previous text, so it starts over; -1 stands for
    // no current style, as BeginEdit sets it for an empty text.
    m_nCurStyle = -1;
    m_bEditing = false;
    m_bSelection = false;
    m_bMouseSelecting = false;
    m_nCaretLine = m_nCaretCol = 0;
    m_nPendingLead = 0;
    RecalcGeometry();
}

// ---- Predicates, copies, attributes ---------------------------------------------

bool CLbTextParts::IsEmpty()
{
    // A snug part shows its frame even without text, so it does not count as empty.
    if (m_bSnug)
        return false;
    if (IsUnpacked())
        return Buff()->nBytes == 0;
    return !HasTextBlock();
}

bool CLbTextParts::CanFitToContent()
{
    return !m_bLock && m_layout.Align() != 3;
}

CLbParts *CLbTextParts::Clone(int)
{
    return new CLbTextParts(*this);
}

void CLbTextParts::CopyFrom(const CLbTextParts &source)
{
    ResizePoints(source.GetPointCount(), source.PointArray());
    m_wFlags = source.m_wFlags;
    m_bLock = source.m_bLock;
    m_dAngle = source.m_dAngle;
    m_wFlip = source.m_wFlip;
    m_dUnitsPerInch = source.m_dUnitsPerInch;
    m_layout = source.m_layout;
    m_fillGrad = source.m_fillGrad;
    m_shadowGrad = source.m_shadowGrad;
    DiscardEditBuffer();
    CTextEngine &engine = *this;
    // A source being edited is copied from its buffer, because its block lags behind what has been
    // typed.
    if (source.IsUnpacked()) {
        const std::vector<uint8_t> block = PackTextBuff(*source.Buff());
        engine.LoadTextBlock(block.data(), block.size());
    } else {
        engine.LoadTextBlock(source.TextBlock().data(), source.TextBlock().size());
    }
    m_insertStyle = source.m_insertStyle;
    m_pHost = source.m_pHost;
    m_bNewPart = source.m_bNewPart;
    m_bSnug = source.m_bSnug;
    RecalcGeometry();
}

// Gives both faces of each style in order of first appearance, without repeats. The styles are
// read from the buffer, which is why it is opened for the length of the call.
std::vector<std::string> CLbTextParts::GetFontNames()
{
    std::vector<std::string> names;
    const int unpacked = UnpackEditBuffer();
    if (const TEXTBUFF *b = Buff()) {
        for (int i = 0; i < b->nStyles; ++i)
            for (const std::string &face : {b->styles[size_t(i)].JpnFace(), b->styles[size_t(i)].EngFace()})
                if (std::find(names.begin(), names.end(), face) == names.end())
                    names.push_back(face);
    }
    if (unpacked == 1)
        PackEditBuffer();
    return names;
}

namespace {

// Gives the style's faces their replacements (the first matching entry);
// true when a face changed.
bool ReplaceStyleFaces(TEXTSTYLE &st, const std::vector<FONTREPLACE> &list)
{
    // Leaving each loop at the first match keeps replacements from chaining: with A to B and B to
    // C in the list, face A becomes B and not C.
    bool changed = false;
    for (const FONTREPLACE &r : list)
        if (st.JpnFace() == r.face) {
            changed = changed || r.replacement != r.face;
            st.SetJpnFace(r.replacement);
            break;
        }
    for (const FONTREPLACE &r : list)
        if (st.EngFace() == r.face) {
            changed = changed || r.replacement != r.face;
            st.SetEngFace(r.replacement);
            break;
        }
    return changed;
}

} // namespace

// The insertion style gets its replacements along with the text, so characters typed later match,
// but a change there alone causes no new layout. The result is true whether or not a face was
// found.
bool CLbTextParts::ReplaceFontName(const std::vector<FONTREPLACE> &list)
{
    const int unpacked = UnpackEditBuffer();
    if (TEXTBUFF *b = Buff()) {
        bool changed = false;
        // The call stands before the || so that it still runs for the remaining styles once one
        // has changed.
        for (int i = 0; i < b->nStyles; ++i)
            changed = ReplaceStyleFaces(b->styles[size_t(i)], list) || changed;
        ReplaceStyleFaces(m_insertStyle, list);
        if (changed && b->nBytes > 0) {
            // The stored advances and breaks are those of the old faces: the
            // text is laid out again in its new ones, as when a face is
            // chosen for the whole text.
            TextMetricsProvider *dc = Metrics();
            // Mode 0 goes straight to the relayout. The other modes fit the text and grow the
            // frame first, and modes 2 and 3 fit the frame to the lines at the end, once the
            // relayout has settled them.
            const int mode = m_layout.AutoFit();
            if (mode != 0) {
                ApplyAutoFit(dc);
                GrowFrameToLongestLine();
            }
            RelayoutAfterStyleChange(dc, mode == 0);
            if (mode == 2 || mode == 3)
                FitFrameToLines(true);
        }
    }
    if (unpacked == 1)
        PackEditBuffer();
    return true;
}

// The type behind `out` depends on the id: a string list for font names, a TextCommonAttrs for
// size, style flags and face colour, an int for the rest. Names are added to what the list already
// holds, so one list can gather the faces of several parts.
bool CLbTextParts::GetProperty(unsigned id, void *out, int *)
{
    if (!out)
        return false;
    switch (id) {
    case KIND_FONT_NAMES: {
        auto &list = *static_cast<std::vector<std::string> *>(out);
        for (const std::string &face : GetFontNames())
            if (std::find(list.begin(), list.end(), face) == list.end())
                list.push_back(face);
        return true;
    }
    case KIND_SIZE:
    case KIND_STYLE_FLAGS:
    case KIND_FACE_COLOR: {
        bool sameFace = true;
        return GetCommonAttributes(*static_cast<TextCommonAttrs *>(out), int(id), sameFace);
    }
    case KIND_ALIGN: *static_cast<int *>(out) = m_layout.Align(); return true;
    case KIND_VERTICAL: *static_cast<int *>(out) = m_layout.IsVertical() ? 1 : 0; return true;
    case KIND_AUTOFIT: *static_cast<int *>(out) = m_layout.AutoFit(); return true;
    default: return false;
    }
}

// Font names are the one property taken here; another id or a null list gives false.
bool CLbTextParts::SetProperty(unsigned id, const void *in, int *)
{
    if (id == KIND_FONT_NAMES && in)
        return ReplaceFontName(*static_cast<const std::vector<FONTREPLACE> *>(in));
    return false;
}

// Font kinds go to the font setters. Alignment, direction and auto-fit are set in a copy of the
// layout, because SetLayout compares it with the current one to find what changed. Those three
// need an int in `value` and give false without one.
bool CLbTextParts::SetTextAttribute(TextMetricsProvider *dc, int kind, const TextAttrValue &value,
                                    const TextStyleFlags *flags, int &resultCode)
{
    resultCode = TEXT_OK;
    const int *number = std::get_if<int>(&value);
    TEXTLAYOUT layout = m_layout;
    switch (kind) {
    case KIND_FONT_NAMES:
    case KIND_SIZE:
    case KIND_FACE_COLOR:
    case KIND_LATIN_FACE:
    case KIND_LATIN_FOLLOWS: return SetFontAttribute(dc, value, kind, resultCode);
    case KIND_STYLE_FLAGS: return flags && SetFontStyleFlags(dc, *flags, resultCode);
    case KIND_ALIGN:
        if (!number)
            return false;
        layout.SetAlign(*number);
        return SetLayout(dc, layout);
    case KIND_VERTICAL:
        if (!number)
            return false;
        // The stored direction runs opposite to the value: 0 becomes direction 1 and any other
        // number becomes 0.
        layout.SetDirection(*number == 0 ? 1 : 0);
        return SetLayout(dc, layout);
    case KIND_AUTOFIT:
        if (!number)
            return false;
        layout.SetAutoFit(*number);
        return SetLayout(dc, layout);
    default: return false;
    }
}

bool CLbTextParts::SetLayout(TextMetricsProvider *dc, const TEXTLAYOUT &layout)
{
    // False here means that nothing had to change, not that something failed.
    if (layout == m_layout)
        return false;
    const int unpacked = UnpackEditBuffer();
    TEXTBUFF &b = *Buff();
    const bool directionChanged = layout.IsVertical() != m_layout.IsVertical();
    if (directionChanged && b.nBytes > 0) {
        // A change of direction swaps the frame's sides about its top-left corner: 300 wide and
        // 100 high becomes 100 wide and 300 high. An empty text keeps its frame.
        const CRectD f = GetTextFrame();
        SetTextFrame({f.left, f.top, f.left + f.Height(), f.top + f.Width()});
    }
    // Taken after the swap, so the comparison further down is with the turned frame and not the
    // former one.
    const CRectD before = GetTextFrame();
    m_layout = layout;
    bool explicitWidths = false;
    for (int i = 0; i < b.nStyles; ++i)
        explicitWidths |= b.styles[size_t(i)].Shape() == 3;
    if (m_layout.AutoFit() != 0) {
        ApplyAutoFit(dc);
        GrowFrameToLongestLine();
    } else if (directionChanged && explicitWidths) {
        // With a style of shape 3 the characters are measured again and the frame follows them,
        // but it may not end up smaller than before. Starting from 100 by 300, a result of 140 by
        // 250 becomes 140 by 300.
        MeasureChars(dc);
        LayoutCharsAndFitFrame();
        CalcLinePositions(0);
        CRectD f = GetTextFrame();
        if (f.Width() < before.Width() || f.Height() < before.Height())
            SetTextFrame({f.left, f.top, f.left + std::max(f.Width(), before.Width()),
                          f.top + std::max(f.Height(), before.Height())});
    } else {
        EnsureFrameFitsFont();
        BreakLines(0);
    }
    FitFrameToLines(false);
    if (unpacked == 1)
        PackEditBuffer();
    return true;
}

// Prepares a part from a dragged rectangle. m_bNewPart stays up until EndEdit runs on a part that
// is not snug, where it decides how the frame is shaped. Without a host the scale is 254 units per
// inch.
void CLbTextParts::SetContent(CLbEventDefine *host, const TEXTCONTENT *content)
{
    if (!content)
        return;
    m_bNewPart = true;
    m_dUnitsPerInch = host ? host->GetUnitsPerInch() : 254.0;
    m_layout = content->layout;
    m_fillGrad = content->fillGrad;
    m_shadowGrad = content->shadowGrad;
    m_insertStyle = content->style;
    InitFrameFromDrag(content->rect);
}

// ---- In-place editing ------------------------------------------------------------------

int CLbTextParts::BeginInPlaceEdit(CLbPage *page, CLbEventDefine *host)
{
    // A second call while a window is open does nothing and returns 0.
    if (!host || m_pEditObj)
        return 0;
    const IntRect rect = GetEditRect(host);
    const RuntimeClass *cls = host->GetTextViewClass();
    CObject *obj = cls && cls->create ? cls->create() : nullptr;
    // The host chooses the class, so the object is made at run time and checked by the cast. One
    // of another kind gives a null `wnd` and is deleted below through `obj`.
    auto *wnd = dynamic_cast<CTextEditWindow *>(obj);
    // A window that cannot be made leaves the part as it was, and the
    // caller learns that editing did not start.
    if (!wnd || !wnd->CreateEditWindow(this, host, rect)) {
        delete obj;
        return 0;
    }
    // Set before the two calls below, since SetImeOpen does nothing while m_pEditWnd is null.
    m_pEditObj = obj;
    m_pEditWnd = wnd;
    m_pHost = host;
    if (page)
        page->m_pInPlaceEditPart = this;
    // Opened before the window takes the keys: the input method attaches to
    // the window the focus reaches only when it takes composed text then.
    SetImeOpen(true);
    wnd->FocusEditWindow();
    return 1;
}

void CLbTextParts::SetEditFocus(CLbEventDefine *)
{
    if (m_pEditWnd)
        m_pEditWnd->FocusEditWindow();
}

CLbPage *CLbTextParts::EndInPlaceEdit(CLbPage *page)
{
    if (!m_pEditWnd)
        return page;
    // Closed while the window still exists, because SetImeOpen works through m_pEditWnd.
    SetImeOpen(false);
    delete m_pEditObj;
    m_pEditObj = nullptr;
    m_pEditWnd = nullptr;
    // The page may already point at another part, and that entry must stay.
    if (page && page->m_pInPlaceEditPart == this)
        page->m_pInPlaceEditPart = nullptr;
    return page;
}

// Drops the window as EndInPlaceEdit does, but looks the page up from the part because the caller
// passes none.
void CLbTextParts::CancelInPlaceEdit(CLbEventDefine *)
{
    if (!m_pEditWnd)
        return;
    delete m_pEditObj;
    m_pEditObj = nullptr;
    m_pEditWnd = nullptr;
    if (CLbPage *page = GetOwnerPage(); page && page->m_pInPlaceEditPart == this)
        page->m_pInPlaceEditPart = nullptr;
}

void CLbTextParts::RepositionInPlaceEdit(CLbEventDefine *host, Dc *)
{
    if (m_pEditWnd && host)
        m_pEditWnd->MoveEditWindow(GetEditRect(host));
}

// Does the same move with the remembered m_pHost, which BeginInPlaceEdit and DrawDirect set.
void CLbTextParts::RepositionEditWindow()
{
    if (m_pEditWnd && m_pHost)
        m_pEditWnd->MoveEditWindow(GetEditRect(m_pHost));
}

void CLbTextParts::SetImeOpen(bool open)
{
    // With the Ime setting at 0 the input method is left alone, for closing as well as for
    // opening.
    if (m_pEditWnd && AppServices::Get().GetProfileInt("Config", "Ime", 1) != 0)
        m_pEditWnd->SetImeOpen(open);
}

void CLbTextParts::BeginEdit(CTextEditWindow *window)
{
    m_bEditing = true;
    m_nCaretLine = m_nCaretCol = 0;
    m_nPendingLead = 0;
    if (m_bSelection) {
        m_bSelection = false;
        Invalidate(window);
    }
    // The result is not kept: the buffer stays open for the whole editing session and EndEdit
    // packs it.
    UnpackEditBuffer();
    TEXTBUFF &b = *Buff();
    if (b.nBytes > 0) {
        m_nCurStyle = b.styleIndex[0];
        m_insertStyle = b.styles[b.styleIndex[0]];
    } else {
        b.nBytes = 0;
        b.nStyles = 0;
        // An empty text still has one line, as thick as the insertion style's characters, so the
        // caret has a place and a size.
        b.nLines = 1;
        b.lines[0] = TEXTLINE{};
        b.lines[0].spacing = m_layout.ColumnSpacing();
        b.lines[0].thickness = GetStyleCharHeight(m_insertStyle);
        AlignLine(0);
        m_nCurStyle = -1;
    }
    UpdateCaret(window);
}

void CLbTextParts::EndEdit()
{
    m_bEditing = false;
    m_bSelection = false;
    m_bMouseSelecting = false;
    m_nCaretLine = m_nCaretCol = 0;
    m_nPendingLead = 0;
    if (m_pEditWnd)
        m_pEditWnd->HideEditCaret();
    if (!IsUnpacked())
        UnpackEditBuffer();
    // Typed once, a snug frame keeps the length it grew to.
    m_dGrowFloor = 0;
    // A new part with alignment 0 has its frame shaped to the typed characters once. After that
    // the flag is down and later edits just fit the frame to the lines. A snug frame skips both
    // steps.
    if (!m_bSnug) {
        if (m_layout.Align() == 0 && m_bNewPart)
            LayoutCharsAndFitFrame();
        m_bNewPart = false;
        FitFrameToLines(true);
    }
    // Packed last, so the block holds the lines as the fitting left them.
    PackEditBuffer();
}

// ---- Drawing ---------------------------------------------------------------------------

void CLbTextParts::MakeOutlineStyles(TEXTBUFF &b, COLORREF color)
{
    // Leaves a zero-width outline in the given colour, without fill or shadow. The styles in the
    // buffer itself are overwritten, so a caller that still needs the real ones must save them
    // first.
    for (int i = 0; i < b.nStyles; ++i) {
        TEXTSTYLE &s = b.styles[size_t(i)];
        s.set<int32_t>(ts::DecoFill, 0);
        s.set<uint16_t>(ts::Shadow, 0);
        s.set<uint16_t>(ts::Outline, 1);
        s.set<uint16_t>(ts::OtlSWidth, 0);
        s.set<uint32_t>(ts::OtlSColor, color);
        s.set<uint32_t>(ts::OldOutlineColor, color);
    }
}

// Paints from back to front: the box, the ghost outline, the backdrop while editing, the text, and
// last the snug frame. The buffer is opened before the backdrop, which looks at the styles, and
// closed once the text is drawn.
void CLbTextParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    if (!dc)
        return;
    if (options)
        m_pHost = options;
    const bool printing = dc->IsPrinting();
    // Output (the printer, the print preview, a picture of the label) shows
    // the text as it prints, also while it is being typed.
    const bool output = printing || (options && options->m_bNoFrames);
    const bool editing = m_bEditing && !output;
    const CRectD f = GetTextFrame();

    // The box around the text, then the grey outline of a part not edited.
    if (PlaceFrameFig())
        m_frameFig.Draw(dc, options);
    if (!m_bEditing)
        DrawGhostOutline(dc, options);

    const int unpacked = UnpackEditBuffer();
    TEXTBUFF *b = Buff();
    const bool hasText = b && b->nBytes > 0;
    if (editing) {
        // The editing view: a plain backdrop so light text stays visible.
        int styleIndex = 0;
        bool japanese = false;
        CTextRenderer probe(*this);
        COLORREF back = RGB(255, 255, 255);
        if (probe.FindFirstVisibleStyle(styleIndex, japanese) != 0) {
            // The backdrop turns grey when red, green and blue of the first visible style's face
            // all exceed 191. White text does this; yellow, with blue at 0, keeps the white
            // backdrop.
            const COLORREF face = b->styles[size_t(styleIndex)].get<uint32_t>(ts::FaceColor);
            if (GetRValue(face) > 191 && GetGValue(face) > 191 && GetBValue(face) > 191)
                back = 0xB0B0B0;
        }
        const int saved = dc->SaveDC();
        dc->SetBkMode(OPAQUE);
        dc->SelectPen(Pen::Create(PS_DOT, 0, RGB(0, 0, 0)));
        dc->SelectBrush(Brush::Solid(back));
        dc->Rectangle(RoundToInt(f.left), RoundToInt(f.top), RoundToInt(f.right), RoundToInt(f.bottom));
        dc->RestoreDC(saved);
    }

    bool draw = hasText || m_bSnug;
    std::vector<TEXTSTYLE> savedStyles;
    // Copies, so the outline-only cases below can switch the gradients off for this drawing
    // without changing the part.
    TEXTGRAD fillGrad = m_fillGrad, shadowGrad = m_shadowGrad;
    if (hasText && !editing) {
        if (output) {
            // Output splits by m_bNoRenderCache. With it, outline-only parts alone draw their
            // text, as black outlines; without it, those parts are left out and the others draw
            // normally. On the screen, outline-only text appears in the cut-line colour.
            if (options && options->m_bNoRenderCache) {
                draw = m_wOutlineOnly != 0;
                if (draw) {
                    savedStyles.assign(b->styles.begin(), b->styles.begin() + b->nStyles);
                    MakeOutlineStyles(*b, RGB(0, 0, 0));
                    fillGrad.set<uint16_t>(0, 0);
                    shadowGrad.set<uint16_t>(0, 0);
                }
            } else if (m_wOutlineOnly) {
                draw = false;
            }
        } else if (m_wOutlineOnly) {
            savedStyles.assign(b->styles.begin(), b->styles.begin() + b->nStyles);
            MakeOutlineStyles(*b, options ? options->m_crCutLine : kOutlineOnlyColor);
            fillGrad.set<uint16_t>(0, 0);
            shadowGrad.set<uint16_t>(0, 0);
        }
    }
    if (hasText && draw) {
        const int saved = dc->SaveDC();
        dc->SetBkMode(TRANSPARENT);
        // Moves the origin so that text coordinates count from the frame's corner: with the frame
        // at x 120 the window origin shifts by -120, and text x 0 lands on 120.
        dc->OffsetWindowOrg(-RoundToInt(f.left), -RoundToInt(f.top));
        CTextRenderer renderer(*this);
        if (editing) {
            renderer.DrawEditingText(*dc);
            if (m_bSelection)
                DrawSelectionHighlight(dc);
        } else {
            renderer.m_fillGrad = fillGrad;
            renderer.m_shadowGrad = shadowGrad;
            renderer.m_effect = GetBlockEffect();
            renderer.m_bBlurredShadowsDrawn = m_bBlurredShadowsDrawn;
            renderer.m_pShadowCache = ShadowKeep(*dc);
            // The text turns about the middle of its frame, given in the shifted coordinates, with
            // the angle in radians: 90 degrees become about 1.571.
            renderer.RenderText(*dc, {f.Width() / 2, f.Height() / 2, m_dAngle * std::numbers::pi / 180.0,
                                      uint32_t(m_wFlip)});
        }
        dc->RestoreDC(saved);
    }
    // The real styles go back before the buffer is packed; the other way round, the outline styles
    // would end up in the stored text.
    if (!savedStyles.empty())
        std::copy(savedStyles.begin(), savedStyles.end(), b->styles.begin());
    if (unpacked == 1)
        PackEditBuffer();

    if (m_bSnug && !printing && !m_bEditing && !(options && options->m_bNoFrames)) {
        CPointD c[4];
        GetBoundPolygon(c, 0);
        const int saved = dc->SaveDC();
        dc->SelectPen(Pen::Create(PS_SOLID, 0, kSnugFrameColor));
        IntPoint pts[5];
        // Five points for four corners: i % 4 comes back to the first one and closes the line.
        for (int i = 0; i < 5; ++i)
            pts[i] = {RoundToInt(c[i % 4].x), RoundToInt(c[i % 4].y)};
        dc->Polyline(pts, 5);
        dc->RestoreDC(saved);
    }
}

// Places the box around the current frame and answers whether it has a line or a fill to show. The
// box does not follow the part by itself, so drawing, invalidating and measuring call this first.
// A frame from x 100 to 300 with a margin of 10 gives a box from 90 to 310, turned and flipped
// like the part.
bool CLbTextParts::PlaceFrameFig()
{
    const CRectD f = GetTextFrame();
    const CPointD pts[2] = {{f.left - m_dMarginX, f.top - m_dMarginY}, {f.right + m_dMarginX, f.bottom + m_dMarginY}};
    m_frameFig.SetFrame(pts, m_dAngle, m_wFlip);
    return m_frameFig.Look().pen.nLineType != 0 || m_frameFig.Look().fill.nFillMode != 0;
}

// The margins can carry the box past the part's own rectangle, so its area is invalidated
// separately.
void CLbTextParts::Invalidate(CLbEventDefine *host, int erase)
{
    CLbRectParts::Invalidate(host, erase);
    if (!host || !host->m_pWindow || GetPointCount() < 2)
        return;
    InvalidateOutline(host);
    if (PlaceFrameFig())
        m_frameFig.Invalidate(host, erase);
}

// Joins the part's extent with that of its box, since a cached picture of the smaller area would
// cut the box off.
CRectD CLbTextParts::GetCacheExtent()
{
    CRectD r = CLbRectParts::GetCacheExtent();
    if (PlaceFrameFig()) {
        const CRectD box = m_frameFig.GetCacheExtent();
        r = {std::min(r.left, box.left), std::min(r.top, box.top), std::max(r.right, box.right),
             std::max(r.bottom, box.bottom)};
    }
    return r;
}

void CLbTextParts::DrawCachedPrePass(Dc *dc, DRAWOPTIONS *)
{
    // Blurred shadows blend with what lies beneath: they are drawn on the
    // device before the cached picture, which then leaves them out.
    const int unpacked = UnpackEditBuffer();
    CTextRenderer renderer(*this);
    if (Buff() && Buff()->nBytes > 0 && renderer.GetMaxShadowBlur() != 0) {
        const CRectD f = GetTextFrame();
        const int saved = dc->SaveDC();
        // Origin, centre, angle and flip are the same as in DrawDirect, so the shadows fall where
        // the text will be drawn.
        dc->OffsetWindowOrg(-RoundToInt(f.left), -RoundToInt(f.top));
        renderer.m_fillGrad = m_fillGrad;
        renderer.m_shadowGrad = m_shadowGrad;
        renderer.m_effect = GetBlockEffect();
        renderer.m_pShadowCache = ShadowKeep(*dc);
        renderer.DrawBlurredShadowsOutsideCache(*dc, {f.Width() / 2, f.Height() / 2,
                                                      m_dAngle * std::numbers::pi / 180.0, uint32_t(m_wFlip)});
        dc->RestoreDC(saved);
        // DrawDirect hands this flag to its renderer, which is how the cached picture learns that
        // the shadows are already there.
        m_bBlurredShadowsDrawn = true;
    }
    if (unpacked == 1)
        PackEditBuffer();
}

// ---- Render-cache key ------------------------------------------------------------------

TextShadowCache *CLbTextParts::ShadowKeep(const Dc &dc)
{
    // Printers get a shadow of their own resolution each time.
    if (dc.IsPrinting())
        return nullptr;
    // Made on first use and owned by the part. The keep holds a reference to this very part, so it
    // cannot be shared with a copy.
    if (!m_pShadowKeep)
        m_pShadowKeep = std::make_unique<CTextShadowKeep>(*this);
    return m_pShadowKeep.get();
}

CTextShadowKeep::CTextShadowKeep(CLbTextParts &part) : m_part(part) {}
CTextShadowKeep::~CTextShadowKeep() = default;

// Hands out a copy of the kept shadow while the stored key still matches the part and the device
// size. A copy that fails counts as no cache.
bool CTextShadowKeep::GetValidCache(const IntSize &deviceSize, CScreen &out)
{
    return m_image && m_key && m_key->IsSame(&m_part, deviceSize) && out.CopyFrom(*m_image);
}

void CTextShadowKeep::BuildCache(const IntSize &deviceSize, const CScreen &shadow)
{
    // The old pair goes first, and the new one is stored when both the copy and the key have
    // succeeded, so image and key are either both present or both absent.
    m_image.reset();
    m_key.reset();
    auto image = std::make_unique<CScreen>();
    auto key = std::make_unique<CStockParamTextParts>();
    if (!image->CopyFrom(shadow) || !key->Store(&m_part, deviceSize))
        return;
    m_image = std::move(image);
    m_key = std::move(key);
}

CStockParamParts *CLbTextParts::CreateStockParam()
{
    return new CStockParamTextParts;
}

namespace {

// Gives the packed form from either state, so a key stored with the buffer closed can be compared
// with a part whose buffer is open.
std::vector<uint8_t> CurrentBlock(CLbTextParts &p)
{
    return p.IsUnpacked() ? PackTextBuff(*p.Buff()) : p.TextBlock();
}

// The box as its archive form holds it, less its points (they follow the
// text's frame): line, arrow and fill, shape, kind, shadow and rings.
std::vector<uint8_t> BoxLook(CLbTextParts &p)
{
    // Stored bytes let the whole look be compared in one step. The archive is flushed and gone
    // before they are read.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        Archive ar(&buffer, Archive::Store);
        CLbFigParts &box = p.m_frameFig;
        box.Look().StoreHead(ar, true);
        StoreShapeParam(ar, box.GetShape());
        ar << int32_t(box.GetKind());
        box.Look().StoreShadowBlock(ar);
        ar.Flush();
    }
    return {bytes.begin(), bytes.end()};
}

} // namespace

// Keeps values and not pointers into the part, so later changes show up as differences. The cast
// is unchecked: the part must be a CLbTextParts.
bool CStockParamTextParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamRectParts::Store(part, deviceSize);
    auto *t = static_cast<CLbTextParts *>(part);
    reserved = t->m_nReserved;
    unitsPerInch = t->m_dUnitsPerInch;
    textBlock = CurrentBlock(*t);
    layout = t->m_layout;
    fillGrad = t->m_fillGrad;
    shadowGrad = t->m_shadowGrad;
    reservedFlag = t->m_nReservedFlag;
    outlineOnly = t->m_wOutlineOnly;
    box = BoxLook(*t);
    marginX = t->m_dMarginX;
    marginY = t->m_dMarginY;
    snug = t->m_bSnug;
    editing = t->m_bEditing;
    return true;
}

bool CStockParamTextParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    if (!CStockParamRectParts::IsSame(part, deviceSize))
        return false;
    auto *t = static_cast<CLbTextParts *>(part);
    // A key taken or compared during editing matches nothing, so text being typed is drawn anew.
    if (editing || t->m_bEditing)
        return false;
    // The plain values come first; the block and the box, which may have to be packed or
    // serialized, are reached when all the others agree. A value added to Store needs its
    // comparison here as well, or a change in it would leave the old picture in use.
    return reserved == t->m_nReserved && unitsPerInch == t->m_dUnitsPerInch && layout == t->m_layout &&
           fillGrad == t->m_fillGrad && shadowGrad == t->m_shadowGrad && reservedFlag == t->m_nReservedFlag &&
           outlineOnly == t->m_wOutlineOnly && marginX == t->m_dMarginX && marginY == t->m_dMarginY &&
           snug == t->m_bSnug && textBlock == CurrentBlock(*t) && box == BoxLook(*t);
}
