// archive-dump: prints the object tree of an archive file: class records with
// their schemas, objects with their indices and the offsets where they start
// and end. Reading stops with a message, and a non-zero exit, at the first
// damage or at the first object whose class this program does not know.
//
//   archive-dump [options] FILE
//     --list          the data starts with an object list (count, objects)
//     --offset N      start reading at byte N (decimal or 0x...)
//     --version V     the document file version readers see (default 0xF00)
//     --shared        accept back-references to objects read before
//     --scan          only look for class records anywhere in the file
//     --classes       print the classes this program can read, and exit

#include "platform/Archive.h"

#include <QCoreApplication>
#include <QFile>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

void usage()
{
    std::fprintf(stderr,
                 "usage: archive-dump [--list] [--offset N] [--version V] [--shared] [--scan] [--classes] FILE\n");
}

bool parseNumber(const char *text, qint64 &out)
{
    char *end = nullptr;
    long long v = std::strtoll(text, &end, 0);
    if (!end || *end || v < 0)
        return false;
    out = v;
    return true;
}

std::string schemaText(uint32_t schema)
{
    return std::to_string(schema & ~VERSIONABLE_SCHEMA) + ((schema & VERSIONABLE_SCHEMA) ? " (versionable)" : "");
}

// Class records need no class knowledge: 0xFFFF, a schema, a name length of
// 1 to 63 and as many name characters.
int scan(const QByteArray &data)
{
    int found = 0;
    auto byte = [&](qsizetype i) { return uint8_t(data[i]); };
    for (qsizetype i = 0; i + 6 <= data.size(); ++i) {
        if (byte(i) != 0xFF || byte(i + 1) != 0xFF)
            continue;
        unsigned schema = byte(i + 2) | byte(i + 3) << 8;
        unsigned len = byte(i + 4) | byte(i + 5) << 8;
        if (len == 0 || len > 63 || i + 6 + qsizetype(len) > data.size())
            continue;
        std::string name(data.constData() + i + 6, len);
        bool plausible = (name[0] == '_' || std::isalpha(uint8_t(name[0])));
        for (char c : name)
            plausible = plausible && (c == '_' || std::isalnum(uint8_t(c)));
        if (!plausible)
            continue;
        std::printf("0x%08llx  class record %s schema %u%s\n", static_cast<unsigned long long>(i), name.c_str(), schema,
                    RuntimeClass::find(name) ? "" : "  (unknown here)");
        ++found;
    }
    std::printf("%d class records\n", found);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool list = false;
    bool shared = false;
    bool scanOnly = false;
    qint64 offset = 0;
    qint64 version = 0xF00;
    const char *path = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--list") {
            list = true;
        } else if (a == "--shared") {
            shared = true;
        } else if (a == "--scan") {
            scanOnly = true;
        } else if (a == "--classes") {
            for (const RuntimeClass *c : RuntimeClass::all())
                std::printf("%s schema %s%s\n", c->name, schemaText(c->schema).c_str(), c->create ? "" : " (abstract)");
            return 0;
        } else if ((a == "--offset" || a == "--version") && i + 1 < argc) {
            if (!parseNumber(argv[++i], a == "--offset" ? offset : version)) {
                usage();
                return 64;
            }
        } else if (!a.empty() && a[0] != '-' && !path) {
            path = argv[i];
        } else {
            usage();
            return 64;
        }
    }
    if (!path) {
        usage();
        return 64;
    }

    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "archive-dump: cannot open %s: %s\n", path, qPrintable(file.errorString()));
        return 1;
    }
    if (scanOnly)
        return scan(file.readAll());
    if (offset > file.size() || !file.seek(offset)) {
        std::fprintf(stderr, "archive-dump: %s: offset %lld is past the end (%lld bytes)\n", path,
                     static_cast<long long>(offset), static_cast<long long>(file.size()));
        return 1;
    }

    ArchiveDocument doc;
    doc.fileVersion = uint32_t(version);
    Archive ar(&file, Archive::Load);
    ar.m_pDocument = &doc;
    ar.setSharedObjectsAllowed(shared);
    ar.traceHook = [&ar](const char *what, const std::string &name, uint32_t schema, uint32_t index, qint64 at) {
        std::string indent(size_t(ar.readDepth()) * 2, ' ');
        std::string kind = what;
        if (kind == "class")
            std::printf("0x%08llx  %sclass #%u %s schema %u\n", static_cast<unsigned long long>(at), indent.c_str(),
                        index, name.c_str(), schema);
        else if (kind == "object")
            std::printf("0x%08llx  %sobject #%u %s (schema %u)\n", static_cast<unsigned long long>(at), indent.c_str(),
                        index, name.c_str(), schema);
        else if (kind == "end")
            std::printf("0x%08llx  %send #%u %s\n", static_cast<unsigned long long>(at), indent.c_str(), index,
                        name.c_str());
        else if (kind == "reference")
            std::printf("0x%08llx  %sreference to #%u %s\n", static_cast<unsigned long long>(at), indent.c_str(), index,
                        name.c_str());
        else
            std::printf("0x%08llx  %snull\n", static_cast<unsigned long long>(at), indent.c_str());
    };

    std::vector<CObject *> read;
    auto keep = [&read](CObject *o) { read.push_back(o); };
    int status = 0;
    try {
        if (list) {
            qint64 at = ar.position();
            uint32_t count = ar.ReadCount();
            std::printf("0x%08llx  list of %u objects\n", static_cast<unsigned long long>(at), count);
            if (qint64(count) * 2 > ar.remaining())
                throw ArchiveException(ArchiveException::BadCount, "the list runs past the end of the file");
            for (uint32_t i = 0; i < count; ++i)
                keep(ar.ReadObject());
        }
        while (ar.remaining() > 0)
            keep(ar.ReadObject());
        std::printf("0x%08llx  end of file, %zu objects read\n", static_cast<unsigned long long>(ar.position()),
                    read.size());
    } catch (const ArchiveException &e) {
        const char *hint =
            e.cause() == ArchiveException::BadClass ? " (a class this program cannot read: stopped here)" : "";
        std::fflush(stdout);
        std::fprintf(stderr, "archive-dump: %s: damaged: %s%s\n", path, e.what(), hint);
        status = 2;
    }
    std::set<CObject *> owned(read.begin(), read.end());
    for (CObject *o : owned)
        delete o;
    return status;
}
