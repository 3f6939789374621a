/*
 * Holds the wizard's rules as free functions that answer from their arguments and constant tables:
 * which folder and page a label kind leads to, how address columns map to roles, what a design's
 * sample text becomes, and how a cut seal sheet is divided. Texts are byte strings in code page
 * 932, so literals pass through Cp932 before being compared or joined, and sizes count bytes. The
 * calendar functions recognise a sample by the characters in it and build its replacement from
 * DaysInMonth and FirstWeekday. For cut seals, MakeCutSealGrid must find the grid usable before
 * PlaceInCutSealCell puts pictures into it.
 */
#include "wizard/WizRules.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/StringHelpers.h"
#include "platform/Codepage.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace wiz {

namespace {

bool Contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// A format with a single %d simply ignores b. Output is cut at 63 characters, so this suits short
// numbers and dates only.
std::string Format(const char *format, int a, int b = 0)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

const char *const kFullDigits[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
// Both weekday tables start at Sunday, matching FirstWeekday's 0 for Sunday.
const char *const kWeekdayNames[7] = {"日", "月", "火", "水", "木", "金", "土"};
const char *const kWeekdayInitials[7] = {"S", "M", "T", "W", "T", "F", "S"};

// The number must not be negative: a minus sign would index outside the digit table.
std::string FullWidthNumber(int n)
{
    std::string out;
    for (char c : std::to_string(n))
        out += Cp932(kFullDigits[c - '0']);
    return out;
}

// The text cut right after the month's day count: its half-width digits,
// else its full-width ones.
std::string CutAfterDayCount(const std::string &text, int days)
{
    const size_t half = text.find(std::to_string(days));
    if (half != std::string::npos)
        return text.substr(0, std::min(text.size(), half + 2));
    // Each full-width digit takes two bytes in code page 932, so a two-digit day count ends four
    // bytes after its start, where the half-width one ends after two.
    const size_t full = text.find(FullWidthNumber(days));
    const long p = full == std::string::npos ? -1 : long(full);
    return text.substr(0, std::min(text.size(), size_t(std::max(0L, p + 4))));
}

// Gives one weekday name for each day of the month, with the separator between names but not after
// the last. October 2002 begins on a Tuesday, so its run starts at names[2] and has 31 entries. A
// month outside 1 to 12 has no days and gives an empty string.
std::string WeekdayRun(int year, int month, const char *const names[7], const std::string &separator)
{
    const int first = FirstWeekday(year * 10000 + month * 100 + 1);
    const int days = DaysInMonth(year, month);
    std::string out;
    for (int d = 0; d < days; ++d) {
        if (d > 0)
            out += separator;
        out += Cp932(names[(first + d) % 7]);
    }
    return out;
}

} // namespace

// Text that cannot be converted comes back as an empty string, so callers get no sign of the
// failure.
std::string Cp932(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or(std::string());
}

const std::vector<int> &AllKinds()
{
    static const std::vector<int> kinds = {kCutLetters, kCutSeal,   kCdLabel,      kCdCase,   kFdMoMd,
                                           kPop,        kMemoryStick, kPhotoSeal,  kNameLabel, kCalendar,
                                           kIndex,      kVideo,     kBusinessCard, kPlanner,  kPostcard,
                                           kAddressLabel, kDeliveryForm};
    return kinds;
}

bool IsKind(int kind)
{
    const auto &k = AllKinds();
    return std::find(k.begin(), k.end(), kind) != k.end();
}

// The two cutting kinds share one name, so a name cannot be turned back into a kind. An unknown
// kind gives an empty string.
std::string KindName(int kind)
{
    static const std::map<int, const char *> names = {
        {kCutLetters, "カッティングシール"}, {kCutSeal, "カッティングシール"}, {kCdLabel, "CDラベル"},
        {kCdCase, "CDケース"},               {kFdMoMd, "FD/MO/MD"},             {kPop, "POP"},
        {kMemoryStick, "メモリスティック"},  {kPhotoSeal, "写真シール"},       {kNameLabel, "名前ラベル"},
        {kCalendar, "カレンダー"},           {kIndex, "インデックス"},          {kVideo, "ビデオ"},
        {kBusinessCard, "名刺"},             {kPlanner, "システム手帳"},        {kPostcard, "はがき宛名"},
        {kAddressLabel, "宛名ラベル"},       {kDeliveryForm, "宅配便伝票"},
    };
    const auto it = names.find(kind);
    return it == names.end() ? std::string() : Cp932(it->second);
}

QString DeliveryFormName(int code)
{
    static const char *const forms[] = {
        "YOUPACK_S",    "PELICAN_R", "SEINOU_MINIR", "SEINOU_S",      "SEINOU_R",     "YAMATO_S",  "YAMATO_T",
        "YAMATO_R",     "PELICAN_S", "SEINOU_TAKU_S", "SEINOU_MINIS", "SAGAWA_S",     "SAGAWA_R",  "YAMATO_C",
        "YAMATO_REFR",  "YAMATO_FREZ", "YOUPACK_CUTS", "SAGAWA_PI",   "YOUPACK_R",    "PELICAN_DAI", "SEINOU_TAKU_R",
    };
    // Code 910 stands apart from the run 928 to 948, whose 21 codes index the table in order: 931
    // gives forms[3], SEINOU_S. The table must keep one entry per code of that run. Other codes
    // give a null string.
    if (code == 910)
        return QStringLiteral("HGK");
    if (code >= 928 && code <= 948)
        return QString::fromLatin1(forms[code - 928]);
    return {};
}

// Besides the folder, this reports through orientation how the designs there are drawn; it is set
// before the switch, so it holds a value even for an unknown kind, which gets a null folder. The
// portrait flag matters only to calendars and planner pages, newYear only to postcards.
QString DesignSubfolder(int kind, int code, bool portrait, bool newYear, int &orientation)
{
    orientation = kDrawnWide;
    auto in = [](const char *folder, const char *sub = nullptr) {
        return sub ? QStringLiteral("%1/%2").arg(QLatin1String(folder), QLatin1String(sub)) : QString::fromLatin1(folder);
    };
    auto turned = [&](const char *tall, const char *wide) { return portrait ? tall : wide; };
    switch (kind) {
    case kCutLetters:
        return in("CUT");
    case kCdLabel:
    // Both CD kinds share one set of codes, so the code and not the kind decides between label and
    // case folders.
    case kCdCase:
        if (code == 101 || code == 111)
            return in("CD_LABEL", "CDT");
        if (code == 102)
            return in("MD", "MDC");
        if (code == 103 || code == 105)
            return in("CD_CASE", "FRONT");
        if (code == 104)
            return in("CD_CASE", "BACK");
        return in("CD_LABEL", "CD");
    case kFdMoMd:
        if (code == 200) {
            orientation = kDrawnTall;
            return in("MD", "MD");
        }
        if (code == 201 || code == 204)
            return in("CD_LABEL", "CDT");
        if (code == 203)
            return in("MD", "MDC");
        if (code == 210)
            return in("MD", "MDS");
        return in("FD_MO");
    case kPop:
        orientation = kDrawnTall;
        return in("POP");
    case kMemoryStick:
        return in("MEMORY");
    case kPhotoSeal:
        return in("SEAL");
    case kNameLabel:
        return in("NAME");
    case kCalendar:
        // Several calendar sizes have separate folders for tall and wide paper, so the paper's
        // direction is answered by the folder instead of by turning the design.
        orientation = kNeverTurn;
        if (code == 906)
            return in("CALENDAR", turned("CALBT", "CALBY"));
        if (code == 909)
            return in("CALENDAR", turned("CALCT", "CALCY"));
        return in("CALENDAR", "CALA");
    case kIndex:
        if (code == 510)
            orientation = kDrawnTall;
        return in("INDEX");
    case kVideo:
        if (code == 301 || code == 311 || code == 321 || code == 341)
            return in("CD_LABEL", "CDT");
        return in("VIDEO", "VD");
    case kBusinessCard:
        return in("NAMECARD");
    case kPlanner:
        orientation = kNeverTurn;
        if (code == 531)
            return in("SYSTEM", turned("SYSBT", "SYSBY"));
        if (code == 532)
            return in("SYSTEM", turned("SYSCT", "SYSCY"));
        if (code == 533)
            return in("SYSTEM", turned("SYSDT", "SYSDY"));
        return in("SYSTEM", turned("SYSAT", "SYSAY"));
    case kPostcard:
        orientation = kDrawnTall;
        return in(newYear ? "NENGA" : "HAGAKI");
    case kAddressLabel:
        return in("ATENA");
    case kDeliveryForm: {
        const QString form = DeliveryFormName(code);
        // Only the codes 928 to 948 have a subfolder of their own. Code 910 has a form name too,
        // but its designs come from TAKUHAI itself.
        if (code >= 928 && code <= 948)
            return QStringLiteral("TAKUHAI/") + form;
        return in("TAKUHAI");
    }
    default:
        return {};
    }
}

int TextAnswerCount(int kind)
{
    if (kind == kCdCase)
        return 3;
    if (kind == kIndex || kind == kPop)
        return 2;
    return 1;
}

// Chooses the page after the design page. The document's state matters only for address labels,
// which go straight to the finish once a document is built and ask for a data file before that.
AfterDesign NextAfterDesign(int kind, const std::string &groupName, bool documentBuilt)
{
    AfterDesign next;
    // A planner design from the calendar group needs a year and month rather than a sender, so it
    // continues as a calendar. Its group name is not the twelve-month one, so twelveMonth stays
    // unset by the comparison below.
    if (kind == kPlanner && groupName == Cp932("カレンダー"))
        kind = kCalendar;
    switch (kind) {
    case kPhotoSeal:
        next.page = kPageIllust;
        break;
    case kCalendar:
        next.page = kPageCalendar;
        next.twelveMonth = groupName == Cp932("12ヶ月");
        break;
    case kBusinessCard:
    case kPlanner:
        next.page = kPageSender;
        next.senderMode = kind == kBusinessCard ? 0 : 3;
        break;
    case kPostcard:
    case kDeliveryForm:
        next.page = kPageSender;
        next.senderMode = kind == kPostcard ? 1 : 2;
        next.senderPromptSet = true;
        break;
    case kAddressLabel:
        next.page = documentBuilt ? kPageFinish : kPageDataFile;
        break;
    default:
        next.page = kPageText;
        break;
    }
    return next;
}

// The roles stand in the same order as AddressColumnTitles, and AddressDataText writes its cells
// in that order as well; change all three together. A column outside 0 to 8 gives kRoleNone.
int RoleOfMergeColumn(int column)
{
    static const int roles[9] = {kToPostcode, kToAddress1, kToAddress2, kToCompany, kToDepartment1,
                                 kToDepartment2, kToPost,  kToTel,      kToName};
    return column >= 0 && column < 9 ? roles[column] : kRoleNone;
}

const std::array<std::string, 9> &AddressColumnTitles()
{
    static const std::array<std::string, 9> titles = {Cp932("郵便番号"), Cp932("住所1"),   Cp932("住所2"),
                                                      Cp932("会社名"),   Cp932("部署名1"), Cp932("部署名2"),
                                                      Cp932("役職"),     Cp932("TEL"),     Cp932("名前")};
    return titles;
}

// Returns, for each of the nine title positions, the index of the data column that feeds it.
// Titles must match exactly, and of duplicate titles the first wins.
std::array<int, 9> AddressRoleMap(const std::vector<std::string> &titles, int blankColumn)
{
    std::array<int, 9> map;
    map.fill(-1);
    for (size_t r = 0; r < 9; ++r)
        for (size_t c = 0; c < titles.size(); ++c)
            if (titles[c] == AddressColumnTitles()[r]) {
                map[r] = int(c);
                break;
            }
    // With a blank column at hand, each role without a matching title reads from it, so no column
    // is used by guesswork.
    if (blankColumn >= 0) {
        std::replace(map.begin(), map.end(), -1, blankColumn);
        return map;
    }
    // Otherwise the columns 0 to 8 not yet taken go, in ascending order, to the roles still open,
    // which fills every role. With the titles 名前 and TEL, name takes column 0 and telephone column
    // 1, then postcode to post take 2 to 8; an index can therefore lie beyond the titles given.
    for (int c = 0; c < 9; ++c) {
        if (std::find(map.begin(), map.end(), c) != map.end())
            continue;
        const auto free = std::find(map.begin(), map.end(), -1);
        if (free != map.end())
            *free = c;
    }
    return map;
}

// Adds the mark only when the design's sample shows it and the value lacks it, so applying this
// twice does not double it. An empty value stays empty rather than becoming a lone mark.
std::string WithPostalMark(const std::string &designText, const std::string &value)
{
    const std::string mark = Cp932("〒");
    if (Contains(designText, mark) && !value.empty() && !Contains(value, mark))
        return mark + value;
    return value;
}

std::string WithMailMark(const std::string &designText, const std::string &value)
{
    if (Contains(designText, "E-Mail") && !value.empty() && !Contains(value, "E-Mail"))
        return "E-Mail " + value;
    return value;
}

std::string WithTelMark(const std::string &designText, const std::string &value)
{
    // The design's sample reads "TEL 00-0000-0000": a number typed alone
    // would otherwise lose the mark the card shows beside its neighbours'.
    if (Contains(designText, "TEL") && !value.empty() && !Contains(value, "TEL"))
        return "TEL " + value;
    return value;
}

// Advances by whole characters, so a double-byte character that would cross the byte limit is
// dropped entirely instead of being split.
std::string FitArtText(const std::string &text)
{
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = end + codepage::charLength(text, end);
        if (next > kArtTextMaxBytes)
            break;
        end = next;
    }
    return text.substr(0, end);
}

