// The object list bar: its items, the two-way selection with the design
// view, visibility by check box, and the drag that reorders the parts.
#include "app/PartsDlgBar.h"

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "codeparts/LbFrameParts.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "codeparts/LbNumberingParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "document/VeskDoc.h"
#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbGroupParts.h"
#include "parts/LbImageParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbOLEParts.h"
#include "parts/LbPage.h"
#include "parts/LbPolyParts.h"
#include "parts/LbStampParts.h"
#include "parts/LbWmfParts.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/LbDateParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/calendar/LbCalendarParts.h"
#include "textparts/table/LbHyouParts.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kListId = 1698;
constexpr int kScrollTimerPeriod = 1000;

// Icon index to icon file: each kind's picture in resources/icons.
constexpr int kIconResources[24] = {786, 778, 773, 779, 776, 777, 618, 780, 611, 774, 820, 821,
                                    783, 613, 610, 616, 614, 615, 617, 612, 824, 785, 823, 825};

QIcon KindIcon(int index)
{
    static QIcon icons[24];
    if (index < 0 || index >= 24)
        index = 0;
    if (icons[index].isNull())
        icons[index] = QIcon(QStringLiteral(":/icons/part%1.svg").arg(kIconResources[index]));
    return icons[index];
}
} // namespace

// Keeps the list's own changes from acting on the view while it lives.
class CPartsDlgBar::Quiet
{
public:
    explicit Quiet(CPartsDlgBar &bar) : m_bar(bar), m_was(bar.m_bNotify) { bar.m_bNotify = 0; }
    ~Quiet() { m_bar.m_bNotify = m_was; }
    Quiet(const Quiet &) = delete;
    Quiet &operator=(const Quiet &) = delete;

private:
    CPartsDlgBar &m_bar;
    int m_was;
};

CPartsDlgBar::CPartsDlgBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("id762"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 12, 10, 12);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("id%1").arg(kListId));
    m_list->setViewMode(QListView::ListMode);
    m_list->setIconSize(QSize(16, 16));
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setDragEnabled(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setMinimumWidth(120);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) { OnItemChanged(item); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { OnDoubleClick(item); });
    connect(m_list, &QListWidget::customContextMenuRequested, this, [this](const QPoint &at) { OnContextMenu(at); });
    m_list->viewport()->installEventFilter(this);
}

CPartsDlgBar::~CPartsDlgBar()
{
    if (m_nScrollTimer)
        killTimer(m_nScrollTimer);
    m_list->viewport()->removeEventFilter(this);
}

