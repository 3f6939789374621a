#pragma once
// Chooses a picture in the material browser the way the user does: the
// folder page shows a folder, its thumbnails come, one becomes current.
#include "browser/ThumbnailGrid.h"
#include "browser/ViewerPages.h"
#include "browser/ViewerSheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>

inline ViewerFolderPage *ShowFolderItem(ViewerSheet &sheet, int folderPage, const QString &folder, int item = 0)
{
    sheet.SetActivePage(folderPage);
    ViewerFolderPage *page = sheet.FolderPage();
    page->SetFolderList({folder});
    QElapsedTimer t;
    t.start();
    while (page->Refreshing() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    page->Grid()->SetCurrent(item);
    return page;
}
