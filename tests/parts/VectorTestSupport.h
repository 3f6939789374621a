#pragma once
// Helpers of the line-type part tests: stroke widths drawn on a recording
// context, round trips through the archive at a document version.

#include "PartsTestSupport.h"
#include "parts/PartGeometry.h"
#include "platform/DcRecording.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The pen widths of the strokes drawn, in order (device units).
inline std::vector<double> StrokeWidths(const RecordingDc &dc)
{
    std::vector<double> out;
    for (const DcOp &op : dc.ops)
        if (op.stroke)
            out.push_back(op.penWidth);
    return out;
}

// Stores the part as an object and loads it back at a document version.
inline QByteArray StorePart(CLbParts &part, uint32_t version = 0xF00)
{
    ArchiveDocument doc;
    doc.fileVersion = version;
    return StoreBytes([&](Archive &ar) { ar.WriteObject(&part); }, &doc);
}

template <class Part> std::unique_ptr<Part> LoadPart(const QByteArray &bytes, uint32_t version = 0xF00)
{
    ArchiveDocument doc;
    doc.fileVersion = version;
    CObject *obj = nullptr;
    LoadBytes(bytes, [&](Archive &ar) { obj = ar.ReadObject(RUNTIME_CLASS(CLbParts)); }, &doc);
    auto *part = dynamic_cast<Part *>(obj);
    if (!part)
        delete obj;
    return std::unique_ptr<Part>(part);
}

// The bytes of an object after its new-class record.
inline QByteArray Fields(const QByteArray &object, const char *className)
{
    return object.mid(6 + qsizetype(std::strlen(className)));
}

// A part as stored by hand: the rectangle part's fields then `tail`.
inline Bytes RectObject(const char *className, std::vector<CPointD> pts, double angle = 0, uint16_t flip = 0)
{
    Bytes b;
    b.newClass(className, uint16_t(CLbParts::kSchema & 0xFFFF));
    b.basePart(std::move(pts));
    b.f64(angle).u16(flip);
    return b;
}