void CPartsDlgBar::GetKindNameAndIcon(CLbParts *part, QString &name, int &icon)
{
    auto is = [part](auto *kind) { return dynamic_cast<std::remove_pointer_t<decltype(kind)> *>(part) != nullptr; };
    auto set = [&](const char *text, int index) {
        name = QString::fromUtf8(text);
        icon = index;
    };
    if (is((CLbLineParts *)nullptr))
        return set("直線", 1);
    if (auto *fig = dynamic_cast<CLbFigParts *>(part)) {
        switch (fig->GetKind()) {
        case 0:
        case 1:
            return set("四角形", 2);
        case 2:
            return set("多角形", 3);
        case 3:
            return set("円形", 4);
        case 4:
        case 5:
        case 6:
            return set("扇形", 5);
        default:
            return set("", 0);
        }
    }
    if (auto *poly = dynamic_cast<CLbPolyParts *>(part)) {
        if (poly->GetLibraryShape())
            return set("図形部品", 23);
        return poly->IsFreehand() ? set("自由曲線", 7) : set("連続直線", 6);
    }
    if (auto *bezier = dynamic_cast<CLbBezierParts *>(part))
        return bezier->GetLibraryShape() ? set("図形部品", 23) : set("ﾍﾞｼﾞｪ曲線", 8);
    if (is((CLbImageParts *)nullptr))
        return set("ｲﾒｰｼﾞ", 10);
    if (is((CLbWmfParts *)nullptr))
        return set("ﾒﾀﾌｧｲﾙ", 10);
    if (is((CLbCalendarParts *)nullptr))
        return set("ｶﾚﾝﾀﾞｰ", 11);
    if (is((CLbDateParts *)nullptr))
        return set("日付", 9);
    if (is((CLbTextParts *)nullptr))
        return set("文字", 9);
    if (is((CLbGroupParts *)nullptr))
        return set("ｸﾞﾙｰﾌﾟ", 12);
    if (is((CLbArtTextParts *)nullptr))
        return set("ｱｰﾄﾃｷｽﾄ", 13);
    if (is((CLbStampParts *)nullptr))
        return set("印鑑", 14);
    if (is((CLbFrameParts *)nullptr))
        return set("流し込み", 15);
    if (is((CLbNumberingParts *)nullptr))
        return set("ﾅﾝﾊﾞﾘﾝｸﾞ", 16);
    if (is((CLbBarcodeParts *)nullptr))
        return set("ﾊﾞｰｺｰﾄﾞ", 17);
    if (is((CLbCustomerBarParts *)nullptr))
        return set("ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ", 18);
    if (is((CLbOLEParts *)nullptr))
        return set("ｵﾌﾞｼﾞｪｸﾄ", 21);
    if (is((CLbHyouParts *)nullptr))
        return set("表罫線", 22);
    if (is((CLbQRcodeParts *)nullptr))
        return set("QRｺｰﾄﾞ", 19);
    if (is((CLbFrameQRcodeParts *)nullptr))
        return set("流し込みQRｺｰﾄﾞ枠", 20);
    set("???", 0);
}

void CPartsDlgBar::AddItem(int index, CLbParts *part)
{
    QString name;
    int icon = 0;
    if (part)
        GetKindNameAndIcon(part, name, icon);
    auto *item = new QListWidgetItem(KindIcon(icon), name);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(part && part->IsVisible() ? Qt::Checked : Qt::Unchecked);
    m_list->insertItem(index, item);
}

int CPartsDlgBar::IndexOf(CLbParts *part) const
{
    auto it = std::find(m_parts.begin(), m_parts.end(), part);
    return part && it != m_parts.end() ? int(it - m_parts.begin()) : -1;
}

void CPartsDlgBar::NotifyChanged()
{
    if (onChanged)
        onChanged();
}

void CPartsDlgBar::Rebuild(CLbPage *page)
{
    {
        Quiet quiet(*this);
        m_parts.clear();
        m_list->clear();
        if (page) {
            for (CLbParts *p : page->GetParts()) {
                m_parts.push_back(p);
                AddItem(m_list->count(), p);
                if (page->IsSelected(p))
                    m_list->item(m_list->count() - 1)->setSelected(true);
            }
        }
    }
    NotifyChanged();
}

void CPartsDlgBar::InsertPart(CLbParts *part)
{
    if (!part || IndexOf(part) >= 0)
        return;
    m_parts.insert(m_parts.begin(), part);
    RefillItems();
}

int CPartsDlgBar::RemovePart(CLbParts *part, bool purge)
{
    const int index = IndexOf(part);
    if (index >= 0)
        m_parts[size_t(index)] = nullptr;
    if (purge) {
        Quiet quiet(*this);
        for (int i = int(m_parts.size()) - 1; i >= 0; --i)
            if (!m_parts[size_t(i)]) {
                m_parts.erase(m_parts.begin() + i);
                delete m_list->takeItem(i);
            }
    }
    return int(m_parts.size());
}

void CPartsDlgBar::RemoveAll()
{
    std::fill(m_parts.begin(), m_parts.end(), nullptr);
    RemovePart(nullptr, true);
}

void CPartsDlgBar::ReplacePart(CLbParts *oldPart, CLbParts *newPart)
{
    const int index = IndexOf(oldPart);
    if (index >= 0)
        m_parts[size_t(index)] = newPart;
}

