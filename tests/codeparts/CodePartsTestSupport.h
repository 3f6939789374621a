#pragma once
// Shared by the code part tests: code page 932 from UTF-8, a 600 dpi sheet
// in layout units, and a host that answers merge columns.

#include "parts/LbEventDefine.h"
#include "platform/Codepage.h"
#include "platform/DcRaster.h"
#include "../support/Sjis.h"

#include <map>
#include <memory>
#include <string>

constexpr int kTestDpi = 600;

// A white raster sheet of w x h layout units (0.1 mm) at 600 dpi.
inline std::unique_ptr<RasterDc> Sheet(int w, int h, bool printing = false)
{
    auto dc = std::make_unique<RasterDc>(w * kTestDpi / 254, h * kTestDpi / 254, kTestDpi, kTestDpi);
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(254, 254);
    dc->SetViewportExt(kTestDpi, kTestDpi);
    dc->SetPrinting(printing);
    return dc;
}

// Dark pixels of an image.
inline int DarkPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

// A host whose current record holds the given cells.
class RecordHost : public CLbEventDefine
{
public:
    std::map<int, std::string> cells;
    std::vector<int> asked;
    const std::string *GetFieldValue(const void *field, int &type, int &extra) override
    {
        const auto *request = static_cast<const int32_t *>(field);
        asked.push_back(request[1]);
        type = 0;
        extra = 1;
        const auto it = cells.find(request[1]);
        return it == cells.end() ? nullptr : &it->second;
    }
};
