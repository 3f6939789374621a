/*
 * Lets the user pick a picture from tabbed pages of thumbnails and leaves the choice in public
 * result fields of the sheet. A page passes its grid's counts through Report to UpdateButtons,
 * which decides what may be pressed; a button press goes the other way, from the sheet to the
 * active page. An accepted file travels from AcceptCurrent through LocateItemFile to AcceptFile,
 * which ends the dialog. Multi-select and thumbnail size belong to the sheet, and a page copies
 * them when it comes to the front. Until OnInitDialog has set m_bInitialized, page changes and
 * reports are ignored.
 */
#include "browser/ViewerSheet.h"

#include "browser/ThumbnailGrid.h"
#include "browser/ViewerPages.h"
#include "view/InsertServices.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

// The object name is "id" plus the number, such as id1419 for the select-all button. With
// auto-default off a button does not become the default when it gets the focus, so Enter keeps
// meaning OK.
QPushButton *MakeViewerButton(const QString &text, int id, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("id%1").arg(id));
    b->setAutoDefault(false);
    return b;
}

// --- pages ---

ViewerPage::ViewerPage(ViewerSheet &sheet, const QString &caption)
    : m_sheet(sheet), m_grid(new ThumbnailGrid(this)), m_caption(caption)
{
    m_grid->selectionChanged = [this] { Report(); };
    // AcceptCurrent is virtual, so accepting in the grid reaches a derived page's version, just as
    // the OK button does.
    m_grid->accepted = [this] { AcceptCurrent(); };
    m_grid->previewRequested = [this] { TogglePreview(); };
    // No thumbnail is dragged out: the sheet is modal, so the layout window
    // behind it could never take the drop.
}

void ViewerPage::Activate()
{
    // The sheet hands a changed flag or size to the active page alone; a page that was in the
    // background catches up here, and its grid is left alone when nothing differs.
    if (m_grid->MultiSelect() != m_sheet.MultiSelect())
        m_grid->SetMultiSelect(m_sheet.MultiSelect());
    if (m_grid->ThumbnailSize() != m_sheet.ThumbnailSize())
        m_grid->SetThumbnailSize(m_sheet.ThumbnailSize().width(), m_sheet.ThumbnailSize().height());
    // Comes last, so the buttons are set from the grid as it is after the mode and size were taken
    // over.
    Report();
}

void ViewerPage::Report()
{
    m_sheet.UpdateButtons(this, m_grid->ItemCount(), int(m_grid->Selection().size()), m_grid->InPreview());
}

// An empty result stands for "not found", whether the grid has no record at the index or the path
// is not an existing file; a folder of that name counts as not found too.
QString ViewerPage::LocateItemFile(int index)
{
    const CAlbumObj *r = m_grid->Item(index);
    if (!r)
        return {};
    const QString path = r->Path();
    return QFileInfo(path).isFile() ? path : QString();
}

void ViewerPage::AcceptCurrent()
{
    // With several items selectable there is no single result, so accepting does nothing and the
    // sheet stays open.
    if (m_grid->MultiSelect() || m_grid->Current() < 0)
        return;
    const QString path = LocateItemFile(m_grid->Current());
    if (path.isEmpty()) {
        // LocateItemFile does not tell which path failed, so the record is fetched again for the
        // message; without a record only the fixed text is shown.
        const CAlbumObj *r = m_grid->Item(m_grid->Current());
        messageBox((r ? r->Path() : QString()) + QStringLiteral(" が見つかりません。"), MB_OK, this);
        return;
    }
    m_sheet.AcceptFile(path);
}

QImage ViewerPage::SelectedImage()
{
    // A missing file gives a null image, which TogglePreview and PressAdjust test for before they
    // go on.
    const QString path = LocateItemFile(m_grid->Current());
    return path.isEmpty() ? QImage() : LoadPictureForThumbnail(path, 0);
}

