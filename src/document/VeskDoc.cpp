// The document object: construction, pages for the sheet, labels and their
// pages, the merge table's records and the page editing helpers. The file
// format is in VeskDocFile.cpp.
#include "document/VeskDoc.h"

#include "document/DocServices.h"
#include "document/PaperScaling.h"
#include "parts/LbEventDefine.h"
#include "image/DIB.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "textparts/LbTextParts.h"
#include "platform/Profile.h"

#include <QLockFile>
#include <QTimer>

#include <algorithm>
#include <cstring>

// Keeps a label document's pages in step with its sheet: the block lists decide how many labels
// there are, BuildPages makes front and back pages to match, and the lookups translate between
// label number, page, grid cell and point. Sheet, SameLayout and ActiveSide are shared by nearly
// all of these, so after a change to the sheet or to SameLayout the pages must be rebuilt before a
// lookup is used. Merge records live beside the pages and reach the parts through small host
// objects that answer field values for one record. The remaining helpers copy, scale and refit the
// contents of pages and hand default attributes to new texts.
std::function<void(CLbParts &, const CRectD &)> CVeskDoc::s_setBackgroundRect;

CVeskDocData::CVeskDocData()
{
    fileVersion = CVeskDoc::kFileVersion;
    ColumnWidths.fill(merge::kDefaultColumnWidth);
    HeaderFontFace = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"; // ＭＳ ゴシック
}

CVeskDocData::~CVeskDocData() = default;

// The pages are built before the document is announced as the current one, so whoever asks the
// services for it finds a document that already has a page.
CVeskDoc::CVeskDoc()
{
    BuildPages(false);
    ClearData();
    LoadDefaultAttributes();
    RegisterFileCommands();
    RegisterDataFileCommands();
    RegisterOleCommands();
    DocServices::Get().SetCurrentDocument(this);
}

CVeskDoc::~CVeskDoc()
{
    FreePages();
    ClearData();
    ImportSourceColumns.clear();
    ImportTargetColumns.clear();
    Thumbnail.reset();
    DocServices::Get().DocumentDestroyed(this);
}

bool CVeskDoc::OnNewDocument()
{
    if (!ui::Document::OnNewDocument())
        return false;
    int portrait = 1, sameLayout = 1;
    // Without a pending sheet the document keeps the sheet it has. With one, Portrait and
    // SameLayout must be stored before BuildPages, which reads the first to turn the sheet and the
    // second to count pages.
    if (const FORMDATA *pending = DocServices::Get().PendingSheet(portrait, sameLayout)) {
        Sheet.CopyFrom(*pending);
        Sheet.ConvertToTenthMm();
        Portrait = portrait;
        SameLayout = sameLayout;
        BuildPages(true);
        ClearData();
        // The printer is matched last because BuildPages may have turned the sheet.
        DocServices::Get().SyncPrinterWithDocPaper(*this);
    }
    SetModifiedFlag(false);
    return true;
}

void CVeskDoc::DeleteContents()
{
    BuildPages(false);
    ClearData();
}

// Counts positions on the front side only. Two fixed blocks of 2 by 5 and 1 by 3 give 13 labels; a
// free layout has one label per entry, and any other kind is a single label.
int CVeskDoc::LabelCount() const
{
    int labels = 0;
    if (Sheet.layoutKind == 1) {
        for (const FORMDATA_FIXED &b : Sheet.front.fixed)
            labels += int(b.columns.size() * b.rows.size());
    } else if (Sheet.layoutKind == 2) {
        labels = int(Sheet.front.free.size());
    } else {
        labels = 1;
    }
    return labels;
}

