#pragma once
// The arithmetic of the arrange commands, apart from parts and windows: the
// stacking-order moves over a list that runs from the front-most entry to
// the back-most, the offsets that space boxes equally, and the offset that
// puts an edge or a centre of a box on a point.

#include <algorithm>
#include <functional>
#include <iterator>
#include <list>
#include <vector>

namespace arrange {

enum StackMove { ToFront = 0, Forward = 1, Backward = 2, ToBack = 3 };

// Moves the chosen entries of order (head first, the front-most) as the
// stacking commands do; moved receives, in the order of the moves, each
// entry that changed its place. The chosen entries are visited in page
// order from the back-most for the moves to the front and one step back,
// from the front-most for the others, so that neighbours move together.
template <typename T>
void MoveInStack(std::list<T> &order, const std::function<bool(const T &)> &chosen, StackMove how,
                 std::vector<T> *moved = nullptr)
{
    std::vector<T> backToFront;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (chosen(*it))
            backToFront.push_back(*it);
    std::vector<T> visit = backToFront;
    if (how == Forward || how == ToBack)
        std::reverse(visit.begin(), visit.end());
    for (const T &item : visit) {
        auto it = std::find(order.begin(), order.end(), item);
        switch (how) {
        case ToFront:
            if (it == order.begin())
                continue;
            order.splice(order.begin(), order, it);
            break;
        case Forward:
            if (it == order.begin())
                continue;
            std::iter_swap(it, std::prev(it));
            break;
        case Backward:
            if (std::next(it) == order.end())
                continue;
            std::iter_swap(it, std::next(it));
            break;
        case ToBack:
            if (std::next(it) == order.end())
                continue;
            order.splice(order.end(), order, it);
            break;
        }
        if (moved)
            moved->push_back(item);
    }
}

// One box along one axis.
struct Span {
    double lo = 0, hi = 0;
};

// The offsets (one per span, in the order given) that line the spans up
// from the lowest edge of them all to the highest with equal gaps, in the
// order of their centres (equal centres keep the given order). The gaps are
// negative when the spans together are longer than the room they take. Fewer
// than three spans are left where they are.
inline std::vector<double> EqualSpacingOffsets(const std::vector<Span> &spans)
{
    const size_t n = spans.size();
    std::vector<double> offsets(n, 0.0);
    if (n < 3)
        return offsets;
    double lo = spans[0].lo, hi = spans[0].hi, total = 0;
    std::vector<size_t> sorted;
    for (size_t i = 0; i < n; ++i) {
        lo = std::min(lo, spans[i].lo);
        hi = std::max(hi, spans[i].hi);
        total += spans[i].hi - spans[i].lo;
        const double centre = (spans[i].lo + spans[i].hi) / 2;
        auto at = std::find_if(sorted.begin(), sorted.end(), [&](size_t j) {
            return (spans[j].lo + spans[j].hi) / 2 > centre;
        });
        sorted.insert(at, i);
    }
    const double gap = hi - lo - total;
    double x = lo, used = 0;
    int k = 1;
    for (size_t i : sorted) {
        offsets[i] = x - spans[i].lo;
        used += spans[i].hi - spans[i].lo;
        x = k * gap / double(n - 1) + used + lo;
        ++k;
    }
    return offsets;
}

// The offset that puts a box's low edge (mode 0), centre (1) or high edge
// (2) on target; 0 for any other mode (that axis is left alone).
inline double AlignOffset(int mode, double lo, double hi, double target)
{
    switch (mode) {
    case 0:
        return target - lo;
    case 1:
        return target - (lo + hi) / 2;
    case 2:
        return target - hi;
    default:
        return 0;
    }
}

} // namespace arrange
