// The document file in its three modes: round trips, the version matrix of
// older files, and files the reader refuses without touching the document.
#include "document/VeskDoc.h"
#include "image/DIB.h"
#include "parts/LbGroupParts.h"
#include "parts/LbImageParts.h"
#include "parts/LbPage.h"
#include "parts/LbRectParts.h"
#include "platform/Messages.h"
#include "support/ArchiveBytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

const QString kBadFile = QStringLiteral("Veskのファイルでないか、ファイルが壊れています。");
const QString kNewer = QStringLiteral("Veskの新しいバージョンのファイルの可能性があります。\nVesk１４では読込みできません。");

QByteArray Save(CVeskDoc &doc, int mode)
{
    return storeToBytes([&](Archive &ar) { doc.SerializeFile(ar, mode); });
}

bool Load(CVeskDoc &doc, const QByteArray &bytes, int mode)
{
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    return doc.LoadFile(buf, mode);
}

// A file built field by field as a program of the given version wrote it.
struct FileSpec {
    int mode = DOCMODE_DOCUMENT;
    uint32_t version = 0xF00;
    const char *signature = nullptr; // the mode's when null
    uint32_t thumbKind = 0;
    QByteArray thumb;
    uint32_t frontPages = 1, backPages = 1;
    int32_t backSide = 0;
    int32_t address = 1;
    uint32_t typeCount = 64;
    uint32_t records = 2;
    uint32_t widthCount = 64;
    uint32_t mappings = 1;
    int32_t labelSelection = 1;
    std::string header = "header";
    FORMDATA sheet;
    int32_t sameLayout = 1;
};

const char *ModeSignature(int mode)
{
    static const char *sigs[] = {"Vesk for Windows", "Vesk\x83\x8c\x83\x43\x83\x41\x83\x45\x83\x67 for Windows",
                                 "Vesk\x94\xc4\x97\x70\x83\x66\x81\x5b\x83\x5e for Windows"};
    return sigs[mode];
}

QByteArray Build(const FileSpec &f)
{
    return storeToBytes([&](Archive &ar) {
        char sig[64] = {};
        const char *text = f.signature ? f.signature : ModeSignature(f.mode);
        std::memcpy(sig, text, std::strlen(text));
        ar.Write(sig, 64);
        ar << f.version;
        const bool design = f.mode != DOCMODE_DATA, data = f.mode != DOCMODE_LAYOUT;
        if (design) {
            if (f.version >= 0x400 || f.version > 0xF00) {
                ar << f.thumbKind;
                ar.Write(f.thumb.constData(), size_t(f.thumb.size()));
            }
            ar << uint32_t(1) << std::string("IPAGothic");
            FORMDATA sheet = f.sheet;
            sheet.Serialize(ar);
            ar << int32_t(0) << f.sameLayout; // landscape
            if (f.version >= 0x701)
                ar << f.backSide;
            auto pages = [&](uint32_t n) {
                ar << n;
                for (uint32_t i = 0; i < n; ++i) {
                    ar.WriteCount(0);
                    if (f.version >= 0x400)
                        ar << uint32_t(0);
                }
            };
            pages(f.frontPages);
            if (f.version >= 0x701)
                pages(f.backPages);
        }
        if (data) {
            if (f.version >= 0x401)
                ar << f.address;
            ar << f.typeCount;
            for (uint32_t i = 0; i < f.typeCount; ++i)
                ar << uint32_t(i % 3);
            ar.WriteCount(64);
            for (int i = 0; i < 64; ++i)
                ar << ("T" + std::to_string(i));
            ar << f.records;
            for (uint32_t r = 0; r < f.records; ++r) {
                ar << int32_t(r & 1);
                if (f.version >= 0x801)
                    ar << int32_t(20);
                ar.WriteCount(64);
                for (int c = 0; c < 64; ++c)
                    ar << (c == 0 ? std::to_string(r) : std::string());
            }
            if (f.version >= 0x701) {
                ar << int32_t(7) << f.widthCount;
                for (uint32_t i = 0; i < f.widthCount; ++i)
                    ar << uint32_t(i);
            }
            if (f.version >= 0xD01) {
                ar << f.mappings;
                for (uint32_t i = 0; i < f.mappings; ++i)
                    ar << uint16_t(i + 3) << uint16_t(i + 5);
            }
        }
        if (design) {
            ar << int32_t(1) << int32_t(1) << int32_t(0) << int32_t(0);
            ar << uint16_t(1) << uint16_t(1) << uint16_t(3);
            ar << f.labelSelection << int32_t(5) << int32_t(-5) << int32_t(2) << int32_t(100);
            ar << f.header;
            ar << int32_t(3) << int32_t(90);
            ar << std::string("footer") << std::string("face");
            ar << uint32_t(0x123456) << int32_t(100);
            // The reserved bytes are left out: the reader must not need them.
        }
    });
}

