/*
 * Keeps settings in a two-level map of sections and values, with a QSettings INI file behind it
 * when a path was given. The constructor loads the file into the map once, and from then on reads
 * are answered from the map alone. A write goes through slot, which finds or creates the entry,
 * and then persist, which passes it to QSettings; deletions change both sides. Keys are folded
 * names, while each entry remembers its first spelling for the file. One installed profile can be
 * reached globally, with an in-memory one standing in.
 */
#include "platform/Profile.h"

#include "platform/Codepage.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace {

QString toQ(const std::string &cp932)
{
    return codepage::toUnicode(cp932);
}

std::string fromQ(const QString &text)
{
    return codepage::fromUnicodeLossy(text);
}

// Names compare without regard to case, as the registry compares them.
std::string fold(const std::string &name)
{
    // Section and value names are nearly always ASCII, which code page 932
    // keeps as it is and whose case folds to a-z: every read of a setting
    // folds its names, and the start reads hundreds.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string folded = name;
        for (char &c : folded)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return folded;
    }
    // Double-byte characters of code page 932 can have a second byte in the range A-Z, so folding
    // byte by byte would corrupt them. The result is UTF-8 and serves only as a map key.
    return toQ(name).toCaseFolded().toStdString();
}

Profile *g_installed = nullptr;

} // namespace

Profile::Profile() = default;

Profile::Profile(const QString &iniPath) : m_path(iniPath)
{
    m_settings = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
    load();
}

Profile::~Profile()
{
    // Clears the global pointer so that app() cannot return a destroyed profile.
    if (g_installed == this)
        g_installed = nullptr;
    if (m_settings)
        m_settings->sync();
}

QString Profile::defaultPath(const QString &company, const QString &application)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(company + QLatin1Char('/') + application + QStringLiteral(".ini"));
}

Profile &Profile::app()
{
    if (g_installed)
        return *g_installed;
    // Created on first use and shared by every caller until the program ends, so values written to
    // it are seen by later readers.
    static Profile inMemory;
    return inMemory;
}

void Profile::setApp(Profile *profile)
{
    g_installed = profile;
}

// Goes one level deep: groups, then the keys directly inside them. Names that differ only in case
// land in the same slot, where the later one read replaces the value.
void Profile::load()
{
    const QStringList groups = m_settings->childGroups();
    for (const QString &group : groups) {
        m_settings->beginGroup(group);
        const QStringList keys = m_settings->childKeys();
        for (const QString &key : keys) {
            QVariant v = m_settings->value(key);
            Value &value = slot(fromQ(group), fromQ(key));
            // QSettings restores the byte array type from the INI file, which is how binary values
            // are told from text after a restart.
            if (v.typeId() == QMetaType::QByteArray) {
                value.isBinary = true;
                value.binary = v.toByteArray();
            } else {
                value.text = v.toString();
            }
        }
        m_settings->endGroup();
    }
}

// Unlike slot, a lookup creates nothing. The pointer refers into the map and is valid until that
// value or its section is deleted.
const Profile::Value *Profile::find(const std::string &section, const std::string &entry) const
{
    auto s = m_sections.find(fold(section));
    if (s == m_sections.end())
        return nullptr;
    auto v = s->second.values.find(fold(entry));
    return v == s->second.values.end() ? nullptr : &v->second;
}

Profile::Value &Profile::slot(const std::string &section, const std::string &entry)
{
    Section &s = m_sections[fold(section)];
    if (s.name.empty())
        s.name = section;
    Value &v = s.values[fold(entry)];
    if (v.name.empty())
        v.name = entry;
    return v;
}

// Expects a value obtained from slot, so its section already exists. The key uses the stored
// spellings: after a first write as "Width", a write to "width" updates the same line instead of
// adding a second. Without a file there is nothing to fail, hence true.
bool Profile::persist(const std::string &section, const Value &value)
{
    if (!m_settings)
        return true;
    const Section &s = m_sections[fold(section)];
    QString key = toQ(s.name) + QLatin1Char('/') + toQ(value.name);
    if (value.isBinary)
        m_settings->setValue(key, value.binary);
    else
        m_settings->setValue(key, value.text);
    return m_settings->isWritable();
}