// The length is in bytes: "abc" gains a space on each side, as does a single full-width character,
// while two full-width characters already make four bytes and stay as they are.
std::string PadShortText(const std::string &text)
{
    return text.size() < 4 ? " " + text + " " : text;
}

std::string AddressDataText(const std::vector<AddressRecord> &records)
{
    std::string text, line;
    for (const AddressRecord &r : records) {
        // Field 0 goes last because the ninth column is the name. Each record ends in CR LF, the
        // final one included.
        std::vector<std::string> cells(r.fields.begin() + 1, r.fields.begin() + 9);
        cells.push_back(r.fields[0]);
        JoinCsvLine(cells, ",", line);
        text += line;
        text += "\r\n";
    }
    return text;
}

// A month outside 1 to 12 gives 0, which makes the loops over days do nothing. Century years are
// leap only when divisible by 400: February has 29 days in 2000 but 28 in 1900.
int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Takes the date as one number, such as 20021001, and returns 0 for Sunday to 6 for Saturday.
int FirstWeekday(int yyyymmdd)
{
    const int y = yyyymmdd / 10000, m = yyyymmdd / 100 % 100, d = yyyymmdd % 100;
    int before = 0;
    for (int i = 1; i < m && i <= 12; ++i)
        before += DaysInMonth(y, i);
    // A year of 365 days moves the weekday on by one, so the year itself is added along with the
    // leap days before it. For 20021001 that is 2002 + 500 - 20 + 5 + 273 + 1 - 1 = 2760, and 2760
    // % 7 = 2, a Tuesday.
    const long v = long(y) + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400 + before + d - 1;
    // Adding 7 before the second remainder keeps the result in 0 to 6 even when v is negative.
    return int(((v % 7) + 7) % 7);
}

