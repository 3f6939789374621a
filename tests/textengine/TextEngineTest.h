#pragma once
// The fixture of the text engine's tests: an engine measuring through a
// device of the given kind, with no character or line spacing.

#include "textengine/TextFixtures.h"

#include <gtest/gtest.h>

template <class Metrics> class TextEngineTest : public ::testing::Test
{
protected:
    Metrics dc;
    CTextEngine e;
    void SetUp() override
    {
        e.m_pMetrics = &dc;
        e.m_layout.SetColumnSpacing(0);
        e.m_layout.SetLineSpacing(0);
    }
    TEXTBUFF &b() { return *e.Buff(); }
};
