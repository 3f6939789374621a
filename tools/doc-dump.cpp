// doc-dump: prints what a document, layout or generic data file holds: the
// sheet, the pages of both sides with their parts, the merge table and the
// print settings. A file the program refuses gives its message and exit 1.
//
//   doc-dump [--mode 0|1|2] [--records N] FILE
//     --mode      0 document (VPF), 1 layout file (VLF), 2 generic data file
//                 (VDF); by default from the file's extension
//     --records   how many merge records to print (default 10; -1 all)

#include "document/VeskDoc.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Loads one file into a CVeskDoc and writes a plain text report of it. main settles the mode from
// the option or the extension, lets LoadFile do the reading, and prints sections by mode: sheet,
// pages and print settings unless it is a data file, merge data unless it is a layout file.
// printPages and printPart walk the loaded pages and go down into groups. Names, header texts and
// cells are held in code page 932 and pass through text on their way out.
std::string text(const std::string &cp932)
{
    return codepage::toUnicode(cp932).toStdString();
}

// Prints a part on one line, then calls itself for the children of a group one level deeper. The
// empty string padded to depth * 2 makes the indent, so a part at depth 1 starts after two spaces
// and one at depth 3 after six.
void printPart(CLbParts *part, int depth)
{
    const uint32_t n = part->GetPointCount();
    const CPointD *pts = part->PointArray();
    std::printf("%*s%s  %u point%s", depth * 2, "", part->GetRuntimeClass()->name, n, n == 1 ? "" : "s");
    // Four points are enough to recognise a part. One with six points shows its full count, the
    // first four and then the dots.
    for (uint32_t i = 0; i < n && i < 4; ++i)
        std::printf(" (%g, %g)", pts[i].x, pts[i].y);
    if (n > 4)
        std::printf(" ...");
    if (part->GetLockWord())
        std::printf("  locked");
    if (part->IsNotPrinted())
        std::printf("  not printed");
    std::printf("\n");
    if (auto *group = dynamic_cast<CLbGroupParts *>(part))
        for (CLbParts *child : group->GetChildren())
            printPart(child, depth + 1);
}

