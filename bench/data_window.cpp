// The data window at the table's limit: 32,767 records of 64 columns.
//
//   bench_data_window [--records N] [--frames N]
//
// - Painting and scrolling with page-break lines on: the mean time of a
//   frame (one row scrolled and the window drawn), against a bare QPainter
//   drawing of the same visible cells (grid lines and texts) on an image of
//   the same size, with the ratio.
// - An undo snapshot of the full table as an edit takes it (one cell changed
//   since the snapshot before), against the former snapshot that wrote the
//   whole table in the archive form and kept the bytes where it differed
//   from the one before, with the ratio; the first snapshot's time, and the
//   history's size at the undo depth of 4.
// - The memory of 32,767 records of five short address fields, as the table
//   keeps them, against the same texts in 64 strings a record (the former
//   record), each measured as the growth of the resident set.
#include "data/DataView.h"
#include "document/VeskDoc.h"
#include "platform/Allocator.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include "AddressLabels.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

long ResidentKiB()
{
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4;
}

void FillFullTable(CVeskDoc &doc, int records)
{
    for (int r = 0; r < records; ++r) {
        auto rec = doc.NewDataRecord(true);
        for (int c = 0; c < merge::kColumns; ++c)
            rec->SetCell(size_t(c), "r" + std::to_string(r) + "c" + std::to_string(c));
        doc.Records.push_back(rec);
    }
}

// The former snapshot of an edit: the whole table in the archive form (types,
// titles, state, each record's check, height and cells), then compared with
// the snapshot before it to keep only the bytes where it differs.
struct FormerSnapshots {
    std::string newest;
    size_t kept = 0;
    template <typename T> static void Value(std::string &out, T v)
    {
        for (size_t i = 0; i < sizeof(T); ++i)
            out += char((uint64_t(v) >> (8 * i)) & 0xFF);
    }
    static void Count(std::string &out, uint32_t n)
    {
        if (n < 0xFFFFu) {
            Value(out, uint16_t(n));
        } else {
            Value(out, uint16_t(0xFFFF));
            Value(out, n);
        }
    }
    static void String(std::string &out, std::string_view s)
    {
        if (s.size() < 0xFF) {
            Value(out, uint8_t(s.size()));
        } else {
            Value(out, uint8_t(0xFF));
            Value(out, uint16_t(s.size()));
        }
        out.append(s);
    }
    void Push(const CVeskDocData &doc)
    {
        std::string out;
        size_t size = 1024;
        for (const auto &r : doc.Records)
            size += 16 + r->CellCount() + r->HeapBytes();
        out.reserve(size);
        Value(out, uint32_t(doc.ColumnTypes.size()));
        for (uint32_t t : doc.ColumnTypes)
            Value(out, t);
        Count(out, uint32_t(doc.ColumnTitles.size()));
        for (const std::string &title : doc.ColumnTitles)
            String(out, title);
        Value(out, doc.Extracting);
        Value(out, uint32_t(doc.Records.size()));
        for (const auto &r : doc.Records) {
            Value(out, uint32_t(r->check));
            Value(out, uint32_t(r->rowHeight));
            Count(out, uint32_t(r->CellCount()));
            for (size_t c = 0; c < r->CellCount(); ++c)
                String(out, r->Cell(c));
        }
        out.shrink_to_fit();
        const size_t most = std::min(newest.size(), out.size());
        size_t p = 0, q = 0;
        while (p < most && newest[p] == out[p])
            ++p;
        while (q < most - p && newest[newest.size() - 1 - q] == out[out.size() - 1 - q])
            ++q;
        kept += newest.size() - p - q;
        newest = std::move(out);
    }
};

std::vector<std::string> AddressFields(int i)
{
    const bench::AddressTexts t = bench::AddressLabel(i);
    auto sjis = [](const std::string &s) { return codepage::fromUtf8(s).value_or(std::string()); };
    return {sjis(t.name), sjis(t.postcode), sjis(t.address), sjis(t.company), "03-1234-" + std::to_string(1000 + i % 9000)};
}

// The same visible cells drawn plainly: lines and single-line texts.
double BareFrames(int frames, int width, int height, int records)
{
    QImage image(width, height, QImage::Format_RGB32);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(16);
    const int rowH = 20, colW = 67, header = 51;
    bench::Stopwatch watch;
    for (int f = 0; f < frames; ++f) {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        p.setFont(font);
        const int top = f % (records - 40);
        for (int y = rowH, r = top; y < height; y += rowH, ++r) {
            p.drawText(QRect(0, y, header, rowH), Qt::AlignRight | Qt::AlignBottom, QString::number(r + 1));
            for (int x = header, c = 0; x < width; x += colW, ++c) {
                p.drawText(QRect(x + 2, y + 2, colW, rowH), Qt::TextWordWrap,
                           QStringLiteral("r%1c%2").arg(r).arg(c));
                p.drawLine(x + colW, y, x + colW, y + rowH);
                p.drawLine(x, y + rowH, x + colW, y + rowH);
            }
        }
    }
    return watch.elapsed().wall / frames;
}

} // namespace

