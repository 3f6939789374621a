/*
 * Draws a one-month calendar in the box of a rectangle part and loads, saves and edits its
 * settings. All settings sit in one CALENDARPARAM, which Serialize turns into a fixed-size byte
 * record through WriteRaw and ReadRaw. DrawDirect hands the box to DrawCalendar, which works
 * downwards from the title to the weekday row and the day rows, using DayCell for the first day's
 * place. The stock param keeps the same byte record plus a mask of the month's holidays, so that
 * IsSame can tell whether a stored state still matches the part.
 */
#include "textparts/calendar/LbCalendarParts.h"

#include "foundation/CivilDate.h"
#include "foundation/HolidayTable.h"
#include "parts/AppServices.h"
#include "parts/FontReplace.h"
#include "parts/PartGeometry.h"
#include "platform/Archive.h"
#include "platform/Codepage.h"
#include "platform/Dc.h"
#include "platform/MemBlock.h"
#include "platform/Font.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

VESK_IMPLEMENT_SERIAL(CLbCalendarParts, CLbRectParts, CLbParts::kSchema)

namespace {

// The record is six integers (24 bytes), the title font and its colour (44 + 4), the week and day
// fonts (44 each) and seven more integers (28), which makes 188. The offsets in ReadRaw and
// WriteRaw are written out by hand, so a change of size has to be made in both.
static_assert(CALENDARPARAM::kRawSize == 188);

int32_t Get32(const uint8_t *p)
{
    return int32_t(GetLE32(p));
}

void Put32(uint8_t *p, int32_t v)
{
    PutLE32(p, uint32_t(v));
}

// A font takes 44 bytes: a 32-byte face name and three 32-bit flags. The name is copied as it
// stands, possibly without a terminator, which is why FaceName limits its search to the array.
void ReadFont(const uint8_t *p, CALENDARFONT &f)
{
    std::memcpy(f.szFaceName, p, 32);
    f.bBold = Get32(p + 32);
    f.bUnderline = Get32(p + 36);
    f.bItalic = Get32(p + 40);
}

void WriteFont(uint8_t *p, const CALENDARFONT &f)
{
    std::memcpy(p, f.szFaceName, 32);
    Put32(p + 32, f.bBold);
    Put32(p + 36, f.bUnderline);
    Put32(p + 40, f.bItalic);
}

// Weekday names by style, Sunday first.
const char *const kWeekNames[4][7] = {
    {"日", "月", "火", "水", "木", "金", "土"},
    {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"},
    {"SU", "MO", "TU", "WE", "TH", "FR", "SA"},
    {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"},
};

const char *const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// The face name in code page 932, the form the record holds, or an empty name when the conversion
// fails.
std::string DefaultFace()
{
    return codepage::fromUtf8("ＭＳ 明朝").value_or("");
}

// A line of text at its top left corner, underlined when the font asks for
// it: the device context draws glyphs only, so the line comes from the
// face's own underline position and thickness.
void TextLine(Dc *dc, int x, int y, const QString &text)
{
    dc->TextOutW(x, y, text);
    const Font &font = dc->GetFont();
    if (font.isNull() || !font.logFont().lfUnderline)
        return;
    const FontLineMetrics lm = font.GetLineMetrics();
    // The line is measured from the baseline, which is the ascent below y. A position of -2 with
    // an ascent of 20 and y at 100 puts it at 122. This holds only while y is the top of the text,
    // as DrawCalendar sets with TA_TOP.
    const int top = y + font.GetTextMetrics().tmAscent - lm.underlinePosition;
    const int width = font.GetTextExtentW(text).cx;
    // At least one pixel thick, so that small fonts do not lose their underline.
    dc->FillRect({x, top, x + width, top + std::max(1, lm.underlineThickness)}, Brush::Solid(dc->GetTextColor()));
}

// Text of one line centred in a rectangle, or only across it (top-aligned).
void DrawCentred(Dc *dc, const QString &text, int l, int t, int r, int b, bool vertically)
{
    // Measured with the font selected at the time, so the caller selects it first. Text wider than
    // the rectangle gives a negative remainder and sticks out on both sides; nothing is clipped
    // here.
    const IntSize size = dc->GetFont().isNull() ? IntSize{0, 0} : dc->GetFont().GetTextExtentW(text);
    const int x = l + (r - l - size.cx) / 2;
    const int y = vertically ? t + (b - t - size.cy) / 2 : t;
    TextLine(dc, x, y, text);
}

void HLine(Dc *dc, int x1, int x2, int y)
{
    dc->MoveTo(x1, y);
    dc->LineTo(x2, y);
}

void VLine(Dc *dc, int x, int y1, int y2)
{
    dc->MoveTo(x, y1);
    dc->LineTo(x, y2);
}

} // namespace

std::string CALENDARFONT::FaceName() const
{
    return std::string(szFaceName, strnlen(szFaceName, sizeof szFaceName));
}

// The whole array is cleared first, so equal names give equal bytes in the record, which IsSame
// compares with memcmp. At most 31 bytes are kept: of sixteen double-byte characters (32 bytes)
// the first fifteen stay, 30 bytes in all.
void CALENDARFONT::SetFaceName(const std::string &cp932)
{
    std::memset(szFaceName, 0, sizeof szFaceName);
    // Keep a terminator and never split a double-byte character.
    size_t n = 0;
    while (n < cp932.size()) {
        const size_t len = codepage::charLength(cp932, n);
        if (n + len > sizeof szFaceName - 1)
            break;
        n += len;
    }
    std::memcpy(szFaceName, cp932.data(), n);
}

// The check shared by loading, painting and HolidayMask. The month bounds also keep the month
// usable as an index; the year has no upper limit.
bool CALENDARPARAM::IsDrawable() const
{
    return nYear >= 1900 && nMonth >= 1 && nMonth <= 12;
}

void ReadRaw(const uint8_t *raw, CALENDARPARAM &p)
{
    p.nYear = Get32(raw + 0);
    p.nMonth = Get32(raw + 4);
    p.nLayout = Get32(raw + 8);
    p.nMonthStyle = Get32(raw + 12);
    p.nWeekStyle = Get32(raw + 16);
    p.bMondayFirst = Get32(raw + 20);
    ReadFont(raw + 24, p.titleFont);
    p.crTitle = COLORREF(Get32(raw + 68));
    ReadFont(raw + 72, p.weekFont);
    ReadFont(raw + 116, p.dayFont);
    p.crWeekday = COLORREF(Get32(raw + 160));
    p.crSaturday = COLORREF(Get32(raw + 164));
    p.crHoliday = COLORREF(Get32(raw + 168));
    p.nLineWidth = Get32(raw + 172);
    p.crLine = COLORREF(Get32(raw + 176));
    p.bFill = Get32(raw + 180);
    p.crFill = COLORREF(Get32(raw + 184));
}

// Must mirror ReadRaw offset for offset, since it serves both for saving and for the comparison in
// the stock param.
void WriteRaw(uint8_t *raw, const CALENDARPARAM &p)
{
    Put32(raw + 0, p.nYear);
    Put32(raw + 4, p.nMonth);
    Put32(raw + 8, p.nLayout);
    Put32(raw + 12, p.nMonthStyle);
    Put32(raw + 16, p.nWeekStyle);
    Put32(raw + 20, p.bMondayFirst);
    WriteFont(raw + 24, p.titleFont);
    Put32(raw + 68, int32_t(p.crTitle));
    WriteFont(raw + 72, p.weekFont);
    WriteFont(raw + 116, p.dayFont);
    Put32(raw + 160, int32_t(p.crWeekday));
    Put32(raw + 164, int32_t(p.crSaturday));
    Put32(raw + 168, int32_t(p.crHoliday));
    Put32(raw + 172, p.nLineWidth);
    Put32(raw + 176, int32_t(p.crLine));
    Put32(raw + 180, p.bFill);
    Put32(raw + 184, int32_t(p.crFill));
}

// A new calendar shows the month in which it was made. The year and month are then plain settings,
// saved with the part, and do not follow the date.
CLbCalendarParts::CLbCalendarParts()
{
    const QDate today = QDate::currentDate();
    m_param.nYear = today.year();
    m_param.nMonth = today.month();
    const std::string face = DefaultFace();
    m_param.titleFont.SetFaceName(face);
    m_param.weekFont.SetFaceName(face);
    m_param.dayFont.SetFaceName(face);
}

CLbCalendarParts::CLbCalendarParts(const CLbCalendarParts &o)
    : CLbRectParts(o), m_param(o.m_param), m_nDragValue(o.m_nDragValue)
{
}

CLbCalendarParts::~CLbCalendarParts() = default;

void CLbCalendarParts::Serialize(Archive &ar)
{
    CLbRectParts::Serialize(ar);
    uint8_t raw[CALENDARPARAM::kRawSize];
    if (ar.IsStoring()) {
        WriteRaw(raw, m_param);
        ar.Write(raw, sizeof raw);
        return;
    }
    ar.ReadExact(raw, sizeof raw);
    // Read into a local first, so a refused record leaves the calendar settings as they were,
    // although the base class has already loaded its own data.
    CALENDARPARAM param;
    ReadRaw(raw, param);
    // A record no calendar can be drawn from is damage: refuse it here
    // rather than failing at every paint.
    if (!param.IsDrawable())
        throw ArchiveException(ArchiveException::BadValue, "calendar of a year before 1900 or a month outside 1 to 12");
    m_param = param;
}

void CLbCalendarParts::Scale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    if (m_bLock)
        return;
    CLbRectParts::Scale(host, sx, sy, centre);
    m_nDragValue = 0;
}

void CLbCalendarParts::MoveHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    if (m_bLock)
        return;
    CLbRectParts::MoveHandle(host, index, dx, dy);
    // A drag that moved nothing keeps the drag value.
    if (dx != 0 || dy != 0)
        m_nDragValue = 0;
}