// The side is just a label for the heading. The part count there is that of GetParts(); the
// background comes from its own pointer and is printed first, at the same indent as the parts.
void printPages(const char *side, const std::vector<std::unique_ptr<CLbPage>> &pages)
{
    for (size_t i = 0; i < pages.size(); ++i) {
        const CLbPage &p = *pages[i];
        std::printf("%s page %zu: %zu part%s%s\n", side, i, p.GetParts().size(), p.GetParts().size() == 1 ? "" : "s",
                    p.GetBackground() ? ", background" : "");
        if (CLbParts *bg = p.GetBackground())
            printPart(bg, 1);
        for (CLbParts *part : p.GetParts())
            printPart(part, 1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // -1 means that no mode was given, which leaves the choice to the extension below.
    int mode = -1;
    long maxRecords = 10;
    const char *path = nullptr;
    // An option counts only if a value follows it, so a trailing "--mode" drops to the last
    // branch. So does a second file name. That branch clears path and ends the loop, which lets
    // the one test below handle these cases.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--mode") && i + 1 < argc)
            mode = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--records") && i + 1 < argc)
            maxRecords = std::atol(argv[++i]);
        else if (!path && argv[i][0] != '-')
            path = argv[i];
        else
            path = nullptr, i = argc;
    }
    // The upper bound also keeps modes[mode] inside its three entries. Exit code 2 marks a wrong
    // command line, 1 a file that was refused.
    if (!path || mode < -1 || mode > 2) {
        std::fprintf(stderr, "usage: doc-dump [--mode 0|1|2] [--records N] FILE\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(path);
    // The suffix is upper-cased first, so "a.vlf" and "A.VLF" are read alike. An unknown or absent
    // extension counts as a document.
    if (mode < 0) {
        const QString ext = QFileInfo(file).suffix().toUpper();
        mode = (ext == QLatin1String("VLF") || ext == QLatin1String("VLE"))   ? DOCMODE_LAYOUT
               : (ext == QLatin1String("VDF") || ext == QLatin1String("VDE")) ? DOCMODE_DATA
                                                                              : DOCMODE_DOCUMENT;
    }

    CVeskDoc doc;
    // Has to exist before LoadFile runs, because the messages collected in it are what is printed
    // when the file is refused.
    MessageRecorder messages;
    if (!doc.LoadFile(file, mode)) {
        for (const auto &m : messages.shown)
            std::fprintf(stderr, "doc-dump: %s: %s\n", path, m.text.toLocal8Bit().constData());
        return 1;
    }

    // Indexed by mode, so the order must stay that of the numbers 0, 1 and 2 of the --mode option.
    static const char *modes[] = {"document", "layout file", "generic data file"};
    std::printf("%s: %s\n", path, modes[mode]);
    if (mode != DOCMODE_DATA) {
        const FORMDATA &s = doc.Sheet;
        std::printf("sheet: %s / %s / %s, kind %d, %g x %g (unit %d), %s, same layout %d, back side %d\n",
                    text(s.groupName).c_str(), text(s.companyName).c_str(), text(s.productName).c_str(), s.layoutKind,
                    s.width, s.height, s.unit, doc.Portrait ? "portrait" : "landscape", doc.SameLayout,
                    doc.BackSideEnabled);
        // A fixed block is a grid: 2 columns and 5 rows stand for 10 labels of one size. The free
        // list after it gives a position and size for each label instead. Both are read from the
        // front side of the sheet.
        for (size_t b = 0; b < s.front.fixed.size(); ++b) {
            const FORMDATA_FIXED &f = s.front.fixed[b];
            std::printf("  block %zu: %zu x %zu labels of %g x %g, shape %d\n", b, f.columns.size(), f.rows.size(),
                        f.labelWidth, f.labelHeight, f.shape);
        }
        for (size_t b = 0; b < s.front.free.size(); ++b) {
            const FORMDATA_FREE &f = s.front.free[b];
            std::printf("  label %zu: at (%g, %g), %g x %g, shape %d\n", b, f.x, f.y, f.labelWidth, f.labelHeight,
                        f.shape);
        }
        printPages("front", doc.FrontPages);
        printPages("back", doc.BackPages);
        std::printf("print: numbering %d, unprinted count %d, copies continue %d, merge %d, records %u, order %u, "
                    "group sheets %u, offset (%d, %d)\n",
                    doc.ContinuousNumbering, doc.CountUnprintedLabels, doc.ContinueOnCopies, doc.ContinuousMerge,
                    doc.MergeRecordChoice, doc.MergeOrder, doc.GroupSheetCount, doc.PrintOffsetX, doc.PrintOffsetY);
        std::printf("header: position %d, margin %d, \"%s\"; footer: position %d, margin %d, \"%s\"; font \"%s\" %d, "
                    "colour %06X\n",
                    doc.HeaderPosition, doc.HeaderMargin, text(doc.HeaderText).c_str(), doc.FooterPosition,
                    doc.FooterMargin, text(doc.FooterText).c_str(), text(doc.HeaderFontFace).c_str(),
                    doc.HeaderFontSize, doc.HeaderColor);
        if (doc.Thumbnail)
            std::printf("thumbnail: present\n");
    }
    if (mode != DOCMODE_LAYOUT) {
        std::printf("merge data: %zu record%s, address list %d\n", doc.Records.size(),
                    doc.Records.size() == 1 ? "" : "s", doc.AddressData);
        // Finds the last column with a title or a non-zero type, so that unused columns at the end
        // are left out while gaps stay visible. With titles in columns 0 and 3, columns 0 to 3 are
        // printed. If nothing is set, last stays -1 and the loop prints nothing.
        int last = -1;
        for (int c = 0; c < merge::kColumns; ++c)
            if (!doc.ColumnTitles[size_t(c)].empty() || doc.ColumnTypes[size_t(c)])
                last = c;
        for (int c = 0; c <= last; ++c)
            std::printf("  column %d: \"%s\" type %u width %u\n", c, text(doc.ColumnTitles[size_t(c)]).c_str(),
                        doc.ColumnTypes[size_t(c)], doc.ColumnWidths[size_t(c)]);
        // A negative maxRecords lifts the limit and 0 prints no record. The cast to long keeps the
        // comparison signed.
        for (size_t r = 0; r < doc.Records.size() && (maxRecords < 0 || long(r) < maxRecords); ++r) {
            const MERGERECORD &rec = *doc.Records[r];
            std::printf("  record %zu (check %d, height %d):", r, rec.check, rec.rowHeight);
            // Empty cells are trimmed at the end of the record but kept as "" in between, so the
            // place of a string in the line still tells its column.
            int lastCell = -1;
            for (size_t c = 0; c < rec.CellCount(); ++c)
                if (!rec.Cell(c).empty())
                    lastCell = int(c);
            for (int c = 0; c <= lastCell; ++c)
                std::printf(" \"%s\"", text(std::string(rec.Cell(size_t(c)))).c_str());
            std::printf("\n");
        }
        // The two lists are read side by side by the same index, so the target list must be at
        // least as long as the source list. "3->0" means that source column 3 fills column 0.
        if (!doc.ImportSourceColumns.empty()) {
            std::printf("import mapping:");
            for (size_t i = 0; i < doc.ImportSourceColumns.size(); ++i)
                std::printf(" %u->%u", doc.ImportSourceColumns[i], doc.ImportTargetColumns[i]);
            std::printf("\n");
        }
    }
    return 0;
}
