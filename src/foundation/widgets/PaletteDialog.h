#pragma once
// The colour pop-up of every colour button: a borderless window with the
// palette's 12 x 12 cells, opened right under the button (above it when it
// would leave the bottom of the screen). A left click on a cell ends it with
// IDOK and that colour; any other left click, on the read-outs or outside the
// window, and any right-button release end it with IDCANCEL. The small
// button at the bottom right opens the palette editor; cancelling the editor
// puts the palette back as it was. While the editor runs the pop-up stays in
// view but takes no press; after it the user picks a colour as before.

#include "foundation/widgets/PaletteColors.h"
#include "platform/ui/Dialog.h"

#include <QRect>

#include <functional>

class QLineEdit;
class QPushButton;

class CPaletteDialog : public ui::Dialog
{
public:
    // anchor: the button that opened the pop-up (its screen rectangle
    // becomes the anchor); null leaves the anchor empty.
    CPaletteDialog(PaletteColors &palette, QWidget *anchor = nullptr);

    QRect m_rcAnchor;      // screen rectangle of the button
    COLORREF m_color = 0;  // the current colour; the chosen one after IDOK
    int m_cxCell = 16;
    int m_cyCell = 16;
    int m_nBorder = 4;
    // Where the editor's file dialogs start; empty: the palette's folder.
    QString m_strUserData;

    bool OnInitDialog() override;
    // The modal run, IDOK or IDCANCEL. The palette editor runs between two
    // runs of the pop-up: while a pop-up is open every press of the
    // application goes to it, the editor's too.
    int DoModal();

    // The pop-up's place for an anchor on a screen of that height: under
    // the anchor, or above it when it would reach past the bottom. The
    // horizontal place is never corrected.
    static QPoint PlaceUnder(const QRect &anchor, QSize size, int screenHeight);

    QRect GridRect() const { return m_rcGrid; }
    QPushButton *EditButton() const { return m_pEdit; }
    // The cell under a point of the window, or -1.
    int CellAt(QPoint p) const;
    // The first entry showing the current colour (the one marked), or -1.
    int MarkedCell() const;

    // The mouse, as the window receives it (window coordinates; with the
    // pop-up grabbing the mouse, points outside it arrive too).
    void LeftButtonDown(QPoint p);
    void RightButtonUp();
    // The edit button: runs the palette editor; its Cancel restores the
    // palette. In a modal run the pop-up first ends its run and DoModal
    // calls this, then opens the pop-up again.
    void OnEditPalette();

    // Tests answer the palette editor instead of a person (IDOK or
    // IDCANCEL, after changing what they like).
    std::function<int(class CPaletteConfigDlg &)> runEditor;

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void ShowReadouts();

    // What the edit button ends a modal run with.
    static constexpr int kEditRequested = 3;

    PaletteColors &m_palette;
    bool m_bRunning = false;
    QRect m_rcGrid;
    QPushButton *m_pEdit;
    QLineEdit *m_edits[3];
    bool m_bEditing = false;
};

// Draws the grid of the pop-up and the editor: white under the cells, a black
// frame one pixel outside, each cell framed in light grey; the marked cell
// (-1: none) gets a white and a black frame inside its grey one.
class QPainter;
void DrawPaletteGrid(QPainter &painter, const QRect &grid, const PaletteColors &palette, int cell, int marked);
