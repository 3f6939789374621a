#pragma once
// A part that holds other parts and stands for them on the page: selected,
// moved, scaled, turned, hit, drawn, copied and stored as one, while its
// children keep their own kinds. Groups nest.

#include "parts/LbParts.h"

#include <list>
#include <utility>
#include <vector>

class CLbGroupParts : public CLbParts
{
    VESK_DECLARE_SERIAL(CLbGroupParts)
public:
    // Groups nested deeper than this in a file are refused as damaged.
    static constexpr int kMaxLoadDepth = 100;

    CLbGroupParts();
    ~CLbGroupParts() override;

    void Serialize(Archive &ar) override;
    void RemoveAllPoints() override;
    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    int Move(double dx, double dy) override;
    void Rotate(double degrees, const CPointD *pivot) override;
    void Flip(CLbEventDefine *host, int horizontal) override;
    void AddPoint(CPointD point) override;
    void RemoveLastPoint(int all) override;
    int GetHandleCount(CLbEventDefine *host) override;
    CPointD &GetHandlePoint(CPointD &out, CLbEventDefine *host, int index) override;
    bool CanFlip() override { return false; }
    bool IsRotated() override;
    bool CanFitToContent() override { return false; }
    bool ScalesFreely() override;
    void Invalidate(CLbEventDefine *host, int erase) override;
    int TrackScale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void TrackHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    int TrackRotate(CLbEventDefine *host, double degrees) override;
    void DrawTrackPolyline(Dc *dc, const CPointD *extra) override;
    bool IsFineSelect(CLbEventDefine *host) override;
    void RecalcGeometry() override;
    CPointD *GetBoundPolygon(CPointD out[4], double margin) override;
    int GetOutlinePolygon(CPointD out[4], double margin) override;
    CLbParts *Clone(int extra = 0) override;
    bool GetProperty(unsigned id, void *out, int *extra) override;
    bool SetProperty(unsigned id, const void *in, int *extra) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;

    // Moves the selected parts of the page into the group, back to front;
    // returns the part directly in front of the front-most moved part, or
    // null when that part was the page's front-most.
    CLbParts *GroupSelection(CLbPage *page);
    // Takes the parts of a list (head first) into the group, each at the
    // head of the children.
    void AddParts(std::list<CLbParts *> &parts);
    // Scale factors per child for a scale of the group by (sx, sy) about the
    // centre: children that do not scale freely limit the others.
    std::vector<std::pair<double, double>> ComputeChildScales(CLbEventDefine *host, double sx, double sy,
                                                              CPointD centre);

    // The children, head (back-most) first; owned.
    const std::list<CLbParts *> &GetChildren() const { return m_children; }
    // Gives the children up (to the page, when ungrouping).
    std::list<CLbParts *> TakeChildren();

    // Font names used (identifier 1 of GetProperty and SetProperty; 15 of
    // GetProperty asks the children for the faces of their half-width text).
    static constexpr unsigned PROP_FONT_NAMES = 1;
    static constexpr unsigned PROP_LATIN_FONT_NAMES = 15;

private:
    // Factors of a handle drag and the anchor they apply about.
    bool HandleDragFactors(int index, double dx, double dy, double &sx, double &sy, CPointD &anchor);
    void ScaleChildren(double sx, double sy, CPointD centre);
    void DeleteChildren();

    std::list<CLbParts *> m_children;
};