std::string MonthGrid(int year, int month, const std::string &rowSeparator)
{
    const int first = FirstWeekday(year * 10000 + month * 100 + 1);
    // Rows start on Monday, so a month beginning on Sunday needs six blank cells and one beginning
    // on Tuesday needs one.
    const int blanks = first == 0 ? 6 : first - 1;
    std::string out;
    int cell = 0;
    // The separator follows every seventh cell, blanks included. A month that ends on a Sunday
    // therefore ends with a separator, others do not.
    auto endCell = [&] {
        if (++cell % 7 == 0)
            out += rowSeparator;
    };
    for (int i = 0; i < blanks; ++i) {
        // A blank cell has the same make-up as a day cell, a half-width space and two full-width
        // characters, so the columns line up.
        out += Cp932(" 　　");
        endCell();
    }
    for (int d = 1, days = DaysInMonth(year, month); d <= days; ++d) {
        out += " ";
        out += d < 10 ? Cp932("　") : Cp932(kFullDigits[d / 10]);
        out += Cp932(kFullDigits[d % 10]);
        endCell();
    }
    return out;
}

// Replaces a calendar design's sample text with that of the chosen month. The first matching rule
// wins; when none matches, the result is false and out is left untouched.
bool MonthCalendarText(const std::string &text, int year, int month, std::string &out)
{
    // The bare month is compared whole, because "10" also occurs inside dates and lists of days.
    if (text == "10") {
        out = Format("%d", month);
    } else if (text == Cp932("10月")) {
        out = Format("%d", month) + Cp932("月");
    } else if (Contains(text, "2002/10") || Contains(text, Cp932("２００２/１０"))) {
        out = Format("%d/%d", year, month);
    } else if (Contains(text, Cp932("2002年10月")) || Contains(text, Cp932("２００２年１０月"))) {
        out = Format("%d", year) + Cp932("年") + Format("%d", month) + Cp932("月");
    } else if (Contains(text, "S") && Contains(text, "M") && Contains(text, "T")) {
        out = WeekdayRun(year, month, kWeekdayInitials, "\n");
    } else if (Contains(text, "5") && Contains(text, "6") && Contains(text, "7")) {
        // A half-width day list keeps the sample's own layout and only loses the days past the
        // month's end, while the full-width one below is laid out anew because its weekdays shift.
        out = CutAfterDayCount(text, DaysInMonth(year, month));
    } else if (Contains(text, Cp932("５")) && Contains(text, Cp932("６")) && Contains(text, Cp932("７"))) {
        out = MonthGrid(year, month, "\n\n");
    } else {
        return false;
    }
    return true;
}

