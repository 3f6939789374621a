#pragma once
// Art-text blocks for tests, galleries, fuzzing and benchmarks: a measured
// block of a given text in the default Japanese face, and a document version
// for archives.

#include "platform/Codepage.h"
#include "textengine/ArtTextParam.h"

#include <string>

// UTF-8 to code page 932.
inline std::string ArtSjis(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or("");
}

// A new block of the text (UTF-8), geometry and shape kind, measured at
// 254 units per inch (layout units of 0.1 mm).
inline ARTTEXTPARAM MeasuredArtParam(const char *utf8, int geometry, int kind, int sizeTenthsPt = 200)
{
    ARTTEXTPARAM p = NewArtTextParam();
    p.raw[art::Geometry] = uint8_t(geometry);
    p.set<uint16_t>(art::ShapeKind, uint16_t(kind));
    if (geometry == 1)
        p.set<uint16_t>(art::Orientation, kind == 3 || kind == 5 || kind == 7 ? 1 : 0);
    p.set<uint16_t>(art::Size, uint16_t(sizeTenthsPt));
    p.SetText(ArtSjis(utf8));
    CArtShared::MeasureText(p, 254.0);
    return p;
}