void ViewerPage::AddSelectionToFavorites(FavoriteList &favorites)
{
    std::vector<const CAlbumObj *> records;
    for (int i : m_grid->Selection())
        records.push_back(m_grid->Item(i));
    // The favourites page is reloaded only when something was really added, and only if the sheet
    // has that page: a Pdf sheet has none.
    if (!records.empty() && favorites.AddRecords(records, this) > 0 && m_sheet.FavoritesPage())
        m_sheet.FavoritesPage()->Reload();
}

void ViewerPage::TogglePreview()
{
    // Without a current item there is nothing to enlarge, so that case also ends in the list view.
    if (m_grid->InPreview() || m_grid->Current() < 0) {
        m_grid->LeavePreview();
    } else {
        // The preview shows the picture at the size of the grid area.
        const QImage picture = SelectedImage();
        // When the picture is null the grid stays in the list view; the Report below then gives
        // the preview button the text for the state really reached.
        if (!picture.isNull())
            m_grid->ShowPreview(picture);
    }
    Report();
}

// --- the sheet ---

int ViewerSheet::ThumbSizeOfPosition(int &pos)
{
    // The position is corrected in the caller's variable as well, so slider and size stay in step.
    // Position 50 gives 150 and 100 gives 250, while a stored 130 is turned into position 0 and
    // size 50 rather than cut to 100.
    if (pos < 0 || pos > 100)
        pos = 0;
    return 2 * pos + 50;
}

// The name is put in front of the settings keys, so illustration and background sheets each
// remember their own page and window place; other kinds share "Brows".
QString ViewerSheet::ProfileName() const
{
    switch (m_nKind) {
    case Illustration:
        return QStringLiteral("BrowsIllust");
    case Background:
        return QStringLiteral("BrowsBack");
    default:
        return QStringLiteral("Brows");
    }
}

