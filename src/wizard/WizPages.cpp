/*
 * Implements the pages of the label wizard and the helpers they share. The pages keep their
 * answers in the common CWizSheet: OnNext checks the input, stores it and returns the id of the
 * next page, or -1 to stay, and on success pushes its own id onto the sheet's history, from which
 * OnBack usually takes the way back. The paper page leads to the label page, the design page or
 * one of the two cut pages; the chosen design then decides which questions come before the finish
 * page. OnSetActive brings a page in line with the sheet and the design that is open.
 */
#include "foundation/widgets/NumberSpinBox.h"
#include "foundation/widgets/FoldingField.h"
#include "wizard/WizPages.h"

#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "document/ViewFileDialog.h"
#include "image/DIB.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/Codepage.h"
#include "parts/LbBackGround.h"
#include "platform/DcDevice.h"
#include "props_figure/BackGroundDialog.h"
#include "platform/Messages.h"
#include "sheets/SheetList.h"
#include "sheets/dialogs/DialogSupport.h"
#include "view/VeskView.h"
#include "platform/Profile.h"
#include "foundation/Geometry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Q(const std::string &cp932)
{
    return codepage::toUnicode(cp932);
}

// Characters outside code page 932 are converted lossily and not reported. Typed answers that the
// document keeps go through FieldBytes instead, which refuses them.
std::string Cp(const QString &text)
{
    return codepage::fromUnicode(text).value_or(codepage::fromUnicodeLossy(text));
}

const QString kNoWizardData = QStringLiteral("ｳｨｻﾞｰﾄﾞﾃﾞｰﾀが見つかりません。");
const QString kChooseDesign = QStringLiteral("ﾃﾞｻﾞｲﾝを選択してください。");

QRadioButton *Radio(QWidget *parent, QButtonGroup *group, unsigned id, const QString &text, int value)
{
    auto *radio = new QRadioButton(text, parent);
    ui::SetControlId(radio, id);
    // The value becomes the button's id in the group, which checkedId and idClicked hand back, so
    // pages can store and compare it directly.
    group->addButton(radio, value);
    return radio;
}

QPushButton *Button(QWidget *parent, unsigned id, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    ui::SetControlId(button, id);
    // Inside a dialog an auto-default button would take the Enter key for itself.
    button->setAutoDefault(false);
    return button;
}

// A typed answer as the document keeps it. A character code page 932
// cannot hold is refused as every field of the program refuses it: the
// message, the field focused with its text as typed, the page kept.
bool FieldBytes(QLineEdit *field, std::string &out)
{
    const std::optional<std::string> bytes = codepage::fromUnicode(field->text());
    if (!bytes) {
        messageBox(QStringLiteral("入力された文字の中に使用できない文字が含まれています。"), MB_OK | MB_ICONEXCLAMATION,
                   field->window());
        FocusFieldAtFault(field);
        return false;
    }
    // Written on success only, so after a refusal the caller's string is as it was.
    out = *bytes;
    return true;
}

// The 64 characters a name or a text of the wizard holds: what is typed,
// committed or pasted past them is refused whole with why, never cut.
void LimitText(QLineEdit *edit, const QString &what)
{
    constexpr int kMaxChars = 64;
    edit->setMaxLength(kMaxChars);
    TakeCommitsWhole(edit, {nullptr, {}, [what] { return QStringLiteral("%1は%2文字まで入力可能です").arg(what).arg(kMaxChars); }});
}

QLineEdit *Edit(QWidget *parent, unsigned id)
{
    auto *edit = new QLineEdit(parent);
    ui::SetControlId(edit, id);
    return edit;
}

// An open-file dialog, or the test's answer.
bool AskOpenFile(CWizSheet &sheet, const QString &title, const QString &filter, QString &path)
{
    if (sheet.App().fileDialogHook)
        return sheet.App().fileDialogHook(true, filter, path);
    // The path goes in as the place to start from and comes out as the choice; a cancelled dialog
    // leaves it empty.
    path = QFileDialog::getOpenFileName(&sheet, title, path, filter);
    return !path.isEmpty();
}

// The program's open dialog with its preview, in image mode, or the test's
// answer. filter: "name|patterns|...||", empty for every picture kind.
bool AskPictureFile(CWizSheet &sheet, const QString &title, const QString &filter, const QString &defaultExtension,
                    const QString &folder, QString &path)
{
    if (sheet.App().fileDialogHook) {
        // The hook receives the start folder in the path, as the dialog would receive it, and
        // replaces it with its answer.
        path = folder;
        return sheet.App().fileDialogHook(true, filter, path);
    }
    CViewFileDialog dlg(defaultExtension, QString(), CViewFileDialog::ImageMode, filter, &sheet);
    dlg.setWindowTitle(title);
    dlg.SetInitialFolder(folder);
    if (dlg.DoModal() != IDOK)
        return false;
    path = dlg.GetPathName();
    return !path.isEmpty();
}

// The step buttons of a record list: first, previous, next, last.
void AddNavButtons(QWidget *page, QHBoxLayout *row, QPushButton *nav[4], const std::function<void(int)> &go)
{
    // The position in this table is the step number handed to the callback: 0 first, 1 previous, 2
    // next, 3 last. CounterText enables the buttons by the same positions.
    const struct {
        unsigned id;
        const char *text;
    } spec[4] = {{1597, "<<"}, {1371, "<"}, {1291, ">"}, {1041, ">>"}};
    for (int i = 0; i < 4; ++i) {
        nav[i] = Button(page, spec[i].id, QString::fromLatin1(spec[i].text));
        nav[i]->setFixedWidth(36);
        // The callback is copied into the connection, because the reference may name a temporary
        // that is gone after this call.
        QObject::connect(nav[i], &QPushButton::clicked, page, [go, i] { go(i); });
        row->addWidget(nav[i]);
    }
}

// Returns the text for the counter and, on the way, enables the step buttons that lead somewhere.
// Index 0 of 3 gives " 1/ 3" with first and previous disabled; with a single record all four are
// disabled.
QString CounterText(int current, int count, QPushButton *nav[4])
{
    const bool several = count >= 2;
    nav[0]->setEnabled(several && current > 0);
    nav[1]->setEnabled(several && current > 0);
    nav[2]->setEnabled(several && current < count - 1);
    nav[3]->setEnabled(several && current < count - 1);
    return QString::asprintf("%2d/%2d", current + 1, count);
}

} // namespace

// ------------------------------------------------------------ the frame

WizPreviewFrame::WizPreviewFrame(QWidget *parent, std::function<void(Dc &, const IntRect &)> paint)
    : QFrame(parent), m_paint(std::move(paint))
{
    ui::SetControlId(this, 1406);
    setFrameShape(QFrame::Box);
    setMinimumSize(220, 180);
}

void WizPreviewFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DeviceDc dc(&painter);
    // A whole label in a few hundred pixels: its text is small on screen,
    // and drawn without grey levels its thin strokes fall apart into dots.
    dc.SetSmoothText(true);
    const IntRect all{2, 2, width() - 2, height() - 2};
    dc.FillRect(all, Brush::Solid(0xFFFFFF));
    // The page's callback draws in a rectangle five pixels inside the widget: 220 by 180 pixels
    // give 5, 5, 215, 175. A widget squeezed below that leaves no area, and the callback is not
    // called.
    const IntRect inner{5, 5, width() - 5, height() - 5};
    if (m_paint && inner.right > inner.left && inner.bottom > inner.top)
        m_paint(dc, inner);
}

void WizPreviewFrame::mousePressEvent(QMouseEvent *e)
{
    if (onPress)
        onPress(e);
}

void WizPreviewFrame::mouseMoveEvent(QMouseEvent *e)
{
    // Moves are passed on only while the left button is held, so a handler can treat what it gets
    // as steps of a drag.
    if (onMove && (e->buttons() & Qt::LeftButton))
        onMove(e);
}

void WizPreviewFrame::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (onDoubleClick)
        onDoubleClick(e);
}

// ----------------------------------------------------------------- paper

// After a change on the paper or the label page: what the later pages
// chose that no longer applies (the label clicked when the paper changed;
// the design when the new list lacks it; the picture when the label's size
// or turn changed) goes, the user asked first. False, with nothing dropped,
// when the user keeps it. paperChanged: the paper changed under the label
// clicked; settled: the current label and its design list are known.
static bool DropWhatNoLongerApplies(CWizSheet &s, bool paperChanged, bool settled)
{
    auto *label = static_cast<CWizLabel *>(s.Page(wiz::kPageLabel));
    auto *design = static_cast<CWizDesign *>(s.Page(wiz::kPageDesign));
    const bool dropLabel = paperChanged && label->m_nSelected >= 0;
    // StillListed searches the sheet's present groups, so the list for the new label has to be
    // built before this is asked; settled says that it was.
    const bool dropDesign = settled && !design->StillListed();
    const bool dropPicture = settled && s.IllustrationMisfits();
    QStringList lost;
    if (dropLabel)
        lost << QStringLiteral("ﾗﾍﾞﾙの位置");
    if (dropDesign)
        lost << QStringLiteral("ﾃﾞｻﾞｲﾝ");
    if (dropPicture)
        lost << QStringLiteral("ｲﾒｰｼﾞ");
    // The question comes after all three tests and before the first removal, so one answer covers
    // everything that would be lost.
    if (!s.ConfirmDiscard(lost))
        return false;
    if (dropLabel)
        label->m_nSelected = -1;
    if (dropDesign)
        design->Reset();
    if (dropPicture)
        s.DeleteIllustration();
    return true;
}

