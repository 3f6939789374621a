// The postal-code dictionary's searches with random keys and selection
// indexes over a small dictionary. The input is a series of searches, split
// at "\n\n": each starts with four bytes (code set, kind and level, and the
// three selection indexes packed as one byte each), then the keys separated
// by "\n": postal code, telephone, address, corporate name.
#include "ZipFixture.h"
#include "platform/postal/ZipQuery.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ZIPQUERY *q = [] {
        auto *block = new ZIPQUERY;
        MultiDB_OpenBytes(*block, ZipFixtureBytes());
        return block;
    }();
    std::string_view in(reinterpret_cast<const char *>(data), size);
    int steps = 0;
    while (!in.empty() && steps++ < 32) {
        const size_t end = in.find("\n\n");
        std::string_view one = in.substr(0, end);
        in = end == std::string_view::npos ? std::string_view() : in.substr(end + 2);
        if (one.size() < 4)
            continue;
        q->ClearKeys();
        q->codeSet = (one[0] & 1) ? kZipOldCodes : kZipCurrentCodes;
        q->searchKind = (one[1] & 1) ? kZipSearchBelow : kZipSearchKeys;
        q->level = static_cast<ZipLevel>(1 + (static_cast<unsigned char>(one[1]) >> 1) % 3);
        q->prefIndex = static_cast<signed char>(one[2]) % 8;
        q->cityIndex = (static_cast<unsigned char>(one[3]) & 0x0F) - 2;
        q->townIndex = (static_cast<unsigned char>(one[3]) >> 4) - 2;
        one.remove_prefix(4);
        std::string *keys[] = {&q->zipKey, &q->telKey, &q->addressKey, &q->corpKey};
        for (std::string *key : keys) {
            const size_t nl = one.find('\n');
            *key = std::string(one.substr(0, nl));
            one = nl == std::string_view::npos ? std::string_view() : one.substr(nl + 1);
        }
        if (MultiDB_Search(*q) != kZipOk)
            continue;
        // What a successful search lists must be consistent with itself.
        if (q->searchKind == kZipSearchKeys && !q->prefs.empty() && (q->cities.empty() || q->towns.empty()))
            __builtin_trap();
        for (const auto &t : q->towns)
            if (!t.zip.empty() && t.zip.size() != 8)
                __builtin_trap();
    }
    return 0;
}
