#pragma once
// A view: a window that shows a document and is its first stop for commands.
//
// Every view keeps a screen mirror, a picture of what it shows. Painting goes
// through the mirror: InvalidateRect marks an area as needing to be drawn
// again; the paint event draws those areas into the mirror (OnDraw, after
// OnPrepareDC) and copies the mirror to the window. Drawing outside the paint
// event (rubber bands, tracking outlines, handles) uses GetClientDC, which
// draws straight into the mirror with every raster operation, so that an
// exclusive-or outline drawn twice leaves the window as it was; only the
// changed pixels are copied again, nothing is redrawn under it.

#include "platform/DcClient.h"
#include "platform/ui/CmdTarget.h"

#include <QRegion>
#include <QWidget>

#include <memory>

namespace ui {

class ChildFrame;
class Document;

class View : public QWidget, public CmdTarget
{
public:
    explicit View(QWidget *parent = nullptr);
    // Leaves its document (which may then close, when it has no view left
    // and is not being closed already).
    ~View() override;

    Document *GetDocument() const { return m_pDocument; }
    // The child frame that holds the view, or null.
    ChildFrame *GetParentFrame() const;

    // Called once, when the frame with the view is first shown; the default
    // calls OnUpdate(nullptr, 0, nullptr).
    virtual void OnInitialUpdate();
    // The document changed; the default redraws the whole view.
    virtual void OnUpdate(View *sender, long hint, void *hintObject);
    // The view became (activate true) or stopped being the active view.
    virtual void OnActivateView(bool activate, View *activated, View *deactivated);
    // An editor of the view that keeps what is typed apart from the document
    // until it closes (a cell of a grid) stores it now: before a command
    // runs (command, its number) and before the document is saved, closed or
    // replaced (command 0). The editor's own commands leave it open. False
    // when the text cannot be stored: the user was told, the editor stays
    // open with it, and the caller goes no further.
    virtual bool SettleEditing(unsigned /*command*/ = 0) { return true; }

    // Sets up the mapping of a device context on the view (the paint event's
    // and GetClientDC's); the default leaves device units.
    virtual void OnPrepareDC(Dc &dc) {}
    // Draws the document into dc, whose clip box is the area to draw; the
    // default fills it white.
    virtual void OnDraw(Dc &dc);

    // Areas to draw again, in device pixels (null: the whole view).
    void InvalidateRect(const IntRect *rect, bool erase = true);
    void InvalidateRegion(const QRegion &region);
    // Draws what is invalid into the mirror now and shows it.
    void UpdateWindow();

    ScreenMirror &Mirror() { return m_mirror; }
    // A device context on the mirror, prepared by OnPrepareDC.
    std::unique_ptr<ClientDc> GetClientDC();

    // The view, then its document (and the document's template).
    bool OnCmdMsg(unsigned id, CmdUI *ui) override;

protected:
    // The picture shown in the area (device pixels) moved by (dx, dy) (a
    // scroll): the mirror's pixels there and the areas still to draw move
    // with it, and only the strips of the area that came into view are
    // drawn again.
    void ScrollMirror(int dx, int dy, const IntRect &shown);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    friend class Document;
    friend class DocTemplate;
    void RenderInvalid();

    Document *m_pDocument = nullptr;
    ScreenMirror m_mirror;
    QRegion m_invalid;
};

} // namespace ui