// A sheet of fixed grids (columns x rows each), or of free labels when
// free is set; back gives the back side its own grids.
FORMDATA GridSheet(std::vector<std::pair<int, int>> grids, std::vector<std::pair<int, int>> back = {},
                   int freeLabels = 0)
{
    FORMDATA sheet;
    auto side = [](FormDataSide &into, const std::vector<std::pair<int, int>> &list) {
        for (auto [columns, rows] : list) {
            FORMDATA_FIXED b;
            b.labelWidth = 300;
            b.labelHeight = 200;
            for (int c = 0; c < columns; ++c)
                b.columns.push_back(100 + 350 * c);
            for (int r = 0; r < rows; ++r)
                b.rows.push_back(100 + 250 * r + 1000 * double(into.fixed.size()));
            into.fixed.push_back(b);
        }
    };
    if (freeLabels > 0) {
        sheet.layoutKind = 2;
        for (int i = 0; i < freeLabels; ++i) {
            FORMDATA_FREE f;
            f.x = 100 + 350 * i;
            f.y = 100;
            f.labelWidth = 300;
            f.labelHeight = 200;
            sheet.front.free.push_back(f);
        }
        return sheet;
    }
    sheet.layoutKind = 1;
    side(sheet.front, grids);
    if (!back.empty()) {
        sheet.backDefined = 1;
        side(sheet.back, back);
    }
    return sheet;
}

// A document with something in every section, to see what a load replaces.
void Populate(CVeskDoc &doc)
{
    doc.Sheet.productName = "before";
    doc.FrontPages[0]->AddPart(new CLbRectParts(CRectD{0, 0, 10, 10}));
    auto r = doc.NewDataRecord(true);
    r->SetCell(0, "before");
    doc.Records.push_back(r);
    doc.ColumnTitles[0] = "before";
    doc.HeaderText = "before";
    doc.ImportSourceColumns = {9};
    doc.ImportTargetColumns = {9};
}

} // namespace

