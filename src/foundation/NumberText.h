#pragma once
// Numbers in text, the same in every locale. Qt sets the C library's locale
// from the environment at start, and from then on strtod, atof and printf's
// %f read and write a decimal comma under a German or French locale: "80.5"
// would read as 80 and a guide at 0 would be written "0,0". Every number the
// program reads from or writes into text (fields, documents, sheet lists,
// settings, prints) goes through these instead; the point is always ".".

#include <cstdarg>
#include <string>
#include <string_view>

// v with decimals digits after the point, as printf's "%.*f" writes it in
// the C locale ("80.50"; "-0.0" stays as printf gives it).
std::string FixedText(double v, int decimals);

// printf with every number written as in the C locale: the floating
// conversions (f F e E g G a A) are written by std::to_chars, with the flags,
// width and precision printf takes ("*" included); the others are passed to
// the C library, which writes them the same in every locale. %n is not
// taken.
std::string FormatC(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
std::string FormatCv(const char *format, va_list args);

// The number at the start of text as strtod (and atof) read it in the C
// locale: leading blanks, a sign, digits with a point and an exponent, or an
// infinity or NaN; the rest is ignored. 0 where text begins with no number;
// a number past the range of a double is an infinity (too large) or 0 (too
// small), as strtod gives it. Hexadecimal forms are not read.
double LeadingNumber(std::string_view text);
