// Draws a sheet of the paper list as the paper dialogs show it, into a PNG.
//
//   sheet-preview [--list FILE] [--landscape] [--reverse] [--back]
//                 [--select N] [--mark N]... [--size W H] NAME OUT.png
//
// NAME is a product name of the list (UTF-8), matched whole first, else as
// a part of the product name. Without --list the shipped data/Vesk15.VLI is
// looked for in the current folder and beside the build tree.
#include "sheets/SheetList.h"

#include "platform/Codepage.h"
#include "platform/DcRaster.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int usage(const char *argv0)
{
    std::fprintf(stderr,
                 "usage: %s [--list FILE] [--landscape] [--reverse] [--back] [--select N] [--mark N]...\n"
                 "          [--size W H] NAME OUT.png\n",
                 argv0);
    return 2;
}

std::string findList(const char *argv0)
{
    const QString here = QStringLiteral("data/Vesk15.VLI");
    if (QFileInfo::exists(here))
        return here.toStdString();
    // The tool lives in <build>/tools; the list in <source>/data.
    const QString dir = QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
    for (const char *rel : {"/../../../data/Vesk15.VLI", "/../../data/Vesk15.VLI"}) {
        const QString p = dir + rel;
        if (QFileInfo::exists(p))
            return QFileInfo(p).canonicalFilePath().toStdString();
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::string list;
    bool landscape = false, reverse = false, back = false;
    int selected = -1;
    std::vector<int> marks;
    int width = 400, height = 560;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--list" && i + 1 < argc)
            list = argv[++i];
        else if (a == "--landscape")
            landscape = true;
        else if (a == "--reverse")
            reverse = true;
        else if (a == "--back")
            back = true;
        else if (a == "--select" && i + 1 < argc)
            selected = std::atoi(argv[++i]);
        else if (a == "--mark" && i + 1 < argc) {
            const int n = std::atoi(argv[++i]);
            if (n >= 0 && n < 100000) {
                if (int(marks.size()) <= n)
                    marks.resize(size_t(n) + 1, 0);
                marks[size_t(n)] = 1;
            }
        } else if (a == "--size" && i + 2 < argc) {
            width = std::atoi(argv[++i]);
            height = std::atoi(argv[++i]);
        } else if (a.rfind("--", 0) == 0)
            return usage(argv[0]);
        else
            rest.push_back(a);
    }
    if (rest.size() != 2 || width < 16 || height < 16 || width > 8000 || height > 8000)
        return usage(argv[0]);
    if (list.empty())
        list = findList(argv[0]);

    SheetPtrList records;
    uint16_t version = 0;
    if (list.empty() || !ReadSheetListText(list, records, version)) {
        std::fprintf(stderr, "cannot read the sheet list %s\n", list.empty() ? "(not found)" : list.c_str());
        return 1;
    }
    const auto name = codepage::fromUtf8(rest[0]);
    if (!name) {
        std::fprintf(stderr, "the name cannot be written in code page 932\n");
        return 1;
    }
    const FORMDATA *sheet = nullptr;
    for (const auto &r : records)
        if (!sheet && r->productName == *name)
            sheet = r.get();
    for (const auto &r : records)
        if (!sheet && r->productName.find(*name) != std::string::npos)
            sheet = r.get();
    if (!sheet) {
        std::fprintf(stderr, "no sheet named %s in %s\n", rest[0].c_str(), list.c_str());
        return 1;
    }

    FORMDATA fd(*sheet);
    if (back && fd.back.empty())
        fd.BuildBackSide();
    // As the paper dialog does: a white frame with its outline, the sheet
    // drawn 4 pixels inside it.
    RasterDc dc(width, height);
    const IntRect frame{1, 1, width - 1, height - 1};
    dc.FillRect(frame, Brush::Solid(RGB(255, 255, 255)));
    dc.FrameRect(frame, Brush::Solid(RGB(0, 0, 0)));
    const IntRect inner{frame.left + 4, frame.top + 4, frame.right - 4, frame.bottom - 4};
    fd.SetPreviewMapping(dc, nullptr, !landscape, inner);
    fd.DrawPreview(dc, !back, !landscape, reverse, selected, marks.empty() ? nullptr : &marks, false, &inner);
    dc.End();
    if (!dc.Image().save(QString::fromLocal8Bit(rest[1].c_str()), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", rest[1].c_str());
        return 1;
    }
    std::printf("%s: %s / %s, %d labels\n", rest[1].c_str(), codepage::toUtf8(fd.companyName).c_str(),
                codepage::toUtf8(fd.productName).c_str(), fd.GetLabelCount());
    return 0;
}
