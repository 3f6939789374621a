#pragma once
// The frame of a card dialog that shows one merge record at a time: the
// record counter, the four navigation buttons (first, previous, next, the
// new-record page), the record scroll bar and the edit commands that act on
// the focused field. A derived card binds its fields to the record's cells
// through ShowRecord and StoreRecord; the index equal to the record count is
// the new-record page.

#include "platform/ui/Dialog.h"

class CDataView;
class CStateBitmapButton;
class QLabel;
class QPushButton;
class QScrollBar;

class CCardBaseDlg : public ui::Dialog
{
public:
    CCardBaseDlg(CDataView &view, QWidget *parent = nullptr);

    // Shows record index (with fill, its cells go into the fields).
    virtual void ShowRecord(int /*index*/, bool /*fill*/) {}
    // Writes the fields back into record index, or appends a record from
    // the new-record page. False when a field holds what the table cannot
    // (the user has been told and the focus is in that field): the card
    // stays where it is.
    virtual bool StoreRecord(int /*index*/) { return true; }
    // Records the card browses.
    virtual int RecordCount() const { return 0; }
    // The shown card goes into the records while the card stays open on it
    // (the program is about to quit or save the session); false when a
    // field holds what the table cannot (the user has been told).
    bool SettleFields();

    int m_nIndex = 0;

    // Navigation: each stores the shown card first.
    void OnTop();
    void OnPrev();
    void OnNext();
    void OnBottom();
    // The record scroll bar moved to position.
    void OnScrollTo(int position);

    // Edit commands on the focused field (undo 57643, cut 57635, copy 57634,
    // paste 57637, delete 32785). Delete cuts, so the text it removes stays
    // on the clipboard.
    void OnEditCommand(unsigned id);

    CStateBitmapButton *m_btnTop;
    CStateBitmapButton *m_btnPrev;
    CStateBitmapButton *m_btnNext;
    CStateBitmapButton *m_btnBottom;
    QScrollBar *m_scroll;
    QLabel *m_counter;

protected:
    // Moves to index (clamped to the records and the new-record page),
    // storing the shown card when the index changes.
    void MoveTo(int index);
    // Sets the scroll bar without moving the card.
    void SetScrollBar(int count, int index);
    CDataView &m_view;
};

namespace cardinput {
// Gives a button its number and keeps Return from pressing it: the card's
// Return key is its own.
void PlainButton(QPushButton *button, unsigned id);
} // namespace cardinput
