#pragma once
// Running a loop over several threads: picture operations split their rows
// into chunks and hand them to ParallelFor. The number of threads is one
// setting for the whole process (the processor count unless set), so a
// benchmark or a user setting can pin it.

#include <functional>

// The threads ParallelFor uses (at least 1).
int WorkerThreadCount();
// 0 or less goes back to the processor count.
void SetWorkerThreadCount(int n);

// Calls f(begin, end) for consecutive chunks of [0, count), each `grain`
// long (the last may be shorter), on up to WorkerThreadCount() threads,
// the calling one included, and returns when every chunk is done. Chunks
// are taken in order as threads come free, so uneven chunks balance out.
// Inside a chunk a nested call runs on the calling thread. An exception
// thrown by f is raised again in the caller once all threads have stopped.
void ParallelFor(int count, int grain, const std::function<void(int, int)> &f);

// A chunk size that gives each thread several chunks of [0, count), and at
// least `minimum` items per chunk.
int ParallelGrain(int count, int minimum);