int Profile::GetProfileInt(const std::string &section, const std::string &entry, int defaultValue) const
{
    const Value *v = find(section, entry);
    if (!v || v->isBinary)
        return defaultValue;
    bool ok = false;
    // Stored as a 32-bit value: anything from INT_MIN to UINT_MAX reads back.
    qlonglong n = v->text.trimmed().toLongLong(&ok, 0);
    // Base 0 above also accepts hexadecimal text such as 0x10. The unsigned half of the range
    // wraps to negative: 4294967295 passes here and becomes -1 below.
    if (!ok || n < qlonglong(INT32_MIN) || n > qlonglong(UINT32_MAX))
        return defaultValue;
    const int value = int(int32_t(uint32_t(n)));
    // The range is tested on the wrapped int, and only for the Int kind; other kinds are returned
    // unchecked.
    if (const auto range = Range(section, entry); range && range->kind == ProfileRange::Int && !range->Holds(value))
        return defaultValue;
    return value;
}

std::string Profile::GetProfileString(const std::string &section, const std::string &entry,
                                      const std::string &defaultValue) const
{
    const Value *v = find(section, entry);
    if (!v || v->isBinary)
        return defaultValue;
    return fromQ(v->text);
}

bool Profile::GetProfileBinary(const std::string &section, const std::string &entry, std::vector<uint8_t> &data) const
{
    data.clear();
    const Value *v = find(section, entry);
    if (!v || !v->isBinary)
        return false;
    data.assign(v->binary.begin(), v->binary.end());
    return true;
}

bool Profile::WriteProfileInt(const std::string &section, const std::string &entry, int value)
{
    Value &v = slot(section, entry);
    // A write may change the kind of an existing value, so the flag is set anew and the other
    // representation emptied.
    v.isBinary = false;
    v.binary.clear();
    v.text = QString::number(value);
    return persist(section, v);
}

bool Profile::WriteProfileString(const std::string &section, const std::string &entry, const std::string &value)
{
    Value &v = slot(section, entry);
    v.isBinary = false;
    v.binary.clear();
    v.text = toQ(value);
    return persist(section, v);
}

bool Profile::WriteProfileBinary(const std::string &section, const std::string &entry, const uint8_t *data, size_t size)
{
    Value &v = slot(section, entry);
    v.isBinary = true;
    v.text.clear();
    v.binary = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    return persist(section, v);
}

bool Profile::DeleteProfileValue(const std::string &section, const std::string &entry)
{
    auto s = m_sections.find(fold(section));
    if (s == m_sections.end())
        return false;
    auto v = s->second.values.find(fold(entry));
    if (v == s->second.values.end())
        return false;
    // The file entry goes first because its key is built from names that the erase below destroys.
    if (m_settings)
        m_settings->remove(toQ(s->second.name) + QLatin1Char('/') + toQ(v->second.name));
    s->second.values.erase(v);
    return true;
}

bool Profile::DeleteProfileSection(const std::string &section)
{
    auto s = m_sections.find(fold(section));
    if (s == m_sections.end())
        return false;
    // Removing a group name from QSettings drops all the keys under it.
    if (m_settings)
        m_settings->remove(toQ(s->second.name));
    m_sections.erase(s);
    return true;
}

bool Profile::HasProfileValue(const std::string &section, const std::string &entry) const
{
    return find(section, entry) != nullptr;
}

// Names come in the order of their folded keys, not in file order.
std::vector<std::string> Profile::GetProfileEntries(const std::string &section) const
{
    std::vector<std::string> names;
    auto s = m_sections.find(fold(section));
    if (s != m_sections.end())
        for (const auto &[key, value] : s->second.values)
            names.push_back(value.name);
    return names;
}

std::vector<std::string> Profile::GetProfileSections() const
{
    std::vector<std::string> names;
    for (const auto &[key, section] : m_sections)
        if (!section.values.empty())
            names.push_back(section.name);
    return names;
}

bool Profile::sync()
{
    if (!m_settings)
        return true;
    // The folder may not exist on a first run, so it is made before the file is written.
    if (QFileInfo fi(m_path); !fi.dir().exists())
        QDir().mkpath(fi.absolutePath());
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