// Shrinks the longer side to the shorter, so a box of 300 by 200 becomes 200 by 200. The top left
// corner of the part's bounds, as they appear with any turn applied, stays where it was.
void CLbCalendarParts::MakeSquare()
{
    if (m_bLock || m_nPoints < 2)
        return;
    CPointD c[4];
    GetBoundPolygon(c, 0);
    const CRectD before = BoxOf(4, c);
    const CRectD box = PointsBox();
    double side = std::min(box.right - box.left, box.bottom - box.top);
    // A box without width or height would collapse to a point, so it gets a side of one unit.
    if (side == 0)
        side = 1;
    m_pPoints[0] = {box.left, box.top};
    m_pPoints[1] = {box.left + side, box.top + side};
    RecalcGeometry();
    GetBoundPolygon(c, 0);
    const CRectD after = BoxOf(4, c);
    // Changing the points can shift the bounds of a turned part, so the part is moved back by the
    // difference.
    if (after.left != before.left || after.top != before.top)
        Move(before.left - after.left, before.top - after.top);
}

// The calendar has no natural size to measure, so the box becomes a fixed square of 254 units from
// the first point, whatever its size was.
void CLbCalendarParts::FitToContent(double *, Dc *)
{
    if (m_nPoints < 2)
        return;
    m_pPoints[1] = {m_pPoints[0].x + 254, m_pPoints[0].y + 254};
    RecalcGeometry();
}

