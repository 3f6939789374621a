// A file the user picks, cut short (an interrupted copy, a full memory
// stick), never takes the place of what the user keeps: for each way in
// which such a file replaces the user's own data, the file is
// written whole by the program, then cut at every line and at spread byte
// offsets; each cut is refused with that way's message and the user's data
// stays as it was, or, where a cut cannot be told from a whole file, the
// user gets exactly what the cut file holds and keeps a backup of the rest.
#include "Scenario.h"

#include "app/VeskPrintApp.h"
#include "foundation/widgets/PaletteColors.h"
#include "foundation/widgets/PaletteConfigDlg.h"
#include "platform/Strings.h"
#include "platform/ui/CommandIds.h"
#include "sheets/UserSheetFile.h"
#include "support/FileBytes.h"

#include <QFile>

#include <optional>
#include <set>

namespace {

bool WriteCutFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The lengths a file is cut to: nothing, each line's end with and without
// its line feed, and 50 offsets spread over the whole.
std::set<qsizetype> CutLengths(const QByteArray &whole)
{
    std::set<qsizetype> cuts{0};
    for (qsizetype i = 0; i < whole.size(); ++i)
        if (whole[i] == '\n') {
            cuts.insert(i);
            cuts.insert(i + 1);
        }
    for (int k = 1; k <= 50; ++k)
        cuts.insert(whole.size() * k / 51);
    cuts.erase(whole.size());
    return cuts;
}

FORMDATA CutTestSheet(const char *name, int columns, int rows)
{
    FORMDATA fd;
    fd.groupName = fd.companyName = sheetnames::kUserSheetGroup;
    fd.productName = name;
    fd.sheetSurfaces = "1";
    fd.layoutKind = 1;
    fd.width = 210;
    fd.height = 297;
    FORMDATA_FIXED grid;
    grid.labelWidth = 60;
    grid.labelHeight = 40;
    for (int c = 0; c < columns; ++c)
        grid.columns.push_back(10 + 65 * c);
    for (int r = 0; r < rows; ++r)
        grid.rows.push_back(10 + 45 * r);
    fd.front.fixed.push_back(grid);
    return fd;
}

} // namespace

// One way a picked file reaches the user's data.
struct CutPath {
    const char *what;
    // Writes the whole file through the program and gives its path.
    std::function<QString()> makeWhole;
    // What the user keeps, as it stands.
    std::function<QByteArray()> userData;
    // Takes the file at path the user's way.
    std::function<void(const QString &path)> take;
    // The message a refused cut shows (its beginning).
    QString refused;
    // What the user keeps after taking an accepted cut; nothing when this
    // cut must be refused.
    std::function<std::optional<QByteArray>(const QByteArray &cut)> accepted;
    // Puts the user's data back after an accepted cut.
    std::function<void()> restore;
};

