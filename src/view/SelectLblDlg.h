#pragma once
// "ﾗﾍﾞﾙの選択": a picture of the sheet in which the user clicks the labels a
// label is copied to. The caller fills the marks (one per label page of a
// side: 2 at the source label, 0 elsewhere), shows the dialog modally and
// reads the marks after OK: 1 for every label chosen. The source label is
// never chosen, whatever is clicked.

#include "sheets/dialogs/DialogSupport.h"

#include <vector>

class CVeskDoc;
class Dc;
struct IntRect;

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
    void SetLabelMapping(Dc &dc) const;
    void SetAll(unsigned mark);
    void Paint(QPainter &painter, const QRect &frame);
};
