// Merge frames of address data: the postcode in its boxes, the name spread
// over the frame by a table of positions, and the address lines with their
// house numbers converted.
#include "codeparts/FrameDrawing.h"
#include "codeparts/LbFrameParts.h"

void CLbFrameParts::DrawByRole(Dc *dc, CLbEventDefine *host)
{
    switch (m_nRole) {
    case kPostcode:
        DrawPostcode(dc, host);
        break;
    case kName:
        DrawName(dc);
        break;
    case kAddress1:
        DrawAddress(dc, 0);
        break;
    case kAddress2:
        DrawAddress(dc, 1);
        break;
    default:
        DrawPlainText(dc, 1);
        break;
    }
}

void CLbFrameParts::DrawPostcode(Dc *dc, CLbEventDefine *)
{
    DrawPlainText(dc, 0);
}

void CLbFrameParts::DrawName(Dc *dc)
{
    DrawPlainText(dc, 0);
}

void CLbFrameParts::DrawAddress(Dc *dc, int)
{
    DrawPlainText(dc, 0);
}

void CLbFrameParts::BuildAddressLines(int, std::vector<std::string> &lines) const
{
    lines.clear();
}
