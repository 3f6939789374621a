#pragma once
// The design view's host object: where dragged points and rectangles land
// (part edges, guide lines, the grid), auto-scrolling while a drag leaves the
// window, the tool that follows a creation, guide-line drags, selection
// handles and cursors, and the merge data of the label being drawn. Without
// a view (the data window's copy) every operation gives its neutral answer.

#include "parts/LbEventDefine.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CVeskView;
class QCursor;
class CLbPage;
class CLbTextParts;

class CVeskEvent : public CLbEventDefine
{
public:
    CVeskEvent() = default;
    ~CVeskEvent();
    CVeskEvent(const CVeskEvent &) = delete;
    CVeskEvent &operator=(const CVeskEvent &) = delete;

    // The view this host works for; null in the data window's copy.
    CVeskView *m_pView = nullptr;
    void AttachView(CVeskView *view);

    // Changes a move offset so that the rectangle, moved by it, lies on the
    // current label as far as its size allows (left and top edges first).
    void KeepOnLabel(CPointD &offset, const CRectD &rect);

    // CLbEventDefine.
    bool IsFineSelect(CLbParts *part) override;
    CSizeD &GetHandleHalfSize(CSizeD &out, CLbParts *part) override;
    void ClampPoint(CPointD &point) override;
    void ClampMoveOffset(CPointD &offset, const CRectD &rect) override;
    void SnapMoveOffset(CPointD &offset, const CRectD &rect) override;
    void AutoScroll(CLbToolContext *tool, int keyFlags, double x, double y) override;
    int GetToolAfterGesture(CLbToolContext *tool) override;
    int GetToolAfterCreate(CLbToolContext *tool, CLbPage *page, CLbParts *newPart) override;
    void *BeginGuideDrag(CLbToolContext *tool, CLbPage *page, int keyFlags, double x, double y) override;
    void MoveGuideDrag(CLbToolContext *tool, void *guide, int keyFlags, double x, double y) override;
    void EndGuideDrag(CLbToolContext *tool, void *guide, int keyFlags, double x, double y) override;
    bool HandleSpecialClick(CLbToolContext *tool, CLbPage *page, int keyFlags, double x, double y) override;
    void DrawHandles(Dc *dc, CLbParts *part, int a, int erase) override;
    // Repaints where a part's handles and selection frame were drawn: for a
    // part that is no longer selected.
    void InvalidateHandles(CLbParts *part);
    void SetToolCursor(CLbToolContext *tool, CLbPage *page, int keyFlags, double x, double y) override;
    void SetToolCursorAlt(CLbToolContext *tool, CLbPage *page, int keyFlags, double x, double y) override;
    const std::string *GetFieldValue(const void *field, int &type, int &extra) override;
    int GetFieldRole(int column) override;
    int GetFieldMaxLength(int column) override;
    std::string GetDocumentFolder() override;
    // start + step x the numbering base of the label being drawn (the print
    // counters while printing, the screen counters otherwise).
    bool GetNumberingValue(int printing, const std::string &start, const std::string &step,
                           std::string &out) override;
    void SetAutoScrollTimer(int on) override;
    void DragScroll(CPointD &anchor, double x, double y) override;
    uint16_t GetDocumentWord(int flag) override;
    bool ShowsPrintedPage() override { return m_bPreviewRunning != 0; }
    // A double click on the selection edits the part or opens its
    // properties ("DClickType"; Ctrl swaps the two).
    void OnDoubleClick(CLbPage *page, int keyFlags) override;
    // Text edited in place gets an edit pane over the part, inside the view.
    const RuntimeClass *GetTextViewClass() override;

    // Snapping, in the order ClampPoint tries them; each answers whether it
    // moved the point.
    bool SnapPointToParts(CPointD &point);
    bool SnapPointToGuides(CPointD &point);
    bool SnapPointToGrid(CPointD &point);
    // The same for a rectangle moved by offset; each corrects the offset.
    bool SnapRectToParts(CPointD &offset, const CRectD &rect);
    bool SnapRectToGuides(CPointD &offset, const CRectD &rect);
    bool SnapRectToGrid(CPointD &offset, const CRectD &rect);
    // The grid line the rulers count from, for a label of w x h, pitch P and
    // ruler origin position (0 top left ... 4 bottom right).
    static CPointD GetGridOrigin(double w, double h, int pitch, int origin);
    // A coordinate on the grid through o with pitch P.
    static double SnapToGrid(double c, double o, int pitch);