ViewerSheet::ViewerSheet(const QString &caption, int kind, const ViewerFolders &folders, QWidget *parent)
    : ui::Dialog(parent), m_nKind(kind), m_folders(folders), m_tabs(new QTabWidget(this))
{
    setWindowTitle(caption);
    setObjectName(QStringLiteral("ViewerSheet"));
    m_tabs->setObjectName(QStringLiteral("id12320"));
    // The setting is read before the slider exists; the size is then derived from it, which also
    // puts an out-of-range value right before the slider gets it.
    m_nSliderPos = Profile::app().GetProfileInt(kViewerSection, "ThumbSizePos", 50);
    m_nThumbSize = ThumbSizeOfPosition(m_nSliderPos);
    m_favorites.Load(FavoritesFilePath(m_folders.data), parent);

    m_ok = MakeViewerButton(QStringLiteral("OK"), 1, this);
    m_ok->setDefault(true);
    m_cancel = MakeViewerButton(QStringLiteral("キャンセル"), 2, this);
    m_noImage = MakeViewerButton(kind == Background ? QStringLiteral("背景なし") : QStringLiteral("フォトなし"), 1428, this);
    m_adjust = MakeViewerButton(kind == Illustration   ? QStringLiteral("イラスト調整")
                      : kind == Background ? QStringLiteral("背景詳細")
                                           : QStringLiteral("詳細"),
                      2094, this);
    // The choice above knows only backgrounds and photos, so the Pdf sheet gets its text
    // afterwards.
    if (kind == Pdf)
        m_noImage->setText(QStringLiteral("背景なし"));
    m_clipboard = MakeViewerButton(QStringLiteral("クリップボード"), 1432, this);
    m_scan = MakeViewerButton(QStringLiteral("スキャナ"), 1431, this);
    m_preview = MakeViewerButton(QStringLiteral("プレビュー"), 2095, this);
    auto *sizeBox = new QGroupBox(QStringLiteral("サイズ"), this);
    sizeBox->setObjectName(QStringLiteral("id2096"));
    m_slider = new QSlider(Qt::Horizontal, sizeBox);
    m_slider->setObjectName(QStringLiteral("id2097"));
    m_slider->setRange(0, 100);
    m_slider->setTickPosition(QSlider::TicksAbove);
    m_slider->setTickInterval(25);
    m_slider->setPageStep(25);
    // Set before valueChanged is connected further down, so placing the slider does not run
    // SetSliderPosition while there are no pages yet.
    m_slider->setValue(m_nSliderPos);
    auto *small = new QLabel(QStringLiteral("小"), sizeBox);
    small->setObjectName(QStringLiteral("id2034"));
    auto *large = new QLabel(QStringLiteral("大"), sizeBox);
    large->setObjectName(QStringLiteral("id2035"));
    large->setAlignment(Qt::AlignRight);
    auto *sizeLayout = new QGridLayout(sizeBox);
    sizeLayout->addWidget(small, 0, 0);
    sizeLayout->addWidget(large, 0, 1);
    sizeLayout->addWidget(m_slider, 1, 0, 1, 2);
    m_multi = new QCheckBox(QStringLiteral("複数画像を選択する"), this);
    m_multi->setObjectName(QStringLiteral("id2098"));
    m_selectAll = MakeViewerButton(QStringLiteral("全て選択"), 1419, this);
    m_clearSelection = MakeViewerButton(QStringLiteral("選択解除"), 2099, this);
    m_addFavorite = MakeViewerButton(QStringLiteral("お気に入りに追加"), 2101, this);

    auto *column = new QVBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{m_ok, m_cancel, m_noImage, m_adjust, m_clipboard, m_scan,
                                                       m_preview, sizeBox})
        column->addWidget(w);
    column->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(m_tabs, 1);
    top->addLayout(column);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_multi);
    bottom->addStretch();
    bottom->addWidget(m_selectAll);
    bottom->addWidget(m_clearSelection);
    bottom->addWidget(m_addFavorite);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addLayout(bottom);
    setSizeGripEnabled(true);

    // A Pdf sheet has the folder page alone. The pointers to the album, stamp and favourites pages
    // then stay null, so code that uses them has to allow for that.
    if (kind == Pdf) {
        m_folder = new ViewerFolderPage(*this);
        m_folder->m_bPdfOnly = true;
        AddPage(m_folder);
    } else {
        m_album = new ViewerAlbumPage(*this, false);
        m_folder = new ViewerFolderPage(*this);
        m_favoritesPage = new ViewerFavoritesPage(*this);
        // The order of these calls is the tab order, and the tab index is what SaveState stores as
        // ActivePage; another order would make stored settings open a different page.
        AddPage(m_album);
        AddPage(m_folder);
        AddPage(m_favoritesPage);
        if (kind == Illustration) {
            m_stamp = new ViewerAlbumPage(*this, true);
            AddPage(m_stamp);
        }
    }

    QObject::connect(m_ok, &QPushButton::clicked, this, [this] { PressOK(); });
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    QObject::connect(m_noImage, &QPushButton::clicked, this, [this] { PressNoPicture(); });
    QObject::connect(m_adjust, &QPushButton::clicked, this, [this] { PressAdjust(); });
    QObject::connect(m_clipboard, &QPushButton::clicked, this, [this] { PressClipboard(); });
    QObject::connect(m_scan, &QPushButton::clicked, this, [this] { PressScan(); });
    QObject::connect(m_preview, &QPushButton::clicked, this, [this] { PressPreview(); });
    QObject::connect(m_multi, &QCheckBox::toggled, this, [this](bool on) { SetMultiSelectChecked(on); });
    QObject::connect(m_selectAll, &QPushButton::clicked, this, [this] {
        if (ViewerPage *p = ActivePage())
            p->Grid()->SelectAll();
    });
    QObject::connect(m_clearSelection, &QPushButton::clicked, this, [this] {
        if (ViewerPage *p = ActivePage())
            p->Grid()->ClearSelection();
    });
    QObject::connect(m_addFavorite, &QPushButton::clicked, this, [this] { PressAddToFavorites(); });
    // Connected after the slider got its start value; from here on each move goes through
    // SetSliderPosition.
    QObject::connect(m_slider, &QSlider::valueChanged, this, [this](int v) { SetSliderPosition(v); });
    // The button follows whether a scanner is connected; until that is
    // known (the first question takes seconds) it stays off.
    InsertServices::Get().AskScannerDevice(this, [this](bool present) {
        m_bScanner = present;
        m_bScannerAnswered = true;
        // The answer may come before or after OnInitDialog. Before it, the flag is just kept and
        // OnInitDialog reads it; after it, the button is switched at once, except on the stamp
        // page, where scanning stays off.
        if (m_bInitialized)
            m_scan->setEnabled(m_bScanner && ActivePage() != m_stamp);
    });
}

