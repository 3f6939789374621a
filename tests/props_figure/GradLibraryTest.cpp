// The saved gradients: the file's round trip byte for byte, damaged and
// newer files refused and kept, saving through a temporary, the entry rules
// and the register and load dialogs.
#include "props_figure/GradDataMng.h"
#include "props_figure/GradLibraryDialogs.h"

#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "support/Sjis.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds library files byte by byte and checks that CGradDataMng and the two dialogs treat them
// alike. A test plants bytes or starts from an empty directory, works through the manager or a
// dialog, then looks again with a new manager, a new dialog or the raw bytes on disk. That second
// look matters because an entry set in memory is not in the file until a save succeeds. Load comes
// before Save, since a damaged or newer file found by Load blocks saving. The fixture's recorder
// supplies the answers to questions and keeps the messages shown.
GRADPARAM ThreeStops(COLORREF middle)
{
    GRADPARAM g;
    g.nShape = 8;
    g.dAngle = 45;
    g.nColorCount = 3;
    g.nPositions[1] = 40;
    g.nPositions[2] = 100;
    g.crColors[0] = RGB(255, 0, 0);
    g.crColors[1] = middle;
    g.crColors[2] = RGB(0, 0, 255);
    g.wParam1 = 30;
    return g;
}

// A library file as the format table gives it.
QByteArray LibraryBytes(uint32_t version, const std::vector<std::pair<std::string, GRADPARAM>> &entries)
{
    // The tests that patch bytes depend on these offsets: the length byte is at 0, the tag at 1 to
    // 8, the version at 9 to 12, the count at 13 to 16 and the first entry at 17.
    QByteArray b;
    b.append(char(8)).append("VeskGrad");
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char(v >> (8 * i)));
    };
    u32(version);
    u32(uint32_t(entries.size()));
    for (const auto &[name, g] : entries) {
        // The length takes one byte and counts bytes, not characters, so a name here must stay
        // within 255 bytes.
        b.append(char(name.size())).append(name.data(), qsizetype(name.size()));
        uint8_t raw[kGradParamRawSize] = {};
        WriteRaw(raw, g);
        b.append(reinterpret_cast<const char *>(raw), sizeof raw);
    }
    return b;
}

class GradLibraryTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    MessageRecorder messages;

    QString Path() const { return QDir(dir.path()).filePath("VeskGrad.dat"); }
    void Write(const QByteArray &bytes)
    {
        QFile f(Path());
        // WriteOnly truncates, so a shorter case leaves no tail of a longer one written before it.
        // A failed ASSERT returns from this helper alone, and needs it to return void.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Read() const
    {
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(GradLibraryTest, ReadsAndWritesTheFileByteForByte)
{
    // The first name is three characters but six bytes in Shift-JIS, so a length counted in
    // characters would break the round trip. The second entry shows that a default GRADPARAM is
    // accepted too.
    const QByteArray good = LibraryBytes(1, {{Sjis("夕焼け"), ThreeStops(RGB(0, 255, 0))}, {"b", GRADPARAM()}});
    Write(good);
    CGradDataMng lib(dir.path());
    ASSERT_EQ(lib.Load(), CGradDataMng::LoadResult::Loaded);
    ASSERT_EQ(lib.GetCount(), 2u);
    EXPECT_EQ(lib.GetAt(0).name, Sjis("夕焼け"));
    const GRADPARAM g = lib.GetAt(0).Grad();
    EXPECT_EQ(g.nShape, 8);
    EXPECT_EQ(g.nPositions[1], 40);
    EXPECT_EQ(g.crColors[1], RGB(0, 255, 0));
    EXPECT_EQ(g.wParam1, 30);
    EXPECT_EQ(lib.ToBytes(), good);
    ASSERT_TRUE(lib.Save());
    EXPECT_EQ(Read(), good);
}

TEST_F(GradLibraryTest, RefusesDamagedAndNewerFilesAndKeepsThem)
{
    GRADPARAM nine = ThreeStops(0);
    nine.nColorCount = 9;
    GRADPARAM far = ThreeStops(0);
    far.nPositions[1] = 101;
    GRADPARAM nan = ThreeStops(0);
    nan.dAngle = std::numeric_limits<double>::quiet_NaN();
    const QByteArray good = LibraryBytes(1, {{"a", ThreeStops(0)}, {"b", ThreeStops(1)}});
    QByteArray hugeCount = LibraryBytes(1, {});
    // These are the two low bytes of the count, so the file claims 65535 entries and holds none.
    // Load has to notice where the data ends.
    hugeCount[13] = char(0xFF), hugeCount[14] = char(0xFF);
    QByteArray otherTag = good;
    // Index 0 is the length byte, so this puts the first letter of the tag in lower case and
    // changes nothing else.
    otherTag[1] = 'v';
    struct Case {
        const char *name;
        QByteArray bytes;
        CGradDataMng::LoadResult result;
    } cases[] = {
        {"truncated in an entry", good.left(good.size() - 20), CGradDataMng::LoadResult::Damaged},
        {"truncated in the header", good.left(11), CGradDataMng::LoadResult::Damaged},
        {"count past the end", hugeCount, CGradDataMng::LoadResult::Damaged},
        {"another tag", otherTag, CGradDataMng::LoadResult::Damaged},
        {"nine stops", LibraryBytes(1, {{"a", nine}}), CGradDataMng::LoadResult::Damaged},
        {"stop past 100", LibraryBytes(1, {{"a", far}}), CGradDataMng::LoadResult::Damaged},
        {"angle not a number", LibraryBytes(1, {{"a", nan}}), CGradDataMng::LoadResult::Damaged},
        {"version 2", LibraryBytes(2, {{"a", ThreeStops(0)}}), CGradDataMng::LoadResult::Newer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.bytes);
        CGradDataMng lib(dir.path());
        EXPECT_EQ(lib.Load(), c.result);
        // No half-read list remains: in the truncated file even the intact entry "a" is dropped.
        EXPECT_EQ(lib.GetCount(), 0u);
        EXPECT_FALSE(lib.LoadProblemText().isEmpty());
        // Registering into it must not replace the user's file.
        GRADPARAM g;
        // Adding to the emptied list still works in memory; it is Save that refuses after such a
        // load.
        EXPECT_TRUE(lib.SetEntry("x", &g, false));
        EXPECT_FALSE(lib.Save());
        EXPECT_EQ(Read(), c.bytes);
    }
}

TEST_F(GradLibraryTest, EntriesKeepTheirPlaceAndRefuseImpossibleStops)
{
    CGradDataMng lib(dir.path());
    EXPECT_EQ(lib.Load(), CGradDataMng::LoadResult::Missing);
    const GRADPARAM a = ThreeStops(RGB(1, 2, 3)), b = ThreeStops(RGB(4, 5, 6));
    EXPECT_TRUE(lib.SetEntry("Sky", &a, false));
    EXPECT_TRUE(lib.SetEntry("sky", &a, false)); // case counts
    EXPECT_TRUE(lib.SetEntry("sea", &a, false));
    EXPECT_FALSE(lib.SetEntry("Sky", &b, false));
    EXPECT_EQ(lib.GetAt(0).Grad().crColors[1], RGB(1, 2, 3));
    // Overwriting replaces in place: the entry stays at index 0 and the count stays at 3.
    EXPECT_TRUE(lib.SetEntry("Sky", &b, true));
    ASSERT_EQ(lib.GetCount(), 3u);
    EXPECT_EQ(lib.GetAt(0).name, "Sky");
    EXPECT_EQ(lib.GetAt(0).Grad().crColors[1], RGB(4, 5, 6));
    // A null gradient is reported as success but adds nothing.
    EXPECT_TRUE(lib.SetEntry("null", nullptr, false));
    EXPECT_EQ(lib.GetCount(), 3u);

    // Each row breaks one rule: a bad count comes with the good position 50, a bad position with
    // the good count 3.
    struct Bad {
        const char *name;
        int count;
        int position;
    } bad[] = {{"one stop", 1, 50}, {"nine stops", 9, 50}, {"negative count", -1, 50},
               {"position -1", 3, -1}, {"position 101", 3, 101}};
    for (const Bad &c : bad) {
        SCOPED_TRACE(c.name);
        GRADPARAM g = ThreeStops(0);
        g.nColorCount = c.count;
        g.nPositions[1] = c.position;
        EXPECT_FALSE(lib.SetEntry("new", &g, false));
        EXPECT_FALSE(lib.SetEntry("Sky", &g, true));
        EXPECT_EQ(lib.Find("new"), -1);
    }
    EXPECT_FALSE(lib.RemoveAt(3));
    // Takes out "sky", which moves "sea" from index 2 to 1, where the reloaded library has to show
    // it.
    EXPECT_TRUE(lib.RemoveAt(1));
    ASSERT_TRUE(lib.Save());
    CGradDataMng again(dir.path());
    ASSERT_EQ(again.Load(), CGradDataMng::LoadResult::Loaded);
    ASSERT_EQ(again.GetCount(), 2u);
    EXPECT_EQ(again.GetAt(1).name, "sea");
}

TEST_F(GradLibraryTest, ASaveThatCannotBeWrittenIsReportedAndTheDialogStays)
{
    Write(LibraryBytes(1, {{"a", ThreeStops(0)}}));
    CRegistGradDialog dlg(dir.path());
    const GRADPARAM mine = ThreeStops(RGB(9, 9, 9));
    dlg.m_pGrad = &mine;
    // Runs while the library is still a good file, so that loading succeeds and only the later
    // save can fail.
    dlg.OnInitDialog();
    // Something that is not a file stands where the library goes.
    ASSERT_TRUE(QFile::remove(Path()));
    ASSERT_TRUE(QDir(dir.path()).mkdir("VeskGrad.dat"));
    dlg.NameBox()->setEditText("b");
    dlg.OnOK();
    // The dialog stays with the name typed, to try again.
    EXPECT_EQ(dlg.result(), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("グラデーションの登録データを保存できませんでした。")));
    EXPECT_TRUE(QFileInfo(Path()).isDir());
    // rmdir removes only an empty directory, so this also shows that the failed save left nothing
    // inside it.
    ASSERT_TRUE(QDir(dir.path()).rmdir("VeskGrad.dat"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(messages.shown.size(), 1u) << messages.lastText().toStdString();
    CGradDataMng back(dir.path());
    ASSERT_EQ(back.Load(), CGradDataMng::LoadResult::Loaded);
    EXPECT_GE(back.Find("b"), 0);
}

TEST_F(GradLibraryTest, RegisterDialogAsksBeforeOverwritingAndReportsAFailedSave)
{
    const GRADPARAM mine = ThreeStops(RGB(9, 9, 9));
    Write(LibraryBytes(1, {{"a", ThreeStops(0)}}));
    {
        CRegistGradDialog dlg(dir.path());
        dlg.m_pGrad = &mine;
        dlg.OnInitDialog();
        auto *ok = ui::FindControl<QPushButton>(&dlg, 1);
        EXPECT_FALSE(ok->isEnabled());
        dlg.NameBox()->setEditText("a");
        EXPECT_TRUE(ok->isEnabled());
        // Has to be set before OnOK, which asks about the taken name and needs the answer within
        // the call.
        messages.answers = {IDNO};
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), 0); // still open, the name still typed
        EXPECT_EQ(dlg.NameBox()->currentText(), "a");
        messages.answers = {IDYES};
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), IDOK);
    }
    CGradDataMng lib(dir.path());
    ASSERT_EQ(lib.Load(), CGradDataMng::LoadResult::Loaded);
    ASSERT_EQ(lib.GetCount(), 1u);
    EXPECT_EQ(lib.GetAt(0).Grad().crColors[1], RGB(9, 9, 9));

    // A newer library is reported when the dialog opens and again when
    // registering cannot be saved; the file stays.
    const QByteArray newer = LibraryBytes(2, {{"a", ThreeStops(0)}});
    Write(newer);
    messages.shown.clear();
    CRegistGradDialog dlg(dir.path());
    dlg.m_pGrad = &mine;
    dlg.OnInitDialog();
    dlg.NameBox()->setEditText("b");
    dlg.OnOK();
    EXPECT_EQ(messages.shown.size(), 2u);
    // The dialog closes as cancelled here, unlike with the unwritable file above, where it stays
    // for another try.
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(Read(), newer);
}

