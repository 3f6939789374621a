#pragma once
// The grid of thumbnails every page of the material browser shows: cells of
// the thumbnail size with the file name below, scrolled by rows, single or
// multiple selection, a preview of one picture in place of the grid, and
// thumbnails dragged out as files.

#include "browser/AlbumObj.h"

#include <QImage>
#include <QScrollBar>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

// The grid's arrangement in a frame of w x h pixels.
struct GridLayout {
    int cellWidth = 0;  // thumbnail width + 12
    int rowPitch = 0;   // thumbnail height + 28
    int columns = 1;
    int rows = 1;
    int maximum = 0;    // last scroll position, in rows
    int position = 0;
    bool scrollBarShown = false;
};
GridLayout ComputeGridLayout(int frameWidth, int frameHeight, int thumbWidth, int thumbHeight, int itemCount,
                             int currentItem);
// The caption of a cell widthPx wide: the file name after its last folder
// separator, cut to fit six pixels a byte with "..." at the end; never cut
// inside a double-byte character.
std::string CutCaption(const std::string &path, int widthPx);

class ThumbnailGrid : public QWidget
{
public:
    explicit ThumbnailGrid(QWidget *parent = nullptr);

    // The records shown (not owned; the page keeps them alive while shown).
    void SetItems(std::vector<const CAlbumObj *> items);
    // More records at the end; selection, scrolling and drawn thumbnails
    // stay.
    void AppendItems(const std::vector<const CAlbumObj *> &items);
    // The records anew where most of them stay (a folder that gained or
    // lost files): the selection and the current item follow their records,
    // drawn thumbnails are kept, and the rows stay where the user scrolled.
    void ReplaceItems(std::vector<const CAlbumObj *> items);
    int ItemCount() const { return int(m_items.size()); }
    const CAlbumObj *Item(int i) const { return i >= 0 && i < ItemCount() ? m_items[size_t(i)] : nullptr; }

    void SetThumbnailSize(int width, int height);
    QSize ThumbnailSize() const { return {m_thumbW, m_thumbH}; }
    void SetMultiSelect(bool on);
    bool MultiSelect() const { return m_multi; }
    void SelectAll();
    void ClearSelection();
    const std::vector<int> &Selection() const { return m_selection; }
    int Current() const { return m_current; }
    // Makes an item current (and the selection that item alone in single
    // selection).
    void SetCurrent(int index);

    // The picture shown in place of the grid; a null image leaves preview.
    void ShowPreview(const QImage &picture);
    void LeavePreview();
    bool InPreview() const { return m_preview; }

    const GridLayout &Layout() const { return m_layout; }
    // The item under a point of the widget, or -1.
    int HitTest(QPoint pos) const;
    void ScrollToRow(int row);
    QScrollBar *ScrollBar() const { return m_scroll; }

    // The selection, the current item or the preview changed; the user
    // accepted the current item (double click); the user asked for the
    // current item's preview (right button).
    std::function<void()> selectionChanged;
    std::function<void()> accepted;
    std::function<void()> previewRequested;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QRect Frame() const;
    void Relayout(bool force = false);
    QImage CachedThumbnail(int index);

    std::vector<const CAlbumObj *> m_items;
    std::vector<QImage> m_cache; // drawn thumbnails, made on first paint
    std::vector<int> m_selection;
    int m_current = -1;
    bool m_multi = false;
    bool m_preview = false;
    QImage m_previewPicture;
    int m_thumbW = 120, m_thumbH = 120;
    GridLayout m_layout;
    QScrollBar *m_scroll;
};
