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
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSettings;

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
    std::unique_ptr<QSettings> m_settings;
    std::map<std::string, Section> m_sections; // key: name folded to lower case
};
