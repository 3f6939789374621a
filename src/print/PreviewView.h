#pragma once
// The print preview: one page at a time of how the layout comes out of the
// printer (and, over it, what the cutting plotter cuts), with the front,
// the back or both sides in turn, three zoom states, paging through the
// merge sheets, and printing or cutting from it. It borrows the design
// view's drawing and puts back what it changed (the document's print sides
// and the view's page) when it closes.

#include "platform/ui/Dialog.h"
#include "print/PreviewPages.h"

#include <QRect>

class CVeskView;
class PreviewCanvas;
class QAbstractButton;
class QPushButton;
class QScrollArea;
class QWidget;

class CVeskPreviewView : public ui::Dialog
{
public:
    // What closed the preview.
    enum Ending { Closed = 2, Print = 32858, Cut = 32984 };

    // plotter: a cutting plotter is available.
    CVeskPreviewView(CVeskView &view, bool plotter, QWidget *parent = nullptr);
    ~CVeskPreviewView() override;

    bool OnInitDialog() override;

    // The bar's commands.
    void OnNextPage();
    void OnPreviousPage();
    void OnZoomIn();
    void OnZoomOut();
    // A click at a point of the canvas: the page under it zooms one state
    // (from full size back to the whole page).
    void OnClickPage(QPoint at);
    void OnSides();
    void OnImages();
    void OnPrint() { EndDialog(Print); }
    void OnCut() { EndDialog(Cut); }

    PreviewPages pages;
    int zoom = 0;
    bool printerImage = true;
    bool plotterImage = true;
    bool plotterAvailable = false;

    // The page's rectangle on the canvas (pixels) at the current zoom.
    QRect PageRect() const;
    // Paints the shown page onto a painter of the canvas.
    void PaintPage(class QPainter &painter);

    CVeskView &View() { return m_view; }
    QWidget *Canvas() const;
    QAbstractButton *Button(int id) const;
    class QScrollBar *PageBar() const { return m_pageBar; }

protected:
    // The page is laid out for the window's size as it is shown and each
    // time it changes.
    void showEvent(class QShowEvent *event) override;
    void resizeEvent(class QResizeEvent *event) override;

private:
    void UpdateButtons();
    void Relayout();
    // The view's page follows the preview (the data window with it).
    void FollowPage();
    int SheetCount() const;

    CVeskView &m_view;
    PreviewCanvas *m_canvas = nullptr;
    QScrollArea *m_scroll = nullptr;
    // Zoomed out, the pages are scrolled through with this bar (first to
    // last page); zoomed in, the scroll area's own bars move the page.
    class QScrollBar *m_pageBar = nullptr;
    // What is put back on closing.
    int m_nSavedSides = 0;
    int m_nSavedPage = 0;
};