    // The guide line within 3 pixels of a point (layout units): orientation
    // (1 horizontal, 0 vertical) and value; false when none.
    bool HitTestGuide(const CPointD &point, int &horizontal, double &value);
    // Moves the guide line of the record to the point, or deletes it when
    // the point lies outside the visible area; the guides are saved.
    void MoveGuide(const CPointD &point, int horizontal, double value);

    // The handle frames of the selection drawn again where the primary and
    // secondary styles no longer match (framed style).
    void RefreshHandleFrames(CLbPage *page);
    // Handle roles: the rotation handle and the corner-radius handle of a
    // part with n handles (-1 when none), with point editing on or off.
    static int RotationHandle(int n);
    static int RadiusHandle(int n);
    // The resize cursor of handle i of n (a Qt cursor shape).
    static int HandleCursorShape(int n, int i);
    // The cursor a program cursor id stands for (321 to 335).
    static QCursor ProgramCursor(int id);
    // The cursor of a handle of part while it is dragged.
    QCursor HandleDragCursor(CLbParts *part, int index, bool shift);

    // --- undo and redo of whole labels (VeskEventUndo.cpp) ---
    // A copy of the current label goes on the undo list (the document is
    // marked modified); called before every edit of the label.
    void PushUndo() override;
    // The newest copy replaces the label; the label as it was goes on the
    // redo list (and back the other way for Redo).
    void Undo();
    void Redo();
    // One undo step for a command that changes several labels of the sheet
    // at once (the document is marked modified): copies of every page given,
    // each put back in its own place by one Undo.
    void PushLabelsUndo(const std::vector<CLbPage *> &pages);
    // Whether the newest step of a list holds such labels (then it does not
    // depend on which label is current).
    bool UndoCoversLabels() const { return !m_undo.empty() && m_undo.back().front().page; }
    bool RedoCoversLabels() const { return !m_redo.empty() && m_redo.back().front().page; }
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    size_t UndoCount() const { return m_undo.size(); }
    size_t RedoCount() const { return m_redo.size(); }
    void ClearUndoHistory();
    // Calls fn on every label copy the undo and redo histories keep: a
    // change the data window makes to its merge frames reaches the frames
    // those copies would bring back.
    void ForEachKeptLabel(const std::function<void(CLbPage &)> &fn);
    // The newest copy replaces the label and is forgotten, with no redo
    // step: an edit called off after it had already been applied.
    void TakeBackLastStep();
    // In-place text editing: the label is copied when it begins and the
    // copy goes on the undo list only when the text changed.
    void TakePendingSnapshot(CLbParts *part);
    void CommitPendingSnapshot(CLbParts *part);
    void DiscardPendingSnapshot();
    // Makes destination a copy of source: parts, selection, the part being
    // edited and the background. With light, pictures are shared. The parts
    // in leaveOut are not copied.
    static void CopyLabel(CLbPage &destination, const CLbPage &source, int light,
                          const std::vector<CLbParts *> &leaveOut = {});
    // Whether an edited text part still equals the copy taken before.
    static bool SameEditedPart(CLbParts *part, CLbParts *copy);

    // --- what the tools need of the view (VeskEventUndo.cpp) ---
    // Ends in-place editing of the page's part: an empty part is removed
    // from the label and deleted, any other one listed and, with select,
    // selected. With commitSnapshot the pending undo copy is kept when the
    // text changed. Whether a part was being edited.
    //
    // While a command runs (between EnterCommand and LeaveCommand) the
    // empty part is not deleted at once: the command may hold it among the
    // parts it gathered before its undo copy ended the typing. It stays on
    // the label, left out of every undo copy, until the outermost command
    // has returned, and goes then unless it has text by then.
    //
    // A snug text frame counts as empty only when it is left unwritten
    // with Escape (dropBlankFrame): left any other way it is the user's
    // frame, kept as drawn.
    bool EndInPlaceEditing(CLbPage *page, bool commitSnapshot, bool select = true, bool dropBlankFrame = false);
    void EnterCommand() { ++m_nCommandDepth; }
    void LeaveCommand();
    bool InCommand() const { return m_nCommandDepth > 0; }
    // Starts in-place editing of a part of the page as a double click does,
    // with the label copied for undo; false (the copy dropped) when the
    // part is not edited in place.
    bool BeginPartEditing(CLbPage *page, CLbParts *part);
    // The frame of a new text part made by a click rather than a drag.
    void FrameClickedText(CLbTextParts &text, CLbPage *page);
    void UpdateAllViews(long hint, CLbParts *part);
    void SetModified();
    // The view becomes its frame's active view and takes the focus.
    void ActivateView();
    void SendViewCommand(unsigned id);
    void PostViewCommand(unsigned id);
    // Cleared by a tool that consumed a right-button press: no context menu.
    int &ContextMenuFlag() { return m_nWord1; }
    IntPoint ScrollPosition() const;
    // One line of the scroll bar (0 horizontal, 1 vertical) back (-1) or on.
    void ScrollLine(int bar, int direction);
    CPointD DeviceDistanceToLayout(int dx, int dy) const;
    void LPtoDPExactPoint(CPointD &point) const;
    // Handle roles of a part as the handles show them now (-1 when none).
    int RotationHandleOf(CLbParts *part);
    int RadiusHandleOf(CLbParts *part);

