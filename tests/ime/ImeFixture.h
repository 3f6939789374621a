#pragma once
// The fixture of the tests that type into the program's editors through the
// real input method: the whole program started on the test desktop with a
// new layout shown and its main window active, and the real mouse to reach
// the fields, as a person reaches them.
#include "../app/TestApp.h"
#include "ImeTyping.h"
#include "support/ImeDesktop.h"

#include "data/DataView.h"
#include "platform/print/Printers.h"
#include "platform/ui/Frames.h"
#include "support/PdfTools.h"

#include <QAbstractButton>
#include <QFile>
#include <QInputMethodEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <optional>

struct ImeFixture : DesignWindowFixture {
    void SetUp() override
    {
        if (!ImeDesktop::Ready())
            GTEST_SKIP() << ImeDesktop::Why().toStdString();
        DesignWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(ShowLayout());
        ASSERT_TRUE(WaitFor([this] { return Frame().isActiveWindow(); })) << "the main window never had the keys";
    }
    static const QProcessEnvironment &Env() { return ImeDesktop::Environment(); }
    // The real mouse clicked on a point of a widget (its middle when none
    // is given).
    static bool ClickAt(QWidget *w, std::optional<QPoint> at = {})
    {
        const QPoint g = w->mapToGlobal(at.value_or(QPoint(w->width() / 2, w->height() / 2)));
        return RunXDoTool(Env(), {"mousemove", "--sync", QString::number(g.x()), QString::number(g.y()), "click", "1"});
    }
    // The layout printed as the user prints it: its window brought to the
    // front, Ctrl+P, and OK clicked in the print dialog; with no printer the
    // print goes to the PDF file named. The text of the PDF (pdftotext), or
    // empty when nothing was printed.
    QString PrintedText()
    {
        printing::UseServer(tmp.filePath("no-scheduler"));
        const QString pdf = tmp.filePath("printed.pdf");
        QFile::remove(pdf);
        const auto hook = app->fileDialogHook;
        app->fileDialogHook = [pdf](bool, const QString &, QString &name) {
            name = pdf;
            return true;
        };
        Frame().MdiClient()->setActiveSubWindow(view->GetParentFrame());
        view->setFocus();
        Idle();
        bool clicked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            auto *ok = dialog ? dialog->findChild<QAbstractButton *>(QStringLiteral("id1")) : nullptr;
            if (clicked || !ok || !dialog->isActiveWindow())
                return;
            clicked = true;
            ClickAt(ok);
        });
        poll.start(50);
        EXPECT_TRUE(PressKeys(Env(), {"ctrl+p"}));
        const bool printed = WaitFor([&] { return QFile(pdf).size() > 0 && !QApplication::activeModalWidget(); }, 60000);
        poll.stop();
        app->fileDialogHook = hook;
        printing::UseServer(QString());
        EXPECT_TRUE(printed) << "nothing printed";
        return printed ? pdftools::Run("pdftotext", {"-layout", pdf, "-"}) : QString();
    }
    // The layout's data window, opened by its menu item.
    CDataView *DataWindow()
    {
        Menu(imetyping::kOpenDataWindow);
        for (ui::View *v : Doc()->GetViews())
            if (auto *d = dynamic_cast<CDataView *>(v))
                return d;
        return nullptr;
    }
};

// Every reading the input method showed in a widget, as Qt delivers it.
struct ReadingsSeen : QObject {
    QPointer<QObject> field;
    QStringList readings;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::InputMethod && watched == field) {
            const QString reading = static_cast<QInputMethodEvent *>(event)->preeditString();
            if (!reading.isEmpty())
                readings << reading;
        }
        return false;
    }
};
