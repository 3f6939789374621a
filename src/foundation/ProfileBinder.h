#pragma once
// One value of the profile bound to a place in memory, read or written by
// the same line of code, so that the load and the store of a settings
// table can never drift apart. Whole numbers are kept as DWORDs; 16-bit
// fields are written widened and read back cut to 16 bits; reals are kept
// as text with six decimals and read back as the text's leading number.

#include "foundation/AttributeRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Profile;

class ProfileBinder
{
public:
    ProfileBinder(Profile &profile, std::string section, bool store);

    bool Storing() const { return m_store; }

    void Int(const std::string &name, int32_t &v, int32_t def);
    void Colour(const std::string &name, COLORREF &v, COLORREF def);
    void Word(const std::string &name, uint16_t &v, uint16_t def);
    void Real(const std::string &name, double &v, const char *def);
    void Face(const std::string &name, std::string &v, const char *def);

    // Fields of a raw record, by offset.
    template <class R> void Int(const std::string &name, R &rec, size_t off, int32_t def)
    {
        int32_t v = rec.template get<int32_t>(off);
        Int(name, v, def);
        rec.template set<int32_t>(off, v);
    }
    template <class R> void Word(const std::string &name, R &rec, size_t off, uint16_t def)
    {
        uint16_t v = rec.template get<uint16_t>(off);
        Word(name, v, def);
        rec.template set<uint16_t>(off, v);
    }
    template <class R> void Real(const std::string &name, R &rec, size_t off, const char *def)
    {
        double v = rec.template get<double>(off);
        Real(name, v, def);
        rec.template set<double>(off, v);
    }

    // The leading decimal number of a text, without regard to the locale; 0
    // when there is none (or it is not finite).
    static double LeadingNumber(const std::string &s);
    // A numbered value's name: the name followed by the index in decimal.
    static std::string Numbered(const std::string &name, int i) { return name + std::to_string(i); }

private:
    Profile &m_profile;
    std::string m_section;
    bool m_store;
};

// A fill record under one prefix ("Back", "Fig", "FigShadow"): mode, hatch,
// the two colours ("<prefix>Fill...") and the gradient ("<prefix>Grad...").
// Every such record starts white with an orange second colour.
void BindFillParam(ProfileBinder &b, const std::string &prefix, FILLPARAM &fill, COLORREF faceDefault = 0xFFFFFF);
