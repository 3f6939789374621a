#pragma once
// A small edit window over a text part: forwards keys, characters,
// input-method commits, the mouse and the edit shortcuts to the part's
// editing operations and paints the part in its editing view with the caret.
// The design view's text pane does the same inside the view; this window
// stands on its own for tests and for trying the editing out.

#include "foundation/Geometry.h"
#include "platform/Archive.h"
#include "textparts/TextEditWindow.h"

#include <QFont>
#include <QInputMethodEvent>
#include <QList>
#include <QRect>
#include <QString>
#include <QTextCharFormat>
#include <QWidget>

#include <memory>
#include <vector>

class CTextEditPane : public QWidget, public CObject, public CTextEditWindow
{
public:
    explicit CTextEditPane(QWidget *parent = nullptr);
    ~CTextEditPane() override;

    bool CreateEditWindow(CLbTextParts *part, CLbEventDefine *host, const IntRect &rect) override;
    void MoveEditWindow(const IntRect &rect) override;
    void FocusEditWindow() override;
    void InvalidateEditWindow() override;
    IntRect EditClientRect() const override;
    void ShowEditCaret(const IntRect &caret) override;
    void HideEditCaret() override;
    void SetImeOpen(bool open) override;
    void SetCompositionFont(const std::string &face, int escapement) override;
    void SetCompositionPoint(const IntPoint &point) override;

    CLbTextParts *Part() const { return m_pPart; }
    // The caret in the pane's pixels.
    IntRect Caret() const;
    bool CaretShown() const { return m_bCaret; }
    bool ImeOpen() const { return m_bImeOpen; }
    const std::string &CompositionFace() const { return m_compFace; }
    int CompositionEscapement() const { return m_compEscapement; }
    IntPoint CompositionPoint() const { return m_compPoint; }
    // The result code of the last character or commit the part refused (1
    // when none was refused).
    int LastResult() const { return m_lastResult; }
    // The text the input method is composing (shown at the caret, not yet
    // the part's).
    const QString &Preedit() const { return m_preedit; }
    // The font the composition is shown in: the part's face at the size of
    // the characters typed next, in the pane's pixels.
    QFont CompositionQFont() const;
    // Where the composition is shown (the cells of its characters as they
    // stand in the text), and the input method's cursor in it (the
    // candidates open below the line in horizontal writing, to the side of
    // the column in vertical), in the pane's pixels.
    QRect PreeditRect() const;
    QRect InputCursorRect() const;
    // Where the part's frame stands in the pane: all of it, unless the
    // composition lengthens the text past it.
    QRect FrameRect() const;
    // The cell of the composition's character at a position of it, as it
    // stands in the text, in the pane's pixels (empty for one left out).
    QRect PreviewCell(int position) const;

    // The frame-relative layout point under a point of the window.
    void ToLayout(const QPointF &p, double &x, double &y) const;

    // Typed or pasted text as code page 932 bytes: characters it cannot
    // hold are left out, and the user is told so.
    std::string HoldableBytes(const QString &text);
    // The clipboard's text into the part at the caret (what code page 932
    // cannot hold left out): the part's result code, 0 when nothing came.
    int PasteClipboardText();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void TypeBytes(const std::string &cp932);
    // Tells the input method that its answers changed (only the widget with
    // the keys is asked).
    void TellInputMethod(Qt::InputMethodQueries queries) const;
    bool IsVertical() const;
    // Pixels of the pane per layout unit of the part.
    double PixelsPerUnit() const;
    void PaintPreedit(QPainter &p) const;
    // The format of the composition's character at a position, as the
    // input method gives its segments.
    QTextCharFormat PreeditFormatAt(int position) const;
    // Width (horizontal) or height (vertical) of the composition up to a
    // position in it.
    int PreeditExtent(int position) const;

    // The text as it will stand once the composition is committed: a copy
    // of the part with the composition typed at the caret in place of the
    // selection. The pane covers its frame too, so nothing of the
    // composition is hidden past the part's own frame.
    void RebuildPreview();
    // The preview's frame in the parent's pixels.
    QRectF PreviewFrameInParent() const;
    // A point relative to the preview's frame, in the pane's pixels.
    QPointF PreviewToPane(const CPointD &p) const;
    // The caret of the preview placed before a position of the
    // composition, in the pane's pixels.
    QRect PreviewCaret(int position) const;
    void PaintPreviewComposition(QPainter &p) const;
    // The character of a composition drawn over its cell (in the format's
    // colours).
    void DrawPreeditChar(QPainter &p, const QRect &cell, const QString &ch, const QColor &pen) const;
    // The pane over the frame, and over the preview's frame while there is
    // one.
    void PlacePane();
    // The same through MoveEditWindow, so that a window that shows what lay
    // under the pane hears of the change.
    void ReplacePane();
    // The part's frame in the parent's pixels.
    QRect FrameInParent() const;
    // Characters of the text before a byte, and the byte of a number of
    // characters (as the input method counts them).
    int CharsBeforeByte(int byte) const;
    int ByteOfChars(int chars) const;

    CLbTextParts *m_pPart = nullptr;
    CLbEventDefine *m_pHost = nullptr;
    IntRect m_caret;
    bool m_bCaret = false;
    bool m_bImeOpen = false;
    std::string m_compFace;
    int m_compEscapement = 0;
    IntPoint m_compPoint;
    int m_lastResult = 1;
    QString m_preedit;
    QList<QInputMethodEvent::Attribute> m_preeditFormats;
    // Where the input method's cursor stands in the composition, and
    // whether it is shown.
    int m_preeditCursor = 0;
    bool m_preeditCursorShown = true;
    // The part's frame in the parent's pixels, as the part placed the pane.
    QRect m_frameRect;
    std::unique_ptr<CLbTextParts> m_pPreview;
    // For each position of the composition (and its end): its bytes before
    // it in the preview, counted from where it starts.
    std::vector<int> m_previewBytes;
    int m_previewAt = 0;
};
