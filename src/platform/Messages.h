#pragma once
// Message boxes with the flags and results callers of the Windows message box
// use. Tests install a MessageRecorder, which sees every box and answers it
// instead of a person; with no recorder and no screen to show a box on (the
// offscreen platform, no application object), a box answers with its default
// button at once, so nothing waits for a click that cannot come.

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

// Buttons.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr unsigned MB_ICONMASK = 0xF0;
// Default button.
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;

// Results (also the usual dialog results).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// One message box as it was asked for.
struct MessageBoxRequest {
    QString text;
    QString caption;
    unsigned type = MB_OK;

    // The results of its buttons, left to right.
    std::vector<int> buttons() const;
    // The result of its default button.
    int defaultResult() const;
};

// Shows a message box and returns the result of the button pressed (or of
// the escape key: IDCANCEL where there is a Cancel button, IDOK for MB_OK).
// The caption defaults to the application title.
int messageBox(const QString &text, unsigned type = MB_OK, QWidget *parent = nullptr,
               const QString &caption = QString());
// The same with a text from the string table.
int messageBox(uint32_t stringId, unsigned type = MB_OK, QWidget *parent = nullptr);

// Sees and answers every message box while it lives (the newest recorder
// wins; the one before it comes back when it goes).
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    // The boxes shown so far, oldest first.
    std::vector<MessageBoxRequest> shown;
    // Answers to give, in order; when none is left, the responder decides,
    // and without a responder the default button is pressed.
    std::deque<int> answers;
    std::function<int(const MessageBoxRequest &)> responder;

    int answer(const MessageBoxRequest &request);
    // The text of the last box, or an empty text.
    QString lastText() const { return shown.empty() ? QString() : shown.back().text; }

private:
    MessageRecorder *m_previous;
};

// While it lives, no message box is shown: its text goes to the error
// output, prefixed with the program's name, and the box answers with its
// default button. For work that runs where nobody is there to press one
// (the print verbs of the command line); like a recorder, the newest wins.
class MessagesToErrorOutput
{
public:
    MessagesToErrorOutput();

private:
    MessageRecorder m_recorder;
};
