// Fuzzes the archive's object reader: class records, back-references, the
// schema hand-over, object lists, strings, counts and blocks, through two
// small classes that read the way the program's own classes do.

#include "platform/Archive.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace {

// Loads a list of objects and then a string from the input, and deletes the objects afterwards. A
// FuzzNode may hold further nodes and one object of any class, so nested input leads the reader
// back into Serialize; a FuzzLeaf adds a counted block behind the fields of its base. Nodes own
// what they hold, so deleting the top ones frees the rest.
class FuzzNode : public CObject
{
    VESK_DECLARE_SERIAL(FuzzNode)
public:
    ~FuzzNode() override
    {
        for (CObject *c : children)
            delete c;
        delete extra;
    }
    void Serialize(Archive &ar) override
    {
        if (ar.IsStoring()) {
            ar << name << value;
            ar.WriteObjectList(children);
            ar.WriteObject(extra);
            return;
        }
        uint32_t schema = ar.GetObjectSchema();
        // Puts the schema back for a derived class: FuzzLeaf asks for it again after this method
        // returns.
        ar.SetObjectSchema(schema);
        ar.ReadString(name, 1000);
        ar >> value;
        ar.ReadObjectList([this](CObject *o) { children.push_back(o); }, RUNTIME_CLASS(FuzzNode), 1000);
        if (schema >= 2)
            extra = ar.ReadObject();
    }
    std::string name;
    double value = 0;
    std::vector<CObject *> children;
    CObject *extra = nullptr;
};
// Storing always writes extra, which loading expects from schema 2 on, so this number and
// Serialize must change together.
VESK_IMPLEMENT_SERIAL(FuzzNode, CObject, VERSIONABLE_SCHEMA | 2)

class FuzzLeaf : public FuzzNode
{
    VESK_DECLARE_SERIAL(FuzzLeaf)
public:
    void Serialize(Archive &ar) override
    {
        FuzzNode::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(uint32_t(block.size()));
            ar.Write(block.data(), block.size());
            return;
        }
        // The limit passed to ReadCount is 1,048,576 bytes.
        if (ar.GetObjectSchema() >= 1)
            block = ar.ReadBytes(ar.ReadCount(1 << 20));
    }
    std::vector<uint8_t> block;
};
VESK_IMPLEMENT_SERIAL(FuzzLeaf, FuzzNode, VERSIONABLE_SCHEMA | 1)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    ArchiveDocument doc;
    Archive ar(&buf, Archive::Load);
    ar.m_pDocument = &doc;
    // Declared outside the try block so that objects collected before an exception are still
    // deleted.
    std::vector<CObject *> read;
    try {
        ar.ReadObjectList([&read](CObject *o) { read.push_back(o); });
        std::string s;
        ar >> s;
    } catch (const ArchiveException &) {
    }
    for (CObject *o : read)
        delete o;
    return 0;
}