void CPartsDlgBar::MoveEntry(CLbParts *part, int to)
{
    const int from = IndexOf(part);
    if (from < 0 || to < 0 || to >= int(m_parts.size()) || from == to)
        return;
    m_parts.erase(m_parts.begin() + from);
    m_parts.insert(m_parts.begin() + to, part);
    RefillItems();
    Quiet quiet(*this);
    m_list->item(to)->setSelected(true);
}

void CPartsDlgBar::MoveToFront(CLbParts *part)
{
    MoveEntry(part, 0);
}

void CPartsDlgBar::MoveForward(CLbParts *part)
{
    MoveEntry(part, IndexOf(part) - 1);
}

void CPartsDlgBar::MoveBackward(CLbParts *part)
{
    const int index = IndexOf(part);
    MoveEntry(part, index < 0 ? -1 : index + 1);
}

void CPartsDlgBar::MoveToBack(CLbParts *part)
{
    MoveEntry(part, int(m_parts.size()) - 1);
}

void CPartsDlgBar::SyncSelection(CLbPage *page)
{
    if (!page)
        return;
    Quiet quiet(*this);
    QListWidgetItem *first = nullptr;
    for (int i = 0; i < m_list->count() && i < int(m_parts.size()); ++i) {
        const bool selected = m_parts[size_t(i)] && page->IsSelected(m_parts[size_t(i)]);
        QListWidgetItem *item = m_list->item(i);
        if (item->isSelected() != selected)
            item->setSelected(selected);
        if (selected && !first)
            first = item;
    }
    if (first)
        m_list->scrollToItem(first, QAbstractItemView::EnsureVisible);
}

void CPartsDlgBar::RefillItems()
{
    Quiet quiet(*this);
    m_list->clear();
    for (size_t i = 0; i < m_parts.size(); ++i)
        AddItem(int(i), m_parts[i]);
}

void CPartsDlgBar::RefillItemsInPlace()
{
    Quiet quiet(*this);
    for (size_t i = 0; i < m_parts.size() && int(i) < m_list->count(); ++i) {
        delete m_list->takeItem(int(i));
        AddItem(int(i), m_parts[i]);
    }
}

bool CPartsDlgBar::Refresh()
{
    CVeskView *view = activeView ? activeView() : nullptr;
    CLbPage *page = view && !view->SheetView ? view->CurPage : nullptr;
    if (!page) {
        if (m_parts.empty())
            return false;
        RemoveAll();
        NotifyChanged();
        return true;
    }
    const auto &parts = page->GetParts();
    bool same = parts.size() == m_parts.size() && m_list->count() == int(m_parts.size()) &&
                std::equal(parts.begin(), parts.end(), m_parts.begin());
    for (int i = 0; same && i < m_list->count(); ++i)
        same = (m_list->item(i)->checkState() == Qt::Checked) == m_parts[size_t(i)]->IsVisible();
    if (same)
        return false;
    Rebuild(page);
    return true;
}

// --- what the list does to the view ---

CLbParts *CPartsDlgBar::LivePart(int index) const
{
    if (index < 0 || index >= int(m_parts.size()) || !m_parts[size_t(index)])
        return nullptr;
    // An entry the label no longer holds (the list not yet listed afresh
    // after an undo or a label switch) is not acted on.
    CVeskView *view = activeView ? activeView() : nullptr;
    if (!view || !view->CurPage)
        return nullptr;
    const auto &parts = view->CurPage->GetParts();
    CLbParts *part = m_parts[size_t(index)];
    return std::find(parts.begin(), parts.end(), part) != parts.end() ? part : nullptr;
}

