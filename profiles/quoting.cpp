#include "profiles/quoting.h"

#include "profiles/shellscanner.h"

#include <QByteArray>

namespace ShellFile {

QString quoted(const QString &value)
{
    QString text = value.trimmed();
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    // A space, a tab or one of these would split the value, expand it as a pattern or
    // run the rest of it as commands at every login.
    static const QString needsQuotes = QStringLiteral(" \t;&|<>(){}[]*?'#");
    // A "$" at the end would join what follows the definition on its line: "A=x$" and
    // "(" make "$(".
    bool quote = text.endsWith(QLatin1Char('$'));
    for (int i = 0; i < text.size() && !quote; ++i)
        quote = needsQuotes.contains(text.at(i));
    return quote ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

ValueProblem problemWith(const QString &quotedValue)
{
    if (quotedValue.contains(QLatin1Char('\n')) || quotedValue.contains(QLatin1Char('\r')))
        return ValueProblem::LineBreak;
    const QByteArray bytes = quotedValue.toUtf8();
    Scanner scanner(bytes, true);
    scanner.word();
    if (scanner.incomplete || scanner.risky || scanner.pos != bytes.size())
        return ValueProblem::IncompleteWord;
    return ValueProblem::None;
}

} // namespace ShellFile
