// Writes the seed corpus of the merge frame fuzz harness (run with
// VESK_WRITE_SEEDS=1): frames of every kind with a record text each.
#include "CodePartsTestSupport.h"
#include "codeparts/LbFrameParts.h"
#include "parts/PartsTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Turns each row of a table into one fuzz input file: a merge frame is built from the row, stored
// through an archive and appended to a short header. The header carries what the frame itself does
// not hold, namely the field type, the mode and the cell text. Files are named after their row, so
// a new run overwrites the old seeds.
TEST(FrameSeeds, WriteSeedCorpus)
{
    if (qEnvironmentVariableIsEmpty("VESK_WRITE_SEEDS"))
        GTEST_SKIP() << "set VESK_WRITE_SEEDS=1 to rewrite fuzz/corpus/merge_frame";
    const QString dir = QStringLiteral(VESK_SOURCE_DIR "/fuzz/corpus/merge_frame");
    QDir().mkpath(dir);
    struct Seed {
        const char *name;
        int type, mode, column;
        std::string cell;
        int vertical, format, flips;
    } seeds[] = {
        {"text", 0, 0, 0, "Plain\r\ntext 12", 0, 0, 0},
        {"text-format", 0, 0, 0, "1234.5", 0, 4, 1},
        {"date-format", 0, 0, 0, "2019/5/1", 1, 3, 2},
        {"postcode", 0, 1, 1, "123-4567", 0, 0, 0},
        {"name", 0, 1, 2, Sjis("山田　太郎"), 1, 0, 0},
        {"address", 0, 1, 3, Sjis("本町1-2\r\nABCビル101"), 1, 0, 0},
        {"image", 1, 0, 0, "missing\\a.png", 0, 0, 0},
        {"jan13", 3, 0, 0, "4901234567894", 0, 0, 1},
        {"code128", 5, 0, 0, "ABC abc", 0, 0, 0},
        {"customer", 10, 0, 0, "10000051-2-3", 0, 0, 0},
    };
    for (const Seed &s : seeds) {
        CLbFrameParts f;
        f.SetRectPoints({0, 0}, {500, 300});
        f.m_nColumn = s.column;
        f.m_style.SetVertical(uint16_t(s.vertical));
        f.m_nNumberFormat = s.format;
        f.SetFlipFlags(uint16_t(s.flips));
        // Field types 2 to 9 stand for barcode types 0 to 7, so "jan13" with 3 gets barcode type
        // 1. Text, image and customer rows keep the default.
        if (s.type >= 2 && s.type <= 9)
            f.m_barcode.m_nType = s.type - 2;
        ArchiveDocument doc;
        QByteArray bytes;
        bytes.append(char(0x00)).append(char(0x0F)); // version 3840
        // The text length goes into a single byte, so a cell must stay below 256 bytes.
        bytes.append(char(s.type)).append(char(s.mode)).append(char(s.cell.size()));
        bytes.append(s.cell.data(), qsizetype(s.cell.size()));
        bytes.append(StoreBytes([&](Archive &ar) { ar.WriteObject(&f); }, &doc));
        QFile out(dir + "/" + s.name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
}
