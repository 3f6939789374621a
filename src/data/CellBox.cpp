#include "data/CellBox.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

CCellBox::CCellBox(QWidget *parent, const QRect &cell)
    : QPlainTextEdit(parent), m_cell(cell.topLeft(), QSize(std::max(8, cell.width()), std::max(8, cell.height())))
{
    setGeometry(m_cell);
    // Typing, a paste, a caret moved by a key: the box follows. A reading
    // changes nothing of the text and comes through inputMethodEvent.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Fit(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { Fit(); });
}

int CCellBox::CellTextWidth() const { return m_cell.width() - 2 * frameWidth(); }

void CCellBox::inputMethodEvent(QInputMethodEvent *event)
{
    QPlainTextEdit::inputMethodEvent(event);
    Fit();
}

void CCellBox::Fit()
{
    // A hidden box has not laid out its text at its size yet; resizing lays
    // it out again, which may tell of a change once more.
    const QWidget *area = parentWidget();
    if (m_bFitting || !area || !isVisible())
        return;
    m_bFitting = true;
    const int frame = 2 * frameWidth();
    const qreal margin = document()->documentMargin();
    const QFontMetrics metrics(font());

    // The longest line as one line, the reading where it stands in it, and
    // room for the caret after its last character.
    int longest = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        QString line = b.text();
        if (const QTextLayout *layout = b.layout(); layout && !layout->preeditAreaText().isEmpty())
            line.insert(std::clamp(layout->preeditAreaPosition(), 0, int(line.size())), layout->preeditAreaText());
        longest = std::max(longest, metrics.horizontalAdvance(line));
    }
    // Right from the cell up to the window's edge. A cell the window cuts
    // off (a small window, a wide column) keeps a box of the cell's width,
    // moved left into the window rather than reaching out of it.
    const int areaWidth = std::max(8, area->width()), areaHeight = std::max(8, area->height());
    const int roomRight = std::max(m_cell.width(), areaWidth - m_cell.left());
    const int wanted = longest + frame + int(std::ceil(2 * margin)) + cursorWidth() + 2;
    const int width = std::min(std::clamp(wanted, m_cell.width(), roomRight), areaWidth);
    const int left = std::clamp(m_cell.left(), 0, areaWidth - width);
    if (width != this->width())
        resize(width, this->height()); // the text wraps anew at the new width

    // The height of every line, as the box lays them out now.
    qreal content = margin;
    const QAbstractTextDocumentLayout *layout = document()->documentLayout();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        content += layout->blockBoundingRect(b).height();
    // Below the cell while there is room; then the box rises from the
    // window's bottom rather than hide lines, up to the window's top.
    const int wantedHeight = std::max(int(std::ceil(content)) + frame, m_cell.height());
    const int height = std::min(wantedHeight, areaHeight);
    const int top = std::clamp(m_cell.top(), 0, areaHeight - height);
    setGeometry(left, top, width, height);

    // The box scrolls by lines: to its top while everything fits, else to
    // the line with the caret. The box's own scrolling goes by the text's
    // caret, which stands before a reading being composed; the caret shown
    // is at the reading's end, lines further on when the reading wraps.
    // A reading changes the lines without telling the box's scroll range,
    // which follows the box's size: the box is told its size once more.
    QResizeEvent same(size(), size());
    QCoreApplication::sendEvent(this, &same);
    QScrollBar *bar = verticalScrollBar();
    if (wantedHeight <= height) {
        bar->setValue(0);
    } else {
        const int shown = viewport()->height();
        for (int i = 0; i < 10000 && cursorRect().bottom() >= shown && bar->value() < bar->maximum(); ++i)
            bar->setValue(bar->value() + 1);
        for (int i = 0; i < 10000 && cursorRect().top() < 0 && bar->value() > bar->minimum(); ++i)
            bar->setValue(bar->value() - 1);
    }
    // The input method places its candidates by the caret, which may have
    // moved with the box.
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    m_bFitting = false;
}

QString CCellBox::ShownReading() const
{
    const QTextLayout *layout = textCursor().block().layout();
    return layout ? layout->preeditAreaText() : QString();
}

QString CCellBox::KeepShownReading()
{
    const QString reading = ShownReading();
    if (reading.isEmpty())
        return reading;
    QInputMethodEvent kept;
    kept.setCommitString(reading);
    QPlainTextEdit::inputMethodEvent(&kept);
    // Without this the input method would go on with the same reading at
    // the next key.
    QGuiApplication::inputMethod()->reset();
    Fit();
    return reading;
}