// The paper page: the maker chosen filters the list of models. m_lines runs parallel to the rows
// of m_models and points into m_papers, so both must be filled together and m_papers must not
// change while rows stand. m_nOrientation is 0 for upright and 1 for turned; m_nLayout is 0 for
// all labels alike and 1 for labels designed one by one.
CWizForm::CWizForm(CWizSheet &sheet) : CWizPage(sheet, wiz::kPagePaper, QStringLiteral("用紙の設定"))
{
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("ﾒｰｶｰ(&M)"), this), 0, 0);
    m_makers = new QComboBox(this);
    ui::SetControlId(m_makers, 1273);
    grid->addWidget(m_makers, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("型番・面付け(&T)"), this), 2, 0);
    m_models = new QListWidget(this);
    ui::SetControlId(m_models, 1326);
    grid->addWidget(m_models, 3, 0);
    m_layoutGroup = new QButtonGroup(this);
    m_orientGroup = new QButtonGroup(this);
    auto *radios = new QHBoxLayout;
    radios->addWidget(Radio(this, m_layoutGroup, 1399, QStringLiteral("すべて同じ"), 0));
    radios->addWidget(Radio(this, m_layoutGroup, 1019, QStringLiteral("ﾗﾍﾞﾙ単位"), 1));
    radios->addSpacing(12);
    radios->addWidget(Radio(this, m_orientGroup, 1360, QStringLiteral("縦置き"), 0));
    radios->addWidget(Radio(this, m_orientGroup, 1251, QStringLiteral("横置き"), 1));
    grid->addLayout(radios, 4, 0, 1, 2);
    // Draws the paper as it was loaded and passes the turn as a flag. The sheet's own copy is
    // converted and rotated later, in OnNext.
    m_preview = new WizPreviewFrame(this, [this](Dc &dc, const IntRect &r) {
        const FORMDATA *paper = GetSelectedPaper();
        if (!paper)
            return;
        const bool upright = m_nOrientation == 0;
        paper->SetPreviewMapping(dc, nullptr, upright, r);
        paper->DrawPreview(dc, true, upright, false);
    });
    grid->addWidget(m_preview, 0, 1, 4, 1);
    connect(m_makers, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) {
            m_maker = Cp(m_makers->itemText(i));
            FillModels();
        }
    });
    // The text of the row is kept besides the row number, because FillModels rebuilds the list and
    // finds the choice again by its text.
    connect(m_models, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && size_t(row) < m_lines.size())
            m_selectedText = Cp(m_models->item(row)->text());
        UpdateLayoutRadios();
        m_preview->update();
    });
    connect(m_models, &QListWidget::itemDoubleClicked, this, [this] { m_sheet.PressNext(); });
    connect(m_orientGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_nOrientation = id;
        m_preview->update();
    });
    connect(m_layoutGroup, &QButtonGroup::idClicked, this, [this](int id) { m_nLayout = id; });
}

bool CWizForm::LoadPapers()
{
    return LoadWizardPapers(m_sheet.App(), m_sheet.KindName(), m_papers);
}

// Loads the papers at the first activation, then rebuilds the page's controls from the sheet's
// flags and the remembered maker. It ends in FillModels, which restores the model.
void CWizForm::OnSetActive()
{
    m_sheet.SetWizardButtons(CWizSheet::kBack | CWizSheet::kNext);
    if (!m_loaded) {
        // Set before the papers are read, so a failed load is reported once and not tried again at
        // each return to the page.
        m_loaded = true;
        const bool read = LoadPapers();
        if (m_papers.empty()) {
            messageBox(read ? QStringLiteral("該当する用紙情報が見つかりません。")
                            : QStringLiteral("用紙情報が読み込めませんでした。"),
                       MB_OK, &m_sheet);
        } else {
            // Starting values, given at the first load only; on later visits the sheet holds what
            // the user chose.
            m_sheet.m_bSameLayout = 1;
            m_sheet.m_bPortrait = m_sheet.Kind() == wiz::kPhotoSeal ? 0 : 1;
        }
    }
    // The sheet's flags have the opposite sense of the button ids: m_bPortrait 1 is button 0, and
    // m_bSameLayout 1 is button 0.
    m_nOrientation = m_sheet.m_bPortrait ? 0 : 1;
    m_nLayout = m_sheet.m_bSameLayout ? 0 : 1;
    m_orientGroup->button(m_nOrientation)->setChecked(true);
    m_layoutGroup->button(m_nLayout)->setChecked(true);
    // For these two kinds the turn is shown but cannot be changed; the checked button still
    // supplies the value read by OnNext.
    const bool fixedOrientation = m_sheet.Kind() == wiz::kDeliveryForm || m_sheet.Kind() == wiz::kPostcard;
    for (QAbstractButton *b : m_orientGroup->buttons())
        b->setEnabled(!fixedOrientation);
    // The makers are listed once each, in the order in which the papers first name them.
    std::vector<std::string> makers;
    for (const auto &p : m_papers)
        if (std::find(makers.begin(), makers.end(), p->companyName) == makers.end())
            makers.push_back(p->companyName);
    if (m_maker.empty() && !makers.empty())
        m_maker = makers.front();
    {
        // Unblocked, the first item added would become current and run the handler, which would
        // overwrite m_maker with the first maker before it is looked up below.
        const QSignalBlocker block(m_makers);
        m_makers->clear();
        for (const std::string &m : makers)
            m_makers->addItem(Q(m));
        const auto it = std::find(makers.begin(), makers.end(), m_maker);
        m_makers->setCurrentIndex(it == makers.end() ? 0 : int(it - makers.begin()));
        // A remembered maker that the papers no longer name is replaced by the first, so m_maker
        // agrees with what the box shows.
        if (it == makers.end() && !makers.empty())
            m_maker = makers.front();
    }
    FillModels();
}

// Goes through the box, whose change signal sets m_maker and refills the models. An unknown maker
// changes nothing.
void CWizForm::SelectMaker(const std::string &maker)
{
    const int i = m_makers->findText(Q(maker));
    if (i >= 0)
        m_makers->setCurrentIndex(i);
}

void CWizForm::SelectLine(int line)
{
    m_models->setCurrentRow(line);
}

// Rebuilds the model rows and m_lines for the current maker and selects the remembered model
// again. The paper page calls it on activation and whenever the maker changes.
void CWizForm::FillModels()
{
    m_lines.clear();
    // Blocked until the function returns: clearing and filling move the current row, and the row
    // handler would overwrite m_selectedText before it is searched for. The radios and the preview
    // are therefore updated by hand at the end.
    const QSignalBlocker block(m_models);
    m_models->clear();
    for (const auto &p : m_papers) {
        if (p->companyName != m_maker)
            continue;
        char head[64];
        // The product name is padded to 15 bytes, and two spaces follow. A product ABC with grids
        // of 2 by 5 and 3 by 4 labels reads "ABC", the padding, then "2×5, 3×4".
        std::snprintf(head, sizeof head, "%-15s  ", p->productName.c_str());
        std::string line = head;
        if (p->layoutKind == 1 &&
            (p->groupName == wiz::Cp932("タックシール") || p->groupName == wiz::Cp932("連続紙"))) {
            std::vector<BlockGrid> grids;
            p->GetBlockGrids(grids);
            if (grids.empty())
                line += wiz::Cp932("  固定");
            for (size_t i = 0; i < grids.size(); ++i)
                line += (i ? ", " : "") + std::to_string(grids[i].columns) + wiz::Cp932("×") +
                        std::to_string(grids[i].rows);
        }
        // The standard postcard serves the postcard wizard twice: plain, and
        // as the New Year card whose designs stand in a folder of their own.
        if (m_sheet.KindName() == wiz::Cp932("はがき宛名") && p->paperKind == 6 &&
            (p->groupName == wiz::Cp932("定形") || p->groupName == wiz::Cp932("定型"))) {
            // Both rows point to the same paper, which is entered twice to keep m_lines parallel.
            // The row's text alone tells the two cards apart, and OnNext looks at how it begins.
            for (const char *card : {"官製はがき       ", "年賀はがき       "}) {
                m_models->addItem(Q(wiz::Cp932(card)));
                m_lines.push_back(p.get());
            }
            continue;
        }
        m_models->addItem(Q(line));
        m_lines.push_back(p.get());
    }
    if (m_selectedText.empty() && m_models->count() > 0)
        m_selectedText = Cp(m_models->item(0)->text());
    int pick = 0;
    // A row matches when it begins with the remembered text, so a shorter text finds its row too.
    // The first match wins, and without one row 0 is taken.
    for (int i = 0; i < m_models->count(); ++i)
        if (Cp(m_models->item(i)->text()).rfind(m_selectedText, 0) == 0) {
            pick = i;
            break;
        }
    if (m_models->count() > 0) {
        m_models->setCurrentRow(pick);
        // After a fallback to row 0 the remembered text must follow, since it becomes part of the
        // paper key in OnNext.
        m_selectedText = Cp(m_models->item(pick)->text());
    }
    UpdateLayoutRadios();
    m_preview->update();
}

// Null when no row is current, which includes an empty list.
const FORMDATA *CWizForm::GetSelectedPaper() const
{
    const int row = m_models->currentRow();
    return row >= 0 && size_t(row) < m_lines.size() ? m_lines[size_t(row)] : nullptr;
}

// The choice between one design for all and label by label is offered for two labels or more, and
// not for layout kind 2. Disabled buttons keep their check, so checkedId goes on giving a value.
void CWizForm::UpdateLayoutRadios()
{
    const FORMDATA *paper = GetSelectedPaper();
    const int count = paper ? paper->GetLabelCount() : 0;
    const bool enable = paper && count >= 2 && paper->layoutKind != 2;
    for (QAbstractButton *b : m_layoutGroup->buttons())
        b->setEnabled(enable);
}

