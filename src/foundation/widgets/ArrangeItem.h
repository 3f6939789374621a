#pragma once
// Keeps child controls anchored to the edges of a resizable window: each
// control recorded with its anchoring flags keeps its distance to the left,
// right, top or bottom edge (both of a pair: it stretches) as the window's
// size changes from the size it had when the first control was recorded.

#include <QRect>

#include <memory>
#include <vector>

class QWidget;

constexpr int ARRANGE_LEFT = 0x1;
constexpr int ARRANGE_RIGHT = 0x2;
constexpr int ARRANGE_TOP = 0x4;
constexpr int ARRANGE_BOTTOM = 0x8;

class CArrangeItem
{
public:
    struct Entry {
        QWidget *control = nullptr;
        int flags = 0;
        QRect rect; // in the parent's coordinates when recorded
    };

    // Records control with flags and its place in its parent; nothing when
    // flags are 0. The first record also keeps the parent's size.
    void AddItem(QWidget *control, int flags);
    // Moves every recorded control for the parent's present size; nothing
    // before a size was recorded or while the window is minimised.
    void Arrange(QWidget *parent);
    Entry *FindItem(const QWidget *control);

    int RecordedWidth() const { return m_width; }
    int RecordedHeight() const { return m_height; }

private:
    std::vector<std::unique_ptr<Entry>> m_entries;
    int m_width = 0;
    int m_height = 0;
};

// Repaints the part of dialog under its preview frame (control 1406).
void RedrawPreviewFrame(QWidget *dialog);
