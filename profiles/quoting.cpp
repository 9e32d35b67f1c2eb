#include "profiles/quoting.h"

#include "profiles/definitiontext.h"
#include "profiles/shellscanner.h"

#include <QByteArray>

namespace ShellFile {

QString quoted(const QString &value, Syntax syntax)
{
    if (problemWithText(value, syntax) != ValueProblem::None)
        return QString();
    return syntax == Syntax::Csh ? DefinitionText::toCshWord(value) : DefinitionText::toWord(value);
}

ValueProblem problemWithText(const QString &value, Syntax syntax)
{
    const QString text = value.trimmed();
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return ValueProblem::LineBreak;
    if (text.isEmpty())
        return ValueProblem::None;
    const QString word = DefinitionText::toWord(text);
    if (word.isEmpty())
        return ValueProblem::IncompleteWord;
    // The word once more as the file will read it, with the checks a file is spared:
    // an operator without its command, compound commands in substitutions.
    const QByteArray bytes = word.toUtf8();
    Scanner scanner(bytes, true);
    scanner.word();
    if (scanner.incomplete || scanner.risky || scanner.pos != bytes.size())
        return ValueProblem::IncompleteWord;
    if (syntax == Syntax::Csh && DefinitionText::toCshWord(text).isEmpty())
        return ValueProblem::NotForCsh;
    return ValueProblem::None;
}

} // namespace ShellFile
