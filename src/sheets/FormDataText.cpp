// The text form of sheet definitions: one record of key lines after another.
#include "sheets/FormData.h"
#include "sheets/ListText.h"

#include <charconv>
#include <string_view>

using namespace listtext;
using namespace sheetlimits;

std::string GetLineValue(const std::string &line)
{
    return lineValue(line);
}

// Gives the line parsers (free functions in this file) the refusal mark.
struct FormDataTextAccess {
    static void refuse(FORMDATA &fd) { fd.m_refused = true; }
    static bool refused(const FORMDATA &fd) { return fd.m_refused; }
};

namespace {

// The fields of a line's list value, each converted; a field that is not a
// number marks the record as refused.
struct Fields {
    std::vector<std::string> text;

    explicit Fields(const std::string &line) { splitFields(lineValue(line), text); }
    size_t size() const { return text.size(); }

    double d(FORMDATA &fd, size_t i) const
    {
        auto v = toDouble(text[i]);
        if (!v) {
            FormDataTextAccess::refuse(fd);
            return 0;
        }
        return *v;
    }
    int32_t n(FORMDATA &fd, size_t i) const
    {
        auto v = toInt(text[i]);
        if (!v) {
            FormDataTextAccess::refuse(fd);
            return 0;
        }
        return *v;
    }
};

double singleValue(FORMDATA &fd, const std::string &line)
{
    auto v = toDouble(lineValue(line));
    if (!v) {
        FormDataTextAccess::refuse(fd);
        return 0;
    }
    return *v;
}

// Appends to a list unless the list would pass its limit, which refuses the
// record instead: an oversized list is never built.
template <typename T> bool appendBounded(FORMDATA &fd, std::vector<T> &list, const T &value, size_t limit)
{
    if (list.size() >= limit) {
        FormDataTextAccess::refuse(fd);
        return false;
    }
    list.push_back(value);
    return true;
}

// kind, x1, y1, x2, y2 [, radius]: the radius is read for rounded rectangles only.
bool parseDeco(FORMDATA &fd, const std::string &line, std::vector<FORMDATA_DECO> &list)
{
    Fields f(line);
    if (f.size() < 5)
        return false;
    FORMDATA_DECO deco;
    deco.kind = f.n(fd, 0);
    deco.x1 = f.d(fd, 1);
    deco.y1 = f.d(fd, 2);
    deco.x2 = f.d(fd, 3);
    deco.y2 = f.d(fd, 4);
    if (deco.kind == SHAPE_ROUNDRECT && f.size() > 5)
        deco.radius = f.d(fd, 5);
    return appendBounded(fd, list, deco, kMaxDecos);
}

// shape, width, height [, label option]
bool parseLabelHead(FORMDATA &fd, const std::string &line, FORMDATA_LABEL &label)
{
    Fields f(line);
    if (f.size() < 3)
        return false;
    label.shape = f.n(fd, 0);
    label.labelWidth = f.d(fd, 1);
    label.labelHeight = f.d(fd, 2);
    label.labelOption = f.size() > 3 ? f.n(fd, 3) : 999;
    return true;
}

bool appendPositions(FORMDATA &fd, const std::string &line, std::vector<double> &list)
{
    Fields f(line);
    if (f.size() == 0)
        return false;
    for (size_t i = 0; i < f.size(); ++i)
        if (!appendBounded(fd, list, f.d(fd, i), kMaxPositions))
            break;
    return true;
}

bool appendOutline(FORMDATA &fd, const std::string &line, std::vector<CPointD> &list)
{
    Fields f(line);
    if (f.size() < 2)
        return false;
    for (size_t i = 0; i + 1 < f.size(); i += 2)
        if (!appendBounded(fd, list, CPointD(f.d(fd, i), f.d(fd, i + 1)), kMaxOutline))
            break;
    return true;
}

template <typename Block> Block *current(std::vector<Block> &list)
{
    return list.empty() ? nullptr : &list.back();
}

// A new block of a side; refused past the limit of blocks.
template <typename Block> bool newBlock(FORMDATA &fd, const std::string &line, std::vector<Block> &list)
{
    Block block;
    if (!parseLabelHead(fd, line, block))
        return false;
    return appendBounded(fd, list, block, kMaxBlocks);
}

void appendMedia(FORMDATA &fd, const std::string &line, std::vector<int32_t> &list)
{
    Fields f(line);
    for (size_t i = 0; i < f.size(); ++i) {
        // Only the first three characters of a field make the number.
        auto v = toInt(std::string_view(f.text[i]).substr(0, 3));
        if (!v) {
            FormDataTextAccess::refuse(fd);
            return;
        }
        if (!appendBounded(fd, list, *v, kMaxMediaTypes))
            return;
    }
}

} // namespace

