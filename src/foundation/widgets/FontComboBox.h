#pragma once
// The drop-down list of installed outline faces wherever a face is picked:
// the text pages, the art-text characters page, the code, calendar,
// numbering, frame and stamp pages, the print header page and the font bar.
// The list can be limited to Japanese (Shift-JIS) faces or to the others,
// and can begin with one named entry that stands for something other than a
// face ("（和文フォントと同じ）"). Face names are code page 932 bytes.

#include "platform/Font.h"

#include <QComboBox>

class QPainter;

#include <limits>
#include <optional>
#include <string>
#include <vector>

class CFontComboBox : public QComboBox
{
public:
    explicit CFontComboBox(QWidget *parent = nullptr);

    // The item record: kind 4 for a face of the list, -1 for a named entry
    // (its face name holds the entry's text), else the caller's value.
    struct Item {
        int kind = 0;
        LOGFONT font;
    };

    // 1 draws every item in the box's own font.
    int m_bPlainDrawing = 0;
    int m_nItemHeight = 18;

    // Reads the installed faces into the list, sorted by face name; true
    // when there is any.
    bool EnumerateFonts();
    // Takes another box's face list instead of reading the installed faces.
    void CopyFontList(const CFontComboBox &other) { m_fonts = other.m_fonts; }
    const std::vector<ENUMLOGFONT> &FontList() const { return m_fonts; }

    // Every face of the list (only Shift-JIS ones when asked); answers the
    // number of faces in the list.
    int FillFontList(bool shiftJisOnly);
    // -1 when the face is listed already or is not Shift-JIS while only those
    // are asked; else the new item's index.
    int AddFontItem(const ENUMLOGFONT &face, bool shiftJisOnly);
    // Filter 0: Shift-JIS faces only; 1: all but Shift-JIS faces, after the
    // named entry when one is given; other values: all faces.
    int FillFontListByCharset(int filter, const char *entryText = nullptr);
    // With no face, a named entry whose face name is the entry text.
    int AddFontItemByCharset(int filter, const ENUMLOGFONT *face, int kind, const char *entryText);

    // The record of the item; -1: the selected item, else the item whose
    // text is the box's text, else item 0. Empty when the list is.
    std::optional<Item> GetItemFont(int index) const;
    // Empty when the index is outside the list.
    std::string GetItemFaceName(int index) const;
    // The first item of that face name, -1 when none.
    int FindFaceName(const std::string &cp932Name) const;
    // 2 a named entry, 1 a face whose character set is not Shift-JIS, 0 a
    // Shift-JIS face.
    int GetItemKind(int index) const;
    void ClearItems();

    // Draws one item as the list shows it (inList) or as the closed box
    // does: the face name in its own face, behind the TrueType mark in the
    // list; named entries and faces of other character sets in the box's
    // own font.
    void DrawItem(QPainter &painter, const QRect &rect, int index, bool selected, bool enabled, bool inList) const;

    // Draws the face names of the list as the list shows them, a few at a
    // time whenever the program has nothing else to do, so that the list's
    // first opening finds them drawn: opening a large face the first time
    // costs tens of milliseconds, and drawing every name on the first opening
    // took a quarter of a second. FacesDrawn says when none waits.
    void DrawFacesWhenIdle();
    bool FacesDrawn() const { return m_nextFaceToDraw >= count(); }

    // Forgets the face names drawn so far in this program (benchmarks time a
    // first opening). The names drawn are also kept in this folder (empty:
    // none) for the next start of the program.
    static void ForgetDrawnFaces();
    static QString DrawnFacesFolder();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int AddItem(const Item &item);
    // One slice of DrawFacesWhenIdle, a few milliseconds long.
    void DrawSomeFaces();

    std::vector<ENUMLOGFONT> m_fonts;
    int m_nextFaceToDraw = std::numeric_limits<int>::max();
};

Q_DECLARE_METATYPE(CFontComboBox::Item)
