#pragma once
// The print options sheet "印刷ｵﾌﾟｼｮﾝ": which labels print and where a merge
// run starts, numbering and merge, tiled printing, print offsets, header and
// footer, and (from the menu) the paper frame. The runner copies the values
// in before the sheet opens and back only when it is confirmed.

#include "foundation/widgets/NumberSpinBox.h"
#include "document/SheetDraw.h"
#include "platform/ui/PropertySheet.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CVeskDoc;
class CVeskView;
class CFontComboBox;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QWidget;
class FORMDATA;

class COptionSheet;

// "ﾗﾍﾞﾙの選択": the labels that print, and the label a merge run starts at.
class COptionLabel : public ui::PropertyPage
{
public:
    explicit COptionLabel(QWidget *parent = nullptr);
    int m_bLabelSelection = 0;
    int m_bFramesOnly = 0;
    std::vector<uint32_t> m_marks;
    int m_bStartLabelMode = 0;
    int m_nStartLabel = -1;
    int m_bContinuousMerge = 0;
    CVeskDoc *m_pDoc = nullptr;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnSelectionToggled(bool on);
    void OnStartModeToggled(bool on);
    void OnSelectAll();
    void OnClearAll();
    // The numbering page's continuous merge changed.
    void SetContinuousMerge(bool on);
    // Mouse on the preview (widget pixels): a click or a band toggles
    // labels, a right click picks the start label.
    void OnLeftDown(QPoint p);
    void OnMouseMove(QPoint p);
    void OnLeftUp(QPoint p);
    void OnRightDown(QPoint p);
    // The label rectangles in preview pixels.
    std::vector<QRect> LabelRects() const;
    QWidget *Preview() const { return m_preview; }
    void Paint(QPainter &p);
    void PaintContents(QPainter &p);

private:
    void Refresh();
    bool SingleLabel() const;
    QAbstractButton *m_selection, *m_framesOnlyCheck, *m_startMode;
    QPushButton *m_all, *m_none;
    QWidget *m_preview;
    bool m_dragging = false;
    QRect m_band;
};

// "ﾅﾝﾊﾞﾘﾝｸﾞ/流し込み枠".
class COptionNumframe : public ui::PropertyPage
{
public:
    explicit COptionNumframe(QWidget *parent = nullptr);
    int m_bContinuousNumbering = 0;
    int m_bCountUnprinted = 0;
    int m_bContinueOnCopies = 1;
    int m_bContinuousMerge = 0;
    int m_nRecordChoice = -1;
    int m_nOrder = -1;
    int m_nSheets = 1;
    int m_bNoPostalFrames = 0;

    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnOK() override { Read(); }
    void OnNumberingToggled();
    void OnMergeToggled();
    void Read();
    void Enable();

private:
    QAbstractButton *m_numbering, *m_countUnprinted, *m_continue, *m_merge, *m_noPostal;
    QAbstractButton *m_records[2], *m_order[2];
    NumberSpinBox *m_sheets;
};

// "分割印刷": one label sheet enlarged over several printer pages.
class COptionPrint : public ui::PropertyPage
{
public:
    explicit COptionPrint(QWidget *parent = nullptr);
    int m_bTiled = 0;
    QString m_strRows = QStringLiteral("1"), m_strColumns = QStringLiteral("1");
    int m_bFrame = 0, m_bCropMarks = 0, m_bOverlap = 0;
    int m_nRangeMode = 0;
    QString m_strFrom = QStringLiteral("1"), m_strTo = QStringLiteral("1");
    CVeskDoc *m_pDoc = nullptr;
    int m_nPageCount = 1, m_nRows = 1, m_nColumns = 1;
    std::array<int, 36> m_grid{}; // column * 6 + row
    int m_nFrom = 1, m_nTo = 1;

    static constexpr int kMaxTiles = 6;