bool CPartsDlgBar::EndTyping(bool relist)
{
    CVeskView *view = activeView ? activeView() : nullptr;
    if (!view || !view->CurPage || !view->CurPage->m_pInPlaceEditPart)
        return false;
    // The user is choosing in the list: the text joins no selection.
    view->EndTextEditing(false);
    auto list = [this] {
        CVeskView *shown = activeView ? activeView() : nullptr;
        if (!Refresh() && shown && shown->CurPage)
            SyncSelection(shown->CurPage);
        NotifyChanged();
    };
    if (relist)
        list();
    else
        QMetaObject::invokeMethod(this, list, Qt::QueuedConnection);
    return true;
}

void CPartsDlgBar::SelectPartInView(CLbParts *part, bool select)
{
    CVeskView *view = activeView ? activeView() : nullptr;
    CLbPage *page = view ? view->CurPage : nullptr;
    if (!page || !part)
        return;
    ++m_nViewActions;
    const bool changed = select ? page->Select(part, 0) : page->Deselect(part);
    if (!changed)
        return;
    if (!select)
        part->Invalidate(&view->Host, 1);
    if (CVeskDoc *doc = view->GetDocument())
        doc->UpdateAllViews(nullptr, 3, nullptr);
}

void CPartsDlgBar::OnSelectionChanged()
{
    const int n = std::min(m_list->count(), int(m_parts.size()));
    std::vector<bool> now(size_t(n), false);
    for (int i = 0; i < n; ++i)
        now[size_t(i)] = m_list->item(i)->isSelected();
    if (m_bNotify) {
        // Keys in the list while a text is typed: the typing ends first.
        EndTyping(false);
        std::vector<bool> before = m_shownSelected;
        before.resize(size_t(n), false);
        for (int i = 0; i < n; ++i) {
            if (now[size_t(i)] == before[size_t(i)])
                continue;
            CLbParts *part = LivePart(i);
            if (!part)
                continue;
            if (now[size_t(i)] && !part->IsVisible()) {
                // A hidden part cannot be selected: the item lets go at once.
                Quiet quiet(*this);
                m_list->item(i)->setSelected(false);
                now[size_t(i)] = false;
                continue;
            }
            SelectPartInView(part, now[size_t(i)]);
        }
        NotifyChanged();
    }
    m_shownSelected = now;
}

void CPartsDlgBar::OnItemChanged(QListWidgetItem *item)
{
    // A check box changed while a text is typed: the typing ends first.
    if (m_bNotify)
        EndTyping(false);
    const int index = m_list->row(item);
    CLbParts *part = m_bNotify ? LivePart(index) : nullptr;
    if (!part)
        return;
    const bool visible = item->checkState() == Qt::Checked;
    if (part->IsVisible() == visible)
        return;
    CVeskView *view = activeView ? activeView() : nullptr;
    if (!view)
        return;
    ++m_nViewActions;
    part->SetVisible(visible ? 1 : 0);
    part->Invalidate(&view->Host, 1);
    // The flag is saved and keeps the part off the print: a change to keep.
    view->Host.SetModified();
    if (!visible) {
        // A hidden part leaves the selection, in the view and in the list.
        if (item->isSelected()) {
            Quiet quiet(*this);
            item->setSelected(false);
            m_shownSelected.resize(m_parts.size(), false);
            m_shownSelected[size_t(index)] = false;
        }
        SelectPartInView(part, false);
    }
    NotifyChanged();
}

void CPartsDlgBar::OnDoubleClick(QListWidgetItem *item)
{
    if (EndTyping(true))
        return;
    CVeskView *view = activeView ? activeView() : nullptr;
    CLbParts *part = LivePart(m_list->row(item));
    if (!view || !part || m_list->selectedItems().size() != 1)
        return;
    CVeskView::CommandScope running(*view);
    if (!view->CurPage->IsSelected(part))
        SelectPartInView(part, true);
    if (!view->CurPage->GetSelection().empty())
        view->ShowPartProperties(view->CurPage->GetSelection().front());
}

