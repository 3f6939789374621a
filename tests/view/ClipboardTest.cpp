// The design view's clipboard and object commands through the system
// clipboard: copy, cut, paste and its cascade, the stacking order of what is
// pasted, blocks that are damaged or not this program's, delete in both views,
// and the commands held back while a selected part is locked.
#include "../support/MetafileBytes.h"
#include "ClipboardFixture.h"
#include "image/DIB.h"
#include "image/WMF.h"
#include "parts/LbBackGround.h"
#include "parts/LbImageParts.h"
#include "parts/LbWmfParts.h"
#include "document/PartsArchive.h"
#include "document/ViewFileDialog.h"
#include "platform/ui/Dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRadioButton>

// Drives the view mainly by command id, as a menu would, then reads the outcome from the page's
// part list, whose first entry is the front-most part, and from the system clipboard. Every test
// starts with OpenUnitZoom, which makes a pixel equal a layout unit, so click positions and part
// boxes compare directly. Dialogs never wait for a user: runPasteMode stands in for the paste
// dialog, and message answers are queued before the command that asks. The serial macro sits here,
// in a single source file, because the fixture header only declares FaultyTestPart.
VESK_IMPLEMENT_SERIAL(FaultyTestPart, CLbFigParts, CLbParts::kSchema)

namespace {

// The tests name the paste forms by button id: 1304 is this program's parts, 1038 the bitmap and
// 1631 the metafile picture.
QRadioButton *Radio(CPasteModeDialog &dlg, unsigned id)
{
    return ui::FindControl<QRadioButton>(&dlg, id);
}

// Fetched anew on each call, since the clipboard owns the object and the next copy replaces it; do
// not keep the pointer across a command.
const QMimeData *ClipboardData()
{
    return QGuiApplication::clipboard()->mimeData();
}

} // namespace

TEST_F(ClipboardFixture, PastedPartsKeepTheirStackingInFrontAndCascadeByThreeMillimetres)
{
    OpenUnitZoom();
    // AddPart puts a new part in front, so the first one added ends up at the back of the list.
    CLbParts *behind = AddFigure(-300, -100, -200, 0);
    CLbParts *front = AddFigure(-250, -50, -150, 50);
    CLbParts *other = AddFigure(100, 0, 200, 100);
    Page().Select(behind, 0);
    Page().Select(front, 0);
    view->OnCmdMsg(ID_COPY, nullptr);
    ASSERT_TRUE(ClipboardData()->hasFormat(PartsArchive::kMimeType));
    // Other programs get a picture of the parts.
    EXPECT_TRUE(ClipboardData()->hasImage());

    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        view->OnCmdMsg(ID_PASTE, nullptr);
        // Three parts at the start and two more per paste: 5, 7, then 9.
        ASSERT_EQ(Page().GetParts().size(), size_t(3 + 2 * n));
        auto it = Page().GetParts().begin();
        CLbParts *newFront = *it++;
        CLbParts *newBehind = *it++;
        // 3 mm right and up per paste, both copies in front of the label's
        // parts and stacked as the copied ones.
        EXPECT_EQ(Box(newFront).left, -250 + 30 * n);
        // Smaller y is higher on the label. At n = 2 the front copy has its left at -190 and its
        // top at -110, so the offset counts from the copied position and grows with each paste.
        EXPECT_EQ(Box(newFront).top, -50 - 30 * n);
        EXPECT_EQ(Box(newBehind).left, -300 + 30 * n);
        EXPECT_EQ(Page().GetSelection().size(), 2u);
        EXPECT_TRUE(Page().IsSelected(newFront) && Page().IsSelected(newBehind));
    }
    EXPECT_EQ(Page().GetParts().back(), behind);
    // One undo step per paste, however many parts it brings; the copy adds none.
    EXPECT_EQ(view->Host.UndoCount(), 3u);
    EXPECT_TRUE(doc->IsModified());
    (void)other;
}

