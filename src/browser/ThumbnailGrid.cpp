/*
 * Lays out, draws and scrolls a grid of thumbnails and turns mouse input into a selection. Changes
 * of items, widget size or thumbnail size pass through Relayout, which takes the arrangement from
 * ComputeGridLayout and brings the scroll bar into line. Painting and hit testing both read that
 * one stored layout, so their cell geometry must stay the same. m_items, m_cache and m_selection
 * are tied together by index and have to change together. A preview covers the grid without
 * disturbing its selection or scroll position.
 */
#include "browser/ThumbnailGrid.h"

#include "platform/Codepage.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <unordered_map>

// In a frame of 400 x 500 with thumbnails of 120 x 120 and 20 items, cells are 132 wide and rows
// 148 high: 3 columns, 3 rows, 7 rows of items, so the last position is 4. The sizes may be tiny;
// there is at least one column and one row.
GridLayout ComputeGridLayout(int w, int h, int thumbW, int thumbH, int n, int current)
{
    GridLayout g;
    g.cellWidth = thumbW + 12;
    g.rowPitch = thumbH + 28;
    g.columns = std::max(1, w / g.cellWidth);
    g.rows = std::max(1, (h + g.rowPitch / 2) / g.rowPitch);
    const int full = h / g.rowPitch;
    const int c = g.columns, r = g.rows;
    // m / c is the number of item rows, rounded up, less the rows drawn; it can be negative with
    // few items, hence the clamp below.
    const int m = n + c - c * r - 1;
    // Rows are rounded to the nearest, so a last row more than half visible is drawn though cut
    // off. At height 560 four rows are drawn but three fit; the extra position lets the last row
    // scroll fully into view.
    if (r != full)
        g.maximum = n < c * full ? 0 : m / c + 1;
    else
        g.maximum = n < c * r ? 0 : m / c;
    g.maximum = std::max(0, g.maximum);
    g.position = std::clamp(std::max(current, 0) / c, 0, g.maximum);
    g.scrollBarShown = c * r < n;
    return g;
}

// Width 120 allows 20 bytes, so a longer name keeps at most 17 and gets the dots. If a double-byte
// character starts at byte 16 it would end at 18, so the cut falls at 16.
std::string CutCaption(const std::string &path, int widthPx)
{
    const std::string name = FileNameOfPath(path);
    const size_t n = size_t(std::max(0, widthPx / 6));
    if (name.size() <= n)
        return name;
    const size_t keep = n >= 3 ? n - 3 : 0;
    size_t end = 0;
    // Whole characters only: a lead byte without its trail byte would turn
    // the caption's last character into garbage.
    while (end < name.size()) {
        // At least one byte per step, so the loop moves on even if no length is found.
        const size_t len = std::max<size_t>(1, codepage::charLength(name, end));
        if (end + len > keep)
            break;
        end += len;
    }
    return name.substr(0, end) + "...";
}

ThumbnailGrid::ThumbnailGrid(QWidget *parent) : QWidget(parent), m_scroll(new QScrollBar(Qt::Vertical, this))
{
    setObjectName(QStringLiteral("id1005"));
    m_scroll->setObjectName(QStringLiteral("id1003"));
    m_scroll->hide();
    setMinimumSize(160, 120);
    setFocusPolicy(Qt::StrongFocus);
    // The bar drives the position: ScrollToRow sets just the bar, and this handler stores the row
    // and repaints.
    QObject::connect(m_scroll, &QScrollBar::valueChanged, this, [this](int v) {
        m_layout.position = v;
        update();
    });
}

// Starts over at the top with nothing selected. It does not call selectionChanged, so the owner
// has to update whatever depends on the selection.
void ThumbnailGrid::SetItems(std::vector<const CAlbumObj *> items)
{
    m_items = std::move(items);
    m_cache.assign(m_items.size(), QImage());
    m_selection.clear();
    m_current = -1;
    m_layout.position = 0;
    Relayout(true);
    update();
}

void ThumbnailGrid::AppendItems(const std::vector<const CAlbumObj *> &items)
{
    if (items.empty())
        return;
    m_items.insert(m_items.end(), items.begin(), items.end());
    m_cache.resize(m_items.size());
    Relayout();
    update();
}

// Records are matched by address, not by content. With A B C D shown and B and D selected, a new
// list B D E gives the selection 0, 1. The old records must stay alive until this returns, as the
// grid points to them until then.
void ThumbnailGrid::ReplaceItems(std::vector<const CAlbumObj *> items)
{
    std::unordered_map<const CAlbumObj *, int> at;
    for (size_t i = 0; i < items.size(); ++i)
        at.emplace(items[i], int(i));
    const auto moved = [&](int old) {
        if (old < 0 || old >= ItemCount())
            return -1;
        const auto it = at.find(m_items[size_t(old)]);
        return it == at.end() ? -1 : it->second;
    };
    std::vector<int> selection;
    for (int old : m_selection)
        if (const int i = moved(old); i >= 0)
            selection.push_back(i);
    // Picks are kept in click order until here; moved ones are put in item order.
    std::sort(selection.begin(), selection.end());
    const int current = moved(m_current);
    // Indices are compared, so a pick that merely shifted because a file came before it also
    // counts as a change.
    const bool selectionDiffers = selection != m_selection || current != m_current;
    std::vector<QImage> cache(items.size());
    // moved() looks old indices up in m_items, so the images have to move before m_items is
    // replaced.
    for (size_t old = 0; old < m_items.size(); ++old)
        if (const int i = moved(int(old)); i >= 0)
            cache[size_t(i)] = std::move(m_cache[old]);
    m_items = std::move(items);
    m_cache = std::move(cache);
    m_selection = std::move(selection);
    m_current = current;
    Relayout();
    update();
    if (selectionDiffers && selectionChanged)
        selectionChanged();
}

