#pragma once
// "ﾗﾍﾞﾙの選択": a picture of the sheet in which the user clicks the labels a
// label is copied to. The caller fills the marks (one per label page of a
// side: 2 at the source label, 0 elsewhere), shows the dialog modally and
// reads the marks after OK: 1 for every label chosen. The source label is
// never chosen, whatever is clicked.

#include "sheets/dialogs/DialogSupport.h"

#include <QPointer>
#include <vector>

class CVeskDoc;
class CVeskView;
class Dc;
struct IntRect;

// The sheet picture both label dialogs show: the document's sheet fitted
// into a rectangle of a frame, its labels on the active side, numbered.
namespace sheetpicture {
// Whether the sheet has labels to point at (a single sheet has none).
bool HasLabels(const CVeskDoc *doc);
// Label n's rectangle in the frame's pixels; empty when there is none.
QRect LabelRect(const CVeskDoc &doc, const IntRect &area, int n);
// The first of count labels under the point, -1 when none.
int LabelAt(const CVeskDoc &doc, const IntRect &area, const QPoint &point, int count);
// The sheet with its labels (marks: 1 draws that label as chosen) and
// their numbers.
void Draw(QPainter &painter, const CVeskDoc &doc, const IntRect &area, int count, const std::vector<int> *marks);
} // namespace sheetpicture

class CSelectLblDlg : public SheetDialog
{
public:
    enum Mark : unsigned { kFree = 0, kChosen = 1, kSource = 2 };

    explicit CSelectLblDlg(CVeskDoc *document, QWidget *parent = nullptr);

    CVeskDoc *m_pDocument;
    std::vector<unsigned> m_marks;
    // The first label marked as the source, -1 when none.
    int m_nSource = -1;

    void OnInitDialog() override;
    // A click in the picture frame (its own pixels) flips the label under
    // it between chosen and not.
    void OnClickPicture(const QPoint &point);
    void OnSelectAll() { SetAll(kChosen); }
    void OnClearAll() { SetAll(kFree); }
    // Label n's rectangle in the picture frame's pixels (empty when the
    // sheet has no such label).
    QRect LabelRectInFrame(int n) const;

    PictureFrame *m_picture;

private:
    bool HasLabels() const;
    // The frame's rectangle shrunk to where the sheet is drawn.
    IntRect SheetRect() const;
    void SetAll(unsigned mark);
    void Paint(QPainter &painter, const QRect &frame);
};

// "ﾗﾍﾞﾙ切り換え": a small picture of the sheet beside the design view that
// marks the label being edited; a click makes another label the current
// one. It floats (not modal); the main frame keeps the one instance and the
// view points it at itself when its document or side changes. Closing it
// by the user writes Settings\ShowLabelDlg = 0.
class CLabelChangeDlg : public SheetDialog
{
public:
    explicit CLabelChangeDlg(QWidget *parent = nullptr);
    ~CLabelChangeDlg() override;

    void SetView(CVeskDoc *document, CVeskView *view);
    void OnClickPicture(const QPoint &point);
    // The sheet's area in the picture frame's pixels.
    IntRect SheetRect() const;
    void OnCancel() override;
    void OnOK() override { OnCancel(); }

    CVeskDoc *m_pDocument = nullptr;
    CVeskView *m_pView = nullptr;
    // 1 while shown; 0 once the user closed it.
    int m_bShow = 1;
    PictureFrame *m_picture;

private:
    // The view pointed at, while it lives: a closed window's view and its
    // document are gone before the main frame points the dialog elsewhere,
    // and a paint or a click in between must not reach them.
    bool ViewAlive() const { return m_pView && m_viewAlive; }
    void Paint(QPainter &painter, const QRect &frame);

    QPointer<QWidget> m_viewAlive;
};