// Works like MonthCalendarText for planner pages, with memo carried between calls: it is set when
// a text contains "memo" and is not cleared here. It changes the row spacing of a later grid, so
// the order in which a page's texts are passed matters, and the caller must reset it for a new
// page.
bool PlannerText(const std::string &text, int year, int month, bool &memo, std::string &out)
{
    if (Contains(text, "memo"))
        memo = true;
    if (Contains(text, "2001")) {
        // The year answers first; the rules below would only add pairs the
        // builder never uses.
        out = Contains(text, "/") ? Format("%d/%d", year, month) : Format("%d", year);
        return true;
    }
    if (text == "10") {
        out = Format("%d", month);
    } else if (Contains(text, Cp932("火"))) {
        out = WeekdayRun(year, month, kWeekdayNames, "");
    } else if (Contains(text, Cp932("Ｓ")) && Contains(text, Cp932("Ｍ")) && Contains(text, Cp932("Ｔ"))) {
        // The line breaks right after ７ mark a sample laid out in rows. A day list without them
        // can still match the next rule, which cuts it instead of rebuilding it.
        out = WeekdayRun(year, month, kWeekdayInitials, "\n\n");
    } else if (Contains(text, Cp932("５")) && Contains(text, Cp932("６")) && Contains(text, Cp932("７\n\n"))) {
        // The row spacing follows the sample: two line breaks on a page with a memo, one when the
        // text begins with ７ and the spaced ８, else four. The rfind from position 0 tests only the
        // beginning of the text.
        const std::string separator = memo ? "\n\n" : text.rfind(Cp932("７\n\n\n\n 　８"), 0) == 0 ? "\n" : "\n\n\n\n";
        out = MonthGrid(year, month, separator);
    } else if ((Contains(text, Cp932("７")) && Contains(text, Cp932("８")) && Contains(text, Cp932("９"))) ||
               (Contains(text, "7") && Contains(text, "8") && Contains(text, "9"))) {
        out = CutAfterDayCount(text, DaysInMonth(year, month));
    } else {
        return false;
    }
    return true;
}

