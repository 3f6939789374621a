#pragma once
// The host interface: everything a part needs of the window that shows it
// (coordinate conversion, handle sizes, clamping and snapping, drag feedback,
// undo, merge data). The base class gives the default behaviour; the design
// view derives its own host from it. The host object also carries the drawing
// settings every draw operation reads, so draw operations take the host as
// their options argument.

#include "foundation/Geometry.h"
#include "platform/Types.h"

#include <memory>
#include <string>

class CLbParts;
class CLbPage;
class HostWindow;
class Dc;
struct RuntimeClass;

// What the drawing and selection tools of the view share with the host: the
// current tool kind, the gesture's start and current point and the anchor that
// auto-scroll moves. The view's tools carry one.
struct CLbToolContext {
    int toolKind = 0;
    CPointD startPoint;
    CPointD currentPoint;
    CPointD anchorPoint;
};

// A pair of doubles in layout units (or device units after conversion).
struct CSizeD {
    double cx = 0.0;
    double cy = 0.0;
};

class CLbEventDefine
{
public:
    CLbEventDefine() = default;
    // No virtual destructor on purpose: hosts are embedded in their owners and
    // never deleted through this class.
    CLbEventDefine(const CLbEventDefine &) = default;
    CLbEventDefine &operator=(const CLbEventDefine &) = default;

    // --- operations, in the order callers rely on ---
    virtual bool CanDrag();
    virtual bool AllowsGesture();
    virtual HostWindow *SetCapture();
    virtual void ReleaseCapture();
    virtual bool IsFineSelect(CLbParts *part);
    virtual CSizeD &GetHandleHalfSize(CSizeD &out, CLbParts *part);
    virtual CRectD &GetHandleRect(CRectD &out, CLbParts *part, int index);
    virtual void ClampPoint(CPointD &point);
    // deltas: left, top, right, bottom
    virtual void ClampRectGrowth(double deltas[4], const CRectD &rect);
    virtual void ClampMoveOffset(CPointD &offset, const CRectD &rect);
    virtual void SnapMoveOffset(CPointD &offset, const CRectD &rect);
    virtual void AutoScroll(CLbToolContext *tool, int keyFlags, double x, double y);
    virtual int GetToolAfterGesture(CLbToolContext *tool);
    virtual int GetToolAfterCreate(CLbToolContext *tool, CLbPage *page, CLbParts *newPart);
    virtual void OnDoubleClick(CLbPage *page, int keyFlags);
    virtual const RuntimeClass *GetTextViewClass();
    virtual void *BeginGuideDrag(CLbToolContext *tool, CLbPage *page, int keyFlags, double x, double y);
    virtual void MoveGuideDrag(CLbToolContext *tool, void *guide, int keyFlags, double x, double y);
    virtual void EndGuideDrag(CLbToolContext *tool, void *guide, int keyFlags, double x, double y);
    virtual bool HandleSpecialClick(CLbToolContext *tool, CLbPage *page, int keyFlags, double x, double y);
    virtual void OnToolMove(CLbToolContext *tool, CLbPage *page, int keyFlags, double x, double y);
    virtual void OnToolClick(CLbToolContext *tool, CLbPage *page, int keyFlags, double x, double y);
    virtual void OnToolEnd(CLbToolContext *tool, double x1, double y1, double x2, double y2);
    virtual void OnToolStart(CLbToolContext *tool, double x, double y);
    virtual void DrawFocusRect(CLbToolContext *tool);
    virtual void TrackSelection(CLbPage *page, double dx, double dy);
    virtual void TrackPolylineTo(CLbParts *part, const CPointD *extra);
    virtual void TrackPartOffset(CLbParts *part, const CPointD &offset);
    virtual void DrawHandles(Dc *dc, CLbParts *part, int a, int b);
    virtual void InvalidateRect(const CRectD *rect, int erase);
    virtual void DrawFeedback(CLbParts *part, CPointD *value);
    virtual void SetToolCursor(CLbToolContext *tool, CLbPage *page, int keyFlags, double x, double y);
    virtual void SetToolCursorAlt(CLbToolContext *tool, CLbPage *page, int keyFlags, double x, double y);
    virtual void PushUndo();
    virtual void CommitUndo(int value);
    virtual int LPtoDPSize(CSizeD &size);
    virtual int LPtoDPRect(CRectD &rect);
    virtual void LPtoDPPoint(CPointD &point);
    virtual int DPtoLPSize(CSizeD &size);
    virtual int DPtoLPRect(CRectD &rect);
    virtual void DPtoLPPoint(CPointD &point);
    virtual double GetUnitsPerInch();
    virtual CSizeD &GetWorkspaceSize(CSizeD &out);
    // The text of a merge column of the current record (code page 932), with
    // the column's type; empty with a null answer in the base.
    virtual const std::string *GetFieldValue(const void *field, int &type, int &extra);
    virtual int GetFieldRole(int column);
    // The greatest byte length of a merge column's cells over all records;
    // -1 when the host has no merge data.
    virtual int GetFieldMaxLength(int column);
    // The folder of the document being drawn (UTF-8), that paths in merge
    // records start from; empty without a document file.
    virtual std::string GetDocumentFolder();
    // The numbering value of the label being drawn (printing: the label
    // being printed) from a start value and a step, as text; false and
    // nothing written without a view.
    virtual bool GetNumberingValue(int printing, const std::string &start, const std::string &step,
                                   std::string &out);
    virtual void SetAutoScrollTimer(int on);
    virtual void DragScroll(CPointD &anchor, double x, double y);
    virtual uint16_t GetDocumentWord(int flag);
    // The window draws the page as it prints (the print preview): what the
    // print leaves out is left out there too.
    virtual bool ShowsPrintedPage();
    virtual void SetPair(int a, int b);
    virtual bool GetPair(int &a, int &b);

    // A client context of the window set up for exclusive-or feedback: a
    // dotted black pen inverting what it crosses and no brush, so that the
    // same outline drawn twice leaves the window as it was. Null without a
    // window.
    std::unique_ptr<Dc> GetTrackingDC();

    // --- data members, in order ---
    HostWindow *m_pWindow = nullptr;
    int m_nWord1 = 1;
    int m_bPrintInvert = 0;
    int m_nWord3 = 0;
    int m_bNoFrames = 0;
    int m_bNoRenderCache = 0;
    int m_bDrawCutLines = 0;
    COLORREF m_crCutLine = 0;
    // 0 no frames, 1 frames of all parts, 2 frames of merge frames only
    int m_nBlockFrameView = 2;
    int m_nWord9 = 0;
    // Set while the window's drawing goes into a picture (a thumbnail, a
    // saved image): the marks that only help editing stay out of it.
    int m_bOffScreen = 0;
    int m_pair[2] = {0, 0};

private:
    // Draws the XOR outline of parts on a prepared client context; shared by
    // the three feedback operations.
    void TrackOutline(CLbParts *const *parts, int count, const CPointD &offset);
};

// The drawing options of a draw call are the host object.
using DRAWOPTIONS = CLbEventDefine;