// Moves the chosen paper into the sheet and decides the next page. The sheet is changed first,
// because building the design list and the checks for lost choices work on its new state; if one
// of them stops the move, putBack restores the old state and the page stays.
int CWizForm::OnNext()
{
    const FORMDATA *paper = GetSelectedPaper();
    if (!paper)
        return -1;
    m_nOrientation = m_orientGroup->checkedId();
    m_nLayout = m_layoutGroup->checkedId();
    CWizSheet &s = m_sheet;
    // Maker, model, turn and layout in one string: upright paper with label-by-label layout ends
    // in "01". An empty earlier key means the page was never passed, and that does not count as a
    // change.
    const QString key = Q(m_maker) + QLatin1Char('\n') + Q(m_selectedText) + QLatin1Char('\n') +
                        QString::number(m_nOrientation) + QString::number(m_nLayout);
    const bool changed = !s.m_strPaperKey.isEmpty() && key != s.m_strPaperKey;
    // What the later pages were made for, put back when the user keeps them.
    const FORMDATA sheetDef = s.m_sheetDef;
    const int portrait = s.m_bPortrait, same = s.m_bSameLayout, more = s.m_bMoreLabels;
    const int current = s.m_nCurrentLabel, orientation = s.m_nOrientation;
    // Moved and not copied, since the thumbnails are held by unique pointers. The sheet has no
    // groups from here until a new list is built or putBack returns these, so a return of -1 below
    // needs putBack first.
    std::vector<WizDesignGroup> groups = std::move(s.m_groups);
    auto putBack = [&] {
        s.m_sheetDef = sheetDef;
        s.m_bPortrait = portrait;
        s.m_bSameLayout = same;
        s.m_bMoreLabels = more;
        s.m_nCurrentLabel = current;
        s.m_nOrientation = orientation;
        s.m_groups = std::move(groups);
    };
    s.m_sheetDef = *paper;
    // The sheet's copy is converted to tenths of a millimetre and, for sideways paper, rotated.
    // Later pages can therefore draw it as upright, as the label page does; the entry in m_papers
    // stays untouched.
    s.m_sheetDef.ConvertToTenthMm();
    s.m_bPortrait = m_nOrientation == 0;
    s.m_bSameLayout = m_nLayout == 0;
    if (!s.m_bPortrait)
        s.m_sheetDef.Rotate90(Profile::app().GetProfileInt("Config", "LabelReverse", 0) != 0);
    // Decides whether the user must point at a label. For kind 1 that is so with the
    // label-by-label layout or with two or more fixed entries, for kind 2 with two or more free
    // ones. Kind 1 with one fixed entry and all labels alike gives 0, and the label page is passed
    // over.
    if (paper->layoutKind == 1)
        s.m_bMoreLabels = (m_nLayout == 1 || paper->front.fixed.size() >= 2) ? 1 : 0;
    else if (paper->layoutKind == 2)
        s.m_bMoreLabels = paper->front.free.size() >= 2 ? 1 : 0;
    else
        s.m_bMoreLabels = 0;
    int next;
    if (s.Kind() == wiz::kCutSeal || s.Kind() == wiz::kCutLetters) {
        // The cut kinds work on label 0 and pass over both the label page and the design page.
        s.m_nCurrentLabel = 0;
        if (s.Kind() == wiz::kCutSeal) {
            // The seals already added stay, laid out anew on this paper.
            if (s.DesignDoc())
                s.ArrangeCutSeal();
            else
                s.OpenDesign(-1, 0);
            next = wiz::kPageCutSeal;
        } else {
            if (s.BuildDesignList(false) == 0) {
                messageBox(kNoWizardData, MB_OK, &s);
                putBack();
                return -1;
            }
            // The cut letters offer no choice of design: the first design of the first group
            // serves as the base, and the text page reads its starting size and frame from it.
            s.OpenDesign(0, 0);
            next = wiz::kPageCutLetters;
        }
        s.m_nOrientation = wiz::kNeverTurn;
    } else {
        // With one label to design, its design list can be built right here. Otherwise the label
        // page builds it, once the user has clicked a label.
        if (!s.m_bMoreLabels) {
            s.m_nCurrentLabel = 0;
            const bool newYear =
                s.KindName() == wiz::Cp932("はがき宛名") && m_selectedText.rfind(wiz::Cp932("年賀はがき"), 0) == 0;
            if (s.BuildDesignList(newYear) == 0) {
                messageBox(kNoWizardData, MB_OK, &s);
                putBack();
                return -1;
            }
        }
        // Without a label yet, the design and the picture wait for the
        // label page to know whether they still apply.
        if (!DropWhatNoLongerApplies(s, changed, !s.m_bMoreLabels)) {
            putBack();
            return -1;
        }
        next = s.m_bMoreLabels ? wiz::kPageLabel : wiz::kPageDesign;
    }
    // Recorded when nothing can stop the move any more. After a refusal the next attempt is still
    // compared with the paper last accepted.
    s.m_strPaperKey = key;
    s.m_history.push_back(Id());
    return next;
}

// ------------------------------------------------------- label position

CWizLabel::CWizLabel(CWizSheet &sheet) : CWizPage(sheet, wiz::kPageLabel, QStringLiteral("ﾗﾍﾞﾙの選択"))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ﾃﾞｻﾞｲﾝするﾗﾍﾞﾙをｸﾘｯｸしてください。"), this));
    m_preview = new WizPreviewFrame(this, [this](Dc &dc, const IntRect &r) {
        // Kept for the mouse handler, which has to map the labels into the same rectangle as the
        // last paint.
        m_lastRect = r;
        const FORMDATA &sheetDef = m_sheet.m_sheetDef;
        std::vector<int> marks;
        // Once a document has been built, labels whose page already holds parts are marked 1 and
        // the others 0. Before that no marks are passed.
        if (CVeskDoc *built = m_sheet.BuiltDocument()) {
            for (int i = 0; i < sheetDef.GetLabelCount(); ++i) {
                CLbPage *page = built->GetLabelPage(i);
                marks.push_back(page && !page->GetParts().empty() ? 1 : 0);
            }
        }
        sheetDef.SetPreviewMapping(dc, nullptr, true, r);
        sheetDef.DrawPreview(dc, true, true, false, m_nSelected, marks.empty() ? nullptr : &marks);
    });
    layout->addWidget(m_preview, 1);
    m_preview->onPress = [this](QMouseEvent *e) {
        // The labels' rectangles in the picture's own mapping.
        QImage probe(m_preview->size(), QImage::Format_RGB32);
        // Nothing is drawn into this image. It is as large as the preview and lends a device
        // context in which the preview's mapping can be set up outside a paint event.
        QPainter painter(&probe);
        DeviceDc dc(&painter);
        const FORMDATA &sheetDef = m_sheet.m_sheetDef;
        sheetDef.SetPreviewMapping(dc, nullptr, true, m_lastRect);
        sheetDef.OffsetPreviewOrigin(dc);
        for (int i = 0; i < sheetDef.GetLabelCount(); ++i) {
            CRectD r;
            // A label without a rectangle cannot be hit and is passed over.
            if (!sheetDef.GetLabelRect(r, true, i))
                continue;
            IntRect d{int(r.left), int(r.top), int(r.right), int(r.bottom)};
            dc.LPtoDP(d);
            // The mapping may swap the edges, and an unnormalized rectangle would contain no
            // point. The first label that contains the click wins; a click beside all labels
            // leaves the earlier choice.
            const QRect box = QRect(QPoint(d.left, d.top), QPoint(d.right, d.bottom)).normalized();
            if (box.contains(e->position().toPoint())) {
                m_nSelected = i;
                break;
            }
        }
        m_preview->update();
    };
    // The press of the same double click has already been handled and has chosen the label, so
    // this can go on at once.
    m_preview->onDoubleClick = [this](QMouseEvent *) {
        if (m_nSelected >= 0)
            m_sheet.PressNext();
    };
}

// Makes the label clicked the current one and builds the design list for it. As on the paper page,
// the old label, turn and groups are set aside first and return together when there are no designs
// or the user keeps the earlier choices.
int CWizLabel::OnNext()
{
    if (m_nSelected < 0) {
        messageBox(QStringLiteral("ﾗﾍﾞﾙの位置を指定してください。"), MB_OK | MB_ICONEXCLAMATION, &m_sheet);
        return -1;
    }
    CWizSheet &s = m_sheet;
    const int current = s.m_nCurrentLabel, orientation = s.m_nOrientation;
    // Moving empties the sheet's list; BuildDesignList fills it anew or putBack returns the old
    // one.
    std::vector<WizDesignGroup> groups = std::move(s.m_groups);
    auto putBack = [&] {
        s.m_nCurrentLabel = current;
        s.m_nOrientation = orientation;
        s.m_groups = std::move(groups);
    };
    s.m_nCurrentLabel = m_nSelected;
    if (s.BuildDesignList(false) == 0) {
        messageBox(kNoWizardData, MB_OK, &s);
        putBack();
        return -1;
    }
    // The design and the picture chosen for another label stay where this
    // label takes them as they are.
    if (!DropWhatNoLongerApplies(s, false, true)) {
        putBack();
        return -1;
    }
    s.m_history.push_back(Id());
    return wiz::kPageDesign;
}

// Before a document exists this is a plain step back through the history. Once one has been built,
// going back means starting over: after a yes the groups, the open design, the built document and
// the label choice go, and the paper page follows directly. A no keeps the page.
int CWizLabel::OnBack()
{
    if (m_sheet.BuiltDocument()) {
        if (messageBox(QStringLiteral("最初から作成しますか？"), MB_YESNO, &m_sheet) != IDYES)
            return -1;
        m_sheet.m_groups.clear();
        m_sheet.CloseDesign();
        m_sheet.DiscardBuiltDocument();
        m_nSelected = -1;
        m_sheet.m_nCurrentLabel = -1;
        return wiz::kPagePaper;
    }
    // The label clicked stays chosen for the way forward again.
    return m_sheet.PopHistory();
}

// ----------------------------------------------------------------- design

CWizDesign::CWizDesign(CWizSheet &sheet) : CWizPage(sheet, wiz::kPageDesign, QStringLiteral("ﾃﾞｻﾞｲﾝの選択"))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(kChooseDesign, this));
    m_tabs = new QTabBar(this);
    ui::SetControlId(m_tabs, 1614);
    layout->addWidget(m_tabs);
    auto *row = new QHBoxLayout;
    auto *grid = new QGridLayout;
    for (int k = 0; k < 4; ++k) {
        // Four buttons in two rows show a window of the list that begins at m_nFirst: button 3
        // lies in row 1, column 1 and shows design m_nFirst + 3.
        m_buttons[k] = Button(this, unsigned(1591 + k), QString());
        m_buttons[k]->setCheckable(true);
        m_buttons[k]->setMinimumSize(150, 110);
        grid->addWidget(m_buttons[k], k / 2, k % 2);
        connect(m_buttons[k], &QPushButton::clicked, this, [this, k] { ClickThumbnail(k, false); });
        // A push button has no double-click signal, so eventFilter watches for it.
        m_buttons[k]->installEventFilter(this);
    }
    row->addLayout(grid, 1);
    m_preview = new WizPreviewFrame(this, [this](Dc &dc, const IntRect &r) {
        if (m_nSelected >= 0)
            m_sheet.DrawDesignPreview(dc, r);
    });
    row->addWidget(m_preview, 1);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    ui::SetControlId(m_scroll, 1099);
    row->addWidget(m_scroll);
    layout->addLayout(row, 1);
    m_toggle = Button(this, 1372, QStringLiteral("ﾌﾟﾚﾋﾞｭｰ(&P)"));
    layout->addWidget(m_toggle, 0, Qt::AlignRight);
    connect(m_toggle, &QPushButton::clicked, this, [this] { TogglePreview(); });
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int v) {
        // The bar counts rows of two: value 3 shows designs 6 to 9.
        m_nFirst = 2 * v;
        RefreshButtons();
    });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int) {
        m_nPreviewMode = 0;
        // Cleared before RememberPick, which then forgets the stored group and path as well. A
        // pick belongs to its tab and does not survive a change of tab by the user.
        m_nSelected = -1;
        RememberPick();
        m_nFirst = 0;
        FillThumbnails();
        UpdateControls(0);
        RefreshButtons();
    });
}

// Without tabs the current index is -1 and 0 is returned, so callers still compare the result with
// the number of groups.
int CWizDesign::Group() const
{
    return std::max(0, m_tabs->currentIndex());
}

// Keeps the pick by group name and path and not by index, because the list may be rebuilt for
// another paper or label and the indices would then mean other designs.
void CWizDesign::RememberPick()
{
    const std::vector<WizDesignGroup> &groups = m_sheet.m_groups;
    if (m_nSelected >= 0 && size_t(Group()) < groups.size() &&
        size_t(m_nSelected) < groups[size_t(Group())].designs.size()) {
        m_strPickedGroup = groups[size_t(Group())].name;
        m_strPickedPath = groups[size_t(Group())].designs[size_t(m_nSelected)].path;
    } else {
        m_strPickedGroup.clear();
        m_strPickedPath.clear();
    }
}

