#pragma once
// An up-down control that writes its buddy edit's whole number: each click
// steps the number the edit holds, kept within the up-down's range.

class QLineEdit;
class SpinButton;

void AttachSpinBuddy(SpinButton *spin, QLineEdit *edit);
