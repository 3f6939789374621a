#pragma once
// What the grid and the guide line settings share: a form of captioned
// controls with a colour button that opens the palette pop-up, and the OK
// and Cancel buttons beside it.

#include "platform/Types.h"
#include "sheets/dialogs/DialogSupport.h"

class CColorButton;
class QGridLayout;
struct PaletteColors;

class CColorSettingsDialog : public SheetDialog
{
public:
    CColorSettingsDialog(PaletteColors &palette, const QString &title, QWidget *parent);

    COLORREF m_color = 0;
    CColorButton *m_colorButton = nullptr;

    // The palette pop-up under the colour button; its choice is the colour.
    void OnColor();

protected:
    // A row of the form: the caption (its access key goes to control) and
    // the control; answers the row's number.
    int AddRow(const QString &caption, QWidget *control, int span = 1);
    // The colour button's row, with its number.
    void AddColorRow(const QString &caption, int id);
    QGridLayout *m_form = nullptr;
    int m_nRows = 0;

private:
    PaletteColors &m_palette;
};
