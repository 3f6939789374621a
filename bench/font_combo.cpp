// The face list drawing every installed Japanese face in its own letters:
// opening it and scrolling one page, the first time in a program (nothing
// drawn yet), again (as the next sheet's list), and with every item in the
// box's own font as the baseline. Then the text sheet's previews laid out
// and fitted again as on every keystroke, against one plain layout of the
// same sample. Last, the first opening of a program that drew the names in
// its idle time after its start.
#include "BenchSupport.h"

#include "foundation/widgets/FontComboBox.h"
#include "platform/Codepage.h"
#include "platform/Font.h"
#include "props_text/FontPreviewWnd.h"
#include "textengine/FontTextMetrics.h"
#include "textparts/PrevTextParts.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Opens the list and scrolls a page, painting both: milliseconds.
double OpenAndScroll(bool plain, bool cold)
{
    if (cold) {
        CFontComboBox::ForgetDrawnFaces();
        fonts::clearGlyphCache();
    }
    CFontComboBox box;
    box.m_bPlainDrawing = plain;
    box.m_nItemHeight = 24;
    box.EnumerateFonts();
    box.FillFontListByCharset(0);
    box.resize(220, 24);
    QElapsedTimer t;
    t.start();
    box.showPopup();
    QAbstractItemView *view = box.view();
    view->grab();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + view->verticalScrollBar()->pageStep());
    view->grab();
    const double ms = t.nsecsElapsed() / 1e6;
    box.hidePopup();
    return ms;
}

} // namespace

int main()
{
    bench::EnsureApplication();
    {
        CFontComboBox probe;
        probe.EnumerateFonts();
        std::printf("Japanese faces listed: %d\n", probe.FillFontListByCharset(0) > 0 ? probe.count() : 0);
    }
    // Nothing kept from an earlier start: the very first opening.
    if (std::getenv("FACE_CACHE_EMPTY"))
        QDir(CFontComboBox::DrawnFacesFolder()).removeRecursively();
    const int runs = 9;
    // The list's own first showing (the popup's widgets, the style) is
    // not the faces' cost: it is paid before the timing starts.
    const double firstPlain = OpenAndScroll(true, false);
    std::vector<double> cold, warm, plain;
    for (int i = 0; i < runs; ++i) {
        cold.push_back(OpenAndScroll(false, true));
        warm.push_back(OpenAndScroll(false, false));
        plain.push_back(OpenAndScroll(true, false));
    }
    const double c = Median(cold), w = Median(warm), p = Median(plain);
    // The first opening in a program reads the names an earlier start drew
    // (none with FACE_CACHE_EMPTY set: it then opens every face's file).
    std::printf("face list open + scroll a page: first in the program %.1f ms, first after forgetting the "
                "drawn names %.1f ms, again %.1f ms; plain baseline %.1f ms; ratio first/plain %.2f, "
                "again/plain %.2f\n",
                cold[0], c, w, p, cold[0] / p, w / p);
    std::printf("(the list's own first showing, plain: %.1f ms)\n", firstPlain);

    // As the program does after its start: nothing drawn, nothing kept from
    // an earlier start, the names drawn while idle; then the first opening.
    {
        QDir(CFontComboBox::DrawnFacesFolder()).removeRecursively();
        CFontComboBox::ForgetDrawnFaces();
        fonts::clearGlyphCache();
        CFontComboBox bar;
        bar.m_nItemHeight = 24;
        bar.EnumerateFonts();
        bar.FillFontListByCharset(0);
        QElapsedTimer idle;
        idle.start();
        bar.DrawFacesWhenIdle();
        while (!bar.FacesDrawn())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const double drawing = idle.nsecsElapsed() / 1e6;
        const double first = OpenAndScroll(false, false);
        std::printf("first opening after the names were drawn in idle time (%.1f ms): %.1f ms; ratio to plain "
                    "%.2f\n",
                    drawing, first, first / p);
    }

    // The previews on a keystroke: both laid out and fitted at 220 x 175.
    CFontPreviewWnd previews[2];
    previews[1].m_bWesternSample = 1;
    for (CFontPreviewWnd &pw : previews)
        pw.m_style.SetJpnFace(codepage::fromUtf8("IPAゴシック").value_or(""));
    std::vector<double> fit, once;
    FontTextMetrics metrics;
    CPrevTextParts part;
    FILLPARAM fill;
    fill.nFillMode = 0;
    for (int i = 0; i < 21; ++i) {
        for (CFontPreviewWnd &pw : previews)
            pw.m_style.SetSize(uint16_t(100 + i));
        QElapsedTimer t;
        t.start();
        for (CFontPreviewWnd &pw : previews)
            pw.Render(QSize(220, 175));
        fit.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const std::string &sample = previews[0].m_strJapaneseSample;
        part.SetPreviewText(previews[0].m_layout, int(sample.size()), &metrics, previews[0].m_fillGrad,
                            previews[0].m_shadowGrad, previews[0].m_style, fill, sample.data());
        once.push_back(t.nsecsElapsed() / 1e6);
    }
    const double f = Median(fit), o = Median(once);
    std::printf("previews fitted and drawn on a keystroke: %.2f ms; one plain layout %.3f ms; ratio %.1f\n", f, o,
                f / o);
    return 0;
}
