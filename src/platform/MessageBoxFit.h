#pragma once
// The width of the program's message boxes.

class QMessageBox;

// Widens a box to its longest line so that text breaks only where it has a
// line break: Japanese has no spaces, and the box's own width limit broke
// lines in the middle of a word. A line wider than the box may grow still
// wraps.
void fitMessageBoxToText(QMessageBox &box);
