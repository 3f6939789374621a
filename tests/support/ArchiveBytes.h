#pragma once
// Archives over bytes in memory, for tests of archive forms.

#include "platform/Archive.h"

#include <QBuffer>
#include <QByteArray>
#include <functional>
#include <memory>

// The bytes that fn stores through an archive.
inline QByteArray storeToBytes(const std::function<void(Archive &)> &fn)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    {
        Archive ar(&buf, Archive::Store);
        fn(ar);
    }
    return bytes;
}

// A loading archive over a copy of some bytes.
struct ArchiveOverBytes {
    explicit ArchiveOverBytes(const QByteArray &data) : bytes(data), buf(&bytes)
    {
        buf.open(QIODevice::ReadOnly);
        ar = std::make_unique<Archive>(&buf, Archive::Load);
    }
    QByteArray bytes;
    QBuffer buf;
    std::unique_ptr<Archive> ar;
};
