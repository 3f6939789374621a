/*
 * Asks the user a question in a Windows-style message box and returns the ID of the chosen button,
 * with Qt drawing the box. A request's type bits decide the buttons, the icon and the default
 * answer. Before anything is drawn, the current recorder, if there is one, answers in place of the
 * user; failing that, a program that cannot show widgets prints the text and takes the default.
 * Recorders share one global pointer and nest, each remembering the one it replaced.
 */
#include "platform/Messages.h"

#include "platform/MessageBoxFit.h"
#include "platform/Strings.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace {

// The recorder in force, not owned here; null lets requests go on to a real box or to the error
// output.
MessageRecorder *g_recorder = nullptr;

QMessageBox::StandardButton standardButton(int result)
{
    switch (result) {
    case IDOK:
        return QMessageBox::Ok;
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

QMessageBox::Icon icon(unsigned type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The result of the escape key or the close box: none where a box has no
// Cancel button and more than one button (the box then cannot be closed).
int escapeResult(const std::vector<int> &buttons)
{
    for (int b : buttons)
        if (b == IDCANCEL)
            return IDCANCEL;
    return buttons.size() == 1 ? buttons.front() : 0;
}

// Message boxes are widgets and need a QApplication, so the cast also turns down a missing or
// widget-less application object. On the offscreen platform a modal box would wait for a click
// nobody can make.
bool canShow()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && QGuiApplication::platformName() != QLatin1String("offscreen");
}

} // namespace

// The order is that of the Windows layouts, and defaultResult() indexes into it. Unknown types
// fall back to OK alone, so the list is never empty and front() is always valid.
std::vector<int> MessageBoxRequest::buttons() const
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

int MessageBoxRequest::defaultResult() const
{
    std::vector<int> b = buttons();
    // The default-button field starts at bit 8: a 1 there with MB_YESNO picks index 1, IDNO. An
    // index past the last button falls back to the first.
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < b.size() ? b[index] : b.front();
}

MessageRecorder::MessageRecorder() : m_previous(g_recorder)
{
    g_recorder = this;
}

MessageRecorder::~MessageRecorder()
{
    // Recorders need to end in reverse order of creation, since each hands back the pointer it
    // found.
    if (g_recorder == this)
        g_recorder = m_previous;
}

int MessageRecorder::answer(const MessageBoxRequest &request)
{
    shown.push_back(request);
    // Queued answers go first, one per request and unchecked against the box's buttons; then the
    // responder, then the default.
    if (!answers.empty()) {
        int result = answers.front();
        answers.pop_front();
        return result;
    }
    if (responder)
        return responder(request);
    return request.defaultResult();
}

MessagesToErrorOutput::MessagesToErrorOutput()
{
    m_recorder.responder = [](const MessageBoxRequest &request) {
        std::fprintf(stderr, "vesk: %s\n", request.text.toLocal8Bit().constData());
        return request.defaultResult();
    };
}

void fitMessageBoxToText(QMessageBox &box)
{
    // Qt's own object name for the text label. If the label or grid is not found, the box keeps
    // Qt's usual width.
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!label || !grid)
        return;
    const int at = grid->indexOf(label);
    if (at < 0)
        return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString &line : box.text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    // The box never grows past min(screen - 480, 1000) pixels (then it
    // breaks anywhere); the icon and the margins take their share of that.
    const int screenWidth = screen ? screen->availableGeometry().width() : 1280;
    // A 1920-pixel screen gives min(1440, 1000) - 120 = 880 pixels; a 1280-pixel one gives 680.
    const int room = (screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000)) - 120;
    // The box keeps the label's column at least this wide, so the label has
    // no need to wrap; a few pixels spare for the label's own margins.
    const int want = std::min(widest + 2 * label->margin() + 4, room);
    // A zero-height spacer in a new last row, spanning the label's columns, widens them without
    // adding visible content. The grid takes ownership.
    grid->addItem(new QSpacerItem(want, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), column, 1,
                  columns);
}

int messageBox(const QString &text, unsigned type, QWidget *parent, const QString &caption)
{
    MessageBoxRequest request{text, caption.isEmpty() ? strings::text(strings::kAppTitle) : caption, type};
    // Checked before canShow(), so a recorder works without any application object.
    if (g_recorder)
        return g_recorder->answer(request);
    if (!canShow()) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return request.defaultResult();
    }

    QMessageBox box(icon(type), request.caption, text, QMessageBox::NoButton, parent);
    const std::vector<int> buttons = request.buttons();
    for (int b : buttons)
        box.addButton(standardButton(b));
    fitMessageBoxToText(box);
    // Qt looks the default up among the buttons already added, so this has to follow the loop
    // above.
    box.setDefaultButton(standardButton(request.defaultResult()));
    if (int esc = escapeResult(buttons))
        box.setEscapeButton(box.button(standardButton(esc)));
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    for (int b : buttons)
        if (clicked == box.button(standardButton(b)))
            return b;
    // Closed without a button: only possible where escape is allowed.
    int esc = escapeResult(buttons);
    return esc ? esc : request.defaultResult();
}

int messageBox(uint32_t stringId, unsigned type, QWidget *parent)
{
    return messageBox(strings::text(stringId), type, parent);
}
