#include "data/DataSort.h"

#include "data/DataText.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <deque>
#include <numeric>

namespace datasort {

std::string SortKey(const MERGERECORD &rec, const std::array<int, 3> &keys)
{
    std::string joined;
    for (int k : keys)
        if (k >= 0 && k < merge::kColumns)
            joined += rec.Cell(size_t(k));
    // Two bytes per character, big-endian: a plain byte comparison then
    // orders by character code.
    std::string key;
    key.reserve(joined.size() * 2);
    for (size_t i = 0; i < joined.size();) {
        const size_t n = codepage::charLength(joined, i);
        key += n == 2 ? joined[i] : '\0';
        key += joined[i + n - 1];
        i += n;
    }
    return key;
}

namespace {

// Counts of positions taken so far, by prefix (a Fenwick tree).
class PositionCounts
{
public:
    explicit PositionCounts(size_t n) : m_tree(n + 1, 0) {}
    void Add(size_t pos)
    {
        for (size_t i = pos + 1; i < m_tree.size(); i += i & (~i + 1))
            ++m_tree[i];
    }
    // Taken positions below pos.
    size_t Below(size_t pos) const
    {
        size_t sum = 0;
        for (size_t i = std::min(pos, m_tree.size() - 1); i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }

private:
    std::vector<uint32_t> m_tree;
};

} // namespace

// How the exchange sort treats a run of equal keys: while the records that
// sort before the run are taken out one by one, the first record of the run
// is moved onto the place of the first such record after it whenever no such
// record stands before it. Seen from the run, every record that sorts before
// it and stands after the run's first record turns the run's records met so
// far by one place (the first goes last). So the run's final order follows
// from how many such records lie between its members, counted with a
// Fenwick tree over the positions of the keys already placed.
std::vector<size_t> ExchangeOrder(const std::vector<std::string> &keys, bool descending)
{
    const size_t n = keys.size();
    std::vector<size_t> byKey(n);
    std::iota(byKey.begin(), byKey.end(), size_t(0));
    auto before = [&](size_t a, size_t b) { return descending ? keys[b] < keys[a] : keys[a] < keys[b]; };
    // Stable: each run of equal keys lists its records by position.
    std::stable_sort(byKey.begin(), byKey.end(), before);
    std::vector<size_t> order;
    order.reserve(n);
    PositionCounts placed(n);
    std::deque<size_t> run;
    for (size_t first = 0; first < n;) {
        size_t end = first + 1;
        while (end < n && keys[byKey[end]] == keys[byKey[first]])
            ++end;
        run.clear();
        for (size_t i = first; i < end; ++i) {
            run.push_back(byKey[i]);
            const size_t next = i + 1 < end ? byKey[i + 1] : n;
            size_t turns = placed.Below(next) - placed.Below(byKey[i] + 1);
            turns %= run.size();
            while (turns-- > 0) {
                run.push_back(run.front());
                run.pop_front();
            }
        }
        order.insert(order.end(), run.begin(), run.end());
        for (size_t i = first; i < end; ++i)
            placed.Add(byKey[i]);
        first = end;
    }
    return order;
}

} // namespace datasort

CDataSort::CDataSort(const CVeskDoc &doc, QWidget *parent) : ui::Dialog(parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("ｿｰﾄ"));
    ui::SetControlId(this, 488);
    m_radioAscending = new QRadioButton(QStringLiteral("昇順"));
    m_radioDescending = new QRadioButton(QStringLiteral("降順"));
    ui::SetControlId(m_radioAscending, 1036);
    ui::SetControlId(m_radioDescending, 1491);
    auto *orderBox = new QGroupBox(QStringLiteral("並び(&S)"));
    auto *orderLayout = new QVBoxLayout(orderBox);
    orderLayout->addWidget(m_radioAscending);
    orderLayout->addWidget(m_radioDescending);

    static const char *kLabels[3] = {"第1優先(&1)", "第2優先(&2)", "第3優先(&3)"};
    auto *keyBox = new QGroupBox(QStringLiteral("優先順位"));
    auto *keyLayout = new QGridLayout(keyBox);
    for (int i = 0; i < 3; ++i) {
        m_combos[size_t(i)] = new QComboBox;
        ui::SetControlId(m_combos[size_t(i)], 1415u + unsigned(i));
        m_combos[size_t(i)]->setMinimumWidth(200);
        auto *label = new QLabel(QString::fromUtf8(kLabels[i]));
        label->setBuddy(m_combos[size_t(i)]);
        keyLayout->addWidget(label, i, 0);
        keyLayout->addWidget(m_combos[size_t(i)], i, 1);
        connect(m_combos[size_t(i)], &QComboBox::currentIndexChanged, this, [this] { OnSelChange(); });
    }
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttonOK = box->button(QDialogButtonBox::Ok);
    ui::SetControlId(m_buttonOK, 1);
    connect(box, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(orderBox);
    top->addWidget(keyBox, 1);
    layout->addLayout(top);
    layout->addWidget(box);
}

bool CDataSort::OnInitDialog()
{
    const QString none = QStringLiteral("(なし)");
    for (size_t i = 0; i < 3; ++i) {
        const QSignalBlocker block(m_combos[i]);
        datatext::FillColumnCombo(m_combos[i], m_doc, &none);
        m_combos[i]->setCurrentIndex(m_nKeys[i] + 1);
    }
    (m_nOrder ? m_radioDescending : m_radioAscending)->setChecked(true);
    OnSelChange();
    return true;
}

void CDataSort::OnSelChange()
{
    m_buttonOK->setEnabled(std::any_of(m_combos.begin(), m_combos.end(), [](QComboBox *c) { return c->currentIndex() > 0; }));
}

void CDataSort::OnOK()
{
    if (std::all_of(m_combos.begin(), m_combos.end(), [](QComboBox *c) { return c->currentIndex() <= 0; })) {
        messageBox(QStringLiteral("検索条件を入れてください"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    for (size_t i = 0; i < 3; ++i)
        m_nKeys[i] = m_combos[i]->currentIndex() - 1;
    m_nOrder = m_radioDescending->isChecked() ? 1 : 0;
    EndDialog(IDOK);
}
