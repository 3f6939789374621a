// Bad files never cost work: with a modified layout open, a damaged
// document, a damaged data file and a damaged picture are each refused with
// a message and leave the layout as it was; a save into a folder nobody may
// write in is reported and keeps both the old file and the layout.
#include "Scenario.h"

#include "../support/LockedFolder.h"

#include "codeparts/LbFrameParts.h"
#include "codeparts/LbNumberingParts.h"
#include "document/VeskDoc.h"
#include "document/ViewFileDialog.h"
#include "support/SampleLayout.h"
#include "support/Sjis.h"
#include "textengine/ArtTextFixtures.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/calendar/LbCalendarParts.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "parts/LbStampParts.h"
#include "parts/StampLayout.h"
#include "platform/Font.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DocTemplate.h"
#include "support/FileBytes.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QImage>

#include <algorithm>
#include <list>
#include <map>

namespace {

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

TEST_F(Scenario, BadFilesNeverCostWork)
{
    ASSERT_TRUE(Start());
    CVeskDoc *doc = Doc();
    const QString good = tmp.filePath("docs/labels.VPF");
    {
        STEP("draw a rectangle and save the layout");
        ASSERT_TRUE(Command(CVeskView::kRectangleCommand));
        Drag(-300, -200, -100, -50);
        ASSERT_EQ(Parts().size(), 1u);
        fileAnswers = {good};
        ASSERT_TRUE(Command(ui::ID_FILE_SAVE_AS));
        ASSERT_FALSE(doc->IsModified()) << messages.lastText().toStdString();
        ASSERT_TRUE(QFile::exists(good));
    }
    const QByteArray saved = ReadAll(good);
    {
        STEP("draw an ellipse: the layout is modified");
        ASSERT_TRUE(Command(CVeskView::kEllipseCommand));
        Drag(0, 0, 200, 120);
        ASSERT_EQ(Parts().size(), 2u);
        ASSERT_TRUE(doc->IsModified());
    }
    auto unchanged = [&] {
        EXPECT_EQ(Doc(), doc);
        EXPECT_EQ(app->m_pLayoutTemplate->GetDocuments().size(), 1u);
        EXPECT_EQ(Parts().size(), 2u);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(doc->Records.empty());
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
        unexpectedDialogs.clear();
    };
    {
        STEP("open a damaged layout");
        const QString damaged = tmp.filePath("docs/damaged.VPF");
        ASSERT_TRUE(WriteAll(damaged, saved.left(saved.size() / 2)));
        fileAnswers = {damaged};
        messages.shown.clear();
        Command(ui::ID_FILE_OPEN);
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("壊れています"))) << messages.lastText().toStdString();
        unchanged();
    }
    {
        STEP("read a damaged data file");
        const QString damaged = tmp.filePath("docs/addresses.csv");
        // A picture's bytes under a data file's name: no text at all.
        QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
        for (int i = 0; i < 4000; ++i)
            bytes.append(char((i * 37) & 0xFF));
        ASSERT_TRUE(WriteAll(damaged, bytes));
        fileAnswers = {damaged};
        messages.shown.clear();
        // Told as soon as it is read: no column dialog comes first.
        const qsizetype dialogsBefore = unexpectedDialogs.size();
        Command(kImportData);
        EXPECT_EQ(unexpectedDialogs.size(), dialogsBefore) << unexpectedDialogs.join(", ").toStdString();
        EXPECT_FALSE(messages.shown.empty());
        unchanged();
    }
    {
        STEP("insert a damaged picture");
        const QString damaged = tmp.filePath("docs/photo.png");
        QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        bytes.append(QByteArray(40, '\xff'));
        ASSERT_TRUE(WriteAll(damaged, bytes));
        messages.shown.clear();
        WhenModal([&](QWidget *dialog) {
            auto *files = dialog->findChild<QFileDialog *>();
            if (!files) {
                static_cast<QDialog *>(dialog)->reject();
                return;
            }
            files->selectFile(damaged);
            QMetaObject::invokeMethod(files, "accept");
        });
        Command(CVeskView::kImageFileCommand);
        ASSERT_FALSE(messages.shown.empty());
        unchanged();
    }
    {
        STEP("save into a folder nobody may write in");
        const QString folder = tmp.filePath("docs/locked");
        const LockedFolder locked(folder);
        if (locked.Writable())
            GTEST_SKIP() << "the folder stays writable here";
        fileAnswers = {folder + "/labels.VPF"};
        messages.shown.clear();
        Command(ui::ID_FILE_SAVE_AS);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("保存できませんでした"))) << messages.lastText().toStdString();
        EXPECT_EQ(ReadAll(good), saved);
        EXPECT_FALSE(QFile::exists(folder + "/labels.VPF"));
        unchanged();
        // The document still has its old name: saving there works.
        EXPECT_EQ(doc->GetPathName(), good);
    }
    Shot("bad-files");
}