// Pages and labels are counted apart. One fixed block of 3 columns and 4 rows has 12 labels: with
// SameLayout they share 1 page, otherwise there are 12 pages, and PrintMarks has 12 entries either
// way. All old pages and their parts are dropped.
void CVeskDoc::BuildPages(bool turn)
{
    int pages = 0;
    int labels = LabelCount();
    if (Sheet.layoutKind == 1)
        pages = SameLayout ? int(Sheet.front.fixed.size()) : labels;
    else if (Sheet.layoutKind == 2)
        pages = labels;
    // A sheet without labels (or of an unknown kind) is one label: the
    // document always has a page to show and edit.
    if (Sheet.layoutKind < 1 || Sheet.layoutKind > 2 || labels == 0 || pages == 0) {
        // The kind is written back into the sheet, so that LabelCount, GetLabelPage and
        // GetLabelSize also treat it as a single label afterwards.
        Sheet.layoutKind = 0;
        pages = labels = 1;
    }
    // Each call with turn set and Portrait 0 rotates the stored sheet once more, so a rebuild for
    // a sheet that is already turned must pass false.
    if (turn && Portrait == 0)
        Sheet.Rotate90(Profile::app().GetProfileInt("Config", "LabelReverse", 0) != 0);
    // The views are told while the old pages still exist; once FreePages has run, a page pointer
    // kept by a view would dangle.
    UpdateAllViews(nullptr, kHintPagesReplaced);
    FreePages();
    for (int i = 0; i < pages; ++i) {
        FrontPages.push_back(std::make_unique<CLbPage>(this));
        BackPages.push_back(std::make_unique<CLbPage>(this));
    }
    // One mark per label, not per page, and every label starts out marked for printing.
    PrintMarks.assign(size_t(labels), 1);
}

void CVeskDoc::FreePages()
{
    FrontPages.clear();
    BackPages.clear();
}

// The extraction bit goes together with AllRecords: left set, EndExtraction would later replace
// Records with an empty list.
void CVeskDoc::ClearData()
{
    Records.clear();
    AllRecords.clear();
    Extracting &= ~uint16_t(1);
    ColumnTitles.assign(merge::kColumns, std::string());
    ColumnTypes.fill(0);
}

CPointD CVeskDoc::GetSheetSize() const
{
    return {Sheet.width, Sheet.height};
}

// The origin is the centre of the sheet and y grows downwards: 2100 by 2970 gives -1050, -1485,
// 1050, 1485. Label positions in the block lists count from the top left corner instead and must
// be shifted by half the sheet.
CRectD CVeskDoc::GetSheetExtents() const
{
    return {-Sheet.width / 2, -Sheet.height / 2, Sheet.width / 2, Sheet.height / 2};
}

// Returns the index within the side that holds the page, and -1 for a page of neither list; front
// is written only when the page is found.
int CVeskDoc::PageIndex(const CLbPage *page, bool &front) const
{
    for (int side = 0; side < 2; ++side) {
        const auto &list = side == 0 ? FrontPages : BackPages;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == page) {
                front = side == 0;
                return int(i);
            }
    }
    return -1;
}

// With SameLayout the page index is the block index. Otherwise it is a label number, and the
// running sum finds its block: with blocks of 6 and 4 labels, page 6 fails 6 > 6 and passes 10 >
// 6, so it belongs to the second.
const FORMDATA_FIXED *CVeskDoc::GetFixedBlockOfLabel(const CLbPage *page) const
{
    bool front = true;
    int i = PageIndex(page, front);
    if (i < 0)
        return nullptr;
    const auto &blocks = Sheet.GetBlockList(front).fixed;
    if (SameLayout)
        return size_t(i) < blocks.size() ? &blocks[size_t(i)] : nullptr;
    size_t sum = 0;
    for (const FORMDATA_FIXED &b : blocks) {
        sum += b.columns.size() * b.rows.size();
        if (sum > size_t(i))
            return &b;
    }
    return nullptr;
}

const FORMDATA_FREE *CVeskDoc::GetFreeBlockOfLabel(const CLbPage *page) const
{
    bool front = true;
    int i = PageIndex(page, front);
    if (i < 0)
        return nullptr;
    const auto &labels = Sheet.GetBlockList(front).free;
    return size_t(i) < labels.size() ? &labels[size_t(i)] : nullptr;
}

// Falls back to the sheet size for a null page and for a page that no block or free label accounts
// for, so callers always get a size.
CPointD CVeskDoc::GetLabelSize(const CLbPage *page) const
{
    if (Sheet.layoutKind == 0 || !page)
        return GetSheetSize();
    if (Sheet.layoutKind == 1) {
        if (const FORMDATA_FIXED *b = GetFixedBlockOfLabel(page))
            return {b->labelWidth, b->labelHeight};
    } else if (Sheet.layoutKind == 2) {
        if (const FORMDATA_FREE *f = GetFreeBlockOfLabel(page))
            return {f->labelWidth, f->labelHeight};
    }
    return GetSheetSize();
}

