#pragma once
// Every value the program reads from the user's settings, with the range
// its field accepts. A value stored outside it reads as its default and
// the file keeps it as it is: the defaults of new parts reach every part
// drawn next, and a layout holding a value its reader refuses could be
// saved but never opened again.

#include "platform/Profile.h"

#include <optional>
#include <string>
#include <vector>

struct SettingRangeEntry {
    const char *section;
    const char *name;
    // The name stands for the numbered values name0, name1, ... (count of them).
    int numbered = 0;
    // No range: any value the field can hold is taken (flags read as zero
    // or not, colours, values whose readers bound them themselves).
    std::optional<ProfileRange> range;
};

// The whole table.
const std::vector<SettingRangeEntry> &SettingRangeTable();

// The range of one value, names compared without regard to case as the
// settings compare them; none for a value without one or not listed.
std::optional<ProfileRange> SettingRange(const std::string &section, const std::string &entry);

// The entry that lists a value, or null.
const SettingRangeEntry *FindSettingRange(const std::string &section, const std::string &entry);
