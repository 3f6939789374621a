// Writes the program's main sheet list (Vesk15.VLI) from the tables of
// published label dimensions, together with the standard papers, continuous
// paper and the disc labels for direct printing.
//
//   sheetlist-gen LABEL-SHEETS-LO.tsv LABEL-SHEETS-HISAGO.tsv OUT.VLI
//
// The tables are in millimetres and UTF-8; the list is code page 932.
#include "sheets/FormData.h"
#include "sheets/ListText.h"

#include "platform/Codepage.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Converts a UTF-8 literal or table cell to the code page the list is stored in. A character that
// code page lacks ends the run with exit code 1; since main writes the output file as its last
// step, no partly built list replaces an existing one.
std::string sj(const std::string &utf8)
{
    auto s = codepage::fromUtf8(utf8);
    if (!s) {
        std::fprintf(stderr, "not representable in code page 932: %s\n", utf8.c_str());
        std::exit(1);
    }
    return *s;
}

// Splits a table into rows of cells. Blank lines and lines starting with '#' are skipped wherever
// they stand, so the header is the first line that is neither. An empty cell between two tabs is
// kept as an empty string, which keeps the later column numbers right. Rows come back in file
// order with no check of their length; main does that check.
std::vector<std::vector<std::string>> readTsv(const char *path)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (header) { // the column names
            header = false;
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t'))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// Reads a cell that has to be a number. Text that doesn't parse stops the whole run rather than
// counting as zero, because a zero offset or pitch would still give a plausible but wrong grid.
double num(const std::string &s)
{
    auto v = listtext::toDouble(s);
    if (!v) {
        std::fprintf(stderr, "not a number: %s\n", s.c_str());
        std::exit(1);
    }
    return *v;
}

// Media numbers of this program's media table (data/MEDIADATA.DAI): the
// first for the Epson extension, the second for the BJ extension.
struct Media {
    // Written by main as "MediaTypeE" and "MediaTypeC" respectively.
    int e, c;
};
constexpr Media kPlain{100, 200};
constexpr Media kLabel{101, 201};
constexpr Media kCard{102, 202};
constexpr Media kPostcard{103, 203};
constexpr Media kEnvelope{104, 204};
constexpr Media kDisc{105, 205};

// A list record together with the media numbers that follow it in the output. The pointer refers
// to one of the constants above, which live as long as the program, so sheets can be copied and
// moved freely. Null means that no media lines are written, as for continuous paper.
struct Sheet {
    FORMDATA fd;
    const Media *media = nullptr;
};

// Paper kind of a portrait size in millimetres.
int paperKindOf(double w, double h)
{
    struct Known {
        double w, h;
        int kind;
    } known[] = {{297, 420, 1}, {210, 297, 2}, {148, 210, 3}, {257, 364, 4},
                 {182, 257, 5}, {100, 148, 6}, {200, 148, 7}, {420, 594, 8}};
    // The tolerance absorbs rounded table sizes: 210 x 296.5 still gives 2. Width and height are
    // compared in the order given, so 297 x 210 matches nothing and gives 0, the value for a size
    // outside the table.
    for (const auto &k : known)
        if (std::fabs(k.w - w) < 0.6 && std::fabs(k.h - h) < 0.6)
            return k.kind;
    return 0;
}

// One grid of a label sheet, in millimetres from the paper's top-left corner.
struct Grid {
    // labelW and labelH are the size of one label, x0 and y0 the top-left corner of the first one.
    // dx and dy are pitches from one label's edge to the same edge of the next, so they include
    // the gap between labels.
    double labelW, labelH, cornerR;
    bool round;
    int cols, rows;
    double x0, y0, dx, dy;
};

// Tests the far edges of the last column and row. With x0 = 6, three columns at dx = 66 and labels
// 64 wide, the right edge is 6 + 2 * 66 + 64 = 202, which fits a 210 mm sheet. The 0.05 mm
// allowance is for rounding in the published figures. A grid without columns or rows doesn't fit.
bool fits(const Grid &g, double paperW, double paperH)
{
    const double right = g.x0 + (g.cols - 1) * g.dx + g.labelW;
    const double bottom = g.y0 + (g.rows - 1) * g.dy + g.labelH;
    return g.cols > 0 && g.rows > 0 && g.x0 >= 0 && g.y0 >= 0 && right <= paperW + 0.05 && bottom <= paperH + 0.05;
}

// A product as read from the tables. It may hold several grids when labels of different sizes
// share a sheet; fitsPaper() wants all of them on the paper and is false for a product without
// grids.
struct Product {
    std::string maker, product, kind; // kind: "Label", "Card(Business)"
    double paperW = 0, paperH = 0;
    std::vector<Grid> grids;
    bool fitsPaper() const
    {
        for (const auto &g : grids)
            if (!fits(g, paperW, paperH))
                return false;
        return !grids.empty();
    }
};

// The format must take exactly one int. Results longer than 63 bytes are cut off.
std::string fmt(const char *f, int v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Turns a product into a list record in millimetres (unit 0), with one fixed block per grid. Main
// calls it only for products that pass fitsPaper().
Sheet labelSheet(const Product &p)
{
    Sheet s;
    FORMDATA &fd = s.fd;
    const bool card = p.kind.rfind("Card", 0) == 0;
    bool anyRound = false;
    int count = 0;
    fd.Clear();
    fd.groupName = sj(card ? "名刺" : "タックシール");
    fd.companyName = sj(p.maker);
    fd.productName = p.product;
    fd.unit = 0;
    fd.layoutKind = 1;
    fd.width = p.paperW;
    fd.height = p.paperH;
    for (const auto &g : p.grids) {
        FORMDATA_FIXED b;
        // Round is tested first, so a corner radius given for a round label is ignored. A label
        // with square corners keeps the block's default shape.
        if (g.round) {
            b.shape = SHAPE_ELLIPSE;
            anyRound = true;
        } else if (g.cornerR > 0) {
            // The rounded corner is drawn with an ellipse of this width and
            // height, which is twice the published corner radius.
            b.shape = SHAPE_ROUNDRECT;
            b.cornerRadius = 2 * g.cornerR;
        }
        b.labelWidth = g.labelW;
        b.labelHeight = g.labelH;
        // Positions are computed from x0 each time, not by adding up, so rounding to a thousandth
        // of a millimetre doesn't build up across the sheet. For x0 = 8.4 and dx = 66 the third
        // column is 140.4.
        for (int c = 0; c < g.cols; ++c)
            b.columns.push_back(std::round((g.x0 + c * g.dx) * 1000) / 1000);
        for (int r = 0; r < g.rows; ++r)
            b.rows.push_back(std::round((g.y0 + r * g.dy) * 1000) / 1000);
        // Summed over the grids: one of 3 x 8 and one of 2 x 1 give 26 labels for the sheet.
        count += g.cols * g.rows;
        fd.front.fixed.push_back(std::move(b));
    }
    // One round grid is enough to name the whole sheet as round labels, but a card stays a card
    // whatever its shape.
    fd.sheetUse = sj(card ? "名刺" : anyRound ? "丸型ラベル" : "ラベル");
    // The number is put in while the text is still UTF-8; the result is converted afterwards.
    fd.sheetSurfaces = sj(fmt("%d面", count));
    // A landscape product is kept as the paper goes through the printer,
    // upright, and marked landscape: turned back clockwise it shows as sold.
    if (fd.width > fd.height) {
        fd.Rotate90(true);
        fd.landscape = 1;
    }
    // Has to follow the turn, since the size table holds A4 as 210 x 297 and a sheet still lying
    // at 297 x 210 would get 0.
    fd.paperKind = paperKindOf(fd.width, fd.height);
    s.media = card ? &kCard : &kLabel;
    return s;
}

// Builds a record without label blocks (layoutKind 0) and one surface. The width and height are in
// the given unit: 0 for millimetres, 1 for inches, 2 for tenths of a millimetre. The group name
// serves as the company name too. Callers that add labels must change layoutKind, and the surface
// text where it differs.
Sheet plainSheet(const char *group, const char *product, int unit, double w, double h, int kind, const Media *media,
                 const char *use)
{
    Sheet s;
    s.fd.Clear();
    s.fd.groupName = sj(group);
    s.fd.companyName = sj(group);
    s.fd.productName = sj(product);
    s.fd.sheetUse = sj(use);
    s.fd.sheetSurfaces = sj("1面");
    s.fd.unit = unit;
    s.fd.layoutKind = 0;
    s.fd.paperKind = kind;
    s.fd.width = w;
    s.fd.height = h;
    s.media = media;
    return s;
}

// Sizes here are in tenths of a millimetre, so A4 is 2100 x 2970. The kinds are the numbers
// paperKindOf() uses, with 0 for papers it has no number for. The order of the table matters,
// because the return postcard is picked out by its index below.
std::vector<Sheet> standardSheets()
{
    const char *g = "定形";
    std::vector<Sheet> out;
    struct P {
        const char *name;
        double w, h;
        int kind;
        const Media *media;
        const char *use;
    } papers[] = {
        {"定形：A3", 2970, 4200, 1, &kPlain, "普通紙"},
        {"定形：A4", 2100, 2970, 2, &kPlain, "普通紙"},
        {"定形：A5", 1480, 2100, 3, &kPlain, "普通紙"},
        {"定形：A6", 1050, 1480, 0, &kPlain, "普通紙"},
        {"定形：B4", 2570, 3640, 4, &kPlain, "普通紙"},
        {"定形：B5", 1820, 2570, 5, &kPlain, "普通紙"},
        {"定形：ハガキ", 1000, 1480, 6, &kPostcard, "ハガキ"},
        {"定形：往復ハガキ", 2000, 1480, 7, &kPostcard, "往復ハガキ"},
        {"定形：長形3号", 1200, 2350, 0, &kEnvelope, "封筒"},
        {"定形：長形4号", 900, 2050, 0, &kEnvelope, "封筒"},
        {"定形：角形2号", 2400, 3320, 0, &kEnvelope, "封筒"},
        {"定形：洋形2号", 1140, 1620, 0, &kEnvelope, "封筒"},
        {"定形：洋形4号", 1050, 2350, 0, &kEnvelope, "封筒"},
    };
    for (const auto &p : papers)
        out.push_back(plainSheet(g, p.name, 2, p.w, p.h, p.kind, p.media, p.use));
    // A return postcard is two postcards side by side: a fold line between.
    out[7].fd.front.decos.push_back({SHAPE_LINE, 1000, 0, 1000, 1480, 0});
    return out;
}

std::vector<Sheet> continuousSheets()
{
    std::vector<Sheet> out;
    // Continuous forms are measured in inches.
    out.push_back(plainSheet("連続紙", "10×11インチ", 1, 10, 11, 0, nullptr, "連続用紙"));
    out.push_back(plainSheet("連続紙", "15×11インチ", 1, 15, 11, 0, nullptr, "連続用紙"));
    // Labels of 3.5 x 0.92 inches at a pitch of one inch, one column.
    Sheet labels = plainSheet("連続紙", "連続ラベル1列", 1, 4, 11, 0, nullptr, "連続ラベル");
    // plainSheet() marked the record as having no labels; the block added below needs the label
    // layout.
    labels.fd.layoutKind = 1;
    FORMDATA_FIXED b;
    b.labelWidth = 3.5;
    b.labelHeight = 0.92;
    // Centres the column: 0.25 + 3.5 + 0.25 fills the 4 inch width.
    b.columns = {0.25};
    // Rows start at 0.04, 1.04 and so on to 10.04. The last label ends at 10.96, so the margin of
    // 0.04 at both ends of the page makes the same 0.08 gap across the fold.
    for (int r = 0; r < 11; ++r)
        b.rows.push_back(0.04 + r);
    labels.fd.front.fixed.push_back(b);
    labels.fd.sheetSurfaces = sj("11面");
    out.push_back(std::move(labels));
    return out;
}

std::vector<Sheet> discSheets()
{
    std::vector<Sheet> out;
    // A 12 cm disc printed in the tray: the printable ring of 116 mm with
    // the usual diameters of the inner edge.
    for (int inner : {17, 21, 23, 43, 46}) {
        // The joined name is a temporary that lives until the call returns, which is enough as
        // plainSheet() converts it into a string of its own.
        Sheet s =
            plainSheet("直接印刷", ("12cm 内径" + std::to_string(inner) + "mm").c_str(), 0, 120, 120, 0, &kDisc, "");
        s.fd.sheetUse = sheetnames::kCdSheetUse;
        s.fd.layoutKind = 1;
        FORMDATA_FIXED b;
        b.shape = SHAPE_DISC;
        b.labelWidth = b.labelHeight = 116;
        b.cdCaliber = inner;
        // The 116 mm ring starts 2 mm in from each side of the 120 mm square: 2 + 116 + 2.
        b.columns = {2};
        b.rows = {2};
        s.fd.front.fixed.push_back(b);
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s LABEL-SHEETS-LO.tsv LABEL-SHEETS-HISAGO.tsv OUT.VLI\n", argv[0]);
        return 2;
    }

    // Products in the order first met; a product of both tables keeps the
    // grid that fits its paper, the detailed table's when both do.
    std::vector<Product> products;
    // Holds indexes into products, which stay valid while the vector grows. The tab between maker
    // and product can't occur inside a cell, so two different pairs can't give the same key.
    std::map<std::string, size_t> byKey;
    for (const auto &r : readTsv(argv[1])) {
        if (r.size() < 14)
            continue;
        Product p;
        p.maker = r[0];
        p.product = r[1];
        std::istringstream desc(r[2]);
        std::string code;
        // The kind is the second word of the description; the first is read only to get past it.
        desc >> code >> p.kind;
        p.paperW = num(r[3]);
        p.paperH = num(r[4]);
        // This table has no corner radius or round mark, so its labels are taken as
        // square-cornered rectangles.
        p.grids.push_back({num(r[5]), num(r[6]), 0, false, int(num(r[7])), int(num(r[8])), num(r[9]), num(r[10]),
                           num(r[11]), num(r[12])});
        byKey[p.maker + "\t" + p.product] = products.size();
        products.push_back(p);
    }
    std::vector<Product> detailed;
    std::map<std::string, size_t> detailedKey;
    for (const auto &r : readTsv(argv[2])) {
        if (r.size() < 15)
            continue;
        const std::string key = r[0] + "\t" + r[1];
        auto it = detailedKey.find(key);
        // Rows with the same maker and product add grids to one product; the paper size is taken
        // from the first of them.
        if (it == detailedKey.end()) {
            Product p;
            p.maker = r[0];
            p.product = r[1];
            p.kind = "Label";
            p.paperW = num(r[3]);
            p.paperH = num(r[4]);
            it = detailedKey.emplace(key, detailed.size()).first;
            detailed.push_back(p);
        }
        detailed[it->second].grids.push_back({num(r[6]), num(r[7]), num(r[8]), r[5] == "round", int(num(r[9])),
                                              int(num(r[10])), num(r[11]), num(r[12]), num(r[13]), num(r[14])});
    }
    for (auto &d : detailed) {
        const std::string key = d.maker + "\t" + d.product;
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            byKey[key] = products.size();
            products.push_back(d);
        } else if (d.fitsPaper() || !products[it->second].fitsPaper()) {
            // Detailed products are all created as "Label"; without this a business card sheet
            // would lose its card group and media.
            d.kind = products[it->second].kind;
            products[it->second] = d;
        }
    }

    std::vector<Sheet> sheets = standardSheets();
    for (auto &s : continuousSheets())
        sheets.push_back(std::move(s));
    for (auto &s : discSheets())
        sheets.push_back(std::move(s));
    int dropped = 0;
    for (const auto &p : products) {
        if (!p.fitsPaper()) {
            std::fprintf(stderr, "left out (grid does not fit its paper): %s %s\n", p.maker.c_str(), p.product.c_str());
            ++dropped;
            continue;
        }
        sheets.push_back(labelSheet(p));
    }

    std::vector<std::string> lines{
        ";=============================================;",
        sj(";  用紙定義ファイル"),
        ";=============================================;",
        "ID = 13.0",
        "",
    };
    for (const auto &s : sheets) {
        s.fd.WriteTextRecord(lines);
        // The media lines must follow the record directly, before the blank line that ends it.
        if (s.media) {
            lines.push_back("MediaTypeE = " + std::to_string(s.media->e));
            lines.push_back("MediaTypeC = " + std::to_string(s.media->c));
        }
        lines.emplace_back();
    }
    lines.emplace_back("END");
    if (!listtext::writeLines(argv[3], lines)) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    std::fprintf(stderr, "%zu sheets written, %d left out\n", sheets.size(), dropped);
    return 0;
}