ViewerSheet::~ViewerSheet()
{
    // The favourites added from any page are kept, whether or not their
    // own page was ever shown.
    m_favorites.SaveIfChanged(FavoritesFilePath(m_folders.data), parentWidget());
    // The pages keep their settings under the sheet's names as they go:
    // they go while the sheet is still whole, not with its base widget.
    std::vector<ViewerPage *> pages;
    // With m_pages emptied first, PageCount is 0 and ActivePage null during the deletions.
    // Removing a tab can make the tab widget report a new current page, and PageChanged then
    // returns instead of using a deleted one.
    pages.swap(m_pages);
    for (ViewerPage *page : pages)
        delete page;
}

void ViewerSheet::AddPage(ViewerPage *page)
{
    // The page list, the ready flags and the tabs share one index, so they must grow together. The
    // tab comes last, when the other two already have its entry.
    m_pages.push_back(page);
    m_pageReady.push_back(false);
    m_tabs->addTab(page, page->Caption());
}

int ViewerSheet::PageCount() const
{
    return int(m_pages.size());
}

// Null when no tab is current or the page list has been emptied; callers test for it.
ViewerPage *ViewerSheet::ActivePage() const
{
    const int i = m_tabs->currentIndex();
    return i >= 0 && i < PageCount() ? m_pages[size_t(i)] : nullptr;
}

bool ViewerSheet::SetActivePage(int index)
{
    if (index < 0 || index >= PageCount())
        return false;
    m_tabs->setCurrentIndex(index);
    // Needed although a tab change reports itself: setCurrentIndex sends no signal when the index
    // is already current. After a real change the page is merely activated a second time, because
    // its ready flag is set by then.
    PageChanged(index);
    return true;
}

void ViewerSheet::PageChanged(int index)
{
    // The tab widget reports index -1 when no tab is left.
    if (!m_bInitialized || index < 0 || index >= PageCount())
        return;
    ViewerPage *page = m_pages[size_t(index)];
    if (!m_pageReady[size_t(index)]) {
        // Set before the call, so a page change that arrives during Initialize cannot start it
        // again.
        m_pageReady[size_t(index)] = true;
        page->Initialize();
    }
    // Follows Initialize, so the counts it reports come from a page that has been set up.
    page->Activate();
}

