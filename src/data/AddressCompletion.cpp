/*
 * Fills in a postal code and address, first by a direct dictionary query and then through the
 * search dialog. CompleteAddressFromDictionary drives both lookups on working copies, so the
 * caller's texts change only on success. The two lookups share the one query object, whose keys
 * the direct lookup clears before setting its own.
 */
#include "data/AddressCompletion.h"

#include "data/ZipFind.h"
#include "data/ZipSearch.h"
#include "foundation/AddressText.h"
#include "foundation/StringHelpers.h"
#include "foundation/FieldFold.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/postal/ZipQuery.h"

#include <algorithm>

bool IsSevenDigitZip(const std::string &zip)
{
    // "123-4567" has 8 bytes less 1 hyphen, which gives 7.
    return zip.size() - static_cast<size_t>(std::count(zip.begin(), zip.end(), '-')) == 7;
}

bool LookupAddressDirect(ZIPQUERY &q, Profile &profile, std::string &zip, std::string &address)
{
    q.ClearKeys();
    int result;
    if (IsSevenDigitZip(zip)) {
        q.codeSet = kZipCurrentCodes;
        q.zipKey = MakeZipKey(zip);
        result = MultiDB_Search(q);
    } else if (address.empty()) {
        return false;
    } else {
        result = SearchZipByAddress(address, q);
    }
    // Several matches, or none, settle nothing, and zip and address are still as they came in.
    if (result != kZipOk || q.prefs.size() != 1 || q.cities.size() != 1 || q.towns.size() != 1)
        return false;

    const ZIPAREA &pref = q.prefs[0], &city = q.cities[0], &town = q.towns[0];
    std::string s = profile.GetProfileInt("Config", "ZipDicCheck", 1) ? pref.name : std::string();
    s += city.name;
    s += town.name;
    const std::string c = city.name + town.name;
    // At least one of the two codes, the town's or the one given, must be complete for the result
    // to count.
    if (!IsSevenDigitZip(town.zip) && !IsSevenDigitZip(zip))
        return false;
    std::string r = town.zip;
    // A single corporate entry adds its address and replaces the town's code with its own, unless
    // the given address is already just the area name, with or without the prefecture.
    if (address != s && address != c && q.corps.size() == 1) {
        s += q.corps[0].address;
        r = q.corps[0].zip;
    }
    address = s;
    zip = r;
    return true;
}

namespace {

bool zipChar(char c)
{
    return (c >= '0' && c <= '9') || c == '*' || c == '?';
}

} // namespace

bool LookupAddressWithDialog(ZIPQUERY &q, Profile &profile, std::string &zip, std::string &address,
                             const std::string &tel, QWidget *parent, const ZipFindRunner &run)
{
    CZipFind dlg(q, profile, parent);
    // The code as typed, split where the dialog's two fields expect it: up
    // to three characters, one other character skipped, then the rest
    // without its hyphens.
    size_t i = 0;
    // "123-4567" fills the first field with "123", and the loop further down drops the hyphen and
    // gives "4567". In "12-3456" the first field gets "12", the hyphen is skipped here, and "3456"
    // follows.
    while (i < zip.size() && i < 3 && zipChar(zip[i]))
        dlg.m_strZip1.push_back(zip[i++]);
    if (i < zip.size() && i < 3 && !zipChar(zip[i]))
        ++i;
    for (; i < zip.size(); ++i) {
        if (zip[i] == '-')
            continue;
        // The first character that is neither digit, wildcard nor hyphen ends the code.
        if (!zipChar(zip[i]))
            break;
        dlg.m_strZip2.push_back(zip[i]);
    }
    dlg.m_strCity = address;
    dlg.m_strTel = tel;
    if ((run ? run(dlg) : dlg.DoModal()) != IDOK)
        return false;

    const std::string &p = dlg.m_strPref, &c = dlg.m_strCity, &w = dlg.m_strTown;
    const std::string n = dlg.m_bHojinTaken ? dlg.m_strHojin : std::string();
    const bool withPref = dlg.m_nZipDicCheck != 0;

    // The house number the user typed.
    std::string typed = address;
    EraseLineBreaks(typed);
    ToFullWidth(typed);
    NormalizeAddressNumbers(typed);
    std::string before, number, rest;
    // Only number and rest are used again below; the area part in front of them is replaced by the
    // dialog's choice.
    SplitAddress(typed, before, number, rest);
    RemoveLineBreaks(before, number, rest);

    std::string f;
    if (c.empty()) {
        f = withPref ? p : std::string();
        f += w;
    } else {
        // The prefecture is put in front only when the city text lacks it. If the city occurs in
        // the typed address, whatever stood before it is kept: prefecture P, typed "XC1" and city
        // "C" give "PXC".
        if (withPref && c.find(p) == std::string::npos) {
            const std::string x = p + address;
            const size_t at = x.find(c);
            f = at == std::string::npos ? p + c : x.substr(0, at + c.size());
        } else {
            f = c;
        }
        f += w;
        f += n;
    }
    std::string result = f + number + rest;
    EraseLineBreaks(result);
    zip = dlg.m_strZip1;
    address = result;
    return true;
}

bool CompleteAddressFromDictionary(ZIPQUERY &q, Profile &profile, std::string &zip, std::string &address,
                                   const std::string &tel, QWidget *parent, const ZipFindRunner &run)
{
    // A code typed with the input method on comes in full-width digits, with
    // the long-vowel mark for its hyphen: the dictionary is asked for the
    // code they stand for.
    const std::string key = FoldFieldText(zip, FieldAlphabet::Ascii);
    // Copies, so that a lookup that finds nothing leaves the caller's code and address as typed.
    std::string z = key, a = address;
    if (LookupAddressDirect(q, profile, z, a)) {
        // An address that already contains the found one stays as it is, and with it the house
        // number typed behind it.
        if (!a.empty() && address.find(a) == std::string::npos)
            address = a;
        // Compared with the folded key, not with the typed text: a full-width code that folds to
        // the code found keeps its typed form.
        if (z != key && z.size() >= 7)
            zip = z;
        return true;
    }
    z = key;
    a = address;
    if (LookupAddressWithDialog(q, profile, z, a, tel, parent, run)) {
        zip = z;
        address = a;
        return true;
    }
    return false;
}
