#pragma once
// The page of supported papers the program ships ("対応用紙一覧.html"),
// made from its own sheet lists when it is built, so that the page names
// exactly the papers the paper chooser offers.

#include "sheets/SheetList.h"

#include <string>

// The whole page, UTF-8 HTML: the sheets by group and maker in list order,
// each with its model, use, imposition, paper size (mm) and label count.
std::string SupportedPaperPage(const SheetPtrList &sheets);
