#include "platform/print/DriverExt.h"
#include "platform/print/CupsMedia.h"

// The PPD interface of libcups is marked deprecated in favour of IPP
// Everywhere, but it is the only place where a queue's own option keywords
// (InputSlot=CD, MediaType=DiscCompat) can be read as the driver names them.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/cups.h>
#include <cups/ppd.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace printing {

namespace {

const QString kInputSlot = QStringLiteral("InputSlot");
const QString kMediaType = QStringLiteral("MediaType");
const QString kQuality = QStringLiteral("StpQuality");
const QString kBorderless = QStringLiteral("StpFullBleed");
const QString kDuplex = QStringLiteral("Duplex");

// Points (1/72 inch) to 0.1 mm.
int TenthMm(double points)
{
    return int(std::lround(points * 254.0 / 72.0));
}

// The driver media keywords of each family's media codes, in code order:
// the codes data/MEDIADATA.DAI lists for a sheet's media number.
const std::vector<const char *> &MediaKeywords(int family)
{
    static const std::vector<const char *> epson = {
        "Plain", "PlainFast", "Postcard", "Matte", "MatteHeavy", "Inkjet", "Coated", "Photo",
        "GlossyPhoto", "Semigloss", "Luster", "GlossyPaper", "Envelope", "GlossyFilm", "Transparency", "Other"};
    static const std::vector<const char *> bj = {
        "Plain", "PhotoPlusGloss2", "GlossyPro", "PhotopaperPlus", "PhotopaperPlusDouble", "GlossyPaper",
        "PhotopaperMatte", "Coated", "InkJetHagaki", "Hagaki", "DiscCompat", "DiscOthers", "TShirt", "Envelope",
        "PhotopaperOther"};
    static const std::vector<const char *> none;
    return family == FamilyEpson ? epson : family == FamilyBJ ? bj : none;
}

// The driver qualities that stand for each of the program's quality names,
// best match first.
struct QualityName {
    const char *name;
    std::vector<const char *> keywords;
};
const std::vector<QualityName> &QualityTable(int family)
{
    // The Epson family's two modes; any other driver quality shows as the
    // first ("mode 3 shows as きれい").
    static const std::vector<QualityName> epson = {
        {"きれい", {"Photo", "High", "HighPhoto", "Best", "UltraPhoto"}},
        {"速い", {"Draft", "Economy", "FastEconomy"}}};
    static const std::vector<QualityName> bj = {{"きれい", {"High", "Photo", "HighPhoto", "Best", "UltraPhoto"}},
                                                {"標準", {"Standard", "None"}},
                                                {"はやい", {"Draft", "Economy", "FastEconomy"}}};
    return family == FamilyEpson ? epson : bj;
}

// Paper codes and their sizes in 0.1 mm (portrait); the printer's own
// numbers first, so that a size finds them before the program's codes.
struct KnownPaper {
    int code, w, l;
};
const KnownPaper kKnownPapers[] = {{8, 2970, 4200},  {9, 2100, 2970},  {11, 1480, 2100}, {12, 2570, 3640},
                                   {13, 1820, 2570}, {43, 1000, 1480}, {66, 4200, 5940}, {1, 2159, 2794},
                                   {5, 2159, 3556},  {70, 1050, 1480}, {88, 1280, 1820}, {PaperPostcard, 1000, 1480},
                                   {PaperReturnPostcard, 1480, 2000}};

bool SizeOfCode(int code, int &w, int &l)
{
    for (const KnownPaper &k : kKnownPapers)
        if (k.code == code) {
            w = k.w;
            l = k.l;
            return true;
        }
    return false;
}

// The media types of a disc in the disc tray, in the order they are tried.
constexpr const char *kDiscMedia[] = {"DiscCompat", "DiscOthers", "CD"};

bool IsDiscMedia(const QString &media)
{
    return std::any_of(std::begin(kDiscMedia), std::end(kDiscMedia),
                       [&](const char *m) { return media == QLatin1String(m); });
}

bool DriverReadable(const DriverOptions &o)
{
    return !o.Of(kMediaType).empty() || !o.Of(kInputSlot).empty();
}

} // namespace

int PaperCodeOfSize(int width, int length)
{
    if (width > length)
        std::swap(width, length);
    for (const KnownPaper &k : kKnownPapers)
        if (k.code < 256 && std::abs(k.w - width) <= 10 && std::abs(k.l - length) <= 10)
            return k.code;
    return 0;
}

