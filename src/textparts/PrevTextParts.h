#pragma once
// The sample shown by the text attribute sheet: a text part that is never
// placed on a page. Each paint hands it the sheet's current layout,
// gradients, character style and frame fill with the sample text; the part
// rebuilds its whole text in that one style, sizes its frame to the text and
// draws like any text part, so the sample shows exactly what a text part with
// these attributes would.

#include "foundation/AttributeRecords.h"
#include "parts/LbRectParts.h"
#include "textengine/TextEngine.h"
#include "textengine/TextRender.h"

class CPrevTextParts : public CLbRectParts, public CTextEngine
{
public:
    CPrevTextParts();
    ~CPrevTextParts() override;

    // Replaces the text by the sample (code page 932, `length` bytes) in the
    // one style and lays it out with `dc` measuring; lines break only at
    // newlines, control and other illegal bytes show as full stops.
    void SetPreviewText(const TEXTLAYOUT &layout, int length, TextMetricsProvider *dc, const TEXTGRAD &fillGrad,
                        const TEXTGRAD &shadowGrad, const TEXTSTYLE &style, const FILLPARAM &frameFill,
                        const char *text);

    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;

    // The frame is the part's own rectangle.
    CRectD GetTextFrame() const override;
    void SetTextFrame(const CRectD &rc) override;

    TEXTGRAD m_fillGrad;
    TEXTGRAD m_shadowGrad;
    FILLPARAM m_frameFill;
    // Non-zero: the text is cut out, and shows as a text part with that
    // flag shows on screen (a hairline outline in the options' outline
    // colour).
    uint16_t m_wOutlineOnly = 0;
};
