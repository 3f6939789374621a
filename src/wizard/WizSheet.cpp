// The wizard sheet: page flow, the design folder, the answers and the
// building of the document. The pages are in WizPages.cpp.
#include "wizard/WizSheet.h"
#include "foundation/ClampedInt.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "codeparts/LbFrameParts.h"
#include "data/AtenaItemDlg.h"
#include "document/DataFile.h"
#include "document/VeskDoc.h"
#include "foundation/LbFile.h"
#include "parts/AppServices.h"
#include "parts/LbBackGround.h"
#include "parts/LbGroupParts.h"
#include "parts/LbImageParts.h"
#include "parts/LbPage.h"
#include "parts/LbWmfParts.h"
#include "parts/PointShape.h"
#include "platform/Codepage.h"
#include "platform/Dc.h"
#include "platform/DcTypes.h"
#include "platform/File.h"
#include "platform/Font.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/DocTemplate.h"
#include "sheets/SheetList.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/calendar/LbCalendarParts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "document/MergeRecord.h"

#include <algorithm>
#include <cmath>

std::vector<CWizPage *> MakeWizardPages(CWizSheet &sheet);

namespace {

// Wizard flags are kept where each part kind keeps them: the text part's
// stored value, the art text's role, and a merge frame's column.
int WizardFlagOf(CLbParts *part)
{
    if (auto *text = dynamic_cast<CLbTextParts *>(part))
        return text->m_nReserved;
    if (auto *art = dynamic_cast<CLbArtTextParts *>(part))
        return art->m_nWizardRole;
    if (auto *frame = dynamic_cast<CLbFrameParts *>(part))
        return wiz::RoleOfMergeColumn(frame->m_nColumn);
    return 0;
}

std::string TextOf(CLbParts *part)
{
    if (auto *text = dynamic_cast<CLbTextParts *>(part))
        return text->GetText();
    if (auto *art = dynamic_cast<CLbArtTextParts *>(part))
        return art->GetText();
    return {};
}

void ClearSelection(CLbPage &page)
{
    const std::list<CLbParts *> selected = page.GetSelection();
    for (CLbParts *part : selected)
        page.Deselect(part);
}

std::vector<CLbParts *> BackToFront(const CLbPage &page)
{
    const auto &parts = page.GetParts();
    return {parts.rbegin(), parts.rend()};
}

// An answer in a text that wraps keeps to the band the design gave it (the
// text's frame in the design): when its lines need more room across than
// the band has, every character size comes down in one proportion until
// they fit. A centred text is centred across the band too. A text that
// keeps to one line (auto-fit) narrows or shrinks by itself instead.
void FitTextToBand(CLbTextParts &t, const CRectD &band)
{
    const int unpacked = t.UnpackEditBuffer();
    TEXTBUFF *b = t.Buff();
    if (!b || b->nLines == 0) {
        if (unpacked == 1)
            t.PackEditBuffer();
        return;
    }
    TextMetricsProvider *dc = AppServices::Get().GetTextMetrics();
    t.SetTextFrame(band);
    const double along = t.AlongExtent(), room = t.AcrossExtent();
    auto fits = [&] {
        t.BreakLines(0);
        double longest = 0;
        for (int i = 0; i < b->nLines; ++i)
            longest = std::max(longest, b->lines[size_t(i)].length);
        const TEXTLINE &last = b->lines[size_t(b->nLines) - 1];
        return last.position + last.thickness <= room + 0.01 && longest <= along + 0.01;
    };
    if (!fits()) {
        const std::vector<TEXTSTYLE> designed(b->styles.begin(), b->styles.begin() + b->nStyles);
        auto trySize = [&](double factor) {
            std::copy(designed.begin(), designed.end(), b->styles.begin());
            t.ScaleStyleSizes(factor);
            t.MeasureChars(dc);
            return fits();
        };
        // The largest proportion that fits; the sizes stop at their
        // smallest (1 point) when even that does not.
        double lo = 0.0, hi = 1.0;
        for (int step = 0; step < 16; ++step) {
            const double mid = (lo + hi) / 2;
            (trySize(mid) ? lo : hi) = mid;
        }
        trySize(std::max(lo, 0.001));
    }
    t.FitFrameToLines(true);
    if (t.m_layout.Align() == 1) {
        const double shift = std::max(0.0, room - t.AcrossExtent()) / 2;
        CRectD f = t.GetTextFrame();
        if (t.IsVertical()) {
            f.left -= shift;
            f.right -= shift;
        } else {
            f.top += shift;
            f.bottom += shift;
        }
        t.SetTextFrame(f);
    }
    if (unpacked == 1)
        t.PackEditBuffer();
}

} // namespace

// ------------------------------------------------------------------- page

CWizPage::CWizPage(CWizSheet &sheet, int id, const QString &caption)
    : QWidget(nullptr), m_sheet(sheet), m_id(id), m_caption(caption)
{
    ui::SetControlId(this, unsigned(id));
}

void CWizPage::OnSetActive()
{
    m_sheet.SetWizardButtons(CWizSheet::kBack | CWizSheet::kNext);
}

int CWizPage::OnBack()
{
    return m_sheet.PopHistory();
}

namespace {
const char *const kCodesField = "vesk_wizCodes";
}

void CWizPage::FollowInputMode(QWidget *field, bool codes)
{
    field->setProperty(kCodesField, codes);
    field->installEventFilter(this);
}

bool CWizPage::eventFilter(QObject *watched, QEvent *event)
{
    const QVariant codes = watched->property(kCodesField);
    ImeState *ime = m_sheet.Ime();
    if (codes.isValid() && ime) {
        auto *field = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::FocusIn)
            SetImeMode(field, *ime, codes.toBool() ? IMEMODE_ALPHANUMERIC : IMEMODE_HIRAGANA, !codes.toBool());
        else if (event->type() == QEvent::FocusOut)
            RestoreImeState(*ime);
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------ sheet

namespace {

// Alt+N and Alt+B belong to 次へ(&N) and 戻る(&B) on every page, but a page's
// own captions may carry the same letters ("指定しない(&N)", "背景の設定(&B)").
// Qt then only cycles the focus among them and clicks nothing, so the sheet
// claims both keys before the shortcuts are matched.
class WizardNavKeys : public QObject
{
public:
    WizardNavKeys(QWidget *sheet, QPushButton *back, QPushButton *next)
        : QObject(nullptr), m_sheet(sheet), m_back(back), m_next(next)
    {
        qApp->installEventFilter(this);
    }
    ~WizardNavKeys() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto *w = qobject_cast<QWidget *>(obj);
        if (!w || (w != m_sheet && !m_sheet->isAncestorOf(w)) || !m_sheet->isVisible())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() != Qt::AltModifier)
            return false;
        QPushButton *button = key->key() == Qt::Key_N ? m_next : key->key() == Qt::Key_B ? m_back : nullptr;
        if (!button || !button->isVisible() || !button->isEnabled())
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        button->click();
        return true;
    }

private:
    QWidget *m_sheet;
    QPushButton *m_back, *m_next;
};

} // namespace

