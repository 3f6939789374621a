#include "platform/ole/OleClientItem.h"

#include "platform/Codepage.h"
#include "platform/ole/CompoundFile.h"

#include <algorithm>
#include <cstring>

VESK_IMPLEMENT_DYNAMIC(OleClientItem, CObject)

namespace {

// What is looked at ahead to find the storage: the values before its length
// are 16 bytes as written here, but a writer that put a few more before it
// is still found. A storage is at least one 512-byte header long.
constexpr size_t kFirstRead = OleClientItem::kDefaultHeaderBytes + 4;
constexpr size_t kLookAhead = 72;
constexpr uint32_t kMinStorageBytes = 512;
// Longest type name kept for showing.
constexpr size_t kMaxNameBytes = 80;

uint32_t OleU32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A bounded reader over a stream's bytes.
struct Cursor {
    const std::vector<uint8_t> &b;
    size_t pos = 0;
    bool ok = true;

    uint32_t u32()
    {
        if (!ok || b.size() - pos < 4) {
            ok = false;
            return 0;
        }
        const uint32_t v = OleU32(b.data() + pos);
        pos += 4;
        return v;
    }
    void skip(uint64_t n)
    {
        if (!ok || n > b.size() - pos)
            ok = false;
        else
            pos += size_t(n);
    }
    // A string of n bytes up to its first NUL, cut to whole characters
    // within kMaxNameBytes.
    std::string text(uint32_t n)
    {
        if (!ok || n > b.size() - pos) {
            ok = false;
            return {};
        }
        std::string_view raw(reinterpret_cast<const char *>(b.data() + pos), n);
        pos += n;
        raw = raw.substr(0, raw.find('\0'));
        size_t keep = 0;
        while (keep < raw.size()) {
            const size_t len = codepage::charLength(raw, keep);
            if (keep + len > kMaxNameBytes || len == 0)
                break;
            keep += len;
        }
        std::string out(raw.substr(0, keep));
        for (char &c : out)
            if (static_cast<unsigned char>(c) < 0x20)
                c = ' ';
        return out;
    }
    // A clipboard format: none (0), a standard number, or a registered
    // name (given as 0 here: its picture cannot be drawn).
    uint32_t format()
    {
        const uint32_t marker = u32();
        if (marker == 0xFFFFFFFFu || marker == 0xFFFFFFFEu)
            return u32();
        skip(marker);
        return 0;
    }
};

} // namespace

bool ParseOlePresentation(const std::vector<uint8_t> &stream, OlePresentation &out)
{
    Cursor c{stream};
    out = {};
    out.format = c.format();
    const uint32_t deviceSize = c.u32();
    if (!c.ok || deviceSize < 4)
        return false;
    c.skip(deviceSize - 4);
    out.aspect = c.u32();
    c.u32(); // lindex
    c.u32(); // advise flags
    c.u32(); // reserved
    out.width = int32_t(c.u32());
    out.height = int32_t(c.u32());
    const uint32_t size = c.u32();
    if (!c.ok || size > stream.size() - c.pos || size == 0)
        return false;
    switch (out.format) {
    case OlePresentation::kBitmap:
    case OlePresentation::kDib:
    case OlePresentation::kMetafilePict:
    case OlePresentation::kEnhMetafile: break;
    default: return false;
    }
    out.data.assign(stream.begin() + c.pos, stream.begin() + c.pos + size);
    return true;
}

std::string ParseOleTypeName(const std::vector<uint8_t> &stream)
{
    Cursor c{stream};
    c.skip(28); // version and reserved fields
    std::string name = c.text(c.u32());
    if (!name.empty() || !c.ok)
        return name;
    c.format();
    return c.ok ? c.text(c.u32()) : std::string();
}

OleClientItem::OleClientItem() = default;
OleClientItem::~OleClientItem() = default;