int FamilyOfDriver(const QString &makeModel, const QString &manufacturer)
{
    const QString text = (makeModel + QLatin1Char(' ') + manufacturer).toUpper();
    if (text.contains(QLatin1String("EPSON")))
        return FamilyEpson;
    if (text.contains(QLatin1String("CANON")) || text.startsWith(QLatin1String("BJ")))
        return FamilyBJ;
    return FamilyStandard;
}

JobOptions JobOptionsOf(const DeviceMode &mode)
{
    JobOptions job;
    job.inputSlot = mode.Option(kInputSlot);
    job.mediaType = mode.Option(kMediaType);
    job.media = mode.paper;
    job.duplex = mode.duplex;
    for (const auto &[key, value] : mode.options)
        if (key != kInputSlot && key != kMediaType && key != kDuplex && !value.isEmpty())
            job.extra.emplace_back(key, value);
    return job;
}

const std::vector<Choice> &DriverOptions::Of(const QString &key) const
{
    static const std::vector<Choice> none;
    const auto it = choices.find(key);
    return it == choices.end() ? none : it->second;
}

bool DriverOptions::Has(const QString &key, const QString &value) const
{
    const auto &list = Of(key);
    return std::any_of(list.begin(), list.end(), [&](const Choice &c) { return c.id == value; });
}

bool ReadPpdFile(const QString &path, DriverOptions &out)
{
    out = DriverOptions();
    const QByteArray name = QFile::encodeName(path);
    ppd_file_t *ppd = ppdOpenFile(name.constData());
    if (!ppd)
        return false;
    ppdMarkDefaults(ppd);
    out.manufacturer = QString::fromUtf8(ppd->manufacturer ? ppd->manufacturer : "");
    out.makeModel = QString::fromUtf8(ppd->nickname ? ppd->nickname : "");
    // The options the program reads; the colour and density controls of a
    // driver stay with its defaults.
    for (const QString &key : {kInputSlot, kMediaType, kQuality, kBorderless, kDuplex, QStringLiteral("StpInkType")}) {
        ppd_option_t *opt = ppdFindOption(ppd, key.toUtf8().constData());
        if (!opt)
            continue;
        std::vector<Choice> list;
        for (int i = 0; i < opt->num_choices && i < 1000; ++i)
            list.push_back({QString::fromUtf8(opt->choices[i].choice), QString::fromUtf8(opt->choices[i].text)});
        out.choices[key] = std::move(list);
        out.defaults[key] = QString::fromUtf8(opt->defchoice);
    }
    for (int i = 0; i < ppd->num_sizes && i < 2000; ++i) {
        const ppd_size_t &s = ppd->sizes[i];
        if (std::strcmp(s.name, "Custom") == 0)
            continue;
        DriverPaper p;
        p.id = QString::fromUtf8(s.name);
        p.name = p.id;
        if (ppd_choice_t *c = ppdFindChoice(ppdFindOption(ppd, "PageSize"), s.name))
            p.name = QString::fromUtf8(c->text);
        p.width = TenthMm(s.width);
        p.length = TenthMm(s.length);
        out.papers.push_back(p);
    }
    if (ppd_option_t *size = ppdFindOption(ppd, "PageSize"))
        out.defaults[QStringLiteral("PageSize")] = QString::fromUtf8(size->defchoice);
    if (ppd->variable_sizes) {
        out.customSize = true;
        out.minWidth = TenthMm(ppd->custom_min[0]);
        out.minLength = TenthMm(ppd->custom_min[1]);
        out.maxWidth = TenthMm(ppd->custom_max[0]);
        out.maxLength = TenthMm(ppd->custom_max[1]);
    }
    ppdClose(ppd);
    return true;
}

bool ReadDriverOptions(const QString &printer, DriverOptions &out)
{
    out = DriverOptions();
    if (printer.isEmpty())
        return false;
    const QByteArray name = printer.toUtf8();
    // cupsGetPPD2 answers in a buffer of the calling thread: take the name
    // at once, and remove the file as soon as it is read.
    const char *file = cupsGetPPD2(CUPS_HTTP_DEFAULT, name.constData());
    if (!file)
        return false;
    const QString path = QFile::decodeName(file);
    const bool ok = ReadPpdFile(path, out);
    QFile::remove(path);
    if (ok) {
        // The queue's own description of its model beats the PPD's.
        for (const PrinterInfo &p : ListPrinters())
            if (p.name == printer && !p.makeModel.isEmpty())
                out.makeModel = p.makeModel;
    }
    return ok;
}

