/*
 * Shows a layout one page at a time in a dialog, drawn by the borrowed design view onto a canvas
 * inside a scroll area. Page and side changes go through FollowPage, which moves the view's own
 * page as well; zoom and size changes go through Relayout, which sizes the canvas from PageRect.
 * Both end in a repaint by PaintPage, and the image switches ask for that repaint alone.
 * OnInitDialog saves the document's sides and the view's page before it changes the sides, and the
 * destructor writes both back.
 */
#include "print/PreviewView.h"

#include "document/VeskDoc.h"
#include "platform/DcDevice.h"
#include "sheets/dialogs/DialogSupport.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kNext = 32856, kPrevious = 32857, kZoomIn = 32859, kZoomOut = 32860, kClose = 32855;
constexpr int kPrinterImage = 1858, kPlotterImage = 1861, kFront = 2090, kBack = 1867, kBoth = 2091;
// Pixels kept free around the page on the canvas; the shadow PaintPage draws past the right and
// bottom edges has to fit in them.
constexpr int kMargin = 8;
} // namespace

// The widget that is scrolled: it holds no state of its own and hands painting and clicks to the
// dialog.
class PreviewCanvas : public QWidget
{
public:
    explicit PreviewCanvas(CVeskPreviewView &owner) : m_owner(owner)
    {
        // Without tracking, move events come only while a button is held, and the cursor would not
        // change on hovering.
        setMouseTracking(true);
        // Qt does not clear the background before a paint, so PaintPage has to fill the whole
        // canvas itself, even without a document.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_owner.PaintPage(p);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_owner.OnClickPage(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const bool zoomable = m_owner.zoom < 2 && m_owner.PageRect().contains(event->position().toPoint());
        setCursor(zoomable ? Qt::CrossCursor : Qt::ArrowCursor);
    }

private:
    CVeskPreviewView &m_owner;
};

