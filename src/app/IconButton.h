#pragma once
// A push button that shows an icon centred on its face, drawn with the
// current style ("themed") or with classic three-dimensional frames. Owners
// that use buttons as picture toggles set the pressed and disabled looks
// themselves (own state); otherwise the button's own state decides.

#include <QPixmap>
#include <QPushButton>

class CIconButton : public QPushButton
{
public:
    enum DrawState { Normal = 1, Pressed = 3, Disabled = 4 };

    explicit CIconButton(QWidget *parent = nullptr);

    // The look of one drawing: disabled, else pressed, else normal; with the
    // own-state flag the members decide, else the button's state.
    static int StateFor(bool ownState, bool pushedMember, bool disabledMember, bool selected, bool itemDisabled);

    bool m_bThemed = false;  // drawn with the style
    QPixmap m_icon;          // the owner's
    bool m_bOwnState = false;
    bool m_bPushed = false;
    bool m_bDisabled = false;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
