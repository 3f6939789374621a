#pragma once
// A data window over a small table for the tests of its table operations:
// dialogs are answered by a function the test sets, message boxes by a
// recorder.
#include "data/DataView.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/Dialog.h"
#include "../support/Sjis.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Keys as the keyboard gives them, to the widget that has the focus: each
// character its own key press carrying its text (an input method's commit
// arrives the same way in a plain edit).
inline void TypeKeys(const QString &text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
}
inline void PressKey(int key, Qt::KeyboardModifiers mods = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(QApplication::focusWidget(), &release);
}
// A window shown and active, so that it has the keyboard.
inline void ShowActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}
inline const QString kUnholdable = QStringLiteral("入力された文字の中に使用できない文字が含まれています。");

struct DataOpsTest : ::testing::Test {
    Profile profile;
    MessageRecorder messages;
    CVeskDoc doc;
    CDataView *view = nullptr;
    // Answers every dialog the view opens; by default presses OK.
    std::function<int(ui::Dialog &)> answer;

    void SetUp() override
    {
        Profile::setApp(&profile);
        doc.m_bAutoDelete = false;
        CDataView::s_printerPage = [](int &w, int &h) {
            w = 540;
            h = 780;
            return true;
        };
    }
    void TearDown() override
    {
        delete view;
        CDataView::s_printerPage = nullptr;
        Profile::setApp(nullptr);
    }
    // Records from rows of cells (UTF-8), then the window.
    void Open(const std::vector<std::vector<const char *>> &rows)
    {
        for (const auto &cells : rows) {
            auto r = doc.NewDataRecord(true);
            for (size_t c = 0; c < cells.size(); ++c)
                r->SetCell(c, Sjis(cells[c]));
            doc.Records.push_back(r);
        }
        view = new CDataView;
        doc.AddView(view);
        view->resize(800, 400);
        view->show();
        QApplication::sendPostedEvents();
        view->OnInitialUpdate();
        view->runDialog = [this](ui::Dialog &dlg) {
            dlg.setResult(0);
            if (!dlg.OnInitDialog())
                return int(IDCANCEL);
            if (answer)
                return answer(dlg);
            dlg.OnOK();
            // A refused OK leaves the dialog open: nothing was chosen.
            return dlg.result() == 0 ? int(IDCANCEL) : dlg.result();
        };
    }
    std::string Cell(int r, int c) const { return codepage::toUtf8(doc.Records[size_t(r)]->Cell(size_t(c))); }
    // Column c of every shown record.
    std::vector<std::string> Column(int c) const
    {
        std::vector<std::string> out;
        for (size_t r = 0; r < doc.Records.size(); ++r)
            out.push_back(Cell(int(r), c));
        return out;
    }
};
