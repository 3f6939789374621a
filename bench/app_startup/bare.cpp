// The bare Qt window that start-up is measured against, as a program of its
// own that links Qt's widgets and nothing of ours: a main window with a menu
// bar, a tool bar and a status bar, shown, then ended at its first idle pass.
// With --load-only it ends before its application exists: what loading it
// with its libraries costs.
//
//   bench_app_startup_bare [--load-only]
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--load-only") == 0)
        return 0;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QMainWindow w;
    w.menuBar()->addMenu(QStringLiteral("ファイル(&F)"))->addAction(QStringLiteral("開く"));
    w.addToolBar(QStringLiteral("標準"))->addAction(QStringLiteral("新規"));
    w.statusBar()->showMessage(QStringLiteral("レディ"));
    w.resize(1024, 768);
    w.show();
    QTimer::singleShot(0, [] {
        std::fflush(nullptr);
        std::_Exit(0);
    });
    return app.exec();
}
