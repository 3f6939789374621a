// Writes the page of supported papers from the shipped sheet lists; run by
// the build (see CMakeLists.txt), so the page always matches the lists.
//
//   vesk_paper_page OUT.html LIST.VLI...
#include "sheets/PaperPage.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT.html LIST.VLI...\n", argv[0]);
        return 2;
    }
    SheetPtrList sheets;
    for (int i = 2; i < argc; ++i) {
        SheetPtrList one;
        uint16_t version = 0;
        if (!ReadSheetListText(argv[i], one, version) || one.empty()) {
            std::fprintf(stderr, "%s: no sheets read from %s\n", argv[0], argv[i]);
            return 1;
        }
        for (auto &sheet : one)
            sheets.push_back(std::move(sheet));
    }
    const std::string page = SupportedPaperPage(sheets);
    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(page.data(), qint64(page.size())) != qint64(page.size()) ||
        !out.flush() || !out.commit()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
