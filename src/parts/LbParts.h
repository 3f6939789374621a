#pragma once
// The base of every layout object ("block" to the user): its point array, the
// state every kind shares (lock, not printed, hidden and fixed flags, block
// effect, render cache), the archive form of that state, and the virtual
// operations through which the page, the view, printing and the property
// sheets handle any part without knowing its kind.

#include "foundation/AttributeRecords.h"
#include "foundation/Geometry.h"
#include "parts/LbEventDefine.h"
#include "platform/Archive.h"
#include "platform/Types.h"

#include <cstdint>
#include <list>
#include <memory>

class CLbGroupParts;
class CLbPage;
class CStockParamParts;
class CScreen;
class Dc;
class RasterDc;
class Region;

// The render cache of a part: the cached off-screen rendering and the key
// that tells whether it still shows the part. Both owned; both null when
// there is no cache. A part never shares its cache.
class CDrawImage
{
public:
    CDrawImage() = default;
    virtual ~CDrawImage();
    CDrawImage(const CDrawImage &) = delete;
    CDrawImage &operator=(const CDrawImage &) = delete;
    // Deletes the image, then the key.
    void Free();
    // Replaces the cache by image's picture, taken from it rather than
    // copied (a rendering is kept the moment it is made), under key. Answers
    // the kept picture.
    CScreen *Keep(CScreen &image, std::unique_ptr<CStockParamParts> key);

    CScreen *m_pImage = nullptr;
    CStockParamParts *m_pKey = nullptr;
};

class CLbParts : public CObject
{
    VESK_DECLARE_SERIAL(CLbParts)
public:
    enum : uint16_t { FLAG_HIDDEN = 0x0001, FLAG_FIXED = 0x0002 };
    // The schema every part class is registered with.
    static constexpr uint32_t kSchema = VERSIONABLE_SCHEMA | 10;
    // Most points a stored part may carry; more is refused as damaged.
    static constexpr uint32_t kMaxStoredPoints = 1u << 20;
    // Largest coordinate a stored point may have. Editing keeps every part
    // inside the 16,000 x 16,000 workspace centred on the label, and a part
    // turned there reaches at most 8,000 * sqrt(2) from the centre; anything
    // further out is damage, and would overflow device coordinates.
    static constexpr double kMaxStoredCoord = 16000.0;

    CLbParts();
    CLbParts(const CLbParts &other);
    CLbParts &operator=(const CLbParts &) = delete;
    ~CLbParts() override;

