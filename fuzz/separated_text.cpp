// Separated-text reading (CSV and tab-separated data files, clipboard text):
// splitting must stay within the field limit on any input, and for plain
// ASCII text joining the fields and splitting them again must give them back.
#include "foundation/StringHelpers.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    bool ascii = true;
    for (char c : text)
        ascii = ascii && c != '\0' && static_cast<unsigned char>(c) < 0x80;

    for (const char *sep : {",", "\t"}) {
        std::vector<std::string> fields;
        int n = SplitCsvLine(text, fields, sep);
        if (n != int(fields.size()))
            std::abort();
        for (const auto &f : fields)
            if (f.size() > kCsvFieldMax)
                std::abort();

        // A trailing empty field cannot be told from a trailing separator, so
        // only lists that end in a non-empty field must come back whole.
        if (ascii && !fields.empty() && !fields.back().empty()) {
            std::string line;
            JoinCsvLine(fields, sep, line);
            std::vector<std::string> back;
            SplitCsvLine(line, back, sep);
            if (back != fields)
                std::abort();
        }
    }

    std::string s(text);
    ToFullWidth(s);
    ToHalfWidth(s);
    std::string t(text);
    TruncateMbcsString(t, size / 2);
    return 0;
}
