/*
 * Builds the page in one pass over the list, as one growing string. A heading and a new table
 * start whenever the group or maker differs from the previous sheet's, so a group that comes back
 * later in the list gets a second heading. An empty list still gives a whole page, without tables.
 */
#include "sheets/PaperPage.h"

#include "foundation/NumberText.h"
#include "platform/Codepage.h"

#include <QString>

#include <cmath>
#include <cstdio>

namespace {

// Text of a list (code page 932) as HTML text.
std::string Html(const std::string &cp932)
{
    return codepage::toUnicode(cp932).toHtmlEscaped().toStdString();
}

// A length of the list's unit in millimetres, as the paper chooser shows it.
std::string Millimetres(double value, int unit)
{
    // Unit 0 is millimetres, 1 is inches, and any other value counts as tenths of a millimetre:
    // 8.27 with unit 1 is 210.058 and is rounded to 210.1, while 2970 with unit 2 is 297.
    const double mm = unit == 0 ? value : unit == 1 ? value * 25.4 : value / 10.0;
    return FixedText(std::round(mm * 10) / 10, 1);
}

} // namespace

std::string SupportedPaperPage(const SheetPtrList &sheets)
{
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>対応用紙一覧</title>\n"
        "<style>\nbody { font-family: sans-serif; margin: 2em; }\n"
        "table { border-collapse: collapse; margin-bottom: 2em; }\n"
        "th, td { border: 1px solid #999; padding: 0.2em 0.6em; text-align: left; }\n"
        "th { background: #eee; }\ntd.n { text-align: right; }\n</style>\n</head>\n<body>\n"
        "<h1>対応用紙一覧</h1>\n";
    std::string group, maker;
    bool open = false;
    auto close = [&] {
        if (open)
            page += "</table>\n";
        open = false;
    };
    for (const auto &sheet : sheets) {
        if (!sheet)
            continue;
        if (!open || sheet->groupName != group) {
            close();
            group = sheet->groupName;
            maker.clear();
            page += "<h2>" + Html(group) + "</h2>\n";
        }
        // A new group has just closed the table, so open is false here and the same maker under
        // another group still gets its own heading and table.
        if (!open || sheet->companyName != maker) {
            close();
            maker = sheet->companyName;
            page += "<h3>" + Html(maker) + "</h3>\n<table>\n<tr><th>品番</th><th>用途</th><th>面付け</th>"
                    "<th>用紙サイズ (mm)</th><th>ラベル数</th></tr>\n";
            open = true;
        }
        page += "<tr><td>" + Html(sheet->productName) + "</td><td>" + Html(sheet->sheetUse) + "</td><td>" +
                Html(sheet->sheetSurfaces) + "</td><td class=\"n\">" + Millimetres(sheet->width, sheet->unit) +
                " × " + Millimetres(sheet->height, sheet->unit) + "</td><td class=\"n\">" +
                std::to_string(sheet->GetLabelCount()) + "</td></tr>\n";
    }
    close();
    page += "</body>\n</html>\n";
    return page;
}