// Accepts the sample year in either width but writes it in half-width digits, and keeps 年 only if
// the sample had it.
bool TwelveMonthText(const std::string &text, int year, std::string &out)
{
    if (!Contains(text, "2002") && !Contains(text, Cp932("２００２")))
        return false;
    out = Format("%d", year);
    if (Contains(text, Cp932("年")))
        out += Cp932("年");
    return true;
}

// Margins count ten units of w and h each; m[0] and m[2] lie across, m[1] and m[3] along the
// height. With w 2100, h 3000 and margins of 10, the usable area is 1500 by 2400, and 3 columns by
// 4 rows give cells of 500 by 600.
CutSealGrid MakeCutSealGrid(double w, double h, const double m[4], int columns, int rows)
{
    CutSealGrid g;
    g.usableWidth = int(w - (m[0] + m[2]) * 10 - 400);
    g.usableHeight = int(h - (m[1] + m[3]) * 10 - 400);
    // Returning here leaves the cell sizes uncomputed and also keeps zero counts away from the
    // divisions below.
    if (g.usableWidth < 100 || g.usableHeight < 100 || columns < 1 || rows < 1)
        return g;
    g.usable = true;
    g.cellWidth = g.usableWidth / columns;
    g.cellHeight = g.usableHeight / rows;
    return g;
}

