// Parts files: the selection saved with its box and picture and read back as
// one group in the middle of the window, files that are damaged or not this
// program's refused with the label untouched, the file kept when a save
// fails, and the parts kept when grouping them fails.
#include "ClipboardFixture.h"
#include "../support/Fifo.h"
#include "image/DIB.h"
#include "parts/AppServices.h"
#include "parts/LbGroupParts.h"
#include "document/PartsArchive.h"

#include "document/ViewFileDialog.h"
#include "platform/ui/Dialog.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

struct PartsFileFixture : ClipboardFixture {
    QString Path(const char *name) { return dir.filePath(QString::fromLatin1(name)); }
    // Three parts selected, the first behind the other two.
    std::vector<CLbParts *> SelectThree()
    {
        std::vector<CLbParts *> parts{AddFigure(-300, -100, -200, 0), AddFigure(-250, -60, -150, 40),
                                      AddFigure(-180, -20, -100, 60)};
        for (CLbParts *p : parts)
            Page().Select(p, 0);
        return parts;
    }
    QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    CPointD VisibleCentre()
    {
        const IntRect c = view->GetClientRect();
        const IntPoint p = view->DPtoLP({(c.left + c.right) / 2, (c.top + c.bottom) / 2});
        return {double(p.x), double(p.y)};
    }
};

} // namespace

TEST_F(PartsFileFixture, SavedPartsComeBackAsOneCentredGroupInTheirStackingOrder)
{
    OpenUnitZoom();
    const std::vector<CLbParts *> saved = SelectThree();
    services.fileName = Path("three");
    view->OnCmdMsg(ID_SAVE_PARTS, nullptr);
    // The extension is added when the name has none.
    const QByteArray bytes = Read(Path("three.pfb"));
    ASSERT_FALSE(bytes.isEmpty());

    // The header, the version and the box as the layout fixes them.
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    PartsArchive::FileContents contents = PartsArchive::ReadFile(buf, doc);
    EXPECT_EQ(contents.version, 0xF00u);
    EXPECT_EQ(contents.box.left, -300);
    EXPECT_EQ(contents.box.right, -100);
    EXPECT_EQ(contents.box.top, -100);
    EXPECT_EQ(contents.box.bottom, 60);
    // 200 x 160 units: 128 pixels across, 102 down, and the 4-pixel margins.
    EXPECT_EQ(contents.thumbnail->GetWidth(), 136);
    EXPECT_EQ(contents.thumbnail->GetHeight(), 102 + 8);

    // Into another label, over a part of its own.
    view->SetCurrentLabel(3);
    CLbParts *own = AddFigure(0, 0, 50, 50);
    services.fileName = Path("three.pfb");
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        view->OnCmdMsg(ID_LOAD_PARTS, nullptr);
        ASSERT_EQ(Page().GetParts().size(), size_t(1 + n));
        auto *group = dynamic_cast<CLbGroupParts *>(Page().GetParts().front());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(Page().GetSelection().size(), 1u);
        EXPECT_TRUE(Page().IsSelected(group));
        const CPointD centre = VisibleCentre();
        EXPECT_NEAR(Box(group).CenterPoint().x, centre.x, 0.5);
        EXPECT_NEAR(Box(group).CenterPoint().y, centre.y, 0.5);
        // Children run back to front: the rearmost saved part is first.
        const auto &children = group->GetChildren();
        ASSERT_EQ(children.size(), 3u);
        EXPECT_EQ(Box(children.front()).Width(), 100);
        EXPECT_EQ(Box(children.front()).left - Box(children.back()).left, -120);
    }
    EXPECT_EQ(Page().GetParts().back(), own);
    EXPECT_EQ(view->Host.UndoCount(), 2u);
}

