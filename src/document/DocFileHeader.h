#pragma once
// The head of a document, layout or generic data file: a signature text in
// 64 bytes and the version, then (documents and layouts of version 1024 and
// later) the thumbnail. Enough to tell a file's kind and show its picture
// without reading the rest.

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

class CDIB;
class QIODevice;

struct DocFileHeader {
    std::string signature; // the text up to its zero byte (code page 932)
    uint32_t version = 0;
};

// The signatures of the three file modes (code page 932).
const char *DocFileSignature(int mode);

// Reads the 64-byte signature and the version. False when the data holds
// fewer than those 68 bytes: such a file is of no kind at all.
bool ReadDocFileHeader(QIODevice &device, DocFileHeader &header);
bool ReadDocFileHeader(const QString &path, DocFileHeader &header);

// True when the file's signature is the mode's and its version one this
// program reads (at most 3840).
bool HasDocFileSignature(const QString &path, int mode);

// The thumbnail stored in a document or layout file. Null when the file is
// of another kind, holds none, or is damaged.
std::unique_ptr<CDIB> ReadDocFileThumbnail(const QString &path);
// The same from an open device at the start of the file.
std::unique_ptr<CDIB> ReadDocFileThumbnail(QIODevice &device);
