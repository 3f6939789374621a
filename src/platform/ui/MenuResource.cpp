/*
 * Turns the text of menu and accelerator resources into a menu tree or a flat list of shortcuts. A
 * load reads the resource whose path holds the number, and both parsers then work on the same
 * trimmed lines with blanks and "#" lines removed. One malformed line rejects the whole text, so a
 * caller gets a complete result or none of it.
 */
#include "platform/ui/MenuResource.h"

#include <QFile>
#include <QStringList>

namespace ui {
namespace {

QString unescapeMenuText(QStringView s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // The character after a backslash is consumed with it, so an escaped backslash followed by
        // "t" gives a backslash and a "t", not a tab. A lone backslash at the end of the text is
        // kept.
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            QChar n = s[++i];
            out += n == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

QStringList meaningfulLines(const QString &text)
{
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Leading blanks are indentation; a tab inside separates fields.
        qsizetype start = 0;
        while (start < line.size() && (line[start] == QLatin1Char(' ') || line[start] == QLatin1Char('\t')))
            ++start;
        line = line.mid(start);
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        out << line;
    }
    return out;
}

std::optional<QString> readResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(f.readAll());
}

} // namespace

std::optional<MenuItem> ParseMenu(const QString &text)
{
    MenuItem root;
    root.kind = MenuItem::Popup;
    // The innermost open popup is on top. The pointers into the children vectors stay valid
    // because only the top item gains children; a parent's vector cannot grow until END pops its
    // popup.
    std::vector<MenuItem *> stack{&root};
    for (const QString &line : meaningfulLines(text)) {
        MenuItem *cur = stack.back();
        if (line == QLatin1String("END")) {
            if (stack.size() == 1)
                return std::nullopt;
            stack.pop_back();
        } else if (line == QLatin1String("-")) {
            MenuItem sep;
            sep.kind = MenuItem::Separator;
            cur->children.push_back(sep);
        } else if (line.startsWith(QLatin1String("POPUP "))) {
            MenuItem popup;
            popup.kind = MenuItem::Popup;
            popup.text = unescapeMenuText(QStringView(line).mid(6).trimmed());
            cur->children.push_back(std::move(popup));
            stack.push_back(&cur->children.back());
        } else {
            qsizetype tab = line.lastIndexOf(QLatin1Char('\t'));
            bool ok = false;
            // The last tab splits the line, so "Open<TAB>57601" gives the text "Open" and the
            // command 57601. A line without a tab, with nothing before it, or with a number that
            // is 0 or unreadable fails.
            unsigned id = tab > 0 ? line.mid(tab + 1).trimmed().toUInt(&ok) : 0;
            if (!ok || id == 0)
                return std::nullopt;
            MenuItem item;
            item.text = unescapeMenuText(QStringView(line).left(tab).trimmed());
            item.id = id;
            cur->children.push_back(std::move(item));
        }
    }
    // A POPUP still open at the end of the text is as malformed as an END too many.
    if (stack.size() != 1)
        return std::nullopt;
    return root;
}

std::optional<std::vector<Accelerator>> ParseAccelerators(const QString &text)
{
    std::vector<Accelerator> out;
    for (const QString &line : meaningfulLines(text)) {
        qsizetype tab = line.lastIndexOf(QLatin1Char('\t'));
        bool ok = false;
        unsigned id = tab > 0 ? line.mid(tab + 1).trimmed().toUInt(&ok) : 0;
        if (!ok || id == 0)
            return std::nullopt;
        out.push_back({line.left(tab).trimmed(), id});
    }
    return out;
}

std::optional<MenuItem> LoadMenu(unsigned id)
{
    auto text = readResource(QStringLiteral(":/menus/%1.txt").arg(id));
    return text ? ParseMenu(*text) : std::nullopt;
}

std::vector<Accelerator> LoadAccelerators(unsigned id)
{
    auto text = readResource(QStringLiteral(":/accelerators/%1.txt").arg(id));
    if (!text)
        return {};
    // Malformed text gives an empty list, just as an absent resource does.
    return ParseAccelerators(*text).value_or(std::vector<Accelerator>{});
}

} // namespace ui
