// Printing merged address labels to a PDF file, the program's headline job:
// an A4 sheet of 12 labels with four merge frames on every label (a
// postcode, an address of two Japanese lines, a name with its title and a
// company) and N records, printed through the same code as the print
// command (the design view's print hooks, the sheet drawing, the frames).
// The same run draws the same strings with a bare QPainter::drawText on a
// QPdfWriter, and prints both times, their ratio and the peak memory, after
// one untimed sheet.
//
//   bench_merge_print [--large] [--keep DIR] [--only ours|bare] [N ...]
//   (default: 1000 10000; --large adds 100000, four passes over 25000 records:
//   a document holds at most 32767)
//
// --keep writes the two PDF files into DIR for a look; --only runs one side
// (for a profiler).
#include "../tests/support/SampleLayout.h"
#include "codeparts/LbFrameParts.h"
#include "document/MergeRecord.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "platform/Allocator.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "view/VeskView.h"
#include "view/ViewPrintJob.h"

#include "AddressLabels.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::kLabelH;
using bench::kLabelW;
using bench::kLeft;
using bench::kPerSheet;
using bench::kTop;
using bench::PeakKiB;
using bench::Stopwatch;
using bench::Times;

using bench::Field;
// Postcode, address (two lines), name with title, company.
constexpr std::array<Field, 4> kFields = {{
    {40, 20, 400, 50, 90},
    {40, 80, 780, 110, 100},
    {40, 200, 780, 90, 140},
    {40, 320, 780, 60, 90},
}};

std::array<std::string, 4> Record(int i)
{
    const bench::AddressTexts t = bench::AddressLabel(i);
    return {t.postcode, t.address, t.name, t.company};
}

// The document: the sheet of 12 labels, four frames a label, n records.
void BuildDocument(CVeskDoc &doc, int records)
{
    sample::MakeTwelveLabels(doc, 0);
    for (auto &page : doc.FrontPages)
        for (size_t f = 0; f < kFields.size(); ++f) {
            auto *frame = new CLbFrameParts;
            const double l = kFields[f].x - kLabelW / 2.0, t = kFields[f].y - kLabelH / 2.0;
            frame->SetRectPoints({l, t}, {l + kFields[f].w, t + kFields[f].h});
            frame->m_nColumn = int(f);
            page->AddPart(frame);
        }
    doc.Records.clear();
    doc.Records.reserve(size_t(records));
    for (int i = 0; i < records; ++i) {
        auto rec = doc.NewDataRecord(true);
        const auto fields = Record(i);
        for (size_t f = 0; f < fields.size(); ++f) {
            // A line break in a record is CR LF, as data files hold it.
            QString text = QString::fromUtf8(fields[f].c_str());
            text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            rec->SetCell(f, codepage::fromUtf8(text.toStdString()).value_or(std::string()));
        }
        rec->check = 1;
        doc.Records.push_back(std::move(rec));
    }
}

// A document holds at most kMaxRecords records: more labels than that are
// the same records printed in several passes (n = records x passes).
struct Run {
    int records = 0, passes = 1;
};

Run RunOf(int labels)
{
    Run r{labels, 1};
    while (r.records > merge::kMaxRecords || r.passes * r.records != labels) {
        ++r.passes;
        r.records = (labels + r.passes - 1) / r.passes;
    }
    return r;
}

// The print command's way: the view's print hooks over a PDF file.
Times Ours(const QString &file, CVeskView &view, const Run &run)
{
    const Stopwatch watch;
    printing::JobOptions options;
    options.copies = run.passes;
    PrintJobResult result;
    if (!PrintViewToPrinter(view, file, options, &result)) {
        std::fprintf(stderr, "print failed: %s\n", result.error.toLocal8Bit().constData());
        std::exit(1);
    }
    return watch.elapsed();
}

// The bare Qt way: the same strings with QPainter::drawText.
Times Bare(const QString &file, const Run &run)
{
    const Stopwatch watch;
    QPdfWriter pdf(file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(600);
    QPainter p(&pdf);
    const double scale = 600.0 / 254.0;
    p.scale(scale, scale);
    for (int k = 0; k < run.passes * run.records; ++k) {
        // Every pass starts on a page of its own.
        const int i = k % run.records;
        if (k > 0 && i % kPerSheet == 0)
            pdf.newPage();
        bench::DrawBareLabel(p, i, Record(i), kFields);
    }
    p.end();
    return watch.elapsed();
}

// What the records take: each record, its shared owner's block, the
// pointer in the list and its cell buffer.
size_t RecordKiB(const CVeskDoc &doc)
{
    size_t bytes = 0;
    for (const auto &r : doc.Records)
        bytes += sizeof(MERGERECORD) + 16 + sizeof(r) + r->HeapBytes();
    return bytes / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    // The allocator as the program sets it, for both sides alike.
    allocator::keepWorkingMemory();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::vector<int> counts;
    bool large = false;
    std::string only;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0)
            large = true;
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else
            counts.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (counts.empty())
        counts = {1000, 10000};
    if (large)
        counts.push_back(100000);
    QTemporaryDir temp;
    const QDir dir(keep.isEmpty() ? temp.path() : keep);
    Profile profile(dir.filePath("profile.ini"));
    Profile::setApp(&profile);
    MessageRecorder messages;
    {
        CVeskDoc full;
        full.m_bAutoDelete = false;
        BuildDocument(full, merge::kMaxRecords);
        std::printf("%d records hold %zu KiB\n", merge::kMaxRecords, RecordKiB(full));
    }
    // One untimed sheet first: reading the fonts and filling the glyph caches
    // happen once in a run and are no part of either time.
    counts.insert(counts.begin(), kPerSheet);
    for (size_t run = 0; run < counts.size(); ++run) {
        const int n = counts[run];
        auto *doc = new CVeskDoc;
        doc->m_bAutoDelete = false;
        const Run r = RunOf(n);
        BuildDocument(*doc, r.records);
        auto *view = new CVeskView;
        doc->AddView(view);
        view->resize(800, 600);
        view->OnInitialUpdate();
        const Times bare = only == "ours" ? Times{} : Bare(dir.filePath("bare.pdf"), r);
        const long afterBare = PeakKiB();
        const Times ours = only == "bare" ? Times{} : Ours(dir.filePath("ours.pdf"), *view, r);
        const long afterOurs = PeakKiB();
        if (run > 0)
            std::printf("%6d labels: print command %.3f s (cpu %.3f s), bare drawText %.3f s (cpu %.3f s), ratio %.2f "
                        "(cpu %.2f); peak memory %ld KiB (after bare %ld KiB); %d records hold %zu KiB\n",
                        n, ours.wall, ours.cpu, bare.wall, bare.cpu, ours.wall / bare.wall, ours.cpu / bare.cpu,
                        afterOurs, afterBare, r.records, RecordKiB(*doc));
        std::fflush(stdout);
        delete view;
        delete doc;
    }
    Profile::setApp(nullptr);
    return 0;
}
