#include "profiles/definitionreader.h"

namespace ShellFile {

// Not anchored: indentation, a comment sign or a preceding command before "export"
// still count, so commented-out definitions name their file as Origin too.
DefinitionReader::DefinitionReader()
    : pattern(
        QStringLiteral("\\bexport\\b\\s+\\b(\\w+)=(.+)\\b"), Qt::CaseSensitive, QRegExp::RegExp)
{
}

bool DefinitionReader::match(const QString &line, Definition *definition)
{
    // Most lines of a start-up file do not hold the word at all, and this test costs
    // a fraction of the pattern's search.
    if (!line.contains(QLatin1String("export")) || pattern.indexIn(line) < 0)
        return false;
    if (definition) {
        definition->name = pattern.cap(1);
        definition->value = pattern.cap(2);
    }
    return true;
}

} // namespace ShellFile
