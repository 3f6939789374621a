#pragma once
// The 144 colours of the palette pop-up: 12 rows of 12, row by row, each a
// COLORREF (red in the low byte; the fourth byte is 0 in every entry the
// program writes, and kept as found in entries read from a file).
//
// The palette file is the table's 576 bytes and nothing else: no header, no
// version, so any 576 bytes read as a palette. The program keeps the user's
// palette in Vesk.pal in the user's data folder from one run to the next, and
// the user can save and load palette files of their own.

#include "platform/Types.h"

#include <QString>

#include <array>
#include <cstdint>

struct PaletteColors {
    static constexpr int kColumns = 12;
    static constexpr int kRows = 12;
    static constexpr int kCount = kColumns * kRows;
    static constexpr int kFileSize = kCount * 4;
    using Table = std::array<COLORREF, kCount>;

    // The factory palette.
    static const Table &Defaults();
    // The file the palette is kept in between runs.
    static QString StandingFile(const QString &userDataFolder);

    PaletteColors() : entries(Defaults()) {}
    void Reset() { entries = Defaults(); }
    COLORREF &operator[](int i) { return entries[size_t(i)]; }
    COLORREF operator[](int i) const { return entries[size_t(i)]; }
    bool operator==(const PaletteColors &) const = default;

    // Reads the first 576 bytes of the file over the table. A file that
    // cannot be read or is shorter leaves the table as it was: false, with
    // the reason in error.
    bool Load(const QString &path, QString *error = nullptr);
    // Writes the 576 bytes through a temporary beside the file, so a failed
    // write keeps the old file; false with the reason in error.
    bool Save(const QString &path, QString *error = nullptr) const;

    Table entries;
    // The user's data folder, where the palette editor's file dialogs start
    // (empty: the factory palette of a test, the current folder).
    QString userDataFolder;
};
