/*
 * Asks for a picture size and a colour mode through two sets of radio buttons. RadioGroup builds
 * each set and numbers its buttons by position; those positions are the values of m_nSize and
 * m_nColor. OnInitDialog checks the buttons for the stored values and OnOK reads them back, so a
 * caller sets the members before showing the dialog and reads them after it returns 1.
 */
#include "image/SelPcd.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QGroupBox *RadioGroup(QWidget *parent, const QString &title, QButtonGroup *group,
                      std::initializer_list<std::pair<int, const char *>> buttons)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    int index = 0;
    for (const auto &[id, caption] : buttons) {
        auto *radio = new QRadioButton(QString::fromUtf8(caption), box);
        ui::SetControlId(radio, unsigned(id));
        // The group id is the position, not the control id: control 1335 is button 0 and 1336 is
        // button 1. Reordering the captions therefore changes what a stored index means.
        group->addButton(radio, index++);
        layout->addWidget(radio);
    }
    return box;
}

} // namespace

CSelPcd::CSelPcd(QWidget *parent)
    : ui::Dialog(parent), m_sizes(new QButtonGroup(this)), m_colours(new QButtonGroup(this))
{
    setWindowTitle(QStringLiteral("PhotoCDの読み込み"));
    auto *layout = new QHBoxLayout(this);
    auto *groups = new QVBoxLayout;
    groups->addWidget(RadioGroup(this, QStringLiteral("ｻｲｽﾞ(&S)"), m_sizes,
                                 {{1335, " 128 x 192"}, {1336, " 256 x 384"}, {1334, " 512 x 768"}, {1333, "1024 x 1536"}}));
    groups->addWidget(RadioGroup(this, QStringLiteral("色(&L)"), m_colours,
                                 {{1337, "256色"}, {1338, "ﾌﾙｶﾗｰ"}, {1339, "ｸﾞﾚｰｽｹｰﾙ"}}));
    layout->addLayout(groups);
    auto *buttons = new QVBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK(&O)"), this);
    ui::SetControlId(ok, 1);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    ui::SetControlId(cancel, 2);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
}

bool CSelPcd::OnInitDialog()
{
    // A stored index outside a group checks none of its buttons, as the
    // radio exchange does.
    for (auto [group, index] : {std::pair{m_sizes, m_nSize}, std::pair{m_colours, m_nColor}}) {
        if (QAbstractButton *b = group->button(index))
            b->setChecked(true);
    }
    return true;
}

void CSelPcd::OnOK()
{
    // checkedId gives -1 when no button is checked, so an index that was outside the group comes
    // back as -1 if the user picks nothing.
    m_nSize = m_sizes->checkedId();
    m_nColor = m_colours->checkedId();
    EndDialog(1);
}