TEST_F(PartsFileFixture, DamagedForeignAndEmptyFilesLeaveTheLabelUntouched)
{
    OpenUnitZoom();
    SelectThree();
    const QString good = Path("good.pfb");
    ASSERT_TRUE(view->SaveParts(good));
    const QByteArray bytes = Read(good);
    view->SetCurrentLabel(2);
    AddFigure(0, 0, 50, 50);
    const uint32_t version = doc->fileVersion = 0x700;

    Bytes foreignHeader;
    Str(foreignHeader, "Other parts").u32(0xF00);
    Bytes emptyList;
    Str(emptyList, PartsArchive::kFileHeader).u32(0xF00).u32(0).u32(0).u32(0).u32(0);
    {
        // The thumbnail record of a picture without mask, then no parts.
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        {
            Archive ar(&b, Archive::Store);
            CDIB none;
            none.Serialize(ar);
            ar.WriteCount(0);
        }
        emptyList.data.append(b.data());
    }
    QByteArray newerVersion = bytes;
    const int versionAt = 1 + int(PartsArchive::kFileHeader.size());
    newerVersion[versionAt + 1] = char(0x10);
    struct Case {
        const char *what;
        QByteArray bytes;
        bool message;
    };
    const std::vector<Case> cases{
        {"cut short", bytes.left(bytes.size() - 9), true},
        {"a version this program did not write", newerVersion, true},
        {"another header", foreignHeader.data, true},
        {"a zero byte first", QByteArray("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20), true},
        {"a valid header and no parts", emptyList.data, false},
        {"empty", QByteArray(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        Write(Path("case.pfb"), c.bytes);
        view->LoadPartsFile(Path("case.pfb"));
        EXPECT_EQ(Page().GetParts().size(), 1u);
        EXPECT_EQ(view->Host.UndoCount(), 0u);
        EXPECT_EQ(doc->fileVersion, version);
        EXPECT_EQ(messages.shown.size(), c.message ? 1u : 0u);
    }
    // The same bytes under the older extension load the same way.
    Write(Path("same.pfa"), bytes);
    view->LoadPartsFile(Path("same.pfa"));
    EXPECT_EQ(Page().GetParts().size(), 2u);
    EXPECT_EQ(doc->fileVersion, version);
}

// 部品呼び出し of a named pipe: refused as no parts file before it is opened
// (it would wait for a writer), the label untouched.
TEST_F(PartsFileFixture, APipeIsNoPartsFile)
{
    OpenUnitZoom();
    AddFigure(0, 0, 50, 50);
    const Fifo pipe(Path("pipe.pfb"));
    ASSERT_TRUE(pipe.Made());
    services.fileName = Path("pipe.pfb");
    view->OnCmdMsg(ID_LOAD_PARTS, nullptr);
    EXPECT_EQ(pipe.Opened(), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("部品ファイルが壊れているか、このプログラムのものではありません。"));
    EXPECT_EQ(Page().GetParts().size(), 1u);
    EXPECT_EQ(view->Host.UndoCount(), 0u);
}

TEST_F(PartsFileFixture, AFailedSaveKeepsTheOldFile)
{
    OpenUnitZoom();
    SelectThree();
    const QString path = Path("kept.pfb");
    ASSERT_TRUE(view->SaveParts(path));
    const QByteArray before = Read(path);

    auto *faulty = AddFaulty();
    Page().Select(faulty, 0);
    FaultyTestPart::s_failStore = true;
    EXPECT_FALSE(view->SaveParts(path));
    FaultyTestPart::s_failStore = false;
    EXPECT_EQ(Read(path), before);
    EXPECT_EQ(messages.shown.size(), 1u);
}

// Services whose object list fails as the second part leaves it for the
// group: the group then holds one part already.
struct FailingRemoval : AppServices {
    int removed = 0;
    void RemovePart(CLbParts *, bool) override
    {
        if (++removed == 2)
            throw std::bad_alloc();
    }
};

TEST_F(PartsFileFixture, PartsStayOnTheLabelWhenTheirGroupFails)
{
    OpenUnitZoom();
    AddFaulty();
    AddFigure(-300, -100, -200, 0);
    for (CLbParts *p : Page().GetParts())
        Page().Select(p, 0);
    ASSERT_TRUE(view->SaveParts(Path("faulty.pfb")));

    // The group fails once it is whole (moving it), or half-way while it
    // takes the parts in.
    for (const bool halfWay : {false, true}) {
        SCOPED_TRACE(halfWay ? "half-way" : "whole");
        view->SetCurrentLabel(halfWay ? 5 : 4);
        messages.shown.clear();
        FailingRemoval failing;
        AppServices *previous = halfWay ? AppServices::Install(&failing) : nullptr;
        FaultyTestPart::s_failMove = !halfWay;
        view->LoadPartsFile(Path("faulty.pfb"));
        FaultyTestPart::s_failMove = false;
        if (halfWay)
            AppServices::Install(previous);
        ASSERT_EQ(Page().GetParts().size(), 2u);
        for (CLbParts *p : Page().GetParts()) {
            EXPECT_EQ(dynamic_cast<CLbGroupParts *>(p), nullptr);
            EXPECT_EQ(p->GetParentGroup(), nullptr);
            EXPECT_EQ(p->GetPage(), &Page());
            EXPECT_TRUE(Page().IsSelected(p));
        }
        EXPECT_NE(dynamic_cast<FaultyTestPart *>(Page().GetParts().back()), nullptr);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("グループ化できませんでした。"));
    }
}

TEST_F(PartsFileFixture, SavingIsHeldBackInSheetViewAndWhileAPartIsLocked)
{
    OpenUnitZoom();
    std::vector<CLbParts *> parts = SelectThree();
    EXPECT_TRUE(Enabled(ID_SAVE_PARTS));
    parts[1]->SetLocked(1);
    EXPECT_FALSE(Enabled(ID_SAVE_PARTS));
    parts[1]->SetLocked(0);
    view->SheetView = 1;
    EXPECT_FALSE(Enabled(ID_SAVE_PARTS));
    EXPECT_FALSE(Enabled(ID_LOAD_PARTS));
}

TEST_F(PartsFileFixture, TheShippedMarksComeInAsGroups)
{
    OpenUnitZoom();
    services.programFolder = QStringLiteral(VESK_SOURCE_DIR "/data");
    view->OnCmdMsg(33051, nullptr);
    view->OnCmdMsg(33052, nullptr);
    ASSERT_EQ(Page().GetParts().size(), 2u);
    const char *kinds[] = {"CLbPolyParts", "CLbFigParts"};
    int i = 0;
    for (CLbParts *p : Page().GetParts()) {
        auto *group = dynamic_cast<CLbGroupParts *>(p);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->GetChildren().size(), 1u);
        EXPECT_STREQ(group->GetChildren().front()->GetRuntimeClass()->name, kinds[i++]);
    }
    EXPECT_TRUE(messages.shown.empty());
}

// 部品呼び出し opens the program's open dialog: a parts file selected in it
// shows the picture the file keeps, and its size, type and date columns show
// whole; OK loads the file.
TEST_F(PartsFileFixture, LoadPartsShowsTheFilesPictureInTheOpenDialog)
{
    OpenUnitZoom();
    SelectThree();
    services.fileName = Path("three.pfb");
    view->OnCmdMsg(ID_SAVE_PARTS, nullptr);
    view->SetCurrentLabel(3);

    // The program's own dialog, not the answering one.
    struct RealDialog : AnsweringViewServices {
        QString ChoosePartsFile(QWidget *parent, const QString &folder) override
        {
            return ViewServices::ChoosePartsFile(parent, folder);
        }
    } real;
    real.programFolder = dir.path();
    ViewServices *kept = ViewServices::Install(&real);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto *dlg = dynamic_cast<CViewFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        shown = true;
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("部品呼び出し"));
        // The user clicks the file once the chooser has listed the folder.
        QAbstractItemView *files = nullptr;
        for (const char *name : {"treeView", "listView"})
            if (auto *v = dlg->FileChooser()->findChild<QAbstractItemView *>(QString::fromLatin1(name)))
                if (v->isVisible())
                    files = v;
        ASSERT_NE(files, nullptr);
        QElapsedTimer wait;
        wait.start();
        QModelIndex item;
        while (wait.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            const QModelIndexList found = files->model()->match(files->model()->index(0, 0, files->rootIndex()),
                                                                Qt::DisplayRole, QStringLiteral("three.pfb"));
            if (!found.isEmpty() && !files->visualRect(found.front()).isEmpty()) {
                item = found.front();
                break;
            }
        }
        ASSERT_TRUE(item.isValid());
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(item).center());
        EXPECT_EQ(dlg->EnsurePreview(), CViewFileDialog::Image);
        const QImage shownPicture = dlg->PreviewFrame()->grab().toImage();
        // The picture of the three parts: 136 x 110 pixels with colour in it.
        auto *info = ui::FindControl<QLabel>(dlg, 1119);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->text(), QStringLiteral("136 × 110"));
        bool coloured = false;
        for (int y = 0; y < shownPicture.height() && !coloured; ++y)
            for (int x = 0; x < shownPicture.width() && !coloured; ++x) {
                const QColor c = shownPicture.pixelColor(x, y);
                coloured = c.saturation() > 100;
            }
        EXPECT_TRUE(coloured);
        auto *details = dlg->FileChooser()->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr);
        for (int column = 1; column < details->header()->count(); ++column) {
            if (!details->isColumnHidden(column)) {
                EXPECT_GE(details->header()->sectionSize(column), details->header()->sectionSizeHint(column))
                    << column;
            }
        }
        static_cast<QDialog *>(dlg->FileChooser())->accept();
    });
    view->OnCmdMsg(ID_LOAD_PARTS, nullptr);
    ViewServices::Install(kept);
    EXPECT_TRUE(shown);
    ASSERT_EQ(Page().GetParts().size(), 1u);
    EXPECT_NE(dynamic_cast<CLbGroupParts *>(Page().GetParts().front()), nullptr);
}
