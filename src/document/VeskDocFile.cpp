// The document's file format in its three modes: the whole document (VPF),
// a layout file (VLF: no merge table) and a generic data file (VDF: the merge
// table alone).
//
// A file is read completely into a scratch copy of the document's data, and
// only then does the document take over what the mode carries: a damaged or
// refused file leaves the open document exactly as it was.
#include "document/DocFileHeader.h"
#include "document/DocServices.h"
#include "document/VeskDoc.h"
#include "foundation/FontList.h"
#include "image/DIB.h"
#include "parts/LbPage.h"
#include "platform/Codepage.h"
#include "platform/File.h"
#include "platform/FileErrors.h"
#include "platform/Messages.h"
#include "platform/Strings.h"
#include "platform/ui/Document.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <new>

namespace {

// "%1 は、開いた後でほかのプログラムによって変更されています。…上書きしますか？"
constexpr uint32_t kChangedOnDisk = 42871;
constexpr uint32_t kOldestVersion = 0x300; // 768
constexpr uint32_t kFirstNewVersion = 0x400; // 1024
constexpr uint32_t kAddressFlagVersion = 0x401; // 1025
constexpr uint32_t kBackSideVersion = 0x701; // 1793
constexpr uint32_t kRowHeightVersion = 0x801; // 2049
constexpr uint32_t kMappingVersion = 0xD01; // 3329
constexpr size_t kSignatureSize = 64;
constexpr size_t kReservedSize = 128;
// Pages per side a file may hold: one per label at most.
constexpr uint32_t kMaxPages = uint32_t(sheetlimits::kMaxLabels);
constexpr size_t kMaxTextBytes = 65535;

const char *Signature(int mode)
{
    return DocFileSignature(mode);
}

QString BadFileMessage()
{
    return QStringLiteral("Veskのファイルでないか、ファイルが壊れています。");
}

QString NewerVersionMessage()
{
    return QStringLiteral("Veskの新しいバージョンのファイルの可能性があります。\nVesk１４では読込みできません。");
}

[[noreturn]] void Refuse(const QString &message, bool tell = true)
{
    if (tell)
        messageBox(message, MB_OK | MB_ICONEXCLAMATION);
    throw DocumentUserException(message.toStdString());
}

// Checks that n items of at least minBytes each can still be in the data.
void CheckCount(Archive &ar, uint64_t n, uint64_t minBytes, const char *what)
{
    if (n * minBytes > uint64_t(std::max<qint64>(ar.remaining(), 0)))
        throw ArchiveException(ArchiveException::BadCount, std::string(what) + ": more entries than the file holds");
}

void WriteStringList(Archive &ar, const std::vector<std::string> &list)
{
    ar.WriteCount(uint32_t(list.size()));
    for (const std::string &s : list)
        ar << s;
}

// A string list of at most maxCount entries, padded with empty strings to
// padTo, so that every column has its entry.
void ReadStringList(Archive &ar, std::vector<std::string> &list, uint32_t maxCount, size_t padTo)
{
    uint32_t n = ar.ReadCount(maxCount);
    CheckCount(ar, n, 1, "string list");
    list.clear();
    list.reserve(std::max<size_t>(n, padTo));
    for (uint32_t i = 0; i < n; ++i) {
        std::string s;
        ar.ReadString(s, merge::kMaxCellBytes);
        list.push_back(std::move(s));
    }
    if (list.size() < padTo)
        list.resize(padTo);
}

void WritePages(Archive &ar, const std::vector<std::unique_ptr<CLbPage>> &pages)
{
    ar << uint32_t(pages.size());
    for (const auto &p : pages)
        p->Serialize(ar);
}

void ReadPages(Archive &ar, CVeskDocData &into, std::vector<std::unique_ptr<CLbPage>> &pages)
{
    uint32_t n = 0;
    ar >> n;
    // Every page takes at least the count of its parts and its background flag.
    if (n == 0 || n > kMaxPages)
        throw ArchiveException(ArchiveException::BadCount, "page count " + std::to_string(n));
    CheckCount(ar, n, 2, "pages");
    pages.clear();
    pages.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        pages.push_back(std::make_unique<CLbPage>(&into));
        pages.back()->Serialize(ar);
    }
}