TEST(VeskDocFile, RoundTripsInEveryModeKeepEverySection)
{
    CVeskDoc doc;
    doc.Sheet.layoutKind = 2;
    for (int i = 0; i < 3; ++i) {
        FORMDATA_FREE f;
        f.x = 100 + 700 * i;
        f.y = 200;
        f.labelWidth = 600;
        f.labelHeight = 400;
        doc.Sheet.front.free.push_back(f);
    }
    doc.Sheet.back = doc.Sheet.front;
    doc.Sheet.productName = "\x83\x89\x83\x78\x83\x8b"; // ラベル
    doc.BuildPages(false);
    doc.Portrait = 0;
    doc.SameLayout = 0;
    doc.BackSideEnabled = 0;
    // Parts of every kind the program has, a group among them.
    for (const auto &page : doc.FrontPages) {
        page->AddPart(new CLbRectParts(CRectD{-100, -50, 100, 50}));
        auto *group = new CLbGroupParts;
        std::list<CLbParts *> children{new CLbRectParts(CRectD{0, 0, 10, 10}),
                                       new CLbRectParts(CRectD{20, 0, 30, 10})};
        group->AddParts(children);
        page->AddPart(group);
    }
    for (const RuntimeClass *cls : RuntimeClass::all()) {
        if (!cls->create || !cls->isDerivedFrom(RUNTIME_CLASS(CLbParts)) || cls == RUNTIME_CLASS(CLbGroupParts))
            continue;
        auto *part = static_cast<CLbParts *>(cls->create());
        part->AddPoint(CPointD{-20, -20});
        part->AddPoint(CPointD{40, 30});
        if (part->IsEmpty())
            delete part;
        else
            doc.BackPages[1]->AddPart(part);
    }
    doc.AddressData = 1;
    doc.ColumnTypes[3] = 5;
    doc.ColumnTitles[0] = "\x8e\x81\x96\xbc"; // 氏名
    doc.ColumnTitles[63] = "last";
    for (int i = 0; i < 3; ++i) {
        auto r = doc.NewDataRecord(true);
        r->check = i;
        r->rowHeight = 15 + i;
        r->SetCell(0, std::string(300, char('a' + i))); // past the one-byte length prefix
        r->SetCell(63, "z");
        doc.Records.push_back(r);
    }
    doc.DataWindowLayout = 4;
    doc.ColumnWidths[10] = 123;
    doc.ImportSourceColumns = {1, 2};
    doc.ImportTargetColumns = {10, 20};
    doc.ContinuousNumbering = 1;
    doc.MergeOrder = 1;
    doc.GroupSheetCount = 999;
    doc.PrintOffsetX = -12;
    doc.HeaderPosition = 2;
    doc.HeaderText = "&P / &N";
    doc.FooterText = "footer";
    doc.HeaderColor = 0xFF00FF;
    doc.HeaderFontSize = 105;

    const QByteArray whole = Save(doc, DOCMODE_DOCUMENT);
    ASSERT_TRUE(whole.endsWith(QByteArray(128, '\0')));

    CVeskDoc back;
    ASSERT_TRUE(Load(back, whole, DOCMODE_DOCUMENT));
    EXPECT_EQ(back.Sheet.productName, doc.Sheet.productName);
    EXPECT_EQ(back.Sheet.front, doc.Sheet.front);
    EXPECT_EQ(back.Portrait, 0);
    EXPECT_EQ(back.SameLayout, 0);
    EXPECT_EQ(back.BackSideEnabled, 0);
    ASSERT_EQ(back.FrontPages.size(), 3u);
    EXPECT_EQ(back.FrontPages[0]->GetParts().size(), 2u);
    EXPECT_EQ(back.FrontPages[0]->GetDocument(), &back);
    EXPECT_EQ(back.BackPages[1]->GetParts().size(), doc.BackPages[1]->GetParts().size());
    EXPECT_EQ(back.fileVersion, 0xF00u);
    EXPECT_EQ(back.AddressData, 1);
    EXPECT_EQ(back.ColumnTypes, doc.ColumnTypes);
    EXPECT_EQ(back.ColumnTitles, doc.ColumnTitles);
    ASSERT_EQ(back.Records.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(*back.Records[i], *doc.Records[i]);
    EXPECT_EQ(back.DataWindowLayout, 4);
    EXPECT_EQ(back.ColumnWidths, doc.ColumnWidths);
    EXPECT_EQ(back.ImportTargetColumns, doc.ImportTargetColumns);
    EXPECT_EQ(back.GroupSheetCount, 999);
    EXPECT_EQ(back.PrintOffsetX, -12);
    EXPECT_EQ(back.HeaderText, "&P / &N");
    EXPECT_EQ(back.FooterText, "footer");
    EXPECT_EQ(back.HeaderFontFace, doc.HeaderFontFace);
    EXPECT_EQ(back.HeaderColor, 0xFF00FFu);
    EXPECT_EQ(back.PrintMarks, std::vector<uint32_t>(3, 1));
    // Written again, the file is the same byte for byte: nothing was lost or
    // changed on the way (parts of every kind included).
    EXPECT_EQ(Save(back, DOCMODE_DOCUMENT), whole);

    // A layout file carries no merge table; a data file nothing else.
    CVeskDoc layout;
    Populate(layout);
    ASSERT_TRUE(Load(layout, Save(doc, DOCMODE_LAYOUT), DOCMODE_LAYOUT));
    EXPECT_EQ(layout.Sheet.productName, doc.Sheet.productName);
    EXPECT_EQ(layout.FrontPages.size(), 3u);
    EXPECT_EQ(layout.HeaderText, "&P / &N");
    EXPECT_EQ(layout.Records.front()->Cell(0), "before");
    EXPECT_EQ(layout.ColumnTitles[0], "before");

    CVeskDoc data;
    Populate(data);
    ASSERT_TRUE(Load(data, Save(doc, DOCMODE_DATA), DOCMODE_DATA));
    EXPECT_EQ(data.Sheet.productName, "before");
    EXPECT_EQ(data.FrontPages[0]->GetParts().size(), 1u);
    EXPECT_EQ(data.HeaderText, "before");
    EXPECT_EQ(data.ColumnTitles, doc.ColumnTitles);
    ASSERT_EQ(data.Records.size(), 3u);
    EXPECT_EQ(*data.Records[2], *doc.Records[2]);
    EXPECT_EQ(data.ImportSourceColumns, doc.ImportSourceColumns);
}

TEST(VeskDocFile, OlderVersionsLoadAndNewerOnesAreRefused)
{
    struct Case {
        uint32_t version;
        bool accepted;
        QString message;
    };
    const Case cases[] = {
        {768, true, {}},       {769, false, kBadFile},  {1023, false, kBadFile}, {1024, true, {}},
        {1025, true, {}},      {1792, true, {}},        {1793, true, {}},        {2048, true, {}},
        {2049, true, {}},      {3328, true, {}},        {3329, true, {}},        {3840, true, {}},
        {3841, false, kNewer}, {0xFFFFFFFF, false, kNewer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        FileSpec f;
        f.version = c.version;
        f.frontPages = 2;
        f.backPages = 2;
        CVeskDoc doc;
        Populate(doc);
        doc.BackSideEnabled = 1;
        MessageRecorder rec;
        ASSERT_EQ(Load(doc, Build(f), DOCMODE_DOCUMENT), c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(rec.shown.size(), 1u);
            EXPECT_EQ(rec.lastText(), c.message);
            EXPECT_EQ(doc.Sheet.productName, "before");
            continue;
        }
        EXPECT_TRUE(rec.shown.empty());
        EXPECT_EQ(doc.fileVersion, 0xF00u);
        EXPECT_EQ(doc.FrontPages.size(), 2u);
        EXPECT_EQ(doc.BackPages.size(), 2u);
        EXPECT_EQ(doc.BackSideEnabled, c.version >= 1793 ? 0 : 1);
        EXPECT_EQ(doc.AddressData, c.version >= 1025 ? 1 : 0);
        ASSERT_EQ(doc.Records.size(), 2u);
        EXPECT_EQ(doc.Records[1]->rowHeight, c.version >= 2049 ? 20 : 15);
        EXPECT_EQ(doc.Records[1]->Cell(0), "1");
        EXPECT_EQ(doc.DataWindowLayout, c.version >= 1793 ? 7 : 0);
        EXPECT_EQ(doc.ColumnWidths[5], c.version >= 1793 ? 5u : 50u);
        EXPECT_EQ(doc.ImportSourceColumns, c.version >= 3329 ? std::vector<uint16_t>{3} : std::vector<uint16_t>{9});
        EXPECT_EQ(doc.HeaderText, "header");
        EXPECT_EQ(doc.LabelSelection, 0) << "stored as 1";
        EXPECT_EQ(doc.PrintMarks, std::vector<uint32_t>{1});
        EXPECT_EQ(doc.StartLabel, -1);
    }
}

TEST(VeskDocFile, TablesAtTheirLimits)
{
    // 32,768 records: the first 32,767 are kept and what follows still reads.
    {
        FileSpec f;
        f.records = 32768;
        CVeskDoc doc;
        ASSERT_TRUE(Load(doc, Build(f), DOCMODE_DOCUMENT));
        EXPECT_EQ(doc.Records.size(), 32767u);
        EXPECT_EQ(doc.Records.back()->Cell(0), "32766");
        EXPECT_EQ(doc.HeaderText, "header");
    }
    // Ten widths: the rest are 50.
    {
        FileSpec f;
        f.widthCount = 10;
        CVeskDoc doc;
        ASSERT_TRUE(Load(doc, Build(f), DOCMODE_DOCUMENT));
        for (uint32_t i = 0; i < 64; ++i)
            EXPECT_EQ(doc.ColumnWidths[i], i < 10 ? i : 50u);
    }
    // Too many widths or column types: refused, the document untouched.
    for (int which = 0; which < 2; ++which) {
        FileSpec f;
        (which == 0 ? f.widthCount : f.typeCount) = 65;
        CVeskDoc doc;
        Populate(doc);
        MessageRecorder rec;
        EXPECT_FALSE(Load(doc, Build(f), DOCMODE_DOCUMENT));
        EXPECT_EQ(rec.lastText(), kBadFile);
        EXPECT_EQ(doc.Records.front()->Cell(0), "before");
    }

    // A table of 32,767 records x 64 columns survives a round trip, also when
    // saved during an extraction.
    CVeskDoc doc;
    for (int r = 0; r < merge::kMaxRecords; ++r) {
        auto rec = doc.NewDataRecord(true);
        for (int c = 0; c < 64; ++c)
            rec->SetCell(size_t(c), std::to_string(r * 64 + c));
        doc.AllRecords.push_back(rec);
    }
    doc.Records = {doc.AllRecords[5]};
    doc.Extracting = 1;
    CVeskDoc back;
    ASSERT_TRUE(Load(back, Save(doc, DOCMODE_DATA), DOCMODE_DATA));
    ASSERT_EQ(back.Records.size(), size_t(merge::kMaxRecords));
    EXPECT_FALSE(back.IsExtracting());
    EXPECT_TRUE(back.AllRecords.empty());
    EXPECT_EQ(back.Records[32766]->Cell(63), std::to_string(32766 * 64 + 63));
}

TEST(VeskDocFile, RefusedFilesLeaveTheDocumentAsItWas)
{
    CVeskDoc source;
    source.FrontPages[0]->AddPart(new CLbRectParts(CRectD{0, 0, 10, 10}));
    source.Records.push_back(source.NewDataRecord(true));
    const QByteArray good = Save(source, DOCMODE_DOCUMENT);

    struct Case {
        const char *name;
        QByteArray bytes;
        int mode;
        QString message;
    };
    FileSpec unequal;
    unequal.frontPages = 2;
    unequal.backPages = 3;
    FileSpec noPages;
    noPages.frontPages = 0;
    noPages.backPages = 0;
    FileSpec newerWithGarbage;
    newerWithGarbage.version = 0x1000;
    newerWithGarbage.thumbKind = 2;
    newerWithGarbage.thumb = QByteArray(64, '\xff');
    FileSpec strangeThumb;
    strangeThumb.thumbKind = 3;
    FileSpec badSignature;
    badSignature.signature = "Vesk for Windowz";
    // Labels the pages do not cover: a 2 x 2 grid with a page per label,
    // two blocks sharing pages, free labels, and a back side with more
    // labels than the front.
    FileSpec gridShort, blocksShort, freeShort, backShort;
    gridShort.sheet = GridSheet({{2, 2}});
    gridShort.sameLayout = 0;
    gridShort.frontPages = gridShort.backPages = 3;
    blocksShort.sheet = GridSheet({{2, 2}, {1, 3}});
    blocksShort.frontPages = blocksShort.backPages = 1;
    freeShort.sheet = GridSheet({}, {}, 3);
    freeShort.frontPages = freeShort.backPages = 2;
    backShort.sheet = GridSheet({{2, 1}}, {{3, 1}});
    backShort.sameLayout = 0;
    backShort.frontPages = backShort.backPages = 2;
    std::vector<Case> cases = {
        {"a data file opened as a document", Save(source, DOCMODE_DATA), DOCMODE_DOCUMENT, kBadFile},
        {"a document opened as a data file", good, DOCMODE_DATA, kBadFile},
        {"a layout file opened as a document", Save(source, DOCMODE_LAYOUT), DOCMODE_DOCUMENT, kBadFile},
        {"another signature", Build(badSignature), DOCMODE_DOCUMENT, kBadFile},
        {"front and back page counts differ", Build(unequal), DOCMODE_DOCUMENT, kBadFile},
        {"no pages", Build(noPages), DOCMODE_DOCUMENT, kBadFile},
        {"fewer pages than grid labels", Build(gridShort), DOCMODE_DOCUMENT, kBadFile},
        {"fewer pages than shared blocks", Build(blocksShort), DOCMODE_DOCUMENT, kBadFile},
        {"fewer pages than free labels", Build(freeShort), DOCMODE_DOCUMENT, kBadFile},
        {"a back side with more labels than pages", Build(backShort), DOCMODE_DOCUMENT, kBadFile},
        {"a layout file with fewer pages than labels", Build([&] {
             FileSpec f = gridShort;
             f.mode = DOCMODE_LAYOUT;
             return f;
         }()),
         DOCMODE_LAYOUT, kBadFile},
        {"a newer version is refused before its thumbnail is read", Build(newerWithGarbage), DOCMODE_DOCUMENT, kNewer},
        {"an unknown thumbnail kind", Build(strangeThumb), DOCMODE_DOCUMENT, kBadFile},
        {"empty", QByteArray(), DOCMODE_DOCUMENT, kBadFile},
    };
    // Cut anywhere, the file is refused.
    for (qsizetype cut : {qsizetype(10), qsizetype(64), qsizetype(70), good.size() / 2, good.size() - 129 - 4})
        cases.push_back({"cut short", good.left(cut), DOCMODE_DOCUMENT, kBadFile});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CVeskDoc doc;
        Populate(doc);
        CLbPage *page = doc.FrontPages[0].get();
        auto record = doc.Records.front();
        MessageRecorder rec;
        EXPECT_FALSE(Load(doc, c.bytes, c.mode));
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_TRUE(rec.lastText().startsWith(c.message)) << rec.lastText().toStdString();
        EXPECT_EQ(doc.FrontPages[0].get(), page);
        EXPECT_EQ(doc.FrontPages.size(), doc.BackPages.size());
        EXPECT_EQ(page->GetParts().size(), 1u);
        EXPECT_EQ(doc.Records.front(), record);
        EXPECT_EQ(doc.Sheet.productName, "before");
        EXPECT_EQ(doc.HeaderText, "before");
        EXPECT_EQ(doc.fileVersion, 0xF00u);
    }
}

TEST(VeskDocFile, EveryLabelOfBothSidesHasItsPage)
{
    // Exactly as many pages as the drawing takes (or more) load, and both
    // sides give each label a page.
    struct Case {
        const char *name;
        FORMDATA sheet;
        int32_t sameLayout;
        uint32_t pages;
        size_t frontLabels, backLabels;
    } cases[] = {
        {"a page per label", GridSheet({{2, 2}}), 0, 4, 4, 4},
        {"a page per block", GridSheet({{2, 2}, {1, 3}}), 1, 2, 7, 7},
        {"free labels", GridSheet({}, {}, 3), 0, 3, 3, 3},
        {"more labels on the back", GridSheet({{2, 1}}, {{3, 1}}), 0, 3, 2, 3},
        {"more pages than labels", GridSheet({{1, 1}}), 0, 2, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileSpec f;
        f.sheet = c.sheet;
        f.sameLayout = c.sameLayout;
        f.frontPages = f.backPages = c.pages;
        CVeskDoc doc;
        MessageRecorder rec;
        ASSERT_TRUE(Load(doc, Build(f), DOCMODE_DOCUMENT)) << rec.lastText().toStdString();
        EXPECT_EQ(doc.SheetLabels(1, doc.FrontPages).size(), c.frontLabels);
        EXPECT_EQ(doc.SheetLabels(0, doc.BackPages).size(), c.backLabels);
    }
}

TEST(VeskDocFile, PartListsHoldOnlyPartsEachOnce)
{
    // The page of a one-page document written by hand: its part list is what
    // each case puts there.
    auto fileWithPartList = [](const std::function<void(Archive &)> &partList) {
        return storeToBytes([&](Archive &ar) {
            char sig[64] = {};
            std::memcpy(sig, "Vesk for Windows", 16);
            ar.Write(sig, 64);
            ar << uint32_t(0xF00) << uint32_t(0) << uint32_t(0);
            FORMDATA sheet;
            sheet.Serialize(ar);
            ar << int32_t(1) << int32_t(1) << int32_t(1);
            ar << uint32_t(1);
            partList(ar);
            ar << uint32_t(0);
            ar << uint32_t(1);
            ar.WriteCount(0);
            ar << uint32_t(0);
            // An empty merge table and the print settings.
            ar << int32_t(0) << uint32_t(0);
            ar.WriteCount(0);
            ar << uint32_t(0) << int32_t(0) << uint32_t(0) << uint32_t(0);
            for (int i = 0; i < 4; ++i)
                ar << int32_t(0);
            ar << uint16_t(0) << uint16_t(0) << uint16_t(1);
            for (int i = 0; i < 5; ++i)
                ar << int32_t(0);
            ar << std::string() << int32_t(0) << int32_t(0) << std::string() << std::string();
            ar << uint32_t(0) << int32_t(120);
        });
    };
    struct Case {
        const char *name;
        std::function<void(Archive &)> list;
        const char *detail;
    };
    const Case cases[] = {
        {"an unknown class",
         [](Archive &ar) {
             ar.WriteCount(1);
             ar << uint16_t(0xFFFF) << uint16_t(10) << uint16_t(15);
             ar.Write("CLbMysteryParts", 15);
         },
         "CLbMysteryParts"},
        {"a class that is not a part",
         [](Archive &ar) {
             ar.WriteCount(1);
             CDIB picture;
             ar.WriteObject(&picture);
         },
         nullptr},
        {"one part twice",
         [](Archive &ar) {
             CLbRectParts part(CRectD{0, 0, 10, 10});
             ar.WriteCount(2);
             ar.WriteObject(&part);
             ar.WriteObject(&part);
         },
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CVeskDoc doc;
        Populate(doc);
        MessageRecorder rec;
        EXPECT_FALSE(Load(doc, fileWithPartList(c.list), DOCMODE_DOCUMENT));
        EXPECT_TRUE(rec.lastText().startsWith(kBadFile));
        if (c.detail) {
            EXPECT_TRUE(rec.lastText().contains(QLatin1String(c.detail))) << rec.lastText().toStdString();
        }
        EXPECT_EQ(doc.FrontPages[0]->GetParts().size(), 1u);
    }
    // The same file with one proper part loads.
    CVeskDoc doc;
    EXPECT_TRUE(Load(doc, fileWithPartList([](Archive &ar) {
                         CLbRectParts part(CRectD{0, 0, 10, 10});
                         ar.WriteCount(1);
                         ar.WriteObject(&part);
                     }),
                     DOCMODE_DOCUMENT));
    EXPECT_EQ(doc.FrontPages[0]->GetParts().size(), 1u);
}

TEST(VeskDocFile, AnImagePartWithoutAPictureReadsBackWithThePartsAfterIt)
{
    QTemporaryDir dir;
    CVeskDoc doc;
    CLbPage &page = *doc.FrontPages[0];
    page.AddPart(new CLbRectParts(CRectD{0, 0, 10, 10}));
    page.AddPart(new CLbImageParts(CRectD{20, 20, 80, 60}));
    page.AddPart(new CLbRectParts(CRectD{100, 100, 120, 130}));
    // On a named file the picture is stored compressed, on memory plain.
    const QString path = dir.filePath(QStringLiteral("a.VPF"));
    ASSERT_TRUE(doc.SaveFile(path, DOCMODE_DOCUMENT));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QByteArray &bytes : {file.readAll(), Save(doc, DOCMODE_DOCUMENT)}) {
        CVeskDoc back;
        MessageRecorder rec;
        ASSERT_TRUE(Load(back, bytes, DOCMODE_DOCUMENT)) << rec.lastText().toStdString();
        const auto &parts = back.FrontPages[0]->GetParts();
        ASSERT_EQ(parts.size(), 3u);
        auto *image = dynamic_cast<CLbImageParts *>(*std::next(parts.begin()));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->GetImageDib() == nullptr || image->GetImageDib()->IsEmpty());
        CPointD corners[4];
        parts.front()->GetBoundPolygon(corners, 0);
        CRectD box;
        GetBoundingRectD(4, corners, box);
        EXPECT_EQ(box.right, 120);
    }
}

TEST(VeskDocFile, SavingGoesThroughATemporaryAndOpeningClearsModified)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.VPF"));
    CVeskDoc doc;
    doc.HeaderText = "one";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.VPF")});

    // A save that cannot be written says so and keeps the old file.
    MessageRecorder rec;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(doc.SaveFile(dir.filePath(QStringLiteral("file/b.VPF")), DOCMODE_DOCUMENT));
    EXPECT_EQ(rec.shown.size(), 1u);

    CVeskDoc other;
    other.SetModifiedFlag();
    ASSERT_TRUE(other.OnOpenDocument(path));
    EXPECT_FALSE(other.IsModified());
    EXPECT_EQ(other.HeaderText, "one");
    EXPECT_FALSE(other.OnOpenDocument(dir.filePath(QStringLiteral("missing.VPF"))));
}

