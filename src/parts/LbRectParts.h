#pragma once
// A part that is a rectangle turned by any angle and mirrored: the two
// corners of the unturned rectangle, the angle in degrees, two flip bits and
// a cached copy of the corners turned by the angle. Editing works on the
// turned copy and is taken back into the clean rectangle afterwards.

#include "parts/LbParts.h"

class CLbRectParts : public CLbParts
{
    VESK_DECLARE_SERIAL(CLbRectParts)
public:
    enum : uint16_t { FLIP_HORIZONTAL = 0x0001, FLIP_VERTICAL = 0x0002 };

    CLbRectParts();
    explicit CLbRectParts(const CRectD &rect);
    CLbRectParts(const CLbRectParts &other);
    ~CLbRectParts() override;

    void Serialize(Archive &ar) override;
    void RemoveAllPoints() override;
    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void SetSize(CLbEventDefine *host, double width, double height, CPointD pivot) override;
    void Rotate(double degrees, const CPointD *pivot) override;
    void SetAngle(double degrees) override;
    void MakeSquare() override;
    void Flip(CLbEventDefine *host, int horizontal) override;
    void AddPoint(CPointD point) override;
    int GetHandleCount(CLbEventDefine *host) override;
    CPointD &GetHandlePoint(CPointD &out, CLbEventDefine *host, int index) override;
    int TrackScale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void TrackHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    int TrackRotate(CLbEventDefine *host, double degrees) override;
    void DrawTrackPolyline(Dc *dc, const CPointD *extra) override;
    bool IsFineSelect(CLbEventDefine *host) override;
    double GetAngle() override { return m_dAngle; }
    int GetFlipFlags() override { return m_wFlip; }
    CPointD *GetPoints() override;
    void RecalcGeometry() override;
    void CommitGeometry(int rebuild) override;
    CPointD *GetBoundPolygon(CPointD out[4], double margin) override;
    CLbParts *Clone(int extra = 0) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;
    bool IsRotated() override { return m_dAngle != 0; }
    bool CanFineSelect() override { return m_dAngle != 0; }

    // Toggles the horizontal flip; a part turned by 180 degrees with both
    // flips set becomes an unturned, unflipped one. Always true.
    bool ToggleFlipHorizontal();
    // The same with the vertical flip.
    bool ToggleFlipVertical();

    // The handle drag of kinds that show mirrored content: scales the frame
    // for a drag of handle by (dx, dy) and returns the content's factors
    // (their absolute values; 1 along a side without extent).
    static void ComputeHandleDragRect(double &sx, double &sy, double dx, double dy, int handle, CLbRectParts *part);

    // Handle i of a frame of corners c0..c3: on the frame itself (8 handles)
    // or at the corners of its axis-parallel box (4 handles).
    static CPointD HandleOnFrame(const CPointD c[4], bool onFrame, int index);
    // The closed frame of four corners and the mark of its top side.
    static void DrawFrameWithTopMark(Dc *dc, const CPointD c[4]);

    void SetFlipFlags(uint16_t flags) { m_wFlip = flags; }
    // The two points of the unturned rectangle become a and b; the turned
    // corners follow.
    void SetRectPoints(CPointD a, CPointD b);

protected:
    // Turning of kinds that show mirrored content: with exactly one flip the
    // content turns the other way; a part turned by 180 degrees with both
    // flips set becomes an unturned, unflipped one.
    void RotateMirroredContent(double degrees, const CPointD *pivot);
    // The second point becomes the first plus the content's size (w, h),
    // shrunk in proportion to fit maxSize when given, and at least 10 each
    // way.
    void FitToContentSize(double w, double h, const double *maxSize);
    // Steps shared by MoveHandle, TrackHandle and ComputeHandleDragRect: for
    // a drag of handle by (dx, dy), scales the given turned corners about the
    // fixed anchor in the part's own frame; returns the factors (1 along a
    // side without extent, where the dragged side is set directly).
    void DragCorners(CPointD *turned, int handle, double dx, double dy, double &sx, double &sy);
    // The turned corners on their own (as many as the points).
    void EnsureTurned();
    bool IsNewUnitRect() const;

    std::unique_ptr<CPointD[]> m_pTurned;
    uint32_t m_nTurned = 0;
    double m_dAngle = 0.0;
    uint16_t m_wFlip = 0;
};
