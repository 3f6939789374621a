/*
 * Writes zip archives byte by byte into strings, so a test can feed a reader good or deliberately
 * damaged input with no file on disk. Build lays down one header and body per entry while
 * collecting the matching directory records in a second string, then appends that directory and
 * the end record pointing to it. Put writes the numbers and Deflate packs the bodies.
 * WorkbookParts supplies the entries of a small spreadsheet, which a test can alter before passing
 * them to Build; Workbook does both steps at once.
 */
#pragma once
// A zip container built in memory for tests of readers of zipped formats:
// entries stored or deflated, with the central directory after them.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testzip {

struct Entry {
    std::string name;
    std::string data;
    bool deflate = true;
    // XORed into the true checksum, so 0 leaves it right and any other value makes both headers
    // disagree with the data.
    uint32_t crcFlip = 0; // bits turned in the stated checksum (a damaged part)
};

// Low byte first, as zip requires; bytes may be at most 4. Higher bytes are dropped: 0x12345 in 2
// bytes gives 45 23.
inline void Put(std::string &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

inline std::string Deflate(const std::string &data)
{
    z_stream z{};
    // Negative window bits give a raw deflate stream without the zlib header and trailer, which is
    // the form zip entries hold.
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the settings above, so it comes after the init; a buffer that large
    // lets a single Z_FINISH call complete the stream.
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string Build(const std::vector<Entry> &entries)
{
    std::string out, dir;
    for (const Entry &e : entries) {
        const std::string packed = e.deflate ? Deflate(e.data) : e.data;
        // Taken over the unpacked data, since a reader checks it after inflating.
        const uint32_t crc =
            uint32_t(crc32(0, reinterpret_cast<const Bytef *>(e.data.data()), uInt(e.data.size()))) ^ e.crcFlip;
        // Where this entry's header starts; read before anything is appended, because the
        // directory record must point there.
        const uint32_t local = uint32_t(out.size());
        Put(out, 0x04034b50, 4);
        Put(out, 20, 2);
        Put(out, 0, 2);
        Put(out, e.deflate ? 8 : 0, 2);
        Put(out, 0, 4); // time and date
        Put(out, crc, 4);
        Put(out, uint32_t(packed.size()), 4);
        Put(out, uint32_t(e.data.size()), 4);
        Put(out, uint32_t(e.name.size()), 2);
        Put(out, 0, 2);
        out += e.name;
        out += packed;

        Put(dir, 0x02014b50, 4);
        Put(dir, 20, 2);
        Put(dir, 20, 2);
        Put(dir, 0, 2);
        Put(dir, e.deflate ? 8 : 0, 2);
        Put(dir, 0, 4);
        Put(dir, crc, 4);
        Put(dir, uint32_t(packed.size()), 4);
        Put(dir, uint32_t(e.data.size()), 4);
        Put(dir, uint32_t(e.name.size()), 2);
        Put(dir, 0, 2);  // extra
        Put(dir, 0, 2);  // comment
        Put(dir, 0, 2);  // disk
        Put(dir, 0, 2);  // internal attributes
        Put(dir, 0, 4);  // external attributes
        Put(dir, local, 4);
        dir += e.name;
    }
    // Read before the directory is appended. One stored entry "a" holding "hi" takes 30 + 1 + 2
    // bytes, so its directory starts at 33.
    const uint32_t dirAt = uint32_t(out.size());
    out += dir;
    Put(out, 0x06054b50, 4);
    Put(out, 0, 2);
    Put(out, 0, 2);
    Put(out, uint32_t(entries.size()), 2);
    Put(out, uint32_t(entries.size()), 2);
    Put(out, uint32_t(dir.size()), 4);
    Put(out, dirAt, 4);
    Put(out, 0, 2);
    return out;
}

// The parts of a workbook whose first sheet (reached through the workbook's
// relationships) has the given sheet data, with the given shared strings;
// the first sheet is the last part, stored.
inline std::vector<Entry> WorkbookParts(const std::vector<std::string> &shared, const std::string &sheetData)
{
    std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // Inserted without escaping, so each string must already be markup valid inside an si element.
    for (const auto &si : shared)
        sst += "<si>" + si + "</si>";
    sst += "</sst>";
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    // The sheet listed first is rId7, which leads to sheet2.xml; a reader that goes by file name
    // finds the 9 of sheet1.xml instead. One target is relative and the other starts at the
    // package root, so both ways of resolving are needed.
    return {
        {"[Content_Types].xml", "<Types/>", false},
        {"xl/workbook.xml",
         "<workbook " + ns + "><sheets><sheet name=\"First\" sheetId=\"1\" r:id=\"rId7\"/>"
                             "<sheet name=\"Second\" sheetId=\"2\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId7\" Type=\"worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", sst},
        {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\"><v>9</v></c></row>"
                                                          "</sheetData></worksheet>"},
        {"xl/worksheets/sheet2.xml", "<worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>",
         false},
    };
}

inline std::string Workbook(const std::vector<std::string> &shared, const std::string &sheetData)
{
    return Build(WorkbookParts(shared, sheetData));
}

} // namespace testzip