TEST_F(GradLibraryTest, LoadDialogDeletesChoosesAndDisablesTheHostButton)
{
    Write(LibraryBytes(1, {{"a", ThreeStops(RGB(1, 1, 1))}, {"b", ThreeStops(RGB(2, 2, 2))}}));
    QWidget host;
    QPushButton load(&host);
    // EnableLoadGradientButton is handed the host and not the button, so the id must be in place
    // before the call.
    ui::SetControlId(&load, 1659);
    EnableLoadGradientButton(&host, dir.path());
    EXPECT_TRUE(load.isEnabled());
    {
        CLoadGradDialog dlg(dir.path());
        dlg.OnInitDialog();
        EXPECT_FALSE(ui::FindControl(&dlg, 2251)->isEnabled());
        dlg.List()->setCurrentRow(0);
        messages.answers = {IDYES};
        dlg.DeleteSelected();
        EXPECT_EQ(dlg.Selection(), -1);
        // Row 0 is now "b", since deleting "a" moved it up.
        dlg.List()->setCurrentRow(0);
        EXPECT_EQ(dlg.Chosen().crColors[1], RGB(2, 2, 2));
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), IDOK);
    }
    {
        CLoadGradDialog dlg(dir.path());
        dlg.OnInitDialog();
        ASSERT_EQ(dlg.List()->count(), 1);
        EXPECT_EQ(dlg.List()->item(0)->text(), "b");
        dlg.Select(0);
        messages.answers = {IDYES};
        dlg.DeleteSelected();
        // Cancelling does not bring the entry back: the deletion is already in the file, so the
        // host's button is disabled below.
        dlg.OnCancel();
    }
    EnableLoadGradientButton(&host, dir.path());
    EXPECT_FALSE(load.isEnabled());
}