    // --- the virtual operations, in table order ---
    void Serialize(Archive &ar) override;
    virtual void RemoveAllPoints();
    virtual void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre);
    virtual void MoveHandle(CLbEventDefine *host, int index, double dx, double dy);
    virtual int Move(double dx, double dy);
    virtual void SetSize(CLbEventDefine *host, double width, double height, CPointD pivot);
    virtual void Rotate(double degrees, const CPointD *pivot);
    virtual void SetAngle(double degrees);
    virtual void MakeSquare();
    virtual void FitToContent(double *maxSize, Dc *dc);
    virtual void FitToImageAspect(int mode, Dc *dc);
    virtual void Flip(CLbEventDefine *host, int horizontal);
    virtual void DragHandleContent(CLbEventDefine *host, int keyFlags, int &handle, CPointD &offset, int w1, int w2,
                                   int w3, int w4);
    virtual void AddPoint(CPointD point);
    virtual void RemoveLastPoint(int all);
    virtual void ToggleClosed();
    virtual int BeginInPlaceEdit(CLbPage *page, CLbEventDefine *host);
    virtual void SetEditFocus(CLbEventDefine *host);
    virtual CLbPage *EndInPlaceEdit(CLbPage *page);
    virtual void CancelInPlaceEdit(CLbEventDefine *host);
    virtual void RepositionInPlaceEdit(CLbEventDefine *host, Dc *dc);
    virtual int GetHandleCount(CLbEventDefine *host);
    virtual CPointD &GetHandlePoint(CPointD &out, CLbEventDefine *host, int index);
    virtual bool HitTestHandle(double x, double y, int &index, CLbEventDefine *host, int extra = 0);
    virtual bool IsInRect(const CRectD &rect, CLbEventDefine *host, int whole);
    virtual bool HitTest(double x, double y, CLbEventDefine *host);
    virtual CPointD &GetOppositeHandle(CPointD &out, CLbEventDefine *host, int index);
    virtual bool HitTestInner(CPointD point, int *outValues, CLbEventDefine *host);
    virtual bool IsInInnerEdit(CLbEventDefine *host);
    virtual bool IsFreehand();
    virtual bool IsLine();
    virtual bool CanFlip();
    virtual bool IsPointShape();
    virtual bool IsRotated();
    virtual bool IsPlacingArc(CLbEventDefine *host);
    virtual bool IsText();
    virtual bool IsEmpty();
    // A text without a character: its typing ended so (it goes once its
    // command returns) or is still going on. No file, copied label or
    // paper change carries one, and it is no design of a label.
    bool IsTextWithoutCharacters() { return IsText() && IsEmpty(); }
    virtual bool CanFitToContent();
    virtual bool SelectsOnCreate();
    virtual bool IsRoundRect();
    virtual bool CanFineSelect();
    virtual bool ScalesFreely();
    virtual bool IsTableModeOn();
    virtual bool IsOpenPolyline();
    virtual void Invalidate(CLbEventDefine *host, int erase);
    virtual void DrawHandles(Dc *dc, CLbEventDefine *host, int a, int b);
    virtual int TrackScale(CLbEventDefine *host, double sx, double sy, CPointD centre);
    virtual void TrackHandle(CLbEventDefine *host, int index, double dx, double dy);
    virtual int TrackRotate(CLbEventDefine *host, double degrees);
    virtual void Draw(Dc *dc, DRAWOPTIONS *options);
    virtual void DrawTrackPolyline(Dc *dc, const CPointD *extra);
    // The tracking outline of a shape built point by point, in pieces that
    // are drawn and taken away one at a time (the outline is exclusive-or):
    // each segment between neighbouring points from first to last, and the
    // tail from the last point to the cursor, with the closing segment of a
    // closed shape. A new point or a cursor move then redraws only what it
    // changes, not the whole outline. False where later points reshape
    // earlier segments, so that only DrawTrackPolyline can draw the outline.
    virtual bool TracksInPieces();
    virtual void DrawTrackSegments(Dc *dc, uint32_t first, uint32_t last);
    virtual void DrawTrackTail(Dc *dc, const CPointD &to);
    virtual void DrawGhostOutline(Dc *dc, DRAWOPTIONS *options);
    // A closed outline of 5 points (the last equals the first).
    virtual std::unique_ptr<CPointD[]> GetSelectionPolygon(CLbEventDefine *host, int &count, int follow);
    virtual void DrawFeedbackAt(Dc *dc, CPointD *point);
    virtual bool IsFineSelect(CLbEventDefine *host);
    virtual double GetAngle();
    virtual int GetFlipFlags();
    virtual void ScalePoints(CPointD centre, CPointD *points, double sx, double sy);
    virtual CPointD *GetPoints();
    virtual void RecalcGeometry();
    virtual void CommitGeometry(int rebuild);
    virtual CPointD *GetBoundPolygon(CPointD out[4], double margin);
    virtual bool CreateRegion(Region &region, CLbEventDefine *host, int toDevice);
    virtual int GetOutlinePolygon(CPointD out[4], double margin);
    virtual CLbParts *Clone(int extra = 0);
    virtual void ResetShapePoints();
    virtual bool GetProperty(unsigned id, void *out, int *extra);
    virtual bool SetProperty(unsigned id, const void *in, int *extra);
    virtual bool HasOutlineShape();
    virtual void DrawBoundRect(Dc *dc, int value);
    virtual bool IsBlankStyle();
    virtual bool IsVisible();
    virtual void SetVisible(int visible);
    virtual bool IsLocked(int lockOnly);
    virtual void SetLocked(int locked);
    virtual bool IsFixed();
    virtual void SetFixed(int fixed);
    virtual int SetShadow(int a, int b, int c, int d, int e);
    virtual bool UseRenderCache(Dc *dc, DRAWOPTIONS *options);
    virtual void DrawDirect(Dc *dc, DRAWOPTIONS *options);
    virtual void DrawCached(Dc *dc, DRAWOPTIONS *options, CLbParts *part);
    virtual CScreen *GetValidCache(const IntSize *deviceSize);
    // Takes image's picture over as the render cache for deviceSize.
    virtual bool BuildCache(CScreen *image, const IntSize *deviceSize);
    virtual CStockParamParts *CreateStockParam();
    virtual void DrawSelectionOutline(Dc *dc, DRAWOPTIONS *options);

    // --- hooks for kinds of later subsystems ---
    // Property change of RelayoutSelectedText: text kinds re-lay out their
    // text; every other kind takes it through SetProperty.
    virtual bool RelayoutProperty(Dc *dc, unsigned id, const void *data, int *extra);
    // Drawn on the device before the cached body: the shadows of text and of
    // figures and lines, which the off-screen rendering then leaves out.
    virtual void DrawCachedPrePass(Dc *dc, DRAWOPTIONS *options);
    // The logical area the off-screen rendering covers: the outline polygon
    // grown by 5 units; kinds that draw beyond it widen it.
    virtual CRectD GetCacheExtent();
    // One band of the off-screen rendering: the part drawn over white and
    // over black on band (mapped so that extent, in logical units, covers
    // the whole rendering), and the band's picture with its mask made from
    // the two into out. False when memory runs out. Kinds whose mask has
    // more to it than the two renders override it.
    virtual bool RenderCacheBand(RasterDc &band, const IntRect &extent, int transparency, DRAWOPTIONS *options,
                                 CScreen &out);
    // How the mask is softened for a blur strength s.
    virtual void GetBlurErosion(int s, int &amount, int &passes);
    // Softens the mask of a finished off-screen rendering for a blur
    // strength s: by default an erosion by GetBlurErosion.
    virtual void SoftenCacheMask(CScreen &screen, int s);
    // Whether that softening clears a mask of the given size whatever it
    // holds: the rendering would show nothing.
    virtual bool SoftenLeavesNothing(const IntSize &size, int s);
    // Called at the end of Draw (text parts reset their shadow pass).
    virtual void AfterDraw();

    // --- non-virtual members ---
    CLbPage *GetOwnerPage();
    // The part's identity for the whole run. A new part, a duplicate and a
    // part read from a file get a new one; a copy that stands for the same
    // part at another time (an undo step's) takes the original's with
    // TakeIdentityOf, so that whatever remembers a part across commands
    // finds it again after an undo rebuilt it as a new object.
    uint64_t Identity() const { return m_nIdentity; }
    // This part and, in a group, each child in turn take the identity of the
    // part it is a copy of.
    void TakeIdentityOf(const CLbParts &original);
    uint32_t GetPointCount() const { return m_nPoints; }
    const CPointD *PointArray() const { return m_pPoints.get(); }

    bool IsNotPrinted() const { return m_bNotPrint != 0; }
    void SetNotPrinted(int notPrinted) { m_bNotPrint = notPrinted; }
    uint16_t GetFlags() const { return m_wFlags; }
    CLbPage *GetPage() const { return m_pPage; }
    void SetPage(CLbPage *page) { m_pPage = page; }
    CLbGroupParts *GetParentGroup() const { return m_pParentGroup; }
    void SetParentGroup(CLbGroupParts *group) { m_pParentGroup = group; }
    const BLOCKEFFECT &GetBlockEffect() const { return m_blockEffect; }
    void SetBlockEffect(const BLOCKEFFECT &effect) { m_blockEffect = effect; }
    int GetLockWord() const { return m_bLock; }
    // How the design view last drew the part's selection frame: 0 none, 1 as
    // a secondary selection, 2 as the primary one.
    int GetFrameDrawnState() const { return m_nScratch; }
    void SetFrameDrawnState(int state) { m_nScratch = state; }
    // Deletes the cached rendering and its key.
    void FreeRenderCache();
    CScreen *GetCachedImage() const { return m_drawImage.m_pImage; }
    CStockParamParts *GetCacheKey() const { return m_drawImage.m_pKey; }

