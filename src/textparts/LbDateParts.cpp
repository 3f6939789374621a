/*
 * Keeps a text part's wording in step with a stored date record. BuildText turns the record into a
 * string, with its offset applied when one is set, and ApplySettings and RebuildText pass that
 * string to the inherited text engine for layout. The update mode decides when the record moves to
 * the current time: on load, in the stored copy, or for the length of one printed drawing. Saving
 * and printing work on the members themselves and put them back from copies taken beforehand.
 */
#include "textparts/LbDateParts.h"

#include "platform/Archive.h"
#include "platform/Dc.h"
#include "textengine/TextBuff.h"

#include <algorithm>
#include <cstring>
#include <vector>

VESK_IMPLEMENT_SERIAL(CLbDateParts, CLbTextParts, CLbParts::kSchema)

namespace {

// What the date page allows for each offset; a stored record is kept to it.
struct Range {
    DATEPARAM::Field field;
    int32_t lo, hi;
};
constexpr Range kRanges[] = {
    {DATEPARAM::Year, -1899, 8099}, // years 1 to 9999
    {DATEPARAM::Month, 1, 12},      {DATEPARAM::Day, 1, 31},         {DATEPARAM::Hour, 0, 23},
    {DATEPARAM::Minute, 0, 59},     {DATEPARAM::AddYears, 0, 20},    {DATEPARAM::AddMonths, 0, 99},
    {DATEPARAM::AddDays, 0, 999},   {DATEPARAM::AddHours, 0, 999},   {DATEPARAM::AddMinutes, 0, 59},
};

// A record read from a file: fields the engine indexes or adds up are kept
// inside what the date page could have written.
void CheckLoaded(DATEPARAM &d)
{
    // Selectors out of range fall back to 0, while the amounts further down are clamped: a stored
    // month of 15 becomes 12.
    if (d[DATEPARAM::Format] < 0 || d[DATEPARAM::Format] >= CDateEdit::kFormatCount)
        d.Set(DATEPARAM::Format, 0);
    if (d[DATEPARAM::Update] < 0 || d[DATEPARAM::Update] > 3)
        d.Set(DATEPARAM::Update, 0);
    if (d[DATEPARAM::OffsetKind] < 0 || d[DATEPARAM::OffsetKind] > 4)
        d.Set(DATEPARAM::OffsetKind, 0);
    for (const Range &r : kRanges)
        d.Set(r.field, std::clamp(d[r.field], r.lo, r.hi));
}

// Months go from 1-12 in the record to 0-11 here, seconds are zeroed because the record has none,
// and the weekday is worked out last from the fields already set.
DateTime TimeOf(const DATEPARAM &d)
{
    DateTime t = CDateEdit::Now();
    t.tm_year = d[DATEPARAM::Year];
    t.tm_mon = d[DATEPARAM::Month] - 1;
    t.tm_mday = d[DATEPARAM::Day];
    t.tm_hour = d[DATEPARAM::Hour];
    t.tm_min = d[DATEPARAM::Minute];
    t.tm_sec = 0;
    t.tm_wday = CDateEdit::DayOfWeek(t);
    return t;
}

} // namespace

CLbDateParts::CLbDateParts()
{
    // m_strText stays empty until ApplySettings or RebuildText fills it.
    SetDateToNow(m_date);
}

CLbDateParts::CLbDateParts(const CLbDateParts &other)
    : CLbTextParts(other), m_date(other.m_date), m_strText(other.m_strText), m_dBoxWidth(other.m_dBoxWidth),
      m_dBoxHeight(other.m_dBoxHeight)
{
}

CLbDateParts::~CLbDateParts() = default;

CLbParts *CLbDateParts::Clone(int)
{
    return new CLbDateParts(*this);
}

std::string CLbDateParts::BuildText(const DATEPARAM &date)
{
    DateTime t = TimeOf(date);
    // OffsetKind acts here as a plain switch; which amount is added follows from the amounts
    // themselves in ApplyDateOffset.
    if (date[DATEPARAM::OffsetKind] != 0)
        return ApplyDateOffset(t, date);
    return CDateEdit::FormatDate(t, date[DATEPARAM::Format]);
}