// True when nothing is picked, since there is then nothing to lose.
bool CWizDesign::StillListed() const
{
    int g, d;
    return m_strPickedPath.isEmpty() || m_sheet.FindDesign(m_strPickedGroup, m_strPickedPath, g, d);
}

// Rebuilds the tabs from the sheet's groups and restores the pick, tab and scroll place where the
// list still has them. The last three calls depend on their order: FillThumbnails settles the
// selection, UpdateControls the first design shown, and RefreshButtons draws from both.
void CWizDesign::OnSetActive()
{
    m_sheet.ClearAnswers();
    m_sheet.CloseDesign();
    // Read before the tabs are removed below, as that loses the current tab.
    int tab = m_tabs->count() > 0 ? m_tabs->currentIndex() : 0;
    int position = m_tabs->count() > 0 ? m_scroll->value() : 0;
    // Back here after going on: the design picked before is picked again,
    // on its tab and in sight, where the list has it.
    int group, design;
    if (!m_strPickedPath.isEmpty() && m_sheet.FindDesign(m_strPickedGroup, m_strPickedPath, group, design)) {
        if (group != tab)
            position = 0;
        tab = group;
        m_nSelected = design;
        // Scrolls only if the design is out of sight. Position 1 shows designs 2 to 5, so design 4
        // leaves it alone, while design 7 moves it to 3, which shows 6 to 9.
        if (design < 2 * position || design >= 2 * position + 4)
            position = design / 2;
    } else {
        m_nSelected = -1;
        m_nPreviewMode = 0;
        m_strPickedGroup.clear();
        m_strPickedPath.clear();
    }
    {
        // The handler for a changed tab forgets the pick; unblocked, it would undo the selection
        // just restored.
        const QSignalBlocker block(m_tabs);
        while (m_tabs->count() > 0)
            m_tabs->removeTab(0);
        for (const WizDesignGroup &g : m_sheet.m_groups)
            m_tabs->addTab(Q(g.name));
        m_tabs->setVisible(m_sheet.m_groups.size() >= 2);
        // The new list may have fewer tabs than the old one, so the index is brought into range.
        m_tabs->setCurrentIndex(std::clamp(tab, 0, std::max(0, m_tabs->count() - 1)));
    }
    FillThumbnails();
    UpdateControls(position);
    RefreshButtons();
}

// Settles the selection and the wizard's buttons and opens the design if the preview is on; the
// pictures themselves are set in RefreshButtons. The delivery form has no list to choose from
// here: its first design is selected and previewed at once, and the toggle is hidden.
void CWizDesign::FillThumbnails()
{
    const bool delivery = m_sheet.Kind() == wiz::kDeliveryForm;
    m_sheet.SetWizardButtons(CWizSheet::kBack | (delivery || m_nSelected >= 0 ? CWizSheet::kNext : 0));
    if (delivery) {
        m_nPreviewMode = 1;
        m_nSelected = 0;
        m_nFirst = 0;
        RememberPick();
    }
    m_toggle->setVisible(!delivery);
    if (m_nPreviewMode && m_nSelected >= 0)
        m_sheet.OpenDesign(Group(), m_nSelected);
}

// Shows either the buttons with their bar or the large preview, and sets the bar's range. A
// negative position leaves the bar where it is, which lets TogglePreview return to the same place
// in the list.
void CWizDesign::UpdateControls(int position)
{
    const size_t count = size_t(Group()) < m_sheet.m_groups.size() ? m_sheet.m_groups[size_t(Group())].designs.size() : 0;
    m_preview->setVisible(m_nPreviewMode && m_nSelected >= 0);
    m_toggle->setText(m_nPreviewMode ? QStringLiteral("一覧表示(&P)") : QStringLiteral("ﾌﾟﾚﾋﾞｭｰ(&P)"));
    for (QPushButton *b : m_buttons)
        b->setVisible(!m_nPreviewMode);
    m_scroll->setVisible(!m_nPreviewMode && count >= 5);
    // Changing the range may move the value, and the handler would then redraw the buttons in the
    // middle of the update.
    const QSignalBlocker block(m_scroll);
    // The greatest value puts the last row at the bottom: five or six designs give 1, seven or
    // eight give 2. Up to four fit at once and give 0.
    m_scroll->setRange(0, count > 4 ? int(count - 3) / 2 : 0);
    if (position >= 0) {
        m_scroll->setValue(position);
        // Read back from the bar, which has limited the position to its range.
        m_nFirst = 2 * m_scroll->value();
    }
    m_preview->update();
}

// Fills the four buttons from the part of the list that begins at m_nFirst. In preview mode they
// are hidden and nothing is done.
void CWizDesign::RefreshButtons()
{
    if (m_nPreviewMode)
        return;
    const auto *designs =
        size_t(Group()) < m_sheet.m_groups.size() ? &m_sheet.m_groups[size_t(Group())].designs : nullptr;
    const bool turn = m_sheet.TurnsDesign();
    for (int k = 0; k < 4; ++k) {
        const size_t i = size_t(m_nFirst + k);
        QPushButton *b = m_buttons[k];
        // Buttons past the end of the list are hidden, so ClickThumbnail cannot be reached with an
        // index that has no design.
        if (!designs || i >= designs->size()) {
            b->hide();
            continue;
        }
        b->show();
        b->setChecked(int(i) == m_nSelected);
        QImage image;
        if (const CDIB *thumb = (*designs)[i].image.get())
            image = CVeskView::PackedDibToImage(thumb->GetBits());
        // Turned before it is scaled, so that the fit below uses the width and height the picture
        // really has on the button.
        if (!image.isNull() && turn)
            image = image.transformed(QTransform().rotate(270));
        // Fitted into what the button shows inside its frame, whichever way
        // the design stands: a tall postcard would otherwise be cut at the
        // bottom of its button.
        QStyleOptionButton option;
        option.initFrom(b);
        // The contents may have no useful size before the page is laid out; eight pixels are the
        // least that is assumed.
        const QSize room =
            b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).size().expandedTo(QSize(8, 8));
        if (!image.isNull())
            image = image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // A push button would otherwise shrink the picture to the style's usual icon size.
        b->setIconSize(image.isNull() ? room : image.size());
        b->setIcon(QPixmap::fromImage(image));
        b->setToolTip(QFileInfo((*designs)[i].path).fileName());
    }
}

void CWizDesign::resizeEvent(QResizeEvent *event)
{
    CWizPage::resizeEvent(event);
    // The pictures are scaled to the buttons, so a new size needs new pictures.
    RefreshButtons();
}

// Selects the design shown on button k, and goes on to the next page when called for a double
// click.
void CWizDesign::ClickThumbnail(int k, bool twice)
{
    m_nSelected = m_nFirst + k;
    RememberPick();
    // Also puts the checked states right: a second click on the selected button has just unchecked
    // it, though its design stays selected.
    RefreshButtons();
    m_sheet.SetWizardButtons(CWizSheet::kBack | CWizSheet::kNext);
    if (twice)
        m_sheet.PressNext();
}

bool CWizDesign::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        for (int k = 0; k < 4; ++k)
            if (watched == m_buttons[k] && m_buttons[k]->isEnabled()) {
                // The event ends here and does not reach the button, as the page may already have
                // changed.
                ClickThumbnail(k, true);
                return true;
            }
    return CWizPage::eventFilter(watched, event);
}

// Switches between the list and one large preview, which needs a selected design. The design is
// open only while it is previewed; going back to the list closes it.
void CWizDesign::TogglePreview()
{
    if (!m_nPreviewMode && m_nSelected < 0) {
        messageBox(kChooseDesign, MB_OK | MB_ICONEXCLAMATION, &m_sheet);
        return;
    }
    m_nPreviewMode = !m_nPreviewMode;
    if (m_nPreviewMode)
        m_sheet.OpenDesign(Group(), m_nSelected);
    else
        m_sheet.CloseDesign();
    UpdateControls(-1);
    RefreshButtons();
}

// Asks NextAfterDesign which page the design needs, prepares that page, and opens the design for
// it.
int CWizDesign::OnNext()
{
    if (m_nSelected < 0) {
        messageBox(kChooseDesign, MB_OK | MB_ICONEXCLAMATION, &m_sheet);
        return -1;
    }
    const wiz::AfterDesign next =
        wiz::NextAfterDesign(m_sheet.Kind(), m_sheet.GetDesignGroupName(Group()), m_sheet.BuiltDocument() != nullptr);
    m_sheet.m_bCalendarDesign = next.page == wiz::kPageCalendar;
    // Whether the calendar takes a whole year or one month is a property of the design, so it is
    // set on the calendar page before that page is shown.
    if (next.page == wiz::kPageCalendar)
        static_cast<CWizCalendar *>(m_sheet.Page(wiz::kPageCalendar))->m_bTwelveMonth = next.twelveMonth;
    if (next.page == wiz::kPageSender) {
        auto *sender = static_cast<CWizAddress *>(m_sheet.Page(wiz::kPageSender));
        sender->m_strPrompt = next.senderPromptSet ? QStringLiteral("差出人の情報を入力してください")
                                                   : QStringLiteral("ｾｯﾄする文字を入力してください");
        // The number of records depends on the mode, so a new mode starts with empty ones. With
        // the same mode, what was typed for the earlier design stays.
        if (sender->m_nMode != next.senderMode) {
            sender->m_nMode = next.senderMode;
            sender->ResetRecords();
        }
    }
    // In list mode nothing is open yet, and the question pages look for tagged parts in the open
    // design to know which fields apply.
    m_sheet.OpenDesign(Group(), m_nSelected);
    RememberPick();
    m_sheet.m_history.push_back(Id());
    return next.page;
}

// Forgets the pick, the place in the list and the tabs, and closes the design. OnSetActive builds
// the tabs again from the sheet's groups.
void CWizDesign::Reset()
{
    m_nPreviewMode = 0;
    m_nFirst = 0;
    m_nSelected = -1;
    m_strPickedGroup.clear();
    m_strPickedPath.clear();
    // Removing tabs changes the current one, and the handler would work on a page that is half
    // reset.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_sheet.CloseDesign();
}

int CWizDesign::OnBack()
{
    // The design picked stays picked for the way forward again.
    m_sheet.CloseDesign();
    return m_sheet.PopHistory();
}

// ----------------------------------------------------------------- sender

struct WizFieldSpec {
    // Index into AddressRecord::fields and into the page's edits, so a number may be missing from
    // a table but must not occur twice in it.
    int field;
    unsigned id;
    const char *label;
    // Tag of the design's part that belongs to this answer. The field is enabled only if the open
    // design has such a part.
    int flag;
};
using FieldSpec = WizFieldSpec;

