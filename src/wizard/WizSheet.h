#pragma once
// The layout wizard: one modal sheet of pages that builds a finished layout
// document for one kind of product from the user's answers and a ready-made
// design. The sheet is the wizard's shared state; every page reads and
// writes it, and each page's Next and Back decide which page follows.

#include "foundation/ImeState.h"
#include "platform/ui/Dialog.h"
#include "sheets/FormData.h"
#include "wizard/WizDesignList.h"
#include "wizard/WizRules.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CLbBackGround;
class CLbPage;
class CLbParts;
class CVeskDoc;
class CVeskPrintApp;
class Dc;
class QLabel;
class QPushButton;
class QStackedWidget;
struct IntRect;
class CWizSheet;

// One page of the wizard.
class CWizPage : public QWidget
{
public:
    CWizPage(CWizSheet &sheet, int id, const QString &caption);
    int Id() const { return m_id; }
    QString Caption() const { return m_caption; }
    // Each time the page is shown.
    virtual void OnSetActive();
    // The next page's id, or -1 to stay.
    virtual int OnNext() { return -1; }
    // The page to go back to, or -1 to stay; the base pops the history.
    virtual int OnBack();
    // Finish pressed on this page; false to stay.
    virtual bool OnFinish() { return true; }

protected:
    // While the field has the focus the input method takes the field's
    // kind of content: hiragana for words, direct input for codes (postal
    // code, telephone, e-mail); leaving it puts the user's state back.
    void FollowInputMode(QWidget *field, bool codes);
    bool eventFilter(QObject *watched, QEvent *event) override;

    CWizSheet &m_sheet;

private:
    int m_id;
    QString m_caption;
};

class CWizSheet : public ui::Dialog
{
public:
    static constexpr int kFinished = 12325; // the run's result after Finish
    static constexpr int kCancelled = 2;
    // Wizard buttons.
    enum Buttons { kBack = 1, kNext = 2, kFinish = 4 };

    CWizSheet(CVeskPrintApp &app, int kind, QWidget *parent = nullptr);
    ~CWizSheet() override;

    CVeskPrintApp &App() { return m_app; }
    int Kind() const { return m_nKind; }
    std::string KindName() const { return wiz::KindName(m_nKind); }

    // Page flow.
    CWizPage *Page(int id) const;
    CWizPage *CurrentPage() const;
    void SetActivePage(int id);
    void SetWizardButtons(int flags);
    int WizardButtons() const { return m_buttons; }
    void PressNext();
    void PressBack();
    void PressFinish();
    void PressCancel();
    // Pops the last page of the history (-1 when it is empty).
    int PopHistory();
    std::vector<int> m_history;

    // The wizard's data folder (empty after a message when there is none).
    QString WizardDataFolder(bool quiet = false) const;
    // The design folder of the current label; sets the orientation kind.
    QString GetDesignFolder(bool newYear);
    // The paper code of the current label.
    int GetLabelWizardCode() const;
    // Scans the design folder of the current label; the number of groups.
    int BuildDesignList(bool newYear);
    std::string GetDesignGroupName(int group) const;
    // Opens a design (group -1: a new empty document) as the open design.
    bool OpenDesign(int group, int design);
    void CloseDesign();
    // Where a design of a group stands in the design list; false when the
    // list no longer has it.
    bool FindDesign(const std::string &group, const QString &path, int &groupIndex, int &designIndex) const;
    // Asks before a change drops what the user chose on later pages (what:
    // its names); true when nothing would go or the user agreed.
    bool ConfirmDiscard(const QStringList &what);
    CVeskDoc *DesignDoc() const { return m_pDesignDoc.get(); }
    CLbPage *DesignPage() const;

