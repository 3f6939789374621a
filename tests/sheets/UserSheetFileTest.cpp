/*
 * Checks that user sheet lists survive a trip to disk and back, and that a failed save leaves
 * earlier files as they were. Sheets built in memory go through WriteUserSheetFile into a
 * temporary folder, and the result is judged both as raw text and as sheets parsed again. Save
 * failures are forced by a process-wide file size limit, which has to be lifted again before
 * anything else is written. Hand-written list texts then drive LoadUserSheetsForEditing through
 * its states, including folders that lack one or both lists.
 */
#include "SheetFixtures.h"
#include "sheets/ListText.h"
#include "sheets/UserSheetFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

std::string pathIn(const QTemporaryDir &dir, const char *name)
{
    return dir.filePath(name).toStdString();
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, so the
// calling test carries on. The file is opened without text mode, which keeps each \r\n exactly as
// given.
void writeText(const std::string &path, const std::string &text)
{
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
}

// A file that cannot be opened gives an empty string, so a missing file and an empty one look the
// same to the caller.
std::string readText(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// Layout 1 fills a fixed grid, 2 fills free shapes on both sides, and any other value only a
// decoration. Together they make the round trip cover each kind of content.
std::unique_ptr<FORMDATA> userSheet(const char *name, int layout)
{
    auto fd = std::make_unique<FORMDATA>();
    fd->groupName = fd->companyName = sheetnames::kUserSheetGroup;
    fd->productName = name;
    fd->unit = 0;
    fd->layoutKind = layout;
    fd->width = 210;
    fd->height = 297;
    if (layout == 1) {
        fd->front.fixed = {makeGrid(SHAPE_RECT, 50, 30, {10, 65}, {20})};
        fd->mediaTypesE = {101, 102};
        fd->wizardName = "W";
    } else if (layout == 2) {
        FORMDATA_FREE f;
        f.shape = SHAPE_BEZIER;
        f.labelWidth = 40;
        f.labelHeight = 40;
        f.x = 5;
        f.outline = {{0, 0}, {40, 0}, {20, 40}};
        fd->front.free = {f};
        fd->backDefined = 1;
        // The back shape is the front one mirrored across the sheet: 210 - 5 - 40 = 165. Its
        // outline is cleared so that a shape without points is written and read back too.
        f.x = 165;
        f.outline.clear();
        fd->back.free = {f};
    } else {
        // 148.5 is half the height of 297, so a fractional coordinate also has to survive the text
        // form.
        fd->front.decos = {{2, 0, 148.5, 210, 148.5, 0}};
    }
    return fd;
}

const char kSheetText[] = "ID = 13.0\r\n\r\nGroupName = G\r\nCompanyName = C\r\nProductName = P\r\n"
                          "SheetSurfaces = 1\r\nSheetType = 0,0,2,0\r\nSheetSize = 210,297\r\n\r\nEND\r\n";

} // namespace

TEST(UserSheetFile, WrittenListReadsBackEverySheetInOrder)
{
    QTemporaryDir dir;
    const std::string path = pathIn(dir, "USER.VLI");
    SheetPtrList sheets;
    sheets.push_back(userSheet("one", 1));
    sheets.push_back(userSheet("two", 2));
    sheets.push_back(userSheet("three", 0));
    ASSERT_TRUE(WriteUserSheetFile(path, sheets));

    const std::string text = readText(path);
    // rfind with position 0 can match only at the start, which makes this a "begins with" test.
    EXPECT_EQ(text.rfind(std::string(kSheetListBanner[0]) + "\r\n", 0), 0u);
    EXPECT_NE(text.find(std::string(kSheetListBanner[3]) + "\r\nID = 13.0\r\n\r\nGroupName"), std::string::npos);
    // The seven characters are two line ends of two each plus the three letters of END, so nothing
    // may follow the end mark.
    EXPECT_EQ(text.substr(text.size() - 7), "\r\nEND\r\n");

    SheetPtrList back;
    ASSERT_EQ(ReadUserSheetFile(path, back), UserListState::Read);
    // This has to be fatal, because the loop below indexes three sheets in the list read back.
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const FORMDATA &a = *sheets[i], &b = *back[i];
        EXPECT_EQ(b.productName, a.productName);
        EXPECT_EQ(b.groupName, a.groupName);
        EXPECT_EQ(b.companyName, a.companyName);
        EXPECT_EQ(b.layoutKind, a.layoutKind);
        EXPECT_EQ(b.wizardName, a.wizardName);
        EXPECT_EQ(b.mediaTypesE, a.mediaTypesE);
        EXPECT_EQ(b.front, a.front);
        EXPECT_EQ(b.backDefined, a.backDefined);
        EXPECT_EQ(b.back, a.back);
    }
}

// WriteUserSheetFile with no file allowed to grow past limit bytes: a file
// size limit makes a write fail even for root, for whom a read-only folder
// is no obstacle.
bool WriteWithinSize(size_t limit, const std::string &path, const SheetPtrList &sheets)
{
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process. When it is ignored, the write past the limit returns an
    // error that the code under test can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard one stays, so the old value can be restored without
    // privileges.
    small.rlim_cur = rlim_t(limit);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = WriteUserSheetFile(path, sheets);
    // The limit is raised before the handler returns, so no write can meet the small limit with
    // the default signal action in force.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return written;
}