namespace {

// A PPD page size as the program measures paper: its imageable area turned
// into margins.
PaperInfo PaperOfPpdSize(const ppd_size_t &s, const QString &name)
{
    PaperInfo p;
    p.name = name;
    p.width = TenthMm(s.width);
    p.length = TenthMm(s.length);
    p.left = std::max(0, TenthMm(s.left));
    p.bottom = std::max(0, TenthMm(s.bottom));
    p.right = std::max(0, TenthMm(s.width - s.right));
    p.top = std::max(0, TenthMm(s.length - s.top));
    return p;
}

bool Plausible(const PaperInfo &p)
{
    // Up to ten metres: a roll of continuous paper, not a broken size.
    return p.width > 0 && p.length > 0 && p.width <= 100000 && p.length <= 100000 && p.left + p.right < p.width &&
           p.top + p.bottom < p.length;
}

} // namespace

bool FindJobPaper(const QString &printer, const QString &media, PaperInfo &out)
{
    out = PaperInfo();
    if (printer.isEmpty() || media.isEmpty())
        return false;
    const QByteArray name = printer.toUtf8(), key = media.toUtf8();
    pwg_media_t *pwg = pwgMediaForPWG(key.constData());
    // The queue's own driver first: its keywords name sizes no standard
    // knows (a disc tray's "CD5Inch"), and its imageable area is what the
    // printer really prints.
    if (const char *file = cupsGetPPD2(CUPS_HTTP_DEFAULT, name.constData())) {
        const QByteArray path(file);
        if (ppd_file_t *ppd = ppdOpenFile(path.constData())) {
            ppd_size_t *size = ppdPageSize(ppd, key.constData());
            if (!size && pwg && pwg->ppd)
                size = ppdPageSize(ppd, pwg->ppd);
            if (size)
                out = PaperOfPpdSize(*size, media);
            ppdClose(ppd);
        }
        QFile::remove(QFile::decodeName(path));
        if (Plausible(out))
            return true;
    }
    // A queue without a PPD: the scheduler's media of that name.
    if (cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr)) {
        if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            cups_size_t size;
            if (cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, key.constData(), CUPS_MEDIA_FLAGS_DEFAULT,
                                       &size)) {
                out = PaperOfCupsSize(size, media);
            }
            cupsFreeDestInfo(info);
        }
        cupsFreeDests(1, dest);
        if (Plausible(out))
            return true;
    }
    // A self-describing name carries its size.
    out = PaperInfo();
    if (pwg) {
        out.name = media;
        out.width = pwg->width / 10;
        out.length = pwg->length / 10;
    }
    return Plausible(out);
}

bool DriverExt::OpenFromSetup(const QString &printer, const DeviceMode *given)
{
    Close();
    const QString name = printer.isEmpty() ? DefaultPrinter() : printer;
    DriverOptions options;
    if (name.isEmpty() || !ReadDriverOptions(name, options))
        return false;
    return Open(name, options, given);
}

bool DriverExt::Open(const QString &printer, const DriverOptions &options, const DeviceMode *given)
{
    Close();
    if (m_family != FamilyStandard &&
        (FamilyOfDriver(options.makeModel, options.manufacturer) != m_family || !DriverReadable(options)))
        return false;
    m_options = options;
    if (given) {
        m_mode = *given;
    } else {
        m_mode = DeviceMode();
        for (const auto &[key, value] : options.defaults)
            if (key != QLatin1String("PageSize") && key != kDuplex)
                m_mode.options[key] = value;
        const auto size = options.defaults.find(QStringLiteral("PageSize"));
        if (size != options.defaults.end())
            m_mode.paper = size->second;
        const auto duplex = options.defaults.find(kDuplex);
        if (duplex != options.defaults.end())
            m_mode.duplex = duplex->second == QLatin1String("DuplexNoTumble") ? DuplexLongEdge
                            : duplex->second == QLatin1String("DuplexTumble")  ? DuplexShortEdge
                                                                               : DuplexNone;
    }
    m_mode.printer = printer;
    m_open = true;
    return true;
}