    // Answers.
    CLbParts *FindTaggedPart(int flag, int n) const;
    void MapSenderAnswers(const std::vector<wiz::AddressRecord> &records, int mode);
    void MapTextAnswer(const std::string &text);
    std::string GetTaggedText() const;
    // Whether the text answer fits every part it goes to (an art text holds
    // fewer bytes than the page's field).
    bool TextAnswerFits(const std::string &text) const;
    void MapCalendarAnswers(int year, int month, bool twelveMonth);
    // The merge data file from a data file or from typed-in addresses (or
    // neither); false after a message when it could not be written.
    bool WriteMergeDataFile(const QString *dataFile, const std::vector<wiz::AddressRecord> *records);
    void ClearAnswers() { m_answers.clear(); }
    const std::vector<std::pair<CLbParts *, std::string>> &Answers() const { return m_answers; }

    // Building.
    CPointD GetLabelSize() const;
    bool TurnsDesign() const;
    // The scale the preview draws the design's label at on a label of the
    // given size.
    double PreviewDesignScale(CLbPage *page, const CPointD &label) const;
    // A part of the design as the build places it: its answer applied,
    // scaled by the preview's scale, turned with the design; null when it
    // would show nothing.
    std::unique_ptr<CLbParts> PlacedDesignPart(CLbParts *part, double scale, bool turn) const;
    // Builds the current label; false when the wizard stays where it is
    // (the data file cannot be read, or the user left the pairing of its
    // columns), with nothing built.
    bool BuildDocument();
    void DiscardBuiltDocument();
    int UpdateMoreLabelsFlag();
    // The built document; the caller takes it.
    CVeskDoc *TakeBuiltDocument();
    CVeskDoc *BuiltDocument() const { return m_pBuilt; }
    void SetPreviewMapping(Dc &dc, double w, double h, const IntRect &rect) const;
    void DrawDesignPreview(Dc &dc, const IntRect &rect);
    void DrawLabelPreview(Dc &dc, const IntRect &rect);
    // The cutting plotter's three registration marks inside the crop-mark
    // margins, in the label preview's mapping.
    void DrawRegistrationMarks(Dc &dc, const IntRect &rect);
    // The illustration (image or metafile) fitted to its room: the largest
    // part of the label the design leaves clear (on a calendar the part
    // above the month), or the label where the design leaves none.
    bool LoadIllustration(const QString &path);
    // The room for a picture of the proportions w : h.
    CRectD IllustrationRoom(double w, double h) const;
    void DeleteIllustration();
    CLbParts *Illustration() const { return m_pIllust.get(); }
    // The picture was fitted to a label of another size or turn than the
    // current one.
    bool IllustrationMisfits() const;
    // The label's background: the design's own, or the one set on the
    // illustration page; the build hands it to the label.
    CLbBackGround *Background() const { return m_pBackground.get(); }
    void SetBackground(std::unique_ptr<CLbBackGround> background);
    // The shape kind of the current label (3 and 4 are discs).
    int LabelShapeKind() const;
    // The square of the current label's centre hole about the origin; all
    // zero for a label without one.
    CRectD GetDiscRect() const;

    // Cut seal and cut letters.
    bool AddCutSealImage(const QString &path);
    void ArrangeCutSeal();
    bool RemoveLastCutSealImage();
    void BuildCutLetters(const std::string &text, const std::string &face, const std::string &westernFace,
                         const QString &size);
    QString GetFirstTextSize() const;
    CRectD GetFirstTextRect() const;

