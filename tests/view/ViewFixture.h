/*
 * Gives each view test its own profile first and the document with its view only on Open, so
 * settings stored in between reach the new view; a test that opens again deletes the old pair
 * itself, as Open just overwrites the pointers.
 */
#pragma once
// A design view of a document on the sample sheet of 12 labels, shown
// offscreen, with the profile and message boxes of the test.

#include "../support/SampleLayout.h"
#include "document/VeskDoc.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "view/VeskView.h"

#include <QApplication>
#include <gtest/gtest.h>

struct ViewFixture : ::testing::Test {
    Profile profile;
    MessageRecorder messages;
    CVeskDoc *doc = nullptr;
    CVeskView *view = nullptr;

    void SetUp() override { Profile::setApp(&profile); }
    void Open(int parts = 0, QSize size = {800, 600})
    {
        doc = new CVeskDoc;
        // TearDown deletes the document itself, so it must not go with its last view.
        doc->m_bAutoDelete = false;
        sample::MakeTwelveLabels(*doc, parts);
        view = new CVeskView;
        doc->AddView(view);
        view->resize(size);
        view->show();
        QApplication::sendPostedEvents();
        view->OnInitialUpdate();
        view->UpdateWindow();
    }
    void TearDown() override
    {
        delete view;
        delete doc;
        Profile::setApp(nullptr);
    }
    // Takes logical units, and paints first so that pending changes count.
    QRgb PixelAt(double x, double y)
    {
        view->UpdateWindow();
        const IntPoint p = view->LPtoDP({int(x), int(y)});
        return view->Mirror().Image().pixel(p.x, p.y);
    }
    IntPoint ClientCentre()
    {
        const IntRect c = view->GetClientRect();
        return {c.Width() / 2, c.Height() / 2};
    }
};
