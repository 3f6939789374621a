// Printing merged address labels to a PDF file, the program's headline job,
// timed whole as the user meets it: the real program started anew for each
// print ("vesk --print-to LAYOUT OUT.pdf"), opening a saved layout that
// holds the address data, against a bare Qt program started anew
// (bench_merge_print_bare) that reads the same records and draws the same
// strings with QPainter::drawText on a QPdfWriter. The layout is an A4
// sheet of 12 labels with four merge frames on every label (a postcode, an
// address of two lines, a name with its title and a company).
//
// Each side is timed from its start to its end, pinned to the same core,
// with the same heap settings (those the program sets for itself, given to
// both through GLIBC_TUNABLES) and the same private settings and cache
// folders. One untimed run of each side fills the caches (the font list,
// the paper list) as a user's earlier runs would have. The sides run in
// turn, so that a change in the machine's load falls on both; the run
// prints the median of the repeats of each side, their ratio and the peak
// memory of each, first for a single sheet (what starting and ending cost
// each side) and then for each count, with what the labels beyond that
// sheet cost each side.
//
//   bench_merge_print [--repeat R] [--cpu C] [--keep DIR] [N ...]
//   (default: 1000 10000, 5 repeats, the last core the process may use;
//   a layout holds at most 32767 records)
//
// --keep leaves the layouts, the records and the PDF files in DIR, for a
// look or a profiler ("vesk --print-to DIR/labels-10000.VPF out.pdf").
#include "../tests/support/SampleLayout.h"
#include "codeparts/LbFrameParts.h"
#include "document/MergeRecord.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

#include "AddressLabels.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
using bench::kMergeFields;
using bench::kPerSheet;
using bench::Median;
using bench::ProcessRun;
using bench::RunProcess;

std::array<std::string, 4> Record(int i)
{
    return bench::MergeAddress(i).fields;
}

