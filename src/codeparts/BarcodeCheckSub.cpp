/*
 * Decides byte by byte whether a text may go into a barcode type and answers 1 or 0. The simple
 * types share AllBytes and differ in the test they pass to it; CODE128 and NW7 have loops of their
 * own, because a marker count or the place of a character matters there. No state is kept between
 * calls.
 */
#include "codeparts/BarcodeCheckSub.h"

#include "platform/Codepage.h"
#include "platform/Messages.h"

#include <cstring>

VESK_IMPLEMENT_SERIAL(CBarcodeCheckSub, CObject, 0)

namespace {

bool IsLead(char c)
{
    return codepage::isLeadByte(static_cast<unsigned char>(c));
}

bool IsDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Every byte passes ok; a lead byte fails at once.
template <typename Ok> int AllBytes(const std::string &text, Ok ok)
{
    // The lead-byte test comes first, so a double-byte character fails before its trail byte,
    // which can look like a letter, is reached.
    for (char c : text)
        if (IsLead(c) || !ok(c))
            return 0;
    return 1;
}

} // namespace

int CBarcodeCheckSub::IsNumeric(std::string text)
{
    return AllBytes(text, IsDigitChar);
}

int CBarcodeCheckSub::IsCode39(std::string text)
{
    return AllBytes(text, [](char c) { return IsDigitChar(c) || IsUpper(c) || std::strchr("-. $/+%", c); });
}

int CBarcodeCheckSub::IsCode128Char(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E;
}

int CBarcodeCheckSub::CheckSpecialCodeCount(const char *text, int count)
{
    // A null text holds no markers, so it matches a count of 0 only.
    if (!text)
        return count == 0;
    int n = 0;
    for (const char *p = text; *p; ++p) {
        if (IsLead(*p)) {
            // A lead byte at the very end has no trail byte; stepping over it would run past the
            // terminator.
            if (!p[1])
                break;
            ++p; // the trail byte is part of the character, never a marker
            continue;
        }
        if (static_cast<unsigned char>(*p) == kSpecialMarker)
            ++n;
    }
    return n == count;
}

int CBarcodeCheckSub::IsCode128(std::string text, int specialCount)
{
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (IsCode128Char(b))
            continue;
        // The marker lies outside printable ASCII and passes only if the markers of the whole text
        // add up to specialCount.
        if (b == kSpecialMarker && CheckSpecialCodeCount(text.c_str(), specialCount))
            continue;
        return 0;
    }
    return 1;
}

int CBarcodeCheckSub::IsNW7(std::string text, int showMessages)
{
    const size_t last = text.empty() ? 0 : text.size() - 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t failure = 0;
        if (IsLead(c))
            failure = 42012;
        else if (i == 0 || i == last)
            failure = c && std::strchr("ABCDabcd", c) ? 0 : 42013;
        else if (!IsDigitChar(c) && !(c && std::strchr("-$:/.+", c)))
            failure = 42012;
        if (failure) {
            if (showMessages)
                messageBox(failure, MB_OK);
            return 0;
        }
    }
    return 1;
}

int CBarcodeCheckSub::IsCustomerCode(const char *text)
{
    // Tested here because the call below builds a std::string, which must not be made from null.
    if (!text)
        return 1;
    return AllBytes(text, [](char c) { return IsDigitChar(c) || IsUpper(c) || c == '-'; });
}