bool ViewerSheet::OnInitDialog()
{
    // The launcher sets these two flags after construction, so they cannot be applied in the
    // constructor.
    m_noImage->setVisible(m_bShowNoImageButton);
    m_adjust->setVisible(m_bShowAdjustButton);
    if (m_nKind == Pdf)
        for (QWidget *w : std::initializer_list<QWidget *>{m_multi, m_selectAll, m_clearSelection, m_addFavorite,
                                                           m_clipboard, m_scan})
            w->hide();
    m_multi->setChecked(false);
    // Buttons that depend on a selection start disabled; the first page's report, at the end of
    // PageChanged below, enables what its counts allow.
    m_ok->setEnabled(false);
    m_selectAll->setEnabled(false);
    m_clearSelection->setEnabled(false);
    m_addFavorite->setEnabled(false);
    m_preview->setEnabled(false);
    m_adjust->setEnabled(m_nKind == Background);
    // Without a scanner there is nothing to scan with.
    m_scan->setEnabled(m_bScanner);
    // Must come before the PageChanged call below: without the flag PageChanged and UpdateButtons
    // return at once, and the first page would be neither initialized nor reported.
    m_bInitialized = true;
    QObject::connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) { PageChanged(i); });
    const std::string prefix = ProfileName().toStdString();
    int start = Profile::app().GetProfileInt(kViewerSection, prefix + "ActivePage", 0);
    if (start < 0 || start >= PageCount())
        start = 0;
    {
        // Blocks the signal connected just above, so the start page is handled once, by the direct
        // call below, which also serves when the start index is already the current one.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(start);
    }
    PageChanged(start);
    // The setting holds left, top, right and bottom: "100,80,1000,680" places a window of 900 by
    // 600 at 100, 80. Any other number of parts gives the default size; four parts that are not
    // numbers or enclose no area leave the geometry untouched.
    const QStringList rect =
        QString::fromStdString(Profile::app().GetProfileString(kViewerSection, prefix + "Wnd")).split(QLatin1Char(','));
    if (rect.size() == 4) {
        bool ok[4];
        const int l = rect[0].toInt(&ok[0]), t = rect[1].toInt(&ok[1]), r = rect[2].toInt(&ok[2]),
                  b = rect[3].toInt(&ok[3]);
        if (ok[0] && ok[1] && ok[2] && ok[3] && r > l && b > t)
            setGeometry(l, t, r - l, b - t);
    } else {
        resize(900, 600);
    }
    return true;
}

void ViewerSheet::UpdateButtons(ViewerPage *page, int items, int selected, bool preview)
{
    // A page in the background may still report, but the buttons belong to the page in front.
    if (!m_bInitialized || page != ActivePage())
        return;
    const bool stampPage = page == m_stamp;
    const bool favPage = page == m_favoritesPage;
    const bool okCondition = !m_bMultiSelect && selected == 1;
    m_ok->setEnabled(okCondition);
    // On the favourites page an empty list switches this off; the other pages keep it on in
    // multi-select mode whatever their count.
    m_selectAll->setEnabled(m_bMultiSelect && (!favPage || items > 0));
    m_clearSelection->setEnabled(m_bMultiSelect && selected > 0);
    m_addFavorite->setEnabled(selected > 0 && !favPage);
    m_clipboard->setEnabled(!stampPage);
    m_scan->setEnabled(m_bScanner && !stampPage);
    // For backgrounds the button stays on without a selection; PressAdjust then finds a null image
    // and leaves the sheet open.
    m_adjust->setEnabled(m_nKind == Background || (okCondition && !stampPage));
    m_preview->setEnabled(items > 0);
    m_preview->setText(preview ? QStringLiteral("一覧") : QStringLiteral("プレビュー"));
}

void ViewerSheet::AcceptFile(const QString &path)
{
    // The result fields are filled before EndDialog, since the launcher reads them once the sheet
    // has ended with IDOK.
    m_nResult = File;
    m_strResultPath = path;
    // A stamp is a stamp however it was accepted: the OK button or a double
    // click on its thumbnail.
    m_bStamp = m_stamp && ActivePage() == m_stamp;
    EndDialog(IDOK);
}

void ViewerSheet::AcceptImage(const QImage &image, int result)
{
    m_nResult = result;
    m_resultImage = image;
    EndDialog(IDOK);
}

void ViewerSheet::PressOK()
{
    ViewerPage *page = ActivePage();
    // OnOK also calls this without going through the button, so the button's state has to be
    // tested here.
    if (!page || !m_ok->isEnabled())
        return;
    page->AcceptCurrent();
}

void ViewerSheet::PressNoPicture()
{
    // NoPicture is also the initial value of m_nResult, so the code means a choice only together
    // with IDOK; after a cancel it says nothing.
    m_nResult = NoPicture;
    EndDialog(IDOK);
}

