// Every value the program reads from the settings file is read within the
// range its field takes: a value out of it reads as the default, and the
// file keeps what it holds. The values are those the code reads, found in
// the sources, and every one of them is tried.
#include "app/FigureDefaults.h"
#include "app/SettingRanges.h"
#include "platform/Profile.h"
#include "textengine/TextDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Every value of every section, as the profile spells and holds it.
std::string Dump(const Profile &p)
{
    std::string out;
    for (const std::string &section : p.GetProfileSections())
        for (const std::string &entry : p.GetProfileEntries(section))
            out += "[" + section + "] " + entry + " = " + p.GetProfileString(section, entry) + "\n";
    return out;
}

// The defaults of new parts as a profile holds them.
std::string DefaultsStored(TextDefaults text, FigureDefaults figure)
{
    Profile p;
    LoadSaveTextDefaults(p, text, true);
    LoadSaveFigureDefaults(p, figure, true);
    return Dump(p);
}

std::string BuiltInDefaults()
{
    Profile empty;
    TextDefaults text;
    FigureDefaults figure;
    LoadSaveTextDefaults(empty, text, false);
    LoadSaveFigureDefaults(empty, figure, false);
    return DefaultsStored(text, figure);
}

// Texts that lie outside a range: whole numbers just past either end and
// far past, and for reals what the text of a real can say beyond them.
std::vector<std::string> Outside(const ProfileRange &r)
{
    auto whole = [](double v) { return std::to_string(static_cast<long long>(v)); };
    switch (r.kind) {
    case ProfileRange::Real:
        return {"1e308", "-1e308", std::to_string(r.hi + 1), std::to_string(r.lo - 1)};
    case ProfileRange::Word:
        return {whole(r.hi + 1), r.lo > 0 ? whole(r.lo - 1) : "65535"};
    case ProfileRange::SignedWord:
        return {whole(r.hi + 1), whole(r.lo - 1), "32767", "32768"};
    case ProfileRange::Int:
        return {whole(r.hi + 1), whole(r.lo - 1), "2147483647", "-2147483648"};
    }
    return {};
}

} // namespace

// The sources read their settings by literal names, and the defaults of
// new parts by the names their tables bind: each one is in the table of
// ranges, so that a setting added later cannot be read unchecked.
TEST(SettingRanges, EverySettingTheProgramReadsIsListed)
{
    std::set<std::string> missing;
    auto check = [&](const std::string &section, const std::string &entry, const QString &where) {
        if (!FindSettingRange(section, entry))
            missing.insert("[" + section + "] " + entry + " (" + where.toStdString() + ")");
    };
    // Reads by literal names (a name made up from a literal and a number,
    // as a list's entries are, is a text its reader parses).
    const QRegularExpression read(
        QStringLiteral(R"re(GetProfile(?:Int|String)\(\s*"([^"]+)"\s*,\s*"([^"]+)"\s*[,)])re"));
    const QRegularExpression envKey(QStringLiteral(R"re(\b(?:fn|colour)\("([A-Za-z]+)")re"));
    int reads = 0;
    QDirIterator files(QStringLiteral(VESK_SOURCE_DIR "/src"), {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QLatin1String("/platform/")))
            continue; // the profile itself, and the framework's window states
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        const QString name = QDir(QStringLiteral(VESK_SOURCE_DIR)).relativeFilePath(path);
        for (auto m = read.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            // Names of their own kind: the sections spelt in Japanese, the
            // window placements and histories (texts their readers parse).
            if (!match.captured(1).at(0).isLetter() || match.captured(1).at(0).unicode() > 0x7F)
                continue;
            ++reads;
            check(match.captured(1).toStdString(), match.captured(2).toStdString(), name);
        }
        if (name.endsWith(QLatin1String("EnvSettings.cpp")))
            for (auto m = envKey.globalMatch(text); m.hasNext();) {
                ++reads;
                check("Config", m.next().captured(1).toStdString(), name);
            }
    }
    EXPECT_GT(reads, 80);
    // Reads by the names the defaults' tables bind.
    Profile stored;
    TextDefaults text;
    FigureDefaults figure;
    LoadSaveTextDefaults(stored, text, true);
    LoadSaveFigureDefaults(stored, figure, true);
    for (const std::string &section : stored.GetProfileSections())
        for (const std::string &entry : stored.GetProfileEntries(section))
            check(section, entry, QStringLiteral("defaults of new parts"));
    std::string list;
    for (const std::string &m : missing)
        list += m + "\n";
    EXPECT_TRUE(missing.empty()) << missing.size() << " settings read without a range:\n" << list;
}

