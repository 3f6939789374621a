/*
 * Runs the two dialogs over the saved gradients, one to store a gradient under a name and one to
 * load or delete stored ones, and enables a page's load button when there is something to load.
 * Each dialog owns its own library object, reads the file when it opens and works on the list in
 * memory. Registering saves at once on OK, while deletions are gathered and written when the load
 * dialog ends. A dialog stays open after a failed write on its OK path, so the user can try again.
 */
#include "props_figure/GradLibraryDialogs.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "props_figure/GradPaint.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

namespace {

// A library with no file yet gives an empty text and so no message; it is a normal first start.
void ReportLoadProblem(const CGradDataMng &lib, QWidget *parent)
{
    const QString text = lib.LoadProblemText();
    if (!text.isEmpty())
        messageBox(text, MB_OK | MB_ICONEXCLAMATION, parent);
}

// Refers to the dialog's chosen gradient and selection, so a change there needs just an update().
// The selection has to be tested as well, because the chosen gradient keeps its old value when the
// selection is cleared.
class LoadPreview : public QWidget
{
public:
    LoadPreview(QWidget *parent, const GRADPARAM &g, const int &sel) : QWidget(parent), m_g(g), m_sel(sel) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QRect r = rect().adjusted(1, 1, -1, -1);
        if (m_sel < 0) {
            p.fillRect(r, palette().button());
            return;
        }
        p.fillRect(r, QColor(0xFA, 0xFA, 0xFA));
        // A margin of one twelfth on each side: the 174 x 110 widget leaves 172 x 108 inside its
        // border, so dx is 14, dy is 9 and the gradient gets 144 x 90.
        const int dx = r.width() / 12, dy = r.height() / 12;
        grad::PaintGradient(p, r.adjusted(dx, dy, -dx, -dy), m_g, 128);
    }

private:
    const GRADPARAM &m_g;
    const int &m_sel;
};

} // namespace

// ------------------------------------------------------------------ register

CRegistGradDialog::CRegistGradDialog(const QString &folder, QWidget *parent) : ui::Dialog(parent), m_lib(folder)
{
    setWindowTitle(QStringLiteral("グラデーション登録"));
    setFixedSize(320, 96);
    auto *label = new QLabel(QStringLiteral("データ名(&N)"), this);
    label->setGeometry(12, 16, 80, 20);
    m_name = new QComboBox(this);
    ui::SetControlId(m_name, 2257);
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_name->setGeometry(96, 14, 210, 24);
    label->setBuddy(m_name);
    m_ok = new QPushButton(QStringLiteral("登録(&R)"), this);
    ui::SetControlId(m_ok, 1);
    m_ok->setGeometry(128, 56, 86, 26);
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    ui::SetControlId(cancel, 2);
    cancel->setGeometry(220, 56, 86, 26);
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_name, &QComboBox::editTextChanged, this, [this] { UpdateOk(); });
    // Picking a name from the drop-down enables the button directly, without a look at the edit
    // text.
    connect(m_name, &QComboBox::activated, this, [this] { m_ok->setEnabled(true); });
}

bool CRegistGradDialog::OnInitDialog()
{
    m_lib.Load();
    ReportLoadProblem(m_lib, this);
    QStringList names;
    for (size_t i = 0; i < m_lib.GetCount(); ++i)
        names << codepage::toUnicode(m_lib.GetAt(i).name);
    // The sorted order differs from the library's, so a position in this combo box is not a
    // library index; entries are found by name.
    names.sort();
    m_name->addItems(names);
    // Filling an empty combo box makes its first item current. Clearing index and text makes the
    // user pick or type a name, and keeps an existing one from being offered for overwriting by
    // default.
    m_name->setCurrentIndex(-1);
    m_name->setEditText(QString());
    UpdateOk();
    return true;
}

void CRegistGradDialog::UpdateOk()
{
    m_ok->setEnabled(!m_name->currentText().isEmpty());
}