// Looks only at the side being edited. Null means a number out of range or a side with no page for
// it.
CLbPage *CVeskDoc::GetLabelPage(int label)
{
    auto &pages = ActivePages();
    if (label < 0 || label >= LabelCount())
        return nullptr;
    if (Sheet.layoutKind == 1 && SameLayout) {
        int first = 0;
        const auto &blocks = Sheet.GetBlockList(ActiveSide != 0).fixed;
        for (size_t b = 0; b < blocks.size(); ++b) {
            // Here first is already the number after this block's last label. With blocks of 6 and
            // 4 labels, label 6 is not below 6 but is below 10, so it gets the second page.
            first += int(blocks[b].columns.size() * blocks[b].rows.size());
            if (label < first)
                return b < pages.size() ? pages[b].get() : nullptr;
        }
        return nullptr;
    }
    if (Sheet.layoutKind == 0)
        return pages.empty() ? nullptr : pages.front().get();
    return size_t(label) < pages.size() ? pages[size_t(label)].get() : nullptr;
}

// The point is relative to the sheet centre. A null point, or a sheet that is a single label,
// yields the first page. On a miss the result is null while the label number stays 0, so callers
// must test the page and not the number.
CLbPage *CVeskDoc::FindLabelAtPoint(const CPointD *point, int *label)
{
    auto &pages = ActivePages();
    CLbPage *first = pages.empty() ? nullptr : pages.front().get();
    if (label)
        *label = 0;
    if (!point || (Sheet.layoutKind != 1 && Sheet.layoutKind != 2))
        return first;
    const FormDataSide &side = Sheet.GetBlockList(ActiveSide != 0);
    const double halfW = Sheet.width / 2, halfH = Sheet.height / 2;
    int n = 0;
    if (Sheet.layoutKind == 1) {
        for (const FORMDATA_FIXED &b : side.fixed)
            for (double rowY : b.rows)
                for (double colX : b.columns) {
                    // Shifts the corner-based position to the centre origin: a column at 100 on a
                    // sheet 2100 wide starts at -950.
                    const double left = colX - halfW, top = rowY - halfH;
                    // Left and top edges belong to the label, right and bottom edges do not, so a
                    // point on the border of two touching labels hits just one of them.
                    if (point->x >= left && point->x < left + b.labelWidth && point->y >= top &&
                        point->y < top + b.labelHeight) {
                        if (label)
                            *label = n;
                        return GetLabelPage(n);
                    }
                    // Numbers run along a row and then down, block after block; LabelCell divides
                    // by the column count on the same assumption, so the two must change together.
                    ++n;
                }
        return nullptr;
    }
    for (const FORMDATA_FREE &f : side.free) {
        const double left = f.x - halfW, top = f.y - halfH;
        if (point->x >= left && point->x < left + f.labelWidth && point->y >= top && point->y < top + f.labelHeight) {
            if (label)
                *label = n;
            return GetLabelPage(n);
        }
        ++n;
    }
    return nullptr;
}

CPointD CVeskDoc::GetFirstLabelSize(bool front) const
{
    if (Sheet.layoutKind == 1 || Sheet.layoutKind == 2) {
        CRectD r;
        if (Sheet.GetLabelRect(r, front, 0))
            return {r.right - r.left, r.bottom - r.top};
    }
    return GetSheetSize();
}

// -1 says that no selection is in force, which differs from 0, a selection with nothing marked.
int CVeskDoc::CountLabelsToPrint() const
{
    if (!LabelSelection)
        return -1;
    return int(std::count_if(PrintMarks.begin(), PrintMarks.end(), [](uint32_t m) { return m != 0; }));
}

bool CVeskDoc::HasUnprintedBackground() const
{
    for (const auto &p : FrontPages)
        if (CLbParts *bg = p->GetBackground(); bg && bg->IsNotPrinted())
            return true;
    return false;
}

namespace {
// Whether a label holds a part of a design.
bool HoldsDesignParts(const CLbPage &page)
{
    const auto &parts = page.GetParts();
    // A text without characters does not count, so a label holding nothing else is treated as
    // empty.
    return std::any_of(parts.begin(), parts.end(), [](CLbParts *part) { return !part->IsTextWithoutCharacters(); });
}
} // namespace

