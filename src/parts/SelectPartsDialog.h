#pragma once
// The figure-shape library ("Vesk15.pts", shipped beside the program) and
// the chooser that shows its shapes as a grid of previews.

#include "platform/DcTypes.h"
#include "platform/ui/Dialog.h"

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class Archive;
class Dc;
class QScrollBar;
class QPushButton;

// One shape of the library: points in a 256 x 256 design square, y down.
struct ShapeLibraryEntry {
    std::string name;  // code page 932; kept, not shown
    int32_t bezier = 0; // 1: poly-Bezier (start, then three points a segment); 0: corners
    int32_t closed = 0; // non-zero: closed and filled
    std::vector<IntPoint> points;

    // Reads or writes one entry; reading checks the point count against what
    // remains before taking any memory (ArchiveException when short).
    void Serialize(Archive &ar);
};

constexpr const char *kShapeLibraryFile = "Vesk15.pts";
constexpr const char *kShapeLibrarySignature = "VeskParts";
constexpr int kShapeLibraryMaxEntries = 255;

// The whole library from a device: false when the signature, the version or
// the count is wrong or the file is damaged (the entries read stay in out).
bool ReadShapeLibrary(QIODevice &in, std::vector<ShapeLibraryEntry> &out);
// Writes a library (the generator of the shipped file).
void WriteShapeLibrary(QIODevice &out, const std::vector<ShapeLibraryEntry> &entries);
// Draws an entry's preview into a cell of device pixels.
void DrawShapePreview(const ShapeLibraryEntry &entry, Dc &dc, const IntRect &cell);

class CSelectPartsDialog : public ui::Dialog
{
public:
    static constexpr int kCell = 62;
    static constexpr int kColumns = 5;
    static constexpr int kRows = 5;
    static constexpr int kGridLeft = 20;
    static constexpr int kGridTop = 20;

    explicit CSelectPartsDialog(QWidget *parent = nullptr);
    ~CSelectPartsDialog() override;

    // Reads "Vesk15.pts" from the current folder (or the path given); shows
    // "図形部品ファイルを読み込めません！" over the window of the chooser's
    // parent and answers false when it cannot (the caller adds no message).
    bool LoadShapeLibrary();
    bool LoadShapeLibrary(const QString &path);

    bool OnInitDialog() override;
    void OnOK() override;

    // Mouse and scrolling, in client pixels, for the widget events and tests.
    void ClickAt(int x, int y);
    void DoubleClickAt(int x, int y);
    // Scroll bar codes: 0 line up, 1 line down, 2 page up, 3 page down,
    // 4 thumb position, 5 thumb track, 6 top, 7 bottom.
    void OnVScroll(int code, int position);
    // The client rectangle of cell i, or an empty one when it is not shown.
    IntRect CellRect(int index) const;

    const std::vector<ShapeLibraryEntry> &Entries() const { return m_entries; }
    int m_nSelected = -1;
    int m_nTopRow = 0;
    int m_nMaxScroll = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int IndexAt(int x, int y) const;
    void InvalidateCell(int index);

    std::vector<ShapeLibraryEntry> m_entries;
    QScrollBar *m_pScroll = nullptr;
    QPushButton *m_pOK = nullptr;
    QPushButton *m_pCancel = nullptr;
};