void CLbCalendarParts::Flip(CLbEventDefine *, int horizontal)
{
    if (m_bLock)
        return;
    if (horizontal)
        ToggleFlipHorizontal();
    else
        ToggleFlipVertical();
}

void CLbCalendarParts::DragHandleContent(CLbEventDefine *host, int, int &, CPointD &offset, int w1, int, int, int)
{
    if (host && host->IsFineSelect(this))
        m_nDragValue = w1;
}

// For id 1, out must point to a vector of strings. Faces are added only when not yet in it and
// existing entries stay, so one list can be passed through several parts.
bool CLbCalendarParts::GetProperty(unsigned id, void *out, int *)
{
    if (id != 1 || !out)
        return false;
    auto &faces = *static_cast<std::vector<std::string> *>(out);
    for (const CALENDARFONT *f : {&m_param.titleFont, &m_param.weekFont, &m_param.dayFont})
        if (std::find(faces.begin(), faces.end(), f->FaceName()) == faces.end())
            faces.push_back(f->FaceName());
    return true;
}

// For id 1, in must point to a FontReplacements list. The result is true even when no face
// matched.
bool CLbCalendarParts::SetProperty(unsigned id, const void *in, int *)
{
    if (id != 1 || !in)
        return false;
    const auto &list = *static_cast<const FontReplacements *>(in);
    for (CALENDARFONT *f : {&m_param.titleFont, &m_param.weekFont, &m_param.dayFont}) {
        // The name is taken before the search and the first match ends it, so replacements do not
        // chain: with A to B and B to C in the list, a font in A ends up in B.
        const std::string face = f->FaceName();
        for (const FONTREPLACE &r : list)
            if (r.face == face) {
                f->SetFaceName(r.replacement);
                break;
            }
    }
    return true;
}

