#pragma once
// A view of a layout's merge records that the design view keeps on the
// record of its current label (the data window, a library above this one,
// implements it).
class RecordFollower
{
public:
    virtual ~RecordFollower() = default;
    // Makes record `record` (an index into the document's records) current.
    virtual void FollowRecord(int record) = 0;
    // Keeps the records as they stand as a step of the view's own undo
    // history, before a change made outside the view (an import).
    virtual void PushUndo() = 0;
    // The records were replaced from a file: the view starts again at its
    // first cell, with nothing to undo into the records that went.
    virtual void StartOver() = 0;
};
