#pragma once
// "形状": what the art text follows, one of ten paths (curved text) or one
// of 31 envelopes (deformed text). The two groups of picture buttons act as
// one radio group; a click writes the kind and shape (and, for envelopes,
// the direction) into the sheet's block at once.

#include "platform/ui/PropertySheet.h"

#include <vector>

class CArtTextSheet;
class QToolButton;

class CArtShapePage : public ui::PropertyPage
{
public:
    static constexpr int kPaths = 10, kEnvelopes = 31;
    static constexpr int kFirstPathId = 1600, kFirstEnvelopeId = 1202;

    explicit CArtShapePage(CArtTextSheet &sheet);

    int m_nPath = 0;
    int m_nEnvelope = -1;

    bool OnInitDialog() override;
    bool OnSetActive() override;

    void OnPathClicked(int i);
    void OnEnvelopeClicked(int j);
    // Envelopes whose characters stand upright.
    static bool IsUprightEnvelope(int j) { return j == 3 || j == 5 || j == 7; }

    QToolButton *PathButton(int i) const { return m_paths[size_t(i)]; }
    QToolButton *EnvelopeButton(int j) const { return m_envelopes[size_t(j)]; }

private:
    void Select();

    CArtTextSheet &m_sheet;
    std::vector<QToolButton *> m_paths, m_envelopes;
};