TEST_F(ClipboardFixture, APasteAfterAClickIsCentredOnTheClick)
{
    OpenUnitZoom();
    CLbParts *part = AddFigure(-300, -100, -200, 0);
    Page().Select(part, 0);
    view->OnCmdMsg(ID_COPY, nullptr);
    // The part's centre was (-250, -50), so the paste must shift it by 400 and 130 here, not by
    // the cascade's 30.
    Click(150, 80); // empty ground: nothing selected there
    view->OnCmdMsg(ID_PASTE, nullptr);
    ASSERT_EQ(Page().GetParts().size(), 2u);
    const CRectD box = Box(Page().GetParts().front());
    // Click rounds to whole pixels, hence the half-unit tolerance.
    EXPECT_NEAR(box.CenterPoint().x, 150, 0.5);
    EXPECT_NEAR(box.CenterPoint().y, 80, 0.5);
}

TEST_F(ClipboardFixture, CutRemovesTheSelectionAndAFailedCopyLeavesTheClipboardAsItWas)
{
    OpenUnitZoom();
    CLbParts *a = AddFigure(-300, -100, -200, 0);
    Page().Select(a, 0);
    view->OnCmdMsg(ID_CUT, nullptr);
    EXPECT_TRUE(Page().GetParts().empty());
    ASSERT_TRUE(ClipboardData()->hasFormat(PartsArchive::kMimeType));

    // The text replaces the parts left by the first cut, so a parts format found afterwards could
    // come only from the failing one.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    auto *faulty = AddFaulty();
    Page().Select(faulty, 0);
    // The switch is static and acts on every FaultyTestPart, so it is reset straight after the
    // command, before an assertion could leave the test.
    FaultyTestPart::s_failStore = true;
    view->OnCmdMsg(ID_CUT, nullptr);
    FaultyTestPart::s_failStore = false;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(ClipboardData()->hasFormat(PartsArchive::kMimeType));
    // A cut whose copy failed deletes nothing.
    EXPECT_EQ(Page().GetParts().size(), 1u);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞへのﾃﾞｰﾀの設定に失敗しました!"));
}

TEST_F(ClipboardFixture, CopyingOneImagePartOffersItsOwnPicture)
{
    OpenUnitZoom();
    // 7 x 5 pixels in a 100 x 100 part: a rendering of the part at its size on the label could not
    // have these dimensions.
    auto *image = MakeImagePart(7, 5, QColor(10, 200, 30));
    Page().AddPart(image);
    Page().Select(image, 0);
    view->OnCmdMsg(ID_COPY, nullptr);
    ASSERT_TRUE(ClipboardData()->hasImage());
    const QImage picture = qvariant_cast<QImage>(ClipboardData()->imageData());
    EXPECT_EQ(picture.size(), QSize(7, 5));
    EXPECT_EQ(QColor(picture.pixel(3, 2)), QColor(10, 200, 30));
}

TEST_F(ClipboardFixture, DamagedAndForeignBlocksAreRefusedWithTheLabelUntouched)
{
    OpenUnitZoom();
    AddFigure(-300, -100, -200, 0);
    const std::string header = PartsArchive::kClipboardHeader;
    struct Case {
        const char *what;
        Bytes bytes;
    };
    // Each block is built by hand in archive order: header string, 32-bit version, 16-bit part
    // count, then the objects. Version 0xF00 is the one the good block below uses.
    std::vector<Case> cases;
    {
        Bytes b;
        Str(b, "OtherParts").u32(0xF00).u16(0);
        cases.push_back({"another header", b});
    }
    {
        Bytes b;
        Str(b, header).u32(0x1000).u16(1).newClass("CLbParts", 10).basePart({{1, 1}});
        cases.push_back({"a version this program never wrote", b});
    }
    {
        Bytes b;
        Str(b, header).u32(0xF00).u16(1).newClass("CDIB", 1);
        cases.push_back({"an object that is not a part", b});
    }
    {
        Bytes b;
        // The count promises two parts, but the second entry only refers back to object 2, the
        // part just written; its class took index 1. Accepting it would put one object on the page
        // twice.
        Str(b, header).u32(0xF00).u16(2).newClass("CLbParts", 10).basePart({{1, 1}}).objectRef(2);
        cases.push_back({"the same part twice", b});
    }
    {
        Bytes b;
        // The count says 3 and one part follows, so reading fails after a part has already been
        // built; that part must not reach the page.
        Str(b, header).u32(0xF00).u16(3).newClass("CLbParts", 10).basePart({{1, 1}});
        cases.push_back({"a list that ends early", b});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(view->PasteParts(c.bytes.data));
        EXPECT_EQ(Page().GetParts().size(), 1u);
        EXPECT_EQ(view->Host.UndoCount(), 0u);
        // A block carries a version of its own, which must not stay behind in the document when
        // the block is refused.
        EXPECT_EQ(doc->fileVersion, CVeskDoc::kFileVersion);
    }
    Bytes good;
    // The counterpart to the cases: the same builder with a consistent block is accepted, so the
    // refusals come from the faults and not from the way the bytes are made.
    Str(good, header).u32(0xF00).u16(1).newClass("CLbParts", 10).basePart({{1, 1}, {50, 40}});
    EXPECT_TRUE(view->PasteParts(good.data));
    EXPECT_EQ(Page().GetParts().size(), 2u);
}

