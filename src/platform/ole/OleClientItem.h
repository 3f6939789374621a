#pragma once
// An embedded object as a document holds it. There is no object server
// here, so the item is its stored bytes: the few values the class library
// writes before the object, and the object's storage (a compound file) kept
// byte for byte, so that a document read and saved again gives the object
// back unchanged. What can be shown without a server is read from the
// storage: the cached presentation (a metafile or a bitmap) with its size,
// and the user's name for the object's type.

#include "platform/Archive.h"

#include <cstdint>
#include <string>
#include <vector>

// The cached picture of an object, as its storage keeps it.
struct OlePresentation {
    enum Format : uint32_t { kBitmap = 2, kMetafilePict = 3, kDib = 8, kEnhMetafile = 14 };
    uint32_t format = 0; // a standard clipboard format, one of the above
    uint32_t aspect = 0; // 1 content, 2 thumbnail, 4 icon, 8 printed
    int32_t width = 0;   // the picture's size in 0.01 mm
    int32_t height = 0;
    std::vector<uint8_t> data; // the metafile records or the packed bitmap
};

class OleClientItem : public CObject
{
    VESK_DECLARE_DYNAMIC(OleClientItem)
public:
    // Largest storage read from a document.
    static constexpr uint32_t kMaxStorageBytes = 256u << 20;
    // Bytes the library writes before the storage's length, when an item
    // without stored bytes is written.
    static constexpr size_t kDefaultHeaderBytes = 16;

    OleClientItem();
    ~OleClientItem() override;
    OleClientItem(const OleClientItem &) = delete;
    OleClientItem &operator=(const OleClientItem &) = delete;

    // The item's archive form: the values written before the object, the
    // storage's length (32 bits) and the storage. Reading finds the length
    // by the storage's signature; an item whose storage cannot be found is
    // refused (ArchiveException), since its end cannot be known.
    void Serialize(Archive &ar) override;

    // Takes a byte copy of another item's object (both parts).
    void CopyItemFrom(const OleClientItem &other);
    // Sets the stored bytes (a document's, or a test's) and reads what can
    // be shown from the storage.
    void SetStoredBytes(std::vector<uint8_t> header, std::vector<uint8_t> storage);

    const std::vector<uint8_t> &HeaderBytes() const { return m_header; }
    const std::vector<uint8_t> &StorageBytes() const { return m_storage; }

    // The best cached picture: the content aspect before the others, a
    // picture with a size before one without. nullptr when there is none.
    const OlePresentation *GetPresentation() const;
    // The object's size in 0.01 mm (its cached picture's); false without.
    bool GetExtent(int32_t &cx, int32_t &cy) const;
    // The user's name of the object's type (code page 932 bytes), else its
    // program name; empty when the storage names neither.
    const std::string &GetTypeName() const { return m_typeName; }

    // State of the object for the container: always loaded here, since no
    // object can be opened or activated without its server.
    enum State { kEmpty = 0, kLoaded = 1, kOpen = 2, kActive = 3, kActiveUI = 4 };
    int GetItemState() const { return m_storage.empty() ? kEmpty : kLoaded; }

private:
    void ReadStorage();

    std::vector<uint8_t> m_header;
    std::vector<uint8_t> m_storage;
    std::vector<OlePresentation> m_presentations;
    int m_best = -1;
    std::string m_typeName;
};

// Reads one presentation stream; false when it holds no standard picture.
bool ParseOlePresentation(const std::vector<uint8_t> &stream, OlePresentation &out);
// The type name of a "\1CompObj" stream: the user type, else the program
// name; empty when damaged.
std::string ParseOleTypeName(const std::vector<uint8_t> &stream);