namespace {

// The record's fields 3 and 6 are not offered for the sender and stay empty.
const FieldSpec kSenderFields[] = {
    {0, 1284, "名前(&N)", 10},        {1, 1634, "郵便番号(&Z)", 20}, {2, 1006, "住所(&A)", 30},
    {4, 1654, "会社名(&C)", 40},      {5, 1361, "部署名(&D)", 50},   {7, 1366, "役職(&P)", 60},
    {8, 1579, "TEL1(&T)", 70},        {9, 1580, "TEL2(&L)", 71},     {10, 1131, "E-Mail(&E)", 80},
    {11, 1133, "品名(&G)", 90},
};

// The tags differ from the sender's for the same kind of answer, such as 11 against 10 for the
// name, so the two tables never refer to the same part.
const FieldSpec kAddresseeFields[] = {
    {0, 1284, "名前(&N)", 11},    {1, 1634, "郵便番号(&Z)", 21}, {2, 1813, "住所1(&A)", 31},
    {3, 1792, "住所2(&B)", 32},   {4, 1654, "会社名(&C)", 41},   {5, 1362, "部署名1(&D)", 51},
    {6, 1364, "部署名2(&E)", 52}, {7, 1366, "役職(&P)", 61},     {8, 1793, "TEL(&T)", 72},
};

// Postal codes, telephone numbers and e-mail addresses are typed as they
// stand, without the input method.
bool IsCodesField(unsigned id)
{
    // Covers both tables: 1634 stands in each, 1579, 1580 and 1131 in the sender's and 1793 in the
    // addressee's.
    return id == 1634 || id == 1579 || id == 1580 || id == 1131 || id == 1793;
}

} // namespace

// Common base of the sender and the addressee page, which edit one record of a list at a time. The
// field table is kept by pointer and must outlive the page. A derived constructor has to create
// the edits and call AddNavigation before ResetRecords, because Show uses them all.
CWizRecordPage::CWizRecordPage(CWizSheet &sheet, int id, const QString &caption, const WizFieldSpec *fields,
                               int count)
    : CWizPage(sheet, id, caption), m_fields(fields), m_nFields(count)
{
}

void CWizRecordPage::AddNavigation(QHBoxLayout *row)
{
    m_counter = new QLabel(this);
    ui::SetControlId(m_counter, 1810);
    row->addWidget(m_counter);
    AddNavButtons(this, row, m_nav, [this](int which) { Navigate(which); });
    row->addStretch(1);
}

bool CWizRecordPage::Store()
{
    // Works on a copy, so a field that is refused halfway leaves the stored record whole. The copy
    // also carries over the fields the table does not offer.
    wiz::AddressRecord record = m_records[size_t(m_nCurrent)];
    for (int i = 0; i < m_nFields; ++i)
        if (!FieldBytes(m_edits[m_fields[i].field], record.fields[size_t(m_fields[i].field)]))
            return false;
    m_records[size_t(m_nCurrent)] = std::move(record);
    return true;
}

// Replaces the text of all fields by the current record, so what was typed must be stored before
// this or it is lost.
void CWizRecordPage::Show()
{
    for (int i = 0; i < m_nFields; ++i)
        m_edits[m_fields[i].field]->setText(Q(m_records[size_t(m_nCurrent)].fields[size_t(m_fields[i].field)]));
    m_counter->setText(CounterText(m_nCurrent, int(m_records.size()), m_nav));
}

// Steps to another record: 0 first, 1 previous, 2 next, 3 last. The current record is stored
// first, and a field that is refused keeps the user on it.
void CWizRecordPage::Navigate(int which)
{
    if (!Store())
        return;
    m_nCurrent = sheetdlg::steppedIndex(m_nCurrent, int(m_records.size()), which);
    Show();
}

CWizAddress::CWizAddress(CWizSheet &sheet)
    : CWizRecordPage(sheet, wiz::kPageSender, QStringLiteral("文字の入力"), kSenderFields, int(std::size(kSenderFields)))
{
    auto *layout = new QVBoxLayout(this);
    m_prompt = new QLabel(this);
    ui::SetControlId(m_prompt, 1774);
    layout->addWidget(m_prompt);
    auto *grid = new QGridLayout;
    int row = 0;
    for (const FieldSpec &f : kSenderFields) {
        auto *holder = new QWidget(this);
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        m_labels[f.field] = new QLabel(QString::fromUtf8(f.label), holder);
        m_labels[f.field]->setMinimumWidth(90);
        m_edits[f.field] = Edit(holder, f.id);
        FollowInputMode(m_edits[f.field], IsCodesField(f.id));
        // Only the name is held to the 64 characters here.
        if (f.field == 0)
            LimitText(m_edits[f.field], QStringLiteral("名前"));
        line->addWidget(m_labels[f.field]);
        line->addWidget(m_edits[f.field], 1);
        // Label and edit share one widget, so a field the mode does not use disappears with its
        // label.
        m_rows[f.field] = holder;
        grid->addWidget(holder, row++, 0);
    }
    layout->addLayout(grid);
    auto *nav = new QHBoxLayout;
    AddNavigation(nav);
    layout->addLayout(nav);
    layout->addStretch(1);
    // Comes last because Show needs the edits and the counter made above.
    ResetRecords();
}

// Mode 3 takes four records, the other modes one. Everything typed is dropped, so it is called
// when the mode changes or a further label is begun.
void CWizAddress::ResetRecords()
{
    m_records.assign(m_nMode == 3 ? 4 : 1, wiz::AddressRecord{});
    m_nCurrent = 0;
    Show();
}


void CWizAddress::OnSetActive()
{
    CWizPage::OnSetActive();
    m_prompt->setText(m_strPrompt);
    // The fields hidden in each mode. Mode 1, for example, hides 7 to 11 and leaves name, postal
    // code, address, company and department; mode 2 brings back one telephone number and the
    // article, fields 8 and 11.
    static const std::vector<int> hidden[4] = {{11}, {7, 8, 9, 10, 11}, {7, 9, 10}, {4, 5, 7, 11}};
    for (const FieldSpec &f : kSenderFields) {
        const auto &h = hidden[std::clamp(m_nMode, 0, 3)];
        m_rows[f.field]->setVisible(std::find(h.begin(), h.end(), f.field) == h.end());
        // A visible field without a matching part in the open design stays in its place but takes
        // no input.
        m_edits[f.field]->setEnabled(m_sheet.FindTaggedPart(f.flag, 0) != nullptr);
    }
    // Mode 2 hides the second telephone field, so the first goes without a number.
    m_labels[8]->setText(m_nMode == 2 ? QStringLiteral("TEL(&T)") : QStringLiteral("TEL1(&T)"));
    m_counter->setVisible(m_nMode == 3);
    for (QPushButton *b : m_nav)
        b->setVisible(m_nMode == 3);
    Show();
}

// Modes 1 and 2 go on to the question of merge data, which is passed over once a document has been
// built. The other modes go on to the picture page.
int CWizAddress::OnNext()
{
    if (!Store())
        return -1;
    int next;
    if (m_nMode == 1 || m_nMode == 2)
        next = m_sheet.BuiltDocument() ? wiz::kPageFinish : wiz::kPageDataFile;
    else
        next = wiz::kPageIllust;
    m_sheet.MapSenderAnswers(m_records, m_nMode);
    m_sheet.m_history.push_back(Id());
    return next;
}

int CWizAddress::OnBack()
{
    // What was typed stays for the way forward again; a field that holds
    // what the document cannot keeps the page.
    if (!Store())
        return -1;
    return m_sheet.PopHistory();
}

// -------------------------------------------------------------- data file

CWizDataFile::CWizDataFile(CWizSheet &sheet)
    : CWizPage(sheet, wiz::kPageDataFile, QStringLiteral("流し込みﾃﾞｰﾀの指定"))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ﾗﾍﾞﾙに流し込むﾃﾞｰﾀを指定してください。"), this));
    m_choice = new QButtonGroup(this);
    // The ids 0, 1 and 2 mean read a file, type the data and no data; the sheet keeps them in
    // m_nDataChoice.
    layout->addWidget(Radio(this, m_choice, 1662, QStringLiteral("ﾃﾞｰﾀﾌｧｲﾙの読込(&R)"), 0));
    // Address lists nearly always begin with a line that names their
    // columns: read as titles it is offered in 宛名項目設定 and printed on
    // no card.
    m_titleRow = new QCheckBox(QStringLiteral("先頭行を列タイトルとする(&T)"), this);
    ui::SetControlId(m_titleRow, 2253);
    auto *titleRow = new QHBoxLayout;
    titleRow->addSpacing(20);
    titleRow->addWidget(m_titleRow);
    layout->addLayout(titleRow);
    layout->addWidget(Radio(this, m_choice, 1665, QStringLiteral("ﾃﾞｰﾀﾌｧｲﾙの入力(&I)"), 1));
    layout->addWidget(Radio(this, m_choice, 1668, QStringLiteral("指定しない(&N)"), 2));
    layout->addStretch(1);
    m_choice->button(0)->setChecked(true);
    // On unless the profile says otherwise.
    m_titleRow->setChecked(Profile::app().GetProfileInt("Config", "TopLineToTitle", 1) != 0);
    // The title row has a meaning only for a file that is read.
    connect(m_choice, &QButtonGroup::idToggled, this, [this] { m_titleRow->setEnabled(m_choice->checkedId() == 0); });
}

void CWizDataFile::OnSetActive()
{
    CWizPage::OnSetActive();
    m_choice->button(m_sheet.m_nDataChoice)->setChecked(true);
    m_titleRow->setEnabled(m_sheet.m_nDataChoice == 0);
}

int CWizDataFile::OnNext()
{
    const int choice = m_choice->checkedId();
    // Stored before anything can stop the step, so a cancelled file dialog does not lose the
    // choice.
    m_sheet.m_nDataChoice = choice;
    m_sheet.m_bDataTitleRow = m_titleRow->isChecked() ? 1 : 0;
    int next = wiz::kPageFinish;
    if (choice == 0) {
        // Back here after going on, the file chosen before is offered again.
        QString path = m_strDataPath;
        if (!AskOpenFile(m_sheet, QStringLiteral("ﾃﾞｰﾀ読み込み"),
                         QStringLiteral("ﾃﾞｰﾀﾌｧｲﾙ(*.CSV *.TXT *.XLS *.XLSX *.csv *.txt *.xls *.xlsx)"), path))
            return -1;
        if (!m_sheet.WriteMergeDataFile(&path, nullptr))
            return -1;
        // Remembered only after the file was taken; a cancelled or refused choice leaves the
        // earlier path to be offered again.
        m_strDataPath = path;
    } else if (choice == 1) {
        auto *atena = static_cast<CWizAtena *>(m_sheet.Page(wiz::kPageAddressee));
        // Mode 2, the delivery form, is the one in which the addressee page shows the telephone
        // field.
        atena->m_nMode = m_sheet.Kind() == wiz::kPostcard ? 1 : m_sheet.Kind() == wiz::kDeliveryForm ? 2 : 0;
        next = wiz::kPageAddressee;
    } else {
        messageBox(QStringLiteral("流し込むﾃﾞｰﾀは、後で変更する事ができます。"), MB_OK, &m_sheet);
        // Called without a path and without records, so no merge data is given. The message before
        // it tells the user that this can be changed later.
        m_sheet.WriteMergeDataFile(nullptr, nullptr);
    }
    m_sheet.m_history.push_back(Id());
    return next;
}

