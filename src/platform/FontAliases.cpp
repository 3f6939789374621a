#include "platform/FontAliases.h"

#include <QFont>
#include <fontconfig/fontconfig.h>
#include <mutex>

namespace fonts {

const std::vector<FaceAlias> &faceAliases()
{
    // The fixed-pitch Windows faces go to the fixed-pitch IPA faces and the
    // proportional ("Ｐ", UI) ones to the proportional ones, so that text keeps
    // its widths; IPAex stands in when only that package is installed, and
    // the Noto CJK faces that most desktops carry when neither is (Noto has
    // no fixed-pitch serif face: both Mincho names take its one serif).
    static const std::vector<FaceAlias> table = {
        {"ＭＳ 明朝", true, {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP"}},
        {"ＭＳ Ｐ明朝", true, {"IPAPMincho", "IPAexMincho", "Noto Serif CJK JP"}},
        {"ＭＳ ゴシック", true, {"IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP"}},
        {"ＭＳ Ｐゴシック", true, {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP"}},
        {"MS UI Gothic", true, {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP"}},
        {"MS Mincho", false, {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP"}},
        {"MS PMincho", false, {"IPAPMincho", "IPAexMincho", "Noto Serif CJK JP"}},
        {"MS Gothic", false, {"IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP"}},
        {"MS PGothic", false, {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP"}},
    };
    return table;
}

const FaceAlias *findAlias(const std::string &utf8Name)
{
    for (const FaceAlias &a : faceAliases())
        if (utf8Name == a.windowsName)
            return &a;
    return nullptr;
}

namespace {

std::string xmlEscape(const char *s)
{
    std::string out;
    for (; *s; ++s) {
        switch (*s) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += *s;
        }
    }
    return out;
}

} // namespace

std::string aliasFontconfigXml()
{
    std::string xml = "<?xml version=\"1.0\"?>\n"
                      "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                      "<fontconfig>\n";
    for (const FaceAlias &a : faceAliases()) {
        // A strong binding, so that the alias wins over the generic fallbacks
        // the system configuration appends (a bare "sans-serif" would give a
        // monospaced Latin face for "ＭＳ Ｐゴシック"). Only where the name is the
        // one asked for, though: the system's own lists for the generic
        // families ("sans-serif", "serif", "monospace", "system-ui") carry
        // "MS Gothic", "MS Mincho" and "MS UI Gothic" among their fallbacks,
        // and a strong Japanese face there outranks the Latin faces before
        // it, so that every widget drew its Latin text ("mm", "pt", "%") with
        // the narrow half-width glyphs of a fixed-pitch Japanese face.
        xml += "  <match target=\"pattern\">\n    <test qual=\"first\" name=\"family\"><string>";
        xml += xmlEscape(a.windowsName);
        xml += "</string></test>\n    <edit name=\"family\" mode=\"prepend\" binding=\"strong\">\n";
        for (const char *t : a.targets) {
            xml += "      <string>";
            xml += xmlEscape(t);
            xml += "</string>\n";
        }
        xml += "    </edit>\n  </match>\n";
    }
    xml += "</fontconfig>\n";
    return xml;
}

bool installAliases()
{
    static std::once_flag once;
    static bool accepted = false;
    std::call_once(once, [] {
        FcInit();
        std::string xml = aliasFontconfigXml();
        FcConfig *config = FcConfigGetCurrent();
        accepted = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(xml.c_str()), FcTrue);
        for (const FaceAlias &a : faceAliases()) {
            QStringList targets;
            for (const char *t : a.targets)
                targets << QString::fromUtf8(t);
            QFont::insertSubstitutions(QString::fromUtf8(a.windowsName), targets);
        }
    });
    return accepted;
}

} // namespace fonts
