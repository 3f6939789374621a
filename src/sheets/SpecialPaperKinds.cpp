/*
 * Maps media type values to names and back by searching one small table, built on the first call
 * of All and kept until the program ends, so returned references stay valid.
 */
#include "sheets/SpecialPaperKinds.h"

#include "platform/Codepage.h"

const std::vector<SpecialPaperKinds::Kind> &SpecialPaperKinds::All()
{
    static const std::vector<Kind> kinds = [] {
        auto cp = [](const char *utf8) { return codepage::fromUtf8(utf8).value_or(std::string()); };
        return std::vector<Kind>{{cp("CD/DVD/BD レーベル"), 274}, {cp("CD/DVD/BD レーベル（光沢）"), 275}};
    }();
    return kinds;
}

const std::string &SpecialPaperKinds::NameForMediaType(int32_t mediaType)
{
    for (const auto &kind : All())
        if (kind.mediaType == mediaType)
            return kind.name;
    // An unknown value such as 300 gives the name of 274, the first row.
    return All().front().name;
}

int32_t SpecialPaperKinds::MediaTypeForName(const std::string &name)
{
    for (const auto &kind : All())
        if (kind.name == name)
            return kind.mediaType;
    // Names are compared byte for byte in code page 932.
    return All().front().mediaType;
}

std::vector<std::string> SpecialPaperKinds::Names()
{
    std::vector<std::string> names;
    for (const auto &kind : All())
        names.push_back(kind.name);
    return names;
}