TEST_F(ClipboardFixture, DeleteRemovesUnlockedPartsAndEmptiesALabelInSheetView)
{
    OpenUnitZoom();
    CLbParts *a = AddFigure(-300, -100, -200, 0);
    CLbParts *b = AddFigure(0, 0, 100, 100);
    Page().Select(a, 0);
    view->OnCmdMsg(ID_DELETE, nullptr);
    ASSERT_EQ(Page().GetParts().size(), 1u);
    EXPECT_EQ(Page().GetParts().front(), b);
    EXPECT_TRUE(doc->IsModified());

    // Sheet view: after a Yes the whole label goes, background and all,
    // and the document counts as changed.
    doc->SetModifiedFlag(false);
    view->SheetView = 1;
    Page().SetBackground(new CLbParts);
    // Answers are queued before the command, because the question is asked and answered inside
    // OnCmdMsg.
    messages.answers.push_back(IDNO);
    view->OnCmdMsg(ID_DELETE, nullptr);
    EXPECT_EQ(Page().GetParts().size(), 1u);
    messages.answers.push_back(IDYES);
    view->OnCmdMsg(ID_DELETE, nullptr);
    // Part b was never selected, yet it goes too: in sheet view the delete acts on the label and
    // not on the selection.
    EXPECT_TRUE(Page().GetParts().empty());
    EXPECT_EQ(Page().GetBackground(), nullptr);
    EXPECT_TRUE(doc->IsModified());
    // Both messages belong to the sheet view deletes, so the delete in the design view asked
    // nothing.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("ﾗﾍﾞﾙを削除します。よろしいですか？"));
}

