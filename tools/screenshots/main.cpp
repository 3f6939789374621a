// screenshots OUTDIR [GROUP...]
//
// Writes a PNG of every window and dialog that has registered itself (or of
// the named groups only) into OUTDIR, drawing offscreen.
#include "Screenshots.h"

#include "platform/ui/CaptionMnemonics.h"
#include "platform/ui/Translations.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace screenshots {
namespace {

struct Entry {
    const char *group;
    ShootFn fn;
};

std::vector<Entry> &Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

} // namespace

Registrar::Registrar(const char *group, ShootFn fn)
{
    Entries().push_back({group, fn});
}

bool Shooter::Save(const QString &name, QWidget *widget)
{
    // A window may close and delete itself while it settles (on a timer of
    // its own): then there is nothing to grab, and the shot fails.
    const QPointer<QWidget> held(widget);
    widget->show();
    widget->raise();
    Settle();
    if (!held) {
        std::fprintf(stderr, "screenshots: %s closed itself before its picture was taken\n", qPrintable(name));
        ++m_failures;
        return false;
    }
    const QImage image = held->grab().toImage();
    return SaveImage(name, image);
}

bool Shooter::SaveImage(const QString &name, const QImage &image)
{
    const QString path = QDir(m_outDir).filePath(name + ".png");
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
        ++m_failures;
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    ++m_written;
    return true;
}

} // namespace screenshots

int main(int argc, char **argv)
{
    using namespace screenshots;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ui::InstallQtTranslations();
    // Captions show their mnemonics as the program shows them.
    ui::InstallCaptionMnemonics();
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshots OUTDIR [GROUP...]\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "screenshots: cannot make %s\n", argv[1]);
        return 1;
    }
    auto &entries = Entries();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return std::strcmp(a.group, b.group) < 0; });
    Shooter shooter(outDir);
    int matched = 0;
    for (const Entry &e : entries) {
        bool wanted = argc == 2;
        for (int i = 2; i < argc && !wanted; ++i)
            wanted = std::strcmp(argv[i], e.group) == 0;
        if (!wanted)
            continue;
        ++matched;
        e.fn(shooter);
    }
    if (argc > 2 && matched == 0) {
        std::fprintf(stderr, "screenshots: no such group\n");
        return 2;
    }
    return shooter.Failures() ? 1 : 0;
}