int FORMDATA::ParseSheetDecoLine(FORMDATA &fd, const std::string &line)
{
    if (startsWithKey(line, "SHEETDECO"))
        return parseDeco(fd, line, fd.front.decos) ? 1 : 0;
    if (startsWithKey(line, "BACKSHEETDECO")) {
        if (!parseDeco(fd, line, fd.back.decos))
            return 0;
        fd.backDefined = 1;
        return 1;
    }
    return 0;
}

int FORMDATA::ParseFixedLine(FORMDATA &fd, const std::string &line)
{
    FORMDATA_FIXED *cur = current(fd.front.fixed);
    if (startsWithKey(line, "FIXEDHORZPOS"))
        return cur && appendPositions(fd, line, cur->columns) ? 1 : 0;
    if (startsWithKey(line, "FIXEDVERTPOS"))
        return cur && appendPositions(fd, line, cur->rows) ? 1 : 0;
    if (startsWithKey(line, "FIXEDDECO"))
        return cur && parseDeco(fd, line, cur->decos) ? 1 : 0;
    if (startsWithKey(line, "FIXEDBEZIER"))
        return cur && appendOutline(fd, line, cur->outline) ? 1 : 0;
    if (startsWithKey(line, "FIXED"))
        return newBlock(fd, line, fd.front.fixed) ? 1 : 0;
    if (startsWithKey(line, "CDCALIBER")) {
        if (!cur)
            return 0;
        cur->cdCaliber = singleValue(fd, line);
        return 1;
    }
    if (startsWithKey(line, "RADIUS")) {
        if (!cur)
            return 0;
        cur->cornerRadius = singleValue(fd, line);
        return 1;
    }
    if (!startsWithKey(line, "BACK"))
        return 0;
    // Every back line says the back side is given, even one that is refused.
    FORMDATA_FIXED *bcur = current(fd.back.fixed);
    int result = 0;
    if (startsWithKey(line, "BACKFIXEDHORZPOS"))
        result = bcur && appendPositions(fd, line, bcur->columns);
    else if (startsWithKey(line, "BACKFIXEDVERTPOS"))
        result = bcur && appendPositions(fd, line, bcur->rows);
    else if (startsWithKey(line, "BACKFIXEDDECO"))
        result = bcur && parseDeco(fd, line, bcur->decos);
    else if (startsWithKey(line, "BACKFIXED"))
        result = newBlock(fd, line, fd.back.fixed);
    else if (startsWithKey(line, "BACKCDCALIBER")) {
        if (bcur) {
            bcur->cdCaliber = singleValue(fd, line);
            result = 1;
        }
    } else if (startsWithKey(line, "BACKRADIUS")) {
        if (bcur) {
            bcur->cornerRadius = singleValue(fd, line);
            result = 1;
        }
    } else {
        return 0;
    }
    fd.backDefined = 1;
    return result;
}

int FORMDATA::ParseFreeLine(FORMDATA &fd, const std::string &line)
{
    FORMDATA_FREE *cur = current(fd.front.free);
    if (startsWithKey(line, "FREEPOS")) {
        Fields f(line);
        if (!cur || f.size() < 2)
            return 0;
        cur->x = f.d(fd, 0);
        cur->y = f.d(fd, 1);
        return 1;
    }
    if (startsWithKey(line, "FREEDECO"))
        return cur && parseDeco(fd, line, cur->decos) ? 1 : 0;
    if (startsWithKey(line, "FREEBEZIER"))
        return cur && appendOutline(fd, line, cur->outline) ? 1 : 0;
    if (startsWithKey(line, "FREE"))
        return newBlock(fd, line, fd.front.free) ? 1 : 0;
    if (startsWithKey(line, "CDCALIBER")) {
        if (!cur)
            return 0;
        cur->cdCaliber = singleValue(fd, line);
        return 1;
    }
    if (startsWithKey(line, "RADIUS")) {
        if (!cur)
            return 0;
        cur->cornerRadius = singleValue(fd, line);
        return 1;
    }
    FORMDATA_FREE *bcur = current(fd.back.free);
    if (startsWithKey(line, "BACKFREEPOS")) {
        fd.backDefined = 1;
        Fields f(line);
        if (!bcur || f.size() < 2)
            return 0;
        bcur->x = f.d(fd, 0);
        bcur->y = f.d(fd, 1);
        return 1;
    }
    if (startsWithKey(line, "BACKFREEDECO")) {
        fd.backDefined = 1;
        return bcur && parseDeco(fd, line, bcur->decos) ? 1 : 0;
    }
    if (startsWithKey(line, "BACKFREE")) {
        fd.backDefined = 1;
        return newBlock(fd, line, fd.back.free) ? 1 : 0;
    }
    if (startsWithKey(line, "BACKCDCALIBER")) {
        if (!bcur)
            return 0;
        bcur->cdCaliber = singleValue(fd, line);
        return 1;
    }
    if (startsWithKey(line, "BACKRADIUS")) {
        fd.backDefined = 1;
        if (!bcur)
            return 0;
        bcur->cornerRadius = singleValue(fd, line);
        return 1;
    }
    return 0;
}

