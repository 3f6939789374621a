#pragma once
// The application as the tests of this folder make it: a program folder of
// its own in a temporary folder (the shipped paper list and, when wanted,
// the postal-code dictionary), the user's folders beside it, no splash
// window. InitInstance is the caller's.

#include "app/VeskPrintApp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

inline std::unique_ptr<CVeskPrintApp> MakeTestApp(const QTemporaryDir &tmp, Profile &profile,
                                                  CommandLineInfo info = {}, bool withDictionary = true)
{
    QDir().mkpath(tmp.filePath("prog"));
    QFile::copy(VESK_SOURCE_DIR "/data/Vesk15.VLI", tmp.filePath("prog/Vesk15.VLI"));
    if (withDictionary)
        QFile::link(VESK_SOURCE_DIR "/data/ZIPDIC.IDX", tmp.filePath("prog/ZIPDIC.IDX"));
    info.showSplash = false;
    auto app = std::make_unique<CVeskPrintApp>(profile, info);
    app->m_strExecFolder = tmp.filePath("prog");
    app->m_folders = UserFolders::Make(tmp.filePath("share"), tmp.filePath("docs"), app->m_strExecFolder, "Vesk");
    app->m_folders.cache = tmp.filePath("cache");
    return app;
}