void OleClientItem::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        if (m_header.empty()) {
            const std::vector<uint8_t> zeros(kDefaultHeaderBytes, 0);
            ar.Write(zeros.data(), zeros.size());
        } else {
            ar.Write(m_header.data(), m_header.size());
        }
        ar << uint32_t(m_storage.size());
        if (!m_storage.empty())
            ar.Write(m_storage.data(), m_storage.size());
        return;
    }

    // The bytes ahead are only looked at: an item without an object is
    // followed at once by what comes after it.
    std::vector<uint8_t> ahead(kLookAhead);
    ahead.resize(ar.Peek(ahead.data(), ahead.size()));
    if (ahead.size() < kFirstRead)
        throw ArchiveException(ArchiveException::EndOfFile, "embedded object: the item ends early");
    // A storage found is taken first, so that a longer header with zeros
    // where the storage length of the usual one stands is not mistaken for
    // an item without an object.
    for (size_t p = 4; p + sizeof CompoundFile::kSignature <= ahead.size(); ++p) {
        if (std::memcmp(ahead.data() + p, CompoundFile::kSignature, sizeof CompoundFile::kSignature) != 0)
            continue;
        const uint32_t size = OleU32(ahead.data() + p - 4);
        if (size < kMinStorageBytes || size > kMaxStorageBytes)
            continue;
        std::vector<uint8_t> header(p - 4);
        ar.ReadExact(header.data(), header.size());
        uint32_t stored = 0;
        ar >> stored;
        std::vector<uint8_t> storage = ar.ReadBytes(size);
        SetStoredBytes(std::move(header), std::move(storage));
        return;
    }
    if (OleU32(ahead.data() + kDefaultHeaderBytes) == 0) {
        // An item written without an object.
        std::vector<uint8_t> header(kDefaultHeaderBytes);
        ar.ReadExact(header.data(), header.size());
        uint32_t none = 0;
        ar >> none;
        SetStoredBytes(std::move(header), {});
        return;
    }
    throw ArchiveException(ArchiveException::BadValue, "embedded object: no storage found");
}

void OleClientItem::CopyItemFrom(const OleClientItem &other)
{
    if (&other != this)
        SetStoredBytes(other.m_header, other.m_storage);
}

void OleClientItem::SetStoredBytes(std::vector<uint8_t> header, std::vector<uint8_t> storage)
{
    m_header = std::move(header);
    m_storage = std::move(storage);
    ReadStorage();
}

void OleClientItem::ReadStorage()
{
    m_presentations.clear();
    m_best = -1;
    m_typeName.clear();
    CompoundFile file;
    if (!file.Open(m_storage))
        return;
    const QString presPrefix = QChar(2) + QStringLiteral("OlePres");
    std::vector<uint8_t> bytes;
    for (const CompoundFile::Entry *e : file.RootChildren()) {
        if (e->type != 2 || !e->name.startsWith(presPrefix) || !file.ReadStream(*e, bytes))
            continue;
        OlePresentation pres;
        if (ParseOlePresentation(bytes, pres))
            m_presentations.push_back(std::move(pres));
    }
    // The content before other aspects, then a picture that knows its size.
    auto rank = [](const OlePresentation &p) {
        return (p.aspect == 1 ? 0 : 2) + (p.width > 0 && p.height > 0 ? 0 : 1);
    };
    for (size_t i = 0; i < m_presentations.size(); ++i)
        if (m_best < 0 || rank(m_presentations[i]) < rank(m_presentations[size_t(m_best)]))
            m_best = int(i);
    if (const CompoundFile::Entry *e = file.FindRootStream(QChar(1) + QStringLiteral("CompObj")))
        if (file.ReadStream(*e, bytes))
            m_typeName = ParseOleTypeName(bytes);
}

const OlePresentation *OleClientItem::GetPresentation() const
{
    return m_best < 0 ? nullptr : &m_presentations[size_t(m_best)];
}

bool OleClientItem::GetExtent(int32_t &cx, int32_t &cy) const
{
    const OlePresentation *p = GetPresentation();
    if (!p || p->width <= 0 || p->height <= 0)
        return false;
    cx = p->width;
    cy = p->height;
    return true;
}
