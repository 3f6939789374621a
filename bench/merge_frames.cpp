// 1,000 address labels printed to a PDF at 600 dpi, A4 sheets of 12 labels
// (3 x 4): each label a postcode in its boxes, two address lines and the name
// with its title, all merge frames fed from the label's record through the
// host. Each run also does the same job bare in the same iteration (the same
// texts and boxes drawn with QPainter::drawText and drawRect on a QPdfWriter
// in the same Japanese face) and reports both times, the time per record and
// their ratio.

#include "codeparts/LbFrameParts.h"
#include "platform/Codepage.h"
#include "platform/DcDevice.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 1000;
// LabelAt lays these out as 3 columns by 4 rows, so its divisors must change with this number.
// 1,000 records fill 83 sheets and put 4 labels on an 84th.
constexpr int kPerSheet = 12;

// QGuiApplication keeps references to argc and argv, so both are static and outlive the call. The
// final 0 of setenv leaves a platform already set in the environment in force.
QGuiApplication &App()
{
    static int argc = 1;
    static char name[] = "bench_merge_frames";
    static char *argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return app;
}

// Text that does not convert becomes an empty string, so the record is still made, with that field
// blank.
std::string Sjis(const std::string &utf8)
{
    return codepage::fromUtf8(utf8).value_or("");
}

struct Record {
    std::string postcode, name, address1, address2, title;
};

// The records depend only on the index, so each run draws the same texts. Family names change with
// every record and given names with every eighth, giving 64 pairs: record 9 takes entry 1 of both
// lists, and its postcode is 109-0009.
std::vector<Record> MakeRecords()
{
    const char *families[] = {"山田", "佐藤", "鈴木", "高橋", "田中", "渡辺", "伊藤", "中村"};
    const char *givens[] = {"太郎", "花子", "一郎", "美咲", "健太", "由美", "翔", "陽菜"};
    const char *towns[] = {"東京都千代田区丸の内", "大阪府大阪市北区梅田", "宮城県仙台市青葉区一番町",
                           "福岡県福岡市中央区天神"};
    std::vector<Record> records;
    for (int i = 0; i < kRecords; ++i) {
        Record r;
        char code[16];
        std::snprintf(code, sizeof code, "%03d-%04d", 100 + i % 900, i);
        r.postcode = code;
        r.name = Sjis(std::string(families[i % 8]) + "　" + givens[(i / 8) % 8]);
        r.address1 = Sjis(std::string(towns[i % 4]) + std::to_string(i % 9 + 1) + "-" + std::to_string(i % 20 + 1) +
                          "-" + std::to_string(i % 30 + 1));
        r.address2 = Sjis("サンプルビル" + std::to_string(i % 12 + 1) + "階");
        r.title = Sjis("様");
        records.push_back(r);
    }
    return records;
}

// Address data: column 0 postcode, 1 name, 2 and 3 the address lines, 4 the
// title; the record is the label's.
class LabelHost : public CLbEventDefine
{
public:
    const std::vector<Record> *records = nullptr;
    int record = 0;
    std::string answer;
    // The field is read as an array of 32-bit integers whose second element is the column. The
    // returned pointer refers to the answer member, which the next call overwrites, so a caller
    // has to use or copy the text before asking again. An unknown column gives null.
    const std::string *GetFieldValue(const void *field, int &type, int &extra) override
    {
        const int column = static_cast<const int32_t *>(field)[1];
        type = 0;
        extra = 1;
        const Record &r = (*records)[size_t(record)];
        switch (column) {
        case 0:
            answer = r.postcode;
            break;
        case 1:
            answer = r.name;
            break;
        case 2:
            answer = r.address1;
            break;
        case 3:
            answer = r.address2;
            break;
        case 4:
            answer = r.title;
            break;
        default:
            return nullptr;
        }
        return &answer;
    }
    // Columns 0 to 3 answer 1 to 4; the title column and anything out of range answer 0.
    int GetFieldRole(int column) override { return column >= 0 && column < 4 ? column + 1 : 0; }
};

// Member order matters: the buffer points at bytes and the writer at the buffer, and members are
// destroyed in reverse, so the writer goes first.
struct Pdf {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    std::unique_ptr<QPdfWriter> writer;
    Pdf()
    {
        buffer.open(QIODevice::WriteOnly);
        writer = std::make_unique<QPdfWriter>(&buffer);
        writer->setResolution(600);
        writer->setPageSize(QPageSize(QPageSize::A4));
        writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    }
};

// Top-left of label i on its sheet, 0.1 mm (labels of 700 x 742).
QPointF LabelAt(int i)
{
    const int k = i % kPerSheet;
    return {(k % 3) * 700.0, (k / 3) * 742.0};
}

