#pragma once
// The pane in which a text part of the design view is typed: a child window
// laid over the part's text frame. Keys, characters, input-method commits
// and the mouse go to the part's editing; while it is open the design view
// hands it the commands that act on the text (clipboard, delete, selection,
// alignment, writing direction, importing a text file), and the text
// engine's failures reach the user as the program's messages.

#include "platform/DcTypes.h"
#include "platform/ui/CmdTarget.h"
#include "textengine/TextEngine.h"
#include "textparts/TextEditPane.h"

#include <QRect>
#include <QString>
#include <array>
#include <string>

class CVeskView;

class CVeskTextView : public CTextEditPane, public ui::CmdTarget
{
public:
    explicit CVeskTextView(CVeskView *view);
    ~CVeskTextView() override;

    bool CreateEditWindow(CLbTextParts *part, CLbEventDefine *host, const IntRect &rect) override;
    void MoveEditWindow(const IntRect &rect) override;
    // The pane, and the design view around it: large characters reach past
    // their line (a face's ascent may pass its em), and the view shows what
    // the pane cannot.
    void InvalidateEditWindow() override;
    // The design view draws the area (the pane's own coordinates in the
    // view) again: it shows what lay under the pane as it was drawn before.
    void InvalidateViewUnder(const QRect &area);

    // The message of a text engine result code: 0 for success (1), the
    // string id otherwise (unknown codes are a system error).
    static uint32_t MessageForCode(int code);
    // Tells the user about a result code; false only when the question of
    // code 200 is answered No.
    bool ReportTextError(int code);

    // Most bytes a text may hold, and the longest text a file may still be
    // imported into.
    static constexpr int kBufferBytes = 8192;
    static constexpr int kImportLimit = 4915;
    // The bytes of a text file as they can go into a text: printable single
    // bytes and line feeds kept, TAB made a space, other control bytes
    // dropped, a double-byte character kept only with a valid second byte.
    static std::string FilterTextFileBytes(const std::string &bytes);
    // Whether kept bytes of read make the file a text (80 % or more).
    static bool LooksLikeText(size_t kept, size_t read);
    // Reads a text file into the selection: false when nothing was put in
    // (the file could not be read, or the user declined a file that does
    // not look like text).
    bool ImportTextFile(const QString &path);
    void OnImportTextFile();

    // Scrolls the design view until the caret is inside it.
    void KeepCaretVisible();

    // What the font bar chooses while the text is typed: a face (kind 0
    // Japanese, 1 Latin, 2 the Latin face following the Japanese one), a
    // size in points and a colour, for the selected characters (or those
    // typed next). True when the text changed.
    bool ApplyFontSelection(const std::string &face, int kind);
    bool ApplyFontSize(double points);
    bool ApplyTextColour(COLORREF color);
    // Bold or italic of either face, underline or shadow (the six style
    // entries) turned over; the bar buttons mirror the state.
    bool ToggleStyle(int index);
    // The state the bar shows: the text's own where it reports one, else
    // the one remembered last.
    int StyleState(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void RegisterCommands();
    void RegisterStyleCommands();
    // One attribute of the text by kind; reports a refused change.
    bool ApplyAttribute(int kind, const TextAttrValue &value);
    // After a change of the text: the pane, the caret and the document.
    void AfterChange();
    int TextBytes() const;

    CVeskView *m_pView;
    std::array<int, 6> m_styleState{};
};