// Each value with a range, stored outside it in the settings file: whole
// numbers read as the caller's default; the defaults of new parts come out
// as the built-in ones, every field of them. The file is left as it was.
TEST(SettingRanges, AValueOutsideItsRangeReadsAsItsDefaultAndStaysInTheFile)
{
    const std::string builtIn = BuiltInDefaults();
    // The values the defaults of new parts are read from, by their table
    // names (numbered ones without their index).
    std::set<std::string> bound;
    {
        Profile stored;
        TextDefaults text;
        FigureDefaults figure;
        LoadSaveTextDefaults(stored, text, true);
        LoadSaveFigureDefaults(stored, figure, true);
        for (const std::string &section : stored.GetProfileSections())
            for (const std::string &entry : stored.GetProfileEntries(section))
                if (const SettingRangeEntry *e = FindSettingRange(section, entry))
                    bound.insert(e->section + std::string("\n") + e->name);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    int tried = 0;
    for (const SettingRangeEntry &e : SettingRangeTable()) {
        if (!e.range)
            continue;
        const bool partDefaults = bound.count(e.section + std::string("\n") + e.name) != 0;
        for (int index = 0; index < std::max(1, e.numbered); index += std::max(1, e.numbered - 1)) {
            const std::string name = e.numbered ? e.name + std::to_string(index) : std::string(e.name);
            for (const std::string &value : Outside(*e.range)) {
                SCOPED_TRACE("[" + std::string(e.section) + "] " + name + " = " + value);
                QFile::remove(path);
                {
                    Profile writer(path);
                    ASSERT_TRUE(writer.WriteProfileString(e.section, name, value));
                    ASSERT_TRUE(writer.sync());
                }
                QFile before(path);
                ASSERT_TRUE(before.open(QIODevice::ReadOnly));
                const QByteArray bytes = before.readAll();
                before.close();
                {
                    Profile profile(path);
                    profile.SetRanges(SettingRange);
                    ++tried;
                    if (partDefaults) {
                        TextDefaults text;
                        FigureDefaults figure;
                        LoadSaveTextDefaults(profile, text, false);
                        LoadSaveFigureDefaults(profile, figure, false);
                        EXPECT_EQ(DefaultsStored(text, figure), builtIn);
                    } else if (e.range->kind == ProfileRange::Int) {
                        EXPECT_EQ(profile.GetProfileInt(e.section, name, 12345), 12345);
                    }
                }
                QFile after(path);
                ASSERT_TRUE(after.open(QIODevice::ReadOnly));
                EXPECT_EQ(after.readAll(), bytes) << "the settings file was changed";
            }
        }
    }
    EXPECT_GT(tried, 300);
}

// The ends of a range are inside it.
TEST(SettingRanges, TheEndsOfARangeAreTaken)
{
    Profile profile;
    profile.SetRanges(SettingRange);
    const struct {
        const char *section, *name, *value;
        double read;
    } cases[] = {{"Config", "Undo", "16", 16},       {"Config", "Undo", "0", 0},
                 {"Config", "GuidelineType", "6", 6}, {"Settings", "FigPenWidth", "16000", 16000},
                 {"Settings", "FigPolyRatio", "0", 0}, {"TextStyle", "TextShadHorzOffset", "65486", -50}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.value);
        profile.WriteProfileString(c.section, c.name, c.value);
        if (std::string(c.section) == "Config") {
            EXPECT_EQ(profile.GetProfileInt(c.section, c.name, -1), int(c.read));
            continue;
        }
        TextDefaults text;
        FigureDefaults figure;
        LoadSaveTextDefaults(profile, text, false);
        LoadSaveFigureDefaults(profile, figure, false);
        const double read = std::string(c.name) == "FigPenWidth"    ? figure.pen.dWidth
                            : std::string(c.name) == "FigPolyRatio" ? figure.shape.dStarRatio
                                                                     : double(text.style.get<int16_t>(ts::ShadHorzOffset));
        EXPECT_EQ(read, c.read);
    }
}