void CRegistGradDialog::OnOK()
{
    const QString text = m_name->currentText();
    if (text.isEmpty()) {
        messageBox(QStringLiteral("データ名を入力してください。"), MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_name);
        return;
    }
    // Names are stored in code page 932; text that cannot be converted is refused here rather than
    // stored altered.
    const std::optional<std::string> name = codepage::fromUnicode(text);
    if (!name) {
        messageBox(QStringLiteral("データ名に使えない文字が含まれています。"), MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_name);
        return;
    }
    // The list as it was, should the file not take the new entry.
    const CGradDataMng before = m_lib;
    // The first try forbids overwriting, so a name already in use comes back as false and the user
    // can be asked. With no gradient set, nothing is stored but the library is still saved.
    if (m_pGrad && !m_lib.SetEntry(*name, m_pGrad, false)) {
        // If the name is not in the list, the refusal cannot be a name clash, so asking about
        // overwriting would make no sense.
        if (m_lib.Find(*name) < 0) {
            // Stops no editor makes: refused rather than stored.
            messageBox(QStringLiteral("グラデーションの色の数または位置が正しくないため、登録できません。"),
                       MB_OK | MB_ICONEXCLAMATION, this);
            return;
        }
        if (messageBox(QStringLiteral("既に同じ名前で登録されたデータがあります。上書きしてよろしいですか？"),
                       MB_YESNO, this) != IDYES)
            return;
        m_lib.SetEntry(*name, m_pGrad, true);
    }
    // Save fails in two ways, told apart by the load problem text. If there is one, trying again
    // cannot help and the dialog ends. If it is empty, the write failed and the earlier list is
    // put back; otherwise a second try with the same name would ask about overwriting an entry the
    // file does not hold.
    if (!m_lib.Save()) {
        const QString problem = m_lib.LoadProblemText();
        messageBox(problem.isEmpty() ? m_lib.SaveFailureText() : problem, MB_OK | MB_ICONEXCLAMATION, this);
        // A library this program will not write over never takes the entry.
        if (!problem.isEmpty()) {
            EndDialog(IDCANCEL);
            return;
        }
        // A write that failed (a full disk): the dialog stays with the name
        // typed, to try again, and the list as the file holds it.
        m_lib = before;
        return;
    }
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------- load

CLoadGradDialog::CLoadGradDialog(const QString &folder, QWidget *parent) : ui::Dialog(parent), m_lib(folder)
{
    setWindowTitle(QStringLiteral("グラデーション読み込み・削除"));
    setFixedSize(400, 240);
    auto *label = new QLabel(QStringLiteral("データ"), this);
    label->setGeometry(12, 8, 120, 18);
    m_list = new QListWidget(this);
    ui::SetControlId(m_list, 2248);
    m_list->setGeometry(12, 28, 190, 200);
    m_preview = new LoadPreview(this, m_chosen, m_nSel);
    ui::SetControlId(m_preview, 1372);
    m_preview->setGeometry(214, 28, 174, 110);
    m_load = new QPushButton(QStringLiteral("読み込み(&R)"), this);
    ui::SetControlId(m_load, 2251);
    m_load->setDefault(true);
    m_load->setGeometry(214, 150, 84, 26);
    m_delete = new QPushButton(QStringLiteral("削除(&D)"), this);
    ui::SetControlId(m_delete, 1325);
    m_delete->setGeometry(304, 150, 84, 26);
    auto *close = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    ui::SetControlId(close, 1);
    close->setGeometry(304, 202, 84, 26);
    connect(m_load, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { Select(row); });
}

bool CLoadGradDialog::OnInitDialog()
{
    m_lib.Load();
    ReportLoadProblem(m_lib, this);
    // Rows are added in library order and must stay so: Select and DeleteSelected use the row
    // number as the library index.
    for (size_t i = 0; i < m_lib.GetCount(); ++i)
        m_list->addItem(codepage::toUnicode(m_lib.GetAt(i).name));
    m_nSel = -1;
    UpdateButtons();
    return true;
}

void CLoadGradDialog::UpdateButtons()
{
    m_load->setEnabled(m_nSel >= 0);
    m_delete->setEnabled(m_nSel >= 0);
}

// Takes -1, or an index past the end, as no selection. The gradient is copied out of the library,
// so deleting entries later does not alter m_chosen.
void CLoadGradDialog::Select(int index)
{
    m_nSel = index;
    if (index >= 0 && size_t(index) < m_lib.GetCount())
        m_chosen = m_lib.GetAt(size_t(index)).Grad();
    else
        m_nSel = -1;
    UpdateButtons();
    m_preview->update();
}

void CLoadGradDialog::DeleteSelected()
{
    if (m_nSel < 0)
        return;
    if (messageBox(QStringLiteral("指定のデータを削除します。削除したデータは復活できませんがよろしいですか？"),
                   MB_YESNO, this) != IDYES)
        return;
    const int at = m_nSel;
    // Removes the entry in memory; the file follows in SaveIfChanged. Of three entries, deleting
    // row 1 moves the third to index 1 in the library, and taking the item out does the same in
    // the list.
    m_lib.RemoveAt(size_t(at));
    m_changed = true;
    {
        // Taking out the current item makes the list choose another and report it, which would
        // select a neighbour in passing. With signals blocked, the Select(-1) below has to be
        // called by hand.
        const QSignalBlocker block(m_list);
        // takeItem hands ownership to the caller, so the item is deleted here.
        delete m_list->takeItem(at);
        m_list->setCurrentRow(-1);
    }
    Select(-1);
}

// The changed flag is cleared on success alone, so after a failure the next OK or close tries to
// write again.
bool CLoadGradDialog::SaveIfChanged()
{
    if (!m_changed)
        return true;
    if (m_lib.Save()) {
        m_changed = false;
        return true;
    }
    messageBox(m_lib.SaveFailureText(), MB_OK | MB_ICONEXCLAMATION, this);
    return false;
}

void CLoadGradDialog::OnOK()
{
    if (m_nSel < 0)
        return;
    // The library is written first: on a failure the dialog stays, its
    // list as it is, to try again.
    if (!SaveIfChanged())
        return;
    EndDialog(IDOK);
}

void CLoadGradDialog::OnCancel()
{
    // Closing does not undo deletions: they are written here too, and IDCANCEL just tells the
    // caller that no gradient was chosen. The result is not looked at, so the dialog closes even
    // when the write failed, after the message.
    SaveIfChanged();
    EndDialog(IDCANCEL);
}

// Reads the whole library through a temporary object on each call, without any message. A missing,
// unusable or empty library disables the button; a page without this control is left alone.
void EnableLoadGradientButton(QWidget *page, const QString &folder)
{
    QWidget *button = ui::FindControl(page, 1659);
    if (!button)
        return;
    CGradDataMng lib(folder);
    button->setEnabled(lib.Load() == CGradDataMng::LoadResult::Loaded && lib.GetCount() > 0);
}
