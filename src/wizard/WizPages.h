#pragma once
// The pages of the wizard sheet. Each keeps its answers in plain members
// that tests drive; Next and Back return the page that follows.

#include "foundation/widgets/NumberSpinBox.h"
#include "wizard/WizSheet.h"

#include <QFrame>

#include <functional>

class CBackGroundDialog;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QTabBar;
class QToolButton;

// A white frame a page draws its picture into.
class WizPreviewFrame : public QFrame
{
public:
    explicit WizPreviewFrame(QWidget *parent, std::function<void(Dc &, const IntRect &)> paint);
    std::function<void(QMouseEvent *)> onPress, onMove, onDoubleClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;

private:
    std::function<void(Dc &, const IntRect &)> m_paint;
};

// Paper (524): maker, model and layout, orientation, one design or one per label.
class CWizForm : public CWizPage
{
public:
    explicit CWizForm(CWizSheet &sheet);
    void OnSetActive() override;
    int OnNext() override;
    int OnBack() override { return CWizSheet::kCancelled; }
    // Loads the papers naming the kind; false when the list could not be read.
    bool LoadPapers();
    const FORMDATA *GetSelectedPaper() const;
    void SelectMaker(const std::string &maker);
    void SelectLine(int line);

    std::vector<std::unique_ptr<FORMDATA>> m_papers;
    std::string m_maker, m_selectedText;
    int m_nLayout = 0, m_nOrientation = 0;
    bool m_loaded = false;
    QComboBox *m_makers;
    QListWidget *m_models;
    QButtonGroup *m_layoutGroup, *m_orientGroup;

private:
    void FillModels();
    void UpdateLayoutRadios();
    WizPreviewFrame *m_preview;
    std::vector<const FORMDATA *> m_lines;
};

// Label position (526): the label to design on the sheet's picture.
class CWizLabel : public CWizPage
{
public:
    explicit CWizLabel(CWizSheet &sheet);
    int OnNext() override;
    int OnBack() override;
    int m_nSelected = -1;
    WizPreviewFrame *m_preview;

private:
    IntRect m_lastRect{};
};

// Design (502): thumbnails by group, four at a time, or a large preview.
class CWizDesign : public CWizPage
{
public:
    explicit CWizDesign(CWizSheet &sheet);
    void OnSetActive() override;
    int OnNext() override;
    int OnBack() override;
    void ClickThumbnail(int k, bool twice);
    void TogglePreview();
    void Reset();
    // The design the user picked is in the sheet's design list (true when
    // none was picked).
    bool StillListed() const;
    int m_nPreviewMode = 0, m_nFirst = 0, m_nSelected = -1;
    // The picked design by its group's name and its file, which outlive a
    // new design list.
    std::string m_strPickedGroup;
    QString m_strPickedPath;
    QTabBar *m_tabs;
    QPushButton *m_buttons[4];
    QScrollBar *m_scroll;
    QPushButton *m_toggle;
    WizPreviewFrame *m_preview;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A double click on a thumbnail picks the design and goes on.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillThumbnails();
    void UpdateControls(int position);
    void RefreshButtons();
    int Group() const;
    void RememberPick();
};

// A page that edits a list of address records, one at a time, with a
// counter and the first, previous, next and last buttons.
struct WizFieldSpec;
class CWizRecordPage : public CWizPage
{
public:
    CWizRecordPage(CWizSheet &sheet, int id, const QString &caption, const WizFieldSpec *fields, int count);
    void Navigate(int which);
    int m_nMode = 0, m_nCurrent = 0;
    std::vector<wiz::AddressRecord> m_records;
    QLineEdit *m_edits[12] = {};

protected:
    // The fields into the current record; false, with the record and the
    // fields as they were, when one holds what the document cannot.
    bool Store();
    void Show();
    // Makes the counter and the step buttons into a row of the page.
    void AddNavigation(QHBoxLayout *row);
    const WizFieldSpec *m_fields;
    int m_nFields;
    QLabel *m_counter = nullptr;
    QPushButton *m_nav[4] = {};
};

