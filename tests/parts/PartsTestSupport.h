#pragma once
// Fakes and helpers shared by the parts tests: a window with a plain device
// mapping, application services that count their calls, and archive helpers.

#include "parts/AppServices.h"
#include "parts/HostWindow.h"
#include "parts/LbEventDefine.h"
#include "parts/LbParts.h"
#include "platform/Archive.h"
#include "platform/Dc.h"
#include "platform/DcClient.h"
#include "platform/DcRegion.h"

#include <QBuffer>
#include <QByteArray>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Device = layout × scale + origin, truncated like a device context.
class FakeWindow : public HostWindow
{
public:
    double scale = 1.0;
    IntPoint origin;
    std::vector<IntRect> invalidRects;
    std::vector<IntRect> invalidRegions; // their boxes
    int captures = 0;

    IntPoint LPtoDP(IntPoint p) const override { return {int(p.x * scale) + origin.x, int(p.y * scale) + origin.y}; }
    IntPoint DPtoLP(IntPoint p) const override
    {
        return {int((p.x - origin.x) / scale), int((p.y - origin.y) / scale)};
    }
    void InvalidateRect(const IntRect *rect, bool) override
    {
        invalidRects.push_back(rect ? *rect : IntRect{-1, -1, -1, -1});
    }
    void InvalidateRegion(const Region &region, bool) override { invalidRegions.push_back(region.Box()); }
    // With a mirror the window gives client contexts on it (identity
    // mapping: use scale 1 and no origin with it).
    ScreenMirror *mirror = nullptr;
    std::unique_ptr<Dc> GetClientDC() override { return mirror ? std::make_unique<ClientDc>(*mirror) : nullptr; }
    void SetCapture() override { ++captures; }
    void ReleaseCapture() override { --captures; }
};

// A host whose fine selection can be switched.
class FakeHost : public CLbEventDefine
{
public:
    bool fine = false;
    bool IsFineSelect(CLbParts *) override { return fine; }
};

class RecordingServices : public AppServices
{
public:
    int refreshes = 0;
    int purges = 0;
    std::vector<CLbParts *> listed;
    std::vector<CLbParts *> removed;
    bool printJob = false;
    int printDirect = 0;

    void RefreshBlockEffectDlg() override { ++refreshes; }
    void AddPartToObjectList(CLbParts *p) override { listed.push_back(p); }
    void RemovePart(CLbParts *p, bool) override { removed.push_back(p); }
    void PurgeEmptyItems() override { ++purges; }
    bool IsPrintJobActive() override { return printJob; }
    int GetProfileInt(const char *section, const char *entry, int def) override
    {
        if (std::string(section) == "Config" && std::string(entry) == "PrintDirect")
            return printDirect;
        return def;
    }
};

// Installs services for the lifetime of a test.
struct ServicesScope {
    RecordingServices services;
    AppServices *previous;
    ServicesScope() : previous(AppServices::Install(&services)) {}
    ~ServicesScope() { AppServices::Install(previous); }
};

// Stores with fn into bytes.
inline QByteArray StoreBytes(const std::function<void(Archive &)> &fn, ArchiveDocument *doc = nullptr)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    {
        Archive ar(&buf, Archive::Store);
        ar.m_pDocument = doc;
        fn(ar);
        ar.Flush();
    }
    return bytes;
}

inline void LoadBytes(const QByteArray &bytes, const std::function<void(Archive &)> &fn, ArchiveDocument *doc = nullptr)
{
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    Archive ar(&buf, Archive::Load);
    ar.m_pDocument = doc;
    fn(ar);
}

// Little-endian byte builder for hand-made archives.
struct Bytes {
    QByteArray data;
    Bytes &u16(uint16_t v)
    {
        data.append(char(v & 0xFF)).append(char(v >> 8));
        return *this;
    }
    Bytes &u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes &f64(double v)
    {
        uint64_t b;
        std::memcpy(&b, &v, 8);
        for (int i = 0; i < 8; ++i)
            data.append(char((b >> (8 * i)) & 0xFF));
        return *this;
    }
    // A new-class tag with its schema and name.
    Bytes &newClass(const char *name, uint16_t schema)
    {
        u16(0xFFFF).u16(schema).u16(uint16_t(std::strlen(name)));
        data.append(name);
        return *this;
    }
    // A reference to a class or object read before.
    Bytes &classRef(uint16_t index) { return u16(uint16_t(0x8000 | index)); }
    Bytes &objectRef(uint16_t index) { return u16(index); }
    // The base part's fields as the current schema stores them.
    Bytes &basePart(std::vector<CPointD> pts, int lock = 0, int notPrint = 0, uint16_t flags = 0, int transp = 0,
                    int blur = 0)
    {
        u32(uint32_t(pts.size()));
        for (auto &p : pts)
            f64(p.x).f64(p.y);
        return u32(lock).u32(notPrint).u16(flags).u32(transp).u32(blur);
    }
};

inline bool AllFinite(CLbParts &p)
{
    CPointD *pts = p.GetPoints();
    for (uint32_t i = 0; i < p.GetPointCount(); ++i)
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y))
            return false;
    for (uint32_t i = 0; i < p.GetPointCount(); ++i)
        if (!std::isfinite(p.PointArray()[i].x) || !std::isfinite(p.PointArray()[i].y))
            return false;
    return std::isfinite(p.GetAngle());
}