CWizSheet::CWizSheet(CVeskPrintApp &app, int kind, QWidget *parent) : ui::Dialog(parent), m_app(app), m_nKind(kind)
{
    setWindowTitle(QStringLiteral("ウィザード"));
    m_crCutline = uint32_t(Profile::app().GetProfileInt("Config", "CutlineColor", 0xC0C0C0));
    if (Profile::app().GetProfileInt("Config", "Ime", 1) != 0) {
        m_pIme = std::make_unique<ImeState>();
        m_pIme->window = this;
        m_pIme->flag1 = m_pIme->flag2 = 1;
        SaveImeState(*m_pIme);
    }
    Build();
}

CWizSheet::~CWizSheet()
{
    // Pages hold pointers into the sheet: they go before its state.
    for (auto &[id, page] : m_pages)
        delete page;
    m_pages.clear();
    m_answers.clear();
    CloseDesign();
    DiscardBuiltDocument();
    if (!m_strMergeFile.isEmpty())
        QFile::remove(m_strMergeFile);
    if (m_pIme)
        RestoreImeState(*m_pIme);
}

void CWizSheet::Build()
{
    auto *layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_back = new QPushButton(QStringLiteral("< 戻る(&B)"), this);
    m_next = new QPushButton(QStringLiteral("次へ(&N) >"), this);
    m_finish = new QPushButton(QStringLiteral("完了"), this);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    ui::SetControlId(m_back, 12323);
    ui::SetControlId(m_next, 12324);
    ui::SetControlId(m_finish, 12325);
    ui::SetControlId(m_cancel, 2);
    for (QPushButton *b : {m_back, m_next, m_finish, m_cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, [this] { PressBack(); });
    connect(m_next, &QPushButton::clicked, this, [this] { PressNext(); });
    connect(m_finish, &QPushButton::clicked, this, [this] { PressFinish(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { PressCancel(); });

    for (CWizPage *page : MakeWizardPages(*this)) {
        m_pages[page->Id()] = page;
        m_stack->addWidget(page);
    }
    m_navKeys = std::make_unique<WizardNavKeys>(this, m_back, m_next);
    resize(560, 460);
}

bool CWizSheet::OnInitDialog()
{
    SetActivePage(wiz::kPagePaper);
    return true;
}

CWizPage *CWizSheet::Page(int id) const
{
    const auto it = m_pages.find(id);
    return it == m_pages.end() ? nullptr : it->second;
}

CWizPage *CWizSheet::CurrentPage() const
{
    return static_cast<CWizPage *>(m_stack->currentWidget());
}

void CWizSheet::SetActivePage(int id)
{
    CWizPage *page = Page(id);
    if (!page)
        return;
    m_stack->setCurrentWidget(page);
    m_title->setText(page->Caption());
    page->OnSetActive();
}

void CWizSheet::SetWizardButtons(int flags)
{
    m_buttons = flags;
    m_back->setEnabled(flags & kBack);
    m_next->setEnabled(flags & kNext);
    m_next->setVisible(!(flags & kFinish));
    m_finish->setVisible(flags & kFinish);
    (flags & kFinish ? m_finish : m_next)->setDefault(true);
}

void CWizSheet::PressNext()
{
    CWizPage *page = CurrentPage();
    if (!page || !(m_buttons & kNext))
        return;
    const int next = page->OnNext();
    if (next >= 0)
        SetActivePage(next);
}

void CWizSheet::PressBack()
{
    CWizPage *page = CurrentPage();
    if (!page || !(m_buttons & kBack))
        return;
    const int back = page->OnBack();
    if (back == kCancelled)
        PressCancel();
    else if (back >= 0)
        SetActivePage(back);
}

void CWizSheet::PressFinish()
{
    CWizPage *page = CurrentPage();
    if (!page || !(m_buttons & kFinish))
        return;
    if (page->OnFinish())
        EndDialog(kFinished);
}

void CWizSheet::PressCancel()
{
    EndDialog(kCancelled);
}

int CWizSheet::PopHistory()
{
    if (m_history.empty())
        return -1;
    const int id = m_history.back();
    m_history.pop_back();
    return id;
}

// ------------------------------------------------------------ the designs

QString CWizSheet::WizardDataFolder(bool quiet) const
{
    bool disc = false;
    const QString folder = FindWizardDataFolder(m_app.m_strExecFolder, &disc);
    if (folder.isEmpty() && !quiet)
        messageBox(disc ? QStringLiteral("CD-ROMﾄﾞﾗｲﾌﾞにVeskのCDをセットしてください。")
                        : QStringLiteral("CD-ROMﾄﾞﾗｲﾌﾞが見つかりません。"),
                   MB_OK, const_cast<CWizSheet *>(this));
    return folder;
}

int CWizSheet::GetLabelWizardCode() const
{
    const FORMDATA &s = m_sheetDef;
    if (s.layoutKind == 0)
        return s.sheetOption;
    if (s.layoutKind == 1) {
        int first = 0;
        for (const FORMDATA_FIXED &b : s.front.fixed) {
            const int n = int(b.columns.size() * b.rows.size());
            if (m_nCurrentLabel >= first && m_nCurrentLabel < first + n)
                return b.labelOption;
            first += n;
        }
        return -1;
    }
    if (s.layoutKind == 2) {
        if (m_nCurrentLabel >= 0 && size_t(m_nCurrentLabel) < s.front.free.size())
            return s.front.free[size_t(m_nCurrentLabel)].labelOption;
        return -1;
    }
    return -1;
}

QString CWizSheet::GetDesignFolder(bool newYear)
{
    const QString root = WizardDataFolder();
    if (root.isEmpty())
        return {};
    const QString sub = wiz::DesignSubfolder(m_nKind, GetLabelWizardCode(), m_bPortrait != 0, newYear, m_nOrientation);
    return sub.isEmpty() ? root : QDir(root).filePath(sub);
}

int CWizSheet::BuildDesignList(bool newYear)
{
    const int code = GetLabelWizardCode();
    m_groups.clear();
    m_groups = BuildDesignGroups(GetDesignFolder(newYear), code);
    return int(m_groups.size());
}

std::string CWizSheet::GetDesignGroupName(int group) const
{
    return group >= 0 && size_t(group) < m_groups.size() ? m_groups[size_t(group)].name : std::string();
}

void CWizSheet::CloseDesign()
{
    m_answers.clear();
    m_cutSealSpares.clear();
    if (m_pDesignDoc)
        m_pDesignDoc->DeleteContents();
    m_pDesignDoc.reset();
}

bool CWizSheet::OpenDesign(int group, int design)
{
    if (group >= 0 && (size_t(group) >= m_groups.size() || design < 0 ||
                       size_t(design) >= m_groups[size_t(group)].designs.size()))
        return false;
    CloseDesign();
    auto doc = std::make_unique<CVeskDoc>();
    doc->m_bAutoDelete = false;
    const bool ok = group < 0 ? doc->OnNewDocument()
                              : doc->OnOpenDocument(m_groups[size_t(group)].designs[size_t(design)].path);
    if (!ok)
        return false;
    m_pDesignDoc = std::move(doc);
    if (!m_bOwnBackground) {
        m_pBackground.reset();
        if (auto *bg = dynamic_cast<CLbBackGround *>(DesignPage()->GetBackground()))
            m_pBackground.reset(static_cast<CLbBackGround *>(bg->Clone()));
    }
    return true;
}

bool CWizSheet::FindDesign(const std::string &group, const QString &path, int &groupIndex, int &designIndex) const
{
    for (size_t g = 0; g < m_groups.size(); ++g) {
        if (m_groups[g].name != group)
            continue;
        const auto &designs = m_groups[g].designs;
        for (size_t d = 0; d < designs.size(); ++d)
            if (designs[d].path == path) {
                groupIndex = int(g);
                designIndex = int(d);
                return true;
            }
    }
    return false;
}

bool CWizSheet::ConfirmDiscard(const QStringList &what)
{
    if (what.isEmpty())
        return true;
    return messageBox(QStringLiteral("この変更で、後のページで選んだ%1が取り消されます。よろしいですか？")
                          .arg(what.join(QStringLiteral("、"))),
                      MB_YESNO | MB_ICONQUESTION, this) == IDYES;
}

void CWizSheet::SetBackground(std::unique_ptr<CLbBackGround> background)
{
    m_pBackground = std::move(background);
    m_bOwnBackground = true;
}

int CWizSheet::LabelShapeKind() const
{
    int shape = SHAPE_RECT;
    CRectD r;
    if (m_sheetDef.layoutKind == 1 || m_sheetDef.layoutKind == 2)
        m_sheetDef.GetLabelRect(r, true, std::max(0, m_nCurrentLabel), &shape);
    return shape;
}

CRectD CWizSheet::GetDiscRect() const
{
    const FORMDATA &s = m_sheetDef;
    const FORMDATA_LABEL *label = nullptr;
    const int n = std::max(0, m_nCurrentLabel);
    if (s.layoutKind == 1) {
        int first = 0;
        for (const FORMDATA_FIXED &b : s.front.fixed) {
            const int cells = int(b.columns.size() * b.rows.size());
            if (n < first + cells) {
                label = &b;
                break;
            }
            first += cells;
        }
    } else if (s.layoutKind == 2 && size_t(n) < s.front.free.size()) {
        label = &s.front.free[size_t(n)];
    }
    // A rounded rectangle keeps its corner size where a disc keeps its hole.
    if (!label || label->shape == SHAPE_ROUNDRECT || !(label->cdCaliber > 0))
        return CRectD(0, 0, 0, 0);
    const double d = label->cdCaliber;
    return CRectD(-d / 2, -d / 2, d / 2, d / 2);
}

CLbPage *CWizSheet::DesignPage() const
{
    return m_pDesignDoc ? m_pDesignDoc->GetLabelPage(0) : nullptr;
}

// ----------------------------------------------------------------- answers

CLbParts *CWizSheet::FindTaggedPart(int flag, int n) const
{
    CLbPage *page = DesignPage();
    if (!page)
        return nullptr;
    for (CLbParts *part : BackToFront(*page)) {
        if (!dynamic_cast<CLbTextParts *>(part) && !dynamic_cast<CLbArtTextParts *>(part) &&
            !dynamic_cast<CLbFrameParts *>(part))
            continue;
        if (WizardFlagOf(part) == flag && n-- == 0)
            return part;
    }
    return nullptr;
}

void CWizSheet::MapSenderAnswers(const std::vector<wiz::AddressRecord> &records, int mode)
{
    m_answers.clear();
    enum Rule { None, Postal, Mail, Tel };
    struct Row {
        int flag, field;
        Rule rule;
    };
    auto add = [&](const Row &row, const wiz::AddressRecord &record, int n) {
        CLbParts *part = FindTaggedPart(row.flag, n);
        if (!part)
            return;
        const std::string &value = record.fields[size_t(row.field)];
        // Art texts never get the marks.
        const std::string shown = dynamic_cast<CLbTextParts *>(part) ? TextOf(part) : std::string();
        std::string text = value;
        if (row.rule == Postal)
            text = wiz::WithPostalMark(shown, value);
        else if (row.rule == Mail)
            text = wiz::WithMailMark(shown, value);
        else if (row.rule == Tel)
            text = wiz::WithTelMark(shown, value);
        m_answers.emplace_back(part, text);
    };
    static const std::vector<Row> card = {{10, 0, None}, {20, 1, Postal}, {30, 2, None}, {40, 4, None}, {50, 5, None},
                                          {60, 7, None}, {70, 8, Tel},    {71, 9, Tel},  {80, 10, Mail}};
    static const std::vector<Row> postcard = {{10, 0, None}, {20, 1, None}, {30, 2, None}, {40, 4, None}, {50, 5, None}};
    static const std::vector<Row> delivery = {{10, 0, None}, {20, 1, Postal}, {30, 2, None}, {40, 4, None},
                                              {50, 5, None}, {70, 8, Tel},    {90, 11, None}};
    static const std::vector<Row> planner = {{10, 0, None}, {20, 1, Postal}, {30, 2, None},
                                             {70, 8, Tel},  {71, 9, Tel},    {80, 10, Mail}};
    if (records.empty())
        return;
    if (mode == 3) {
        for (const Row &row : planner)
            for (size_t n = 0; n < 4 && n < records.size(); ++n)
                add(row, records[n], int(n));
        return;
    }
    const auto &rows = mode == 0 ? card : mode == 1 ? postcard : delivery;
    for (const Row &row : rows)
        add(row, records[0], 0);
}

void CWizSheet::MapTextAnswer(const std::string &text)
{
    m_answers.clear();
    for (int n = 0; n < wiz::TextAnswerCount(m_nKind); ++n) {
        CLbParts *part = FindTaggedPart(wiz::kFreeText, n);
        if (!part)
            break;
        m_answers.emplace_back(part, text);
    }
}

bool CWizSheet::TextAnswerFits(const std::string &text) const
{
    for (int n = 0; n < wiz::TextAnswerCount(m_nKind); ++n) {
        CLbParts *part = FindTaggedPart(wiz::kFreeText, n);
        if (!part)
            break;
        if (dynamic_cast<CLbArtTextParts *>(part) && wiz::FitArtText(text) != text)
            return false;
    }
    return true;
}

std::string CWizSheet::GetTaggedText() const
{
    CLbParts *part = FindTaggedPart(wiz::kFreeText, 0);
    return part ? TextOf(part) : std::string();
}

void CWizSheet::MapCalendarAnswers(int year, int month, bool twelveMonth)
{
    m_answers.clear();
    CLbPage *page = DesignPage();
    if (!page)
        return;
    bool memo = false;
    for (CLbParts *part : BackToFront(*page)) {
        auto *calendar = dynamic_cast<CLbCalendarParts *>(part);
        auto *text = dynamic_cast<CLbTextParts *>(part);
        std::string out;
        if (twelveMonth) {
            if (calendar)
                calendar->m_param.nYear = year;
            else if (text && wiz::TwelveMonthText(text->GetText(), year, out))
                m_answers.emplace_back(part, out);
        } else if (m_nKind == wiz::kCalendar) {
            if (part->IsLocked(1))
                continue;
            if (calendar)
                {
                calendar->m_param.nYear = year;
                calendar->m_param.nMonth = month;
            }
            else if (text && wiz::MonthCalendarText(text->GetText(), year, month, out))
                m_answers.emplace_back(part, out);
        } else if (text && wiz::PlannerText(text->GetText(), year, month, memo, out)) {
            m_answers.emplace_back(part, out);
        }
    }
}

bool CWizSheet::WriteMergeDataFile(const QString *dataFile, const std::vector<wiz::AddressRecord> *records)
{
    if (!m_strMergeFile.isEmpty())
        QFile::remove(m_strMergeFile);
    m_strMergeFile.clear();
    QString temp;
    if (!MakeTempFileName(temp))
        return false;
    QString error;
    if (dataFile) {
        const QString tail = dataFile->right(4).toUpper();
        bool ok;
        if (tail == QStringLiteral(".XLS") || tail == QStringLiteral("XLSX")) {
            ok = ConvertSpreadsheetToCsv(*dataFile, temp, error);
        } else {
            QFile::remove(temp);
            ok = !IsSpecialFile(*dataFile) && QFile::copy(*dataFile, temp);
            if (!ok)
                error = QStringLiteral("ﾃﾞｰﾀﾌｧｲﾙをｺﾋﾟｰできませんでした。\n%1").arg(*dataFile);
        }
        // The file is read here as the build will import it: a file the
        // import refuses (a character code page 932 cannot hold, a file too
        // large) is told now, with the import's own message, while the user
        // can still choose another.
        datafile::DataText text;
        if (ok)
            ok = datafile::ReadDataFile(temp, text, error);
        if (!ok) {
            QFile::remove(temp);
            messageBox(datafile::ReadFailedMessage(error), MB_OK | MB_ICONEXCLAMATION, this);
            return false;
        }
        // What the import will leave out or cut is told here, once, with the
        // file just chosen; the build then imports it without a word.
        datafile::ImportResult notes;
        const int rows = int(text.records.size()) - (m_bDataTitleRow && !text.records.empty() ? 1 : 0);
        notes.notImported = std::max(0, rows - merge::kMaxRecords);
        notes.cutFields = text.cutFields;
        datafile::TellImportNotes(notes);
    } else if (records) {
        if (!datafile::WriteDataFile(temp, wiz::AddressDataText(*records), error)) {
            QFile::remove(temp);
            messageBox(error, MB_OK | MB_ICONEXCLAMATION, this);
            return false;
        }
    } else {
        QFile::remove(temp);
        return true;
    }
    m_strMergeFile = temp;
    return true;
}

// ---------------------------------------------------------------- building

CPointD CWizSheet::GetLabelSize() const
{
    CRectD r;
    if ((m_sheetDef.layoutKind == 1 || m_sheetDef.layoutKind == 2) &&
        m_sheetDef.GetLabelRect(r, true, std::max(0, m_nCurrentLabel)))
        return CPointD(std::trunc(r.right - r.left), std::trunc(r.bottom - r.top));
    return CPointD(std::trunc(m_sheetDef.width), std::trunc(m_sheetDef.height));
}

bool CWizSheet::TurnsDesign() const
{
    const CPointD size = GetLabelSize();
    return (m_nOrientation == wiz::kDrawnWide && size.x < size.y) ||
           (m_nOrientation == wiz::kDrawnTall && size.y < size.x);
}

void CWizSheet::ApplyAnswer(CLbParts *clone, const std::string &text) const
{
    if (auto *art = dynamic_cast<CLbArtTextParts *>(clone)) {
        const std::string fitted = wiz::FitArtText(text);
        art->SetText(&fitted);
    } else if (auto *t = dynamic_cast<CLbTextParts *>(clone)) {
        const CRectD band = t->GetTextFrame();
        t->ReplaceText(text);
        // Only what the user typed: the calendar's texts keep the design's
        // sizes however many weeks a month has.
        if (t->m_layout.AutoFit() == 0 && WizardFlagOf(t) != 0 && !text.empty())
            FitTextToBand(*t, band);
    }
}

bool CWizSheet::BuildDocument()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const QString cannot = QStringLiteral("ﾄﾞｷｭﾒﾝﾄの作成ができません");
    if (!m_pBuilt) {
        ui::DocTemplate *tmpl = m_app.m_pLayoutTemplate;
        auto *doc = tmpl ? dynamic_cast<CVeskDoc *>(tmpl->CreateNewDocument()) : nullptr;
        if (!doc) {
            messageBox(cannot, MB_OK, this);
            return true;
        }
        m_pBuilt = doc;
        m_app.m_pNewFormData = &m_sheetDef;
        m_app.m_nNewPortrait = 1;
        m_app.m_nNewSameLayout = m_bSameLayout;
        const bool ok = doc->OnNewDocument();
        m_app.m_pNewFormData = nullptr;
        if (!ok) {
            messageBox(cannot, MB_OK, this);
            DiscardBuiltDocument();
            return true;
        }
        doc->Portrait = m_bPortrait;
        m_addressRoles.reset();
        if (!m_strMergeFile.isEmpty()) {
            datafile::ImportResult result;
            // Only a file the user chose can have a line of titles; typed-in
            // addresses have none.
            const bool titleRow = m_nDataChoice == 0 && m_bDataTitleRow;
            // Cards without the addresses the user asked for are no result:
            // a file the import refuses, or 宛名項目設定 left without pairing,
            // builds nothing and keeps the wizard on its page, the data file
            // kept for the next try.
            if (!doc->ImportDataFile(m_strMergeFile, datafile::kReplace, false, titleRow, &result)) {
                messageBox(datafile::ReadFailedMessage(result.error), MB_OK | MB_ICONEXCLAMATION, this);
                DiscardBuiltDocument();
                return false;
            }
            // A chosen file's notes were told on the data file page.
            if (m_nDataChoice != 0)
                datafile::TellImportNotes(result);
            if (m_nKind == wiz::kPostcard || m_nKind == wiz::kAddressLabel) {
                doc->AddressData = 1;
                if (m_nDataChoice != 0) {
                    for (size_t c = 0; c < 9; ++c)
                        doc->ColumnTitles[c] = wiz::AddressColumnTitles()[c];
                } else if (!AssignAddressColumns(*doc)) {
                    DiscardBuiltDocument();
                    return false;
                }
            }
            QFile::remove(m_strMergeFile);
            m_strMergeFile.clear();
        }
    }
    CLbPage *target = m_pBuilt->GetLabelPage(std::max(0, m_nCurrentLabel));
    CLbPage *design = DesignPage();
    if (!target)
        return true;
    if (design)
        m_pBuilt->CopyLabelPage(target, design);
    if (m_pBackground) {
        // The label takes the background over; the next label starts without.
        const CPointD label = GetLabelSize();
        m_pBackground->SetRect(CRectD(-label.x / 2, -label.y / 2, -label.x / 2 + label.x, -label.y / 2 + label.y));
        target->SetBackground(m_pBackground.release());
    }
    // The next label starts from its own design's background.
    m_bOwnBackground = false;
    if (design) {
        const CPointD label = GetLabelSize();
        const CPointD size = m_pDesignDoc->GetLabelSize(design);
        const bool turn = TurnsDesign();
        double sx = 1, sy = 1;
        if (m_nOrientation != wiz::kNeverTurn && size.x > 0 && size.y > 0) {
            sx = (turn ? label.y : label.x) / size.x;
            sy = (turn ? label.x : label.y) / size.y;
            sx = sy = std::min(sx, sy);
        }
        const std::vector<CLbParts *> clones = BackToFront(*target), sources = BackToFront(*design);
        for (size_t i = 0; i < clones.size() && i < sources.size(); ++i) {
            CLbParts *clone = clones[i];
            if (auto *frame = dynamic_cast<CLbFrameParts *>(clone);
                frame && m_addressRoles && frame->m_nColumn >= 0 && frame->m_nColumn < 9)
                frame->m_nColumn = (*m_addressRoles)[size_t(frame->m_nColumn)];
            for (const auto &[part, text] : m_answers)
                if (part == sources[i]) {
                    ApplyAnswer(clone, text);
                    break;
                }
            clone->Scale(nullptr, sx, sy, CPointD(0, 0));
            if (turn) {
                const CPointD origin(0, 0);
                clone->Rotate(270, &origin);
            }
            if (clone->IsEmpty()) {
                target->Deselect(clone);
                target->RemovePart(clone, true);
            }
        }
    }
    if (m_pIllust) {
        CLbParts *clone = PlacedIllustration().release();
        if (m_nKind == wiz::kPhotoSeal) {
            // Behind every other part: the design's frame stays on top.
            const auto &parts = target->GetParts();
            target->AddPart(clone);
            std::vector<CLbParts *> order(parts.begin(), parts.end());
            std::rotate(order.begin(), order.begin() + 1, order.end());
            target->SetPartOrder(order);
        } else {
            target->AddPart(clone);
        }
    }
    m_pBuilt->UpdateAllViews(nullptr);
    return true;
}

bool CWizSheet::AssignAddressColumns(CVeskDoc &doc)
{
    // The user says which column of the file holds the name, the postal
    // code and the address lines; each paired column takes its item's name.
    CAtenaItemDlg dlg(doc, this);
    if (dlg.DoModal() != IDOK)
        return false;
    // A role the user paired with no column shows nothing: it takes a column
    // without a title and without data, never one the user left unpaired.
    int blank = -1;
    for (int c = 0; c < merge::kColumns && blank < 0; ++c) {
        bool used = !doc.ColumnTitles[size_t(c)].empty();
        for (const auto &record : doc.Records)
            if (used || !record->Cell(size_t(c)).empty()) {
                used = true;
                break;
            }
        if (!used)
            blank = c;
    }
    m_addressRoles = wiz::AddressRoleMap(doc.ColumnTitles, blank);
    return true;
}

std::unique_ptr<CLbParts> CWizSheet::PlacedIllustration() const
{
    std::unique_ptr<CLbParts> clone(m_pIllust->Clone());
    CPointD box[4];
    m_pIllust->GetBoundPolygon(box, 0);
    CRectD r;
    GetBoundingRectD(4, box, r);
    // The size bar's step enlarges upwards and shrinks downwards.
    const double h = r.bottom - r.top;
    if (h + m_nIllustStep > 0) {
        const double k = h / (h + m_nIllustStep);
        clone->Scale(nullptr, k, k, CPointD((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    clone->Move(m_illustX, m_illustY);
    return clone;
}

void CWizSheet::DiscardBuiltDocument()
{
    if (!m_pBuilt)
        return;
    if (ui::DocTemplate *tmpl = m_app.m_pLayoutTemplate)
        tmpl->RemoveDocument(m_pBuilt);
    delete m_pBuilt;
    m_pBuilt = nullptr;
}

CVeskDoc *CWizSheet::TakeBuiltDocument()
{
    CVeskDoc *doc = m_pBuilt;
    m_pBuilt = nullptr;
    m_app.m_nWizardBuiltLabel = doc ? m_nCurrentLabel : -1;
    return doc;
}

int CWizSheet::UpdateMoreLabelsFlag()
{
    if (m_pBuilt && m_bMoreLabels) {
        int empty = 0;
        for (const auto &page : m_pBuilt->FrontPages)
            if (page->GetParts().empty())
                ++empty;
        m_bMoreLabels = empty >= 2 ? 1 : 0;
    }
    return m_bMoreLabels;
}

// ---------------------------------------------------------------- previews

void CWizSheet::SetPreviewMapping(Dc &dc, double w, double h, const IntRect &rect) const
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(std::max(1, int(w)), std::max(1, int(h)));
    dc.SetWindowOrg(0, 0);
    // The label keeps its proportions inside the frame: a card stretched
    // to a square frame would show its texts out of shape.
    int cx = std::max(1, rect.right - rect.left), cy = std::max(1, rect.bottom - rect.top);
    if (w > 0 && h > 0) {
        if (cx * h > cy * w)
            cx = std::max(1, int(cy * w / h));
        else
            cy = std::max(1, int(cx * h / w));
    }
    dc.SetViewportExt(cx, cy);
    dc.SetViewportOrg((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

namespace {

// A disc's centre hole in dots, inverted so that it shows on any design.
void DrawDiscHole(Dc &dc, const CRectD &hole)
{
    if (hole.right <= hole.left || hole.bottom <= hole.top)
        return;
    const int saved = dc.SaveDC();
    dc.SelectPen(Pen::Create(PS_DOT, 0, 0));
    dc.SetROP2(R2_NOT);
    DrawSheetShape(dc, SHAPE_ELLIPSE, nullptr, nullptr, hole, 0);
    dc.RestoreDC(saved);
}

void DrawOutline(Dc &dc, const FORMDATA &sheet, int label, double w, double h)
{
    int shape = SHAPE_RECT;
    CRectD r;
    double radius = 0;
    if (sheet.layoutKind == 1 || sheet.layoutKind == 2)
        sheet.GetLabelRect(r, true, std::max(0, label), &shape);
    if (shape == SHAPE_ROUNDRECT && sheet.layoutKind == 1 && !sheet.front.fixed.empty())
        radius = sheet.front.fixed.front().cornerRadius;
    Pen pen;
    pen.style = PS_SOLID;
    pen.color = 0;
    const int saved = dc.SaveDC();
    dc.SelectPen(pen);
    DrawSheetShape(dc, shape, nullptr, sheet.GetBezierOutline(std::max(0, label)), CRectD(-w / 2, -h / 2, w / 2, h / 2),
                   radius);
    dc.RestoreDC(saved);
}

// The address role a merge frame of a design is bound to, written over it
// so that the user sees which line goes where before any data is there.
void DrawRoleCaption(Dc &dc, CLbFrameParts &frame, bool turned, bool drawnTall)
{
    if (frame.m_nColumn < 0 || frame.m_nColumn > 8)
        return;
    CPointD box[4];
    frame.GetBoundPolygon(box, 0);
    CRectD r;
    GetBoundingRectD(4, box, r);
    const double w = r.right - r.left, h = r.bottom - r.top;
    const std::string &title = wiz::AddressColumnTitles()[size_t(frame.m_nColumn)];
    // As high as the frame is narrow, but no higher than lets the whole
    // caption run along the frame's long side (a double-byte character is
    // about a square, a single-byte one half of it): a caption longer than
    // its frame would run off the card.
    const double ems = std::max(1.0, double(title.size()) / 2);
    LOGFONT lf;
    lf.lfHeight = std::max(1, int(std::min(std::min(w, h), std::max(w, h) / ems)));
    lf.lfWeight = 400;
    lf.lfCharSet = 128; // Shift-JIS
    lf.lfQuality = 2;   // proof
    lf.lfPitchAndFamily = 2;
    lf.setFaceName(wiz::Cp932("ＭＳ ゴシック"));
    if (h > w) {
        // Tall frames hold vertical lines: turned with the design, their
        // caption runs along the frame.
        const bool turnForAngle = drawnTall ? !turned : turned;
        lf.lfEscapement = int(frame.GetAngle() * 10) + (turnForAngle ? 2700 : 0);
    }
    // The caption starts at the corner from which its cell, hanging from
    // the reference point, lies inside the frame: top left for text that
    // runs across, top right for text that runs down, bottom left for
    // text that runs up, bottom right for text upside down.
    const int direction = ((lf.lfEscapement % 3600) + 3600) % 3600;
    const bool up = direction > 450 && direction <= 1350;
    const bool back = direction > 1350 && direction <= 2250;
    const bool down = direction > 2250 && direction <= 3150;
    const int x = int(down || back ? r.right : r.left), y = int(up || back ? r.bottom : r.top);
    const int saved = dc.SaveDC();
    dc.SelectFont(Font::create(lf));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(x, y, title);
    dc.RestoreDC(saved);
}

} // namespace

void CWizSheet::DrawDesignPreview(Dc &dc, const IntRect &rect)
{
    CLbPage *page = DesignPage();
    if (!page)
        return;
    CPointD size = m_pDesignDoc->GetLabelSize(page);
    const bool turn = TurnsDesign();
    if (turn)
        std::swap(size.x, size.y);
    const int saved = dc.SaveDC();
    SetPreviewMapping(dc, size.x, size.y, rect);
    CLbEventDefine host;
    const CPointD origin(0, 0);
    for (CLbParts *part : BackToFront(*page)) {
        std::unique_ptr<CLbParts> clone(part->Clone());
        if (!clone) {
            part->Draw(&dc, &host);
            continue;
        }
        if (clone->IsEmpty())
            continue;
        if (turn)
            clone->Rotate(270, &origin);
        clone->Draw(&dc, &host);
        if (auto *frame = dynamic_cast<CLbFrameParts *>(clone.get()))
            DrawRoleCaption(dc, *frame, turn, m_nOrientation == wiz::kDrawnTall);
    }
    DrawOutline(dc, m_sheetDef, m_nCurrentLabel, size.x, size.y);
    DrawDiscHole(dc, GetDiscRect());
    dc.RestoreDC(saved);
}

double CWizSheet::PreviewDesignScale(CLbPage *page, const CPointD &label) const
{
    // The design fits the label whole, turned with it where it turns.
    const CPointD size = m_pDesignDoc->GetLabelSize(page);
    const bool turn = TurnsDesign();
    if (m_nOrientation == wiz::kNeverTurn || size.x <= 0 || size.y <= 0)
        return 1;
    return std::min((turn ? label.y : label.x) / size.x, (turn ? label.x : label.y) / size.y);
}

void CWizSheet::DrawLabelPreview(Dc &dc, const IntRect &rect)
{
    const CPointD label = GetLabelSize();
    const int saved = dc.SaveDC();
    SetPreviewMapping(dc, label.x, label.y, rect);
    CLbEventDefine host;
    auto drawIllust = [&] {
        if (m_pIllust)
            PlacedIllustration()->Draw(&dc, &host);
    };
    if (m_pBackground) {
        const IntRect box{int(-label.x / 2), int(-label.y / 2), int(label.x - label.x / 2), int(label.y - label.y / 2)};
        m_pBackground->DrawBackground(&dc, &host, &box, BackgroundOutlineOfLabel(LabelShapeKind()));
    }
    if (m_nKind == wiz::kPhotoSeal)
        drawIllust();
    if (CLbPage *page = DesignPage()) {
        const bool turn = TurnsDesign();
        const double s = PreviewDesignScale(page, label);
        for (CLbParts *part : BackToFront(*page))
            if (std::unique_ptr<CLbParts> placed = PlacedDesignPart(part, s, turn))
                placed->Draw(&dc, &host);
    }
    if (m_nKind != wiz::kPhotoSeal)
        drawIllust();
    DrawOutline(dc, m_sheetDef, m_nCurrentLabel, label.x, label.y);
    DrawDiscHole(dc, GetDiscRect());
    dc.RestoreDC(saved);
}

void CWizSheet::DrawRegistrationMarks(Dc &dc, const IntRect &rect)
{
    const CPointD label = GetLabelSize();
    double m[4];
    CropMargins(m);
    const int saved = dc.SaveDC();
    SetPreviewMapping(dc, label.x, label.y, rect);
    dc.SelectPen(Pen::Create(PS_SOLID, 5, 0));
    const int l = int(-label.x / 2 + m[0] * 10), t = int(-label.y / 2 + m[1] * 10);
    const int r = int(label.x / 2 - m[2] * 10), b = int(label.y / 2 - m[3] * 10);
    constexpr int arm = 200;
    // Top-left, bottom-right and bottom-left: the missing corner tells the
    // plotter which way round the sheet lies.
    const IntPoint marks[3][3] = {{{l, t + arm}, {l, t}, {l + arm, t}},
                                  {{r - arm, b}, {r, b}, {r, b - arm}},
                                  {{l, b - arm}, {l, b}, {l + arm, b}}};
    for (const auto &mark : marks)
        dc.Polyline(mark, 3);
    dc.RestoreDC(saved);
}

// ------------------------------------------------------------ illustration

bool CWizSheet::LoadIllustration(const QString &path)
{
    const QString tail = path.right(4).toUpper();
    std::unique_ptr<CLbParts> part;
    if (tail == QStringLiteral(".WMF") || tail == QStringLiteral(".EMF")) {
        auto wmf = std::make_unique<CLbWmfParts>();
        if (!wmf->LoadMetafileFile(path))
            return false;
        part = std::move(wmf);
    } else {
        auto image = std::make_unique<CLbImageParts>();
        if (!image->LoadImageFile(path))
            return false;
        part = std::move(image);
    }
    const CPointD label = GetLabelSize();
    // On a label the design is turned to fit, a picture added to it (a
    // logo beside the name) reads the way the design does: it turns with
    // it, fitted to the label as the design sees it.
    const bool turn = TurnsDesign();
    part->AddPoint(CPointD(0, 0));
    double limit[2] = {turn ? label.y : label.x, turn ? label.x : label.y};
    part->FitToContent(limit, nullptr);
    if (turn) {
        const CPointD origin(0, 0);
        part->Rotate(270, &origin);
    }
    CPointD box[4];
    part->GetBoundPolygon(box, 0);
    CRectD r;
    GetBoundingRectD(4, box, r);
    const double w = r.right - r.left, h = r.bottom - r.top;
    const CRectD room = IllustrationRoom(w, h);
    const double roomW = room.right - room.left, roomH = room.bottom - room.top;
    const CPointD centre((room.left + room.right) / 2, (room.top + room.bottom) / 2);
    part->Move(centre.x - (r.left + r.right) / 2, centre.y - (r.top + r.bottom) / 2);
    if (w > 0 && h > 0) {
        const double k = std::min(roomW / w, roomH / h);
        part->Scale(nullptr, k, k, centre);
    }
    m_pIllust = std::move(part);
    m_illustLabel = label;
    m_bIllustTurned = turn;
    return true;
}

bool CWizSheet::IllustrationMisfits() const
{
    if (!m_pIllust)
        return false;
    const CPointD label = GetLabelSize();
    return label.x != m_illustLabel.x || label.y != m_illustLabel.y || TurnsDesign() != m_bIllustTurned;
}

namespace {

// The largest picture of the proportions w : h that fits in `whole` clear of
// every rectangle taken: its room, or false when no room is at least
// `least` across and down. Each side of the best room lies on an edge of
// the whole or of a taken rectangle, so those edges are the candidates.
bool LargestRoom(const CRectD &whole, const std::vector<CRectD> &taken, double w, double h, double least,
                 CRectD &room)
{
    std::vector<double> xs{whole.left, whole.right}, ys{whole.top, whole.bottom};
    for (const CRectD &t : taken) {
        for (const double x : {t.left, t.right})
            if (x > whole.left && x < whole.right)
                xs.push_back(x);
        for (const double y : {t.top, t.bottom})
            if (y > whole.top && y < whole.bottom)
                ys.push_back(y);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    double best = 0, bestArea = 0;
    for (size_t l = 0; l < xs.size(); ++l)
        for (size_t r = l + 1; r < xs.size(); ++r) {
            if (xs[r] - xs[l] < least)
                continue;
            for (size_t t = 0; t < ys.size(); ++t)
                for (size_t b = t + 1; b < ys.size(); ++b) {
                    const CRectD c(xs[l], ys[t], xs[r], ys[b]);
                    if (c.bottom - c.top < least)
                        continue;
                    bool clear = true;
                    for (const CRectD &o : taken)
                        if (o.left < c.right && o.right > c.left && o.top < c.bottom && o.bottom > c.top) {
                            clear = false;
                            break;
                        }
                    if (!clear)
                        break; // a room reaching further down overlaps it too
                    const double fit = std::min((c.right - c.left) / w, (c.bottom - c.top) / h);
                    const double area = (c.right - c.left) * (c.bottom - c.top);
                    if (fit > best * 1.0001 || (fit >= best * 0.9999 && area > bestArea)) {
                        best = fit;
                        bestArea = area;
                        room = c;
                    }
                }
        }
    return best > 0;
}

} // namespace

std::unique_ptr<CLbParts> CWizSheet::PlacedDesignPart(CLbParts *part, double scale, bool turn) const
{
    std::unique_ptr<CLbParts> clone(part->Clone());
    if (!clone)
        return nullptr;
    for (const auto &[source, text] : m_answers)
        if (source == part) {
            ApplyAnswer(clone.get(), text);
            break;
        }
    if (clone->IsEmpty())
        return nullptr;
    const CPointD origin(0, 0);
    clone->Scale(nullptr, scale, scale, origin);
    if (turn)
        clone->Rotate(270, &origin);
    return clone;
}

CRectD CWizSheet::IllustrationRoom(double w, double h) const
{
    const CPointD label = GetLabelSize();
    const CRectD whole(-label.x / 2, -label.y / 2, label.x / 2, label.y / 2);
    CLbPage *page = DesignPage();
    // A photo seal's picture lies behind the design's frame, over the label.
    if (!page || m_nKind == wiz::kPhotoSeal)
        return whole;
    // The parts of the design as the build places them, with the answers.
    const bool turn = TurnsDesign();
    const double s = PreviewDesignScale(page, label);
    std::vector<CRectD> taken;
    for (CLbParts *part : page->GetParts()) {
        const std::unique_ptr<CLbParts> placed = PlacedDesignPart(part, s, turn);
        if (!placed)
            continue;
        CPointD box[4];
        placed->GetBoundPolygon(box, 0);
        CRectD r;
        GetBoundingRectD(4, box, r);
        taken.push_back(r);
    }
    if (m_bCalendarDesign) {
        // A calendar's picture belongs above its month: the room runs from
        // the top of the label to the highest part of the design.
        double top = whole.bottom;
        for (const CRectD &r : taken)
            top = std::min(top, r.top);
        // A design that leaves next to no room above it keeps the whole
        // label for its picture. Glyphs reach a little above their frames:
        // the picture keeps 3 mm off the month.
        constexpr double kGap = 30;
        if (top - kGap - whole.top < label.y / 5)
            return whole;
        return CRectD(whole.left, whole.top, whole.right, top - kGap);
    }
    // Any other design: the largest room its parts leave clear, 1 mm off
    // each. A part that covers the label (a ground colour, a frame round
    // it) is what the picture lies on, not what it keeps clear of. A design
    // that leaves no room a centimetre across and down keeps the whole
    // label for its picture.
    constexpr double kGap = 10, kLeast = 100, kGround = 0.9;
    std::vector<CRectD> clear;
    for (const CRectD &r : taken) {
        if (r.right - r.left >= label.x * kGround && r.bottom - r.top >= label.y * kGround)
            continue;
        clear.emplace_back(r.left - kGap, r.top - kGap, r.right + kGap, r.bottom + kGap);
    }
    CRectD room;
    if (clear.empty() || w <= 0 || h <= 0 || !LargestRoom(whole, clear, w, h, kLeast, room))
        return whole;
    return room;
}

void CWizSheet::DeleteIllustration()
{
    m_pIllust.reset();
    m_illustX = m_illustY = 0;
    m_nIllustStep = 0;
}

// -------------------------------------------------------------- cut seals

void CWizSheet::CropMargins(double out[4]) const
{
    m_app.GetTomboMargins(out, m_bPortrait == 0);
}

bool CWizSheet::AddCutSealImage(const QString &path)
{
    CLbPage *page = DesignPage();
    if (!page || path.right(4).toUpper() != QStringLiteral(".WMF"))
        return false;
    auto *wmf = new CLbWmfParts;
    if (!wmf->LoadMetafileFile(path)) {
        delete wmf;
        return false;
    }
    // A new seal comes after every one added before it, those waiting for
    // a cell included.
    RestoreCutSealSpares(*page);
    wmf->AddPoint(CPointD(0, 0));
    wmf->FitToContent(nullptr, nullptr);
    page->AddPart(wmf);
    const size_t before = page->GetParts().size();
    wmf->ConvertToParts(page);
    const size_t made = page->GetParts().size() - before;
    if (made == 0) {
        page->RemovePart(wmf, true);
        LayCutSeals(false);
        return false;
    }
    // The picture and the lines made from it are the front-most run.
    ClearSelection(*page);
    size_t n = 0;
    for (CLbParts *part : page->GetParts()) {
        if (n++ > made)
            break;
        page->Select(part, 0);
        if (auto *poly = dynamic_cast<CLbPointShapeParts *>(part))
            poly->Look().pen.crColor = m_crCutline;
    }
    auto *group = new CLbGroupParts;
    group->GroupSelection(page);
    page->AddPart(group);
    ClearSelection(*page);
    ArrangeCutSeal();
    return true;
}

void CWizSheet::RestoreCutSealSpares(CLbPage &page)
{
    for (auto &spare : m_cutSealSpares)
        page.AddPart(spare.release());
    m_cutSealSpares.clear();
}

void CWizSheet::ArrangeCutSeal()
{
    LayCutSeals(true);
}

void CWizSheet::LayCutSeals(bool place)
{
    CLbPage *page = DesignPage();
    if (!page)
        return;
    RestoreCutSealSpares(*page);
    const CPointD label = GetLabelSize();
    double m[4];
    CropMargins(m);
    const wiz::CutSealGrid grid = wiz::MakeCutSealGrid(label.x, label.y, m, m_nCutColumns, m_nCutRows);
    const std::vector<CLbParts *> parts = BackToFront(*page);
    const int cells = m_nCutColumns * m_nCutRows;
    int n = 0;
    for (CLbParts *part : parts) {
        if (!grid.usable || n >= cells) {
            // No cell for it: off the page until the grid grows again.
            page->Deselect(part);
            page->RemovePart(part, false);
            m_cutSealSpares.emplace_back(part);
            continue;
        }
        if (place && dynamic_cast<CLbGroupParts *>(part)) {
            CPointD box[4];
            part->GetBoundPolygon(box, 0);
            CRectD r;
            GetBoundingRectD(4, box, r);
            const double bw = r.right - r.left, bh = r.bottom - r.top;
            const wiz::CutSealPlace cell = wiz::PlaceInCutSealCell(grid, m, m_nCutColumns, n, bw, bh);
            part->Move(-r.left, -r.top);
            part->Scale(nullptr, cell.scale, cell.scale, CPointD(0, 0));
            part->Move(cell.x, cell.y);
        }
        ++n;
    }
}

bool CWizSheet::RemoveLastCutSealImage()
{
    CLbPage *page = DesignPage();
    if (!page)
        return false;
    // The seal added last may be one waiting for a cell.
    RestoreCutSealSpares(*page);
    const auto &parts = page->GetParts();
    std::vector<CLbParts *> front;
    for (CLbParts *part : parts) {
        front.push_back(part);
        if (dynamic_cast<CLbGroupParts *>(part)) {
            for (CLbParts *p : front) {
                page->Deselect(p);
                page->RemovePart(p, true);
            }
            // The others stay where they are; those still without a cell
            // go aside again.
            LayCutSeals(false);
            return true;
        }
    }
    return false;
}

QString CWizSheet::GetFirstTextSize() const
{
    if (CLbPage *page = DesignPage())
        for (CLbParts *part : BackToFront(*page))
            if (auto *text = dynamic_cast<CLbTextParts *>(part))
                return QString::number(int(text->FirstCharStyle().Size() / 10));
    return QStringLiteral("100");
}

CRectD CWizSheet::GetFirstTextRect() const
{
    if (CLbPage *page = DesignPage())
        for (CLbParts *part : BackToFront(*page))
            if (dynamic_cast<CLbTextParts *>(part)) {
                CPointD box[4];
                part->GetBoundPolygon(box, 0);
                CRectD r;
                GetBoundingRectD(4, box, r);
                return r;
            }
    return CRectD(0, 0, 0, 0);
}

void CWizSheet::BuildCutLetters(const std::string &text, const std::string &face, const std::string &westernFace,
                                const QString &size)
{
    CLbPage *page = DesignPage();
    if (!page)
        return;
    const CRectD initial = m_cutLetterFrame;
    TextMetricsProvider *metrics = AppServices::Get().GetTextMetrics();
    const int tenths = ClampedTrunc(ReadNumber(size).value_or(0.0) * 10);
    for (CLbParts *part : BackToFront(*page)) {
        auto *t = dynamic_cast<CLbTextParts *>(part);
        if (!t)
            continue;
        t->ReplaceText(text);
        int result = 0;
        // The faces first at a middle size, then the size asked for: the
        // reflow then measures the new faces at the final size.
        t->SetTextAttribute(metrics, CLbTextParts::KIND_FONT_NAMES, face, nullptr, result);
        t->SetTextAttribute(metrics, CLbTextParts::KIND_LATIN_FACE, westernFace, nullptr, result);
        t->SetTextAttribute(metrics, CLbTextParts::KIND_SIZE, 280, nullptr, result);
        t->SetTextAttribute(metrics, CLbTextParts::KIND_SIZE, tenths, nullptr, result);
        if (initial.left == 0 && initial.top == 0 && initial.right == 0 && initial.bottom == 0)
            break;
        CPointD box[4];
        t->GetBoundPolygon(box, 0);
        CRectD r;
        GetBoundingRectD(4, box, r);
        t->ResizeCornerAndReflow(initial.right - r.right, 0);
        t->FitToContent(nullptr, nullptr);
    }
}

// ------------------------------------------------------------- the runner

int RunWizardSheet(CVeskPrintApp &app, int kind, CVeskDoc *&built)
{
    CWizSheet sheet(app, kind, app.MainFrame());
    const int result = sheet.DoModal();
    built = result == CWizSheet::kFinished ? sheet.TakeBuiltDocument() : nullptr;
    return result;
}

void InstallWizard(CVeskPrintApp &app)
{
    app.wizardSheetHook = [&app](int kind, CVeskDoc *&built) { return RunWizardSheet(app, kind, built); };
    app.wizardShortageHook = [&app](int kind) { return WizardKindShortage(app, kind); };
}

bool LoadWizardPapers(const CVeskPrintApp &app, const std::string &kindName,
                      std::vector<std::unique_ptr<FORMDATA>> &papers)
{
    papers.clear();
    SheetStore store;
    store.cacheFolder = app.m_folders.cache.toLocal8Bit().toStdString();
    const std::string folder = app.m_strExecFolder.toLocal8Bit().toStdString();
    if (!LoadSheetList(store, SheetListPath(folder, sheetlists::kMainList), true, false))
        return false;
    LoadSheetList(store, SheetListPath(folder, sheetlists::kUpdateList), false, true);
    for (auto &paper : store.sheets)
        if (!kindName.empty() && paper->wizardName.find(kindName) != std::string::npos)
            papers.push_back(std::make_unique<FORMDATA>(*paper));
    return true;
}

QString WizardKindShortage(const CVeskPrintApp &app, int kind)
{
    std::vector<std::unique_ptr<FORMDATA>> papers;
    if (!LoadWizardPapers(app, wiz::KindName(kind), papers))
        return QStringLiteral("用紙情報が読み込めませんでした。");
    if (papers.empty())
        return QStringLiteral("該当する用紙情報が見つかりません。");
    // The cut seal wizard starts from a seal file the user picks, not from
    // a design.
    if (kind == wiz::kCutSeal)
        return {};
    const QString root = FindWizardDataFolder(app.m_strExecFolder);
    if (root.isEmpty())
        return QStringLiteral("ｳｨｻﾞｰﾄﾞﾃﾞｰﾀが見つかりません。");
    // Every label of every paper, either way round: one design folder with
    // a design is enough.
    QSet<QString> seen;
    for (const auto &paper : papers) {
        std::vector<int> codes;
        if (paper->layoutKind == 0)
            codes.push_back(paper->sheetOption);
        for (const FORMDATA_FIXED &b : paper->front.fixed)
            codes.push_back(b.labelOption);
        for (const FORMDATA_FREE &f : paper->front.free)
            codes.push_back(f.labelOption);
        for (const int code : codes)
            for (const bool portrait : {true, false})
                for (const bool newYear : {false, true}) {
                    int orientation = 0;
                    const QString sub = wiz::DesignSubfolder(kind, code, portrait, newYear, orientation);
                    const QString folder = sub.isEmpty() ? root : QDir(root).filePath(sub);
                    if (seen.contains(folder))
                        continue;
                    seen.insert(folder);
                    if (!BuildDesignGroups(folder, code).empty())
                        return {};
                }
    }
    return QStringLiteral("ｳｨｻﾞｰﾄﾞﾃﾞｰﾀが見つかりません。");
}