bool DriverExt::CopyFrom(const DriverExt *other)
{
    if (!other || !other->IsOpen())
        return OpenFromSetup(QString());
    // Value copies: nothing of the other object is shared, so either may be
    // closed or destroyed first.
    const DriverOptions options = other->m_options;
    const DeviceMode mode = other->m_mode;
    return Open(mode.printer, options, &mode);
}

void DriverExt::Close()
{
    m_open = false;
    m_options = DriverOptions();
    m_mode = DeviceMode();
}

std::optional<DeviceMode> DriverExt::GetDevModeCopy() const
{
    if (!m_open)
        return std::nullopt;
    return m_mode;
}

QString DriverExt::MediaKeywordOfCode(int family, int32_t code)
{
    const auto &table = MediaKeywords(family);
    return code >= 0 && size_t(code) < table.size() ? QString::fromLatin1(table[size_t(code)]) : QString();
}

bool DriverExt::SetOption(const QString &key, const QString &value)
{
    if (!m_open || !m_options.Has(key, value))
        return false;
    m_mode.options[key] = value;
    return true;
}

QString DriverExt::NameOf(const QString &key) const
{
    const QString id = m_mode.Option(key);
    for (const Choice &c : m_options.Of(key))
        if (c.id == id)
            return c.name;
    return QString();
}

bool DriverExt::SetByName(const QString &key, const QString &name)
{
    for (const Choice &c : m_options.Of(key))
        if (c.name == name)
            return SetOption(key, c.id);
    return false;
}

const DriverPaper *DriverExt::FindPaperBySize(int width, int length) const
{
    // Within a millimetre: PPD sizes are whole points. The plain size
    // before any borderless or variant entry of the same size.
    const DriverPaper *found = nullptr;
    for (const DriverPaper &p : m_options.papers)
        if (std::abs(p.width - width) <= 10 && std::abs(p.length - length) <= 10) {
            const bool plain = !p.id.contains(QLatin1Char('.'));
            if (!found || (plain && found->id.contains(QLatin1Char('.'))))
                found = &p;
        }
    return found;
}

bool DriverExt::SetTrayAndMedia(bool cdSheet, const std::vector<int32_t> *mediaCodes)
{
    if (!m_open)
        return false;
    bool ok = true;
    const auto &sources = m_options.Of(kInputSlot);
    auto discSlot = std::find_if(sources.begin(), sources.end(), [](const Choice &c) {
        return c.id == QLatin1String("CD") || c.id.startsWith(QLatin1String("CD")) ||
               c.id.contains(QLatin1String("Disc"), Qt::CaseInsensitive);
    });
    if (cdSheet) {
        // The disc tray, the 12 cm disc paper and portrait; a driver with no
        // disc tray cannot print a disc sheet as one.
        if (discSlot == sources.end())
            ok = false;
        else
            m_mode.options[kInputSlot] = discSlot->id;
        const auto disc = std::find_if(m_options.papers.begin(), m_options.papers.end(),
                                       [](const DriverPaper &p) { return p.id == QLatin1String("CD5Inch"); });
        if (disc != m_options.papers.end()) {
            m_mode.paper = disc->id;
        } else if (const DriverPaper *a4 = FindPaperBySize(2100, 2970)) {
            m_mode.paper = a4->id;
        }
        m_mode.orientation = 1;
        for (const char *media : kDiscMedia)
            if (SetOption(kMediaType, QString::fromLatin1(media)))
                break;
    } else if (discSlot != sources.end() && m_mode.Option(kInputSlot) == discSlot->id) {
        // A sheet of paper never goes to the disc tray a disc job chose.
        const auto def = m_options.defaults.find(kInputSlot);
        QString slot = def != m_options.defaults.end() ? def->second : QString();
        if (slot == discSlot->id || slot.isEmpty())
            for (const Choice &c : sources)
                if (c.id != discSlot->id) {
                    slot = c.id;
                    break;
                }
        m_mode.options[kInputSlot] = slot;
    }
    if (!cdSheet && IsDiscMedia(m_mode.Option(kMediaType))) {
        // Nor on the disc media: the driver's own default, else plain paper.
        const auto def = m_options.defaults.find(kMediaType);
        if (def == m_options.defaults.end() || IsDiscMedia(def->second) || !SetOption(kMediaType, def->second))
            SetOption(kMediaType, MediaKeywordOfCode(m_family, 0));
    }
    if (mediaCodes) {
        bool chosen = false;
        for (int32_t code : *mediaCodes) {
            const QString keyword = MediaKeywordOfCode(m_family, code);
            if (!keyword.isEmpty() && SetOption(kMediaType, keyword)) {
                chosen = true;
                break;
            }
        }
        // No media of the sheet: the driver's plain paper.
        if (!chosen && !cdSheet)
            SetOption(kMediaType, MediaKeywordOfCode(m_family, 0));
    }
    return ok;
}

