#pragma once
// The generated address labels the printing benchmarks draw: an A4 sheet of
// 12 labels (2 x 6), and for label i a name with its title, a two-line
// Japanese address, a postcode and a company (UTF-8).

#include <QFont>
#include <QPainter>
#include <QString>

#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace bench {

constexpr int kPerSheet = 12;
constexpr int kLabelW = 864, kLabelH = 423; // 0.1 mm
constexpr int kLeft = 186, kTop = 215;      // first label's top left, 0.1 mm

// A text box of a label: its place inside the label and its font size.
struct Field {
    int x, y, w, h; // from the label's top left corner, 0.1 mm
    int size;       // 1/10 pt, the bare run's font size
};

// The four merge frames of a label in the merge printing benchmark:
// postcode, address (two lines), name with its title, company.
constexpr std::array<Field, 4> kMergeFields = {{
    {40, 20, 400, 50, 90},
    {40, 80, 780, 110, 100},
    {40, 200, 780, 90, 140},
    {40, 320, 780, 60, 90},
}};

// A font size in tenths of a point as pixels of a painter scaled to 0.1 mm.
inline int PixelSize(int tenthsOfPoint)
{
    return int(tenthsOfPoint * 254.0 / 720.0 + 0.5);
}

// The bare Qt way of one label: the four texts with QPainter::drawText, on a
// painter scaled to 0.1 mm, at label place i of its sheet.
inline void DrawBareLabel(QPainter &p, int i, const std::array<std::string, 4> &texts,
                          const std::array<Field, 4> &fields)
{
    const int slot = i % kPerSheet;
    const int lx = kLeft + (slot % 2) * kLabelW, ly = kTop + (slot / 2) * kLabelH;
    for (size_t f = 0; f < fields.size(); ++f) {
        QFont font("IPAMincho");
        font.setPixelSize(PixelSize(fields[f].size)); // logical units
        p.setFont(font);
        p.drawText(QRectF(lx + fields[f].x, ly + fields[f].y, fields[f].w, fields[f].h), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromUtf8(texts[f].c_str()));
    }
}

struct AddressTexts {
    std::string name, address, postcode, company;
};

// The names, towns and companies the generated labels take in turn.
inline constexpr const char *kSurnames[] = {"山田", "佐藤", "鈴木", "高橋", "田中", "渡辺", "伊藤", "中村"};
inline constexpr const char *kGivenNames[] = {"太郎", "花子", "一郎", "美咲", "健太", "由美", "翔", "さくら"};
inline constexpr const char *kTowns[] = {"東京都千代田区丸の内", "大阪府大阪市北区梅田", "愛知県名古屋市中村区名駅",
                                         "福岡県福岡市博多区博多駅前", "北海道札幌市中央区北一条西"};
inline constexpr const char *kCompanies[] = {"株式会社ベスク商事", "有限会社さくら印刷", "合同会社青空工房",
                                             "ミドリ電機株式会社"};

inline AddressTexts AddressLabel(int i)
{
    char number[64];
    std::snprintf(number, sizeof number, "%d丁目%d番%d号", 1 + i % 9, 1 + i % 23, 1 + i % 17);
    char post[32];
    std::snprintf(post, sizeof post, "〒%03d-%04d", 100 + i % 900, i % 10000);
    return {std::string(kSurnames[i % 8]) + " " + kGivenNames[(i / 8) % 8] + " 様",
            std::string(kTowns[i % 5]) + number + "\nサンプルマンション" + std::to_string(100 + i % 900) + "号室",
            post, kCompanies[i % 4]};
}

// The four fields of the merge printing job, as an address label holds
// them: a postcode, an address of two lines (the town, then its block
// number), a name with its title and a company (UTF-8, the line break "\n").
struct MergeTexts {
    std::array<std::string, 4> fields;
};

inline MergeTexts MergeAddress(int i)
{
    char post[32], number[48];
    std::snprintf(post, sizeof post, "%03d-%04d", 100 + i % 900, i % 10000);
    std::snprintf(number, sizeof number, "%d-%d-%d", 1 + i % 9, 1 + i % 23, 1 + i % 17);
    return {{post, std::string(kTowns[i % 5]) + "\n" + number,
             std::string(kSurnames[i % 8]) + " " + kGivenNames[(i / 8) % 8] + " 様", kCompanies[i % 4]}};
}

// Peak resident memory of the process so far.
inline long PeakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Wall-clock and processor time of one run: on a shared machine the
// processor time of the two sides compares more steadily.
struct Times {
    double wall = 0, cpu = 0;
};

inline double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Stopwatch {
    using Clock = std::chrono::steady_clock;
    Clock::time_point wall = Clock::now();
    double cpu = CpuSeconds();
    Times elapsed() const
    {
        return {std::chrono::duration<double>(Clock::now() - wall).count(), CpuSeconds() - cpu};
    }
};

} // namespace bench