void CPartsDlgBar::OnContextMenu(const QPoint &at)
{
    if (EndTyping(true))
        return;
    QMenu menu(window());
    const std::pair<const char *, unsigned> items[] = {
        {"切り取り(&T)", 57635}, {"コピー(&C)", 57634}, {"削除(&D)", 32785}, {nullptr, 0}, {"プロパティ...", 32870}};
    for (const auto &[text, id] : items) {
        if (!text) {
            menu.addSeparator();
            continue;
        }
        const unsigned command = id;
        menu.addAction(QString::fromUtf8(text), this, [this, command] {
            if (runCommand)
                runCommand(command);
        });
    }
    menu.exec(m_list->viewport()->mapToGlobal(at));
}

// --- dragging an item to another place ---

int CPartsDlgBar::DropSlot(const std::vector<int> &tops, int source, int y, int sourceHeight, int grabY)
{
    const int n = int(tops.size()) - 1;
    if (n < 1 || source < 0 || source >= n)
        return -1;
    const int a = y + sourceHeight / 2 - grabY;
    auto mid = [&tops](int j) { return (tops[size_t(j)] + tops[size_t(j) + 1]) / 2; };
    int slot = n;
    if (a <= mid(0)) {
        slot = 0;
    } else if (!(mid(n - 1) < a)) {
        for (int j = 0; j + 1 < n; ++j)
            if (mid(j) <= a && a < mid(j + 1)) {
                slot = j + 1;
                break;
            }
    }
    if ((slot == 0 && source == 0) || slot == source + 1 || (slot == n && source == n - 1))
        return -1;
    if (slot == n)
        slot = n - 1;
    else if (slot > source)
        --slot;
    return slot == source ? -1 : slot;
}

void CPartsDlgBar::DropItem(int source, int y, int grabY)
{
    const int n = m_list->count();
    if (source < 0 || source >= n || n != int(m_parts.size()))
        return;
    std::vector<int> tops;
    for (int i = 0; i < n; ++i)
        tops.push_back(m_list->visualItemRect(m_list->item(i)).top());
    tops.push_back(m_list->visualItemRect(m_list->item(n - 1)).bottom() + 1);
    const int height = m_list->visualItemRect(m_list->item(source)).height();
    const int slot = DropSlot(tops, source, y, height, grabY);
    if (slot < 0)
        return;
    CLbParts *part = m_parts[size_t(source)];
    if (EndTyping(true))
        return;
    m_parts.erase(m_parts.begin() + source);
    m_parts.insert(m_parts.begin() + slot, part);
    RefillItemsInPlace();
    CVeskView *view = activeView ? activeView() : nullptr;
    if (!view || !view->CurPage)
        return;
    CVeskView::CommandScope running(*view);
    std::vector<CLbParts *> order;
    for (CLbParts *p : m_parts)
        if (p)
            order.push_back(p);
    view->ApplyListOrder(order);
    {
        Quiet quiet(*this);
        m_list->clearSelection();
        m_shownSelected.assign(m_parts.size(), false);
    }
    SelectPartInView(part, true);
}

void CPartsDlgBar::EndDrag()
{
    if (m_nScrollTimer) {
        killTimer(m_nScrollTimer);
        m_nScrollTimer = 0;
    }
    delete m_pDragImage;
    m_pDragImage = nullptr;
    m_bDragging = false;
    m_bPressed = false;
}

void CPartsDlgBar::AutoScroll(int y)
{
    if (m_nScrollTimer) {
        killTimer(m_nScrollTimer);
        m_nScrollTimer = 0;
    }
    QScrollBar *bar = m_list->verticalScrollBar();
    const int h = m_list->viewport()->height();
    int d = 0;
    if (y < 0)
        d = y;
    else if (y > h)
        d = y - h;
    if (d == 0 || m_list->count() == 0)
        return;
    // Scrolled by pixels: the overshoot at once, then one item a second
    // while the mouse rests beyond the edge.
    const int above = bar->value();
    const int below = bar->maximum() - bar->value();
    const int itemHeight = std::max(1, m_list->visualItemRect(m_list->item(0)).height());
    if (d < 0) {
        d = std::max(d, -above);
        m_nScrollRemaining = -(above + d);
    } else {
        d = std::min(d, below);
        m_nScrollRemaining = below - d;
    }
    m_nScrollStep = m_nScrollRemaining > 0 ? itemHeight : -itemHeight;
    bar->setValue(bar->value() + d);
    if (m_nScrollRemaining != 0)
        m_nScrollTimer = startTimer(kScrollTimerPeriod);
}

