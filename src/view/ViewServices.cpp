/*
 * Gives the view its settings, shared objects, dialogs and standard folders through one
 * exchangeable object. Callers reach it through Get, which returns the installed object or else
 * the built-in default. AskFileName and ChoosePartsFile first pass their folder through
 * NearestFolder, while AskImageFile hands it on as given.
 */
#include "view/ViewServices.h"

#include "document/ViewFileDialog.h"
#include "foundation/widgets/PaletteColors.h"
#include "image/SaveImageDialog.h"
#include "platform/Profile.h"
#include "platform/ui/PropertySheet.h"
#include "view/PartSheetRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
ViewServices g_default;
// Not owned: nothing here deletes it, so an installed object must live until it is replaced. Null
// selects g_default.
ViewServices *g_installedViewServices = nullptr;
} // namespace

uint32_t ViewServices::DeskColor(bool front)
{
    Profile &p = Profile::app();
    return front ? uint32_t(p.GetProfileInt("Config", "DesktopColor", 0xC0C0C0))
                 : uint32_t(p.GetProfileInt("Config", "BacktopColor", 0xFFFFE0));
}

int ViewServices::RulerOrigin()
{
    return Profile::app().GetProfileInt("Settings", "DisplayRulerPos", 0);
}

TilePrintSettings &ViewServices::TileSettings()
{
    // One instance for the whole process: changes made through the returned reference are seen by
    // every later caller.
    static TilePrintSettings settings;
    return settings;
}

const PartSheetRegistry &ViewServices::PartSheets()
{
    // The lambda runs on the first call only; the filled registry is const from then on.
    static const PartSheetRegistry registry = [] {
        PartSheetRegistry r;
        RegisterPositionOnlySheets(r);
        return r;
    }();
    return registry;
}

PaletteColors &ViewServices::Palette()
{
    static PaletteColors palette;
    return palette;
}

int ViewServices::RunPropertySheet(ui::PropertySheet &sheet)
{
    return sheet.DoModal();
}

namespace {
// A file dialog takes a path that is no folder as the file name to propose
// (a missing folder "Documents" became the name in the home folder): start in
// the nearest folder that is there, with no name.
QString NearestFolder(const QString &folder)
{
    QString start = folder.isEmpty() ? QDir::homePath() : folder;
    // Climbs one level at a time: with /home/u/a missing, /home/u/a/b ends at /home/u.
    while (!QFileInfo(start).isDir()) {
        const QString up = QFileInfo(start).path();
        // A root is its own parent, so without this test a root that is not there would loop
        // forever.
        if (up == start || up.isEmpty()) {
            start = QDir::homePath();
            break;
        }
        start = up;
    }
    if (!start.endsWith(QLatin1Char('/')))
        start += QLatin1Char('/');
    return start;
}
} // namespace

QString ViewServices::AskFileName(bool save, const QString &title, const QString &filter, const QString &folder)
{
    const QString start = NearestFolder(folder);
    // Cancelling either dialog yields an empty string.
    return save ? QFileDialog::getSaveFileName(nullptr, title, start, filter)
                : QFileDialog::getOpenFileName(nullptr, title, start, filter);
}

QString ViewServices::ChoosePartsFile(QWidget *parent, const QString &folder)
{
    CViewFileDialog dlg(QStringLiteral("pfb"), QString(), CViewFileDialog::DocumentMode,
                        QStringLiteral("部品ファイル(*.pfa;*.pfb)|*.pfa;*.pfb|"), parent);
    dlg.setWindowTitle(QStringLiteral("部品呼び出し"));
    dlg.SetInitialFolder(NearestFolder(folder));
    return dlg.DoModal() == 1 ? dlg.GetPathName() : QString();
}

bool ViewServices::AskImageFile(const QString &title, const QString &folder, QString &path, int &size)
{
    CSaveImageDialog dlg;
    dlg.setWindowTitle(title);
    dlg.setDirectory(folder);
    // On cancel, path and size keep the caller's values.
    if (dlg.DoModal() != 1)
        return false;
    path = dlg.GetPathName();
    size = dlg.m_nSize;
    return true;
}

QString ViewServices::ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString ViewServices::UserFolder(bool pictures)
{
    const QString shots = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures && !shots.isEmpty() && QFileInfo(shots).isDir())
        return shots;
    // Also the fallback when the pictures folder is unknown or not there. This path is not checked
    // for existence, so it may name a missing folder.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString ViewServices::PartsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

ViewServices &ViewServices::Get()
{
    return g_installedViewServices ? *g_installedViewServices : g_default;
}

ViewServices *ViewServices::Install(ViewServices *services)
{
    // The caller gets the previous pointer back to reinstall later. It is null if the default was
    // in use, and installing null brings the default back.
    ViewServices *old = g_installedViewServices;
    g_installedViewServices = services;
    return old;
}
