#pragma once
// A caption's mnemonic ("文字(&T)") moves the focus to the control that
// follows the caption in its layout, as dialog captions do on other
// desktops. Qt underlines a label's mnemonic only when the label has a buddy
// and otherwise shows the '&' as it stands, so captions built without one get
// their neighbour as buddy when they are first shown.

class QLabel;
class QWidget;

namespace ui {

// The control a caption names: the first control after it in its row, else
// the one below it (grid), its field (form) or the one after it in its box;
// null where there is none.
QWidget *CaptionTarget(const QLabel *label);

// Gives label its target as buddy when its text carries a "(&X)" mnemonic
// and it has no buddy yet. True when the label then has a buddy.
bool AttachCaptionBuddy(QLabel *label);

// Once per process: every label gets its buddy when it is first shown.
void InstallCaptionMnemonics();

} // namespace ui
