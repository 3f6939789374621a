#pragma once
// The launchers of the material browser: each opens the sheet of its kind,
// reads the choice and turns it into a layout part or an image item, and
// the registration that puts them behind the insert commands.

#include "browser/ViewerSheet.h"

class CLbImageItem;
class CLbImageParts;
class CLbParts;
class CVeskPrintApp;
class QWidget;

// The folders of the browser for the program's data, settings and cache.
ViewerFolders MakeViewerFolders(const QString &programFolder, const QString &dataFolder, const QString &cacheFolder);

// Lets a test or a tool answer the sheet in place of the user: called once
// the sheet is set up, it returns what DoModal would (IDOK or IDCANCEL).
using ViewerSheetHook = std::function<int(ViewerSheet &sheet)>;

// The illustration browser: a new image or metafile part, or null; stamp
// says whether it came from the stamp page.
// adjust runs the image adjustment sheet over a picture handed over by
// "イラスト調整" (false: cancelled, nothing is made).
using NewImageAdjuster = std::function<bool(CLbImageParts &part)>;
CLbParts *RunIllustrationBrowser(const ViewerFolders &folders, QWidget *parent, bool &stamp,
                                 const ViewerSheetHook &hook = {}, const NewImageAdjuster &adjust = {});
// The background browsers: a new image item, or null.
CLbImageItem *RunBackgroundImageBrowser(const ViewerFolders &folders, QWidget *parent,
                                        const ViewerSheetHook &hook = {});
CLbImageItem *RunBackgroundPdfBrowser(const ViewerFolders &folders, QWidget *parent,
                                      const ViewerSheetHook &hook = {});
// A part for a material file: a metafile part for ".emf" and ".wmf", else
// an image part; null when the file cannot be loaded.
CLbParts *InsertMaterialFile(const QString &path);

// Puts the illustration browser behind the design view's browser command.
void RegisterMaterialBrowser(CVeskPrintApp &app);
