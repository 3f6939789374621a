#pragma once
// Parts that leave a label and come back: the block the clipboard carries
// between labels, documents and running copies of the program, and parts
// files kept for later use. Both hold the class library's object list of
// parts behind a header and the file version of the writer; a reader takes
// only what this program writes (part classes, each part once, a known header
// and version) and hands back nothing when any of it is wrong.

#include "platform/Types.h"
#include "platform/Archive.h"

#include <QByteArray>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CDIB;
class CLbParts;
class QIODevice;

class PartsArchive
{
public:
    // The clipboard format of parts, as other running copies look for it.
    static const char *const kMimeType;
    // The header of the clipboard block and of parts files (code page 932).
    static const std::string kClipboardHeader;
    static const std::string kFileHeader;
    // Most parts one block or file may hold.
    static constexpr uint32_t kMaxParts = 100000;
    // The thumbnail's longer side without its margin.
    static constexpr int kThumbnailSide = 128;

    // Parts that own themselves: whatever a read leaves behind is deleted
    // when the list goes, unless it was taken.
    struct PartList {
        PartList() = default;
        PartList(PartList &&) = default;
        PartList &operator=(PartList &&other) noexcept;
        ~PartList();
        std::list<CLbParts *> parts;
        // Hands the parts over to the caller.
        std::list<CLbParts *> Take();
    };

    // Whether a version is one this program writes or has written.
    static bool IsKnownVersion(uint32_t version);

    // The clipboard block of parts, front-most first.
    static QByteArray WriteClipboardBlock(const std::vector<CLbParts *> &frontToBack);
    // Reads a clipboard block; the parts read with the block's file version,
    // which the document holds for the time of the read (it gets its own
    // back). Throws ArchiveException for a damaged or foreign block, having
    // deleted what it read.
    static PartList ReadClipboardBlock(const QByteArray &block, ArchiveDocument *document);

    // Parts file contents, rearmost part first.
    struct FileContents {
        uint32_t version = 0;
        IntRect box;
        std::unique_ptr<CDIB> thumbnail;
        PartList parts;
        FileContents();
        FileContents(FileContents &&) noexcept;
        FileContents &operator=(FileContents &&) noexcept;
        ~FileContents();
    };
    static void WriteFile(QIODevice &device, ArchiveDocument *document, const IntRect &box, CDIB &thumbnail,
                          const std::vector<CLbParts *> &backToFront);
    // Reads a parts file. A different header reads nothing further and gives
    // version 0 and an empty list (the file is someone else's); a version this program did
    // not write and damaged data throw ArchiveException with nothing kept.
    // The document's file version is the file's during the read and its own
    // again afterwards, also when the read fails.
    static FileContents ReadFile(QIODevice &device, ArchiveDocument *document);
    // The picture a parts file carries of its parts, read without the parts;
    // null for another's file. Throws as ReadFile for damaged data.
    static std::unique_ptr<CDIB> ReadFileThumbnail(QIODevice &device);

    // The thumbnail size of a box of w x h: the longer side 128 pixels, the
    // other in proportion (truncated).
    static IntSize ThumbnailSize(int w, int h);
    // The union of the parts' bounding rectangles, each truncated to whole
    // units; its width and height.
    static IntRect BoundsOf(const std::vector<CLbParts *> &parts);

private:
    static FileContents ReadFileUpTo(QIODevice &device, ArchiveDocument *document, bool withParts);
};