int CWizDataFile::OnBack()
{
    // The choice stays for the way forward again.
    m_sheet.m_nDataChoice = m_choice->checkedId();
    m_sheet.m_bDataTitleRow = m_titleRow->isChecked() ? 1 : 0;
    return m_sheet.PopHistory();
}

// -------------------------------------------------------------- addressee

CWizAtena::CWizAtena(CWizSheet &sheet)
    : CWizRecordPage(sheet, wiz::kPageAddressee, QStringLiteral("宛名の入力"), kAddresseeFields,
                     int(std::size(kAddresseeFields)))
{
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    int row = 0;
    for (const FieldSpec &f : kAddresseeFields) {
        auto *holder = new QWidget(this);
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(QString::fromUtf8(f.label), holder);
        label->setMinimumWidth(90);
        m_edits[f.field] = Edit(holder, f.id);
        FollowInputMode(m_edits[f.field], IsCodesField(f.id));
        line->addWidget(label);
        line->addWidget(m_edits[f.field], 1);
        if (f.field == 8)
            m_telRow = holder;
        grid->addWidget(holder, row++, 0);
    }
    layout->addLayout(grid);
    auto *nav = new QHBoxLayout;
    AddNavigation(nav);
    QPushButton *add = Button(this, 1002, QStringLiteral("追加(&D)"));
    QPushButton *del = Button(this, 1325, QStringLiteral("削除(&E)"));
    nav->addWidget(add);
    nav->addWidget(del);
    connect(add, &QPushButton::clicked, this, [this] { AddRecord(); });
    connect(del, &QPushButton::clicked, this, [this] { DeleteRecord(); });
    layout->addLayout(nav);
    layout->addStretch(1);
    ResetRecords();
}

void CWizAtena::ResetRecords()
{
    // The list holds at least one record at any time; Store and Show index it without a check.
    m_records.assign(1, wiz::AddressRecord{});
    m_nCurrent = 0;
    Show();
}

// Stores the current record, then appends an empty one and goes to it. If a field is refused, no
// record is added.
void CWizAtena::AddRecord()
{
    if (!Store())
        return;
    m_records.emplace_back();
    m_nCurrent = int(m_records.size()) - 1;
    Show();
}

// The last remaining record is emptied and not removed, so the list never runs empty. What stands
// in the fields is not stored, as it belongs to the record that goes; the first record is shown
// next.
void CWizAtena::DeleteRecord()
{
    if (m_records.size() == 1)
        m_records[0] = wiz::AddressRecord{};
    else
        m_records.erase(m_records.begin() + m_nCurrent);
    m_nCurrent = 0;
    Show();
}


void CWizAtena::OnSetActive()
{
    CWizPage::OnSetActive();
    m_telRow->setVisible(m_nMode == 2);
    for (const FieldSpec &f : kAddresseeFields)
        m_edits[f.field]->setEnabled(m_sheet.FindTaggedPart(f.flag, 0) != nullptr);
    Show();
}

// Hands the typed records over as the merge data. If they cannot be written, the page stays and
// the records are kept.
int CWizAtena::OnNext()
{
    if (!Store())
        return -1;
    if (!m_sheet.WriteMergeDataFile(nullptr, &m_records))
        return -1;
    m_sheet.m_history.push_back(Id());
    return wiz::kPageFinish;
}

int CWizAtena::OnBack()
{
    // The addresses typed stay for the way forward again.
    if (!Store())
        return -1;
    return m_sheet.PopHistory();
}

// ------------------------------------------------------------------- text

CWizText::CWizText(CWizSheet &sheet) : CWizPage(sheet, wiz::kPageText, QStringLiteral("文字の入力"))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ｾｯﾄする文字を入力してください"), this));
    m_edit = Edit(this, 1581);
    LimitText(m_edit, QStringLiteral("文字"));
    FollowInputMode(m_edit, false);
    layout->addWidget(m_edit);
    layout->addStretch(1);
}

void CWizText::OnSetActive()
{
    // setText clears the edit's modified mark, so words put in here do not count as typed and the
    // next design may replace them. A field the user has emptied gets the design's words again.
    CWizPage::OnSetActive();
    // The design's own words until the user types: another design picked
    // on the way back brings its own.
    if (m_edit->text().isEmpty() || !m_edit->isModified())
        m_edit->setText(Q(m_sheet.GetTaggedText()));
}

int CWizText::OnNext()
{
    std::string text;
    if (!FieldBytes(m_edit, text))
        return -1;
    // The design's art text holds fewer bytes than the field: a text that
    // does not fit is refused, not cut.
    if (!m_sheet.TextAnswerFits(wiz::PadShortText(text))) {
        // A full-width character takes two bytes in code page 932, so the message names half the
        // limit for them.
        messageBox(QStringLiteral("文字は半角%1文字（全角%2文字）以内で入力して下さい。")
                       .arg(wiz::kArtTextMaxBytes)
                       .arg(wiz::kArtTextMaxBytes / 2),
                   MB_OK | MB_ICONEXCLAMATION, m_edit->window());
        FocusFieldAtFault(m_edit);
        return -1;
    }
    // The same padded form that was checked above, so what is handed over is what was found to
    // fit.
    m_sheet.MapTextAnswer(wiz::PadShortText(text));
    m_sheet.m_history.push_back(Id());
    return wiz::kPageIllust;
}

int CWizText::OnBack()
{
    // What was typed stays for the way forward again.
    return m_sheet.PopHistory();
}

// --------------------------------------------------------------- calendar

CWizCalendar::CWizCalendar(CWizSheet &sheet) : CWizPage(sheet, wiz::kPageCalendar, QStringLiteral("ｶﾚﾝﾀﾞｰの設定"))
{
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    m_year = new NumberSpinBox(this);
    ui::SetControlId(m_year, 1645);
    // Out-of-range years are told, not clamped: the box takes any number.
    m_year->setRange(0, 9999);
    row->addWidget(m_year);
    row->addWidget(new QLabel(QStringLiteral("年"), this));
    m_monthRow = new QWidget(this);
    auto *m = new QHBoxLayout(m_monthRow);
    m->setContentsMargins(0, 0, 0, 0);
    m_month = new NumberSpinBox(m_monthRow);
    ui::SetControlId(m_month, 1647);
    m_month->setRange(0, 99);
    m->addWidget(m_month);
    m->addWidget(new QLabel(QStringLiteral("月"), m_monthRow));
    row->addWidget(m_monthRow);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    const QDate today = QDate::currentDate();
    // Today's year and month are the first offer; what the user sets afterwards stays as long as
    // the page lives.
    m_year->setValue(today.year());
    m_month->setValue(today.month());
}

void CWizCalendar::OnSetActive()
{
    CWizPage::OnSetActive();
    m_monthRow->setVisible(!m_bTwelveMonth);
}

int CWizCalendar::OnNext()
{
    // Text that is no whole number becomes -1 and fails the range test: an empty month gives -1,
    // which is below 1. For a twelve-month calendar the month box is hidden, so its last value
    // stands in and the month is not tested.
    const int year = m_year->TypedValue().value_or(-1), month = m_month->TypedValue().value_or(m_bTwelveMonth ? m_month->value() : -1);
    if (year < wiz::kFirstYear || year > wiz::kLastYear) {
        RefuseField(m_year,
                    WholeNumberRefusalMessage(
                        m_year->cleanText(),
                        QStringLiteral("年数は%1～%2の範囲内で指定してください。").arg(wiz::kFirstYear).arg(wiz::kLastYear),
                        QStringLiteral("年数は整数で指定してください。")),
                    &m_sheet);
        return -1;
    }
    if (!m_bTwelveMonth && (month < 1 || month > 12)) {
        RefuseField(m_month,
                    WholeNumberRefusalMessage(m_month->cleanText(), QStringLiteral("月数は1～12の範囲内で指定してください。"),
                                              QStringLiteral("月数は整数で指定してください。")),
                    &m_sheet);
        return -1;
    }
    m_sheet.MapCalendarAnswers(year, month, m_bTwelveMonth);
    m_sheet.m_history.push_back(Id());
    return wiz::kPageIllust;
}

int CWizCalendar::OnBack()
{
    // The year and month stay for the way forward again.
    return m_sheet.PopHistory();
}

// ----------------------------------------------------------- illustration

CWizIllust::CWizIllust(CWizSheet &sheet) : CWizPage(sheet, wiz::kPageIllust, QStringLiteral("ｲﾗｽﾄの追加"))
{
    auto *layout = new QHBoxLayout(this);
    m_preview = new WizPreviewFrame(this, [this](Dc &dc, const IntRect &r) {
        // Kept for Drag, which needs the size of the frame to turn pixels into layout units.
        m_frame = r;
        m_sheet.DrawLabelPreview(dc, r);
    });
    layout->addWidget(m_preview, 1);
    m_size = new QScrollBar(Qt::Vertical, this);
    ui::SetControlId(m_size, 1233);
    // The top of the bar, under "大", is its least value: the build scales
    // by H / (H + step), so the picture grows towards the top.
    m_large = new QLabel(QStringLiteral("大"), this);
    ui::SetControlId(m_large, 1234);
    m_small = new QLabel(QStringLiteral("小"), this);
    ui::SetControlId(m_small, 1235);
    auto *sizeColumn = new QVBoxLayout;
    sizeColumn->addWidget(m_large, 0, Qt::AlignHCenter);
    sizeColumn->addWidget(m_size, 1, Qt::AlignHCenter);
    sizeColumn->addWidget(m_small, 0, Qt::AlignHCenter);
    layout->addLayout(sizeColumn);
    auto *buttons = new QVBoxLayout;
    QPushButton *add = m_add = Button(this, 1005, QStringLiteral("ｲﾒｰｼﾞの追加(&I)"));
    m_delete = Button(this, 1098, QStringLiteral("ｲﾒｰｼﾞの削除(&M)"));
    m_reset = Button(this, 1393, QStringLiteral("元の大きさと位置に戻す(&R)"));
    QPushButton *background = Button(this, 1100, QStringLiteral("背景の設定(&B)"));
    for (QPushButton *b : {add, m_delete, m_reset, background})
        buttons->addWidget(b);
    connect(background, &QPushButton::clicked, this, [this] { EditBackground(); });
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this] {
        QString path;
        if (!AskPictureFile(m_sheet, QStringLiteral("ｲﾒｰｼﾞの読み込み"), QString(), QString(),
                            CVeskView::ImageStartFolder(), path))
            return;
        // Remembered before the picture is loaded, so the next dialog starts in this folder even
        // if the picture turns out to be unreadable.
        CVeskView::RememberImageFolder(path);
        AddImage(path);
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_sheet.Illustration() &&
            messageBox(QStringLiteral("ｲﾒｰｼﾞを削除しますか？"), MB_YESNO, &m_sheet) == IDYES) {
            m_sheet.DeleteIllustration();
            UpdateButtons();
            m_preview->update();
        }
    });
    connect(m_reset, &QPushButton::clicked, this, [this] {
        SetPlacement(0, 0, 0);
        m_preview->update();
    });
    // Runs when the user moves the bar. The position is passed on unchanged, so resizing does not
    // undo a drag.
    connect(m_size, &QScrollBar::valueChanged, this, [this](int v) {
        SetPlacement(v, m_sheet.m_illustX, m_sheet.m_illustY);
        m_preview->update();
    });
    m_preview->onPress = [this](QMouseEvent *e) { m_last = e->position().toPoint(); };
    m_preview->onMove = [this](QMouseEvent *e) {
        const QPoint now = e->position().toPoint();
        Drag(now.x() - m_last.x(), now.y() - m_last.y());
        // Each move passes on only the way since the last one, since Drag adds it to the placement
        // already reached.
        m_last = now;
    };
}

