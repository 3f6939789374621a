#pragma once
// What a QR code on a label holds for mobile phones: an address-book entry, a
// mail, a bookmark or a plain text, and the text each becomes in the phone
// formats ("DoCoMo", "SoftBank/au") or the general-purpose one. Strings are
// code page 932 bytes.

#include "foundation/FieldFold.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class Archive;

class CQRCodeData
{
public:
    enum Mode : int32_t { kModeDocomo = 0, kModeSoftbankAu = 1, kModeGeneral = 2 };
    enum Kind : int32_t { kAddressBook = 0, kMail = 1, kBookmark = 2, kText = 3 };
    // The thirteen strings, in stored order.
    enum Field : int {
        kName,
        kReading,
        kTel1,
        kTel2,
        kMail1,
        kMail2,
        kMemo,
        kMailTo,
        kSubject,
        kBody,
        kTitle,
        kUrl,
        kTextBody,
        kFieldCount
    };

    int32_t m_nMode = kModeDocomo;
    int32_t m_nKind = kAddressBook;
    std::array<std::string, kFieldCount> m_str;

    // Stored form: kind, mode (int32 each), then the strings in order.
    void Serialize(Archive &ar);
    bool operator==(const CQRCodeData &) const = default;
};

// The alphabet a field is kept in, where it has a narrower one than what
// the input method gives: the reading in half-width katakana, the numbers
// and addresses in ASCII.
std::optional<FieldAlphabet> QRFieldAlphabet(int field);

// The text to encode for the record's kind and mode; empty when there is
// nothing to encode.
std::string BuildQRCodeText(CQRCodeData data);