int FORMDATA::ParseTextRecord(const std::vector<std::string> &lines, size_t &pos, int &lineCounter, int &complete)
{
    Clear();
    complete = 0;
    if (pos >= lines.size())
        return 0;

    bool seenLine = false;
    bool groupSeen = false, companySeen = false, productSeen = false, surfacesSeen = false, typeSeen = false;
    bool sizeValid = false;
    int result = 1;

    while (pos < lines.size()) {
        const std::string line(stripLeading(lines[pos]));
        ++pos;
        ++lineCounter;
        if (line.empty()) {
            if (seenLine)
                break;
            continue;
        }
        if (line[0] == ';')
            continue;
        seenLine = true;

        if (startsWithKey(line, "END")) {
            // The record in progress is not delivered.
            complete = 0;
            return 0;
        }
        if (startsWithKey(line, "GROUPNAME")) {
            groupName = lineValue(line);
            groupSeen = true;
        } else if (startsWithKey(line, "COMPANYNAME")) {
            companyName = lineValue(line);
            companySeen = true;
        } else if (startsWithKey(line, "PRODUCTNAME")) {
            productName = lineValue(line);
            productSeen = true;
        } else if (startsWithKey(line, "SHEETUSE")) {
            sheetUse = lineValue(line);
        } else if (startsWithKey(line, "SHEETSURFACES")) {
            sheetSurfaces = lineValue(line);
            surfacesSeen = true;
        } else if (startsWithKey(line, "SHEETTYPE")) {
            Fields f(line);
            if (f.size() >= 4) {
                unit = f.n(*this, 0);
                const int32_t kind = f.n(*this, 1);
                // The kind decides what the block lists hold, so it may only
                // change while they are empty; a later change is not taken.
                if (front.empty() && back.empty())
                    layoutKind = kind;
                paperKind = f.n(*this, 2);
                landscape = f.n(*this, 3);
                sheetOption = f.size() > 4 ? f.n(*this, 4) : 999;
                typeSeen = true;
                if (layoutKind == 0)
                    complete = 1;
            }
        } else if (startsWithKey(line, "SHEETSIZE")) {
            Fields f(line);
            if (f.size() >= 2) {
                width = f.d(*this, 0);
                height = f.d(*this, 1);
                sizeValid = width > 0 && height > 0;
            }
        } else if (startsWithKey(line, "WIZARDNAME")) {
            wizardName = lineValue(line);
        } else if (startsWithKey(line, "MEDIATYPEE")) {
            appendMedia(*this, line, mediaTypesE);
        } else if (startsWithKey(line, "MEDIATYPEC")) {
            appendMedia(*this, line, mediaTypesC);
        } else if (startsWithKey(line, "BACKMEDIATYPEE")) {
            appendMedia(*this, line, backMediaTypesE);
        } else if (startsWithKey(line, "BACKMEDIATYPEC")) {
            appendMedia(*this, line, backMediaTypesC);
        } else if (groupSeen && companySeen && productSeen && surfacesSeen && typeSeen && sizeValid) {
            if (layoutKind == 1)
                complete = ParseFixedLine(*this, line);
            else if (layoutKind == 2)
                complete = ParseFreeLine(*this, line);
            else
                complete = ParseSheetDecoLine(*this, line);
        }
    }
    // A record with a number that could not be read, or with more than the
    // program keeps, is dropped like an incomplete one.
    if (m_refused || !IsWithinLimits())
        complete = 0;
    // A later SheetType line can turn a finished single sheet into a grid or
    // free-label sheet without any label; such a record describes nothing.
    if ((layoutKind == 1 && front.fixed.empty()) || (layoutKind == 2 && front.free.empty()))
        complete = 0;
    // So can a later SheetSize line without a size: labels need a sheet.
    if ((layoutKind == 1 || layoutKind == 2) && !(width > 0 && height > 0))
        complete = 0;
    // Any kind but a grid or free labels is a single sheet with its
    // decorations, and is kept as one, so that it reads back as it was.
    if (layoutKind != 1 && layoutKind != 2)
        layoutKind = 0;
    return result;
}