// Writes the time into the given record and leaves its format, update mode and offsets alone. The
// returned text ignores the offset, so code that needs it goes through BuildText.
std::string CLbDateParts::SetDateToNow(DATEPARAM &date) const
{
    const DateTime now = CDateEdit::Now();
    date.Set(DATEPARAM::Year, now.tm_year);
    date.Set(DATEPARAM::Month, now.tm_mon + 1);
    date.Set(DATEPARAM::Day, now.tm_mday);
    date.Set(DATEPARAM::Hour, now.tm_hour);
    date.Set(DATEPARAM::Minute, now.tm_min);
    return CDateEdit::FormatDate(now, date[DATEPARAM::Format]);
}

// Applies one offset: the first nonzero among years, months, days, and then hours with minutes.
// With 1 year and 3 months both set, the months are ignored. The time passed in holds the shifted
// date afterwards.
std::string CLbDateParts::ApplyDateOffset(DateTime &time, const DATEPARAM &date)
{
    const int64_t years = date[DATEPARAM::AddYears], months = date[DATEPARAM::AddMonths];
    const int64_t days = date[DATEPARAM::AddDays], hours = date[DATEPARAM::AddHours];
    const int64_t minutes = date[DATEPARAM::AddMinutes];
    // A shift by years or months can land on a day the new month does not have, so the day is cut
    // back: 31 January plus one month becomes 28 or 29 February.
    auto limitDay = [&time] {
        time.tm_mday = std::min(time.tm_mday, CDateEdit::DaysInMonth(time.tm_mon + 1, time.tm_year + 1900));
    };
    if (years != 0) {
        time.tm_year = int(date[DATEPARAM::Year] + years);
        limitDay();
    } else if (months != 0) {
        // Zero-based month index: November plus 3 gives 10 + 3 = 13, so one year is carried and
        // the month becomes 1, February.
        const int64_t index = date[DATEPARAM::Month] - 1 + months;
        if (index > 11) {
            time.tm_year = int(time.tm_year + index / 12);
            time.tm_mon = int(index % 12);
        } else {
            time.tm_mon = int(index);
        }
        limitDay();
    } else if (days != 0) {
        CDateEdit::AddMinutes(time, days * 1440);
    } else if (hours != 0 || minutes != 0) {
        CDateEdit::AddMinutes(time, hours * 60 + minutes);
    }
    // The shift can change the weekday, so it is worked out again before formatting.
    time.tm_wday = CDateEdit::DayOfWeek(time);
    return CDateEdit::FormatDate(time, date[DATEPARAM::Format]);
}

void CLbDateParts::ApplySettings(const DATEPARAM &date, TextMetricsProvider *window, const TEXTSTYLE &style,
                                 const TEXTLAYOUT &layout, const TEXTGRAD &fillGrad, const TEXTGRAD &shadowGrad)
{
    m_date = date;
    m_layout = layout;
    m_fillGrad = fillGrad;
    m_shadowGrad = shadowGrad;
    // A result of 1 means this call unpacked the buffer; one that was already open for editing is
    // left open at the end.
    const int unpacked = UnpackEditBuffer();
    ResetToOneLine(style);
    m_strText = BuildText(m_date);
    // Laid out with the application's device when no window measures: a
    // date part always has its text.
    SetDisplayText(window, m_strText);
    if (unpacked == 1)
        PackEditBuffer();
}

void CLbDateParts::StoreBoxSize()
{
    const CRectD box = PointsBox();
    m_dBoxWidth = box.Width();
    m_dBoxHeight = box.Height();
}

int CLbDateParts::RebuildText()
{
    m_strText = BuildText(m_date);
    const CPointD first = GetPointCount() ? PointArray()[0] : CPointD();
    // Taken before the buffer is touched, so that a text past the limits can be undone below.
    const std::vector<CPointD> keptPoints(PointArray(), PointArray() + GetPointCount());
    const std::vector<uint8_t> keptBlock = TextBlock();
    const int unpacked = UnpackEditBuffer();
    if (!IsUnpacked())
        return 0;
    SetDisplayText(nullptr, m_strText);
    if (GetPointCount() >= 2) {
        MakeSquare();
        const CPointD now = PointArray()[0];
        CPointD pts[2] = {PointArray()[0], PointArray()[1]};
        // Both corners move by the same amount, so the first returns to where it was: if the
        // layout shifted it from x 100 to 90, both move by +10.
        for (CPointD &p : pts) {
            p.x += first.x - now.x;
            p.y += first.y - now.y;
        }
        ResizePoints(2, pts);
    }
    if (unpacked == 1) {
        // Laid out anew, the text can reach past what a stored block may
        // hold (a huge style on a long date); stored, it would be cut to
        // those limits, so the text stays as it was.
        const bool inRange = TextBuffInRange(*Buff());
        PackEditBuffer();
        if (!inRange) {
            CTextEngine &engine = *this;
            engine.LoadTextBlock(keptBlock.data(), keptBlock.size());
            ResizePoints(uint32_t(keptPoints.size()), keptPoints.data());
            RecalcGeometry();
            return 0;
        }
    }
    RecalcGeometry();
    return 1;
}

