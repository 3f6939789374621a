/*
 * Formats and reads numbers with a point as the decimal sign, whatever the C locale says. FormatC
 * hands its arguments to FormatCv, which parses each directive itself, gives floating conversions
 * to FloatDirective and the others to snprintf. LeadingNumber goes the other way, from text to
 * double. Arguments must leave the list in the order of the format, a "*" width and precision
 * before their value, or all later ones are misread.
 */
#include "foundation/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// ASCII only: the C library's character classes follow the locale too.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The floating conversion of one printf directive, written without the
// locale. to_chars with a precision writes exactly what printf writes in
// the C locale; the sign, the alternate form and the padding are printf's.
std::string FloatDirective(double v, char conversion, const std::string &flags, int width, int precision)
{
    const char lower = Lower(conversion);
    const bool upper = lower != conversion;
    // A negative precision means none was given: 6 as in printf, but for 'a' it stays negative and
    // selects the shortest exact hexadecimal form below.
    if (precision < 0)
        precision = lower == 'a' ? -1 : 6;
    // printf writes at most a few hundred digits before the point; a
    // precision past that only adds zeros, which no caller asks for.
    precision = std::min(precision, 400);
    // Large enough for the longest fixed form: 309 digits before the point, the point and 400
    // decimals make 710 characters.
    char buf[800];
    std::to_chars_result r{};
    // The sign is kept apart from the digits because padding zeros have to go between the two.
    const double magnitude = std::fabs(v);
    switch (lower) {
    case 'f': r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, precision); break;
    case 'e': r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, precision); break;
    case 'g': r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::general, precision); break;
    default:
        r = precision < 0 ? std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::hex)
                          : std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::hex, precision);
        break;
    }
    if (r.ec != std::errc())
        return {};
    std::string body(buf, r.ptr);
    if (lower == 'a' && std::isfinite(v))
        body.insert(0, "0x");
    const bool finite = std::isfinite(v);
    if (flags.find('#') != std::string::npos && finite && body.find('.') == std::string::npos) {
        // The alternate form always has a point.
        const size_t exponent = body.find_first_of(lower == 'a' ? "p" : "e");
        // With "%#.0e" the value 5 gives "5e+00", which becomes "5.e+00"; without an exponent the
        // point goes at the end.
        body.insert(exponent == std::string::npos ? body.size() : exponent, 1, '.');
    }
    if (upper)
        std::transform(body.begin(), body.end(), body.begin(), Upper);
    std::string sign;
    // The sign bit is tested instead of v < 0 so that negative zero keeps its minus, as in printf.
    if (std::signbit(v) && !std::isnan(v))
        sign = "-";
    else if (flags.find('+') != std::string::npos)
        sign = "+";
    else if (flags.find(' ') != std::string::npos)
        sign = " ";
    const size_t length = sign.size() + body.size();
    if (width < 0 || size_t(width) <= length)
        return sign + body;
    const size_t pad = size_t(width) - length;
    // Tested before the zero flag, because '-' overrides '0' when both are given.
    if (flags.find('-') != std::string::npos)
        return sign + body + std::string(pad, ' ');
    if (flags.find('0') != std::string::npos && finite) {
        // Zeros go after the sign and after a hexadecimal form's "0x".
        const size_t at = lower == 'a' ? 2 : 0;
        // "%08.2f" with -3.14159: sign and "3.14" make 5 characters, so three zeros go between
        // them and the result is "-0003.14".
        return sign + body.substr(0, at) + std::string(pad, '0') + body.substr(at);
    }
    return std::string(pad, ' ') + sign + body;
}

} // namespace

std::string FixedText(double v, int decimals)
{
    // Negative decimals are raised to 0; passed on as they are, they would select the default of
    // 6.
    return FloatDirective(v, 'f', {}, -1, std::max(decimals, 0));
}

