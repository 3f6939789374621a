#include "image/SaveImageDialog.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/widgets/SpinEdit.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <climits>

namespace {

// The field's whole number, 0 when it holds none.
int LeadingInt(const QString &text)
{
    return ReadInteger(text).value_or(0);
}

} // namespace

CSaveImageDialog::CSaveImageDialog(QWidget *parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(QStringLiteral("bmp"));
    setNameFilters({QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)"), QStringLiteral("JPEG (*.JPG)")});
    // A name typed without an extension takes the one of the chosen type.
    connect(this, &QFileDialog::filterSelected, this, [this](const QString &filter) {
        setDefaultSuffix(filter.startsWith(QLatin1String("JPEG")) ? QStringLiteral("jpg") : QStringLiteral("bmp"));
    });

    auto *label = new QLabel(QStringLiteral("保存ｻｲｽﾞ(&H)"), this);
    ui::SetControlId(label, 2109);
    m_pSizeEdit = new QLineEdit(this);
    ui::SetControlId(m_pSizeEdit, 1829);
    SetNumberHints(m_pSizeEdit, false);
    // No length limit: every digit typed is kept and a size out of range
    // refused, never cut to another size by a box that stopped taking keys
    // ("99999" typed became 9999).
    m_pSizeEdit->setFixedWidth(m_pSizeEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    label->setBuddy(m_pSizeEdit);
    m_pSpin = new SpinArrows(this);
    ui::SetControlId(m_pSpin, 1519);
    m_pSpin->setFixedWidth(16);
    m_pSpin->SetRange(kMinSize, kMaxSize);
    m_pSpin->SetPos(512);
    m_pSpin->currentPos = [this] { return std::clamp(LeadingInt(m_pSizeEdit->text().trimmed()), kMinSize, kMaxSize); };
    m_pSpin->onClick = [this](int pos) { m_pSizeEdit->setText(QString::number(pos)); };
    auto *range = new QLabel(this);
    ui::SetControlId(range, 1830);
    range->setAlignment(Qt::AlignCenter);

    auto *row = new QHBoxLayout;
    row->addWidget(m_pSizeEdit);
    row->addWidget(m_pSpin);
    row->addWidget(range);
    row->addStretch();
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        const int r = grid->rowCount();
        grid->addWidget(label, r, 0);
        grid->addLayout(row, r, 1, 1, grid->columnCount() - 1);
    }
    m_pSpin->setFixedHeight(m_pSizeEdit->sizeHint().height());
    UpdateData(false);
}

CSaveImageDialog::~CSaveImageDialog() = default;

void CSaveImageDialog::UpdateData(bool saveAndValidate)
{
    auto *range = ui::FindControl<QLabel>(this, 1830);
    if (saveAndValidate) {
        m_strSize = m_pSizeEdit->text().left(4);
        m_strRange = range->text();
    } else {
        m_pSizeEdit->setText(m_strSize.left(4));
        range->setText(m_strRange);
    }
}

QString CSaveImageDialog::SizeRange()
{
    return QStringLiteral("サイズは整数で%1～%2を入力してください。").arg(kMinSize).arg(kMaxSize);
}

bool CSaveImageDialog::OnFileNameOK()
{
    UpdateData(true);
    // The digits of the size alone, in ASCII or as the input method gave
    // them: no sign, no leading zero.
    const QString text = FoldNumberText(m_strSize).trimmed();
    const int value = ReadInteger(text).value_or(0);
    if (value < kMinSize || value > kMaxSize || QString::number(value) != text) {
        // Back to the size, ready to be typed over.
        RefuseField(m_pSizeEdit, SizeRange(), this);
        return true;
    }
    m_nSize = value;
    return false;
}

QString CSaveImageDialog::GetPathName() const
{
    return selectedFiles().value(0);
}

int CSaveImageDialog::DoModal()
{
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CSaveImageDialog::accept()
{
    // A folder typed as the name opens it: no size is asked for that.
    if (!QFileInfo(GetPathName()).isDir() && OnFileNameOK())
        return;
    QFileDialog::accept();
}