protected:
    // Replaces the point array by n points (copied when given, else zero).
    void ResizePoints(uint32_t n, const CPointD *from = nullptr);
    // Bounding box of the points.
    CRectD PointsBox() const;
    // Loads the schema of the object being read, hands it back for the next
    // class level, and returns it.
    static uint32_t FetchSchema(Archive &ar);
    // Invalidation by the outline polygon grown by 1.5 handle sizes, shared
    // by kinds whose drawing reaches beyond their points.
    void InvalidateOutline(CLbEventDefine *host);
    // Invalidation of a box in layout units (a softened shadow's reach),
    // two device pixels wider on every side for its sides rounded on the
    // device grid.
    static void InvalidateLayoutBox(CLbEventDefine *host, CRectD box);

    uint32_t m_nPoints = 0;
    std::unique_ptr<CPointD[]> m_pPoints;
    // Points the array holds room for (AddPoint grows it ahead).
    uint32_t m_nPointCapacity = 0;
    int m_bLock = 0;
    int m_bNotPrint = 0;
    uint16_t m_wFlags = 0;
    CLbGroupParts *m_pParentGroup = nullptr;
    CLbPage *m_pPage = nullptr;
    int m_nScratch = 0;
    BLOCKEFFECT m_blockEffect;
    CDrawImage m_drawImage;

private:
    uint64_t m_nIdentity;
};

// A list of parts in the class library's object-list form: the count, then
// every part with its class record. Reading treats the data as untrusted:
// objects that are not parts, null entries and references to objects read
// before are refused with ArchiveException, so no part is ever owned twice.
// Parts read before a failure stay in the list (the caller owns them).
void WritePartList(Archive &ar, const std::list<CLbParts *> &parts);
void ReadPartList(Archive &ar, std::list<CLbParts *> &into);