int FORMDATA::WriteTextRecord(std::vector<std::string> &out) const
{
    // Every field the reader takes is written, so a sheet copied from a
    // maker's list keeps its media numbers, outline and back side when the
    // user's list is saved and read again.
    const size_t start = out.size();
    auto num = [](double v) { return fixed3(v); };
    auto decoLine = [&](const std::string &key, const FORMDATA_DECO &d) {
        std::string line = key + " = " + std::to_string(d.kind) + "," + num(d.x1) + "," + num(d.y1) + "," +
                           num(d.x2) + "," + num(d.y2);
        if (d.kind == SHAPE_ROUNDRECT)
            line += "," + num(d.radius);
        out.push_back(std::move(line));
    };
    auto labelHead = [&](const std::string &key, const FORMDATA_LABEL &l) {
        std::string line = key + " = " + std::to_string(l.shape) + "," + num(l.labelWidth) + "," + num(l.labelHeight);
        if (l.labelOption != 999)
            line += "," + std::to_string(l.labelOption);
        out.push_back(std::move(line));
    };
    auto labelExtras = [&](const std::string &prefix, const FORMDATA_LABEL &l) {
        if (l.cdCaliber != 0)
            out.push_back(prefix + "CDCaliber = " + num(l.cdCaliber));
        if (l.cornerRadius != 0)
            out.push_back(prefix + "Radius = " + num(l.cornerRadius));
    };
    // Outline points a few pairs a line, so no line grows long.
    auto outlineLines = [&](const std::string &key, const std::vector<CPointD> &points) {
        constexpr size_t kPairsPerLine = 8;
        for (size_t i = 0; i < points.size(); i += kPairsPerLine) {
            std::string line = key + " = ";
            for (size_t j = i; j < points.size() && j < i + kPairsPerLine; ++j) {
                if (j > i)
                    line += ",";
                line += num(points[j].x) + "," + num(points[j].y);
            }
            out.push_back(std::move(line));
        }
    };
    auto joined = [&](const std::vector<double> &list) {
        std::string s;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i)
                s += ", ";
            s += num(list[i]);
        }
        return s;
    };
    auto mediaLine = [&](const char *key, const std::vector<int32_t> &list) {
        if (list.empty())
            return;
        std::string line = std::string(key) + " = ";
        for (size_t i = 0; i < list.size(); ++i) {
            if (i)
                line += ",";
            line += std::to_string(list[i]);
        }
        out.push_back(std::move(line));
    };
    // One side's blocks; the back has its own keys and no outlines.
    auto sideLines = [&](const FormDataSide &side, bool isBack) {
        const std::string prefix = isBack ? "Back" : "";
        if (layoutKind == 1) {
            for (const auto &b : side.fixed) {
                labelHead(prefix + "Fixed", b);
                if (!b.columns.empty())
                    out.push_back(prefix + "FixedHorzPos = " + joined(b.columns));
                if (!b.rows.empty())
                    out.push_back(prefix + "FixedVertPos = " + joined(b.rows));
                labelExtras(prefix, b);
                if (!isBack)
                    outlineLines("FixedBezier", b.outline);
                for (const auto &d : b.decos)
                    decoLine(prefix + "FixedDeco", d);
            }
        } else if (layoutKind == 2) {
            for (const auto &f : side.free) {
                labelHead(prefix + "Free", f);
                out.push_back(prefix + "FreePos = " + num(f.x) + "," + num(f.y));
                labelExtras(prefix, f);
                if (!isBack)
                    outlineLines("FreeBezier", f.outline);
                for (const auto &d : f.decos)
                    decoLine(prefix + "FreeDeco", d);
            }
        } else {
            for (const auto &d : side.decos)
                decoLine(prefix + "SheetDeco", d);
        }
    };

    out.push_back("GroupName = " + groupName);
    out.push_back("CompanyName = " + companyName);
    out.push_back("ProductName = " + productName);
    out.push_back("SheetUse = " + sheetUse);
    out.push_back("SheetSurfaces = " + sheetSurfaces);
    std::string type = "SheetType = " + std::to_string(unit) + "," + std::to_string(layoutKind) + "," +
                       std::to_string(paperKind) + "," + std::to_string(landscape);
    if (sheetOption != 999)
        type += "," + std::to_string(sheetOption);
    out.push_back(std::move(type));
    // A size must read back above 0, or the record's labels are never read:
    // a size too small for three decimals keeps all its digits.
    auto sizeNum = [&](double v) {
        std::string s = num(v);
        if (v > 0 && s == "0.000") {
            char buf[64];
            const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
            if (ec == std::errc())
                s.assign(buf, ptr);
        }
        return s;
    };
    out.push_back("SheetSize = " + sizeNum(width) + "," + sizeNum(height));
    if (!wizardName.empty())
        out.push_back("WizardName = " + wizardName);
    mediaLine("MediaTypeE", mediaTypesE);
    mediaLine("MediaTypeC", mediaTypesC);
    mediaLine("BackMediaTypeE", backMediaTypesE);
    mediaLine("BackMediaTypeC", backMediaTypesC);
    sideLines(front, false);
    // Without its own back the back side is the mirror of the front, which
    // is made again when the sheet is read.
    if (backDefined)
        sideLines(back, true);
    return int(out.size() - start);
}
