#pragma once
// The fixed rules of the wizard that need no window: its kinds and their
// names, the design folder of a kind and paper, the path through the pages,
// the marks put before postal codes and mail addresses, the calendar texts
// of a month, the cut seal grid and the checks of the cut letters. Texts are
// code page 932 bytes unless a name says otherwise.

#include "foundation/HolidayTable.h"

#include <QString>

#include <array>
#include <string>
#include <vector>

namespace wiz {

// Wizard kinds (the command ids the start menu and the command line give).
enum Kind : int {
    kCutLetters = 115,
    kCutSeal = 32986,
    kCdLabel = 32954,
    kCdCase = 32956,
    kFdMoMd = 32959,
    kPop = 32960,
    kMemoryStick = 32961,
    kPhotoSeal = 32962,
    kNameLabel = 32963,
    kCalendar = 32964,
    kIndex = 32965,
    kVideo = 32966,
    kBusinessCard = 32967,
    kPlanner = 32968,
    kPostcard = 32969,
    kAddressLabel = 32970,
    kDeliveryForm = 32971,
};
bool IsKind(int kind);
// Every kind, in the order of the table above.
const std::vector<int> &AllKinds();

// Pages by their dialog ids.
enum PageId : int {
    kPagePaper = 524,
    kPageLabel = 526,
    kPageDesign = 502,
    kPageSender = 500,
    kPageDataFile = 523,
    kPageAddressee = 529,
    kPageText = 509,
    kPageCalendar = 522,
    kPageIllust = 525,
    kPageCutSeal = 604,
    kPageCutLetters = 636,
    kPageFinish = 503,
};

// The name by which papers name the kinds they serve (empty for no kind).
std::string KindName(int kind);

// A literal written in UTF-8 as the code page 932 bytes that designs and
// paper lists hold.
std::string Cp932(const char *utf8);

// Design orientation kinds.
enum Orientation : int {
    kDrawnWide = 0, // drawn for labels wider than tall
    kDrawnTall = 1, // drawn for labels taller than wide
    kNeverTurn = 2, // calendars, planners, cut seals: never turned or scaled
};

// The design folder of a kind and paper code, relative to the wizard's
// data folder ("ATENA", "CD_LABEL/CDT", ... joined with "/"; empty for the
// data folder itself), with the orientation kind of its designs.
QString DesignSubfolder(int kind, int paperCode, bool portrait, bool newYear, int &orientation);
// The name of a delivery form's folder and pictures by paper code (910
// gives "HGK"); empty for other codes.
QString DeliveryFormName(int paperCode);

// How many parts flagged for the free text a kind fills.
int TextAnswerCount(int kind);

// Where the design page leads, by kind and the chosen group's name
// (code page 932); the sender page's mode and the calendar page's
// twelve-month flag come with it.
struct AfterDesign {
    int page = kPageText;
    int senderMode = 0;
    bool senderPromptSet = false; // false: "ｾｯﾄする…", true: "差出人の…"
    bool twelveMonth = false;
};
AfterDesign NextAfterDesign(int kind, const std::string &groupName, bool documentBuilt);

// The wizard roles of parts (their wizard flag values).
enum Role : int {
    kRoleNone = 0,
    kSenderName = 10,
    kSenderPostcode = 20,
    kSenderAddress = 30,
    kSenderCompany = 40,
    kSenderDepartment = 50,
    kSenderPost = 60,
    kSenderTel1 = 70,
    kSenderTel2 = 71,
    kSenderMail = 80,
    kGoods = 90,
    kFreeText = 100,
    kToName = 11,
    kToPostcode = 21,
    kToAddress1 = 31,
    kToAddress2 = 32,
    kToCompany = 41,
    kToDepartment1 = 51,
    kToDepartment2 = 52,
    kToPost = 61,
    kToTel = 72,
};
// A merge frame of a design carries the role of its column: the designs
// bind the nine address columns in the order of the role names below.
int RoleOfMergeColumn(int column);
// The nine column titles of typed-in address data, in column order.
const std::array<std::string, 9> &AddressColumnTitles();

// Which column each address role takes in a document whose data was read
// from a file: the first column titled with the role's name. The roles left
// without one take the blank column (one without title or data) when there
// is one, else the columns 0 to 8 that no title claims, in order. Index: the
// role (the design's column), value: the column.
std::array<int, 9> AddressRoleMap(const std::vector<std::string> &columnTitles, int blankColumn = -1);

// One sender or addressee: name, postal code, address (1), address 2,
// company, department (1), department 2, post, telephone (1), telephone 2,
// e-mail, goods name.
struct AddressRecord {
    std::array<std::string, 12> fields;
    bool operator==(const AddressRecord &) const = default;
};

// The postal mark "〒" before a code typed without it, when the design's
// text shows the mark; the e-mail mark "E-Mail " and the telephone mark
// "TEL " likewise.
std::string WithPostalMark(const std::string &designText, const std::string &value);
std::string WithMailMark(const std::string &designText, const std::string &value);
std::string WithTelMark(const std::string &designText, const std::string &value);

// An art text holds at most 63 bytes: a longer answer is cut there, never
// inside a double-byte character.
constexpr size_t kArtTextMaxBytes = 63;
std::string FitArtText(const std::string &text);

// The text page puts a blank on each side of a text shorter than 4 bytes.
std::string PadShortText(const std::string &text);

// The merge data of typed-in addresses: one line a record, the nine
// columns postal code, address 1, address 2, company, department 1,
// department 2, post, telephone, name; cells quoted as the data export
// quotes them, lines ended by CR LF.
std::string AddressDataText(const std::vector<AddressRecord> &records);

// Calendar.
int DaysInMonth(int year, int month);
// Weekday (0 Sunday) of a date given as yyyymmdd.
int FirstWeekday(int yyyymmdd);
// The month grid with Monday in the first column: blank cells up to the
// first day, one cell per day, the separator after every seventh cell.
std::string MonthGrid(int year, int month, const std::string &rowSeparator);
// The answer a text of a month calendar design gets for the chosen month,
// or false when the text is none of the sample texts.
bool MonthCalendarText(const std::string &text, int year, int month, std::string &out);
// The same for system planner pages; memo is set by a "memo" text and kept
// for the texts that follow.
bool PlannerText(const std::string &text, int year, int month, bool &memo, std::string &out);
// Twelve-month designs change only the sample year.
bool TwelveMonthText(const std::string &text, int year, std::string &out);
// Range checks of the calendar page: 0 when good, else the message. The
// last year is the last whose holidays are known.
constexpr int kFirstYear = 1900, kLastYear = kLastHolidayYear;

// Cut seal: the cells of the grid inside the label (w x h, layout units)
// less the crop-mark margins (millimetres: left, top, right, bottom).
struct CutSealGrid {
    bool usable = false; // false: the area is too small, every picture goes
    int cellWidth = 0, cellHeight = 0;
    int usableWidth = 0, usableHeight = 0;
};
CutSealGrid MakeCutSealGrid(double w, double h, const double margins[4], int columns, int rows);
// Where a group of box (left, top, width, height) lands in cell n (row by
// row): the scale u and its new top-left corner.
struct CutSealPlace {
    double scale = 1, x = 0, y = 0;
};
CutSealPlace PlaceInCutSealCell(const CutSealGrid &grid, const double margins[4], int columns, int n, double bw,
                                double bh);

// Cut letters: the text holds at most 60 bytes and the size 1 to 999.
constexpr size_t kCutLetterMaxBytes = 60;
enum class CutLetterCheck { Ok, Empty, TooLong, BadSize };
CutLetterCheck CheckCutLetters(const std::string &text, const QString &size);

} // namespace wiz
