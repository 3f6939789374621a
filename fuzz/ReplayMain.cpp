// Runs one fuzz harness over every file of its seed corpus folder, so that the
// normal (sanitized) build checks each reader against its seeds.
// Usage: fuzz_replay HARNESS CORPUS...
#include "ReplayHarnesses.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Looks up a harness by name in the linked table and runs it on each regular file under the given
// paths, reading every file whole into memory. The harness's return value is ignored, so a failed
// check shows only by ending the process, as abort does. The exit code is 2 without a known
// harness name, 1 at a path that does not exist and 0 otherwise.
int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    const ReplayHarness *harness = nullptr;
    for (size_t i = 0; argc > 1 && i < kReplayHarnessCount; ++i)
        if (std::strcmp(kReplayHarnesses[i].name, argv[1]) == 0)
            harness = &kReplayHarnesses[i];
    if (!harness) {
        std::fprintf(stderr, "usage: %s HARNESS CORPUS...\nharnesses:", argv[0]);
        for (size_t i = 0; i < kReplayHarnessCount; ++i)
            std::fprintf(stderr, " %s", kReplayHarnesses[i].name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int files = 0;
    for (int i = 2; i < argc; ++i) {
        fs::path root(argv[i]);
        if (!fs::exists(root)) {
            std::fprintf(stderr, "no corpus at %s\n", argv[i]);
            // Paths named before this one have already been replayed.
            return 1;
        }
        std::vector<fs::path> paths;
        if (fs::is_directory(root)) {
            for (const auto &entry : fs::recursive_directory_iterator(root))
                if (entry.is_regular_file())
                    paths.push_back(entry.path());
        } else {
            paths.push_back(root);
        }
        for (const auto &path : paths) {
            std::ifstream in(path, std::ios::binary);
            // The extra parentheses keep this from being parsed as a function declaration.
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // An empty file is replayed too, with size 0 and a data pointer that may be null.
            harness->run(bytes.data(), bytes.size());
            ++files;
        }
    }
    std::printf("replayed %d inputs\n", files);
    return 0;
}
