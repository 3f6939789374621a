#pragma once
// The start menu: a picture with three picture buttons (new layout, open a
// file, exit). It only answers which one was chosen; the application
// dispatches the answer.

#include "platform/ui/Dialog.h"

#include <QPixmap>

class QPushButton;

class CFirstMenuDlg : public ui::Dialog
{
public:
    // Results.
    static constexpr int kNew = 57600;
    static constexpr int kOpen = 57601;
    static constexpr int kExit = 57665;
    // Closed by Esc or its close box: the menu goes, the program stays.
    static constexpr int kClosed = 2;

    explicit CFirstMenuDlg(QWidget *parent = nullptr);

    bool OnInitDialog() override;
    // Enter is the default command (1): the application takes it as "new".
    void OnOK() override { EndDialog(1); }
    // Closing the menu without a choice leaves the empty main window: only
    // the exit button ends the program.
    void OnCancel() override { EndDialog(kClosed); }

    // The picture the buttons stand on, and the image of a button by the
    // caption its images are named after.
    static QPixmap Picture();
    static QPixmap ButtonImage(const QString &caption, bool pressed);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Enter presses the focused picture button, else the default command.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPixmap m_picture;
    QWidget *m_frame = nullptr; // the picture frame, 2268
};