void CWizIllust::UpdateButtons()
{
    // The size bar and the way back to the first placement mean something
    // only with a picture; without one they are not shown.
    const bool has = m_sheet.Illustration() != nullptr;
    m_add->setText(has ? QStringLiteral("ｲﾒｰｼﾞの変更(&I)") : QStringLiteral("ｲﾒｰｼﾞの追加(&I)"));
    m_delete->setEnabled(has);
    for (QWidget *w : std::initializer_list<QWidget *>{m_reset, m_size, m_large, m_small})
        w->setVisible(has);
}

// Sets the bar's range from the picture's height and returns the picture to its first size and
// place. A height of 500 gives -300 to 300 with pages of 30. By the scaling noted in the
// constructor, that reaches from 500 / 200 = 2.5 down to 500 / 800 = 0.625; staying at six tenths
// keeps the divisor above zero.
void CWizIllust::SetSizeRange()
{
    CLbParts *part = m_sheet.Illustration();
    if (!part)
        return;
    CPointD box[4];
    part->GetBoundPolygon(box, 0);
    CRectD r;
    GetBoundingRectD(4, box, r);
    const int max = int((r.bottom - r.top) * 0.6);
    const QSignalBlocker block(m_size);
    m_size->setRange(-max, max);
    m_size->setPageStep(std::max(1, max / 10));
    SetPlacement(0, 0, 0);
}

// Writes size step and position into the sheet together and moves the bar to match. The bar's
// signal is blocked, as its handler calls this method again.
void CWizIllust::SetPlacement(int step, double x, double y)
{
    m_sheet.m_nIllustStep = step;
    m_sheet.m_illustX = x;
    m_sheet.m_illustY = y;
    const QSignalBlocker block(m_size);
    m_size->setValue(step);
}

// Lets the dialog work on a clone, or on a new background if there is none, so that cancelling
// leaves the sheet's own untouched. The dialog gets a plain pointer, and ownership stays in
// working until the dialog has ended.
void CWizIllust::EditBackground()
{
    CBackGroundDialog dlg(&m_sheet.App().Palette(), &m_sheet);
    std::unique_ptr<CLbBackGround> working;
    if (m_sheet.Background()) {
        working.reset(static_cast<CLbBackGround *>(m_sheet.Background()->Clone()));
        dlg.m_bNoBackGround = 0;
    } else {
        working = std::make_unique<CLbBackGround>();
        dlg.m_bNoBackGround = 1;
    }
    dlg.m_pBackGround = working.get();
    dlg.m_nShapeKind = m_sheet.LabelShapeKind();
    dlg.m_crPreview = COLORREF(Profile::app().GetProfileInt("Config", "DesktopColor", 0xC0C0C0));
    const bool ok = runBackgroundDialog ? runBackgroundDialog(dlg) == IDOK : dlg.DoModal() == IDOK;
    // Kind 0 stands for no background and passes null; otherwise the edited copy moves into the
    // sheet.
    if (ok)
        m_sheet.SetBackground(dlg.KindIndex() == 0 ? nullptr : std::move(working));
    m_preview->update();
}

void CWizIllust::Drag(int dx, int dy)
{
    if (!m_sheet.Illustration())
        return;
    // Pixels to layout units as the preview maps the label (proportions kept).
    const CPointD label = m_sheet.GetLabelSize();
    // At least one pixel, so that the division below holds before the first paint and for a
    // collapsed frame.
    const double fw = std::max(1, m_frame.right - m_frame.left), fh = std::max(1, m_frame.bottom - m_frame.top);
    // The larger ratio is the one the preview fits by. A label of 1000 by 500 units in a frame of
    // 200 by 200 pixels gives max(5, 2.5) = 5, so ten pixels move the picture by 50 units.
    const double unit = std::max(label.x / fw, label.y / fh);
    // The shift ends at the label's size divided by 1.2, about 833 units for a width of 1000, so
    // the picture cannot be dragged away without end.
    const double x = std::clamp(m_sheet.m_illustX + dx * unit, -label.x / 1.2, label.x / 1.2);
    const double y = std::clamp(m_sheet.m_illustY + dy * unit, -label.y / 1.2, label.y / 1.2);
    if (x != m_sheet.m_illustX || y != m_sheet.m_illustY) {
        SetPlacement(m_sheet.m_nIllustStep, x, y);
        m_preview->update();
    }
}

// Loads the picture and starts it at its first size and place. The buttons are updated after a
// failure too, since they depend on what the sheet now holds.
bool CWizIllust::AddImage(const QString &path)
{
    const bool ok = m_sheet.LoadIllustration(path);
    if (!ok)
        messageBox(QStringLiteral("ｲﾒｰｼﾞﾌｧｲﾙの読み込みに失敗しました"), MB_OK, &m_sheet);
    UpdateButtons();
    SetSizeRange();
    // SetSizeRange returns early when there is no picture, so the placement is reset here as well.
    SetPlacement(0, 0, 0);
    m_preview->update();
    return ok;
}

void CWizIllust::OnSetActive()
{
    CWizPage::OnSetActive();
    UpdateButtons();
    m_preview->update();
}

int CWizIllust::OnNext()
{
    m_sheet.m_history.push_back(Id());
    return wiz::kPageFinish;
}

int CWizIllust::OnBack()
{
    // The picture, its size and place stay for the way forward again.
    return m_sheet.PopHistory();
}

// --------------------------------------------------------------- cut seal

// A count of the seal grid. What the user types is taken whole or refused:
// Qt's own box drops a digit that goes past the range (12 became 1) and
// cuts nothing but a fraction, and a count it settles on rearranges the
// grid at once. Here any number may be typed; leaving the field (Tab, a
// click, Enter, 次へ) with one that is no whole number from 1 to 10 tells the
// user, shows the previous count again and brings the focus back.
class CutSealCountBox : public NumberSpinBox
{
public:
    CutSealCountBox(QWidget *parent, QWidget *messageParent) : NumberSpinBox(parent), m_messageParent(messageParent)
    {
        setRange(kLow, kHigh);
        setValue(5);
        // The grid follows a settled count only, never the 1 of a 10 on its
        // way.
        setKeyboardTracking(false);
    }

    // True when the field holds a count it takes; otherwise the refusal is
    // under way and the field shows its previous count again.
    bool Settle()
    {
        // A refusal lasts until its queued message has been answered. Focus changes in between
        // call this again and must not raise a second message, yet the caller still has to learn
        // that the count is not settled.
        if (m_refusing)
            return false;
        if (WholeNumberIn(cleanText(), kLow, kHigh))
            return true;
        m_refusing = true;
        // The box's value has not changed, since valueFromText falls back to it for text it does
        // not take.
        lineEdit()->setText(textFromValue(value()));
        // Told once the focus change that brought us here is over: a
        // message box opened inside it would confuse the widget taking it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                messageBox(QStringLiteral("シールの数は %1～%2 の整数で指定してください。").arg(kLow).arg(kHigh),
                           MB_OK | MB_ICONEXCLAMATION, m_messageParent);
                m_refusing = false;
                // The page may have been left by the time the message is closed; a hidden box must
                // not take the focus.
                if (isVisible()) {
                    setFocus(Qt::OtherFocusReason);
                    selectAll();
                }
            },
            Qt::QueuedConnection);
        return false;
    }

protected:
    QValidator::State validate(QString &input, int &pos) const override
    {
        (void)pos;
        // Written back to the caller's text, so the field itself shows the folded form.
        input = FoldNumberText(input);
        const QString t = input.trimmed();
        if (WholeNumberIn(t, kLow, kHigh))
            return QValidator::Acceptable;
        // Anything on the way to a number stays as typed, to be refused
        // whole when the user leaves the field.
        static const QRegularExpression partial(QStringLiteral("^[+-]?[0-9]*\\.?[0-9]*$"));
        // "12" and "1.5" fit the pattern and stay as typed until the field is left, while a letter
        // is invalid and is not accepted at all.
        return partial.match(t).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
    }
    int valueFromText(const QString &text) const override
    {
        // Text outside 1 to 10 keeps the present value: with 5 set, "12" still yields 5.
        return WholeNumberIn(FoldNumberText(text).trimmed(), kLow, kHigh).value_or(value());
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        // The sheet losing the activation (a message box, another window)
        // is no leaving of the field.
        if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
            Settle();
        NumberSpinBox::focusOutEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // A refused Enter ends here; passed on, it could reach the wizard's default button and
        // move to the next page.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !Settle()) {
            event->accept();
            return;
        }
        NumberSpinBox::keyPressEvent(event);
    }

private:
    static constexpr int kLow = 1, kHigh = 10;
    QWidget *m_messageParent;
    bool m_refusing = false;
};