// Backgrounds are not looked at here; HoldsDesign counts them as well.
bool CVeskDoc::HasAnyParts() const
{
    for (const auto *list : {&FrontPages, &BackPages})
        for (const auto &p : *list)
            if (HoldsDesignParts(*p))
                return true;
    return false;
}

bool CVeskDoc::HoldsDesign(const CLbPage &page)
{
    return page.GetBackground() || HoldsDesignParts(page);
}

// Returns null once the document has the maximum number of records. The new record is not added to
// Records; that is left to the caller. Without fill its cells are not sized to the columns, so
// readers have to check CellCount.
std::shared_ptr<MERGERECORD> CVeskDoc::NewDataRecord(bool fill) const
{
    if (Records.size() >= size_t(merge::kMaxRecords))
        return nullptr;
    auto r = std::make_shared<MERGERECORD>();
    if (fill)
        r->ResizeCells(merge::kColumns);
    return r;
}

void CVeskDoc::LoadDefaultAttributes()
{
    DocServices::Get().GetDefaultAttributes(DefaultAttributes);
}

// The full record list takes the place of the extracted one, whose list is discarded. Does nothing
// when no extraction is active, which keeps Records from being overwritten by an empty AllRecords.
void CVeskDoc::EndExtraction()
{
    if (!IsExtracting())
        return;
    Records = std::move(AllRecords);
    // A moved-from vector has no promised contents, so it is emptied explicitly.
    AllRecords.clear();
    Extracting &= ~uint16_t(1);
    UpdateAllViews(nullptr);
    SetTitle(GetTitle());
}

// Replaces the contents of target with clones. The source must be another page, since target is
// emptied before anything is read. With moved set, each clone also takes over the identity of its
// original.
void CVeskDoc::CopyLabelPage(CLbPage *target, const CLbPage *source, bool moved)
{
    if (!target || !source || target == source)
        return;
    target->RemoveAll();
    if (CLbParts *bg = source->GetBackground())
        target->SetBackground(bg->Clone());
    // The list runs front to back and AddPart puts a part in front: add from
    // the back so the copy keeps the order. A text without a character (its
    // typing ended so and it waits for its command to return) is not carried
    // to another label.
    const auto &parts = source->GetParts();
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (CLbParts *copy = (*it)->IsTextWithoutCharacters() ? nullptr : (*it)->Clone()) {
            if (moved)
                copy->TakeIdentityOf(**it);
            // A part the page refuses still belongs to this function and has to be deleted here.
            if (!target->AddPart(copy))
                delete copy;
        }
    SetModifiedFlag();
}

// Splits a label number into block, column and row, both counted from 0 inside the block. In a
// first block of 3 columns, label 7 gives row 7 / 3 = 2 and column 7 % 3 = 1. When it returns
// false the outputs are untouched.
bool CVeskDoc::LabelCell(int label, const FORMDATA_FIXED *&block, int &column, int &row) const
{
    int n = 0;
    for (const FORMDATA_FIXED &b : Sheet.GetBlockList(ActiveSide != 0).fixed) {
        const int count = int(b.columns.size() * b.rows.size());
        if (label < n + count) {
            block = &b;
            const int inner = label - n;
            row = b.columns.empty() ? 0 : inner / int(b.columns.size());
            column = b.columns.empty() ? 0 : inner % int(b.columns.size());
            return true;
        }
        n += count;
    }
    return false;
}

