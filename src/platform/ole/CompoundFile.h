#pragma once
// A reader of compound files (structured storage: a small file system of
// storages and streams in fixed-size sectors), as far as embedded objects
// need it: the streams directly under the root storage, by name.
//
// The bytes are untrusted. Every sector number is checked against the file,
// every chain is bounded by the number of sectors (a chain that loops ends
// the read), sizes are checked against what the file holds, and nothing is
// allocated from an unchecked count. A damaged file gives false or an empty
// result, never a crash.

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

class CompoundFile
{
public:
    // The 8-byte signature that every compound file starts with.
    static constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // Streams larger than this are not read (presentations and names are
    // far smaller).
    static constexpr size_t kMaxStreamBytes = size_t(64) << 20;

    // True when bytes start with the signature.
    static bool HasSignature(std::span<const uint8_t> bytes);

    // Reads the header, the allocation tables and the directory. The bytes
    // must outlive the reader. False when the file is not a compound file or
    // too damaged to find its directory.
    bool Open(std::span<const uint8_t> bytes);

    struct Entry {
        QString name;
        int type = 0; // 1 storage, 2 stream, 5 root
        uint32_t start = 0;
        uint64_t size = 0;
        uint32_t left = 0xFFFFFFFFu, right = 0xFFFFFFFFu, child = 0xFFFFFFFFu;
    };

    // The directory entries directly under the root storage, in the order
    // of their tree (by name).
    std::vector<const Entry *> RootChildren() const;
    // The stream of that name directly under the root, or nullptr.
    const Entry *FindRootStream(const QString &name) const;
    // The bytes of a stream (cut to kMaxStreamBytes); false when its sectors
    // are damaged or it is no stream.
    bool ReadStream(const Entry &entry, std::vector<uint8_t> &out) const;

private:
    bool ReadChain(uint32_t start, const std::vector<uint32_t> &table, uint64_t size, bool mini,
                   std::vector<uint8_t> &out) const;
    bool SectorSpan(uint32_t sector, std::span<const uint8_t> &out) const;

    std::span<const uint8_t> m_bytes;
    uint32_t m_sectorSize = 512;
    uint32_t m_sectorCount = 0;
    uint32_t m_miniCutoff = 4096;
    bool m_version3 = true;
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_miniFat;
    std::vector<uint8_t> m_miniStream;
    std::vector<Entry> m_entries;
};
