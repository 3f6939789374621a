#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "app/Version.h"
#include "platform/Allocator.h"
#include "platform/FamiliesInBackground.h"
#include "platform/FontAliases.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/TerminationRequests.h"
#include "platform/ui/Translations.h"
#include "program/ProgramWiring.h"

#include <QApplication>
#include <QIcon>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace {
constexpr char kUsage[] =
    "usage: vesk [--no-splash] [FILE | --print FILE | --print-to FILE PRINTER | --wizard KIND]\n"
    "       vesk --version | --help\n"
    "PRINTER: a CUPS printer, or a file name ending in .pdf\n"
    "KIND: 32970 address labels, 32969 postcards, 32967 business cards, 32954 disc labels,\n"
    "      32963 name labels, 32960 POP, 32964 calendars, 115 cut letters,\n"
    "      32986 cut seals\n"
    "exit status: 0 done; 1 nothing printed (the file, the printer or the output failed,\n"
    "      or the window could not open); 2 the command line could not be read;\n"
    "      3 printed, but the labels named on the error output lack a code or a picture\n";

// The command line less the options Qt's application takes for itself
// (with one dash or two, a value after them or after "="), so that ours can
// be checked before the window system starts: without a display Qt's start
// aborts the program, and a mistyped option must still get the usage.
QStringList OwnArguments(int argc, char **argv)
{
    static const std::initializer_list<const char *> withValue = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
        "qwindowtitle", "title", "qwindowicon", "icon", "session", "display", "name", "visual", "style",
        "stylesheet", "qmljsdebugger"};
    static const std::initializer_list<const char *> flags = {"reverse", "widgetcount", "testability",
                                                              "sync", "dograb", "nograb"};
    QStringList own;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QString name = arg.startsWith(QLatin1String("--")) ? arg.mid(2) : arg.startsWith(QLatin1Char('-')) ? arg.mid(1) : QString();
        const bool inline_ = name.contains(QLatin1Char('='));
        name = name.section(QLatin1Char('='), 0, 0);
        auto in = [&name](const std::initializer_list<const char *> &names) {
            for (const char *n : names)
                if (name == QLatin1String(n))
                    return true;
            return false;
        };
        if (!name.isEmpty() && in(withValue)) {
            if (!inline_)
                ++i;
            continue;
        }
        if (!name.isEmpty() && in(flags))
            continue;
        own << arg;
    }
    return own;
}
// Reads the program's own arguments; what it cannot take is told on the
// error output with the usage: an option without its value by the value's
// name, a value the option cannot take with the reason, anything else as an
// unknown argument.
bool ParseOrTell(CommandLineInfo &info, const QStringList &args)
{
    QString bad, missing, refused;
    if (info.Parse(args, &bad, &missing, &refused))
        return true;
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "vesk: %s: %s\n%s", bad.toLocal8Bit().constData(), refused.toLocal8Bit().constData(),
                     kUsage);
    } else if (!missing.isEmpty()) {
        const QString option = bad.section(QLatin1Char(' '), 0, 0);
        std::fprintf(stderr, "vesk: %s: %s is missing\n%s", option.toLocal8Bit().constData(),
                     missing.toLocal8Bit().constData(), kUsage);
    } else {
        std::fprintf(stderr, "vesk: unknown argument: %s\n%s", bad.toLocal8Bit().constData(), kUsage);
    }
    return false;
}

// The print verbs run from scripts and cron, whose mail carries whatever
// they write: their error output holds what went wrong with the print and
// nothing else. Qt notes on it that XDG_RUNTIME_DIR is not set (cron sets
// none) and that it took a folder of its own, which is no fault of the
// print; that one note is left out, everything else Qt says passes.
QtMessageHandler g_qtMessages = nullptr;

void LeaveOutRuntimeFolderNote(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_qtMessages)
        g_qtMessages(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

// Whether Qt has a window system to start: a display, or a platform the
// user chose (QT_QPA_PLATFORM, -platform).
bool DisplayOrPlatformChosen(int argc, char **argv)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        while (*a == '-')
            ++a;
        if (a != argv[i] && std::strncmp(a, "platform", 8) == 0 && (a[8] == '\0' || a[8] == '='))
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    // Before anything writes a file: a save past a file-size limit fails
    // and says so instead of ending the program.
    ui::IgnoreFileSizeSignal();
    allocator::keepWorkingMemory();
    // Answered before anything needs a display: asked from a terminal or a
    // script, with or without a desktop.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vesk %s\n", app::versionString());
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    {
        CommandLineInfo early;
        if (!ParseOrTell(early, OwnArguments(argc, argv)))
            return exitstatus::kUsage;
        // Qt's window system aborts the program when there is no display
        // (over ssh, from cron, in a container). The print verbs need none:
        // they print as on a desktop through the offscreen platform, which
        // must be chosen before the application exists. Anything else
        // opens a window, and says so rather than aborting.
        if (early.IsPrintVerb())
            g_qtMessages = qInstallMessageHandler(LeaveOutRuntimeFolderNote);
        if (!DisplayOrPlatformChosen(argc, argv)) {
            if (early.IsPrintVerb()) {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            } else {
                std::fputs("vesk: no display (DISPLAY and WAYLAND_DISPLAY are not set): the window cannot open;\n"
                           "      --print and --print-to print without one\n",
                           stderr);
                return exitstatus::kFailed;
            }
        }
    }
    // The Windows face names of documents draw with the installed Japanese
    // faces in widgets and Qt text as in our own outlines.
    fonts::installAliases();
    QApplication application(argc, argv);
    // Qt has just set the C library's locale from the environment. The
    // program reads and writes its numbers without it; what a library reads
    // or writes through it then has the point too.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("vesk"));
    QApplication::setApplicationVersion(QString::fromLatin1(app::versionString()));
    ui::InstallQtTranslations();
    QApplication::setDesktopFileName(QStringLiteral("vesk"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vesk.svg")));

    CommandLineInfo cmdInfo;
    if (!ParseOrTell(cmdInfo, QApplication::arguments().mid(1)))
        return exitstatus::kUsage;
    // Started once the application exists: the first thread to use Qt's
    // objects is taken for the main thread, and the list's thread reads and
    // writes its cache file with them. Ended before the application is.
    // The print verbs show no font list: there the thread would only take
    // its share of the processor from the print.
    std::optional<fonts::FamiliesInBackground> families;
    if (!cmdInfo.IsPrintVerb())
        families.emplace();
    Profile profile(Profile::defaultPath(QStringLiteral("PELOR SYSTEMS"), strings::text(strings::kAppTitle)));
    Profile::setApp(&profile);
    int code = 0;
    {
        CVeskPrintApp vesk(profile, cmdInfo);
        const ProgramWiring wiring(vesk);
        // The start-up benchmark times a new process up to its first idle
        // pass; it ends there at once, without the work of closing. With
        // "data-window" the layout's data window is opened and drawn first,
        // for the benchmark's peak memory of a program in use.
        if (qEnvironmentVariableIsSet("VESK_EXIT_AT_IDLE")) {
            const bool dataWindow = qgetenv("VESK_EXIT_AT_IDLE") == "data-window";
            vesk.onStartedIdle = [&vesk, dataWindow] {
                if (dataWindow && vesk.MainFrame()) {
                    vesk.MainFrame()->OpenDataWindow(true);
                    QCoreApplication::processEvents();
                }
                std::fflush(nullptr);
                std::_Exit(0);
            };
        }
        code = vesk.Run();
    }
    Profile::setApp(nullptr);
    return code;
}