CWizCutSeal::CWizCutSeal(CWizSheet &sheet)
    : CWizPage(sheet, wiz::kPageCutSeal, QStringLiteral("シールイラストの選択"))
{
    auto *layout = new QHBoxLayout(this);
    m_preview = new WizPreviewFrame(this, [this](Dc &dc, const IntRect &r) {
        // The marks are drawn after the label, so they lie on top of it.
        m_sheet.DrawLabelPreview(dc, r);
        m_sheet.DrawRegistrationMarks(dc, r);
    });
    layout->addWidget(m_preview, 1);
    auto *side = new QVBoxLayout;
    auto spin = [&](unsigned id, const char *before) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromUtf8(before), this));
        auto *box = new CutSealCountBox(this, &m_sheet);
        ui::SetControlId(box, id);
        row->addWidget(box);
        row->addWidget(new QLabel(QStringLiteral("つ"), this));
        side->addLayout(row);
        // Connected after the box has set itself to 5, so building the page does not rearrange the
        // seals.
        connect(box, &QSpinBox::valueChanged, this, [this] { CountsChanged(); });
        return box;
    };
    m_rows = spin(1863, "縦に");
    m_columns = spin(1865, "横に");
    QPushButton *add = Button(this, 1005, QStringLiteral("ｲﾒｰｼﾞの追加(&I)"));
    QPushButton *del = Button(this, 1098, QStringLiteral("ｲﾒｰｼﾞの削除(&M)"));
    side->addWidget(add);
    side->addWidget(del);
    side->addStretch(1);
    layout->addLayout(side);
    connect(add, &QPushButton::clicked, this, [this] {
        // The folder of the seal chosen last, else the seals that came with
        // the program, else where the user keeps pictures.
        QString folder = m_lastFile.isEmpty() ? QString() : QFileInfo(m_lastFile).absolutePath();
        // The program's own seals are offered only if both the wizard's data folder and its
        // CUTSEAL folder exist.
        if (folder.isEmpty()) {
            const QString root = m_sheet.WizardDataFolder(true);
            if (!root.isEmpty() && QFileInfo(QDir(root).filePath(QStringLiteral("CUTSEAL"))).isDir())
                folder = QDir(root).filePath(QStringLiteral("CUTSEAL"));
        }
        if (folder.isEmpty())
            folder = CVeskView::ImageStartFolder();
        QString path;
        if (!AskPictureFile(m_sheet, QStringLiteral("カットシールデータの読み込み"),
                            QStringLiteral("メタファイル(*.wmf)|*.wmf||"), QStringLiteral("wmf"), folder, path))
            return;
        // Set before the file is tried, so the next dialog opens in the same folder even if this
        // file is refused.
        m_lastFile = path;
        if (!m_sheet.AddCutSealImage(path))
            messageBox(QStringLiteral("カットシールデータではありません。"), MB_OK, &m_sheet);
        m_preview->update();
    });
    connect(del, &QPushButton::clicked, this, [this] {
        m_sheet.RemoveLastCutSealImage();
        m_preview->update();
    });
}

// Passes both counts on, whichever box changed, then lays the seals out again and repaints.
void CWizCutSeal::CountsChanged()
{
    m_sheet.m_nCutColumns = m_columns->value();
    m_sheet.m_nCutRows = m_rows->value();
    m_sheet.ArrangeCutSeal();
    m_preview->update();
}

int CWizCutSeal::OnNext()
{
    // A count still being typed is settled by 次へ too, or refused there.
    if (!m_columns->Settle() || !m_rows->Settle())
        return -1;
    // With keyboard tracking off, a typed count is not yet the box's value. This applies it, and
    // through the change signal the grid is laid out anew before the finish page shows it.
    m_columns->interpretText();
    m_rows->interpretText();
    m_sheet.m_history.push_back(Id());
    return wiz::kPageFinish;
}

int CWizCutSeal::OnBack()
{
    // The seals stay for the way forward again: the paper page lays them
    // out on the paper it gives.
    return m_sheet.PopHistory();
}

// ------------------------------------------------------------ cut letters

CWizFontText::CWizFontText(CWizSheet &sheet)
    : CWizPage(sheet, wiz::kPageCutLetters, QStringLiteral("文字の設定"))
{
    // The page for cut letters: text, a Japanese and a western font, and a size that may also be
    // typed.
    auto *grid = new QGridLayout(this);
    m_text = Edit(this, 1125);
    m_text->setText(QStringLiteral("切り文字"));
    m_face = new QComboBox(this);
    ui::SetControlId(m_face, 1151);
    m_western = new QComboBox(this);
    ui::SetControlId(m_western, 1152);
    m_size = new QComboBox(this);
    m_size->setEditable(true);
    SetNumberHints(m_size->lineEdit(), true);
    ui::SetControlId(m_size, 1153);
    grid->addWidget(new QLabel(QStringLiteral("文字(&T)"), this), 0, 0);
    grid->addWidget(m_text, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("和文フォント(&J)"), this), 1, 0);
    grid->addWidget(m_face, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("欧文フォント(&E)"), this), 2, 0);
    grid->addWidget(m_western, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("サイズ(&S)"), this), 3, 0);
    grid->addWidget(m_size, 3, 1);
    grid->setRowStretch(4, 1);
    // Past 60 bytes the text is refused as it is typed.
    m_previousText = m_text->text();
    // textEdited is sent for the user's edits only, so putting the earlier text back does not call
    // this again. The limit counts bytes: 30 full-width characters fill the 60, and a 31st is
    // refused.
    connect(m_text, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (Cp(text).size() > wiz::kCutLetterMaxBytes) {
            messageBox(QStringLiteral("文字は半角%1文字以内で入力して下さい。").arg(wiz::kCutLetterMaxBytes),
                       MB_OK | MB_ICONEXCLAMATION, &m_sheet);
            m_text->setText(m_previousText);
        } else {
            m_previousText = text;
        }
    });
}

void CWizFontText::OnSetActive()
{
    CWizPage::OnSetActive();
    // Done at the first activation and not in the constructor, because size and frame come from
    // the design that the paper page has opened by then. Later visits keep what the user chose.
    if (!m_filled) {
        m_filled = true;
        const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
        m_face->addItem(QStringLiteral("ＭＳ ゴシック"));
        m_face->addItems(japanese);
        m_western->addItem(QStringLiteral("（和文フォントと同じ）"));
        m_western->addItems(QFontDatabase::families(QFontDatabase::Latin));
        for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72, 100, 150, 200})
            m_size->addItem(QString::number(s));
        m_size->setCurrentText(m_sheet.GetFirstTextSize());
        m_sheet.m_cutLetterFrame = m_sheet.GetFirstTextRect();
    }
}

int CWizFontText::OnNext()
{
    std::string text;
    if (!FieldBytes(m_text, text))
        return -1;
    const QString face = m_face->currentText();
    // Entry 0 stands for the same font as the Japanese one, and so does no selection at all (-1).
    const QString western = m_western->currentIndex() <= 0 ? face : m_western->currentText();
    // Size and text are checked in the form in which they are handed over below; the typed size is
    // folded the same way in both places.
    switch (wiz::CheckCutLetters(text, FoldNumberText(m_size->currentText()))) {
    case wiz::CutLetterCheck::Empty:
        messageBox(QStringLiteral("文字を入力して下さい。"), MB_OK | MB_ICONEXCLAMATION, &m_sheet);
        FocusFieldAtFault(m_text);
        return -1;
    case wiz::CutLetterCheck::TooLong:
        messageBox(QStringLiteral("文字は半角%1文字以内で入力して下さい。").arg(wiz::kCutLetterMaxBytes),
                   MB_OK | MB_ICONEXCLAMATION, &m_sheet);
        FocusFieldAtFault(m_text);
        return -1;
    case wiz::CutLetterCheck::BadSize:
        messageBox(QStringLiteral("文字サイズは %1 ～%2 の間で指定してください。").arg(1).arg(999),
                   MB_OK | MB_ICONEXCLAMATION, &m_sheet);
        FocusFieldAtFault(m_size);
        return -1;
    case wiz::CutLetterCheck::Ok:
        break;
    }
    m_sheet.BuildCutLetters(text, Cp(face), Cp(western), FoldNumberText(m_size->currentText()));
    m_sheet.m_history.push_back(Id());
    return wiz::kPageFinish;
}

int CWizFontText::OnBack()
{
    // The paper page opens the design again on the way forward.
    m_sheet.CloseDesign();
    return m_sheet.PopHistory();
}

// ----------------------------------------------------------------- finish

CWizFin::CWizFin(CWizSheet &sheet) : CWizPage(sheet, wiz::kPageFinish, QStringLiteral("ﾚｲｱｳﾄの確認"))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("これでよろしいですか？"), this));
    m_preview = new WizPreviewFrame(this, [this](Dc &dc, const IntRect &r) { m_sheet.DrawLabelPreview(dc, r); });
    layout->addWidget(m_preview, 1);
    m_note = new QLabel(QStringLiteral("他のﾗﾍﾞﾙにも作成する場合は、下のﾎﾞﾀﾝを押してください。"), this);
    ui::SetControlId(m_note, 1282);
    layout->addWidget(m_note);
    m_another = Button(this, 1281, QStringLiteral("もう１枚作成する(&M)"));
    layout->addWidget(m_another, 0, Qt::AlignLeft);
    connect(m_another, &QPushButton::clicked, this, [this] { MakeAnother(); });
}

void CWizFin::OnSetActive()
{
    m_sheet.SetWizardButtons(CWizSheet::kBack | CWizSheet::kFinish);
    // The button for a further label and its note are shown only while the sheet reports labels
    // still to be made.
    const bool more = m_sheet.UpdateMoreLabelsFlag() != 0;
    m_another->setVisible(more);
    m_note->setVisible(more);
    m_preview->update();
}

bool CWizFin::OnFinish()
{
    return m_sheet.BuildDocument();
}

// Builds the current label into the document and returns to the label page for another. If
// building fails, nothing is cleared and the page stays.
void CWizFin::MakeAnother()
{
    if (!m_sheet.BuildDocument())
        return;
    // From here on, what belongs to one label is cleared: the label, its designs, the sender, the
    // text and the picture. This must follow BuildDocument, as the label just finished is made
    // from these answers.
    m_sheet.m_nCurrentLabel = -1;
    m_sheet.m_groups.clear();
    static_cast<CWizLabel *>(m_sheet.Page(wiz::kPageLabel))->m_nSelected = -1;
    static_cast<CWizDesign *>(m_sheet.Page(wiz::kPageDesign))->Reset();
    static_cast<CWizAddress *>(m_sheet.Page(wiz::kPageSender))->ResetRecords();
    static_cast<CWizText *>(m_sheet.Page(wiz::kPageText))->m_edit->clear();
    m_sheet.DeleteIllustration();
    // Goes to the page directly and leaves the history alone; with a document built, the label
    // page's OnBack asks about starting over and does not use the history.
    m_sheet.SetActivePage(wiz::kPageLabel);
}

// ------------------------------------------------------------------ pages

std::vector<CWizPage *> MakeWizardPages(CWizSheet &sheet)
{
    // One page for each id. The pages reach each other through Page(id) and a static_cast, so the
    // class made here must stay the one that belongs to its id.
    return {new CWizForm(sheet),      new CWizLabel(sheet),    new CWizDesign(sheet), new CWizAddress(sheet),
            new CWizDataFile(sheet),  new CWizAtena(sheet),    new CWizText(sheet),   new CWizCalendar(sheet),
            new CWizIllust(sheet),    new CWizCutSeal(sheet),  new CWizFontText(sheet), new CWizFin(sheet)};
}
