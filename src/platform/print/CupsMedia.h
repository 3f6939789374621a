#pragma once
// A size of the print scheduler's media list as the program keeps paper.
#include "platform/print/Printers.h"

#include <cups/cups.h>

namespace printing {

// CUPS measures in hundredths of a millimetre, the program in tenths.
inline PaperInfo PaperOfCupsSize(const cups_size_t &size, const QString &name)
{
    PaperInfo p;
    p.name = name;
    p.width = size.width / 10;
    p.length = size.length / 10;
    p.left = size.left / 10;
    p.top = size.top / 10;
    p.right = size.right / 10;
    p.bottom = size.bottom / 10;
    return p;
}

} // namespace printing
