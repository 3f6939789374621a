/*
 * Supplies the 144-colour table and moves it to and from a raw 576-byte file. The factory colours
 * are written as 0xRRGGBB values and turned into COLORREFs once; a new palette and Reset both copy
 * that one table. Load and Save mirror each other byte for byte, so a saved table reads back
 * unchanged, fourth bytes included. Both report failure by their result, and put the reason in
 * error when the caller passes one.
 */
#include "foundation/widgets/PaletteColors.h"

#include "platform/File.h"
#include "platform/FileErrors.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// Swaps the byte order, since a COLORREF keeps red in the low byte: 0xFF8000 becomes 0x000080FF.
constexpr COLORREF Hex(uint32_t rgb)
{
    return RGB(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// Row 0 a grey ramp, rows 1 to 9 hue families, row 10 the basic colours,
// row 11 white for the user's own.
constexpr uint32_t kFactory[PaletteColors::kCount] = {
    0x000000, 0x202020, 0x404040, 0x606060, 0x808080, 0xA0A0A0, 0xB0B0B0, 0xC0C0C0, 0xD0D0D0, 0xE0E0E0, 0xF0F0F0, 0xFFFFFF,
    0x800000, 0xA00000, 0xC00000, 0xFF0000, 0xFF4040, 0xFFC0C0, 0x800040, 0xC00040, 0xFF0040, 0xFF4060, 0xFF8080, 0xFFA0A0,
    0x604000, 0x804000, 0xA06000, 0xC08000, 0xE0A000, 0xFFE000, 0xC06000, 0xE06000, 0xFF6000, 0xFFA020, 0xFFC080, 0xFFE0C0,
    0xFF8000, 0xFFC000, 0xFFFF00, 0xFFFF80, 0xFFFFC0, 0xFFFFE0, 0x606000, 0x60A000, 0xA0C000, 0xE0E000, 0xFFFF60, 0xFFFFA0,
    0x004000, 0x008000, 0x00FF00, 0x80FF00, 0xC0FF00, 0xE0FFC0, 0x008040, 0x00A060, 0x00C080, 0x00E080, 0x00FFC0, 0xC0FFC0,
    0x008080, 0x00C0C0, 0x00FFFF, 0x80FFFF, 0xC0FFFF, 0xE0FFFF, 0x000060, 0x0060FF, 0x00A0FF, 0x00C0FF, 0x80C0FF, 0x80E0FF,
    0x000040, 0x000080, 0x0000C0, 0x0000FF, 0x4040FF, 0x8080FF, 0x000080, 0x404080, 0x6060C0, 0x8080C0, 0xA0A0E0, 0xC0C0FF,
    0x400080, 0x8000FF, 0xC000FF, 0xC040FF, 0xC080FF, 0xDFC0FF, 0x604080, 0x6040C0, 0x8060C0, 0x8060FF, 0xA080FF, 0xC0A0FF,
    0x800080, 0xFF00FF, 0xFF3FFF, 0xFF80FF, 0xFFC0FF, 0xFFE0FF, 0xA00080, 0xE00080, 0xFF00A0, 0xFF00C0, 0xFF60C0, 0xFFA0FF,
    0xA60020, 0xE04000, 0xFF0060, 0xFF2020, 0xFF4060, 0xFF6060, 0xFF00E0, 0xFF60E0, 0xFF80C0, 0xFFA0C0, 0xFFC0E0, 0xFFE0F0,
    0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
};

} // namespace

// The table is built on the first call and shared from then on; callers that want to change
// colours work on a copy.
const PaletteColors::Table &PaletteColors::Defaults()
{
    static const Table table = [] {
        Table t{};
        for (int i = 0; i < kCount; ++i)
            t[size_t(i)] = Hex(kFactory[i]);
        return t;
    }();
    return table;
}

QString PaletteColors::StandingFile(const QString &userDataFolder)
{
    return QDir(userDataFolder).filePath(QStringLiteral("Vesk.pal"));
}

bool PaletteColors::Load(const QString &path, QString *error)
{
    QFile file(path);
    if (!OpenForReading(file)) {
        if (error)
            *error = fileerrors::describe(file);
        return false;
    }
    char bytes[kFileSize];
    qint64 got = 0;
    // A file is read to its first 576 bytes, whatever follows.
    while (got < kFileSize) {
        // One read may return less than was asked for, so the loop goes on from got; 0 means the
        // end of the file and -1 an error.
        const qint64 n = file.read(bytes + got, kFileSize - got);
        if (n <= 0)
            break;
        got += n;
    }
    // entries is written only past this check, which is what keeps the table whole on a short
    // file. A file that ended early without a read error gets the invalid-file text.
    if (got != kFileSize) {
        if (error)
            *error = file.error() != QFileDevice::NoError ? fileerrors::describe(file)
                                                          : fileerrors::describeCause(FileException::invalidFile);
        return false;
    }
    for (int i = 0; i < kCount; ++i) {
        // Read as unsigned bytes, lowest first: FF 80 00 00 gives 0x000080FF. With a signed char,
        // 0xFF would spread into the higher bytes.
        const auto *b = reinterpret_cast<const uint8_t *>(bytes + 4 * i);
        entries[size_t(i)] = COLORREF(b[0]) | COLORREF(b[1]) << 8 | COLORREF(b[2]) << 16 | COLORREF(b[3]) << 24;
    }
    return true;
}

bool PaletteColors::Save(const QString &path, QString *error) const
{
    char bytes[kFileSize];
    for (int i = 0; i < kCount; ++i)
        for (int k = 0; k < 4; ++k)
            bytes[4 * i + k] = char((entries[size_t(i)] >> (8 * k)) & 0xFF);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes, kFileSize) != kFileSize) {
        // Described before cancelWriting, which puts an error of its own in the file.
        if (error)
            *error = fileerrors::describe(file);
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file, error);
}