// Chooses labels of the active side, never the source itself: mode 0 takes all, 1 the given row, 2
// the given column, 3 those of the source's shape and size, 4 those marked 1. Other modes choose
// none. The row and column come from the caller and are not derived from the source.
std::vector<CLbPage *> CVeskDoc::LabelCopyTargets(const CLbPage *source, int mode, int column, int row,
                                                  const std::vector<int> *marks)
{
    std::vector<CLbPage *> targets;
    const int kind = Sheet.layoutKind;
    if (!source || (kind != 1 && kind != 2))
        return targets;
    // Shared pages: every label of a block already shows the same page.
    if (kind == 1 && SameLayout)
        return targets;
    // Free labels have no grid, so rows and columns mean nothing for them.
    if (kind == 2 && (mode == 1 || mode == 2))
        return targets;
    auto &pages = ActivePages();
    const int labels = LabelCount();
    int sourceLabel = -1;
    // Past the shared-page case each label has its own page, so the page index serves as the label
    // number. A source on the other side is not found and gives no targets.
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].get() == source)
            sourceLabel = int(i);
    if (sourceLabel < 0)
        return targets;

    auto shapeOf = [&](int label, int &shape, double &w, double &h) {
        if (kind == 1) {
            const FORMDATA_FIXED *b = nullptr;
            int c, r;
            if (!LabelCell(label, b, c, r))
                return false;
            shape = b->shape, w = b->labelWidth, h = b->labelHeight;
            return true;
        }
        const auto &free = Sheet.GetBlockList(ActiveSide != 0).free;
        if (size_t(label) >= free.size())
            return false;
        shape = free[size_t(label)].shape, w = free[size_t(label)].labelWidth, h = free[size_t(label)].labelHeight;
        return true;
    };
    int srcShape = 0;
    double srcW = 0, srcH = 0;
    shapeOf(sourceLabel, srcShape, srcW, srcH);

    for (int n = 0; n < labels && size_t(n) < pages.size(); ++n) {
        if (n == sourceLabel)
            continue;
        bool take = false;
        switch (mode) {
        case 0:
            take = true;
            break;
        case 1:
        case 2: {
            const FORMDATA_FIXED *b = nullptr;
            int c = 0, r = 0;
            // Rows and columns are counted within each block, so row 0 selects the first row of
            // every block on the sheet.
            take = LabelCell(n, b, c, r) && (mode == 1 ? r == row : c == column);
            break;
        }
        case 3: {
            int shape = 0;
            double w = 0, h = 0;
            // Sizes are compared exactly; a label differing by any fraction is left out.
            take = shapeOf(n, shape, w, h) && shape == srcShape && w == srcW && h == srcH;
            break;
        }
        case 4:
            // A missing or too short mark list counts as unmarked.
            take = marks && size_t(n) < marks->size() && (*marks)[size_t(n)] == 1;
            break;
        default:
            break;
        }
        if (take)
            targets.push_back(pages[size_t(n)].get());
    }
    return targets;
}

// Returns the number of labels chosen, 0 when the mode does not suit the layout.
int CVeskDoc::CopyLabelToLabels(CLbPage *source, int mode, int column, int row, const std::vector<int> *marks)
{
    const std::vector<CLbPage *> targets = LabelCopyTargets(source, mode, column, row, marks);
    for (CLbPage *target : targets)
        CopyLabelPage(target, source);
    return int(targets.size());
}

// A negative side means the one being edited, 0 the back, anything else the front. Without the
// installed function nothing is changed.
void CVeskDoc::FitBackgroundsToLabels(int side)
{
    const bool front = side < 0 ? ActiveSide != 0 : side != 0;
    if (!s_setBackgroundRect)
        return;
    for (const auto &p : front ? FrontPages : BackPages)
        if (CLbParts *bg = p->GetBackground()) {
            const CPointD size = GetLabelSize(p.get());
            // Parts are placed around the label's centre: a label of 600 by 400 gets -300, -200,
            // 300, 200.
            s_setBackgroundRect(*bg, CRectD{-size.x / 2, -size.y / 2, size.x / 2, size.y / 2});
        }
}

namespace {

// A host that answers the merge values of one record of the document, as
// the design view's host does for the label that shows the record.
class RecordHost : public CLbEventDefine
{
public:
    RecordHost(const CVeskDoc &doc, size_t record) : m_doc(doc), m_record(record) {}
    const std::string *GetFieldValue(const void *field, int &type, int &extra) override
    {
        if (!field)
            return nullptr;
        // The field is read as an array of 32-bit integers whose second element is the merge
        // column, so it must point to at least two of them.
        const int column = static_cast<const int32_t *>(field)[1];
        if (column < 0 || column >= merge::kColumns)
            return nullptr;
        // Type and extra are set before the record is checked, so a caller gets them even when
        // null is returned for a missing record or cell.
        type = int(m_doc.ColumnTypes[size_t(column)]);
        extra = m_doc.AddressData;
        if (m_record >= m_doc.Records.size() || !m_doc.Records[m_record])
            return nullptr;
        const MERGERECORD &rec = *m_doc.Records[m_record];
        if (size_t(column) >= rec.CellCount())
            return nullptr;
        // The value is kept in the host, so the returned pointer holds only until the next call on
        // this host or its destruction.
        m_value = rec.Cell(size_t(column));
        return &m_value;
    }

private:
    const CVeskDoc &m_doc;
    size_t m_record;
    std::string m_value;
};

} // namespace

