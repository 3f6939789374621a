#pragma once
// "郵便番号" of a merge frame bound to a postcode column: where the seven
// postcode boxes stand (widths, pitches, the gap between the three thick and
// the four thin boxes, the height, all in 0.1 mm) and their colour, with a
// picture of the boxes. Only a postcode column can change them.

#include "platform/Types.h"
#include "platform/ui/PropertySheet.h"

#include <array>

class CColorButton;
class PictureFrame;
class QLineEdit;
class QPainter;
class QPushButton;
class SpinButton;
struct PaletteColors;

class CFrameZip : public ui::PropertyPage
{
public:
    // Thick width, thick pitch, gap, thin width, thin pitch, height.
    static constexpr int kValues = 6;
    struct Range {
        unsigned edit, spin;
        int lo, hi, standard;
        const char *message;
    };
    static const Range kRanges[kValues];
    static constexpr COLORREF kStandardColor = 0x2040F0;

    explicit CFrameZip(QWidget *parent = nullptr);

    std::array<int, kValues> m_values{60, 70, 15, 60, 68, 85};
    COLORREF m_color = kStandardColor;
    // The column's role; 4 is a postcode.
    int m_nRole = 0;
    PaletteColors *m_pPalette = nullptr;

    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnStandard();
    void OnColor();

    std::array<QLineEdit *, kValues> m_edit;
    std::array<SpinButton *, kValues> m_spin;
    QPushButton *m_buttonStandard;
    CColorButton *m_buttonColor;
    PictureFrame *m_preview;

private:
    void Paint(QPainter &painter, const QRect &rect);
    void Load();
};
