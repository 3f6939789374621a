#pragma once
// The attributes new text parts start with, as the user's settings keep them
// between runs: the text layout values and the two gradations in section
// "Settings", the character style and the text background fill in section
// "TextStyle". The main frame reads them when it is made and writes them
// when it goes; every new document copies them.

#include "foundation/AttributeRecords.h"
#include "textengine/TextRecords.h"

#include <string>

class Profile;

struct TextDefaults {
    TEXTLAYOUT layout = DefaultTextLayout();
    TEXTGRAD gradation = DefaultTextGrad();       // the characters' gradation
    TEXTGRAD shadowGradation = DefaultTextGrad(); // their shadow's
    TEXTSTYLE style = DefaultTextStyle();
    FILLPARAM backFill = DefaultTextBackFill();

    static FILLPARAM DefaultTextBackFill();
};

// Reads (store false) or writes (store true) every text default: the text
// values of "Settings", then the "TextStyle" section. A value missing from
// the profile reads as its built-in default.
void LoadSaveTextDefaults(Profile &profile, TextDefaults &defaults, bool store);
// The style and background-fill values of one section.
void LoadSaveTextStyle(Profile &profile, const std::string &section, TEXTSTYLE &style, FILLPARAM &backFill,
                       bool store);
