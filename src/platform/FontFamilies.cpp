// The installed outline families, as the font choosers list them.
#include "platform/Codepage.h"
#include "platform/FamiliesInBackground.h"
#include "platform/File.h"
#include "platform/Font.h"
#include "platform/FontAliases.h"
#include "platform/FontEngine.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <charconv>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace fonts {
namespace {

using detail::Engine;
using detail::FaceInfo;
using detail::FontFace;

std::string getString(FcPattern *p, const char *object, int k)
{
    FcChar8 *s = nullptr;
    if (FcPatternGetString(p, object, k, &s) == FcResultMatch && s)
        return reinterpret_cast<const char *>(s);
    return {};
}

// The name a family goes by in a Japanese session: its Japanese name when it
// has one, else its own (for families with a typographic and a legacy name,
// the legacy one, which fontconfig lists last).
std::string displayName(FcPattern *p)
{
    std::string chosen;
    for (int k = 0;; ++k) {
        std::string name = getString(p, FC_FAMILY, k);
        if (name.empty())
            break;
        std::string lang = getString(p, FC_FAMILYLANG, k);
        if (lang == "ja")
            return name;
        chosen = name;
    }
    return chosen;
}

// What the list tells of a face beyond fontconfig's answers, read from the
// face's own tables.
struct FaceFacts {
    bool usable = false; // FreeType opens it as a scalable face
    bool japanese = false;
    uint8_t pitchAndFamily = 0;
};

FaceFacts factsOf(const FaceInfo *info)
{
    FaceFacts f;
    if (info) {
        f.usable = true;
        f.japanese = info->japanese;
        f.pitchAndFamily = info->pitchAndFamily;
    }
    return f;
}

// Opening every installed face with FreeType took most of the start-up, so
// the facts of each face are kept in a file of the cache folder with the
// time and size of its font file; a face whose file changed is read again.
// The file is ours but lives outside the program: every line is checked.
class FactsCache
{
public:
    struct Stamp {
        int64_t mtimeNs = 0;
        int64_t size = 0;
        bool operator==(const Stamp &) const = default;
    };

    explicit FactsCache(QString path) : m_path(std::move(path)) { Load(); }

    static std::optional<Stamp> StampOf(const std::string &file)
    {
        struct stat st;
        if (::stat(file.c_str(), &st) != 0)
            return std::nullopt;
        return Stamp{int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, int64_t(st.st_size)};
    }

    // The facts of a face: kept ones when its file is unchanged, else read
    // with FreeType.
    FaceFacts Get(const std::string &file, int index)
    {
        const std::string key = Key(file, index);
        const std::optional<Stamp> stamp = StampOf(file);
        auto it = m_entries.find(key);
        if (stamp && it != m_entries.end() && it->second.stamp == *stamp) {
            it->second.used = true;
            return it->second.facts;
        }
        const std::optional<FaceInfo> info = Engine::instance().readInfo(file, index);
        const FaceFacts facts = factsOf(info ? &*info : nullptr);
        if (stamp) {
            m_entries[key] = Entry{*stamp, facts, true};
            m_changed = true;
        }
        return facts;
    }

    // Writes the faces asked for this time when anything changed.
    void Save()
    {
        for (const auto &e : m_entries)
            if (!e.second.used)
                m_changed = true;
        if (!m_changed || m_path.isEmpty())
            return;
        std::string text = kHeader;
        text += '\n';
        for (const auto &[key, e] : m_entries) {
            if (!e.used)
                continue;
            const size_t cut = key.rfind('\n');
            text += std::to_string(e.stamp.mtimeNs) + ' ' + std::to_string(e.stamp.size) + ' ' +
                    key.substr(cut + 1) + ' ' + (e.facts.usable ? '1' : '0') + ' ' + (e.facts.japanese ? '1' : '0') +
                    ' ' + std::to_string(int(e.facts.pitchAndFamily)) + ' ' + key.substr(0, cut) + '\n';
        }
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QSaveFile out(m_path);
        if (out.open(QIODevice::WriteOnly) && out.write(text.data(), qint64(text.size())) == qint64(text.size()))
            CommitSaveFile(out);
    }

private:
    static constexpr const char *kHeader = "vesk font facts 2";
    static constexpr qint64 kMaxBytes = 16 << 20;

    struct Entry {
        Stamp stamp;
        FaceFacts facts;
        bool used = false;
    };

    static std::string Key(const std::string &file, int index) { return file + '\n' + std::to_string(index); }

    template <typename T>
    static bool Number(std::string_view &line, T &out)
    {
        const char *end = line.data() + line.size();
        auto [p, ec] = std::from_chars(line.data(), end, out);
        if (ec != std::errc() || p == end || *p != ' ')
            return false;
        line.remove_prefix(size_t(p - line.data()) + 1);
        return true;
    }