TEST(UserSheetFile, FailedWriteKeepsTheOldFileAndSavingKeepsABackup)
{
    QTemporaryDir dir;
    const std::string path = pathIn(dir, "USER.VLI");
    SheetPtrList first;
    first.push_back(userSheet("first", 0));
    ASSERT_TRUE(WriteUserSheetFile(path, first));
    const std::string firstText = readText(path);

    SheetPtrList second;
    for (int i = 0; i < 200; ++i)
        second.push_back(userSheet("second", 1));
    // The limit leaves room for a full copy of the old list, but not for 200 sheets, so it is the
    // new list that fails and not the backup.
    EXPECT_FALSE(WriteWithinSize(firstText.size() + 10, path, second));
    EXPECT_EQ(readText(path), firstText);

    second.resize(1);
    ASSERT_TRUE(WriteUserSheetFile(path, second));
    // The backup holds the list as it stood just before this save, which also shows that the
    // failed attempt did not replace it.
    EXPECT_EQ(readText(UserSheetBackupName(path)), firstText);
    SheetPtrList back;
    ASSERT_EQ(ReadUserSheetFile(path, back), UserListState::Read);
    EXPECT_EQ(back[0]->productName, "second");
}

// The backup of the list is written whole before the list: when it cannot
// be (here a file size limit too small for it), the list is not written
// either, and the backup from before stays.
TEST(UserSheetFile, NoListIsWrittenWithoutItsBackup)
{
    QTemporaryDir dir;
    const std::string path = pathIn(dir, "USER.VLI");
    SheetPtrList small, large;
    small.push_back(userSheet("small", 0));
    for (int i = 0; i < 200; ++i)
        large.push_back(userSheet("large", 1));
    ASSERT_TRUE(WriteUserSheetFile(path, small));
    const std::string smallText = readText(path);
    ASSERT_TRUE(WriteUserSheetFile(path, large));
    const std::string largeText = readText(path);
    // Fatal, since the checks after the failed save mean something only if the backup starts out
    // as the small list.
    ASSERT_EQ(readText(UserSheetBackupName(path)), smallText);

    // Room for the small list, not for a copy of the large one.
    EXPECT_FALSE(WriteWithinSize(smallText.size() + 10, path, small));
    EXPECT_EQ(readText(path), largeText);
    EXPECT_EQ(readText(UserSheetBackupName(path)), smallText);
}

TEST(UserSheetFile, WhatIsReadAndWhetherItMayBeWritten)
{
    // One row per user list text. Only the Unreadable rows expect writable to be false: a list
    // with an unaccepted version line must not be overwritten, while a missing, empty or partly
    // damaged one may be.
    struct Case {
        const char *name;
        const char *userText; // nullptr: no user list
        UserListState state;
        bool writable;
        size_t sheets; // the default list holds one sheet "P"
        // Counted apart from the sheets that load. In the last row the first sheet is complete and
        // the second stops after GroupName, giving one sheet, one damaged and a state that is
        // still Read.
        size_t damaged = 0;
    } cases[] = {
        {"good list", kSheetText, UserListState::Read, true, 1},
        {"no list", nullptr, UserListState::Missing, true, 1},
        {"empty file", "", UserListState::NoSheets, true, 1},
        {"version but no sheet", "ID = 13.0\r\n; note\r\n\r\nEND\r\n", UserListState::NoSheets, true, 1},
        {"trailing blank on the version", "ID = 13.0  \r\n\r\nGroupName = G\r\nCompanyName = C\r\n"
                                          "ProductName = U\r\nSheetSurfaces = 1\r\nSheetType = 0,0,2,0\r\n"
                                          "SheetSize = 210,297\r\n\r\nEND\r\n",
         UserListState::Read, true, 1},
        {"other version", "ID = 12.0\r\n\r\nGroupName = G\r\n", UserListState::Unreadable, false, 1},
        {"no version line", "GroupName = G\r\nCompanyName = C\r\n", UserListState::Unreadable, false, 1},
        {"a sheet with a size that is no number", "ID = 13.0\r\n\r\nGroupName = G\r\nCompanyName = C\r\n"
                                                  "ProductName = BAD\r\nSheetSurfaces = 1\r\nSheetType = 0,0,2,0\r\n"
                                                  "SheetSize = x,297\r\n\r\nEND\r\n",
         UserListState::NoSheets, true, 1, 1},
        {"a sheet cut short by the end mark", "ID = 13.0\r\n\r\nGroupName = G\r\nCompanyName = C\r\n"
                                              "ProductName = U\r\nSheetSurfaces = 1\r\nSheetType = 0,0,2,0\r\n"
                                              "SheetSize = 210,297\r\n\r\nGroupName = G\r\nEND\r\n",
         UserListState::Read, true, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        writeText(pathIn(dir, "DEFAULT.VLI"), kSheetText);
        // A null text leaves the file out and expects Missing, whereas "" creates an empty file
        // and expects NoSheets.
        if (c.userText)
            writeText(pathIn(dir, "USER.VLI"), c.userText);
        // Both arguments name the same folder, so the default list and the user list are found
        // side by side.
        const UserSheetSource src = LoadUserSheetsForEditing(dir.path().toStdString(), dir.path().toStdString());
        EXPECT_EQ(src.userState, c.state);
        EXPECT_EQ(src.writable, c.writable);
        EXPECT_FALSE(src.nothingRead);
        EXPECT_EQ(src.sheets.size(), c.sheets);
        EXPECT_EQ(src.damaged, c.damaged);
        // Something is kept aside exactly when at least one sheet was damaged.
        EXPECT_EQ(src.keptAside.empty(), c.damaged == 0);
    }

    // With neither list present nothingRead is set, yet the result stays writable so that a first
    // list can be saved.
    QTemporaryDir empty;
    const UserSheetSource none = LoadUserSheetsForEditing(empty.path().toStdString(), empty.path().toStdString());
    EXPECT_TRUE(none.nothingRead);
    EXPECT_TRUE(none.writable);
    EXPECT_TRUE(none.sheets.empty());
}
