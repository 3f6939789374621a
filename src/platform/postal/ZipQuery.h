#pragma once
// The postal-code dictionary as the address dialogs use it: one query block,
// ZIPQUERY, that the application owns for the whole run. A search site
// clears the keys (ClearKeys), sets the keys and selection indexes it needs,
// calls MultiDB_Search and, when that answers 0, reads the result lists.
//
// The dictionary is a hierarchy: prefectures, their cities (a designated
// city's wards stand as cities of their own, 札幌市北区), the towns of a city,
// and the sub-entries of a town that has several postal codes. Corporate
// (large-user) codes belong to the town they are in.
//
// A search by key (kind 1) chooses a set of matches and lists, from it, the
// prefectures, the cities of the first prefecture, the towns of its first
// city and the sub-entries of the first town; the corporate list holds the
// corporate codes that the key itself matched. A listing (kind 2) lists one
// level below the selection index it names, within the matches of the last
// key search. "*" as the postal-code key matches everything.
//
// Old (3- and 5-digit) codes and telephone numbers have no data here: such
// searches answer kZipNoData.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace postal {
class ZipIndex;
struct ZipMatches;
} // namespace postal

// Results of MultiDB_Open and MultiDB_Search.
constexpr int kZipOk = 0;
constexpr int kZipNotOpen = 1;   // no dictionary (not opened, or refused)
constexpr int kZipNoData = 2;    // telephone numbers, old postal codes
constexpr int kZipBadQuery = 3;  // a key longer than its limit, no key, a bad index

// Code sets.
constexpr int kZipOldCodes = 1;
constexpr int kZipCurrentCodes = 2;

// Search kinds.
constexpr int kZipSearchKeys = 1;
constexpr int kZipSearchBelow = 2;

// What a search of kind 2 lists.
enum class ZipLevel { cities = 1, towns = 2, belowTown = 3 };

// Longest keys, in bytes.
constexpr size_t kZipCodeKeyMax = 15;
constexpr size_t kZipTelKeyMax = 15;
constexpr size_t kZipAddressKeyMax = 202;
constexpr size_t kZipCorpKeyMax = 100;

// One prefecture, city, town or sub-entry.
struct ZIPAREA {
    std::string oldZip; // old postal code (none in this dictionary)
    std::string zip;    // current 7-digit postal code, or empty
    std::string name;
    std::string text;   // a second text of the record, never shown
};

// One corporate code.
struct ZIPCORP {
    std::string oldZip;
    std::string zip;
    std::string name;
    std::string text;
    std::string address; // the part of the address after the town
};

struct ZIPQUERY {
    ZIPQUERY();
    ~ZIPQUERY();
    ZIPQUERY(const ZIPQUERY &) = delete;
    ZIPQUERY &operator=(const ZIPQUERY &) = delete;

    // The folder that holds the dictionary file.
    std::string dicFolder;

    int searchKind = kZipSearchKeys;
    ZipLevel level = ZipLevel::cities; // for kind 2
    int codeSet = kZipCurrentCodes;
    // Keys (code page 932). A postal code may end in "*" (the rest is
    // anything) and hold "?" (any one digit); "-" is ignored. The corporate
    // name may hold "*" wildcards.
    std::string zipKey;
    std::string telKey;
    std::string addressKey;
    std::string corpKey;

    // Selection indexes into the result lists of the last search.
    int prefIndex = 0;
    int cityIndex = 0;
    int townIndex = 0;

    std::vector<ZIPAREA> prefs;
    std::vector<ZIPAREA> cities;
    std::vector<ZIPAREA> towns;
    std::vector<ZIPAREA> subs;
    std::vector<ZIPCORP> corps;

    // Why opening failed, for whoever wants to say more than that it did.
    std::string openError;

    // Empties every key and sets the kind, level and code set back to their
    // defaults, so that nothing of an earlier search filters the next one.
    void ClearKeys();
    bool IsOpen() const { return index != nullptr; }
    // What the data is and how current, or empty when not open.
    std::string DataInfo() const;

    // The dictionary and the matches of the last key search.
    std::shared_ptr<const postal::ZipIndex> index;
    std::shared_ptr<postal::ZipMatches> matches;
};

// Opens the dictionary file in q.dicFolder.
int MultiDB_Open(ZIPQUERY &q);
int MultiDB_Search(ZIPQUERY &q);
int MultiDB_Close(ZIPQUERY &q);
// Opens a dictionary held in memory (tests, fuzzing).
int MultiDB_OpenBytes(ZIPQUERY &q, std::string bytes);

// Empties the result lists and the matches, as a key search that found
// nothing would: later listings list nothing.
void ZipClearResults(ZIPQUERY &q);

// Resets the whole block and opens the dictionary of folder; true on success.
bool OpenZipDictionary(ZIPQUERY &q, const std::string &folder);

// The code of the chosen code set of a record.
inline const std::string &ZipCodeOf(const ZIPAREA &a, int codeSet)
{
    return codeSet == kZipOldCodes ? a.oldZip : a.zip;
}
inline const std::string &ZipCodeOf(const ZIPCORP &c, int codeSet)
{
    return codeSet == kZipOldCodes ? c.oldZip : c.zip;
}