// A layout made on another computer names a face this one does not have:
// opened, its texts and numbers take "ＭＳ 明朝"; a face this computer knows
// (by its own name or one the aliases stand for) stays.
TEST_F(Scenario, FacesThisComputerLacksBecomeMinchoOnOpening)
{
    ASSERT_TRUE(Start());
    const std::string missing = "NoSuchFace Pro W9", gothic = Sjis("ＭＳ ゴシック"), mincho = Sjis("ＭＳ 明朝");
    const QString path = tmp.filePath("docs/faces.VPF");
    {
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, 0);
        CLbPage &page = *doc.FrontPages.front();
        page.AddPart(sample::Text("ABC", {-300, -150, 0, -50}, 140, missing));
        page.AddPart(sample::Text("DEF", {-300, 0, 0, 100}, 140, gothic));
        CLbNumberingParts *number = sample::Numbering(140);
        number->m_font.SetFaceName(missing);
        page.AddPart(number);
        ASSERT_TRUE(doc.SaveFile(path, DOCMODE_DOCUMENT));
    }
    fileAnswers = {path};
    ASSERT_TRUE(Command(ui::ID_FILE_OPEN));
    ASSERT_NE(Doc(), nullptr);
    // The faces each part names, by its text.
    std::map<std::string, std::vector<std::string>> faces;
    for (CLbParts *p : Doc()->FrontPages.front()->GetParts()) {
        std::vector<std::string> names;
        p->GetProperty(1, &names, nullptr);
        if (auto *t = dynamic_cast<CLbTextParts *>(p))
            faces[t->GetText()] = names;
        else if (dynamic_cast<CLbNumberingParts *>(p))
            faces["number"] = names;
    }
    EXPECT_EQ(faces["ABC"], std::vector<std::string>{mincho});
    EXPECT_EQ(faces["DEF"], std::vector<std::string>{gothic});
    EXPECT_EQ(faces["number"], std::vector<std::string>{mincho});
}