// Hands out one host per record, made at first request and owned here. The count is fixed at
// construction, so records added later get no host, and the document must outlive this object.
class CVeskDoc::RecordHosts : public MergeRecordHosts
{
public:
    explicit RecordHosts(const CVeskDoc &doc) : m_doc(doc), m_hosts(doc.Records.size()) {}
    int Count() const override { return int(m_hosts.size()); }
    CLbEventDefine *Host(int record) override
    {
        if (record < 0 || size_t(record) >= m_hosts.size())
            return nullptr;
        auto &h = m_hosts[size_t(record)];
        if (!h)
            h = std::make_unique<RecordHost>(m_doc, size_t(record));
        return h.get();
    }

private:
    const CVeskDoc &m_doc;
    std::vector<std::unique_ptr<RecordHost>> m_hosts;
};

std::unique_ptr<MergeRecordHosts> CVeskDoc::MakeRecordHosts() const
{
    return std::make_unique<RecordHosts>(*this);
}

// Scales the parts of a page to its label's present shape and size and returns the codes that had
// trouble. The sheet must therefore already have its new measures; the earlier outline, if wanted,
// is passed in by the caller.
std::vector<CodeTrouble> CVeskDoc::ScalePageParts(CLbPage *page, double sx, double sy, const LabelOutline *before,
                                                  MergeRecordHosts *records)
{
    if (!page)
        return {};
    const LabelOutline label = LabelOutline::Of(GetLabelShape(page), GetLabelSize(page));
    // Declared outside the branch so that hosts made here live until the fitting is done.
    std::unique_ptr<MergeRecordHosts> own;
    if (!records) {
        own = MakeRecordHosts();
        records = own.get();
    }
    // Works on a copy of the list, so the lock words stay matched to their parts by index even if
    // the page's own list is reordered.
    const std::vector<CLbParts *> parts(page->GetParts().begin(), page->GetParts().end());
    std::vector<int> locks;
    for (CLbParts *part : parts) {
        // The whole lock word is saved, not just whether the part is locked, so that exactly the
        // same value can be put back after the fitting.
        locks.push_back(part->GetLockWord());
        part->SetLocked(0);
    }
    std::vector<CodeTrouble> troubles = FitPartsKeepingCodesReadable(parts, sx, sy, label, before, records);
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i]->SetLocked(locks[i]);
    SetModifiedFlag();
    return troubles;
}

// Starts from the general default layout, so settings that have no document default keep their
// usual values.
TEXTLAYOUT DocDefaultAttributes::TextLayout() const
{
    TEXTLAYOUT layout = DefaultTextLayout();
    layout.SetDirection(textDirection);
    layout.SetAlign(textAlign);
    layout.SetAlignBase(textAlignBase);
    layout.SetColumnSpacing(textColumnSpacing);
    layout.SetLineSpacing(textLineSpacing);
    layout.SetAutoFit(textFontSizeType);
    layout.SetStackOrder(textStacking);
    return layout;
}

// Gives a text the document's defaults for style, layout, gradations, back fill and margins,
// overwriting what it had.
void DocDefaultAttributes::StartNewText(CLbTextParts &text) const
{
    text.m_insertStyle = textStyle;
    text.m_layout = TextLayout();
    // The length is taken from the text's own array, so the default's array must be at least as
    // large.
    std::memcpy(text.m_fillGrad.data(), textGradation.data(), text.m_fillGrad.size());
    std::memcpy(text.m_shadowGrad.data(), textShadowGradation.data(), text.m_shadowGrad.size());
    text.m_frameFig.Look().fill = textBackFill;
    text.m_dMarginX = text.m_dMarginY = textBoxMargin;
}
