// Recognising definitions: the reader that loading uses on every line, the analysis
// that edits rest on, and the check of a value before it is written. Input: any
// start-up file.

#include "invariants.h"

#include <cstddef>
#include <cstdint>

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), int(size));

    ShellFile::DefinitionReader reader;
    ShellFile::Definition definition;
    const QStringList lines = QString::fromUtf8(file).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!reader.match(line, &definition))
            continue;
        Fuzz::require(!definition.name.isEmpty() && !definition.value.isEmpty(),
            "a definition has a name and a value");
        for (const QChar c : qAsConst(definition.name))
            Fuzz::require(isWordCharacter(c), "a name is made of word characters");
        Fuzz::require(line.contains(definition.name + QLatin1Char('=') + definition.value),
            "name and value stand on the line as read");
    }

    // Analysed and written back without an edit, a file keeps every byte of its lines.
    Fuzz::require(ShellFile::FileEditor(file).content() == Fuzz::unedited(file),
        "an unedited file comes back byte for byte");

    // A value that a save accepts is read back as exactly that value of NAME.
    const QString quoted = ShellFile::quoted(QString::fromUtf8(file));
    if (!quoted.isEmpty() && ShellFile::problemWith(quoted) == ShellFile::ValueProblem::None) {
        const QString name = QStringLiteral("FUZZ");
        const ShellFile::FileEditor written(FileEditorProbe::definitionLine(name, quoted) + '\n');
        const QVector<FileEditorProbe::Value> values
            = FileEditorProbe::assignedValues(written, name);
        Fuzz::require(
            values.size() == 1 && values.at(0).exported && values.at(0).text == quoted.toUtf8(),
            "an accepted value is one word of its definition");
    }
    return 0;
}
