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
};