CLbParts *CLbCalendarParts::Clone(int)
{
    return new CLbCalendarParts(*this);
}

void CLbCalendarParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    if (!dc)
        return;
    // Comes before both early returns, so it is called even when the calendar itself is not drawn.
    DrawGhostOutline(dc, options);
    if (options && options->m_bNoRenderCache && (dc->IsPrinting() || options->m_bNoFrames))
        return;
    if (m_nPoints < 2)
        return;
    // Upright in the points' box: turns and flips move the frame only.
    const IntRect box = PointsBox().ToCRect();
    DrawCalendar(dc, box.left, box.top, box.right, box.bottom);
}

CStockParamParts *CLbCalendarParts::CreateStockParam()
{
    return new CStockParamCalendarParts;
}

// The font for the title (0), the weekday row (1) or, for any other value, the days.
Font CLbCalendarParts::CreateCalendarFont(int height, int which, double angle) const
{
    const CALENDARFONT &f = which == 0 ? m_param.titleFont : which == 1 ? m_param.weekFont : m_param.dayFont;
    LOGFONT lf;
    lf.lfHeight = height;
    // The angle comes in radians and the font wants tenths of a degree: half of pi gives 900.
    const int tenths = int(std::lround(angle * 180.0 / 3.14159265358979323846 * 10));
    lf.lfEscapement = lf.lfOrientation = tenths;
    lf.lfWeight = f.bBold ? 700 : 400;
    lf.lfItalic = f.bItalic ? 1 : 0;
    lf.lfUnderline = f.bUnderline ? 1 : 0;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    lf.setFaceName(f.FaceName());
    return Font::create(lf);
}

// An unknown style or a month outside 1 to 12 gives an empty text, which DrawCalendar takes as no
// title. For March 2024, style 3 gives 2024/03, style 4 gives 24/03 and style 8 gives March '24.
QString MonthTitle(int style, int year, int month)
{
    if (month < 1 || month > 12)
        return {};
    const QString name = QString::fromLatin1(kMonthNames[month - 1]);
    // The second remainder keeps the result within 0 to 99 for negative years too, where the first
    // alone would be negative.
    const int yy = ((year % 100) + 100) % 100;
    switch (style) {
    case 1:
        return QString::fromUtf8("%1月").arg(month);
    case 2:
        return QString::fromUtf8("%1年%2月").arg(year).arg(month);
    case 3:
        return QString::asprintf("%04d/%02d", year, month);
    case 4:
        return QString::asprintf("%02d/%02d", yy, month);
    case 5:
        return QString::asprintf("%02d/%04d", month, year);
    case 6:
        return name;
    case 7:
        return name + QString::asprintf(" %d", year);
    case 8:
        return name + QString::asprintf(" '%02d", yy);
    default:
        return {};
    }
}

