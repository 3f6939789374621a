/*
 * Shows a single start-up window and makes sure its closing is handled in one place.
 * ShowSplashScreen creates the window, keeps it in g_splash and installs a filter on the whole
 * application; the timer, a key and a click then all lead to HideSplashScreen. That function
 * removes the filter, closes the window and runs the caller's function. The state is shared
 * through file-level pointers, so there can be only one such window at a time.
 */
#include "app/SplashWnd.h"

#include "app/Version.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>

namespace {
bool g_enabled = true;
CSplashWnd *g_splash = nullptr;

// Sees every event of the application while the splash window is shown.
class SplashFilter : public QObject
{
public:
    bool eventFilter(QObject *obj, QEvent *event) override { return CSplashWnd::PreTranslateAppMessage(obj, event); }
};
SplashFilter *g_filter = nullptr;
} // namespace

void SetSplashEnabled(bool on)
{
    g_enabled = on;
}

CSplashWnd *CSplashWnd::Instance()
{
    return g_splash;
}

CSplashWnd::CSplashWnd(QWidget *parent, std::function<void()> onClose)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_onClose(std::move(onClose)),
      m_timer(new QTimer(this))
{
    // Closing also destroys the window, so nobody deletes it by hand.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(420, 260);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, [] { HideSplashScreen(); });
    m_timer->start(kShowMilliseconds);
}

CSplashWnd::~CSplashWnd()
{
    // Covers a window destroyed in another way than through HideSplashScreen, for instance
    // together with its parent; the pointer would otherwise dangle.
    if (g_splash == this)
        g_splash = nullptr;
}

void CSplashWnd::ShowSplashScreen(QWidget *parent, std::function<void()> onClose)
{
    // On this early return onClose is neither kept nor called.
    if (!g_enabled || g_splash)
        return;
    g_splash = new CSplashWnd(parent, std::move(onClose));
    if (!g_filter) {
        g_filter = new SplashFilter;
        qApp->installEventFilter(g_filter);
    }
    g_splash->show();
}

bool CSplashWnd::PreTranslateAppMessage(QObject *, QEvent *event)
{
    if (!g_splash)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Swallowed so that no shortcut runs; the key press closes.
        return true;
    case QEvent::KeyPress:
    case QEvent::MouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonPress:
        break;
    case QEvent::MouseButtonPress:
        // The middle button closes on its press, the others on release;
        // the press of those is swallowed so the release finds no target.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton)
            return true;
        break;
    default:
        return false;
    }
    HideSplashScreen();
    return true;
}

void CSplashWnd::HideSplashScreen()
{
    CSplashWnd *w = g_splash;
    if (!w)
        return;
    // Cleared before anything else, so that a second call arriving during the closing finds no
    // window and returns.
    g_splash = nullptr;
    if (g_filter) {
        qApp->removeEventFilter(g_filter);
        delete g_filter;
        g_filter = nullptr;
    }
    // Taken out of the window before it closes, since the window deletes itself. It runs last,
    // when filter and splash pointer are already gone.
    std::function<void()> onClose = std::move(w->m_onClose);
    QWidget *owner = w->parentWidget();
    w->m_timer->stop();
    w->close();
    if (owner)
        owner->update();
    if (onClose)
        onClose();
}

void CSplashWnd::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x2f, 0x5d, 0x9a));
    g.setColorAt(1, QColor(0x16, 0x2f, 0x55));
    p.fillRect(rect(), g);
    QSvgRenderer icon(QStringLiteral(":/icons/vesk.svg"));
    if (icon.isValid())
        icon.render(&p, QRectF(32, 60, 120, 120));
    QFont f = font();
    f.setPixelSize(48);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(170, 70, 240, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vesk"));
    f.setPixelSize(15);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(172, 130, 240, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ラベル・カードのデザインと印刷"));
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(QColor(0xc8, 0xd6, 0xea));
    p.drawText(QRect(172, 200, 230, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("バージョン %1").arg(QString::fromLatin1(app::versionString())));
    p.setPen(QColor(0x0c, 0x1c, 0x33));
    p.setBrush(Qt::NoBrush);
    // An outline reaches one pixel further than its rectangle: at the full 420 by 260 its right
    // and bottom edges would fall outside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
