// part-gallery barcodes: every linear symbology as a barcode part, turned,
// mirrored, with special codes and the ITF bearer frame, a part whose data
// cannot be encoded, and on the second sheet customer barcodes at their
// sizes.
#include "Gallery.h"

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "platform/Codepage.h"
#include "platform/barcode/BarcodeEncode.h"

#include <string>

namespace {

// One row of the table in DrawLinear. The data is a std::string of raw bytes, as one case holds a
// byte outside ASCII, and the narrow bar and ratio are text because the part's own fields take
// them in that form.
struct LinearCase {
    const char *caption;
    int type;
    std::string data;
    const char *narrow, *ratio;
    bool check;
    double angle;
    int flip;
    int bearer;
    std::vector<int32_t> special;
};

void DrawLinear(Dc &dc)
{
    // Rows with check set give the data without its check digit: JAN-13 has 12 of its 13 digits
    // here. ITF codes digits in pairs, so seven digits plus the check make an even eight, and the
    // row without a check brings eight itself. The literal "AB\xDB" "cd" is split because c and d
    // are hex digits and would otherwise be read as part of the escape.
    const LinearCase cases[] = {
        {"JAN-8", barcode::kJan8, "4901234", "0.33", "1.0", true, 0, 0, 0, {}},
        {"JAN-13", barcode::kJan13, "490123456789", "0.33", "1.0", true, 0, 0, 0, {}},
        {"UPC-A", barcode::kUpcA, "03600029145", "0.33", "1.0", true, 0, 0, 0, {}},
        {"UPC-E", barcode::kUpcE, "425261", "0.33", "1.0", true, 0, 0, 0, {}},
        {"CODE39, check", barcode::kCode39, "VESK-39", "0.25", "2.5", true, 0, 0, 0, {}},
        {"CODE128", barcode::kCode128, "Vesk 128", "0.25", "1.0", true, 0, 0, 0, {}},
        {"CODE128, TAB as a special code", barcode::kCode128, "AB\xDB" "cd", "0.25", "1.0", true, 0, 0, 0, {64 + 9}},
        {"NW-7", barcode::kNw7, "A123456B", "0.25", "2.5", false, 0, 0, 0, {}},
        {"ITF, bearer frame", barcode::kItf, "1234567", "0.30", "2.5", true, 0, 0, 1, {}},
        {"ITF, no check", barcode::kItf, "12345678", "0.30", "3.0", false, 0, 0, 0, {}},
        {"JAN-13 at 90 degrees", barcode::kJan13, "978477410001", "0.33", "1.0", true, 90, 0, 0, {}},
        {"CODE39 at 180, mirrored", barcode::kCode39, "MIRROR", "0.25", "2.5", false, 180, 1, 0, {}},
        {"JAN-13 of letters: cannot be made", barcode::kJan13, "49012345678X", "0.33", "1.0", true, 0, 0, 0, {}},
    };
    int i = 0;
    for (const LinearCase &c : cases) {
        const gallery::Cell cell = gallery::GridCell(i++, 2, 50, 60, 1000, 420);
        gallery::Caption(dc, cell.x, cell.y, c.caption);
        CLbBarcodeParts p;
        p.m_nType = c.type;
        p.m_strData = c.data;
        // The four retail symbologies get twice the bar height of the others, 2.54 against 1.27.
        p.m_strBarHeight = c.type == barcode::kJan8 || c.type == barcode::kJan13 || c.type == barcode::kUpcA ||
                                   c.type == barcode::kUpcE
                               ? "2.54"
                               : "1.27";
        p.m_strNarrow = c.narrow;
        p.m_strRatio = c.ratio;
        p.m_bCheckDigit = c.check;
        p.m_bBearer = c.bearer;
        // The count and the array are filled from the same list and must agree. The copy does not
        // check the size, so a case may list no more codes than m_nSpecial has room for.
        p.m_nSpecialCount = int32_t(c.special.size());
        std::copy(c.special.begin(), c.special.end(), p.m_nSpecial.begin());
        // Data, narrow bar, ratio, check digit and bearer have to be set by now, since the size of
        // the symbol follows from them. The result becomes the box below.
        const IntSize s = p.CalcSymbolSize(&dc);
        p.AddPoint({cell.x + 20, cell.y + 50});
        p.m_nBoxWidth = s.cx;
        p.m_nBoxHeight = s.cy;
        // The fit is done on the upright part; angle and mirror are applied afterwards, so they
        // act on a box that already has its final size.
        p.FitToContent(nullptr, &dc);
        p.SetAngle(c.angle);
        // The table value is just a switch: whatever non-zero number a row holds, the argument
        // passed to Flip is 1.
        if (c.flip)
            p.Flip(nullptr, 1);
        CLbEventDefine options;
        p.DrawDirect(&dc, &options);
    }
}

void DrawCustomer(Dc &dc)
{
    // Data is the seven-digit postcode followed by the numbers of the address, as in 1000013 and
    // 2-1-2-801. The rows vary the size in points, letters within the address and the turn.
    struct Case {
        const char *caption;
        const char *data;
        double size;
        double angle;
    } cases[] = {
        {"8.0 pt", "2630023-3-3-5", 8.0, 0},
        {"10.0 pt", "1000013-2-1-2-801", 10.0, 0},
        {"11.5 pt", "0640804-3-1-2F", 11.5, 0},
        {"letters", "5300001-12-34-A12", 10.0, 0},
        {"90 degrees", "9800801-1-3-20-12-34", 10.0, 90},
    };
    int i = 0;
    for (const Case &c : cases) {
        const gallery::Cell cell = gallery::GridCell(i++, 2, 50, 60, 1000, 700);
        // The data is printed beside the caption, so that the bars can be compared with what they
        // should hold.
        gallery::Caption(dc, cell.x, cell.y, (std::string(c.caption) + "  " + c.data).c_str());
        CLbCustomerBarParts p;
        p.m_strData = c.data;
        p.m_dSize = c.size;
        // Same order as in DrawLinear: data and size first, then measure, place, set the box, fit
        // and turn.
        const IntSize s = p.CalcSymbolSize(&dc);
        p.AddPoint({cell.x + 20, cell.y + 60});
        p.m_nBoxWidth = s.cx;
        p.m_nBoxHeight = s.cy;
        p.FitToContent(nullptr, &dc);
        p.SetAngle(c.angle);
        CLbEventDefine options;
        p.DrawDirect(&dc, &options);
    }
}

void Draw(Dc &dc, int page)
{
    // Any page other than 0 gives the customer barcodes, which suits the two sheets registered
    // below; a third would need a branch of its own.
    if (page == 0)
        DrawLinear(dc);
    else
        DrawCustomer(dc);
}

const gallery::Registrar reg{{"barcodes", "barcode parts of every symbology and customer barcodes", 2, &Draw}};

} // namespace