// Bit d stands for day d, so bits 1 to 31 are used and bit 0 stays clear. It records what the
// holiday table contributes to the picture, which the settings alone do not show.
uint32_t CLbCalendarParts::HolidayMask() const
{
    if (!m_param.IsDrawable())
        return 0;
    const HolidayTable *table = AppServices::Get().GetHolidayTable();
    uint32_t mask = 0;
    const int days = DaysInMonth(m_param.nYear, m_param.nMonth);
    for (int d = 1; d <= days; ++d)
        if (IsHoliday(table, m_param.nYear, m_param.nMonth, d))
            mask |= 1u << d;
    return mask;
}

void CLbCalendarParts::DayCell(int day, int &column, int &row) const
{
    int first = WeekdayOf(m_param.nYear, m_param.nMonth, 1);
    // Weekdays count from Sunday as 0; this turns them so that Monday becomes 0 and Sunday 6. A
    // month beginning on a Sunday then has day 1 in column 6 of row 0 and day 2 in column 0 of row
    // 1.
    if (m_param.bMondayFirst)
        first = (first + 6) % 7;
    const int index = first + day - 1;
    column = index % 7;
    row = index / 7;
}

bool CLbCalendarParts::DrawCalendar(Dc *dc, int left, int top, int right, int bottom) const
{
    // Returns before SaveDC, so each saved state is matched by the RestoreDC at the end.
    if (!dc || !m_param.IsDrawable())
        return false;
    const CALENDARPARAM &p = m_param;
    const int saved = dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(TA_LEFT | TA_TOP);

    // Whole pixels per column; what the division leaves over stays blank at the right. A width of
    // 100 gives columns of 14 and a grid that ends at 98.
    const int cw = (right - left) / 7;
    // The height is divided into 7.5 day rows: 0.8 for the title, 0.5 for the weekdays and up to
    // six rows of days, with a little to spare. A height of 750 gives rows of 100, and 80 + 50 +
    // 600 = 730 in use.
    const int rh = (bottom - top) * 10 / 75;
    // Fonts are sized from the smaller side of a cell, so a narrow or flat box shrinks the text in
    // both directions.
    const int u = std::min(cw, rh);
    const int gr = left + 7 * cw;
    // The width comes unchecked from the record, so a negative one is raised to 0.
    const Pen linePen = Pen::Create(PS_SOLID, std::max(0, p.nLineWidth), p.crLine);
    const Brush fill = Brush::Solid(p.crFill);
    const bool fillCells = p.Grid() && p.bFill;
    const int saturdayColumn = p.bMondayFirst ? 5 : 6;
    const int sundayColumn = p.bMondayFirst ? 6 : 0;

    // Title.
    const QString title = MonthTitle(p.nMonthStyle, p.nYear, p.nMonth);
    if (!title.isEmpty()) {
        dc->SelectFont(CreateCalendarFont(3 * u / 4, 0, 0));
        dc->SetTextColor(p.crTitle);
        DrawCentred(dc, title, left, top, gr, bottom, false);
    }
    // Moves down even without a title, so the grid stays in place when the style changes. The
    // weekday row below keeps its space in the same way.
    top += 4 * rh / 5;

    // Weekday row.
    if (p.nWeekStyle >= 1) {
        const int rowBottom = top + rh / 2;
        dc->SelectFont(CreateCalendarFont(u / 2, 1, 0));
        if (fillCells)
            dc->FillRect({left, top, gr, rowBottom}, fill);
        for (int i = 0; i < 7; ++i) {
            const COLORREF colour =
                i == sundayColumn ? p.crHoliday : i == saturdayColumn ? p.crSaturday : p.crWeekday;
            dc->SetTextColor(colour);
            // Guards the index into the names table, which has four styles. A higher style still
            // gets its fill and lines, but no names.
            if (p.nWeekStyle <= 4) {
                // The table starts with Sunday, so with Monday first column 0 takes entry 1 and
                // column 6 wraps round to entry 0.
                const int weekday = p.bMondayFirst ? (i + 1) % 7 : i;
                DrawCentred(dc, QString::fromUtf8(kWeekNames[p.nWeekStyle - 1][weekday]), left + i * cw, top,
                            left + (i + 1) * cw, rowBottom, true);
            }
        }
        if (p.Ruled()) {
            const Pen old = dc->SelectPen(linePen);
            HLine(dc, left, gr, top);
            HLine(dc, left, gr, rowBottom);
            if (p.Grid())
                for (int i = 0; i <= 7; ++i)
                    VLine(dc, left + i * cw, top, rowBottom);
            dc->SelectPen(old);
        }
    }
    top += rh / 2;

    // Days.
    const int gridTop = top;
    dc->SelectFont(CreateCalendarFont(p.LargeNumbers() ? 2 * u / 3 : u / 2, 2, 0));
    const HolidayTable *table = AppServices::Get().GetHolidayTable();
    const int days = DaysInMonth(p.nYear, p.nMonth);
    int col = 0, row = 0;
    DayCell(1, col, row);
    int rowTop = top, rowBottom = top + rh;
    const bool topLeft = p.nLayout == 2 || p.nLayout == 4;
    for (int d = 1; d <= days; ++d) {
        // Fills the whole row once, at its first day, before any number in it is drawn; filling
        // later would cover the numbers. Blank cells before day 1 and after the last day are
        // filled too.
        if ((d == 1 || col == 0) && fillCells)
            dc->FillRect({left, rowTop, gr, rowBottom}, fill);
        COLORREF colour = p.crWeekday;
        // Sundays and holidays come before the Saturday test, so a holiday on a Saturday takes the
        // holiday colour.
        if (col == sundayColumn || IsHoliday(table, p.nYear, p.nMonth, d))
            colour = p.crHoliday;
        else if (col == saturdayColumn)
            colour = p.crSaturday;
        dc->SetTextColor(colour);
        const QString text = QString::asprintf("%2d", d);
        const int l = left + col * cw + 2, t = rowTop + 2, r = left + (col + 1) * cw;
        if (topLeft)
            TextLine(dc, l, t, text);
        else
            DrawCentred(dc, text, l, t, r, rowBottom, true);
        // Does not advance after the last day, so rowBottom stays at the foot of the last row in
        // use. Otherwise a month ending in the last column would get an empty row in the lines
        // below.
        if (d < days && ++col > 6) {
            col = 0;
            rowTop = rowBottom;
            rowBottom += rh;
        }
    }

    if (p.Ruled()) {
        const Pen old = dc->SelectPen(linePen);
        // Rows are added in steps of rh, so rowBottom is a whole number of steps below gridTop and
        // the last line falls exactly on it. A month of five rows gets six lines.
        for (int y = gridTop;; y += rh) {
            HLine(dc, left, gr, y);
            if (y >= rowBottom || rh <= 0)
                break;
        }
        if (p.Grid())
            for (int i = 0; i <= 7; ++i)
                VLine(dc, left + i * cw, gridTop, rowBottom);
        dc->SelectPen(old);
    }
    dc->RestoreDC(saved);
    return true;
}

// Compares the settings as record bytes, so padding in the structure plays no part. The holiday
// mask is compared as well, because a changed holiday table alters the colours while the settings
// stay the same.
bool CStockParamCalendarParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    auto *cal = dynamic_cast<CLbCalendarParts *>(part);
    if (!cal || !CStockParamRectParts::IsSame(part, deviceSize))
        return false;
    uint8_t now[CALENDARPARAM::kRawSize];
    WriteRaw(now, cal->m_param);
    return std::memcmp(now, record, sizeof now) == 0 && cal->HolidayMask() == holidays;
}

// Takes the same record and mask that IsSame later builds afresh; a setting that affects the
// drawing must therefore be in WriteRaw to be noticed. The result is that of the base class.
bool CStockParamCalendarParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    if (auto *cal = dynamic_cast<CLbCalendarParts *>(part)) {
        WriteRaw(record, cal->m_param);
        holidays = cal->HolidayMask();
    }
    return CStockParamRectParts::Store(part, deviceSize);
}
