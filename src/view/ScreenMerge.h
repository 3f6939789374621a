#pragma once
// The screen shows the merge records in order, every record, whatever the
// print settings choose: for as long as one of these lives, the document's
// merge switches say so, and they are put back as they were at its end.

#include "document/VeskDoc.h"

class ScreenMerge
{
public:
    // force false leaves the switches as they are (the print preview shows
    // the records as they print).
    explicit ScreenMerge(CVeskDoc &doc, bool force = true)
        : m_doc(doc), m_continuous(doc.ContinuousMerge), m_choice(doc.MergeRecordChoice), m_order(doc.MergeOrder)
    {
        if (!force)
            return;
        doc.ContinuousMerge = 1;
        doc.MergeRecordChoice = 0;
        doc.MergeOrder = 0;
    }
    ~ScreenMerge()
    {
        m_doc.ContinuousMerge = m_continuous;
        m_doc.MergeRecordChoice = m_choice;
        m_doc.MergeOrder = m_order;
    }
    ScreenMerge(const ScreenMerge &) = delete;
    ScreenMerge &operator=(const ScreenMerge &) = delete;

private:
    CVeskDoc &m_doc;
    decltype(CVeskDoc::ContinuousMerge) m_continuous;
    decltype(CVeskDoc::MergeRecordChoice) m_choice;
    decltype(CVeskDoc::MergeOrder) m_order;
};
