/*
 * Frames the data window: the grid view is placed in a container with its own scroll bars, and the
 * window title is composed from the document's state. The table of address items that the data
 * commands match against column titles is also built here, on first use.
 */
#include "data/DataFrame.h"

#include "data/DataView.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"

#include <QGridLayout>
#include <QScrollBar>

CDataFrame::CDataFrame()
{
    // The main frame knows the data window by this name.
    setObjectName(QStringLiteral("CDataFrame"));
}

void CDataFrame::SetView(ui::View *view, QWidget *content)
{
    auto *grid = dynamic_cast<CDataView *>(view);
    // Other views, and calls that bring their own content, get the base class's plain handling.
    if (!grid || content) {
        ui::ChildFrame::SetView(view, content);
        return;
    }
    auto *box = new QWidget;
    auto *layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *vbar = new QScrollBar(Qt::Vertical, box);
    auto *hbar = new QScrollBar(Qt::Horizontal, box);
    layout->addWidget(view, 0, 0);
    layout->addWidget(vbar, 0, 1);
    layout->addWidget(hbar, 1, 0);
    // The bars are siblings of the grid, so it must be handed them to work with.
    grid->AttachScrollBars(vbar, hbar);
    ui::ChildFrame::SetView(view, box);
}

QString CDataFrame::TitleFor(const CVeskDoc &doc)
{
    const QString kind = doc.AddressData == 1 ? QStringLiteral("宛名") : QStringLiteral("汎用");
    // One call fills all four places at once, so a "%1" inside the document's title is not taken
    // for a placeholder.
    return QStringLiteral("%1%2 - %3%4")
        .arg(kind, QStringLiteral("ﾃﾞｰﾀ "), doc.GetTitle(),
             doc.IsExtracting() ? QStringLiteral(" (抽出中)") : QString());
}

void CDataFrame::OnUpdateFrameTitle()
{
    // The base goes first; its title stands when the document is not a CVeskDoc, and is
    // overwritten otherwise.
    ui::ChildFrame::OnUpdateFrameTitle();
    if (const auto *doc = dynamic_cast<const CVeskDoc *>(GetDocument()))
        setWindowTitle(TitleFor(*doc));
}

std::array<AddressItem, 16> &AddressItemTable()
{
    // One table for the whole program, returned by reference: a change made by one caller is seen
    // by the others.
    static std::array<AddressItem, 16> table = [] {
        const char *names[16] = {"名前", "ﾌﾘｶﾞﾅ", "郵便番号", "住所1",   "住所2",   "Eﾒｰﾙ",    "TEL",       "FAX",
                                 "携帯", "会社名", "部署名1",  "部署名2", "役職", "自由項目1", "自由項目2", "自由項目3"};
        const unsigned controls[16] = {1284, 1791, 1634, 1813, 1792, 1131, 1793, 1794,
                                       1795, 1241, 1687, 1682, 1685, 1672, 1675, 1677};
        std::array<AddressItem, 16> t;
        // Names are converted because column titles are compared with them byte for byte; a failed
        // conversion leaves an empty name.
        for (size_t i = 0; i < 16; ++i)
            t[i] = {codepage::fromUtf8(names[i]).value_or(std::string()), controls[i], -1};
        return t;
    }();
    return table;
}
