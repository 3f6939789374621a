#pragma once
// Small compound files and embedded-object items built in memory, for tests,
// seeds and galleries: a version 3 file (512-byte sectors) whose root holds
// the given streams, small ones in the mini stream; the streams an embedded
// object keeps (a cached picture, the type names); and the item's archive
// form around a storage.

#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cfbytes {

inline void Put16(std::vector<uint8_t> &b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

inline void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

inline void Append32(std::vector<uint8_t> &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

struct Stream {
    QString name;
    std::vector<uint8_t> data;
};

constexpr uint32_t kEnd = 0xFFFFFFFEu;
constexpr uint32_t kFree = 0xFFFFFFFFu;
constexpr uint32_t kFatSect = 0xFFFFFFFDu;

// A compound file whose root storage holds the streams, in order.
inline std::vector<uint8_t> Build(const std::vector<Stream> &streams)
{
    constexpr uint32_t S = 512, M = 64, cutoff = 4096;
    auto sectorsFor = [](size_t n, uint32_t unit) { return uint32_t((n + unit - 1) / unit); };

    // The mini stream: small streams one after another in 64-byte units.
    std::vector<uint8_t> mini;
    std::vector<uint32_t> miniFat;
    std::vector<uint32_t> start(streams.size(), kEnd);
    for (size_t i = 0; i < streams.size(); ++i) {
        const auto &d = streams[i].data;
        if (d.empty() || d.size() >= cutoff)
            continue;
        const uint32_t first = uint32_t(mini.size() / M), n = sectorsFor(d.size(), M);
        start[i] = first;
        for (uint32_t k = 0; k < n; ++k)
            miniFat.push_back(k + 1 < n ? first + k + 1 : kEnd);
        mini.insert(mini.end(), d.begin(), d.end());
        mini.resize(size_t(first + n) * M, 0);
    }
    const uint32_t dirSectors = sectorsFor((streams.size() + 1) * 128, S);
    const uint32_t miniFatSectors = sectorsFor(miniFat.size() * 4, S);
    const uint32_t miniSectors = sectorsFor(mini.size(), S);
    uint32_t bigSectors = 0;
    for (const auto &s : streams)
        if (s.data.size() >= cutoff)
            bigSectors += sectorsFor(s.data.size(), S);
    const uint32_t rest = dirSectors + miniFatSectors + miniSectors + bigSectors;
    uint32_t fatSectors = 1;
    while (fatSectors * (S / 4) < fatSectors + rest)
        ++fatSectors;

    std::vector<uint32_t> fat(size_t(fatSectors) * (S / 4), kFree);
    uint32_t next = 0;
    auto chain = [&](uint32_t n) {
        const uint32_t first = n ? next : kEnd;
        for (uint32_t k = 0; k < n; ++k, ++next)
            fat[next] = k + 1 < n ? next + 1 : kEnd;
        return first;
    };
    for (uint32_t k = 0; k < fatSectors; ++k)
        fat[next++] = kFatSect;
    const uint32_t dirStart = chain(dirSectors);
    const uint32_t miniFatStart = chain(miniFatSectors);
    const uint32_t miniStart = chain(miniSectors);
    for (size_t i = 0; i < streams.size(); ++i)
        if (streams[i].data.size() >= cutoff)
            start[i] = chain(sectorsFor(streams[i].data.size(), S));
    const uint32_t total = next;

    std::vector<uint8_t> out(size_t(total + 1) * S, 0);
    static const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(sig, sig + 8, out.begin());
    Put16(out, 24, 0x3E);
    Put16(out, 26, 3);
    Put16(out, 28, 0xFFFE);
    Put16(out, 30, 9);
    Put16(out, 32, 6);
    Put32(out, 44, fatSectors);
    Put32(out, 48, dirStart);
    Put32(out, 56, cutoff);
    Put32(out, 60, miniFatSectors ? miniFatStart : kEnd);
    Put32(out, 64, miniFatSectors);
    Put32(out, 68, kEnd);
    for (uint32_t i = 0; i < 109; ++i)
        Put32(out, 76 + 4 * i, i < fatSectors ? i : kFree);
    auto sectorAt = [&](uint32_t sector) { return size_t(sector + 1) * S; };
    for (size_t i = 0; i < fat.size(); ++i)
        Put32(out, sectorAt(uint32_t(i / (S / 4))) + (i % (S / 4)) * 4, fat[i]);

    // Directory: the root, then each stream as the right neighbour of the
    // one before it.
    auto entry = [&](size_t index, const QString &name, uint8_t type, uint32_t first, uint32_t size, uint32_t right,
                     uint32_t child) {
        const size_t at = sectorAt(dirStart + uint32_t(index / 4)) + (index % 4) * 128;
        for (int k = 0; k < name.size() && k < 31; ++k)
            Put16(out, at + size_t(k) * 2, name[k].unicode());
        Put16(out, at + 64, uint16_t((std::min<qsizetype>(name.size(), 31) + 1) * 2));
        out[at + 66] = type;
        out[at + 67] = 1;
        Put32(out, at + 68, kFree);
        Put32(out, at + 72, right);
        Put32(out, at + 76, child);
        Put32(out, at + 116, first);
        Put32(out, at + 120, size);
    };
    for (size_t i = streams.size() + 1; i < size_t(dirSectors) * 4; ++i) {
        const size_t at = sectorAt(dirStart + uint32_t(i / 4)) + (i % 4) * 128;
        Put32(out, at + 68, kFree);
        Put32(out, at + 72, kFree);
        Put32(out, at + 76, kFree);
    }
    entry(0, QStringLiteral("Root Entry"), 5, mini.empty() ? kEnd : miniStart, uint32_t(mini.size()), kFree,
          streams.empty() ? kFree : 1);
    for (size_t i = 0; i < streams.size(); ++i)
        entry(i + 1, streams[i].name, 2, start[i], uint32_t(streams[i].data.size()),
              i + 1 < streams.size() ? uint32_t(i + 2) : kFree, kFree);
    for (size_t i = 0; i < miniFat.size(); ++i)
        Put32(out, sectorAt(miniFatStart + uint32_t(i / (S / 4))) + (i % (S / 4)) * 4, miniFat[i]);
    for (size_t i = 0; i < miniFatSectors * (S / 4); ++i)
        if (i >= miniFat.size())
            Put32(out, sectorAt(miniFatStart + uint32_t(i / (S / 4))) + (i % (S / 4)) * 4, kFree);
    for (size_t i = 0; i < mini.size(); ++i)
        out[sectorAt(miniStart + uint32_t(i / S)) + i % S] = mini[i];
    for (size_t i = 0; i < streams.size(); ++i) {
        const auto &d = streams[i].data;
        if (d.size() < cutoff)
            continue;
        for (size_t k = 0; k < d.size(); ++k)
            out[sectorAt(start[i] + uint32_t(k / S)) + k % S] = d[k];
    }
    return out;
}

// A cached-picture stream: a standard clipboard format, no target device.
inline std::vector<uint8_t> PresentationStream(uint32_t format, uint32_t aspect, int32_t width, int32_t height,
                                               const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> b;
    Append32(b, 0xFFFFFFFFu);
    Append32(b, format);
    Append32(b, 4); // target device: none
    Append32(b, aspect);
    Append32(b, 0xFFFFFFFFu); // lindex
    Append32(b, 2);           // advise flags
    Append32(b, 0);
    Append32(b, uint32_t(width));
    Append32(b, uint32_t(height));
    Append32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A "\1CompObj" stream with the user type (code page 932) and program name.
inline std::vector<uint8_t> CompObjStream(const std::string &userType, const std::string &progId)
{
    std::vector<uint8_t> b(28, 0);
    Put32(b, 0, 0xFFFE0001u);
    Put32(b, 4, 0x00000A03u);
    Put32(b, 8, 0xFFFFFFFFu);
    auto text = [&](const std::string &s) {
        if (s.empty()) {
            Append32(b, 0);
            return;
        }
        Append32(b, uint32_t(s.size() + 1));
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    };
    text(userType);
    Append32(b, 0); // no clipboard format
    text(progId);
    return b;
}

inline QString PresName(int n)
{
    return QChar(2) + QStringLiteral("OlePres%1").arg(n, 3, 10, QChar('0'));
}

inline QString CompObjName()
{
    return QChar(1) + QStringLiteral("CompObj");
}

// An uncompressed 24-bit packed DIB of w x h pixels in one colour (0xRRGGBB).
inline std::vector<uint8_t> SolidDib(int w, int h, uint32_t rgb)
{
    const size_t row = (size_t(w) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> b(40 + row * size_t(h), 0);
    Put32(b, 0, 40);
    Put32(b, 4, uint32_t(w));
    Put32(b, 8, uint32_t(h));
    Put16(b, 12, 1);
    Put16(b, 14, 24);
    Put32(b, 20, uint32_t(row * size_t(h)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = 40 + row * size_t(y) + size_t(x) * 3;
            b[at] = uint8_t(rgb);
            b[at + 1] = uint8_t(rgb >> 8);
            b[at + 2] = uint8_t(rgb >> 16);
        }
    return b;
}

// The item's archive form: the values before the object (headerBytes of
// them, the first 16 as the library writes them), the storage's length and
// the storage.
inline std::vector<uint8_t> ItemBytes(const std::vector<uint8_t> &storage, size_t headerBytes = 16)
{
    std::vector<uint8_t> b(headerBytes, 0);
    for (size_t i = 0; i < headerBytes; ++i)
        b[i] = uint8_t(0x10 + i);
    Append32(b, uint32_t(storage.size()));
    b.insert(b.end(), storage.begin(), storage.end());
    return b;
}

} // namespace cfbytes
