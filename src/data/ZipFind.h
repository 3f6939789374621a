#pragma once
// "住所の検索": finds an address in the postal-code dictionary by postal code,
// telephone number or corporate name, or by browsing prefecture, city and
// town, and gives back the chosen postal code, prefecture, city and town.
//
// The caller fills m_strZip1, m_strZip2, m_strCity (the address text to
// start from) and m_strTel, runs DoModal, and on IDOK reads m_strZip1 (the
// whole chosen code), m_strPref, m_strCity, m_strTown, m_strHojin and
// m_nZipDicCheck. Every handler is a plain member, so tests drive the dialog
// without a person: OnInitDialog, the searches, the selections and OnOK.

#include <QDialog>

#include <string>
#include <vector>

class Profile;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
struct ZIPQUERY;

class CZipFind : public QDialog
{
public:
    CZipFind(ZIPQUERY &query, Profile &profile, QWidget *parent = nullptr);
    // Writes Config\ZipDicCheck, after Cancel too.
    ~CZipFind() override;

    // OnInitDialog, then the modal run; IDOK or IDCANCEL.
    int DoModal();

    bool OnInitDialog();
    void OnSearchZip();   // 1658 "郵便番号で検索"
    void OnSearchTel();   // 815 "電話番号で検索"
    void OnSearchHojin(); // 816 "法人名で検索"
    void OnShowAll();     // 716 "全住所を表示"
    void OnSelchangePref();
    void OnSelchangeCity();
    void OnSelchangeTown();
    void OnOK();

    // Control values to the fields (save) or back.
    void DoDataExchange(bool save);

    // Fields.
    std::string m_strZip1; // first part; after OK the whole chosen code
    std::string m_strZip2;
    std::string m_strTel;
    std::string m_strHojin;
    std::string m_strPref;
    std::string m_strCity; // before the run: the address text to start from
    std::string m_strTown;
    int m_nZipDicCheck = 1;
    int m_nHojinCheck = 0;
    // True when OK took a corporate entry (m_strHojin is then its name).
    bool m_bHojinTaken = false;
    // Code set of the searches: old codes when the settings ask for them.
    int m_nCodeSet;

    QListWidget *m_listPref;
    QListWidget *m_listCity;
    QListWidget *m_listTown;
    QListWidget *m_listHojin;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void accept() override { OnOK(); }

private:
    struct SubEntry {
        std::string zip, name, text;
    };
    struct TownEntry {
        std::string zip, name, text;
        std::vector<SubEntry> subs;
    };
    struct HojinEntry {
        std::string zip, name, address;
    };

    int SearchByZipKey();
    int RunTownListing();
    void FillPrefs();
    void FillCities();
    void FillTowns();
    void FillHojin(bool clearOnly);
    void ResetList(QListWidget *list, bool disable);
    void ShowNotFound();
    // The message, and the lists emptied and disabled.
    void ShowFailedSearch(bool corporateListToo);
    void ShowFoundPlaces();
    // The town model entry and sub-entry (-1: none) of a town line.
    bool TownOfLine(int line, int &town, int &sub) const;

    ZIPQUERY &m_query;
    Profile &m_profile;
    std::vector<TownEntry> m_towns;
    std::vector<HojinEntry> m_hojin;

    QLineEdit *m_editZip1;
    QLineEdit *m_editZip2;
    QLineEdit *m_editTel;
    QLineEdit *m_editHojin;
    QCheckBox *m_checkPref;
    QCheckBox *m_checkHojin;
};
