// Lists the sheet definitions of a sheet list (text, ".VLI") or of its
// binary cache (".VLB"): names, type, size, media numbers and label blocks.
//
//   sheetlist FILE
#include "sheets/SheetList.h"

#include "foundation/NumberText.h"
#include "platform/Codepage.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::string &cp932)
{
    return codepage::toUtf8(cp932);
}

// Joins numbers with commas, as in "101,201". An empty list gives "-", so that the media column of
// the listing isn't left blank.
std::string numbers(const std::vector<int32_t> &list)
{
    std::string s;
    for (size_t i = 0; i < list.size(); ++i)
        s += (i ? "," : "") + std::to_string(list[i]);
    return s.empty() ? "-" : s;
}

// Joins positions with commas. %g keeps six significant digits, so 1234.567 shows as 1234.57; the
// output is for reading, not for rebuilding a list.
std::string doubles(const std::vector<double> &list)
{
    std::string s;
    for (size_t i = 0; i < list.size(); ++i)
        s += FormatC("%s%g", i ? "," : "", list[i]);
    return s;
}

// Prints what fixed and free blocks have in common and leaves the line open, because printSide()
// finishes it with the grid or the position. A hole or corner of 0 and empty decoration or outline
// lists are left out.
void printLabel(const char *what, const FORMDATA_LABEL &l)
{
    // The numbers as the list writes them, with the point in every locale.
    std::fputs(FormatC("    %s shape %d  %g x %g", what, l.shape, l.labelWidth, l.labelHeight).c_str(), stdout);
    if (l.cdCaliber != 0)
        std::fputs(FormatC("  hole %g", l.cdCaliber).c_str(), stdout);
    if (l.cornerRadius != 0)
        std::fputs(FormatC("  corner %g", l.cornerRadius).c_str(), stdout);
    if (!l.decos.empty())
        std::printf("  %zu decorations", l.decos.size());
    if (!l.outline.empty())
        std::printf("  %zu outline points", l.outline.size());
}

// Prints one side of a sheet: its grid blocks, then the freely placed labels, then the decorations
// that belong to the side itself rather than to a label.
void printSide(const char *side, const FormDataSide &s)
{
    for (const auto &b : s.fixed) {
        printLabel(side, b);
        std::printf("\n      columns %s\n      rows %s\n", doubles(b.columns).c_str(), doubles(b.rows).c_str());
    }
    for (const auto &f : s.free) {
        printLabel(side, f);
        std::printf("  at %g,%g\n", f.x, f.y);
    }
    for (const auto &d : s.decos)
        std::printf("    %s decoration %d  %g,%g %g,%g\n", side, d.kind, d.x1, d.y1, d.x2, d.y2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.VLI|FILE.VLB\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    std::string upper = path;
    // Only ASCII letters are changed, whatever the locale. The copy serves the extension test
    // alone; the file is opened under the path as typed.
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');

    SheetPtrList records;
    uint16_t version = 0;
    // The length test comes first because size() - 4 would wrap round for a shorter name.
    // "sheets.vlb" is read as a cache, and a name with any other ending as text.
    const bool cache = upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".VLB") == 0;
    const bool ok = cache ? ReadSheetListCacheFile(path, records, version) : ReadSheetListText(path, records, version);
    if (!ok) {
        // The high byte is the major and the low byte the minor version: 0x0D00 prints as 13.0. It
        // shows 0.0 if the reader gave up before setting it.
        std::fprintf(stderr, "%s: not a readable sheet %s (version %d.%d)\n", path.c_str(), cache ? "cache" : "list",
                     version >> 8, version & 0xFF);
        return 1;
    }
    std::printf("%s: %s version %d.%d, %zu sheets\n", path.c_str(), cache ? "cache" : "list", version >> 8,
                version & 0xFF, records.size());
    int n = 0;
    for (const auto &r : records) {
        int cols = 0, rows = 0;
        const int labels = r->GetLabelCount(&cols, &rows);
        std::printf("%d. %s / %s / %s\n", ++n, utf8(r->groupName).c_str(), utf8(r->companyName).c_str(),
                    utf8(r->productName).c_str());
        std::printf("    use \"%s\"  surfaces \"%s\"%s%s\n", utf8(r->sheetUse).c_str(), utf8(r->sheetSurfaces).c_str(),
                    r->wizardName.empty() ? "" : "  wizard ", utf8(r->wizardName).c_str());
        std::printf("    unit %d  layout %d  paper %d%s  %g x %g  labels %d  media E %s C %s\n", r->unit, r->layoutKind,
                    r->paperKind, r->landscape ? " landscape" : "", r->width, r->height, labels,
                    numbers(r->mediaTypesE).c_str(), numbers(r->mediaTypesC).c_str());
        printSide("front", r->front);
        // The back is listed only when the record defines one.
        if (r->backDefined)
            printSide("back", r->back);
    }
    return 0;
}