// The cached images are dropped and made again at the next paint; the forced layout scrolls to the
// current item.
void ThumbnailGrid::SetThumbnailSize(int width, int height)
{
    m_thumbW = std::max(1, width);
    m_thumbH = std::max(1, height);
    m_cache.assign(m_items.size(), QImage());
    Relayout(true);
    update();
}

void ThumbnailGrid::SetMultiSelect(bool on)
{
    m_multi = on;
    m_current = -1;
    m_selection.clear();
    update();
    if (selectionChanged)
        selectionChanged();
}

void ThumbnailGrid::SelectAll()
{
    m_current = m_items.empty() ? -1 : 0;
    m_selection.clear();
    for (int i = 0; i < ItemCount(); ++i)
        m_selection.push_back(i);
    update();
    if (selectionChanged)
        selectionChanged();
}

void ThumbnailGrid::ClearSelection()
{
    m_current = -1;
    m_selection.clear();
    update();
    if (selectionChanged)
        selectionChanged();
}

void ThumbnailGrid::SetCurrent(int index)
{
    if (index < 0 || index >= ItemCount())
        return;
    m_current = index;
    if (!m_multi)
        m_selection = {index};
    update();
    if (selectionChanged)
        selectionChanged();
}

void ThumbnailGrid::ShowPreview(const QImage &picture)
{
    if (picture.isNull()) {
        LeavePreview();
        return;
    }
    m_preview = true;
    m_previewPicture = picture;
    m_scroll->hide();
    update();
}

void ThumbnailGrid::LeavePreview()
{
    if (!m_preview)
        return;
    m_preview = false;
    m_previewPicture = QImage();
    Relayout();
    update();
}

// The bar's width is kept free even while the bar is hidden, so the columns do not shift when it
// appears.
QRect ThumbnailGrid::Frame() const
{
    const int sw = m_scroll->sizeHint().width();
    return QRect(0, 0, std::max(1, width() - sw), height());
}

void ThumbnailGrid::Relayout(bool force)
{
    const QRect f = Frame().adjusted(1, 1, -1, -1);
    const int keep = m_layout.position;
    m_layout = ComputeGridLayout(f.width(), f.height(), m_thumbW, m_thumbH, ItemCount(), m_current);
    // A forced layout brings the current item into view; otherwise the
    // rows stay where the user scrolled them.
    if (!force || m_current < 0)
        m_layout.position = std::clamp(keep, 0, m_layout.maximum);
    const int sw = m_scroll->sizeHint().width();
    m_scroll->setGeometry(width() - sw, 0, sw, height());
    // Without the block, a shrinking range would clamp the bar's old value and its handler would
    // overwrite the position just worked out, before setValue reads it.
    const QSignalBlocker block(m_scroll);
    m_scroll->setRange(0, m_layout.maximum);
    m_scroll->setPageStep(m_layout.rows);
    m_scroll->setValue(m_layout.position);
    m_scroll->setVisible(m_layout.scrollBarShown && !m_preview);
}

void ThumbnailGrid::ScrollToRow(int row)
{
    m_scroll->setValue(std::clamp(row, 0, m_layout.maximum));
}

void ThumbnailGrid::resizeEvent(QResizeEvent *)
{
    Relayout();
}

// A null slot means not made yet; a record that gives no image is asked again at the next paint.
QImage ThumbnailGrid::CachedThumbnail(int index)
{
    QImage &slot = m_cache[size_t(index)];
    if (slot.isNull() && m_items[size_t(index)])
        slot = m_items[size_t(index)]->ThumbnailImage();
    return slot;
}

namespace {
// A picture fitted into a box, keeping its proportions, centred.
QRect FitRect(const QRect &box, int w, int h)
{
    if (w <= 0 || h <= 0)
        return {};
    // A picture of 200 x 100 in a box of 120 x 120 first gets width 240 at full height; that is
    // too wide, so it becomes 120 x 60, 30 pixels down. The products are 64-bit so that large
    // pictures do not overflow.
    int fw = int(int64_t(box.height()) * w / h), fh = box.height();
    if (box.width() < fw) {
        fw = box.width();
        fh = int(int64_t(box.width()) * h / w);
    }
    return QRect(box.left() + (box.width() - fw) / 2, box.top() + (box.height() - fh) / 2, fw, fh);
}
} // namespace

