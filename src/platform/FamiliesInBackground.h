#pragma once
// The list of installed families (fonts::installedFamilies) computed on a
// thread of its own while the program starts: with an empty cache every face
// is read, which then overlaps the rest of the start, and the first use of
// the list waits only for what is left.

#include <thread>

namespace fonts {

class FamiliesInBackground
{
public:
    FamiliesInBackground();
    // Waits for the list to be done.
    ~FamiliesInBackground();
    FamiliesInBackground(const FamiliesInBackground &) = delete;
    FamiliesInBackground &operator=(const FamiliesInBackground &) = delete;

private:
    std::thread m_thread;
};

} // namespace fonts
