/*
 * Turns a typed address into a dictionary key and runs the search through MultiDB_Search, leaving
 * the results in the caller's query. It also builds wildcard keys from partial postal codes.
 */
#include "data/ZipSearch.h"

#include "foundation/AddressText.h"
#include "foundation/StringHelpers.h"
#include "platform/postal/ZipQuery.h"

// The longest address key the search by address sends.
static constexpr size_t kAddressSearchMax = 99;

int SearchZipByAddress(const std::string &address, ZIPQUERY &q)
{
    std::string key = address;
    EraseLineBreaks(key);
    ToFullWidth(key);
    NormalizeAddressNumbers(key);
    // Kanji house numbers must be digits by now, or the cut below would miss them.
    const int digit = FindFirstDigit(key);
    if (digit >= 0)
        key.resize(static_cast<size_t>(digit));
    TruncateMbcsString(key, kAddressSearchMax);

    q.ClearKeys();
    if (key.empty()) {
        // Only a house number: no address to search, and nothing found.
        ZipClearResults(q);
        return kZipOk;
    }
    q.addressKey = key;
    int result = MultiDB_Search(q);
    // A failed search ends the retries at once; a double-byte key of 10 bytes is retried with 8,
    // then 6.
    for (int retry = 0; retry < 2 && result == kZipOk && q.prefs.empty() && key.size() > 1; ++retry) {
        TruncateMbcsString(key, key.size() - 1);
        q.addressKey = key;
        result = MultiDB_Search(q);
    }
    return result;
}

std::string MakeZipKey(const std::string &code)
{
    std::string key = code;
    if (key.size() < 7)
        key += '*';
    if (key.size() > kZipCodeKeyMax)
        key.resize(kZipCodeKeyMax);
    return key;
}