// Sender (500): name and address of a card's owner or a sender; four
// blocks on planner pages.
class CWizAddress : public CWizRecordPage
{
public:
    explicit CWizAddress(CWizSheet &sheet);
    void OnSetActive() override;
    int OnNext() override;
    int OnBack() override;
    void ResetRecords();
    QString m_strPrompt;

private:
    QLabel *m_prompt;
    QWidget *m_rows[12] = {};
    QLabel *m_labels[12] = {};
};

// Merge data (523): read a file, type the addresses, or none for now.
class CWizDataFile : public CWizPage
{
public:
    explicit CWizDataFile(CWizSheet &sheet);
    void OnSetActive() override;
    int OnNext() override;
    int OnBack() override;
    QButtonGroup *m_choice;
    QCheckBox *m_titleRow;
    // The data file chosen last.
    QString m_strDataPath;
};

// Addressee (529): the addresses typed in, one record each.
class CWizAtena : public CWizRecordPage
{
public:
    explicit CWizAtena(CWizSheet &sheet);
    void OnSetActive() override;
    int OnNext() override;
    int OnBack() override;
    void ResetRecords();
    void AddRecord();
    void DeleteRecord();

private:
    QWidget *m_telRow;
};

// Free text (509).
class CWizText : public CWizPage
{
public:
    explicit CWizText(CWizSheet &sheet);
    void OnSetActive() override;
    int OnNext() override;
    int OnBack() override;
    QLineEdit *m_edit;
};

// Calendar (522): year and month.
class CWizCalendar : public CWizPage
{
public:
    explicit CWizCalendar(CWizSheet &sheet);
    void OnSetActive() override;
    int OnNext() override;
    int OnBack() override;
    bool m_bTwelveMonth = false;
    NumberSpinBox *m_year, *m_month;

private:
    QWidget *m_monthRow;
};

// Illustration (525): one picture, its size and place.
class CWizIllust : public CWizPage
{
public:
    explicit CWizIllust(CWizSheet &sheet);
    void OnSetActive() override;
    int OnNext() override;
    int OnBack() override;
    bool AddImage(const QString &path);
    void SetSizeRange();
    void SetPlacement(int step, double x, double y);
    // Moves the picture by a drag of (dx, dy) pixels in the preview.
    void Drag(int dx, int dy);
    // "背景の設定(&B)": the simple background dialog on a working copy.
    void EditBackground();
    std::function<int(CBackGroundDialog &)> runBackgroundDialog; // tests answer it
    QScrollBar *m_size;
    WizPreviewFrame *m_preview;

private:
    void UpdateButtons();
    QPushButton *m_add, *m_delete, *m_reset;
    QLabel *m_large, *m_small;
    QPoint m_last;
    IntRect m_frame{};
};

class CutSealCountBox;

// Cut seal (604): pictures in a grid.
class CWizCutSeal : public CWizPage
{
public:
    explicit CWizCutSeal(CWizSheet &sheet);
    int OnNext() override;
    int OnBack() override;
    void CountsChanged();
    CutSealCountBox *m_rows, *m_columns;
    WizPreviewFrame *m_preview;
    QString m_lastFile;
};

// Cut letters (636): text, faces and size.
class CWizFontText : public CWizPage
{
public:
    explicit CWizFontText(CWizSheet &sheet);
    void OnSetActive() override;
    int OnNext() override;
    int OnBack() override;
    QLineEdit *m_text;
    QComboBox *m_face, *m_western, *m_size;
    // The text before the last edit, put back when an edit makes it too long.
    QString m_previousText;
    bool m_filled = false;
};

// Finish (503): the label as it will be built.
class CWizFin : public CWizPage
{
public:
    explicit CWizFin(CWizSheet &sheet);
    void OnSetActive() override;
    bool OnFinish() override;
    void MakeAnother();
    QPushButton *m_another;
    QLabel *m_note;
    WizPreviewFrame *m_preview;
};
