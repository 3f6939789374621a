#pragma once
// The Windows face names that documents and defaults carry, mapped to the
// installed Japanese faces that draw them. Documents keep the names they have;
// only drawing and measuring go through the table.
//
// One table serves three consumers so that widgets, Qt text and our own
// outlines agree: our font resolution (Font::create), fontconfig (rules loaded
// into the current configuration), and Qt's font substitutions.

#include <QStringList>
#include <string>
#include <vector>

namespace fonts {

struct FaceAlias {
    const char *windowsName;           // UTF-8
    bool listed;                       // shown in the installed-font list
    std::vector<const char *> targets; // installed families, best first (UTF-8)
};

// The whole table.
const std::vector<FaceAlias> &faceAliases();

// The alias of a face name (UTF-8, without "@"), or nullptr. Matched exactly,
// as face names are.
const FaceAlias *findAlias(const std::string &utf8Name);

// The fontconfig rules of the table, as a configuration document.
std::string aliasFontconfigXml();

// Loads the table into fontconfig's current configuration and into Qt's font
// substitutions. Called once at start-up, before the first window; calling it
// again does nothing. Answers whether fontconfig accepted the rules.
bool installAliases();

} // namespace fonts
