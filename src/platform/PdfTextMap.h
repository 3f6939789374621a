#pragma once
// What a PDF file's text layer says each drawn glyph stands for.
//
// Qt's PDF writer names every glyph of an embedded face by the lowest code
// point the face maps to it. Many Japanese faces show two characters with one
// glyph (文 and the radical ⽂ U+2F42, 一 and ⼀), so text typed with the
// ideograph would search and copy as the radical. The device context tells
// this map which character each glyph it drew stands for; the map sits
// between the PDF writer and the file, passes the bytes through and puts
// those characters into the writer's character maps (same length, so no
// offset of the file moves).

#include <QIODevice>
#include <QRawFont>

#include <unordered_map>
#include <utility>
#include <vector>

class PdfTextMap : public QIODevice
{
public:
    // The bytes go on to the file, which must be open for writing and
    // outlive the map. The map opens itself for writing.
    explicit PdfTextMap(QIODevice *file);

    // A glyph of the face was drawn for the character. The first character
    // drawn with a glyph is the one the file names.
    void Note(const QRawFont &face, uint32_t glyph, char32_t ch);

    bool isSequential() const override { return true; }

    // A character map as the writer made it, with every entry whose glyph
    // was drawn for another character of the same face named by that one.
    QByteArray Mended(const QByteArray &cmap) const;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    struct Face {
        QRawFont font;
        std::unordered_map<uint32_t, char32_t> shows; // glyph -> character drawn
    };
    std::vector<Face> m_faces;
    std::vector<std::pair<QRawFont, size_t>> m_seen; // each font met, with its face
    QIODevice *m_file;
};
