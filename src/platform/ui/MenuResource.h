#pragma once
// Menus and accelerators from resources/menus/<id>.txt and
// resources/accelerators/<id>.txt, compiled in as Qt resources.
//
// A menu file is a tree of lines (indentation is for people):
//   POPUP ファイル(&F)           a sub-menu, up to its END
//   新規作成(&N)...\tCtrl+N<TAB>57600   an item: text, a tab, its command
//   -                            a separator
//   END
// In a text, "\t" separates the shortcut shown at the right and "\\" is a
// backslash. An accelerator file holds "<key sequence><TAB><command>" lines
// ("Ctrl+N", "Alt+Return", "Del"). Lines starting with "#" are comments.

#include <QString>

#include <optional>
#include <vector>

namespace ui {

struct MenuItem {
    enum Kind { Item, Separator, Popup } kind = Item;
    QString text;
    unsigned id = 0;
    std::vector<MenuItem> children; // Popup only
};

struct Accelerator {
    QString keys;
    unsigned id = 0;
};

// Parses menu text; nothing when the text is malformed (a line that is
// neither an item nor POPUP, END or "-", an unbalanced END).
std::optional<MenuItem> ParseMenu(const QString &text);
std::optional<std::vector<Accelerator>> ParseAccelerators(const QString &text);

// The compiled-in resources; nothing when there is none with that number.
std::optional<MenuItem> LoadMenu(unsigned id);
std::vector<Accelerator> LoadAccelerators(unsigned id);

} // namespace ui
