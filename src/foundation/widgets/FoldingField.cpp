#include "foundation/widgets/FoldingField.h"

#include "platform/Messages.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

FoldingValidator::FoldingValidator(FieldAlphabet alphabet, std::function<bool(QChar)> allowed, QObject *parent)
    : QValidator(parent), m_alphabet(alphabet), m_allowed(std::move(allowed))
{
}

QValidator::State FoldingValidator::validate(QString &input, int &pos) const
{
    // Each character folds on its own, so the caret stays after the fold of
    // what stood before it.
    pos = int(FoldFieldText(input.left(pos), m_alphabet).size());
    input = FoldFieldText(input, m_alphabet);
    if (m_allowed && !std::all_of(input.begin(), input.end(), m_allowed))
        return Invalid;
    return Acceptable;
}

void FoldingValidator::fixup(QString &input) const
{
    input = FoldFieldText(input, m_alphabet);
}

void FoldAsTyped(QLineEdit *edit, FieldAlphabet alphabet, std::function<bool(QChar)> allowed)
{
    edit->setValidator(new FoldingValidator(alphabet, std::move(allowed), edit));
}

namespace {

class CommitGuard : public QObject
{
public:
    CommitGuard(QLineEdit *edit, WholeCommit overflow) : QObject(edit), m_edit(edit), m_overflow(std::move(overflow))
    {
        edit->installEventFilter(this);
    }

    static CommitGuard *Of(const QLineEdit *edit)
    {
        if (edit)
            for (QObject *child : edit->children())
                if (auto *guard = dynamic_cast<CommitGuard *>(child))
                    return guard;
        return nullptr;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_edit || event->type() != QEvent::InputMethod || m_busy)
            return false;
        auto *e = static_cast<QInputMethodEvent *>(event);
        if (e->commitString().isEmpty() || e->replacementLength() != 0 || m_edit->isReadOnly())
            return false;
        std::vector<Piece> pieces;
        const QLineEdit *full = nullptr;
        if (!Split(m_edit, e->commitString(), true, pieces, full)) {
            // Taken in part, the rest would be lost unseen: nothing is
            // taken, and the reading shown goes with the commit.
            e->setCommitString(QString());
            if (const CommitGuard *g = Of(full); g && g->m_overflow.refusal) {
                QPointer<QLineEdit> at(const_cast<QLineEdit *>(full));
                QTimer::singleShot(0, m_edit, [at, refusal = g->m_overflow.refusal] {
                    if (at)
                        messageBox(refusal(), MB_OK | MB_ICONEXCLAMATION, at->window());
                });
            }
            return false;
        }
        // The field's own part goes in at once. The input method still holds
        // the commit as its reading until this event returns, and gives it
        // again to a field that loses the focus meanwhile (as a field that
        // moves the caret on when full does): such a repeat is the field's
        // plain business, as it was before.
        {
            QInputMethodEvent head(QString(), {});
            head.setCommitString(pieces.front().text, e->replacementStart(), e->replacementLength());
            m_busy = true;
            QCoreApplication::sendEvent(m_edit, &head);
            m_busy = false;
        }
        if (pieces.size() == 1)
            return true;
        // The rest once the commit is over: each next field's part as if
        // typed there after the focus moved on to it.
        std::vector<std::pair<QPointer<QLineEdit>, QString>> rest;
        for (size_t i = 1; i < pieces.size(); ++i)
            rest.emplace_back(pieces[i].edit, pieces[i].text);
        QTimer::singleShot(0, m_edit, [rest] {
            for (const auto &[next, text] : rest) {
                if (!next)
                    return;
                if (!next->hasFocus())
                    next->setFocus(Qt::OtherFocusReason);
                next->selectAll();
                if (text.isEmpty()) {
                    next->del();
                    continue;
                }
                QInputMethodEvent typed(QString(), {});
                typed.setCommitString(text);
                CommitGuard *g = Of(next);
                if (g)
                    g->m_busy = true;
                QCoreApplication::sendEvent(next, &typed);
                if (g)
                    g->m_busy = false;
            }
        });
        return true;
    }

private:
    struct Piece {
        QLineEdit *edit;
        QString text;
    };

    // How text commits into edit and the fields after it; false, with the
    // field that had no room, when it cannot be taken whole.
    static bool Split(QLineEdit *edit, const QString &text, bool atCaret, std::vector<Piece> &pieces,
                      const QLineEdit *&full)
    {
        const QString folded = Folded(edit, text);
        const int kept = atCaret ? int(edit->text().size() - edit->selectedText().size()) : 0;
        const int room = std::max(0, edit->maxLength() - kept);
        const CommitGuard *guard = Of(edit);
        if (folded.size() <= room) {
            pieces.push_back({edit, folded});
            return Takes(edit, atCaret, folded);
        }
        if (!guard || !guard->m_overflow.next) {
            full = edit;
            return false;
        }
        const QString head = folded.left(room);
        QString rest = folded.mid(room);
        if (!guard->m_overflow.separator.isNull() && rest.startsWith(guard->m_overflow.separator))
            rest.remove(0, 1);
        pieces.push_back({edit, head});
        if (!Takes(edit, atCaret, head))
            return false;
        return Split(guard->m_overflow.next, rest, false, pieces, full);
    }
    static QString Folded(const QLineEdit *edit, const QString &text)
    {
        if (auto *v = dynamic_cast<const FoldingValidator *>(edit->validator()))
            return v->Fold(text);
        return text;
    }
    // Whether the field's validator lets it hold text put in at its caret
    // (or in place of all it held).
    static bool Takes(const QLineEdit *edit, bool atCaret, const QString &text)
    {
        const QValidator *v = edit->validator();
        if (!v)
            return true;
        QString whole = text;
        int pos = int(text.size());
        if (atCaret) {
            const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
            whole = edit->text().remove(start, edit->selectedText().size()).insert(start, text);
            pos = start + int(text.size());
        }
        return v->validate(whole, pos) != QValidator::Invalid;
    }

    QLineEdit *m_edit;
    WholeCommit m_overflow;
    bool m_busy = false;
};

} // namespace

void TakeCommitsWhole(QLineEdit *edit, WholeCommit overflow)
{
    new CommitGuard(edit, std::move(overflow));
}
