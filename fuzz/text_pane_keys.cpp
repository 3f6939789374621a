// Keys typed into the design view's text pane: the first byte sets up the
// text (direction, line length, starting text), every further byte is a key,
// a cut, copy or paste, or a click into the text (see
// tests/support/TextPaneKeys.h). The pane's text and caret must follow
// a plain model of the text after every key; any difference aborts.
#include "../tests/support/SampleLayout.h"
#include "../tests/support/TextPaneKeys.h"

#include "document/VeskDoc.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "view/VeskView.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

QApplication &Application()
{
    static int argc = 1;
    static char name[] = "text_pane_keys";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Scripts longer than this say nothing more and only take time.
constexpr size_t kMostKeys = 600;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    Application();
    Profile profile;
    Profile::setApp(&profile);
    {
        MessageRecorder messages;
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, 0);
        auto *view = new CVeskView;
        doc.AddView(view);
        view->resize(800, 600);
        view->show();
        view->activateWindow();
        QApplication::setActiveWindow(view);
        QApplication::sendPostedEvents();
        view->OnInitialUpdate();
        view->UpdateWindow();
        const std::string fault =
            textkeys::PlayScript(*view, messages, data[0], data + 1, std::min(size - 1, kMostKeys));
        if (!fault.empty()) {
            std::fprintf(stderr, "text pane keys: %s\n", fault.c_str());
            std::abort();
        }
        delete view;
    }
    Profile::setApp(nullptr);
    return 0;
}