    // The print preview is running.
    int m_bPreviewRunning = 0;

    // The text of a merge column for the label being drawn; the storage the
    // answer points to lives until the next call.
    std::string m_fieldValue;

    // Auto-scroll step in pixels per tick.
    static constexpr int kAutoScrollStep = 5;

private:
    // A copy of one label: page is where it goes back, null for whichever
    // label is current when it does.
    struct LabelCopy {
        CLbPage *page = nullptr;
        std::unique_ptr<CLbPage> copy;
    };
    // One step of a history: never empty.
    using UndoStep = std::vector<LabelCopy>;
    void TrimToDepth(std::list<UndoStep> &list);
    std::unique_ptr<CLbPage> SnapshotOf(const CLbPage &label, int light);
    // The texts whose typing ended empty while a command ran, with their
    // labels; RemoveEndedEmptyTexts deletes those still empty on a label
    // of the document once no command runs.
    struct EndedEmptyText {
        CLbPage *page;
        CLbParts *part;
        bool blankFrame = false; // a snug frame left blank with Escape: it goes too
    };
    std::vector<EndedEmptyText> m_endedEmpty;
    std::vector<CLbParts *> EndedEmptyOn(const CLbPage &page) const;
    void RemoveEndedEmptyTexts();
    bool PageOfDocument(const CLbPage *page) const;
    int m_nCommandDepth = 0;
    bool m_bEndingForSnapshot = false;
    // Before a copy of the label is taken for a command: a text being typed
    // ends, its typing kept as a step of its own.
    void EndEditingBeforeSnapshot();
    // The document changed by an edit of a label: it is marked modified.
    void MarkLabelEdited();
    // A new step of the undo history (the redo history ends there).
    void PushStep(UndoStep step);
    void PushStep(std::unique_ptr<CLbPage> copy);
    // The newest step of from goes back in place; the labels as they were
    // go on to as one step.
    // Copies every label of the step back onto its page.
    void Restore(const UndoStep &step);
    void PutBack(std::list<UndoStep> &from, std::list<UndoStep> &to);
    CLbPage *TargetOf(const LabelCopy &entry) const;

    std::list<UndoStep> m_undo;
    std::list<UndoStep> m_redo;
    // Counts every change of the histories, so that a step can be known
    // again as the newest without holding its address.
    uint64_t m_nHistoryChanges = 0;
    // Whether the document was modified before the newest label copy.
    bool m_bModifiedBeforeStep = true;
    // A text a tool has just made and put into editing: left empty, it goes
    // and takes the step that made it along, and a document that was saved
    // before is as saved again.
    struct FreshText {
        CLbParts *part = nullptr;
        uint64_t history = 0;
        bool wasModified = true;
    } m_freshText;
    std::unique_ptr<CLbPage> m_pPendingSnapshot;
    std::unique_ptr<CLbParts> m_pPendingPart;
    std::unique_ptr<RuntimeClass> m_pTextViewClass;

    void DrawHandlesFramed(Dc *dc, CLbParts *part, int erase);
    void DrawHandlesClassic(Dc *dc, CLbParts *part);
    // The guide line across the client area in exclusive-or dots.
    void DrawGuideXor(int horizontal, double value);
    void SetCursor(const QCursor &cursor);
    // The document's folder, for the path it was worked out from.
    QString m_folderOfPath;
    std::string m_documentFolder;
};