// Cells are numbered from 0 along each row, and columns must be at least 1. The picture keeps its
// proportions and fills 90 percent of the cell in the tighter direction; a side of zero size
// counts as a fit of 1.
CutSealPlace PlaceInCutSealCell(const CutSealGrid &g, const double m[4], int columns, int n, double bw, double bh)
{
    CutSealPlace p;
    const int column = n % columns, row = n / columns;
    const double fitW = bw > 0 ? 0.9 * g.cellWidth / bw : 1, fitH = bh > 0 ? 0.9 * g.cellHeight / bh : 1;
    p.scale = std::min(fitW, fitH);
    // Positions are measured from the centre of the sheet, and half the difference of opposite
    // margins shifts the grid off it. With cells of 500 by 600 in an area of 1500 by 2400, three
    // columns and equal margins, picture 4 of size 1000 by 600 gets scale 0.45, x = 500 - 750 + 25
    // = -225 and y = 600 - 1200 + 165 = -435.
    p.x = column * g.cellWidth - g.usableWidth / 2.0 + (g.cellWidth - bw * p.scale) / 2 + (m[0] - m[2]) * 5;
    p.y = row * g.cellHeight - g.usableHeight / 2.0 + (g.cellHeight - bh * p.scale) / 2 + (m[1] - m[3]) * 5;
    return p;
}

// Reports the first problem only, the text before the size. The text limit counts bytes, and the
// size must read as a number from 1 to 999, both ends allowed.
CutLetterCheck CheckCutLetters(const std::string &text, const QString &size)
{
    if (text.empty())
        return CutLetterCheck::Empty;
    if (text.size() > kCutLetterMaxBytes)
        return CutLetterCheck::TooLong;
    const std::optional<double> value = ReadNumber(size);
    if (!value || *value < 1 || *value > 999)
        return CutLetterCheck::BadSize;
    return CutLetterCheck::Ok;
}

} // namespace wiz