    // The sheet's fields.
    int m_bMoreLabels = 1;
    int m_nOrientation = wiz::kDrawnWide;
    FORMDATA m_sheetDef;
    int m_bPortrait = 1;
    int m_bSameLayout = 1;
    int m_nCurrentLabel = -1;
    // The paper (maker, line, orientation, layout) the later pages' choices
    // were made for; empty before the first Next on the paper page.
    QString m_strPaperKey;
    std::vector<WizDesignGroup> m_groups;
    double m_illustX = 0, m_illustY = 0;
    int m_nIllustStep = 0;
    QString m_strMergeFile;
    int m_nDataChoice = 0; // the data file page's choice
    // A data file's first line names its columns (the data file page's
    // check box): it becomes the column titles, not the first card.
    int m_bDataTitleRow = 1;
    // The column each address role of a design takes, once the user paired
    // the columns of a data file with the address items; every label built
    // afterwards binds its frames the same way.
    std::optional<std::array<int, 9>> m_addressRoles;
    // The design went through the calendar page: the illustration goes into
    // the room the design leaves above its month.
    bool m_bCalendarDesign = false;
    int m_nCutColumns = 5, m_nCutRows = 5;
    uint32_t m_crCutline = 0xC0C0C0;
    // The frame of the cut-letter design's first text as it was opened.
    CRectD m_cutLetterFrame{0, 0, 0, 0};

    bool OnInitDialog() override;
    void OnCancel() override { PressCancel(); }

    // The input-method state the pages' fields save and restore; none when
    // the user turned the program's input-method switching off.
    ImeState *Ime() const { return m_pIme.get(); }

private:
    void Build();
    // Pairs the columns of an imported data file with the address items and
    // keeps the roles they give the design's frames; false when the user
    // cancelled.
    bool AssignAddressColumns(CVeskDoc &doc);
    void ApplyAnswer(CLbParts *clone, const std::string &text) const;
    // A copy of the illustration at its size step and offset.
    std::unique_ptr<CLbParts> PlacedIllustration() const;
    void CropMargins(double out[4]) const;
    // Puts the seals the grid had no cell for back at the front of the
    // design page, in the order they were added.
    void RestoreCutSealSpares(CLbPage &page);
    // Walks the seals into the grid's cells (moving them there with place)
    // and sets aside those beyond its last cell.
    void LayCutSeals(bool place);

    CVeskPrintApp &m_app;
    int m_nKind;
    int m_buttons = 0;
    std::unique_ptr<CVeskDoc> m_pDesignDoc;
    std::vector<std::pair<CLbParts *, std::string>> m_answers;
    std::unique_ptr<CLbParts> m_pIllust;
    // Seals added beyond the cells of the grid, oldest first: kept off the
    // page (so neither drawn nor built) until the grid grows again, because a
    // count lowered for a moment must never cost the user the pictures.
    std::vector<std::unique_ptr<CLbParts>> m_cutSealSpares;
    std::unique_ptr<CLbBackGround> m_pBackground;
    // The user set the background (or none) on the illustration page: a
    // design opened again, or another design, keeps the user's choice.
    bool m_bOwnBackground = false;
    // The label the picture was fitted to: its size and whether the design
    // turns on it.
    CPointD m_illustLabel{0, 0};
    bool m_bIllustTurned = false;
    CVeskDoc *m_pBuilt = nullptr;
    std::map<int, CWizPage *> m_pages;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_title = nullptr;
    QPushButton *m_back = nullptr, *m_next = nullptr, *m_finish = nullptr, *m_cancel = nullptr;
    // Alt+N and Alt+B for 次へ and 戻る over the pages' own mnemonics.
    std::unique_ptr<QObject> m_navKeys;
    std::unique_ptr<ImeState> m_pIme;
};

// Runs the wizard of a kind for the application: its result and, after
// Finish, the document it built.
int RunWizardSheet(CVeskPrintApp &app, int kind, CVeskDoc *&built);
// Lets the application run the wizard (its start menu and "--wizard KIND").
void InstallWizard(CVeskPrintApp &app);
// The papers of the paper lists made for a kind's wizard (kind: its name in
// the lists). False when the main list cannot be read.
bool LoadWizardPapers(const CVeskPrintApp &app, const std::string &kindName,
                      std::vector<std::unique_ptr<FORMDATA>> &papers);
// What the wizard of a kind lacks to be of use: the message that says so
// when no paper is made for it or none of its papers has a design; empty
// when it has what it needs.
QString WizardKindShortage(const CVeskPrintApp &app, int kind);