int main(int argc, char **argv)
{
    allocator::keepWorkingMemory();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    int records = merge::kMaxRecords, frames = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--records") == 0)
            records = std::clamp(std::atoi(argv[i + 1]), 50, merge::kMaxRecords);
        else if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[i + 1]));
    }
    Profile profile;
    Profile::setApp(&profile);
    MessageRecorder messages;

    // Memory of the records.
    {
        const long before = ResidentKiB();
        std::vector<std::shared_ptr<MERGERECORD>> table;
        for (int i = 0; i < merge::kMaxRecords; ++i) {
            auto rec = std::make_shared<MERGERECORD>();
            rec->SetCells(AddressFields(i));
            rec->ResizeCells(merge::kColumns);
            table.push_back(std::move(rec));
        }
        const long compact = ResidentKiB() - before;
        table.clear();
        table.shrink_to_fit();
        const long before2 = ResidentKiB();
        struct Former {
            int32_t check = 0, rowHeight = 15;
            std::vector<std::string> cells;
        };
        std::vector<std::shared_ptr<Former>> former;
        for (int i = 0; i < merge::kMaxRecords; ++i) {
            auto rec = std::make_shared<Former>();
            rec->cells = AddressFields(i);
            rec->cells.resize(merge::kColumns);
            former.push_back(std::move(rec));
        }
        const long wide = ResidentKiB() - before2;
        std::printf("32767 address records (5 fields): %.1f MB as kept, %.1f MB in 64 strings a record (ratio %.2f)\n",
                    compact / 1024.0, wide / 1024.0, double(compact) / double(wide));
    }

    CDataView::s_printerPage = [](int &w, int &h) {
        w = 540;
        h = 780;
        return true;
    };
    auto *doc = new CVeskDoc;
    doc->m_bAutoDelete = false;
    FillFullTable(*doc, records);
    auto *view = new CDataView;
    doc->AddView(view);
    const int width = 1280, height = 800;
    view->resize(width, height);
    view->show();
    QApplication::sendPostedEvents();
    view->OnInitialUpdate();
    view->UpdateWindow();

    // Painting and scrolling.
    {
        const int paginations = view->PaginationCount();
        bench::Stopwatch watch;
        for (int f = 0; f < frames; ++f) {
            view->SetScroll(f % (records - 40), 0);
            view->UpdateWindow();
        }
        const double ours = watch.elapsed().wall / frames;
        const double bare = BareFrames(frames, width, height, records);
        std::printf("paint %d x 64 with page lines, %dx%d: %.2f ms a frame, bare QPainter %.2f ms, ratio %.2f; "
                    "pagination runs during the frames: %d\n",
                    records, width, height, ours * 1e3, bare * 1e3, ours / bare, view->PaginationCount() - paginations);
    }

    // Undo snapshots of the full table.
    {
        const long before = ResidentKiB();
        bench::Stopwatch first;
        view->PushUndo();
        const double tFirst = first.elapsed().wall;
        const size_t one = view->UndoBytes();
        const int edits = 20;
        auto edit = [&](int i) { // one edit between snapshots
            doc->Records[size_t(i * 997) % doc->Records.size()]->SetCell(3, "changed" + std::to_string(i));
        };
        bench::Stopwatch watch;
        for (int i = 0; i < edits; ++i) {
            edit(i);
            view->PushUndo();
        }
        const double ours = watch.elapsed().wall / edits;
        const double grown = (ResidentKiB() - before) / 1024.0;
        FormerSnapshots former;
        former.Push(*doc);
        bench::Stopwatch formerWatch;
        for (int i = 0; i < edits; ++i) {
            edit(edits + i);
            former.Push(*doc);
        }
        const double theirs = formerWatch.elapsed().wall / edits;
        std::printf("undo snapshot of %d x 64 at an edit: %.2f ms, the former whole-table snapshot %.1f ms, ratio "
                    "%.4f; the first snapshot %.1f ms, %.1f MB; at depth 4: %zu snapshots, %.1f MB (resident growth "
                    "%.1f MB)\n",
                    records, ours * 1e3, theirs * 1e3, ours / theirs, tFirst * 1e3, one / 1048576.0,
                    view->UndoCount(), view->UndoBytes() / 1048576.0, grown);
    }
    delete view;
    delete doc;
    CDataView::s_printerPage = nullptr;
    Profile::setApp(nullptr);
    return 0;
}