void CPartsDlgBar::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_nScrollTimer || !m_nScrollTimer) {
        QWidget::timerEvent(event);
        return;
    }
    QScrollBar *bar = m_list->verticalScrollBar();
    if (std::abs(m_nScrollStep) < std::abs(m_nScrollRemaining)) {
        m_nScrollRemaining -= m_nScrollStep;
        bar->setValue(bar->value() + m_nScrollStep);
    } else {
        killTimer(m_nScrollTimer);
        m_nScrollTimer = 0;
        bar->setValue(bar->value() + m_nScrollRemaining);
        m_nScrollRemaining = 0;
    }
}

bool CPartsDlgBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_list->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (m_bDragging && e->button() == Qt::RightButton) {
            EndDrag();
            return true;
        }
        m_bPressEndedTyping = false;
        if (CVeskView *view = activeView ? activeView() : nullptr;
            view && view->CurPage && view->CurPage->m_pInPlaceEditPart) {
            // A press while a text is typed ends the typing first, as a
            // press in the view does, and then chooses in the list.
            CLbParts *typed = view->CurPage->m_pInPlaceEditPart;
            const int row = m_list->row(m_list->itemAt(e->position().toPoint()));
            CLbParts *pressed = row >= 0 && row < int(m_parts.size()) ? m_parts[size_t(row)] : nullptr;
            EndTyping(false);
            const auto &parts = view->CurPage->GetParts();
            if (std::find(parts.begin(), parts.end(), typed) == parts.end()) {
                // The text was empty and went: its item leaves the list
                // once the list is listed afresh, and the items below it
                // move up. A press on its item chose nothing, and a double
                // click after any such press might land on another item.
                m_bPressEndedTyping = true;
                if (!pressed || pressed == typed) {
                    Refresh();
                    NotifyChanged();
                    return true;
                }
            }
        }
        if (e->button() == Qt::LeftButton) {
            m_bPressed = true;
            m_pressPoint = e->position().toPoint();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        const QPoint at = e->position().toPoint();
        if (!m_bDragging && m_bPressed && (e->buttons() & Qt::LeftButton) &&
            (at - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            QListWidgetItem *item = m_list->itemAt(m_pressPoint);
            const QRect rect = item ? m_list->visualItemRect(item) : QRect();
            // One item at a time, and only when the press was on it.
            if (!item || m_list->selectedItems().size() > 1 || !rect.contains(m_pressPoint)) {
                m_bPressed = false;
                break;
            }
            m_bDragging = true;
            m_nDragSource = m_list->row(item);
            m_nGrabY = m_pressPoint.y() - rect.top();
            auto *image = new QLabel(m_list->viewport());
            image->setPixmap(m_list->viewport()->grab(rect));
            image->setWindowOpacity(0.6);
            image->setFrameShape(QFrame::Box);
            image->resize(rect.size());
            image->show();
            m_pDragImage = image;
        }
        if (m_bDragging) {
            if (m_pDragImage)
                m_pDragImage->move(0, at.y() - m_nGrabY);
            AutoScroll(at.y());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (m_bPressEndedTyping)
            return true;
        break;
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (m_bDragging && e->button() == Qt::LeftButton) {
            const int source = m_nDragSource;
            const int y = e->position().toPoint().y();
            EndDrag();
            DropItem(source, y, m_nGrabY);
            return true;
        }
        m_bPressed = false;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
