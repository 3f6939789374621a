#include "foundation/widgets/FoldingField.h"

#include "platform/Codepage.h"
#include "platform/Messages.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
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

int FieldLength(const QString &text, LengthUnit unit)
{
    if (unit == LengthUnit::Characters)
        return int(text.size());
    int n = 0;
    // A character the code page cannot hold is refused by its field's own
    // check; here it counts as the double-byte character it stands among.
    for (QChar c : text)
        n += std::max(1, codepage::encodedLength(c.unicode()));
    return n;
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
        // Only the events below are the field's own: others come to it
        // while it is being destroyed too (the focus it loses), when it is
        // no longer a line edit to ask.
        switch (event->type()) {
        case QEvent::InputMethod:
        case QEvent::KeyPress:
        case QEvent::ContextMenu:
        case QEvent::MouseButtonRelease:
        case QEvent::Drop:
            break;
        default:
            return false;
        }
        if (watched != m_edit || m_busy || m_edit->isReadOnly())
            return false;
        switch (event->type()) {
        case QEvent::InputMethod:
            return OnCommit(static_cast<QInputMethodEvent *>(event));
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Paste))
                return Paste(QClipboard::Clipboard);
            const QString text = key->text();
            if (text.isEmpty() || !text.front().isPrint() ||
                (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                return false;
            return Offer(text, true);
        }
        case QEvent::ContextMenu:
            return ContextMenu(static_cast<QContextMenuEvent *>(event));
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
                return false;
            // The middle button pastes the selection: refused whole, the
            // release goes no further.
            return !Fits(QGuiApplication::clipboard()->text(QClipboard::Selection));
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->source() == m_edit || !drop->mimeData() || !drop->mimeData()->hasText() || Fits(drop->mimeData()->text()))
                return false;
            drop->ignore();
            return true;
        }
        default:
            return false;
        }
    }

private:
    struct Piece {
        QLineEdit *edit;
        QString text;
    };

    bool OnCommit(QInputMethodEvent *e)
    {
        if (e->commitString().isEmpty() || e->replacementLength() != 0)
            return false;
        std::vector<Piece> pieces;
        const QLineEdit *full = nullptr;
        if (!Split(m_edit, e->commitString(), true, pieces, full)) {
            // Taken in part, the rest would be lost unseen: nothing is
            // taken, and the reading shown goes with the commit.
            e->setCommitString(QString());
            Refuse(full);
            return false;
        }
        // The field's own part goes in at once. The input method still holds
        // the commit as its reading until this event returns, and gives it
        // again to a field that loses the focus meanwhile (as a field that
        // moves the caret on when full does): such a repeat is the field's
        // plain business, as it was before.
        Insert(pieces.front().text, e->replacementStart());
        TypeRest(pieces);
        return true;
    }

    // Whether the field takes text as typed at its caret, whole; says why
    // not when it does not.
    bool Fits(const QString &text)
    {
        std::vector<Piece> pieces;
        const QLineEdit *full = nullptr;
        if (Split(m_edit, text, true, pieces, full) || !full)
            return true;
        Refuse(full);
        return false;
    }

    // A text put in at the caret as typing it would: taken whole (going on
    // into the next fields) or refused whole. A key the field takes as it
    // stands goes its usual way.
    bool Offer(const QString &text, bool typed)
    {
        std::vector<Piece> pieces;
        const QLineEdit *full = nullptr;
        if (!Split(m_edit, text, true, pieces, full)) {
            if (!full)
                return false; // the field's own check refuses it, as ever
            Refuse(full, true);
            return true;
        }
        if (pieces.size() == 1 && pieces.front().text == text) {
            if (typed)
                return false;
            // Pasted text that fits is the field's plain business.
            m_busy = true;
            m_edit->paste();
            m_busy = false;
            return true;
        }
        if (!pieces.front().text.isEmpty())
            Insert(pieces.front().text, 0);
        TypeRest(pieces);
        return true;
    }

    bool Paste(QClipboard::Mode mode)
    {
        const QString text = QGuiApplication::clipboard()->text(mode);
        if (text.isEmpty())
            return false;
        return Offer(text, false);
    }

    // The field's own context menu, its paste going through the guard.
    bool ContextMenu(QContextMenuEvent *e)
    {
        QMenu *menu = m_edit->createStandardContextMenu();
        if (!menu)
            return false;
        // The menu's paste is the item that runs the field's paste.
        for (QAction *action : menu->actions())
            if (QObject::disconnect(action, SIGNAL(triggered()), m_edit, SLOT(paste())) ||
                QObject::disconnect(action, &QAction::triggered, m_edit, &QLineEdit::paste)) {
                QPointer<CommitGuard> self(this);
                QObject::connect(action, &QAction::triggered, this, [self] {
                    if (self && !self->Paste(QClipboard::Clipboard)) {
                        self->m_busy = true;
                        self->m_edit->paste();
                        self->m_busy = false;
                    }
                });
            }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->globalPos());
        return true;
    }

    void Insert(const QString &text, int replacementStart)
    {
        QInputMethodEvent head(QString(), {});
        head.setCommitString(text, replacementStart, 0);
        m_busy = true;
        QCoreApplication::sendEvent(m_edit, &head);
        m_busy = false;
    }

    // The parts past the first field once the event is over: each next
    // field's part as if typed there after the focus moved on to it.
    void TypeRest(const std::vector<Piece> &pieces)
    {
        if (pieces.size() == 1)
            return;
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
    }

    // The field's message: at once for a key or a paste, once the event is
    // over for a commit or a drop (the input method or the drag still holds
    // it).
    void Refuse(const QLineEdit *full, bool now = false)
    {
        const CommitGuard *g = Of(full);
        if (!g || !g->m_overflow.refusal)
            return;
        if (now) {
            messageBox(g->m_overflow.refusal(), MB_OK | MB_ICONEXCLAMATION, full->window());
            return;
        }
        QPointer<QLineEdit> at(const_cast<QLineEdit *>(full));
        QTimer::singleShot(0, m_edit, [at, refusal = g->m_overflow.refusal] {
            if (at)
                messageBox(refusal(), MB_OK | MB_ICONEXCLAMATION, at->window());
        });
    }

    static LengthUnit UnitOf(const QLineEdit *edit)
    {
        const CommitGuard *guard = Of(edit);
        return guard ? guard->m_overflow.unit : LengthUnit::Characters;
    }

    // How text commits into edit and the fields after it; false, with the
    // field that had no room, when it cannot be taken whole.
    static bool Split(QLineEdit *edit, const QString &text, bool atCaret, std::vector<Piece> &pieces,
                      const QLineEdit *&full)
    {
        const QString folded = Folded(edit, text);
        const LengthUnit unit = UnitOf(edit);
        const QString kept = atCaret ? edit->text().remove(edit->hasSelectedText() ? edit->selectionStart() : 0,
                                                           edit->selectedText().size())
                                     : QString();
        const int room = std::max(0, edit->maxLength() - FieldLength(kept, unit));
        const CommitGuard *guard = Of(edit);
        if (FieldLength(folded, unit) <= room) {
            pieces.push_back({edit, folded});
            return Takes(edit, atCaret, folded);
        }
        if (!guard || !guard->m_overflow.next) {
            full = edit;
            return false;
        }
        // The longest head that fits.
        qsizetype cut = 0;
        for (int used = 0; cut < folded.size(); ++cut) {
            used += FieldLength(QString(folded[cut]), unit);
            if (used > room)
                break;
        }
        const QString head = folded.left(cut);
        QString rest = folded.mid(cut);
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
