#pragma once
// Completing an address card's postal code and first address line from the
// postal-code dictionary: first a direct lookup that needs no dialog (by a
// full 7-digit code, else by the address text), settling when the dictionary
// gives exactly one prefecture, city and town; otherwise the address search
// dialog, whose choice is joined with the house number the user had typed.

#include <functional>
#include <string>

class CZipFind;
class Profile;
class QWidget;
struct ZIPQUERY;

// True when the text, without its "-", is exactly 7 bytes.
bool IsSevenDigitZip(const std::string &zip);

// The direct lookup: true with address and zip set to the composed address
// and its code.
bool LookupAddressDirect(ZIPQUERY &q, Profile &profile, std::string &zip, std::string &address);

// Runs the dialog modally and answers IDOK or IDCANCEL; tests drive it.
using ZipFindRunner = std::function<int(CZipFind &)>;

// The dialog lookup: true, with zip and address set, when the user confirmed
// a choice. Without a runner the dialog runs modally.
bool LookupAddressWithDialog(ZIPQUERY &q, Profile &profile, std::string &zip, std::string &address,
                             const std::string &tel, QWidget *parent = nullptr, const ZipFindRunner &run = {});

// The "住所検索" button of the address card: completes zip and address (the
// card's postal code and first address line) and answers true when it did,
// so that the card moves the focus to the end of the address line.
bool CompleteAddressFromDictionary(ZIPQUERY &q, Profile &profile, std::string &zip, std::string &address,
                                   const std::string &tel, QWidget *parent = nullptr, const ZipFindRunner &run = {});
