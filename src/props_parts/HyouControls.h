#pragma once
// The groups the table page and the table's cell and rule dialogs share:
// a line group (kind, width in points, colour) and the cell fill (a
// three-state check and a colour). Values that differ among the edited cells
// arrive as the table's mixed markers and, left alone, go back as them.

#include "foundation/AttributeRecords.h"
#include "textparts/table/LbHyouParts.h"

#include <QString>

#include <functional>

class CColorButton;
class CPaletteDialog;
class CPenStyleComboBox;
class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLayout;
class QLabel;
class QLineEdit;
class QWidget;
class SpinButton;
struct PaletteColors;
namespace ui {
class Dialog;
}

namespace hyou {

constexpr int kMaxWidth = 50;

// Rows 2, columns 2, solid black lines of width 0, no fill.
HYOUHEADER DefaultRecord();

// One line group. Ids: kind combo, width label, width edit, up-down, unit,
// colour label, colour button.
struct LineGroup {
    QGroupBox *box = nullptr;
    CPenStyleComboBox *kind = nullptr;
    QLabel *widthLabel = nullptr;
    QLineEdit *width = nullptr;
    SpinButton *spin = nullptr;
    QLabel *unit = nullptr;
    QLabel *colorLabel = nullptr;
    CColorButton *color = nullptr;

    struct Ids {
        unsigned kind, widthLabel, width, spin, unit, colorLabel, color;
    };
    static constexpr Ids kFrame{1667, 1888, 1663, 1666, 1895, 1901, 1016};
    static constexpr Ids kRule{1664, 1892, 1659, 1873, 1898, 1904, 1015};

    void Build(QWidget *parent, const QString &title, const Ids &ids);
    // Kind (no selection when mixed), width text (empty when mixed), colour
    // (kept off the button when mixed, unless `colourAlways`).
    void Load(const PENPARAM &pen, bool colourAlways = false);
    // The kind index: -1 for no selection.
    int KindIndex() const;
    // The width as typed: -1 for an empty text (leave unchanged).
    int TypedWidth() const;
    // Whether the typed width may be stored: not below 0, and not above 50
    // for a line that is drawn (a kind other than none, or mixed).
    bool WidthAcceptable() const;
    // Kind unless no selection, width unless left empty.
    void Store(PENPARAM &pen) const;
    // Width and colour controls enabled unless the kind is none.
    void UpdateStates();
};

// The cell fill: three-state check 1877, label 1882, colour 1017.
struct FillGroup {
    QGroupBox *box = nullptr;
    QCheckBox *check = nullptr;
    QLabel *colorLabel = nullptr;
    CColorButton *color = nullptr;
    // 0 off, 1 on, 2 mixed: the state before the next click.
    int state = 0;

    void Build(QWidget *parent);
    void Load(const FILLPARAM &fill);
    // A click makes the state the negation of the one before it: mixed and
    // on become off, off becomes on.
    void Click();
    // Fill mode: 1 on, 0 off, the mixed marker when mixed.
    int32_t Mode() const;
    void UpdateStates();
};

// The cell, frame and rule groups of a settings record, as the table page
// and the cell dialog show them. Colours go into the record when picked.
struct SettingsGroups {
    FillGroup fill;
    LineGroup frame;
    LineGroup rule;
    HYOUHEADER *record = nullptr;
    std::function<int(CPaletteDialog &)> *runPalette = nullptr;

    // Adds the three groups to parent's layout and connects them.
    void Build(QWidget *parent, QLayout *layout, PaletteColors &palette, HYOUHEADER &rec,
               std::function<int(CPaletteDialog &)> &run);
    void Load();
    // Widths checked (with the message); then fill mode, kinds and widths
    // into the record.
    bool CheckAndStore(QWidget *parent);
    void UpdateStates();
};

// OK, Cancel and the help button (57670) of the cell and rule dialogs.
void AddDialogButtons(ui::Dialog &dlg, QBoxLayout *layout);

// "線の幅は0～50の範囲で指定して下さい。" unless every group's width passes.
bool CheckWidths(std::initializer_list<const LineGroup *> groups, QWidget *parent);

} // namespace hyou