// The layout: the sheet of 12 labels, four frames a label, n records.
void BuildDocument(CVeskDoc &doc, int records)
{
    sample::MakeTwelveLabels(doc, 0);
    for (auto &page : doc.FrontPages)
        for (size_t f = 0; f < kMergeFields.size(); ++f) {
            auto *frame = new CLbFrameParts;
            const double l = kMergeFields[f].x - kLabelW / 2.0, t = kMergeFields[f].y - kLabelH / 2.0;
            frame->SetRectPoints({l, t}, {l + kMergeFields[f].w, t + kMergeFields[f].h});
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

// The same records for the bare program: one a line, tabs between the
// fields, a line break inside a field written as U+2028 (LINE SEPARATOR),
// which drawText takes as it stands.
bool WriteRecords(const QString &path, int records)
{
    std::string text;
    for (int i = 0; i < records; ++i) {
        const auto fields = Record(i);
        for (size_t f = 0; f < fields.size(); ++f) {
            if (f)
                text += '\t';
            for (char c : fields[f])
                text += c == '\n' ? std::string("\u2028") : std::string(1, c);
        }
        text += '\n';
    }
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(text.data(), qint64(text.size())) == qint64(text.size()) &&
           out.flush();
}

// The environment of both sides: offscreen, with private settings, data
// and cache folders and the same heap settings.
std::vector<std::string> RunEnvironment(const QString &root)
{
    const std::string dir = root.toStdString();
    return bench::EnvironmentWith({"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + dir + "/config",
                                   "XDG_DATA_HOME=" + dir + "/share", "XDG_CACHE_HOME=" + dir + "/cache",
                                   "VESK_DATA_DIR=" + bench::DataFolderWith("Vesk15.VLI"),
                                   bench::kHeapTunables});
}

// Numbers written without the C library's locale.
std::string Fixed(double v, int digits)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
    return std::string(buf, r.ptr);
}

// The two command lines of one count: its layout and records made in dir.
struct Sides {
    std::vector<std::string> ours, bare;
};

Sides Prepare(const QDir &dir, int n)
{
    const QString stem = QStringLiteral("labels-%1").arg(n);
    CVeskDoc doc;
    doc.m_bAutoDelete = false;
    BuildDocument(doc, n);
    const QString layout = dir.filePath(stem + ".VPF"), records = dir.filePath(stem + ".txt");
    if (!doc.SaveFile(layout, DOCMODE_DOCUMENT) || !WriteRecords(records, n)) {
        std::fprintf(stderr, "cannot write the files for %d labels in %s\n", n, qPrintable(dir.path()));
        std::exit(1);
    }
    return {{VESK_PROGRAM, "--print-to", layout.toStdString(), dir.filePath(stem + "-vesk.pdf").toStdString()},
            {VESK_BARE_PROGRAM, records.toStdString(), dir.filePath(stem + "-bare.pdf").toStdString()}};
}

struct SideFigures {
    std::vector<double> wall, cpu;
    double peakMb = 0;
};

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> counts;
    std::string keep;
    int repeat = 5, cpu = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            keep = argv[++i];
        else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--cpu") == 0 && i + 1 < argc)
            cpu = std::atoi(argv[++i]);
        else
            counts.push_back(std::clamp(std::atoi(argv[i]), 1, int(merge::kMaxRecords)));
    }
    if (counts.empty())
        counts = {1000, 10000};
    if (cpu < 0)
        cpu = bench::LastAllowedCpu();
    // Only for making the layouts: the runs are processes of their own.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir temp;
    if (!keep.empty())
        QDir().mkpath(QString::fromStdString(keep));
    const QDir dir(keep.empty() ? temp.path() : QString::fromStdString(keep));
    Profile profile(dir.filePath("bench-profile.ini"));
    Profile::setApp(&profile);
    const std::vector<std::string> env = RunEnvironment(dir.filePath("home"));

    std::printf("each side a process of its own on core %d, median of %d; times from start to end\n", cpu, repeat);
    counts.insert(counts.begin(), kPerSheet);
    bool warm = false;
    double sheetOurs = 0, sheetBare = 0;
    for (const int n : counts) {
        const Sides sides = Prepare(dir, n);
        ProcessRun run;
        if (!warm && (!RunProcess(sides.bare, env, cpu, run) || !RunProcess(sides.ours, env, cpu, run)))
            return 1;
        warm = true;
        SideFigures ours, bare;
        for (int k = 0; k < repeat; ++k) {
            for (auto [args, to] : {std::pair{&sides.bare, &bare}, std::pair{&sides.ours, &ours}}) {
                if (!RunProcess(*args, env, cpu, run)) {
                    std::fprintf(stderr, "a side failed for %d labels\n", n);
                    return 1;
                }
                to->wall.push_back(run.wall);
                to->cpu.push_back(run.cpu);
                to->peakMb = std::max(to->peakMb, run.peakMb);
            }
        }
        const double ow = Median(ours.wall), oc = Median(ours.cpu), bw = Median(bare.wall), bc = Median(bare.cpu);
        const std::string what = n == kPerSheet ? "one sheet (12 labels, the fixed cost)" : std::to_string(n) + " labels";
        std::string line = what + ": vesk --print-to " + Fixed(ow, 3) + " s (cpu " + Fixed(oc, 3) + " s, peak " +
                           Fixed(ours.peakMb, 1) + " MiB), bare drawText " + Fixed(bw, 3) + " s (cpu " + Fixed(bc, 3) +
                           " s, peak " + Fixed(bare.peakMb, 1) + " MiB), ratio " + Fixed(ow / bw, 2) + " (cpu " +
                           Fixed(oc / bc, 2) + ")\n";
        if (n == kPerSheet) {
            sheetOurs = ow;
            sheetBare = bw;
        } else {
            // Beside the whole job, what it costs beyond the fixed cost of
            // starting, reading and ending: the labels' own work.
            const double labelsOurs = ow - sheetOurs, labelsBare = bw - sheetBare;
            line += "  beyond the one sheet: vesk " + Fixed(labelsOurs * 1e6 / (n - kPerSheet), 1) + " us a label, bare " +
                    Fixed(labelsBare * 1e6 / (n - kPerSheet), 1) + " us, ratio " + Fixed(labelsOurs / labelsBare, 2) +
                    "; fixed cost vesk " + Fixed(sheetOurs, 3) + " s, bare " + Fixed(sheetBare, 3) + " s\n";
        }
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
    Profile::setApp(nullptr);
    return 0;
}