namespace {

// Dark pixels of the design view inside a part's frame.
int InkOf(CVeskView &view, CLbParts &part)
{
    CPointD corners[4];
    part.GetBoundPolygon(corners, 0);
    QRectF frame;
    for (const CPointD &c : corners) {
        const CPointD d = view.LPtoDPExact(c);
        frame = frame.isNull() ? QRectF(d.x, d.y, 1, 1) : frame.united(QRectF(d.x, d.y, 1, 1));
    }
    const QImage shot = view.grab().toImage();
    const QRect r = frame.toAlignedRect().intersected(shot.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

CLbArtTextParts *ArtText(const char *text, const std::string &full, const std::string &half, CPointD at)
{
    ARTTEXTPARAM p = MeasuredArtParam(text, 1, 0, 400);
    p.SetFace(true, full);
    p.SetFace(false, half);
    auto *art = new CLbArtTextParts;
    art->CreateFromParam(p, 254.0, at);
    return art;
}

// Every face a part names, as the document collects them.
std::vector<std::string> FacesOf(CLbParts &part)
{
    std::vector<std::string> faces;
    part.GetProperty(1, &faces, nullptr);
    part.GetProperty(15, &faces, nullptr);
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    return faces;
}

} // namespace

// A document from a computer with other fonts: whatever kind of part names a
// face this one lacks (art text, a calendar, a seal, a merge frame, art text
// inside a group) shows in "ＭＳ 明朝" once opened, and the art text is drawn
// rather than left out. A face this computer has keeps the name the part
// gives it, though the file's own font list carries its other name. Saved
// and opened again, the document keeps what the opening gave it. A layout
// file read into the open document is mended the same way.
TEST_F(Scenario, EveryKindOfPartShowsInAFaceThisComputerHas)
{
    ASSERT_TRUE(Start());
    const std::string xy = Sjis("ＸＹ ゴシック"), latin = "XY Sans W3", mincho = Sjis("ＭＳ 明朝");
    const std::string english = "IPAexGothic";
    if (!fonts::isFaceInstalled(english))
        GTEST_SKIP() << "IPAexGothic is not installed";
    const QString path = tmp.filePath("docs/faces.VPF"), layout = tmp.filePath("docs/faces.VLF");
    {
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, 0);
        CLbPage &page = *doc.FrontPages.front();
        page.AddPart(ArtText("ART", xy, latin, {-350, -250}));
        std::list<CLbParts *> kids{ArtText("GRP", xy, xy, {-350, 50})};
        auto *group = new CLbGroupParts;
        group->AddParts(kids);
        page.AddPart(group);
        auto *calendar = new CLbCalendarParts;
        calendar->m_param.dayFont.SetFaceName(xy);
        calendar->AddPoint({100, -250});
        calendar->MoveHandle(nullptr, 4, 200, 200);
        page.AddPart(calendar);
        auto *seal = new CLbStampParts;
        seal->Record() = StampRecord::Default();
        seal->Record().SetFaceName(xy);
        seal->AddPoint({100, 50});
        PrepareStampLayout(nullptr, *seal, CPointD(150, 150), true);
        page.AddPart(seal);
        auto *frame = new CLbFrameParts;
        frame->AddPoint({-350, 250});
        frame->MoveHandle(nullptr, 4, 300, 100);
        LOGFONT jp = frame->m_style.JapaneseFont(), we = frame->m_style.WesternFont();
        jp.setFaceName(xy);
        we.setFaceName(latin);
        frame->m_style.SetJapaneseFont(jp);
        frame->m_style.SetWesternFont(we);
        page.AddPart(frame);
        page.AddPart(sample::Text("ABC", {100, 250, 300, 350}, 140, english));
        ASSERT_TRUE(doc.SaveFile(path, DOCMODE_DOCUMENT));
        ASSERT_TRUE(doc.SaveFile(layout, DOCMODE_LAYOUT));
    }
    auto check = [&] {
        ASSERT_NE(Doc(), nullptr);
        const std::vector<CLbParts *> parts = Parts();
        ASSERT_EQ(parts.size(), 6u);
        for (CLbParts *p : parts) {
            SCOPED_TRACE(p->GetRuntimeClass()->name);
            const std::vector<std::string> want{dynamic_cast<CLbTextParts *>(p) ? english : mincho};
            EXPECT_EQ(FacesOf(*p), want);
        }
        CLbArtTextParts *art = nullptr;
        CLbGroupParts *group = nullptr;
        for (CLbParts *p : parts) {
            art = art ? art : dynamic_cast<CLbArtTextParts *>(p);
            group = group ? group : dynamic_cast<CLbGroupParts *>(p);
        }
        ASSERT_TRUE(art && group);
        EXPECT_GT(InkOf(*View(), *art), 100);
        EXPECT_GT(InkOf(*View(), *group->GetChildren().front()), 100);
    };
    {
        STEP("open the document made elsewhere");
        fileAnswers = {path};
        ASSERT_TRUE(Command(ui::ID_FILE_OPEN));
        check();
    }
    {
        STEP("save it and open it again");
        const QString again = tmp.filePath("docs/again.VPF");
        fileAnswers = {again};
        ASSERT_TRUE(Command(ui::ID_FILE_SAVE_AS));
        app->CloseAllDocuments(true);
        fileAnswers = {again};
        ASSERT_TRUE(Command(ui::ID_FILE_OPEN));
        check();
    }
    {
        STEP("read the layout file made elsewhere into the open document");
        fileAnswers = {layout};
        ASSERT_TRUE(Command(ui::ID_FILE_OPEN));
        check();
    }
}

// A text made on a computer with a proportional face this one lacks shows in
// the face it is given instead, with that face's own character widths: its
// letters are not left where the lacking face had put them.
TEST_F(Scenario, ATextInAFaceThisComputerLacksIsLaidOutInItsReplacement)
{
    ASSERT_TRUE(Start());
    const std::string mincho = Sjis("ＭＳ 明朝"), missing = Sjis("ＸＹ Ｐゴシック"), proportional = "IPAPGothic";
    if (!fonts::isFaceInstalled(proportional) || !fonts::isFaceInstalled(mincho))
        GTEST_SKIP() << "IPAPGothic or the face of ＭＳ 明朝 is not installed";
    const std::string words = "Will it fill? iiii WWWW mmmm";
    const CRectD frame(-400, -100, 400, 0);
    const QString path = tmp.filePath("docs/elsewhere.VPF");
    {
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, 0);
        // Laid out in the proportional face, saved under the name that
        // face has on the other computer.
        CLbTextParts *text = sample::Text(words, frame, 140, proportional);
        text->UnpackEditBuffer();
        for (int i = 0; i < text->Buff()->nStyles; ++i) {
            text->Buff()->styles[size_t(i)].SetJpnFace(missing);
            text->Buff()->styles[size_t(i)].SetEngFace(missing);
        }
        text->PackEditBuffer();
        doc.FrontPages.front()->AddPart(text);
        ASSERT_TRUE(doc.SaveFile(path, DOCMODE_DOCUMENT));
    }
    fileAnswers = {path};
    ASSERT_TRUE(Command(ui::ID_FILE_OPEN));
    CLbTextParts *opened = nullptr;
    for (CLbParts *p : Parts())
        opened = opened ? opened : dynamic_cast<CLbTextParts *>(p);
    ASSERT_NE(opened, nullptr);
    std::unique_ptr<CLbTextParts> typed(sample::Text(words, frame, 140, mincho));
    ASSERT_EQ(opened->UnpackEditBuffer(), 1);
    ASSERT_EQ(typed->UnpackEditBuffer(), 1);
    const TEXTBUFF &a = *opened->Buff(), &b = *typed->Buff();
    EXPECT_EQ(a.styles[0].JpnFace(), mincho);
    ASSERT_EQ(a.nBytes, b.nBytes);
    ASSERT_EQ(a.nLines, 1);
    ASSERT_EQ(b.nLines, 1);
    for (int i = 0; i <= a.nBytes; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(a.position[size_t(i)], b.position[size_t(i)], 0.01);
    }
    opened->PackEditBuffer();
}

