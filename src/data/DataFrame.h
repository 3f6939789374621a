#pragma once
// The data window's frame, whose title tells whether the merge data are
// address data or generic data and whether an extraction is in force, and
// the program-wide table of the sixteen standard address items.

#include "platform/ui/Frames.h"

#include <array>
#include <string>

class CVeskDoc;
class QScrollBar;

class CDataFrame : public ui::ChildFrame
{
public:
    CDataFrame();
    // Puts the view beside its scroll bars, which count rows and columns.
    void SetView(ui::View *view, QWidget *content = nullptr) override;
    void OnUpdateFrameTitle() override;
    // "宛名ﾃﾞｰﾀ  - 住所録 (抽出中)": the data kind, the window title, the
    // document's title and the extraction mark.
    static QString TitleFor(const CVeskDoc &doc);
};

// One standard address item: its name (code page 932), the control of the
// address card dialog that edits it, and the data column assigned to it
// (-1 none).
struct AddressItem {
    std::string name;
    unsigned control;
    int column;
};
// The sixteen items, names set on first use.
std::array<AddressItem, 16> &AddressItemTable();
