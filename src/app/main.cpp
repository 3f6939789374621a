#include "app/VeskPrintApp.h"
#include "app/Version.h"
#include "browser/MaterialBrowser.h"
#include "data/DataFrame.h"
#include "data/DataView.h"
#include "data/ImportItemDlg.h"
#include "platform/ui/DocTemplate.h"
#include "platform/Allocator.h"
#include "platform/FontAliases.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/Translations.h"
#include "print/PrintCommands.h"
#include "props_parts/PartPageSheets.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    allocator::keepWorkingMemory();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vesk %s\n", app::versionString());
            return 0;
        }
    }
    // The Windows face names of documents draw with the installed Japanese
    // faces in widgets and Qt text as in our own outlines.
    fonts::installAliases();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vesk"));
    QApplication::setApplicationVersion(QString::fromLatin1(app::versionString()));
    ui::InstallQtTranslations();
    QApplication::setDesktopFileName(QStringLiteral("vesk"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vesk.svg")));

    CommandLineInfo cmdInfo;
    QString bad;
    if (!cmdInfo.Parse(QApplication::arguments().mid(1), &bad)) {
        std::fprintf(stderr, "vesk: unknown argument: %s\n"
                             "usage: vesk [--no-splash] [FILE | --print FILE | --print-to FILE PRINTER]\n",
                     bad.toLocal8Bit().constData());
        return 2;
    }
    Profile profile(Profile::defaultPath(QStringLiteral("PELOR SYSTEMS"), strings::text(strings::kAppTitle)));
    Profile::setApp(&profile);
    int code = 0;
    {
        CVeskPrintApp vesk(profile, cmdInfo);
        vesk.importDialogHook = [](CVeskDoc &doc, datafile::ImportChoice &choice) {
            return RunImportItemDialog(doc, choice);
        };
        RegisterAllPropertySheets(vesk.PartSheets());
        RegisterMaterialBrowser(vesk);
        const CPrintCommands printCommands(vesk);
        vesk.dataTemplate = std::make_unique<ui::DocTemplate>(
            130, ui::DocTemplate::Strings{QStringLiteral("ﾃﾞｰﾀ "), {}, {}, {}}, nullptr,
            [](ui::Document *) { return new CDataFrame; }, [](ui::Document *) { return new CDataView; });
        // The start-up benchmark times a new process up to its first idle
        // pass; it ends there at once, without the work of closing.
        if (qEnvironmentVariableIsSet("VESK_EXIT_AT_IDLE"))
            vesk.onStartedIdle = [] {
                std::fflush(nullptr);
                std::_Exit(0);
            };
        code = vesk.Run();
    }
    Profile::setApp(nullptr);
    return code;
}
