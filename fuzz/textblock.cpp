// The stored text block of text parts: checked, unpacked, laid out and
// packed again, whatever its counts, indices and numbers claim.

#include "textengine/TextEngine.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CTextEngine e;
    if (e.LoadTextBlock(data, size) != TextBlockError::None)
        return 0;
    if (e.UnpackEditBuffer() != 1)
        std::abort();
    // The layout choices come from the block's own bytes so that both
    // directions, every alignment and auto-fit are reached.
    const uint8_t pick = size > 6 ? data[size - 1] : 0;
    e.m_layout.SetDirection(pick & 1);
    e.m_layout.SetAlign((pick >> 1) & 3);
    e.m_layout.SetAutoFit((pick >> 3) & 3);
    e.m_layout.SetColumnSpacing(int16_t((pick & 0x20) ? -60 : 10));
    e.SetTextFrame({0, 0, 40.0 + (pick & 0x40), 30});
    e.MeasureChars(nullptr);
    e.Reflow();
    e.LayoutCharsAndFitFrame();
    e.ScaleTextUniform(nullptr, 0.5);
    e.ApplyAutoFit(nullptr);
    bool sizeChanged = false;
    int result = 0;
    e.ApplyAttributesToRange({{2, 200}}, 0, 8191, sizeChanged, result);
    e.PackEditBuffer();
    // What was packed is a valid block again.
    if (e.HasTextBlock() && CheckTextBlock(e.TextBlock().data(), e.TextBlock().size()) != TextBlockError::None)
        std::abort();
    return 0;
}
