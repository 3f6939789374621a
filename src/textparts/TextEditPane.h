#pragma once
// A small edit window over a text part: forwards keys, characters,
// input-method commits, the mouse and the edit shortcuts to the part's
// editing operations and paints the part in its editing view with the caret.
// The design view's text pane does the same inside the view; this window
// stands on its own for tests and for trying the editing out.

#include "platform/Archive.h"
#include "textparts/TextEditWindow.h"

#include <QFont>
#include <QInputMethodEvent>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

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
    const IntRect &Caret() const { return m_caret; }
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
    // Where the composition is shown, and the input method's cursor in it
    // (beside the caret: the candidates open below it in horizontal
    // writing, to the side of the column in vertical), in the pane's pixels.
    QRect PreeditRect() const;
    QRect InputCursorRect() const;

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
    // Width (horizontal) or height (vertical) of the composition up to a
    // position in it.
    int PreeditExtent(int position) const;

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
    int m_preeditCursor = -1; // hidden when negative
};
