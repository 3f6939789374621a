// Printing merged address labels to a PDF file, the program's headline job:
// an A4 sheet of 12 labels with four merge frames on every label (a
// postcode, an address of two Japanese lines, a name with its title and a
// company) and N records, printed through the same code as the print
// command (the design view's print hooks, the sheet drawing, the frames).
// The same run draws the same strings with a bare QPainter::drawText on a
// QPdfWriter. Each side of each count runs as a process of its own (fonts,
// glyph caches and the heap start cold in each, as in a real print), pinned
// to one core and with the same heap settings
// (GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:glibc.malloc.top_pad=67108864),
// after one untimed sheet; the run prints the median of the repeats of each
// side, their ratio and the peak memory of each.
//
//   bench_merge_print [--large] [--repeat R] [--cpu C] [--keep DIR] [--only ours|bare] [N ...]
//   (default: 1000 10000, 3 repeats, the last core the process may use;
//   --large adds 100000, four passes over 25000 records: a document holds
//   at most 32767)
//
// --keep writes the two PDF files into DIR for a look; --only runs one side
// in this process (for a profiler).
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

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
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

// Numbers written and read without the C library's locale (the program's
// QApplication sets it from the environment).
std::string Fixed(double v, int digits)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
    return std::string(buf, r.ptr);
}

template <class T> bool ReadNumber(const char *&p, const char *end, T &v)
{
    while (p < end && *p == ' ')
        ++p;
    const auto r = std::from_chars(p, end, v);
    p = r.ptr;
    return r.ec == std::errc();
}

// What one side of one count reports to the run: its times and memory.
struct SideResult {
    Times t;
    long peakKiB = 0;
    size_t recordKiB = 0;
    int records = 0;
};

constexpr char kTunables[] = "glibc.malloc.trim_threshold=268435456:glibc.malloc.top_pad=67108864";

// One side of one count in this process: an untimed sheet first (reading
// the fonts and filling the glyph caches happen once in a print and are no
// part of its time), then the count. Prints one line for the run to read.
int RunSide(const std::string &side, int n, const QString &keep)
{
    QTemporaryDir temp;
    const QDir dir(keep.isEmpty() ? temp.path() : keep);
    Profile profile(dir.filePath("profile.ini"));
    Profile::setApp(&profile);
    MessageRecorder messages;
    SideResult result;
    for (const int count : {kPerSheet, n}) {
        auto *doc = new CVeskDoc;
        doc->m_bAutoDelete = false;
        const Run r = RunOf(count);
        BuildDocument(*doc, r.records);
        auto *view = new CVeskView;
        doc->AddView(view);
        view->resize(800, 600);
        view->OnInitialUpdate();
        const Times t = side == "bare" ? Bare(dir.filePath("bare.pdf"), r) : Ours(dir.filePath("ours.pdf"), *view, r);
        result = {t, PeakKiB(), RecordKiB(*doc), r.records};
        delete view;
        delete doc;
    }
    Profile::setApp(nullptr);
    const std::string line = "side " + side + " " + Fixed(result.t.wall, 6) + " " + Fixed(result.t.cpu, 6) + " " +
                             std::to_string(result.peakKiB) + " " + std::to_string(result.recordKiB) + " " +
                             std::to_string(result.records) + "\n";
    std::fputs(line.c_str(), stdout);
    return 0;
}

// Runs this program again for one side of one count, pinned to the core,
// with the heap settings; false when it failed.
bool RunChild(const char *self, const std::string &side, int n, int cpu, const std::string &keep, SideResult &out)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        close(fds[1]);
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
        setenv("GLIBC_TUNABLES", kTunables, 1);
        const std::string count = std::to_string(n);
        std::vector<const char *> args{self, "--only", side.c_str()};
        if (!keep.empty()) {
            args.push_back("--keep");
            args.push_back(keep.c_str());
        }
        args.push_back(count.c_str());
        args.push_back(nullptr);
        execv("/proc/self/exe", const_cast<char *const *>(args.data()));
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buf[512];
    ssize_t got;
    while ((got = read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const size_t at = text.find("side ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos)
        return false;
    const char *p = text.c_str() + at + 5 + side.size(), *end = text.c_str() + text.size();
    return ReadNumber(p, end, out.t.wall) && ReadNumber(p, end, out.t.cpu) && ReadNumber(p, end, out.peakKiB) &&
           ReadNumber(p, end, out.recordKiB) && ReadNumber(p, end, out.records);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The core to pin to: the last one this process may use.
int LastAllowedCpu()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    int last = 0;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set))
            last = c;
    return last;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> counts;
    bool large = false;
    std::string only, keep;
    int repeat = 3, cpu = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0)
            large = true;
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            keep = argv[++i];
        else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--cpu") == 0 && i + 1 < argc)
            cpu = std::atoi(argv[++i]);
        else
            counts.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (counts.empty())
        counts = {1000, 10000};
    if (large)
        counts.push_back(100000);
    if (!only.empty()) {
        // The allocator as the program sets it, for both sides alike.
        allocator::keepWorkingMemory();
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        QApplication app(argc, argv);
        return RunSide(only, counts.front(), QString::fromStdString(keep));
    }
    if (cpu < 0)
        cpu = LastAllowedCpu();
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        QApplication app(argc, argv);
        CVeskDoc full;
        full.m_bAutoDelete = false;
        BuildDocument(full, merge::kMaxRecords);
        std::printf("%d records hold %zu KiB; each side a process of its own on core %d, median of %d\n",
                    merge::kMaxRecords, RecordKiB(full), cpu, repeat);
    }
    for (const int n : counts) {
        std::vector<double> oursWall, oursCpu, bareWall, bareCpu;
        SideResult ours, bare;
        for (int k = 0; k < repeat; ++k) {
            // The sides in turn, so that a change in the machine's load falls on both.
            if (!RunChild(argv[0], "bare", n, cpu, keep, bare) || !RunChild(argv[0], "ours", n, cpu, keep, ours)) {
                std::fprintf(stderr, "a side failed for %d labels\n", n);
                return 1;
            }
            oursWall.push_back(ours.t.wall);
            oursCpu.push_back(ours.t.cpu);
            bareWall.push_back(bare.t.wall);
            bareCpu.push_back(bare.t.cpu);
        }
        const double ow = Median(oursWall), oc = Median(oursCpu), bw = Median(bareWall), bc = Median(bareCpu);
        const std::string line = std::to_string(n) + " labels: print command " + Fixed(ow, 3) + " s (cpu " +
                                 Fixed(oc, 3) + " s), bare drawText " + Fixed(bw, 3) + " s (cpu " + Fixed(bc, 3) +
                                 " s), ratio " + Fixed(ow / bw, 2) + " (cpu " + Fixed(oc / bc, 2) +
                                 "); peak memory " + std::to_string(ours.peakKiB) + " KiB (bare " +
                                 std::to_string(bare.peakKiB) + " KiB); " + std::to_string(ours.records) +
                                 " records hold " + std::to_string(ours.recordKiB) + " KiB\n";
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
