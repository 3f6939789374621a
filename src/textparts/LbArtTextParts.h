#pragma once
// The art-text part: one short line of text drawn from its glyph outlines,
// set along a path (CTypeAlign) or deformed into an envelope (CHenkei),
// optionally extruded. The part keeps the authoritative art-text block and
// hands a copy to the live engine before every layout and drawing; its
// rectangle follows the live engine's extent.

#include "parts/LbRectParts.h"
#include "parts/StockParamParts.h"
#include "textengine/ArtTextParam.h"
#include "textengine/Henkei.h"
#include "textengine/TypeAlign.h"

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

class CLbArtTextParts : public CLbRectParts
{
    VESK_DECLARE_SERIAL(CLbArtTextParts)
public:
    enum : int { DRAG_FREE = 1, DRAG_UNIFORM = 4 };

    CLbArtTextParts();
    CLbArtTextParts(const CLbArtTextParts &other);
    ~CLbArtTextParts() override;

    // A new part from a block as the art-text sheet made it, at `scale`
    // device units per inch (the host's 254), sized to its natural extent.
    void CreateFromParam(const ARTTEXTPARAM &p, double scale, CPointD topLeft);

    // --- own operations ---
    // Sets the text (when given) and measures the block; false when a font
    // cannot be made (the measurements stay as they were).
    bool SetText(const std::string *text);
    std::string GetText() const;
    void ApplyAttributes(bool keepGeometry);
    void RecalcLayout();
    void FitRectToText();
    // The live engine's laid-out size.
    CPointD EngineExtent() const;
    // The smallest extent a handle drag may leave.
    CPointD MinimumExtent() const;
    bool QueryFlagD() const { return m_nGeometry == 1; }

    // Attribute queries by kind: 1 full-width face (added to faces), 2 size,
    // 3 six style entries (and extra 1 when both faces are equal), 4 fill
    // colour, 15 half-width face. 0 for other kinds.
    struct AttrQuery {
        std::vector<std::string> faces;
        double size = 0;
        int styles[6] = {};
        COLORREF color = 0;
        int extra = 0;
    };
    int GetFontNames(int kind, AttrQuery &out) const;
    // Kinds 1 and 15: each face looked up among {old, new} pairs.
    int ReplaceFontName(int kind, const std::vector<std::pair<std::string, std::string>> &pairs);
    struct AttrValue {
        std::string face;
        uint16_t size = 0;
        int styles[6] = {};
        COLORREF color = 0;
    };
    int SetAttribute(int kind, const AttrValue &value, const int mask[6] = nullptr);
    // A handle drag of the frame while points are edited: the edge the
    // handle moves stops at the minimum extent. The offset is the handle's
    // move on the page; it comes back shortened where the edge stopped.
    void DragHandleContent(CLbEventDefine *host, int dragFlags, int &handle, CPointD &offset, int w1, int w2,
                           int w3, int w4) override;
    // The same rule on a proposed frame in the part's unturned, unflipped
    // frame, with the handle in that frame.
    void KeepMinimumExtent(int handle, CRectD &proposed) const;

    // --- CLbParts ---
    void Serialize(Archive &ar) override;
    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void MakeSquare() override;
    void FitToContent(double *maxSize, Dc *dc) override;
    bool CanFitToContent() override { return true; }
    void Flip(CLbEventDefine *host, int horizontal) override;
    bool IsEmpty() override { return m_param.TextLength() == 0; }
    bool IsText() override { return false; }
    CLbParts *Clone(int extra = 0) override;
    bool IsBlankStyle() override { return m_wOutlineOnly != 0; }
    // The faces as every part kind answers them: property 1 adds the
    // full-width face and 15 the half-width one to a std::vector<std::string>;
    // SetProperty 1 or 15 takes a FontReplacements list for both faces.
    bool GetProperty(unsigned id, void *out, int *extra) override;
    bool SetProperty(unsigned id, const void *in, int *extra) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;

    uint8_t m_nGeometry = 0;
    double m_dScale = 0;
    uint16_t m_wOutlineOnly = 0;
    CTypeAlign m_typeAlign;
    CHenkei m_henkei;
    int32_t m_nWizardRole = 0;
    ARTTEXTPARAM m_param;
    int32_t m_nDragFlags = 0;

private:
    // The live engine takes the part's block.
    void PushBlock();
    // The engine follows a frame scaled by (sx, sy) and the frame then takes
    // the engine's extent.
    void RefitEngine(CLbEventDefine *host, double sx, double sy, CPointD centre);
    void ScaleFrameTo(CPointD extent, CPointD centre);
    void Update();
};

// The render-cache key of art text: the rectangle's key and the drawn state
// of both engines, kept as their stored bytes.
class CStockParamArtTextParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    QByteArray engines;
    static QByteArray Snapshot(CLbArtTextParts &part);
};