    bool OnInitDialog() override;
    void OnOK() override { Read(); }
    // The counts and the page range typed are checked here, not corrected
    // while typed: a bad one is refused with a message and the focus on it.
    bool OnKillActive() override;
    bool TilingAllowed() const;
    void OnTiledToggled();
    void OnRowsChanged(const QString &text);
    void OnColumnsChanged(const QString &text);
    void OnGridSizeChanged(bool rows);
    void OnRangeEdited();
    void OnRangeMode(int mode);
    void OnSelectAllCells();
    void OnClearAllCells();
    void OnGridClick(QPoint p);
    void ClampRange();
    void SyncGrid();
    // Cell rectangles in picture pixels, row by row.
    std::vector<QRect> CellRects() const;
    void Paint(QPainter &p);
    void Read();
    void Write();

private:
    void Enable();
    QAbstractButton *m_tiled, *m_frame, *m_crop, *m_overlap, *m_modes[3];
    QLineEdit *m_rows, *m_columns, *m_from, *m_to;
    QPushButton *m_all, *m_none;
    QWidget *m_picture;
    bool m_writing = false;
};

// "印刷位置微調整".
class COptionOffset : public ui::PropertyPage
{
public:
    explicit COptionOffset(QWidget *parent = nullptr);
    int m_nOffsetX = 0, m_nOffsetY = 0; // 0.1 mm
    CVeskDoc *m_pDoc = nullptr;
    bool OnInitDialog() override;
    // A scroll bar action (QAbstractSlider::SliderAction or the Home/End
    // codes below) on the horizontal (true) or vertical bar.
    enum { Home = 100, End = 101 };
    void OnScroll(bool horizontal, int action, int position = 0);
    void OnReset();
    void Paint(QPainter &p);

private:
    void Write();
    QScrollBar *m_h, *m_v;
    QLabel *m_hText, *m_vText;
    QWidget *m_preview;
};

// "ﾍｯﾀﾞ/ﾌｯﾀ".
class COptionHeader : public ui::PropertyPage
{
public:
    explicit COptionHeader(QWidget *parent = nullptr);
    int m_nHeaderPos = 0;
    double m_dHeaderDist = 15; // mm
    QString m_strHeader;
    int m_nFooterPos = 0;
    double m_dFooterDist = 15;
    QString m_strFooter;
    QString m_strSize;
    QString m_strFace;
    double m_dSize = 12; // points
    uint32_t m_color = 0;
    CVeskDoc *m_pDoc = nullptr;
    // Chooses a colour (tests answer it); true with the colour chosen.
    std::function<bool(uint32_t &)> chooseColor;

    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnOK() override {}
    void Enable();
    void Read();
    void Write();
    int DistanceLimit() const; // mm

private:
    QComboBox *m_headerPos, *m_footerPos, *m_size;
    CFontComboBox *m_face;
    QLineEdit *m_headerDist, *m_footerDist, *m_headerText, *m_footerText;
    QSpinBox *m_headerSpin, *m_footerSpin;
    QPushButton *m_colorButton;
};

// "用紙枠の印刷" (from the menu only).
class COptionFrame : public ui::PropertyPage
{
public:
    explicit COptionFrame(QWidget *parent = nullptr);
    int m_bBleed = 0;
    int m_nFrameKind = -1;
    int m_bGuides = 0;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QAbstractButton *m_bleed, *m_kinds[4], *m_guides;
};

class COptionSheet : public ui::PropertySheet
{
public:
    COptionSheet(CVeskDoc &doc, bool withFrame, QWidget *parent = nullptr);
    CVeskDoc &m_doc;
    COptionLabel *m_label;
    COptionPrint *m_print;
    COptionNumframe *m_numframe;
    COptionOffset *m_offset;
    COptionHeader *m_header;
    COptionFrame *m_frame = nullptr;
};

// Runs the sheet for a document: the values go in, and come back only when
// the sheet is confirmed. The frame page shows when withFrame and a design
// view is given. prepare, when given, runs on the sheet before it opens (the
// tests drive it there); true when confirmed.
bool RunOptionSheet(CVeskDoc &doc, CVeskView *view, TilePrintSettings &tiles, bool withFrame,
                    QWidget *parent = nullptr, const std::function<int(COptionSheet &)> &run = nullptr);

// Tiled printing is allowed only on a standard single sheet.
bool IsStandardSingleSheet(const FORMDATA &sheet);