// Ignores both arguments and restores the size StoreBoxSize recorded, measured from the first
// point, which stays put. StoreBoxSize must have run before, since the sizes start at 0 and are
// not archived.
void CLbDateParts::FitToContent(double *, Dc *)
{
    if (GetPointCount() < 2)
        return;
    CPointD pts[2] = {PointArray()[0], {PointArray()[0].x + m_dBoxWidth, PointArray()[0].y + m_dBoxHeight}};
    ResizePoints(2, pts);
    RecalcGeometry();
}

void CLbDateParts::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        const DATEPARAM keptDate = m_date;
        const std::string keptText = m_strText;
        // The record written carries the moment of saving; the part in
        // memory stays as it was.
        if (m_date[DATEPARAM::Update] == UPDATE_ON_SAVE)
            m_strText = SetDateToNow(m_date);
        try {
            // In save mode the base class writes the text as it was last laid out; loading
            // rebuilds it from the date record that follows.
            CLbTextParts::Serialize(ar);
            ar.Write(m_date.data(), DATEPARAM::size());
        } catch (...) {
            // A failing write must not leave the moment of saving in memory, so the copies go back
            // before the exception travels on.
            m_date = keptDate;
            m_strText = keptText;
            throw;
        }
        m_date = keptDate;
        m_strText = keptText;
        return;
    }
    CLbTextParts::Serialize(ar);
    DATEPARAM d;
    if (ar.fileVersion() > 0xA00) {
        ar.ReadExact(d.data(), DATEPARAM::size());
    } else {
        // Older records end after Update: seven integers, 28 bytes. The offset fields keep what a
        // fresh record holds.
        ar.ReadExact(d.data(), 28);
        if (d[DATEPARAM::Update] < 0 || d[DATEPARAM::Update] > 3)
            d.Set(DATEPARAM::Update, 0);
    }
    CheckLoaded(d);
    m_date = d;
    m_strText.clear();
    // A date whose text cannot be laid out within the limits is refused as a
    // damaged text is.
    bool rebuilt = true;
    // Opening moves the date to now, while save mode keeps the stored moment and lays the text out
    // to match. In the other modes the stored text block stands as read.
    if (m_date[DATEPARAM::Update] == UPDATE_ON_OPEN) {
        SetDateToNow(m_date);
        rebuilt = RebuildText() != 0;
    } else if (m_date[DATEPARAM::Update] == UPDATE_ON_SAVE) {
        rebuilt = RebuildText() != 0;
    }
    if (!rebuilt)
        throw ArchiveException(ArchiveException::BadValue, "date part: text past the limits");
}

void CLbDateParts::Draw(Dc *dc, DRAWOPTIONS *options)
{
    if (!dc)
        return;
    const bool printing = dc->IsPrinting();
    if (!IsVisible() && !printing)
        return;
    // Rebuilding the text can change the frame, so the points are kept as well and put back after
    // the drawing.
    const std::vector<CPointD> points(PointArray(), PointArray() + GetPointCount());
    const bool update = printing && m_date[DATEPARAM::Update] == UPDATE_ON_PRINT;
    const DATEPARAM keptDate = m_date;
    const std::string keptText = m_strText;
    if (update) {
        SetDateToNow(m_date);
        RebuildText();
    }
    CLbParts::Draw(dc, options);
    if (update) {
        // The date goes back first, because RebuildText makes the text from m_date.
        m_date = keptDate;
        m_strText = keptText;
        RebuildText();
    }
    ResizePoints(uint32_t(points.size()), points.data());
    RecalcGeometry();
}
