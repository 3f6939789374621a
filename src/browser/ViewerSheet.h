#pragma once
// The material browser: a modal sheet in which the user picks one picture
// from the program's albums and stamps, from a folder on disk, or from the
// favourites; the launchers turn the choice into a part or an image item.

#include "browser/Favorites.h"
#include "platform/MemBlock.h"
#include "platform/ui/Dialog.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;
class ThumbnailGrid;
class ViewerSheet;
class ViewerAlbumPage;
class ViewerFolderPage;
class ViewerFavoritesPage;

// The settings section in which the sheet and its pages keep what they
// remember.
inline constexpr const char *kViewerSection = "Viewer";

// A push button of the browser, named by its id.
QPushButton *MakeViewerButton(const QString &text, int id, QWidget *parent);

// Where the browser finds and keeps its files.
struct ViewerFolders {
    QString illust;     // the program's illustration albums ("illust")
    QString stamp;      // the program's stamp albums ("stamp")
    QString discIllust; // the same on a material disc (may be empty)
    QString discStamp;
    QString data;       // the program's data folder (the favourites file)
    QString cache;      // the cache folder (folder list files)
};

// What every page of the sheet does for the sheet's own buttons.
class ViewerPage : public QWidget
{
public:
    ViewerPage(ViewerSheet &sheet, const QString &caption);
    const QString &Caption() const { return m_caption; }
    ThumbnailGrid *Grid() const { return m_grid; }

    // The page comes to the front: it takes the sheet's multi-select flag
    // and thumbnail size and reports.
    virtual void Activate();
    // The page's window is made (once, before it is first shown).
    virtual void Initialize() {}
    // Accepts the current item: sets the sheet's result and closes it.
    // Nothing in multi-select mode or without a current item.
    virtual void AcceptCurrent();
    // The current item's picture, null when there is none.
    virtual QImage SelectedImage();
    // The file of an item where it is found, empty when it is nowhere.
    virtual QString LocateItemFile(int index);
    virtual void AddSelectionToFavorites(FavoriteList &favorites);
    void TogglePreview();
    // Tells the sheet the item and selection counts and the preview state.
    void Report();

protected:
    ViewerSheet &m_sheet;
    ThumbnailGrid *m_grid;

private:
    QString m_caption;
};

class ViewerSheet : public ui::Dialog
{
public:
    enum Kind { Illustration = 1, Background = 2, Pdf = 3 };
    // Result codes after IDOK.
    enum Result { NoPicture = 0, File = 1, FavoriteImage = 3, AdjustImage = 4, Scan = 5, Clipboard = 6 };

    ViewerSheet(const QString &caption, int kind, const ViewerFolders &folders, QWidget *parent = nullptr);
    ~ViewerSheet() override;

    // Set by the launcher before the sheet runs.
    bool m_bShowNoImageButton = false;
    bool m_bShowAdjustButton = false;

    // The choice.
    int m_nResult = NoPicture;
    QString m_strResultPath;
    QImage m_resultImage;
    MemBlock m_scanned; // the scanned picture (result Scan)
    bool m_bStamp = false;

    int Kind() const { return m_nKind; }
    QString ProfileName() const;
    const ViewerFolders &Folders() const { return m_folders; }
    bool MultiSelect() const { return m_bMultiSelect; }
    QSize ThumbnailSize() const { return {m_nThumbSize, m_nThumbSize}; }
    int SliderPosition() const { return m_nSliderPos; }
    FavoriteList &Favorites() { return m_favorites; }
    // Whether the question for a connected scanner was answered.
    bool ScannerAnswered() const { return m_bScannerAnswered; }

    ViewerAlbumPage *AlbumPage() const { return m_album; }
    ViewerAlbumPage *StampPage() const { return m_stamp; }
    ViewerFolderPage *FolderPage() const { return m_folder; }
    ViewerFavoritesPage *FavoritesPage() const { return m_favoritesPage; }
    ViewerPage *ActivePage() const;
    int PageCount() const;
    bool SetActivePage(int index);

    // A page's counts changed.
    void UpdateButtons(ViewerPage *page, int items, int selected, bool preview);
    // A page accepted its current item as the result (the path found).
    void AcceptFile(const QString &path);
    // A page hands over a picture as the result.
    void AcceptImage(const QImage &image, int result);

    // The buttons, as pressing them does.
    void PressOK();
    void PressNoPicture();
    void PressAdjust();
    void PressClipboard();
    void PressScan();
    void PressPreview();
    void PressAddToFavorites();
    void SetMultiSelectChecked(bool on);
    void SetSliderPosition(int pos);

    bool OnInitDialog() override;
    void OnOK() override { PressOK(); }
    void done(int result) override;

    // The thumbnail size of a slider position: 2 x position + 50, the
    // position 0 outside 0 to 100.
    static int ThumbSizeOfPosition(int &pos);

private:
    void AddPage(ViewerPage *page);
    void PageChanged(int index);
    void SaveState();

    int m_nKind;
    ViewerFolders m_folders;
    bool m_bMultiSelect = false;
    int m_nSliderPos = 50;
    int m_nThumbSize = 150;
    bool m_bInitialized = false;
    bool m_bScanner = false; // a scanner is connected
    bool m_bScannerAnswered = false;
    FavoriteList m_favorites;

    QTabWidget *m_tabs;
    std::vector<ViewerPage *> m_pages;
    std::vector<bool> m_pageReady;
    ViewerAlbumPage *m_album = nullptr;
    ViewerAlbumPage *m_stamp = nullptr;
    ViewerFolderPage *m_folder = nullptr;
    ViewerFavoritesPage *m_favoritesPage = nullptr;

public:
    QPushButton *m_ok, *m_cancel, *m_noImage, *m_adjust, *m_clipboard, *m_scan, *m_preview;
    QPushButton *m_selectAll, *m_clearSelection, *m_addFavorite;
    QCheckBox *m_multi;
    QSlider *m_slider;
};
