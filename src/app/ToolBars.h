#pragma once
// The eight tool bars of the main window, each a CToolButtonBar with its own
// table of positions and pictures.

#include "app/ToolButtonBar.h"

#include <QComboBox>

#include <functional>

#include <string>

class CFontComboBox;
class QComboBox;
class QLabel;

class CEditBar : public CToolButtonBar
{
public:
    explicit CEditBar(ui::MainFrame *frame);
    // 0: continuous creation on, 1: off.
    void SetContinuousButtonImage(int mode);

protected:
    void CreateButtons() override;
};

class CStdBar : public CToolButtonBar
{
public:
    explicit CStdBar(ui::MainFrame *frame);

protected:
    void CreateButtons() override;
};

class CZoomBar : public CToolButtonBar
{
public:
    explicit CZoomBar(ui::MainFrame *frame);
    // Shows the zoom as "%.1f" ("100.0").
    void SetZoomText(double zoom);
    QLabel *m_zoomText = nullptr;

protected:
    void CreateButtons() override;
};

class CLayoutBar : public CToolButtonBar
{
public:
    explicit CLayoutBar(ui::MainFrame *frame);

protected:
    void CreateButtons() override;
};

class CBasicBar : public CToolButtonBar
{
public:
    explicit CBasicBar(ui::MainFrame *frame);
    // 1 while the sheet view, respectively the back side, is shown.
    void SetSheetViewButtonImage(int mode);
    void SetBackSideButtonImage(int mode);

protected:
    void CreateButtons() override;
};

// The font bar's size box: the frame hears when its list drops down, so
// that the list can mark the size the box shows.
class CSizeComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override
    {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

class CFontBar : public CToolButtonBar
{
public:
    explicit CFontBar(ui::MainFrame *frame);
    CFontComboBox *m_faceJapanese = nullptr; // 1152
    CFontComboBox *m_faceLatin = nullptr;    // 2240
    CSizeComboBox *m_size = nullptr;     // 1153
    CColorToolButton *m_textColor = nullptr; // 1150

    // Shows the faces and size that new text gets: a face that is not
    // installed (a document's Windows name, drawn through an alias) is shown
    // by its own name at the top of the list, as the user chose it.
    void ShowFaces(const QString &japanese, const QString &latin, double points);
    // Selects a face (code page 932) in one of the face boxes; a face that
    // is not listed is added at the top. An empty face selects nothing.
    static void ShowFace(CFontComboBox *box, const std::string &face, bool japanese);

protected:
    void CreateButtons() override;
    // The Latin face's bold and italic act only on a Latin face of its own:
    // while the Latin box shows "（和文フォントと同じ）" they are greyed.
    bool ControlUsable(unsigned id) const override;
};

class CTextAlignBar : public CToolButtonBar
{
public:
    explicit CTextAlignBar(ui::MainFrame *frame);

protected:
    void CreateButtons() override;
};

class CFigureEditBar : public CToolButtonBar
{
public:
    explicit CFigureEditBar(ui::MainFrame *frame);
    QComboBox *m_lineStyle = nullptr;        // 1340
    QComboBox *m_lineWidth = nullptr;        // 1343
    CColorToolButton *m_lineColor = nullptr; // 1260
    CColorToolButton *m_fillColor = nullptr; // 1134

protected:
    void CreateButtons() override;
};