TEST_F(Scenario, AFileCutShortNeverReplacesWhatTheUserKeeps)
{
    ASSERT_TRUE(Start());
    const QString userList = QDir(app->UserSheetFolder()).filePath(strings::text(42057));
    QString pickedFolder;
    app->folderDialogHook = [&](const QString &, QString &folder) {
        folder = pickedFolder;
        return true;
    };

    std::vector<CutPath> paths;
    paths.push_back({
        "ﾕｰｻﾞｰｼｰﾄを取り込む",
        [&] {
            SheetPtrList mine, theirs;
            mine.push_back(std::make_unique<FORMDATA>(CutTestSheet("MINE", 2, 2)));
            EXPECT_TRUE(WriteUserSheetFile(userList.toStdString(), mine));
            QFile::remove(userList + ".bak");
            theirs.push_back(std::make_unique<FORMDATA>(CutTestSheet("FOUR", 2, 2)));
            theirs.push_back(std::make_unique<FORMDATA>(CutTestSheet("SIX", 2, 3)));
            const QString whole = tmp.filePath("picked/user.vli");
            QDir().mkpath(tmp.filePath("picked"));
            EXPECT_TRUE(WriteUserSheetFile(whole.toStdString(), theirs));
            return whole;
        },
        [&] { return ReadAll(userList) + "|" + ReadAll(userList + ".bak"); },
        [&](const QString &path) {
            pickedFolder = QFileInfo(path).path();
            messages.answers = {IDYES};
            Menu(32975);
        },
        strings::text(42037),
        [&](const QByteArray &cut) -> std::optional<QByteArray> {
            // Only a cut that keeps the end mark whole is a list written
            // whole; it replaces the user's, whose list stays as the backup.
            if (!cut.contains("\r\nEND"))
                return std::nullopt;
            return cut + "|" + ReadAll(userList);
        },
        {},
    });
    const QByteArray userListBytes = [&] {
        paths.back().makeWhole();
        return ReadAll(userList);
    }();
    paths.back().restore = [&] {
        WriteCutFile(userList, userListBytes);
        QFile::remove(userList + ".bak");
    };

    paths.push_back({
        "パレットの設定 → 読み込み",
        [&] {
            PaletteColors theirs;
            for (int i = 0; i < PaletteColors::kCount; ++i)
                theirs[i] = RGB(i, 255 - i, 3 * i);
            const QString whole = tmp.filePath("picked/theirs.PAL");
            QString error;
            EXPECT_TRUE(theirs.Save(whole, &error)) << error.toStdString();
            return whole;
        },
        [&] {
            QByteArray s;
            for (int i = 0; i < PaletteColors::kCount; ++i)
                s += QByteArray::number(qulonglong(app->Palette()[i])) + ',';
            return s;
        },
        [&](const QString &path) {
            WhenModal([&, path](QWidget *w) {
                auto *dlg = dynamic_cast<CPaletteConfigDlg *>(w);
                ASSERT_NE(dlg, nullptr);
                dlg->choosePath = [path](bool open, QString &chosen) {
                    EXPECT_TRUE(open);
                    chosen = path;
                    return true;
                };
                Press(dlg, 1266);
                Press(dlg, IDOK);
            });
            Menu(CVeskPrintApp::ID_PALETTE_SETTINGS);
        },
        QString(), // the file's name comes first: checked below
        [](const QByteArray &) -> std::optional<QByteArray> { return std::nullopt; },
        {},
    });

    for (CutPath &path : paths) {
        STEP(path.what);
        const QString wholePath = path.makeWhole();
        const QByteArray whole = ReadAll(wholePath);
        ASSERT_FALSE(whole.isEmpty());
        const QByteArray before = path.userData();
        const QString cutPath = QFileInfo(wholePath).path() + "/cut/" + QFileInfo(wholePath).fileName();
        QDir().mkpath(QFileInfo(cutPath).path());
        int refused = 0;
        for (const qsizetype length : CutLengths(whole)) {
            SCOPED_TRACE(::testing::Message() << "cut to " << length << " of " << whole.size() << " bytes");
            const QByteArray cut = whole.left(length);
            ASSERT_TRUE(WriteCutFile(cutPath, cut));
            messages.shown.clear();
            const std::optional<QByteArray> expected = path.accepted(cut);
            path.take(cutPath);
            QApplication::processEvents();
            EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
            unexpectedDialogs.clear();
            if (!expected) {
                ++refused;
                ASSERT_FALSE(messages.shown.empty());
                const QString shown = messages.lastText();
                EXPECT_TRUE(path.refused.isEmpty() ? shown.startsWith(cutPath) : shown.startsWith(path.refused))
                    << shown.toStdString();
                EXPECT_EQ(path.userData(), before);
            } else {
                EXPECT_EQ(path.userData(), *expected);
                path.restore();
            }
            if (HasFailure())
                return;
        }
        EXPECT_GT(refused, 50);
    }
}
