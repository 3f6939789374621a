#pragma once
// The file form of a face name drawn by the face list, kept in the cache
// folder between starts: "VFN1", the width and height (32-bit, little
// endian), then the rows of premultiplied ARGB pixels. The files lie in the
// user's folder and are read as untrusted: anything but a whole image of the
// expected height gives nothing.

#include <QByteArray>
#include <QImage>

constexpr int kWidestFaceNameImage = 2048;

QByteArray FaceNameImageBytes(const QImage &image);
QImage FaceNameImageFromBytes(const QByteArray &bytes, int height);
