/*
 * Checks a store of settings kept by section and name, in memory or in a file. Reads take a
 * default, which comes back when a value is absent or of another kind. Values are written through
 * one Profile, synced, and read by a second one on the same path, so what is compared has been
 * through the file. The last test swaps the profile that Profile::app() returns, which is state
 * shared by the whole process.
 */
#include "platform/Profile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Profile, ReadsGiveTheirDefaultsWhenValuesAreMissingOrUnfit)
{
    Profile p;
    EXPECT_EQ(p.GetProfileInt("Config", "PrintDirect", 0), 0);
    EXPECT_EQ(p.GetProfileInt("Config", "Ime", 1), 1);
    EXPECT_EQ(p.GetProfileString("Config", "Folder", "C:\\"), "C:\\");
    // Starts with a byte in it, so the check below shows that a failed read empties the vector.
    std::vector<uint8_t> data{1};
    EXPECT_FALSE(p.GetProfileBinary("Settings", "Bars", data));
    EXPECT_TRUE(data.empty());

    p.WriteProfileString("Config", "Zoom", "fast");
    EXPECT_EQ(p.GetProfileInt("Config", "Zoom", 7), 7);
    const uint8_t bytes[] = {1, 2};
    p.WriteProfileBinary("Config", "Blob", bytes, 2);
    EXPECT_EQ(p.GetProfileInt("Config", "Blob", 5), 5);
    EXPECT_EQ(p.GetProfileString("Config", "Blob", "d"), "d");
}

TEST(Profile, NamesMatchWithoutRegardToCaseAndValuesSurviveTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("PELOR SYSTEMS/vesk.ini");
    const std::string folder = "C:\\\x95\x94\x95\x69"; // "C:\部品" in code page 932
    // Zero, backslash, line feed and carriage return would break a line of text if stored raw, so
    // they must survive the trip through the file.
    const uint8_t blob[] = {0, 0xFF, 0x5C, 10, 13};
    {
        Profile p(path);
        EXPECT_TRUE(p.WriteProfileInt("Settings", "FigGradColorTbl0", 0x0080FF));
        p.WriteProfileInt("Settings", "Negative", -5);
        p.WriteProfileInt("Settings", "figgradcolortbl0", 0xFFFFFF); // same value
        p.WriteProfileString("Config", "UserFolder", folder);
        p.WriteProfileBinary("Config", "Placement", blob, sizeof blob);
        EXPECT_TRUE(p.sync());
        EXPECT_EQ(p.GetProfileInt("SETTINGS", "FigGradColortbl0", 0), 0xFFFFFF);
        ASSERT_EQ(p.GetProfileEntries("settings").size(), 2u);
        // Writing under another case replaces the value but keeps the first spelling, so there are
        // two entries, not three.
        EXPECT_EQ(p.GetProfileEntries("settings")[0], "FigGradColorTbl0");
    }
    ASSERT_TRUE(QFile::exists(path));
    Profile back(path);
    EXPECT_EQ(back.GetProfileInt("settings", "FIGGRADCOLORTBL0", 0), 0xFFFFFF);
    EXPECT_EQ(back.GetProfileInt("Settings", "Negative", 0), -5);
    EXPECT_EQ(back.GetProfileString("config", "userfolder"), folder);
    std::vector<uint8_t> data;
    ASSERT_TRUE(back.GetProfileBinary("Config", "Placement", data));
    EXPECT_EQ(data, std::vector<uint8_t>(blob, blob + sizeof blob));

    EXPECT_TRUE(back.DeleteProfileValue("CONFIG", "placement"));
    EXPECT_FALSE(back.HasProfileValue("Config", "Placement"));
    EXPECT_TRUE(back.DeleteProfileSection("settings"));
    // `back` is still alive, so the deletions must be synced before `again` reads the file.
    back.sync();
    Profile again(path);
    EXPECT_FALSE(again.HasProfileValue("Settings", "Negative"));
    EXPECT_FALSE(again.HasProfileValue("Config", "Placement"));
    EXPECT_TRUE(again.HasProfileValue("Config", "UserFolder"));
}

TEST(Profile, TheApplicationProfileCanBeInstalled)
{
    Profile mine;
    mine.WriteProfileInt("Config", "PrintDirect", 1);
    EXPECT_EQ(Profile::app().GetProfileInt("Config", "PrintDirect", 0), 0);
    Profile::setApp(&mine);
    EXPECT_EQ(Profile::app().GetProfileInt("Config", "PrintDirect", 0), 1);
    // `mine` is a local, so it must be uninstalled before it goes out of scope, or app() would
    // refer to a destroyed object.
    Profile::setApp(nullptr);
    EXPECT_EQ(Profile::app().GetProfileInt("Config", "PrintDirect", 0), 0);
}
