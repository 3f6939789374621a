// A file the user picks, cut short (an interrupted copy, a full memory
// stick), never takes the place of what the user keeps: for each way in
// which such a file replaces the user's own data, the file is written whole
// (by the program, where the program writes such files), then cut at every
// line, at spread byte offsets and, for a file that is not text, at each of
// its last bytes; each cut is refused with that way's message and the user's
// data stays as it was, or, where a cut cannot be told from a whole file,
// the user gets exactly what the cut file holds and nothing more is lost.
#include "Scenario.h"

#include "app/VeskPrintApp.h"
#include "data/ImportItemDlg.h"
#include "document/DocFileHeader.h"
#include "document/PartsArchive.h"
#include "document/VeskDoc.h"
#include "document/ViewFileDialog.h"
#include "foundation/widgets/PaletteColors.h"
#include "foundation/widgets/PaletteConfigDlg.h"
#include "platform/Codepage.h"
#include "platform/Strings.h"
#include "platform/ui/CommandIds.h"
#include "sheets/UserSheetFile.h"
#include "support/FileBytes.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

#include <array>
#include <optional>
#include <set>

namespace {

bool WriteCutFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The lengths a file is cut to: nothing, each line's end with and without
// its line feed, and 50 offsets spread over the whole. A file that is not
// text has no lines: it is cut at each of its last 160 bytes instead, where
// a reader that stops short of the end would not notice what is missing.
std::set<qsizetype> CutLengths(const QByteArray &whole, bool text)
{
    std::set<qsizetype> cuts{0};
    for (qsizetype i = 0; text && i < whole.size(); ++i)
        if (whole[i] == '\n') {
            cuts.insert(i);
            cuts.insert(i + 1);
        }
    for (qsizetype i = std::max<qsizetype>(0, whole.size() - 160); !text && i < whole.size(); ++i)
        cuts.insert(i);
    for (int k = 1; k <= 50; ++k)
        cuts.insert(whole.size() * k / 51);
    cuts.erase(whole.size());
    return cuts;
}

// The document as the user keeps it: everything a save writes, whether it
// holds changes, and its file.
QByteArray DocumentState(CVeskDoc &doc, const QString &file)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    {
        Archive ar(&buf, Archive::Store);
        doc.SerializeFile(ar, DOCMODE_DOCUMENT);
        ar.Flush();
    }
    return bytes + (doc.IsModified() ? "|modified|" : "|saved|") + ReadAll(file);
}