void ViewerSheet::PressAdjust()
{
    ViewerPage *page = ActivePage();
    if (!page)
        return;
    const QImage image = page->SelectedImage();
    if (!image.isNull())
        AcceptImage(image, AdjustImage);
}

void ViewerSheet::PressClipboard()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // Only the presence of an image is checked. The sheet keeps no copy of it and returns just the
    // code Clipboard.
    if (!data || !data->hasImage()) {
        messageBox(QStringLiteral("クリップボードに読み込み可能なデータがありません。"), MB_OK, this);
        return;
    }
    m_nResult = Clipboard;
    EndDialog(IDOK);
}

void ViewerSheet::PressScan()
{
    // The method is public and can be called while the button is disabled.
    if (!m_bScanner)
        return;
    // Scanned while the browser is open: a scan that brings no picture
    // leaves the user where they were, with the browser to choose from.
    MemBlock bits = AcquireScannerPicture(this);
    if (!bits)
        return;
    m_scanned = std::move(bits);
    m_nResult = Scan;
    EndDialog(IDOK);
}

void ViewerSheet::PressPreview()
{
    if (ViewerPage *page = ActivePage())
        page->TogglePreview();
}

void ViewerSheet::PressAddToFavorites()
{
    if (ViewerPage *page = ActivePage())
        page->AddSelectionToFavorites(m_favorites);
}

void ViewerSheet::SetMultiSelectChecked(bool on)
{
    m_bMultiSelect = on;
    // setChecked sends toggled, which calls this method again with the same value; the comparison
    // ends that second round. The flag is set first, so UpdateButtons already sees the new mode if
    // the grid reports a change.
    if (m_multi->isChecked() != on)
        m_multi->setChecked(on);
    if (ViewerPage *page = ActivePage())
        page->Grid()->SetMultiSelect(on);
}

void ViewerSheet::SetSliderPosition(int pos)
{
    m_nSliderPos = pos;
    m_nThumbSize = ThumbSizeOfPosition(m_nSliderPos);
    // Moving the slider comes back here through valueChanged, and the comparison stops the loop.
    // The value used is the corrected one: 75 gives size 200, and 120 moves the slider to 0.
    if (m_slider->value() != m_nSliderPos)
        m_slider->setValue(m_nSliderPos);
    if (ViewerPage *page = ActivePage())
        page->Grid()->SetThumbnailSize(m_nThumbSize, m_nThumbSize);
}

void ViewerSheet::SaveState()
{
    const std::string prefix = ProfileName().toStdString();
    Profile &p = Profile::app();
    p.WriteProfileInt(kViewerSection, prefix + "ActivePage", std::max(0, m_tabs->currentIndex()));
    // Stored without the prefix, so one thumbnail size serves every kind of sheet, unlike the page
    // and the window place.
    p.WriteProfileInt(kViewerSection, "ThumbSizePos", m_nSliderPos);
    const QRect g = geometry();
    // Right and bottom are written as start plus extent because QRect::right() is one less than
    // that; OnInitDialog subtracts again and gets the same size back.
    p.WriteProfileString(kViewerSection, prefix + "Wnd",
                         QStringLiteral("%1,%2,%3,%4")
                             .arg(g.left())
                             .arg(g.top())
                             .arg(g.left() + g.width())
                             .arg(g.top() + g.height())
                             .toStdString());
}

void ViewerSheet::done(int result)
{
    // The favourites are written before the sheet closes: when that fails
    // (a full disk) the sheet stays with them, to be saved again.
    if (!m_favorites.SaveIfChanged(FavoritesFilePath(m_folders.data), this))
        return;
    if (m_folder)
        m_folder->CancelRefresh();
    // A sheet that was never initialized has no page or place worth keeping and would overwrite
    // the stored ones.
    if (m_bInitialized)
        SaveState();
    ui::Dialog::done(result);
}
