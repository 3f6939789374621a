#pragma once
// The two disc-label media types a printer without its maker's extension is
// set to when it prints on a disc: names as the user sees them (code page
// 932) and the media type value of the printer settings.

#include <cstdint>
#include <string>
#include <vector>

class SpecialPaperKinds
{
public:
    struct Kind {
        std::string name;
        int32_t mediaType;
    };

    // The rows in order; row 0 stands in for anything not in the table.
    static const std::vector<Kind> &All();
    static const std::string &NameForMediaType(int32_t mediaType);
    static int32_t MediaTypeForName(const std::string &name);
    static std::vector<std::string> Names();
};