// Art text made on a computer that has its faces, brought in by
// 部品呼び出し from a parts file and by pasting from the parts clipboard:
// either way it joins the label in "ＭＳ 明朝" and is drawn at once, as an
// opened document's art text is.
TEST_F(Scenario, PartsBroughtInShowInAFaceThisComputerHas)
{
    ASSERT_TRUE(Start());
    const std::string xy = Sjis("ＸＹ ゴシック"), latin = "XY Sans W3", mincho = Sjis("ＭＳ 明朝");
    const QString parts = tmp.filePath("docs/art.pfb");
    {
        STEP("the parts file and the clipboard made where the faces are");
        CLbArtTextParts *art = ArtText("ART", xy, latin, {-100, -50});
        Page().AddPart(art);
        Page().Select(art, 0);
        ASSERT_TRUE(View()->SaveParts(parts));
        ASSERT_TRUE(View()->CopySelection());
        Page().RemoveAll();
        ASSERT_TRUE(Parts().empty());
    }
    auto check = [&] {
        const std::vector<CLbParts *> now = Parts();
        ASSERT_EQ(now.size(), 1u);
        CLbParts *art = now.front();
        // 部品呼び出し groups what the file holds.
        if (auto *group = dynamic_cast<CLbGroupParts *>(art)) {
            ASSERT_EQ(group->GetChildren().size(), 1u);
            art = group->GetChildren().front();
        }
        ASSERT_NE(dynamic_cast<CLbArtTextParts *>(art), nullptr);
        EXPECT_EQ(FacesOf(*art), std::vector<std::string>{mincho});
        QApplication::processEvents();
        EXPECT_GT(InkOf(*View(), *art), 100);
    };
    {
        STEP("部品呼び出し");
        WhenModal([&](QWidget *w) {
            auto *dlg = dynamic_cast<CViewFileDialog *>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->FileChooser()->selectFile(parts);
            static_cast<QDialog *>(dlg->FileChooser())->accept();
        });
        Menu(33029);
        check();
    }
    {
        STEP("貼り付け");
        ASSERT_TRUE(Command(ui::ID_EDIT_UNDO));
        ASSERT_TRUE(Parts().empty());
        ASSERT_TRUE(Command(ui::ID_EDIT_PASTE));
        check();
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}
