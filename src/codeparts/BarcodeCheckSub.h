#pragma once
// The character checks that decide whether a text can be encoded in a
// barcode type. They look at characters only (the lengths are the callers'
// rules) and work on code page 932 bytes: a double-byte character fails every
// check, and an empty text passes every one.

#include "platform/Archive.h"

#include <string>

class CBarcodeCheckSub : public CObject
{
    VESK_DECLARE_SERIAL(CBarcodeCheckSub)
public:
    // The byte that stands for the next CODE128 special code in the data.
    static constexpr unsigned char kSpecialMarker = 0xDB;

    // Digits only.
    int IsNumeric(std::string text);
    // Digits, capitals and "-. $/+%".
    int IsCode39(std::string text);
    // Printable ASCII, and special-code markers when their count matches.
    int IsCode128(std::string text, int specialCount);
    // 0x20 to 0x7E.
    int IsCode128Char(unsigned char c);
    // The number of markers (trail bytes of double-byte characters never
    // count) equals count.
    int CheckSpecialCodeCount(const char *text, int count);
    // A start and a stop character of "ABCDabcd" around digits and "-$:/.+";
    // with showMessages the failure is told in a message box.
    int IsNW7(std::string text, int showMessages);
    // Digits, capitals and '-'.
    int IsCustomerCode(const char *text);
};