CVeskPreviewView::CVeskPreviewView(CVeskView &view, bool plotter, QWidget *parent)
    : ui::Dialog(parent), plotterAvailable(plotter), m_view(view)
{
    // It shows the layout; nothing in it is the user's to lose.
    ui::SetHoldsNoInput(this);
    using sheetdlg::named;
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    // Makes one button of the bar; the id is what Button() finds it by later.
    auto button = [&](int id, const char *text, bool checkable = false) {
        auto *b = named(new QPushButton(QString::fromUtf8(text), this), id);
        b->setCheckable(checkable);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    connect(button(Print, "印刷(&P)"), &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(button(Cut, "カット出力(&T)"), &QPushButton::clicked, this, [this] { OnCut(); });
    connect(button(kNext, "次ﾍﾟｰｼﾞ(&N)"), &QPushButton::clicked, this, [this] { OnNextPage(); });
    connect(button(kPrevious, "前ﾍﾟｰｼﾞ(&V)"), &QPushButton::clicked, this, [this] { OnPreviousPage(); });
    connect(button(kZoomIn, "拡大(&I)"), &QPushButton::clicked, this, [this] { OnZoomIn(); });
    connect(button(kZoomOut, "縮小(&O)"), &QPushButton::clicked, this, [this] { OnZoomOut(); });
    connect(button(kPrinterImage, "プリンタ(&R)", true), &QPushButton::clicked, this, [this] { OnImages(); });
    connect(button(kPlotterImage, "プロッタ(&L)", true), &QPushButton::clicked, this, [this] { OnImages(); });
    // The group is exclusive, so checking one side button releases the other two. Its idClicked
    // comes from clicks and not from setChecked, so setting a button in code does not run OnSides.
    auto *sides = new QButtonGroup(this);
    for (auto [id, text] : {std::pair{kFront, "表面(&F)"}, {kBack, "裏面(&B)"}, {kBoth, "両面(&M)"}}) {
        QPushButton *b = button(id, text, true);
        sides->addButton(b, id);
    }
    connect(sides, &QButtonGroup::idClicked, this, [this](int) { OnSides(); });
    connect(button(kClose, "閉じる(&C)"), &QPushButton::clicked, this, [this] { OnCancel(); });
    bar->addStretch(1);
    column->addLayout(bar);
    m_canvas = new PreviewCanvas(*this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_canvas);
    // Relayout sets the canvas size; a resizable widget would be stretched to the viewport by the
    // scroll area instead.
    m_scroll->setWidgetResizable(false);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_pageBar = new QScrollBar(Qt::Vertical, this);
    m_pageBar->setPageStep(1);
    // The bar's values are page numbers from 1, so they go to SetCurrent unchanged.
    connect(m_pageBar, &QScrollBar::valueChanged, this, [this](int page) {
        if (page != pages.current) {
            pages.SetCurrent(page);
            FollowPage();
        }
    });
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_scroll, 1);
    row->addWidget(m_pageBar);
    column->addLayout(row, 1);
    resize(900, 700);
}

CVeskPreviewView::~CVeskPreviewView()
{
    CVeskDoc *doc = m_view.GetDocument();
    if (!doc)
        return;
    doc->PrintSides = m_nSavedSides;
    m_view.ScreenCounters.PageIndex = m_nSavedPage;
    // The page index goes back first, as the data window is synchronised after it.
    m_view.SyncDataViewRecord(true);
    m_view.ui::View::InvalidateRect(nullptr, true);
}

QAbstractButton *CVeskPreviewView::Button(int id) const
{
    return findChild<QAbstractButton *>(QStringLiteral("id%1").arg(id));
}

int CVeskPreviewView::SheetCount() const
{
    CVeskDoc *doc = m_view.GetDocument();
    // Without continuous merge there is a single sheet, whatever the view would count.
    if (!doc || !doc->ContinuousMerge)
        return 1;
    // The sheets of one side: the view counts both sides twice.
    const int32_t sides = doc->PrintSides;
    doc->PrintSides = 0;
    const int sheets = std::max(1, m_view.PageCount());
    doc->PrintSides = sides;
    return sheets;
}

bool CVeskPreviewView::OnInitDialog()
{
    CVeskDoc *doc = m_view.GetDocument();
    if (!doc)
        return false;
    // Both values are saved before anything below changes them; the destructor relies on them.
    m_nSavedSides = doc->PrintSides;
    m_nSavedPage = m_view.ScreenCounters.PageIndex;
    doc->PrintSides = 0;
    pages.front = true;
    pages.back = false;
    pages.count = SheetCount();
    // The view counts its pages from 0 and the preview from 1: index 4 opens page 5. The count is
    // set just before, because SetCurrent clamps to it.
    pages.SetCurrent(m_nSavedPage + 1);
    if (!plotterAvailable)
        plotterImage = false;
    Button(kPrinterImage)->setChecked(printerImage);
    Button(kPlotterImage)->setChecked(plotterImage);
    Button(kFront)->setChecked(true);
    Button(kPlotterImage)->setEnabled(plotterAvailable);
    Button(Cut)->setEnabled(plotterAvailable);
    UpdateButtons();
    Relayout();
    Button(Print)->setFocus();
    return true;
}

void CVeskPreviewView::showEvent(QShowEvent *event)
{
    ui::Dialog::showEvent(event);
    // The scroll area has its size only now: the layout made before was for
    // a window that did not exist yet.
    layout()->activate();
    Relayout();
}

void CVeskPreviewView::resizeEvent(QResizeEvent *event)
{
    ui::Dialog::resizeEvent(event);
    // PageRect reads the viewport's size, so the layout has to give the scroll area its new size
    // first.
    layout()->activate();
    Relayout();
}

void CVeskPreviewView::UpdateButtons()
{
    {
        // setRange and setValue can emit valueChanged, which would lead back through FollowPage
        // into this method, and a value clamped by the new range could replace the current page.
        const QSignalBlocker quiet(m_pageBar);
        m_pageBar->setRange(1, std::max(1, pages.count));
        m_pageBar->setValue(pages.current);
        m_pageBar->setVisible(zoom == 0 && pages.count > 1);
    }
    Button(kNext)->setEnabled(pages.CanGoNext());
    Button(kPrevious)->setEnabled(pages.CanGoPrevious());
    Button(kZoomIn)->setEnabled(zoom < 2);
    Button(kZoomOut)->setEnabled(zoom > 0);
}

void CVeskPreviewView::FollowPage()
{
    // The view's index is a sheet, not a preview page: with both sides shown, pages 5 and 6 both
    // give index 2.
    m_view.ScreenCounters.PageIndex = pages.SheetOfPage(pages.current);
    m_view.SyncDataViewRecord(true);
    UpdateButtons();
    m_canvas->update();
}

void CVeskPreviewView::OnNextPage()
{
    if (!pages.CanGoNext())
        return;
    pages.SetCurrent(pages.current + 1);
    FollowPage();
}

void CVeskPreviewView::OnPreviousPage()
{
    if (!pages.CanGoPrevious())
        return;
    pages.SetCurrent(pages.current - 1);
    FollowPage();
}

void CVeskPreviewView::OnZoomIn()
{
    if (zoom < 2) {
        ++zoom;
        Relayout();
    }
}

void CVeskPreviewView::OnZoomOut()
{
    if (zoom > 0) {
        --zoom;
        Relayout();
    }
}

void CVeskPreviewView::OnClickPage(QPoint at)
{
    const QRect page = PageRect();
    if (!page.contains(at))
        return;
    // The click is kept as a fraction of the page, taken before the zoom changes, since PageRect
    // depends on the zoom.
    const double fx = double(at.x() - page.left()) / std::max(1, page.width());
    const double fy = double(at.y() - page.top()) / std::max(1, page.height());
    zoom = zoom == 2 ? 0 : zoom + 1;
    Relayout();
    // The clicked point of the page comes to the middle of the window.
    const QRect now = PageRect();
    // Relayout has to come before this, as the bars take their ranges from the canvas size. A
    // click at 0.75 of the width, on a page now 800 wide at left 8 in a viewport 500 wide, scrolls
    // to 8 + 600 - 250 = 358. Values outside the range are clamped by the bar.
    m_scroll->horizontalScrollBar()->setValue(int(now.left() + fx * now.width() - m_scroll->viewport()->width() / 2));
    m_scroll->verticalScrollBar()->setValue(int(now.top() + fy * now.height() - m_scroll->viewport()->height() / 2));
}

void CVeskPreviewView::OnSides()
{
    CVeskDoc *doc = m_view.GetDocument();
    if (!doc)
        return;
    bool front = Button(kFront)->isChecked(), back = Button(kBack)->isChecked();
    if (Button(kBoth)->isChecked())
        front = back = true;
    pages.SetSides(front, back, SheetCount());
    // Back alone also stores 0; which side is drawn comes from pages, in PaintPage.
    doc->PrintSides = pages.Both() ? 2 : 0;
    if (!front && !back)
        Button(kFront)->setChecked(true);
    // Page, count and sheet may all have changed, so the view, the page bar and the buttons are
    // brought up to date together.
    FollowPage();
}

void CVeskPreviewView::OnImages()
{
    printerImage = Button(kPrinterImage)->isChecked();
    plotterImage = Button(kPlotterImage)->isChecked();
    // The images do not affect the page's size, so a repaint is enough.
    m_canvas->update();
}

QRect CVeskPreviewView::PageRect() const
{
    CVeskDoc *doc = m_view.GetDocument();
    const double W = doc ? doc->Sheet.width : 2100, H = doc ? doc->Sheet.height : 2970;
    const int dpi = std::max(1, m_canvas->logicalDpiX());
    // The sheet is measured in tenths of a millimetre, 254 to the inch: 2100 x 2970 at 96 dpi
    // gives 793 x 1122 pixels at full size.
    const int pw = std::max(1, int(W * dpi / 254)), ph = std::max(1, int(H * dpi / 254));
    const QSize area = m_scroll->viewport()->size();
    int n, d, rn, rd;
    // For that page in a viewport of 900 x 700, the margins leave 884 x 684 and the height
    // decides: 684 : 1122, a page of 483 x 684. Zoom state 1 then gives 903 : 1122, or 638 x 903.
    PreviewPages::FitRatio(pw, ph, area.width() - 2 * kMargin, area.height() - 2 * kMargin, n, d);
    PreviewPages::ZoomRatio(zoom, n, d, rn, rd);
    const int w = int(int64_t(pw) * rn / std::max(1, rd)), h = int(int64_t(ph) * rn / std::max(1, rd));
    QRect r(kMargin, kMargin, w, h);
    // Only the whole page is centred; zoomed in, it stays at the top left margin and the scroll
    // bars move it.
    if (zoom == 0)
        r.moveCenter(QPoint(std::max(area.width(), w + 2 * kMargin) / 2, std::max(area.height(), h + 2 * kMargin) / 2));
    return r;
}

void CVeskPreviewView::Relayout()
{
    const QRect page = PageRect();
    const QSize area = m_scroll->viewport()->size();
    // The whole page fits the window: no scroll bars.
    if (zoom == 0)
        m_canvas->resize(area);
    else
        m_canvas->resize(std::max(area.width(), page.right() + kMargin), std::max(area.height(), page.bottom() + kMargin));
    UpdateButtons();
    m_canvas->update();
}

void CVeskPreviewView::PaintPage(QPainter &p)
{
    p.fillRect(p.viewport(), palette().color(QPalette::Dark));
    CVeskDoc *doc = m_view.GetDocument();
    if (!doc)
        return;
    const QRect page = PageRect();
    // The paper with its shadow.
    p.setPen(QPen(QColor(128, 128, 128), 3));
    p.drawLine(page.right() + 2, page.top() + 3, page.right() + 2, page.bottom() + 2);
    p.drawLine(page.left() + 3, page.bottom() + 2, page.right() + 2, page.bottom() + 2);
    p.fillRect(page, Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so
    // it is reduced to keep the outline on the paper.
    p.drawRect(page.adjusted(0, 0, -1, -1));
    const int side = pages.SideOfPage(pages.current);
    const int sheet = pages.SheetOfPage(pages.current);
    p.save();
    p.setClipRect(page);
    {
        // This scope ends the device context before the painter's state, with its clip, is
        // restored.
        DeviceDc dc(&p);
        // The page is reduced: text in grey levels, as on the design view,
        // or strokes thinner than a pixel vanish ("Hello" reads "ello").
        dc.SetSmoothText(true);
        const int W = int(doc->Sheet.width), H = int(doc->Sheet.height);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(std::max(1, W), std::max(1, H));
        dc.SetViewportExt(page.width(), page.height());
        // The origin lies at the middle of the page, so the sheet runs from -W / 2 to W / 2 across
        // and -H / 2 to H / 2 down, in tenths of a millimetre.
        dc.SetViewportOrg(page.left() + page.width() / 2, page.top() + page.height() / 2);
        dc.SetWindowOrg(0, 0);
        // What the printer cannot reach stays white.
        const PrintableArea area = ViewServices::Get().GetPrintableArea();
        // With W = 2100, an offset of 50 and a width of 2000, the clip runs from -1000 to 1000.
        // Without a valid area the whole page is drawn.
        if (area.valid)
            dc.IntersectClipRect(int(-W / 2 + area.offsetX), int(-H / 2 + area.offsetY),
                                 int(-W / 2 + area.offsetX + area.width), int(-H / 2 + area.offsetY + area.height));
        // The clip is set before this shift, so the print offset moves the drawing and not the
        // printable area: an offset of 10 moves it 1 mm to the right.
        dc.OffsetWindowOrg(-doc->PrintOffsetX, -doc->PrintOffsetY);
        if (printerImage)
            m_view.DrawPreviewSide(dc, side, sheet, false);
        // Drawn second, so that the plotter's image lies over the printer's.
        if (plotterImage)
            m_view.DrawPreviewSide(dc, side, sheet, true);
    }
    p.restore();
}

QWidget *CVeskPreviewView::Canvas() const
{
    return m_canvas;
}
