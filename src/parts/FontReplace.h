#pragma once
// The face-name replacement handed to every part with faces (property 1 of
// SetProperty): each face of a part that equals an entry's face takes that
// entry's replacement, the first matching entry winning. Face names are code
// page 932 bytes.

#include <string>
#include <vector>

struct FONTREPLACE {
    std::string face;
    std::string replacement;
};
using FontReplacements = std::vector<FONTREPLACE>;
