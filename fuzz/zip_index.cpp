// The postal-code dictionary reader over damaged files. The first byte picks
// raw bytes (the rest of the input is the file) or patches of the small
// dictionary (pairs of a 16-bit offset and a byte, then a length to cut it
// to), which reach the checks behind the header. A file that is accepted is
// then searched and listed through, so that every reference the checks let
// pass is read.
#include "ZipFixture.h"
#include "platform/postal/ZipQuery.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::string bytes;
    if (data[0] & 1) {
        bytes.assign(reinterpret_cast<const char *>(data + 1), size - 1);
    } else {
        bytes = ZipFixtureBytes();
        size_t i = 1;
        for (; i + 3 <= size && i < 1 + 3 * 64; i += 3) {
            const size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % bytes.size();
            bytes[at] = static_cast<char>(data[i + 2]);
        }
        if (i + 2 <= size)
            bytes.resize(std::min(bytes.size(), size_t(data[i]) | size_t(data[i + 1]) << 8));
    }
    ZIPQUERY q;
    if (MultiDB_OpenBytes(q, std::move(bytes)) != kZipOk)
        return 0;
    q.zipKey = "*";
    if (MultiDB_Search(q) != kZipOk)
        __builtin_trap();
    const size_t prefs = q.prefs.size();
    for (size_t p = 0; p < prefs; ++p) {
        q.searchKind = kZipSearchBelow;
        q.level = ZipLevel::cities;
        q.prefIndex = int(p);
        if (MultiDB_Search(q) != kZipOk)
            __builtin_trap();
        const size_t cities = q.cities.size();
        for (size_t c = 0; c < cities && c < 64; ++c) {
            q.level = ZipLevel::towns;
            q.cityIndex = int(c);
            if (MultiDB_Search(q) != kZipOk)
                __builtin_trap();
            const size_t towns = q.towns.size();
            for (size_t t = 0; t < towns && t < 64; ++t) {
                q.level = ZipLevel::belowTown;
                q.townIndex = int(t);
                MultiDB_Search(q);
            }
        }
    }
    for (const char *key : {"1*", "0?0*", "1000005"}) {
        q.ClearKeys();
        q.zipKey = key;
        MultiDB_Search(q);
    }
    q.ClearKeys();
    q.addressKey = "\x93\x8c"; // 東
    MultiDB_Search(q);
    q.ClearKeys();
    q.corpKey = "*\x83\x65*";
    MultiDB_Search(q);
    return 0;
}