// The pages the sheet drawing takes for the labels of a side: one per
// label, or one per block when the blocks share their layout.
size_t PagesNeeded(const FORMDATA &sheet, bool sameLayout, bool front)
{
    const FormDataSide &side = sheet.GetBlockList(front);
    if (sheet.layoutKind == 1) {
        if (sameLayout)
            return side.fixed.size();
        size_t labels = 0;
        for (const FORMDATA_FIXED &b : side.fixed)
            labels += b.columns.size() * b.rows.size();
        return labels;
    }
    if (sheet.layoutKind == 2)
        return side.free.size();
    return 1;
}

// Sets the archive's document for the time of a read or write.
struct DocumentScope {
    Archive &ar;
    ArchiveDocument *previous;
    DocumentScope(Archive &a, ArchiveDocument *doc) : ar(a), previous(a.m_pDocument) { ar.m_pDocument = doc; }
    ~DocumentScope() { ar.m_pDocument = previous; }
};

} // namespace

void CVeskDoc::SerializeFile(Archive &ar, int mode)
{
    SerializeFile(ar, mode, true);
}

void CVeskDoc::SerializeFile(Archive &ar, int mode, bool keep)
{
    if (mode < DOCMODE_DOCUMENT || mode > DOCMODE_DATA)
        throw ArchiveException(ArchiveException::Generic, "unknown document file mode");
    const bool design = mode != DOCMODE_DATA;
    const bool data = mode != DOCMODE_LAYOUT;

    if (ar.IsStoring()) {
        DocumentScope scope(ar, this);
        char sig[kSignatureSize] = {};
        std::memcpy(sig, Signature(mode), std::strlen(Signature(mode)));
        ar.Write(sig, sizeof sig);
        ar << uint32_t(kFileVersion);
        if (design) {
            std::unique_ptr<CDIB> thumb = DocServices::Get().RenderThumbnail(*this);
            if (thumb) {
                ar << uint32_t(2);
                SerializeDibCompressed(ar, *thumb);
            } else {
                ar << uint32_t(0);
            }
            if (const CFontList *fonts = DocServices::Get().InstalledFonts())
                const_cast<CFontList *>(fonts)->Serialize(ar);
            else
                ar << uint32_t(0);
            Sheet.Serialize(ar);
            ar << Portrait << SameLayout << BackSideEnabled;
            WritePages(ar, FrontPages);
            WritePages(ar, BackPages);
        }
        if (data) {
            ar << AddressData;
            ar << uint32_t(ColumnTypes.size());
            for (uint32_t t : ColumnTypes)
                ar << t;
            WriteStringList(ar, ColumnTitles);
            const auto &records = TableRecords();
            ar << uint32_t(records.size());
            for (const auto &r : records) {
                ar << r->check << r->rowHeight;
                WriteStringList(ar, r->Cells());
            }
            ar << DataWindowLayout;
            ar << uint32_t(ColumnWidths.size());
            for (uint32_t w : ColumnWidths)
                ar << w;
            const size_t pairs = std::min(ImportSourceColumns.size(), ImportTargetColumns.size());
            ar << uint32_t(pairs);
            for (size_t i = 0; i < pairs; ++i)
                ar << ImportSourceColumns[i] << ImportTargetColumns[i];
        }
        if (design) {
            ar << ContinuousNumbering << CountUnprintedLabels << ContinueOnCopies << ContinuousMerge;
            ar << MergeRecordChoice << MergeOrder << GroupSheetCount;
            ar << LabelSelection << PrintOffsetX << PrintOffsetY << HeaderPosition << HeaderMargin;
            ar << HeaderText;
            ar << FooterPosition << FooterMargin;
            ar << FooterText << HeaderFontFace;
            ar << HeaderColor << HeaderFontSize;
            const char reserved[kReservedSize] = {};
            ar.Write(reserved, sizeof reserved);
        }
        return;
    }

    // Loading: everything goes into a scratch copy first.
    CVeskDocData s;
    DocumentScope scope(ar, &s);
    char sig[kSignatureSize + 1] = {};
    ar.ReadExact(sig, kSignatureSize);
    uint32_t version = 0;
    ar >> version;
    if (std::strcmp(sig, Signature(mode)) != 0)
        Refuse(BadFileMessage(), keep);
    // The version decides how everything after it reads: refuse what this
    // program cannot read before touching any of it.
    if (version > kFileVersion)
        Refuse(NewerVersionMessage(), keep);
    if (version < kFirstNewVersion && version != kOldestVersion)
        Refuse(BadFileMessage(), keep);
    s.fileVersion = version;

    bool thumbnailRead = false;
    if (design && version >= kFirstNewVersion) {
        uint32_t kind = 0;
        ar >> kind;
        thumbnailRead = true;
        if (kind == 1 || kind == 2) {
            s.Thumbnail = std::make_unique<CDIB>();
            if (kind == 1)
                s.Thumbnail->Serialize(ar);
            else
                SerializeDibCompressed(ar, *s.Thumbnail);
        } else if (kind != 0) {
            // Its size is unknown, so nothing after it could be found.
            throw ArchiveException(ArchiveException::BadValue, "unknown thumbnail kind " + std::to_string(kind));
        }
    }

    CFontList fonts;
    bool mappingRead = false;
    if (design) {
        fonts.Serialize(ar);
        s.Sheet.Serialize(ar);
        ar >> s.Portrait >> s.SameLayout;
        s.BackSideEnabled = BackSideEnabled;
        if (version >= kBackSideVersion)
            ar >> s.BackSideEnabled;
        ReadPages(ar, s, s.FrontPages);
        if (version >= kBackSideVersion) {
            ReadPages(ar, s, s.BackPages);
            // Every label has a page on both sides; a file that says
            // otherwise is damaged.
            if (s.BackPages.size() != s.FrontPages.size())
                throw ArchiveException(ArchiveException::BadCount, "front and back page counts differ");
        } else {
            for (size_t i = 0; i < s.FrontPages.size(); ++i)
                s.BackPages.push_back(std::make_unique<CLbPage>(&s));
        }
        // A label without a page could be neither shown nor printed; the
        // back side may hold more labels than the front.
        if (PagesNeeded(s.Sheet, s.SameLayout != 0, true) > s.FrontPages.size() ||
            PagesNeeded(s.Sheet, s.SameLayout != 0, false) > s.BackPages.size())
            throw ArchiveException(ArchiveException::BadCount, "fewer pages than labels");
    }
    if (data) {
        if (version >= kAddressFlagVersion)
            ar >> s.AddressData;
        uint32_t k = 0;
        ar >> k;
        if (k > uint32_t(merge::kColumns))
            throw ArchiveException(ArchiveException::BadCount, "more than 64 column types");
        for (uint32_t i = 0; i < k; ++i)
            ar >> s.ColumnTypes[i];
        ReadStringList(ar, s.ColumnTitles, merge::kColumns, merge::kColumns);
        uint32_t r = 0;
        ar >> r;
        CheckCount(ar, r, version >= kRowHeightVersion ? 10 : 6, "records");
        s.Records.reserve(std::min<uint32_t>(r, merge::kMaxRecords));
        for (uint32_t i = 0; i < r; ++i) {
            // Past the record limit the record is read and dropped, so that
            // what follows stays in step.
            std::shared_ptr<MERGERECORD> rec =
                s.Records.size() < size_t(merge::kMaxRecords) ? std::make_shared<MERGERECORD>() : nullptr;
            MERGERECORD scratch;
            MERGERECORD &target = rec ? *rec : scratch;
            ar >> target.check;
            if (version >= kRowHeightVersion)
                ar >> target.rowHeight;
            std::vector<std::string> cells;
            ReadStringList(ar, cells, merge::kColumns, merge::kColumns);
            target.SetCells(cells);
            if (rec)
                s.Records.push_back(std::move(rec));
        }
        if (version >= kBackSideVersion) {
            ar >> s.DataWindowLayout;
            uint32_t w = 0;
            ar >> w;
            if (w > uint32_t(merge::kColumns))
                Refuse(BadFileMessage(), keep);
            for (uint32_t i = 0; i < w; ++i)
                ar >> s.ColumnWidths[i];
        }
        if (version >= kMappingVersion) {
            uint32_t p = 0;
            ar >> p;
            CheckCount(ar, p, 4, "import mapping");
            s.ImportSourceColumns.resize(p);
            s.ImportTargetColumns.resize(p);
            for (uint32_t i = 0; i < p; ++i)
                ar >> s.ImportSourceColumns[i] >> s.ImportTargetColumns[i];
            mappingRead = true;
        }
    }
    if (design) {
        ar >> s.ContinuousNumbering >> s.CountUnprintedLabels >> s.ContinueOnCopies >> s.ContinuousMerge;
        ar >> s.MergeRecordChoice >> s.MergeOrder >> s.GroupSheetCount;
        ar >> s.LabelSelection >> s.PrintOffsetX >> s.PrintOffsetY >> s.HeaderPosition >> s.HeaderMargin;
        ar.ReadString(s.HeaderText, kMaxTextBytes);
        ar >> s.FooterPosition >> s.FooterMargin;
        ar.ReadString(s.FooterText, kMaxTextBytes);
        ar.ReadString(s.HeaderFontFace, kMaxTextBytes);
        ar >> s.HeaderColor >> s.HeaderFontSize;
        // Nothing is kept in the reserved bytes, so a file written without
        // them reads as a whole one; but a file that ends inside them was
        // cut short on its way here, and what else it lost cannot be told.
        char reserved[kReservedSize];
        const size_t tail = ar.Read(reserved, sizeof reserved);
        if (tail != 0 && tail != sizeof reserved)
            throw ArchiveException(ArchiveException::EndOfFile, "the file ends inside its reserved bytes");
    }

    // The whole file was read: take over what the mode carries.
    if (!keep)
        return;
    if (design) {
        Sheet = s.Sheet;
        Portrait = s.Portrait;
        SameLayout = s.SameLayout;
        BackSideEnabled = s.BackSideEnabled;
        UpdateAllViews(nullptr, kHintPagesReplaced);
        FrontPages = std::move(s.FrontPages);
        BackPages = std::move(s.BackPages);
        for (auto *list : {&FrontPages, &BackPages})
            for (auto &p : *list)
                p->m_pDocument = this;
        if (thumbnailRead)
            Thumbnail = std::move(s.Thumbnail);
        if (FileFontList)
            FileFontList->Copy(fonts);
        ContinuousNumbering = s.ContinuousNumbering;
        CountUnprintedLabels = s.CountUnprintedLabels;
        ContinueOnCopies = s.ContinueOnCopies;
        ContinuousMerge = s.ContinuousMerge;
        MergeRecordChoice = s.MergeRecordChoice;
        MergeOrder = s.MergeOrder;
        GroupSheetCount = s.GroupSheetCount;
        PrintOffsetX = s.PrintOffsetX;
        PrintOffsetY = s.PrintOffsetY;
        HeaderPosition = s.HeaderPosition;
        HeaderMargin = s.HeaderMargin;
        HeaderText = std::move(s.HeaderText);
        FooterPosition = s.FooterPosition;
        FooterMargin = s.FooterMargin;
        FooterText = std::move(s.FooterText);
        HeaderFontFace = std::move(s.HeaderFontFace);
        HeaderColor = s.HeaderColor;
        HeaderFontSize = s.HeaderFontSize;
        // A new sheet: every label is marked for printing, no selection.
        LabelSelection = 0;
        PrintMarks.assign(size_t(LabelCount()), 1);
        StartLabelByClick = 0;
        StartLabel = -1;
    }
    if (data) {
        AddressData = s.AddressData;
        ColumnTypes = s.ColumnTypes;
        ColumnTitles = std::move(s.ColumnTitles);
        Records = std::move(s.Records);
        AllRecords.clear();
        Extracting &= ~uint16_t(1);
        DataWindowLayout = s.DataWindowLayout;
        ColumnWidths = s.ColumnWidths;
        if (mappingRead) {
            ImportSourceColumns = std::move(s.ImportSourceColumns);
            ImportTargetColumns = std::move(s.ImportTargetColumns);
        }
    }
    fileVersion = kFileVersion;
}

