#pragma once
// The user's settings: sections of named values, kept in an INI file under
// the XDG config folder. Section and value names are matched without regard
// to case (the first spelling written is the one the file keeps), and every
// read names its default, so a missing or unreadable value never fails.
//
// Names and string values are code page 932 bytes, as the rest of the model
// holds them; the file itself is UTF-8.

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSettings;

// The values a setting accepts. Whole numbers are compared as stored (Int),
// or cut to the 16 bits their field keeps, read without or with a sign
// (Word, SignedWord); reals (Real) are compared once read from their text.
struct ProfileRange {
    enum Kind { Int, Word, SignedWord, Real };
    Kind kind = Int;
    double lo = 0, hi = 0;
    bool Holds(double v) const { return v >= lo && v <= hi; }
};
// The range of a value by its section and name (as the caller spells them),
// or none when any value will do.
using ProfileRanges = std::function<std::optional<ProfileRange>(const std::string &section, const std::string &entry)>;

class Profile
{
public:
    // A profile kept in memory only (tests, tools, and code that runs before
    // the application has installed its own).
    Profile();
    // A profile in the INI file at path (created on the first write).
    explicit Profile(const QString &iniPath);
    ~Profile();
    Profile(const Profile &) = delete;
    Profile &operator=(const Profile &) = delete;

    // <XDG config folder>/<company>/<application>.ini
    static QString defaultPath(const QString &company, const QString &application);

    // A value stored outside the range its setting accepts (SetRanges) reads
    // as the default; the file keeps what it holds.
    int GetProfileInt(const std::string &section, const std::string &entry, int defaultValue) const;
    std::string GetProfileString(const std::string &section, const std::string &entry,
                                 const std::string &defaultValue = std::string()) const;
    // False, with data emptied, when the value is missing or not binary.
    bool GetProfileBinary(const std::string &section, const std::string &entry, std::vector<uint8_t> &data) const;

    // Writes return false when the file cannot be written; the value is kept
    // in memory all the same.
    bool WriteProfileInt(const std::string &section, const std::string &entry, int value);
    bool WriteProfileString(const std::string &section, const std::string &entry, const std::string &value);
    bool WriteProfileBinary(const std::string &section, const std::string &entry, const uint8_t *data, size_t size);
    // Removes one value, or a whole section.
    bool DeleteProfileValue(const std::string &section, const std::string &entry);
    bool DeleteProfileSection(const std::string &section);

    bool HasProfileValue(const std::string &section, const std::string &entry) const;
    // Names of the values of a section, as spelt in the file.
    std::vector<std::string> GetProfileEntries(const std::string &section) const;
    // The names of the sections that hold a value, as first written.
    std::vector<std::string> GetProfileSections() const;

    // The ranges of the values the program reads (none: every value is
    // taken as stored). Whole numbers are checked here, by GetProfileInt;
    // 16-bit fields and reals by their readers, through Range.
    void SetRanges(ProfileRanges ranges) { m_ranges = std::move(ranges); }
    std::optional<ProfileRange> Range(const std::string &section, const std::string &entry) const
    {
        return m_ranges ? m_ranges(section, entry) : std::nullopt;
    }

    // Writes pending changes to the file; false when it cannot.
    bool sync();
    const QString &path() const { return m_path; }

    // The profile the application installed, or a profile in memory when none
    // is (so that library code and tests read their defaults).
    static Profile &app();
    // Installs the application's profile (nullptr: back to the one in memory);
    // the caller keeps ownership and uninstalls it before it goes.
    static void setApp(Profile *profile);

private:
    struct Value {
        std::string name;  // as first written
        QString text;      // ints and strings
        QByteArray binary; // binary values
        bool isBinary = false;
    };
    struct Section {
        std::string name;
        std::map<std::string, Value> values; // key: name folded to lower case
    };

    const Value *find(const std::string &section, const std::string &entry) const;
    Value &slot(const std::string &section, const std::string &entry);
    bool persist(const std::string &section, const Value &value);
    void load();

    QString m_path;
    ProfileRanges m_ranges;
    std::unique_ptr<QSettings> m_settings;
    std::map<std::string, Section> m_sections; // key: name folded to lower case
};