    void Load()
    {
        QFile in(m_path);
        if (m_path.isEmpty() || !OpenForReading(in) || in.size() > kMaxBytes)
            return;
        const QByteArray bytes = in.readAll();
        std::string_view rest(bytes.constData(), size_t(bytes.size()));
        bool first = true;
        while (!rest.empty()) {
            const size_t nl = rest.find('\n');
            if (nl == std::string_view::npos)
                break; // a cut-off last line is not trusted
            std::string_view line = rest.substr(0, nl);
            rest.remove_prefix(nl + 1);
            if (first) {
                if (line != kHeader)
                    return;
                first = false;
                continue;
            }
            Entry e;
            int index = 0, usable = 0, japanese = 0, pitch = 0;
            if (!Number(line, e.stamp.mtimeNs) || !Number(line, e.stamp.size) || !Number(line, index) ||
                !Number(line, usable) || !Number(line, japanese) || !Number(line, pitch) || line.empty() ||
                line[0] != '/' || index < 0 || usable < 0 || usable > 1 || japanese < 0 || japanese > 1 ||
                pitch < 0 || pitch > 255)
                continue;
            e.facts = FaceFacts{usable == 1, japanese == 1, uint8_t(pitch)};
            m_entries[Key(std::string(line), index)] = e;
        }
    }

    QString m_path;
    std::map<std::string, Entry> m_entries; // ordered, so that the file is the same for the same faces
    bool m_changed = false;
};

// The record of a face under a name, as the enumeration hands it out.
std::optional<ENUMLOGFONT> record(const FaceFacts &fi, const std::string &utf8Name, const std::string &utf8FullName,
                                  const std::string &utf8Style)
{
    std::optional<std::string> name = codepage::fromUtf8(utf8Name);
    if (!name || name->empty() || name->size() > size_t(LF_FACESIZE - 1) || (*name)[0] == '@')
        return std::nullopt;
    ENUMLOGFONT e;
    LOGFONT &lf = e.elfLogFont;
    // A nominal size; callers take only the character set, pitch and family
    // and face name and choose their own size.
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = fi.japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = fi.pitchAndFamily;
    lf.setFaceName(*name);
    copyTextField(e.elfFullName, sizeof e.elfFullName, codepage::fromUtf8(utf8FullName).value_or(*name));
    copyTextField(e.elfStyle, sizeof e.elfStyle, codepage::fromUtf8(utf8Style).value_or(std::string()));
    return e;
}

std::vector<ENUMLOGFONT> enumerate()
{
    std::vector<ENUMLOGFONT> list;
    FcInit();
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_FULLNAME, FC_FILE, FC_INDEX,
                                            FC_FONTFORMAT, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet *set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set)
        return list;

    // One face per family: the regular upright one when there is one.
    struct Pick {
        FcPattern *pattern;
        int score;
    };
    std::vector<std::string> order;
    std::map<std::string, Pick> picks;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern *p = set->fonts[i];
        std::string format = getString(p, FC_FONTFORMAT, 0);
        if (format != "TrueType" && format != "CFF")
            continue;
        std::string name = displayName(p);
        if (name.empty())
            continue;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(p, FC_SLANT, 0, &slant);
        int score = std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0);
        auto it = picks.find(name);
        if (it == picks.end()) {
            picks.emplace(name, Pick{p, score});
            order.push_back(name);
        } else if (score < it->second.score) {
            it->second = Pick{p, score};
        }
    }
    Engine &engine = Engine::instance();
    FactsCache facts(familyCacheFile());
    std::set<std::string> names;
    for (const std::string &name : order) {
        FcPattern *p = picks[name].pattern;
        int index = 0;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        const FaceFacts face = facts.Get(getString(p, FC_FILE, 0), index);
        if (!face.usable)
            continue;
        std::string full = getString(p, FC_FULLNAME, 0);
        if (auto e = record(face, name, full.empty() ? name : full, getString(p, FC_STYLE, 0))) {
            if (names.insert(e->elfLogFont.faceName()).second)
                list.push_back(*e);
        }
    }
    FcFontSetDestroy(set);
    facts.Save();

    // The Windows names of the alias table, where what they stand for is here.
    for (const FaceAlias &alias : faceAliases()) {
        if (!alias.listed)
            continue;
        bool exact = false;
        FontFace *face = engine.resolve(alias.windowsName, true, &exact);
        if (!face || !exact)
            continue;
        if (auto e = record(factsOf(&face->info()), alias.windowsName, alias.windowsName, "Regular")) {
            if (names.insert(e->elfLogFont.faceName()).second)
                list.push_back(*e);
        }
    }
    return list;
}

std::mutex listMutex;
std::optional<std::vector<ENUMLOGFONT>> cached;

} // namespace

QString familyCacheFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("vesk/font-faces"));
}

std::vector<ENUMLOGFONT> installedFamilies()
{
    std::lock_guard lock(listMutex);
    if (!cached)
        cached = enumerate();
    return *cached;
}

void refreshInstalledFamilies()
{
    std::lock_guard lock(listMutex);
    cached = enumerate();
}

FamiliesInBackground::FamiliesInBackground() : m_thread([] { installedFamilies(); }) {}

FamiliesInBackground::~FamiliesInBackground()
{
    m_thread.join();
}

} // namespace fonts
