/*
 * Holds the one services object that callers reach through Get, and the default behaviour of the
 * two calls that need more than an empty body. A static default object is in place from the start,
 * so Get has something to return before Install is called.
 */
#include "document/DocServices.h"

#include "image/DIB.h"

#include <QApplication>
#include <QFileDialog>

namespace {
DocServices g_default;
DocServices *g_installed = &g_default;
} // namespace

DocServices &DocServices::Get()
{
    return *g_installed;
}

DocServices *DocServices::Install(DocServices *services)
{
    // Null stands for the default, so handing the returned value back to Install restores whatever
    // was there before.
    DocServices *previous = g_installed == &g_default ? nullptr : g_installed;
    g_installed = services ? services : &g_default;
    return previous;
}

std::unique_ptr<CDIB> DocServices::RenderThumbnail(CVeskDoc &)
{
    return nullptr;
}

QString DocServices::ChooseDataFile(bool save, const QString &folder)
{
    // Without a screen there is nobody to ask.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return QString();
    if (save) {
        QFileDialog dialog(nullptr, QStringLiteral("ﾃﾞｰﾀ保存"), folder,
                           QStringLiteral("ﾃﾞｰﾀﾌｧｲﾙ(*.CSV,*.TXT) (*.csv *.txt *.CSV *.TXT)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension, such as "list", comes back as "list.CSV".
        dialog.setDefaultSuffix(QStringLiteral("CSV"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    return QFileDialog::getOpenFileName(
        nullptr, QStringLiteral("ﾃﾞｰﾀ読み込み"), folder,
        QStringLiteral("ﾃﾞｰﾀﾌｧｲﾙ (*.CSV,*.TXT,*.XLS,*.XLSX) (*.csv *.txt *.xls *.xlsx *.CSV *.TXT *.XLS *.XLSX);;"
                       "ﾃｷｽﾄﾌｧｲﾙ (*.CSV,*.TXT) (*.csv *.txt *.CSV *.TXT);;"
                       "Excelﾌｧｲﾙ (*.XLS,*.XLSX) (*.xls *.xlsx *.XLS *.XLSX)"));
}