void ThumbnailGrid::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect frame = Frame().adjusted(1, 1, -1, -1);
    p.setClipRect(frame);
    if (m_preview) {
        if (m_previewPicture.isNull())
            return;
        p.fillRect(frame, QColor(192, 192, 192));
        const QRect box = frame.adjusted(2, 2, -2, -2);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(FitRect(box, m_previewPicture.width(), m_previewPicture.height()), m_previewPicture);
        return;
    }
    if (m_items.empty()) {
        p.fillRect(frame, palette().color(QPalette::Window));
        return;
    }
    p.fillRect(frame, Qt::white);
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const GridLayout &g = m_layout;
    // The scroll position counts rows, so the first item drawn is the first of that row.
    int i = g.columns * g.position;
    for (int row = 0; row < g.rows; ++row)
        for (int col = 0; col < g.columns && i < ItemCount(); ++col, ++i) {
            QRect cell(frame.left() + 4 + col * g.cellWidth, frame.top() + 4 + row * g.rowPitch, m_thumbW + 12,
                       m_thumbH + 12);
            const QRect captionBox(cell.left() + 6, cell.bottom() + 5, m_thumbW, 16);
            // Cells outside the area to repaint are skipped before CachedThumbnail, so their
            // images are not made yet.
            if (!event->region().intersects(cell.united(captionBox)))
                continue;
            if (std::find(m_selection.begin(), m_selection.end(), i) != m_selection.end()) {
                p.fillRect(cell, Qt::black);
                p.fillRect(cell.adjusted(2, 2, -2, -2), QColor(0, 255, 255));
            }
            // The inset of 6 on each side takes back the 12 added to the cell and leaves exactly
            // the thumbnail's size.
            const QRect box = cell.adjusted(6, 6, -6, -6);
            const QImage thumb = CachedThumbnail(i);
            if (!thumb.isNull())
                p.drawImage(FitRect(box, thumb.width(), thumb.height()), thumb);
            p.setPen(Qt::black);
            const std::string caption = CutCaption(m_items[size_t(i)]->m_strPath, m_thumbW);
            p.drawText(captionBox, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                       codepage::toUnicode(caption));
        }
}

int ThumbnailGrid::HitTest(QPoint pos) const
{
    const QRect frame = Frame().adjusted(1, 1, -1, -1);
    if (!frame.contains(pos))
        return -1;
    const int x = pos.x() - (frame.left() + 4), y = pos.y() - (frame.top() + 4);
    // Division rounds toward zero, so without this test a point just left of or above the first
    // cell would count as column or row 0.
    if (x < 0 || y < 0)
        return -1;
    const int col = x / m_layout.cellWidth, row = y / m_layout.rowPitch;
    if (col >= m_layout.columns || row >= m_layout.rows)
        return -1;
    const int i = m_layout.columns * m_layout.position + row * m_layout.columns + col;
    if (i >= ItemCount())
        return -1;
    // A row is 16 pixels higher than its cell; a point in that strip, where the caption is, hits
    // nothing.
    const QRect cell(col * m_layout.cellWidth, row * m_layout.rowPitch, m_thumbW + 12, m_thumbH + 12);
    return cell.contains(x, y) ? i : -1;
}

void ThumbnailGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_preview) {
        // Any press leaves the preview for the grid.
        LeavePreview();
        if (selectionChanged)
            selectionChanged();
        return;
    }
    // The right button moves the current item but leaves the selection alone, and asks for a
    // preview even when it hits no item.
    if (event->button() == Qt::RightButton) {
        const int hit = HitTest(pos);
        if (hit >= 0) {
            m_current = hit;
            update();
        }
        if (previewRequested)
            previewRequested();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const int hit = HitTest(pos);
    if (hit < 0)
        return;
    m_current = hit;
    if (m_multi) {
        // A click toggles the item. Taking 5 out of the picks 2, 5, 7 makes 7 current, the latest
        // one left; taking out the last pick leaves no current item.
        auto it = std::find(m_selection.begin(), m_selection.end(), hit);
        if (it != m_selection.end()) {
            m_selection.erase(it);
            m_current = m_selection.empty() ? -1 : m_selection.back();
        } else {
            m_selection.push_back(hit);
        }
    } else {
        m_selection = {hit};
    }
    update();
    if (selectionChanged)
        selectionChanged();
}

void ThumbnailGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_preview) {
        LeavePreview();
        if (selectionChanged)
            selectionChanged();
        return;
    }
    // Acceptance concerns one item, so a double click does nothing here in multiple selection.
    if (m_multi || event->button() != Qt::LeftButton)
        return;
    const int hit = HitTest(event->position().toPoint());
    if (hit < 0)
        return;
    SetCurrent(hit);
    if (accepted)
        accepted();
}

void ThumbnailGrid::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    // One row per event whatever the size of the turn; ScrollToRow keeps the result in range.
    ScrollToRow(m_layout.position + (delta < 0 ? 1 : -1));
}