// With VESK_WRITE_SEEDS=<folder>, writes the seed inputs of the document
// reader's fuzz harness (a mode byte, then the file) into that folder.
TEST(VeskDocFile, WritesFuzzSeeds)
{
    const char *dir = std::getenv("VESK_WRITE_SEEDS");
    if (!dir)
        GTEST_SKIP() << "VESK_WRITE_SEEDS not set";
    auto write = [&](const char *name, int mode, const QByteArray &file) {
        QFile f(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1, char(mode)) + file);
    };
    CVeskDoc doc;
    doc.Sheet.layoutKind = 1;
    FORMDATA_FIXED grid;
    grid.labelWidth = 600;
    grid.labelHeight = 400;
    grid.columns = {100, 700};
    grid.rows = {100, 500};
    doc.Sheet.front.fixed = {grid};
    doc.Sheet.back = doc.Sheet.front;
    doc.SameLayout = 0;
    doc.BuildPages(false);
    doc.FrontPages[1]->AddPart(new CLbRectParts(CRectD{-100, -50, 100, 50}));
    auto *group = new CLbGroupParts;
    std::list<CLbParts *> children{new CLbRectParts(CRectD{0, 0, 10, 10})};
    group->AddParts(children);
    doc.BackPages[0]->AddPart(group);
    for (int i = 0; i < 3; ++i) {
        auto r = doc.NewDataRecord(true);
        r->SetCell(0, "r" + std::to_string(i));
        doc.Records.push_back(r);
    }
    doc.ImportSourceColumns = {1};
    doc.ImportTargetColumns = {2};
    write("document", DOCMODE_DOCUMENT, Save(doc, DOCMODE_DOCUMENT));
    write("layout", DOCMODE_LAYOUT, Save(doc, DOCMODE_LAYOUT));
    write("data", DOCMODE_DATA, Save(doc, DOCMODE_DATA));
    for (uint32_t version : {768u, 1024u, 1793u, 2049u}) {
        FileSpec f;
        f.version = version;
        write(("version-" + std::to_string(version)).c_str(), DOCMODE_DOCUMENT, Build(f));
    }
    FileSpec data;
    data.mode = DOCMODE_DATA;
    write("data-built", DOCMODE_DATA, Build(data));
    FileSpec fewerPages;
    fewerPages.sheet = GridSheet({{2, 1}}, {{3, 1}});
    fewerPages.sameLayout = 0;
    fewerPages.frontPages = fewerPages.backPages = 2;
    write("fewer-pages-than-labels", DOCMODE_DOCUMENT, Build(fewerPages));
}