// The first three cells of every record, one line each.
QByteArray RecordCells(const CVeskDoc &doc)
{
    QByteArray s;
    for (const auto &r : doc.Records) {
        for (size_t c = 0; c < 3; ++c) {
            const auto cell = r->Cell(c);
            s += QByteArray(cell.data(), qsizetype(cell.size())) + (c < 2 ? '\t' : '\n');
        }
    }
    return s;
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
    // Whether the file is text, cut at its lines.
    bool text = true;
    // The fewest cuts that must be refused.
    int refusedAtLeast = 51;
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

    // The user's own layout, saved: what a layout or data file read into it
    // must leave alone when it is refused.
    const QString mine = tmp.filePath("docs/mine.VPF");
    auto saveMine = [&] {
        fileAnswers = {mine};
        ASSERT_TRUE(Command(ui::ID_FILE_SAVE_AS));
        ASSERT_FALSE(Doc()->IsModified()) << messages.lastText().toStdString();
    };
    auto openMine = [&] {
        // Read back into the same document, as the reader would have left it.
        ASSERT_TRUE(Doc()->LoadFile(mine, DOCMODE_DOCUMENT));
        Doc()->SetModifiedFlag(false);
        Doc()->UpdateAllViews(nullptr);
    };
    // The label emptied behind the object list's back, as the idle update
    // then shows it (the list must not keep the parts that went).
    auto clearLabel = [&] {
        Page().RemoveAll();
        Frame().OnIdleUpdateCmdUI();
    };
    auto drawRectangle = [&](double x0, double y0, double x1, double y1) {
        ASSERT_TRUE(Command(CVeskView::kRectangleCommand));
        Drag(x0, y0, x1, y1);
    };
    auto records = [&](std::initializer_list<std::array<const char *, 3>> rows) {
        Doc()->Records.clear();
        for (const auto &row : rows) {
            auto r = Doc()->NewDataRecord(true);
            for (size_t c = 0; c < 3; ++c)
                r->SetCell(c, row[c]);
            Doc()->Records.push_back(r);
        }
    };

    // A layout file (.vlf) read into the open layout through ファイルを開く.
    constexpr qsizetype kReservedTail = 128; // the zero bytes that end a layout
    std::optional<QByteArray> afterWholeLayout;
    QString wholeLayout;
    paths.push_back({
        "ファイルを開く → レイアウトファイル",
        [&] {
            clearLabel();
            drawRectangle(-300, -200, -100, -50);
            drawRectangle(0, 0, 200, 120);
            Doc()->HeaderText = "theirs";
            wholeLayout = tmp.filePath("picked/theirs.vlf");
            fileAnswers = {wholeLayout};
            Menu(33037); // レイアウトファイル保存
            clearLabel();
            drawRectangle(-100, -100, 100, 100);
            Doc()->HeaderText = "mine";
            saveMine();
            afterWholeLayout.reset();
            return wholeLayout;
        },
        [&] { return DocumentState(*Doc(), mine); },
        [&](const QString &path) {
            fileAnswers = {path};
            Menu(ui::ID_FILE_OPEN);
        },
        QStringLiteral("Veskのファイルでないか、ファイルが壊れています。"),
        [&](const QByteArray &cut) -> std::optional<QByteArray> {
            // Nothing after the last setting is read: a file that ends
            // right there is one written without its reserved tail.
            if (cut.size() != ReadAll(wholeLayout).size() - kReservedTail)
                return std::nullopt;
            if (!afterWholeLayout) {
                fileAnswers = {wholeLayout};
                Menu(ui::ID_FILE_OPEN);
                afterWholeLayout = DocumentState(*Doc(), mine);
                openMine();
            }
            return afterWholeLayout;
        },
        openMine,
        false,
    });

    // A generic data file (.vdf) read into the open layout's table.
    paths.push_back({
        "ファイルを開く → 汎用データ",
        [&] {
            records({{"Sato", "Tokyo", "03"}, {"Ito", "Osaka", "06"}, {"Kato", "Nagoya", "052"}});
            const QString whole = tmp.filePath("picked/theirs.vdf");
            fileAnswers = {whole};
            Menu(33039); // 汎用データ保存
            records({{"MINE", "KEEP", "1"}});
            saveMine();
            return whole;
        },
        [&] { return DocumentState(*Doc(), mine); },
        [&](const QString &path) {
            fileAnswers = {path};
            Menu(ui::ID_FILE_OPEN);
        },
        QStringLiteral("Veskのファイルでないか、ファイルが壊れています。"),
        [](const QByteArray &) -> std::optional<QByteArray> { return std::nullopt; },
        {},
        false,
    });

    // A parts file through 部品呼び出し and its file dialog.
    paths.push_back({
        "部品呼び出し",
        [&] {
            clearLabel();
            drawRectangle(-300, -200, -100, -50);
            drawRectangle(0, 0, 200, 120);
            Command(ui::ID_EDIT_SELECT_ALL);
            const QString whole = tmp.filePath("picked/theirs.pfb");
            EXPECT_TRUE(View()->SaveParts(whole));
            clearLabel();
            drawRectangle(-100, -100, 100, 100);
            saveMine();
            return whole;
        },
        [&] {
            return PartsArchive::WriteClipboardBlock(Parts()) + (Doc()->IsModified() ? "|modified" : "|saved");
        },
        [&](const QString &path) {
            WhenModal([path](QWidget *w) {
                auto *dlg = dynamic_cast<CViewFileDialog *>(w);
                ASSERT_NE(dlg, nullptr);
                // The name typed into the dialog's name field, then Enter.
                auto *name = dlg->FileChooser()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setFocus();
                name->setText(path);
                QTest::keyClick(name, Qt::Key_Return);
            });
            Menu(33029);
        },
        QStringLiteral("部品ファイルが壊れているか、このプログラムのものではありません。"),
        [](const QByteArray &) -> std::optional<QByteArray> { return std::nullopt; },
        {},
        false,
    });

    // データ読み込み replacing the records with a CSV file another program
    // wrote, in UTF-8 and in code page 932. A cut at a line end is a shorter
    // table; a cut inside a line gives that line as far as its whole
    // characters go.
    const std::vector<std::array<QString, 3>> csvRows = {
        {"佐藤　花子", "東京都千代田区千代田１－１", "03-1234-5678"},
        {"伊藤　一郎", "大阪府大阪市北区梅田２－２", "06-2345-6789"},
        {"加藤　ゆき", "愛知県名古屋市中区３－３", "052-345-6789"},
        {"後藤　進", "福岡県福岡市博多区４－４", "092-456-7890"},
    };
    for (const bool utf8 : {true, false}) {
        auto encode = [utf8](const QString &text) {
            return utf8 ? text.toUtf8() : QByteArray::fromStdString(*codepage::fromUnicode(text));
        };
        const QString name = utf8 ? "picked/utf8.csv" : "picked/sjis.csv";
        paths.push_back({
            utf8 ? "データ読み込み（置き換え）← UTF-8" : "データ読み込み（置き換え）← シフトJIS",
            [&, encode, name] {
                QByteArray bytes;
                for (const auto &row : csvRows)
                    bytes += encode(row[0] + ',' + row[1] + ',' + row[2] + "\r\n");
                const QString whole = tmp.filePath(name);
                EXPECT_TRUE(WriteCutFile(whole, bytes));
                records({{"MINE", "KEEP", "1"}, {"MINE", "KEEP", "2"}});
                return whole;
            },
            [&] { return RecordCells(*Doc()); },
            [&](const QString &path) {
                WhenModal([](QWidget *w) {
                    auto *dlg = dynamic_cast<CImportItemDlg *>(w);
                    ASSERT_NE(dlg, nullptr) << w->windowTitle().toStdString();
                    Press(dlg, IDOK);
                });
                fileAnswers = {path};
                Command(kImportData);
            },
            QStringLiteral("読み込みができませんでした"),
            [&, encode](const QByteArray &cut) -> std::optional<QByteArray> {
                QByteArray expected;
                qsizetype at = 0;
                for (const auto &row : csvRows) {
                    const QString line = row[0] + ',' + row[1] + ',' + row[2];
                    // The whole characters of the line that the cut holds.
                    qsizetype chars = 0;
                    while (chars < line.size() && at + encode(line.left(chars + 1)).size() <= cut.size())
                        ++chars;
                    if (chars == 0)
                        break;
                    const QStringList cells = line.left(chars).split(',');
                    for (qsizetype c = 0; c < 3; ++c)
                        expected += QByteArray::fromStdString(*codepage::fromUnicode(cells.value(c))) +
                                    (c < 2 ? '\t' : '\n');
                    at += encode(line + "\r\n").size();
                }
                return expected;
            },
            [&] { records({{"MINE", "KEEP", "1"}, {"MINE", "KEEP", "2"}}); },
            true,
            0,
        });
    }

    for (CutPath &path : paths) {
        STEP(path.what);
        const QString wholePath = path.makeWhole();
        const QByteArray whole = ReadAll(wholePath);
        ASSERT_FALSE(whole.isEmpty());
        const QByteArray before = path.userData();
        const QString cutPath = QFileInfo(wholePath).path() + "/cut/" + QFileInfo(wholePath).fileName();
        QDir().mkpath(QFileInfo(cutPath).path());
        int refused = 0;
        for (const qsizetype length : CutLengths(whole, path.text)) {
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
        EXPECT_GE(refused, path.refusedAtLeast);
    }
}