std::string FormatCv(const char *format, va_list args)
{
    std::string out;
    if (!format)
        return out;
    va_list ap;
    // Arguments are taken from a copy, so the caller's list is not advanced. The copy needs its
    // va_end, so the loop is left by break and not by return.
    va_copy(ap, args);
    const char *p = format;
    while (*p) {
        if (*p != '%') {
            const char *next = std::strchr(p, '%');
            const size_t n = next ? size_t(next - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        const char *start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        std::string flags;
        // The test of *p is needed because strchr also finds the terminating null, and the loop
        // would run past the end of the format.
        while (*p && std::strchr("-+ #0", *p))
            flags += *p++;
        int width = -1;
        if (*p == '*') {
            width = va_arg(ap, int);
            // A negative width from "*" means left-justified: -8 acts as the flag '-' with width
            // 8.
            if (width < 0) {
                flags += '-';
                width = -width;
            }
            ++p;
        } else {
            // -1 stands for no width. The cap of 100000 keeps the next multiplication by ten
            // within an int, however many digits follow.
            for (width = IsDigit(*p) ? 0 : -1;
                 IsDigit(*p); ++p)
                width = std::min(width * 10 + (*p - '0'), 100000);
        }
        int precision = -1;
        if (*p == '.') {
            ++p;
            // A negative precision from "*" stays negative and so counts as not given, while a
            // point without digits means 0.
            if (*p == '*') {
                precision = va_arg(ap, int);
                ++p;
            } else {
                for (precision = 0; IsDigit(*p); ++p)
                    precision = std::min(precision * 10 + (*p - '0'), 100000);
            }
        }
        std::string length;
        while (*p && std::strchr("hlLqjzt", *p))
            length += *p++;
        const char conversion = *p;
        if (!conversion) {
            out.append(start); // an unfinished directive is kept as text
            break;
        }
        ++p;
        if (std::strchr("fFeEgGaA", conversion)) {
            // The length must be known before the argument is taken, since a long double is passed
            // differently from a double; it is then narrowed to double.
            const double v = length == "L" ? double(va_arg(ap, long double)) : va_arg(ap, double);
            out += FloatDirective(v, conversion, flags, width, precision);
            continue;
        }
        // The rest is the C library's, one directive at a time, with the
        // widths given by "*" written in.
        std::string spec = "%" + flags;
        if (width >= 0)
            spec += std::to_string(width);
        if (precision >= 0)
            spec += "." + std::to_string(precision);
        char buf[512];
        int n = -1;
        // Decides the type taken from the list: long for "l", long long for the other lengths
        // named here, and int for the rest, since char and short arrive promoted to int.
        const bool wide = length == "l" || length == "ll" || length == "q" || length == "j" || length == "z" ||
                          length == "t";
        switch (conversion) {
        case 'd':
        case 'i':
            // The value is widened to long long in the call, so one directive serves every length.
            spec += "lld";
            n = std::snprintf(buf, sizeof buf, spec.c_str(),
                              wide ? static_cast<long long>(length == "l" ? va_arg(ap, long) : va_arg(ap, long long))
                                   : static_cast<long long>(va_arg(ap, int)));
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            spec += "ll";
            spec += conversion;
            n = std::snprintf(buf, sizeof buf, spec.c_str(),
                              wide ? static_cast<unsigned long long>(length == "l" ? va_arg(ap, unsigned long)
                                                                                   : va_arg(ap, unsigned long long))
                                   : static_cast<unsigned long long>(va_arg(ap, unsigned)));
            break;
        case 'c':
            spec += 'c';
            n = std::snprintf(buf, sizeof buf, spec.c_str(), va_arg(ap, int));
            break;
        case 's': {
            spec += 's';
            const char *s = va_arg(ap, const char *);
            // A string may be longer than the buffer: written in full.
            const int size = std::snprintf(nullptr, 0, spec.c_str(), s ? s : "(null)");
            if (size > 0) {
                // One byte more for the null that snprintf writes, taken off again before
                // appending.
                std::string text(size_t(size) + 1, '\0');
                std::snprintf(text.data(), text.size(), spec.c_str(), s ? s : "(null)");
                text.pop_back();
                out += text;
            }
            continue;
        }
        case 'p':
            spec += 'p';
            n = std::snprintf(buf, sizeof buf, spec.c_str(), va_arg(ap, void *));
            break;
        default:
            // No argument is taken here, so "%n" too comes out as text and stores nothing.
            out.append(start, p); // not a conversion this takes: kept as text
            continue;
        }
        // snprintf answers the length the full text would have, so the count is held to the 511
        // characters the buffer can contain.
        if (n > 0)
            out.append(buf, size_t(std::min(n, int(sizeof buf) - 1)));
    }
    va_end(ap);
    return out;
}

std::string FormatC(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatCv(format, args);
    va_end(args);
    return out;
}

double LeadingNumber(std::string_view text)
{
    size_t i = 0;
    // The null test keeps strchr from matching its own terminator and counting a null character as
    // a blank.
    while (i < text.size() && text[i] != '\0' && std::strchr(" \t\n\v\f\r", text[i]))
        ++i;
    const bool plus = i < text.size() && text[i] == '+';
    if (plus && i + 1 < text.size() && text[i + 1] == '-')
        return 0; // "+-1" is no number
    // from_chars accepts a minus but no plus, so the plus is stepped over here.
    if (plus)
        ++i;
    const char *first = text.data() + i, *last = text.data() + text.size();
    double v = 0;
    const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    // Text after the number is ignored: "12.5mm" gives 12.5.
    if (ec == std::errc())
        return v;
    if (ec != std::errc::result_out_of_range)
        return 0;
    // Past the range of a double: strtod gives an infinity for a number too
    // large and zero for one too small, with the number's sign.
    const std::string_view number(first, size_t(end - first));
    const bool negative = !number.empty() && number[0] == '-';
    const size_t e = number.find_first_of("eE");
    bool tooLarge;
    if (e != std::string_view::npos) {
        // The exponent's sign decides: "1e400" becomes infinity and "1e-400" zero.
        tooLarge = !(e + 1 < number.size() && number[e + 1] == '-');
    } else {
        // Without an exponent, a nonzero digit before the point means too large; "0.", hundreds of
        // zeros and a 1 is too small.
        const std::string_view whole = number.substr(0, number.find('.'));
        tooLarge = whole.find_first_of("123456789") != std::string_view::npos;
    }
    const double magnitude = tooLarge ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}
