#pragma once
// "文字": the faces, styles and colours of a calendar part's three text
// groups (year and month, weekdays, days), the rule or frame colour and the
// fill inside the frame, each change drawn at once in the preview.

#include "platform/Types.h"
#include "platform/ui/PropertySheet.h"

#include <functional>

class CalendarPreview;
class CColorButton;
class CFontComboBox;
class CLbCalendarParts;
class CPaletteDialog;
class QCheckBox;
struct CALENDARFONT;
struct PaletteColors;

class CCalendarStyle : public ui::PropertyPage
{
public:
    CCalendarStyle(CLbCalendarParts &preview, PaletteColors &palette, QWidget *parent = nullptr);

    bool OnInitDialog() override;

    // The face chosen in combo `group` (0 year and month, 1 weekdays, 2 days).
    void OnFaceChanged(int group);
    void OnStyleCheck();
    // Colour buttons 1007, 1036, 1032, 1037 and 1016 through the palette.
    void OnPaletteColor(CColorButton *button);
    // Button 1015 through the standard colour dialog.
    void OnLineColor();
    void OnFillCheck();

    // Stand-ins for the pop-ups in tests: the palette's run (IDOK or
    // IDCANCEL) and the colour dialog (false when cancelled).
    std::function<int(CPaletteDialog &)> runPalette;
    std::function<bool(COLORREF &colour)> chooseColor;

    CFontComboBox *m_comboFace[3];  // 1006, 1024, 1030
    QCheckBox *m_checkStyle[3][3];  // per group: bold, underline, italic
    CColorButton *m_btnTitle;       // 1007
    CColorButton *m_btnWeekday;     // 1036
    CColorButton *m_btnSaturday;    // 1032
    CColorButton *m_btnHoliday;     // 1037
    CColorButton *m_btnLine;        // 1015
    CColorButton *m_btnFill;        // 1016
    QCheckBox *m_checkFill;         // 1017
    CalendarPreview *m_preview;     // 1406

private:
    CALENDARFONT &Font(int group);
    COLORREF *FieldOf(const CColorButton *button);
    void Redraw();
    bool Live() const { return !m_loading && isVisible(); }

    CLbCalendarParts &m_part;
    PaletteColors &m_palette;
    bool m_loading = false;
};