bool DriverExt::SetPaperSize(int code, int orientation, int width, int length)
{
    if (!m_open)
        return false;
    int w = 0, l = 0;
    const DriverPaper *paper = nullptr;
    if (code != PaperUser && SizeOfCode(code, w, l))
        paper = FindPaperBySize(w, l);
    if (paper) {
        m_mode.paper = paper->id;
        m_mode.paperWidth = paper->width;
        m_mode.paperLength = paper->length;
    } else if (m_options.customSize && width > 0 && length > 0) {
        // A user size the driver cannot take is clamped to its range, not
        // refused.
        w = std::clamp(width, m_options.minWidth, std::max(m_options.minWidth, m_options.maxWidth));
        l = std::clamp(length, m_options.minLength, std::max(m_options.minLength, m_options.maxLength));
        m_mode.paper = QStringLiteral("Custom.%1x%2mm").arg(w / 10.0, 0, 'f', 1).arg(l / 10.0, 0, 'f', 1);
        m_mode.paperWidth = w;
        m_mode.paperLength = l;
    }
    m_mode.orientation = orientation == 2 ? 2 : 1;
    return true;
}

bool DriverExt::DuplexSupported() const
{
    return m_options.Has(kDuplex, QStringLiteral("DuplexNoTumble"));
}

bool DriverExt::EnableDuplex()
{
    return SetDuplex(m_mode.orientation == 1 ? DuplexLongEdge : DuplexShortEdge);
}

bool DriverExt::SetDuplex(int duplex)
{
    if (!m_open)
        return false;
    // Only a driver that offers duplex takes it; the others keep theirs.
    if (DuplexSupported() || duplex == DuplexNone || duplex == DuplexSimplex) {
        m_mode.duplex = duplex;
        m_mode.options[kDuplex] = duplex == DuplexLongEdge    ? QStringLiteral("DuplexNoTumble")
                                  : duplex == DuplexShortEdge ? QStringLiteral("DuplexTumble")
                                                              : QStringLiteral("None");
        if (!DuplexSupported())
            m_mode.options.erase(kDuplex);
    }
    return true;
}

std::vector<Choice> DriverExt::Papers() const
{
    std::vector<Choice> out;
    for (const DriverPaper &p : m_options.papers)
        out.push_back({p.id, p.name});
    return out;
}

QString DriverExt::CurrentPaper() const
{
    for (const DriverPaper &p : m_options.papers)
        if (p.id == m_mode.paper)
            return p.name;
    return QString();
}

bool DriverExt::SetPaperByName(const QString &name)
{
    for (const DriverPaper &p : m_options.papers)
        if (p.name == name) {
            m_mode.paper = p.id;
            m_mode.paperWidth = p.width;
            m_mode.paperLength = p.length;
            return true;
        }
    return false;
}

QStringList DriverExt::QualityNames() const
{
    QStringList out;
    for (const QualityName &q : QualityTable(m_family))
        for (const char *k : q.keywords)
            if (m_options.Has(kQuality, QString::fromLatin1(k))) {
                out << QString::fromUtf8(q.name);
                break;
            }
    return out;
}

QString DriverExt::CurrentQuality() const
{
    const QString id = m_mode.Option(kQuality);
    if (id.isEmpty())
        return QString();
    const auto &table = QualityTable(m_family);
    for (const QualityName &q : table)
        for (const char *k : q.keywords)
            if (id == QLatin1String(k))
                return QString::fromUtf8(q.name);
    return m_family == FamilyEpson ? QString::fromUtf8(table.front().name) : QString();
}

bool DriverExt::SetQualityByName(const QString &name)
{
    for (const QualityName &q : QualityTable(m_family))
        if (name == QString::fromUtf8(q.name))
            for (const char *k : q.keywords)
                if (SetOption(kQuality, QString::fromLatin1(k)))
                    return true;
    return false;
}

bool DriverExt::BorderlessSupported() const
{
    return m_options.Has(kBorderless, QStringLiteral("True"));
}

bool DriverExt::SetBorderless(bool on)
{
    return SetOption(kBorderless, on ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace printing
