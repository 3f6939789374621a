#pragma once
// "オブジェクトリスト": the docking bar that lists the parts of the active
// design view's current label, front-most first, each with the icon and the
// name of its kind and a check box for its visibility. Selecting items
// selects the parts, clearing a check hides its part, a double click opens
// the part's properties, a right click offers cut, copy, delete and the
// properties, and dragging an item changes the part's place in the stacking
// order (one undo step). While the bar changes its own items it does not
// act on the view, so the view's selection and the list's never chase each
// other.

#include <QWidget>

#include <functional>
#include <vector>

class CLbPage;
class CLbParts;
class CVeskView;
class QListWidget;
class QListWidgetItem;
class QMenu;

class CPartsDlgBar : public QWidget
{
public:
    explicit CPartsDlgBar(QWidget *parent = nullptr);
    ~CPartsDlgBar() override;

    // The design view the bar belongs to (the main frame's active one).
    std::function<CVeskView *()> activeView;
    // Called after the list changed (the format bars follow the selection).
    std::function<void()> onChanged;
    // Runs a command of the right-click menu through the main frame.
    std::function<void(unsigned id)> runCommand;

    // The kind's name and icon index of a part.
    static void GetKindNameAndIcon(CLbParts *part, QString &name, int &icon);

    void Rebuild(CLbPage *page);
    void InsertPart(CLbParts *part);
    // Marks the part's entry empty; with purge every empty entry goes.
    // Answers the number of entries left.
    int RemovePart(CLbParts *part, bool purge);
    void RemoveAll();
    void ReplacePart(CLbParts *oldPart, CLbParts *newPart);
    void MoveToFront(CLbParts *part);
    void MoveForward(CLbParts *part);
    void MoveBackward(CLbParts *part);
    void MoveToBack(CLbParts *part);
    void SyncSelection(CLbPage *page);
    void RefillItems();
    void RefillItemsInPlace();
    // Lists the active view's current label afresh when the list no longer
    // shows its parts as they are (order, visibility), or empties it without
    // a view; true when it rebuilt.
    bool Refresh();

    // The drop of item source released with the dragged item's top-left at
    // y (list coordinates, the grab offset inside the item given).
    void DropItem(int source, int y, int grabY);
    // The slot a drop at y lands in, from the items' tops (n + 1 entries,
    // the last the bottom of the last item), the source item's height and
    // the grab offset; -1 when nothing moves.
    static int DropSlot(const std::vector<int> &tops, int source, int y, int sourceHeight, int grabY);

    // The parts listed, front-most first (null for an entry removed but not
    // yet purged).
    const std::vector<CLbParts *> &Parts() const { return m_parts; }
    QListWidget *List() const { return m_list; }
    // How often the list acted on the view (selection, visibility).
    int ViewActions() const { return m_nViewActions; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Quiet;
    void AddItem(int index, CLbParts *part);
    void OnSelectionChanged();
    void OnItemChanged(QListWidgetItem *item);
    void OnDoubleClick(QListWidgetItem *item);
    void OnContextMenu(const QPoint &at);
    void SelectPartInView(CLbParts *part, bool select);
    void MoveEntry(CLbParts *part, int to);
    void NotifyChanged();
    int IndexOf(CLbParts *part) const;
    // The part of entry index when the current label still holds it.
    CLbParts *LivePart(int index) const;
    void EndDrag();
    // Ends the text typed in the active view before the list acts, as a
    // press in the view does, without selecting the text; true when a text
    // was being typed. The list shows the label as it is then at once with
    // relist, else once the list's own notification has returned (its
    // items stay where they are until then).
    bool EndTyping(bool relist);
    void AutoScroll(int y);

    QListWidget *m_list = nullptr;
    std::vector<CLbParts *> m_parts;
    // The selection the list showed last, item by item: the notifications
    // act only on what changed.
    std::vector<bool> m_shownSelected;
    int m_bNotify = 1;
    int m_nViewActions = 0;
    // A press ended the typing of an empty text, whose item goes: a double
    // click that follows does nothing (the items may have moved under it).
    bool m_bPressEndedTyping = false;
    // Dragging an item.
    bool m_bDragging = false;
    bool m_bPressed = false;
    int m_nDragSource = -1;
    int m_nGrabY = 0;
    QPoint m_pressPoint;
    QWidget *m_pDragImage = nullptr;
    int m_nScrollTimer = 0;
    int m_nScrollRemaining = 0;
    int m_nScrollStep = 0;

    void timerEvent(QTimerEvent *event) override;
};