struct Layout {
    QRectF postcode{300, 40, 489, 95}, address1{60, 200, 600, 90}, address2{60, 300, 600, 90},
        name{60, 460, 480, 140}, title{560, 460, 100, 140};
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The clock covers making the frames and the PDF as well as the drawing. The five frames are made
// once and serve every label; between labels only the host's record and the window origin change.
double DrawOurs(const std::vector<Record> &records)
{
    const auto t0 = std::chrono::steady_clock::now();
    const Layout lay;
    std::vector<std::unique_ptr<CLbFrameParts>> frames;
    // The order here is the column order of LabelHost::GetFieldValue, with the name second, not
    // the order of Layout.
    const QRectF rects[5] = {lay.postcode, lay.name, lay.address1, lay.address2, lay.title};
    for (int c = 0; c < 5; ++c) {
        auto f = std::make_unique<CLbFrameParts>();
        f->SetRectPoints({rects[c].left(), rects[c].top()}, {rects[c].right(), rects[c].bottom()});
        f->m_nColumn = c;
        frames.push_back(std::move(f));
    }
    LabelHost host;
    host.records = &records;
    Pdf pdf;
    DeviceDc dc(pdf.writer.get());
    dc.SetPrinting(true);
    for (int i = 0; i < int(records.size()); ++i) {
        // The first sheet already exists, so a page is added only before labels 12, 24 and so on.
        if (i && i % kPerSheet == 0)
            dc.NewPage();
        host.record = i;
        const QPointF at = LabelAt(i);
        // 254 units of 0.1 mm make one inch, mapped to 600 pixels. The negative origin moves the
        // label's own (0, 0) to its place on the sheet: for label 17 the origin is (-1400, -742).
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(254, 254);
        dc.SetViewportExt(600, 600);
        dc.SetWindowOrg(-int(at.x()), -int(at.y()));
        for (auto &f : frames)
            f->Draw(&dc, &host);
    }
    dc.End();
    return Seconds(std::chrono::steady_clock::now() - t0);
}

double DrawBare(const std::vector<Record> &records)
{
    const auto t0 = std::chrono::steady_clock::now();
    const Layout lay;
    Pdf pdf;
    QPainter painter(pdf.writer.get());
    // After this scale, coordinates, pen widths and font pixel sizes are all in 0.1 mm, so a pixel
    // size of 60 is 6 mm high.
    painter.scale(600 / 254.0, 600 / 254.0);
    QFont font(QStringLiteral("IPAMincho"));
    for (int i = 0; i < int(records.size()); ++i) {
        if (i && i % kPerSheet == 0)
            pdf.writer->newPage();
        const Record &r = records[size_t(i)];
        // Without the save and restore, each label's translation would add to the one before.
        painter.save();
        painter.translate(LabelAt(i));
        painter.setPen(QPen(QColor(240, 64, 32), 4));
        const QString digits = QString::fromStdString(r.postcode).remove(QLatin1Char('-'));
        font.setPixelSize(68);
        painter.setFont(font);
        for (int d = 0; d < 7; ++d) {
            // Boxes are 60 wide at a pitch of 68, leaving gaps of 8; the seventh ends 473 from the
            // frame's left, inside its 489.
            const QRectF box(lay.postcode.left() + 5 + d * 68, lay.postcode.top() + 5, 60, 85);
            // The pen is set again for each box because the digit before it left the pen black.
            // Black then stays for the address and name lines.
            painter.setPen(QPen(QColor(240, 64, 32), 4));
            painter.drawRect(box);
            painter.setPen(Qt::black);
            painter.drawText(box, Qt::AlignCenter, digits.mid(d, 1));
        }
        font.setPixelSize(60);
        painter.setFont(font);
        painter.drawText(lay.address1, Qt::AlignLeft | Qt::AlignVCenter, codepage::toUnicode(r.address1));
        painter.drawText(lay.address2, Qt::AlignLeft | Qt::AlignVCenter, codepage::toUnicode(r.address2));
        font.setPixelSize(110);
        painter.setFont(font);
        painter.drawText(lay.name, Qt::AlignLeft | Qt::AlignVCenter, codepage::toUnicode(r.name));
        painter.drawText(lay.title, Qt::AlignLeft | Qt::AlignVCenter, codepage::toUnicode(r.title));
        painter.restore();
    }
    // Ending the painter finishes the PDF, so it comes before the clock is read.
    painter.end();
    return Seconds(std::chrono::steady_clock::now() - t0);
}

// Records are made outside the loop and are not timed. The library's own time is the sum of both
// ways of drawing, so the separate figures are in the counters.
void BM_AddressLabelsToPdf(benchmark::State &state)
{
    App();
    const std::vector<Record> records = MakeRecords();
    double ours = 0, bare = 0;
    for (auto _ : state) {
        ours += DrawOurs(records);
        bare += DrawBare(records);
    }
    const double n = double(state.iterations());
    state.counters["ours_s"] = ours / n;
    state.counters["bare_s"] = bare / n;
    // Seconds per run over 1,000 records, in milliseconds: a run of 2 s gives 2 ms a record.
    state.counters["ours_ms_per_record"] = ours / n / kRecords * 1000;
    state.counters["bare_ms_per_record"] = bare / n / kRecords * 1000;
    // Above 1 means the frames took longer than the bare drawing.
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AddressLabelsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