TEST_F(ClipboardFixture, ALockedPartHoldsBackCutCopyDeleteAndPaste)
{
    OpenUnitZoom();
    CLbParts *a = AddFigure(-300, -100, -200, 0);
    CLbParts *b = AddFigure(0, 0, 100, 100);
    Page().Select(a, 0);
    // Paste needs something on the clipboard to be enabled, so the copy comes before the checks.
    view->OnCmdMsg(ID_COPY, nullptr);
    Page().Select(b, 0);
    for (unsigned id : {ID_CUT, ID_COPY, ID_DELETE, ID_PASTE})
        EXPECT_TRUE(Enabled(id)) << id;
    // Part a stays unlocked and selected; one locked part in the selection is enough to hold back
    // all four commands.
    b->SetLocked(1);
    for (unsigned id : {ID_CUT, ID_COPY, ID_DELETE, ID_PASTE})
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(ClipboardFixture, SelectAllAndSelectNone)
{
    OpenUnitZoom();
    AddFigure(-300, -100, -200, 0);
    CLbParts *hidden = AddFigure(0, 0, 100, 100);
    AddFigure(200, 0, 300, 100);
    hidden->SetVisible(0);
    EXPECT_TRUE(Enabled(ID_SELECT_ALL));
    EXPECT_FALSE(Enabled(ID_SELECT_NONE));
    view->OnCmdMsg(ID_SELECT_ALL, nullptr);
    // Hidden parts are not selected.
    EXPECT_EQ(Page().GetSelection().size(), 2u);
    EXPECT_FALSE(Page().IsSelected(hidden));
    view->OnCmdMsg(ID_SELECT_NONE, nullptr);
    EXPECT_TRUE(Page().GetSelection().empty());
    EXPECT_FALSE(Enabled(ID_SELECT_NONE));
}

TEST_F(ClipboardFixture, APictureFromAnotherProgramIsPlacedWhereTheUserClicks)
{
    OpenUnitZoom();
    // SetUp emptied the clipboard, so there is nothing to paste yet.
    EXPECT_FALSE(Enabled(ID_PASTE_SPECIAL));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 250));
    QGuiApplication::clipboard()->setImage(picture);
    EXPECT_TRUE(Enabled(ID_PASTE_SPECIAL));
    // Only the bitmap is on offer: the dialog starts on it.
    int shown = 0;
    // The hook takes the place of running the dialog: it calls OnOK itself and returns 1 for an
    // accepted dialog, while a cancel returns 2 without OnOK.
    view->runPasteMode = [&shown](CPasteModeDialog &dlg) {
        ++shown;
        EXPECT_TRUE(Radio(dlg, 1038)->isChecked());
        EXPECT_FALSE(Radio(dlg, 1631)->isEnabled());
        dlg.OnOK();
        return 1;
    };
    view->OnCmdMsg(ID_PASTE_SPECIAL, nullptr);
    EXPECT_EQ(shown, 1);
    // Tool kind 2 carries the picture until the click; the page gets no part before that.
    EXPECT_EQ(view->CurrentToolKind(), 2);
    EXPECT_TRUE(Page().GetParts().empty());
    Click(100, 50);
    ASSERT_EQ(Page().GetParts().size(), 1u);
    auto *image = dynamic_cast<CLbImageParts *>(Page().GetParts().front());
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetImageDib(), nullptr);
    EXPECT_EQ(image->GetImageDib()->GetWidth(), 40);
    EXPECT_EQ(image->GetImageDib()->GetPixelColor(5, 5), RGB(0, 0, 250));
    EXPECT_NEAR(Box(image).CenterPoint().x, 100, 1);
    EXPECT_NEAR(Box(image).CenterPoint().y, 50, 1);
}

