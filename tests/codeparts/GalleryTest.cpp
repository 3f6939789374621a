// The galleries of barcode and QR code parts, drawn by tools/part-gallery:
// zbarimg must read every symbol it can read from the 600 dpi PNGs, and the
// PDF must carry the same symbols as vector shapes (no pictures), readable
// once poppler renders it.
#include "support/Zbar.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString GalleryTool()
{
    return QCoreApplication::applicationDirPath() + "/tools/part-gallery";
}

bool RunTool(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

std::vector<std::string> Sorted(std::vector<std::string> v)
{
    for (std::string &s : v)
        while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
            s.pop_back();
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<std::string> DecodeFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {"(no image " + path.toStdString() + ")"};
    return ZbarDecodeFile(path);
}

struct Gallery {
    const char *kind;
    std::vector<std::vector<std::string>> pages; // what zbar reads per page
};

const Gallery kGalleries[] = {
    {"barcodes",
     {{"EAN-8:49012347", "EAN-13:4901234567894", "EAN-13:0036000291452", "EAN-13:0042100005264",
       "CODE-39:VESK-39C", "CODE-128:Vesk 128", "CODE-128:AB\tcd", "Codabar:A123456B", "I2/5:12345670",
       "I2/5:12345678", "EAN-13:9784774100012", "CODE-39:MIRROR"},
      {}}}, // customer barcodes: zbar has no reader for them
    {"qrcodes",
     {{"QR-Code:https://example.jp/", "QR-Code:東京都千代田区丸の内一丁目",
       "QR-Code:MECARD:N:山田,太郎;TEL:03-1234-5678;EMAIL:taro@example.jp;;", "QR-Code:MATMSG:TO:a@example.jp;SUB:件名;;",
       "QR-Code:http://example.jp/", "QR-Code:" + std::string(150, '7'), "QR-Code:turned 45",
       "QR-Code:MECARD:N:山田太郎;TEL:03-1234-5678;;"}}}, // Micro QR: zbar cannot read it
};

} // namespace

TEST(CodePartGallery, EverySymbolDecodesFromPngAndPdf)
{
    if (!QFileInfo::exists(GalleryTool()))
        GTEST_SKIP() << "tools not built";
    for (const Gallery &g : kGalleries) {
        SCOPED_TRACE(g.kind);
        QTemporaryDir dir;
        const QString png = dir.filePath("g.png"), pdf = dir.filePath("g.pdf");
        ASSERT_TRUE(RunTool(GalleryTool(), {QString(g.kind), png, "--dpi", "600"}));
        ASSERT_TRUE(RunTool(GalleryTool(), {QString(g.kind), pdf, "--dpi", "600"}));
        // Vector symbols: the PDF holds no pictures at all.
        QByteArray images;
        ASSERT_TRUE(RunTool("pdfimages", {"-list", pdf}, &images));
        EXPECT_EQ(images.count('\n'), 2) << images.toStdString(); // the two header lines
        for (size_t page = 0; page < g.pages.size(); ++page) {
            SCOPED_TRACE(page);
            const QString pagePng = page == 0 ? png : dir.filePath(QString("g-%1.png").arg(page + 1));
            const auto expected = Sorted(g.pages[page]);
            EXPECT_EQ(Sorted(DecodeFile(pagePng)), expected);
            const QString base = dir.filePath(QString("pdf%1").arg(page + 1));
            ASSERT_TRUE(RunTool("pdftoppm", {"-r", "400", "-png", "-singlefile", "-f", QString::number(page + 1), "-l",
                                         QString::number(page + 1), pdf, base}));
            EXPECT_EQ(Sorted(DecodeFile(base + ".png")), expected);
        }
    }
}
