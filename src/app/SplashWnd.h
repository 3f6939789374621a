#pragma once
// The splash window shown while the program starts: our picture in a frameless
// window at the centre of the screen for 1.2 seconds, closed sooner by any key
// or click (which it swallows). As it closes, the start command is posted.

#include <QWidget>

#include <functional>

class QTimer;

// Whether the splash window may show at all (the command line decides).
void SetSplashEnabled(bool on);

class CSplashWnd : public QWidget
{
public:
    static constexpr int kShowMilliseconds = 1200;

    // Shows the one splash window unless it is disabled or already shown;
    // onClose runs once when it closes.
    static void ShowSplashScreen(QWidget *parent, std::function<void()> onClose);
    // True (the event is swallowed) when the event closed the splash window.
    static bool PreTranslateAppMessage(QObject *target, QEvent *event);
    static void HideSplashScreen();
    // The window while it is shown, else null.
    static CSplashWnd *Instance();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CSplashWnd(QWidget *parent, std::function<void()> onClose);
    ~CSplashWnd() override;
    std::function<void()> m_onClose;
    QTimer *m_timer;
};