// The shipped snowflake is a picture whose clear pixels are black. Copied,
// other programs get its clear corner clear; pasted back as a bitmap over a
// red label, the corner shows the red, not a black square.
TEST_F(ClipboardFixture, APictureKeepsItsClearPixelsThroughCopyAndPasteAsBitmap)
{
    OpenUnitZoom();
    const CPointD size = doc->GetLabelSize(&Page());
    auto *bg = new CLbBackGround;
    // The label's origin is its centre, so half the size on each side covers it completely.
    bg->SetRect(CRectD(-size.x / 2, -size.y / 2, size.x / 2, size.y / 2));
    bg->m_fill.SetColor(RGB(255, 0, 0));
    Page().SetBackground(bg);
    auto *snow = new CLbImageParts(CRectD(-400, -200, -200, 0));
    ASSERT_TRUE(snow->LoadImageFile(QStringLiteral(VESK_SOURCE_DIR "/data/illust/kisetsu/fuyu/yuki.png")));
    Page().AddPart(snow);
    Page().Select(snow, 0);
    view->OnCmdMsg(ID_COPY, nullptr);
    const QImage copied = qvariant_cast<QImage>(ClipboardData()->imageData());
    // The part is 200 units wide, so 240 x 240 shows that the image's own pixels were offered. It
    // also guards the pixel reads below.
    ASSERT_EQ(copied.size(), QSize(240, 240));
    EXPECT_EQ(qAlpha(copied.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(copied.pixel(120, 120)), 255);

    Page().Deselect(nullptr);
    view->runPasteMode = [](CPasteModeDialog &dlg) {
        // The copy put this program's parts on the clipboard as well, so the bitmap has to be
        // chosen explicitly.
        Radio(dlg, 1038)->setChecked(true);
        dlg.OnOK();
        return 1;
    };
    view->OnCmdMsg(ID_PASTE_SPECIAL, nullptr);
    Click(200, 0);
    ASSERT_EQ(Page().GetParts().size(), 2u);
    auto *pasted = dynamic_cast<CLbImageParts *>(Page().GetParts().front());
    ASSERT_NE(pasted, nullptr);
    view->InvalidateRect(nullptr, true);
    for (CLbParts *p : {static_cast<CLbParts *>(snow), static_cast<CLbParts *>(pasted)}) {
        const CRectD box = Box(p);
        // Samples a twentieth of the box inside the corner: for the original, 200 / 20 = 10 units
        // in, at (-390, -190).
        const QRgb corner = PixelAt(box.left + box.Width() / 20, box.top + box.Height() / 20);
        EXPECT_TRUE(qRed(corner) > 200 && qGreen(corner) < 60 && qBlue(corner) < 60)
            << (p == snow ? "copied" : "pasted") << std::hex << " " << corner;
    }
}

TEST_F(ClipboardFixture, PasteSpecialTakesTheChosenFormOfTheClipboard)
{
    OpenUnitZoom();
    // Parts of this program and a metafile picture from another one.
    CLbFigParts *fig = AddFigure(0, 0, 100, 100);
    Page().Select(fig, 0);
    ASSERT_TRUE(view->CopySelection());
    mfbytes::Emf emf;
    emf.Polygon({{0, 0}, {10, 0}, {5, 5}});
    const std::vector<uint8_t> bytes = emf.Bytes(0, 0, 2540, 1270);
    auto *data = new QMimeData;
    // The parts' bytes are read before setMimeData, which replaces the clipboard's content and
    // takes ownership of the new object.
    data->setData(PartsArchive::kMimeType, QGuiApplication::clipboard()->mimeData()->data(PartsArchive::kMimeType));
    data->setData(QStringLiteral("image/x-emf"), QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                                           qsizetype(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(data);
    Page().Deselect(nullptr);
    EXPECT_TRUE(Enabled(ID_PASTE_SPECIAL));

    auto pasteAs = [this](int form) {
        // The form is captured by value, because the hook stays in the view after pasteAs has
        // returned.
        view->runPasteMode = [form](CPasteModeDialog &dlg) {
            EXPECT_TRUE(Radio(dlg, 1304)->isChecked());
            EXPECT_FALSE(Radio(dlg, 1038)->isEnabled());
            EXPECT_TRUE(Radio(dlg, 1631)->isEnabled());
            if (form < 0)
                return 2;
            Radio(dlg, std::array<unsigned, 3>{1304, 1038, 1631}[size_t(form)])->setChecked(true);
            dlg.OnOK();
            return 1;
        };
        view->OnCmdMsg(ID_PASTE_SPECIAL, nullptr);
    };
    pasteAs(-1);
    // A cancelled dialog neither adds a part nor leaves the placing tool active.
    EXPECT_EQ(Page().GetParts().size(), 1u);
    EXPECT_EQ(view->CurrentToolKind(), 0);

    // The picture follows the mouse and lands where the user clicks.
    pasteAs(2);
    EXPECT_EQ(view->CurrentToolKind(), 2);
    Click(300, 200);
    ASSERT_EQ(Page().GetParts().size(), 2u);
    auto *wmf = dynamic_cast<CLbWmfParts *>(Page().GetParts().front());
    ASSERT_NE(wmf, nullptr);
    ASSERT_NE(wmf->GetMetafile(), nullptr);
    EXPECT_TRUE(wmf->GetMetafile()->IsEnhanced());
    EXPECT_NEAR(Box(wmf).CenterPoint().x, 300, 1);

    // "オブジェクト" pastes the parts as paste does.
    pasteAs(0);
    // Parts arrive at once, without the click that a picture waits for.
    ASSERT_EQ(Page().GetParts().size(), 3u);
    EXPECT_NE(dynamic_cast<CLbFigParts *>(Page().GetParts().front()), nullptr);
}

TEST_F(ClipboardFixture, AnUnreadableMetafileLeavesTheSelectionAlone)
{
    OpenUnitZoom();
    CLbFigParts *fig = AddFigure(0, 0, 100, 100);
    Page().Select(fig, 0);
    auto *data = new QMimeData;
    // The format is on offer, but an enhanced metafile must begin with a header record of type 1,
    // which zero bytes cannot supply.
    data->setData(QStringLiteral("image/emf"), QByteArray(100, '\0'));
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_FALSE(view->PastePicture(CVeskView::kPastePicture));
    // The selection may be dropped only once the picture has been read, so a failure leaves both
    // it and the current tool as they were.
    EXPECT_TRUE(Page().IsSelected(fig));
    EXPECT_EQ(view->CurrentToolKind(), 0);
}