bool CVeskDoc::LoadFile(QIODevice &device, int mode, const QString &name)
{
    QString detail;
    try {
        Archive ar(&device, Archive::Load);
        ar.setFileName(name);
        SerializeFile(ar, mode);
        return true;
    } catch (const DocumentUserException &) {
        return false; // the user was told
    } catch (const ArchiveException &e) {
        const std::string what = e.what();
        const size_t at = what.find("unknown class \"");
        if (e.cause() == ArchiveException::BadClass && at != std::string::npos) {
            const size_t start = at + 15;
            const size_t end = what.find('"', start);
            const QString cls = codepage::toUnicode(what.substr(start, end == std::string::npos ? end : end - start));
            detail = QStringLiteral("このバージョンでは読み込めない種類のオブジェクト（%1）が含まれています。").arg(cls);
        }
    } catch (const FileException &) {
        detail = QStringLiteral("ファイルを読み込めませんでした。");
    } catch (const std::bad_alloc &) {
        detail = QStringLiteral("メモリが不足しています。");
    }
    messageBox(detail.isEmpty() ? BadFileMessage() : BadFileMessage() + QLatin1Char('\n') + detail,
               MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool CVeskDoc::LoadFile(const QString &path, int mode)
{
    QFile file(path);
    if (!OpenForReading(file)) {
        messageBox(QStringLiteral("%1 を開けません。\n%2").arg(path, fileerrors::describe(file)), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return LoadFile(file, mode, path);
}

bool CVeskDoc::ReadsBack(const QByteArray &bytes, int mode)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    try {
        Archive ar(&buffer, Archive::Load);
        SerializeFile(ar, mode, false);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool CVeskDoc::SaveFile(const QString &path, int mode)
{
    // The file is made in memory and read back as an open would read it
    // before any of it is written: a value the reader refuses (from the
    // settings, a dialog or an older file) would leave a file this program
    // cannot open, every part in it out of reach. The old file is kept.
    QByteArray bytes;
    QString error;
    try {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Archive ar(&buffer, Archive::Store);
        ar.setFileName(path);
        SerializeFile(ar, mode);
        ar.Flush();
    } catch (const FileException &e) {
        error = fileerrors::describeCause(e.m_cause);
    } catch (const std::bad_alloc &) {
        error = QStringLiteral("メモリが不足しています。");
    } catch (const std::exception &) {
        error = fileerrors::describeCause(FileException::genericException);
    }
    if (error.isEmpty() && !ReadsBack(bytes, mode))
        error = QStringLiteral("このプログラムで読み込めない値を持つ部品や設定があるため、保存しませんでした。");
    const bool ok = error.isEmpty() && ui::Document::WriteBytesSafely(path, bytes, &error);
    if (!ok)
        messageBox(QStringLiteral("%1 を保存できませんでした。\n%2").arg(path, error), MB_OK | MB_ICONEXCLAMATION);
    return ok;
}

bool CVeskDoc::OnSaveDocument(const QString &path)
{
    // Saving over this document's own file after another program (or
    // another copy of this one) wrote it would lose that change unseen.
    const bool ownFile =
        !GetPathName().isEmpty() && CanonicalPath(path) == CanonicalPath(GetPathName());
    if (ownFile && m_fileStamp.Known()) {
        const FileStamp now = StampOfFile(path);
        if (now.Known() && !(now == m_fileStamp) &&
            messageBox(strings::text(kChangedOnDisk).arg(QFileInfo(path).fileName()),
                       MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
            return false;
    }
    if (!SaveFile(path, DOCMODE_DOCUMENT))
        return false;
    SetModifiedFlag(false);
    if (ownFile)
        m_fileStamp = StampOfFile(path);
    return true;
}
