// Values as the user edits them. Input: a value word as a file might write it, which is
// also taken as text the user typed.

#include "invariants.h"
#include "profiles/definitiontext.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// Fixed values, so two expansions differ only where the texts themselves do; a name other than
// these two has no value.
std::optional<QString> lookup(const QString &name)
{
    if (name == QLatin1String("HOME"))
        return QStringLiteral("/home/fuzz");
    if (name == QLatin1String("PATH"))
        return QStringLiteral("/usr/bin:/bin");
    return std::nullopt;
}

// Written and read back, text means what it meant, entry by entry.
void writtenMeansText(const QString &text)
{
    const QString word = DefinitionText::toWord(text);
    if (text.trimmed().isEmpty()) {
        Fuzz::require(word.isEmpty(), "empty text gives an empty word");
        return;
    }
    Fuzz::require(!word.isEmpty(), "complete text gives a word");
    const DefinitionText::Editable back = DefinitionText::fromWord(word.toUtf8());
    Fuzz::require(back.isEditable(), "a written word can be edited as text again");
    // Given the earlier word as second argument, toWord has to return that very word for unchanged
    // text, not merely one with the same meaning.
    Fuzz::require(DefinitionText::toWord(back.text, word.toUtf8()) == word,
        "a written word read back and left alone gives itself");
    Fuzz::require(DefinitionText::expanded(back.text, lookup)
            == DefinitionText::expanded(text.trimmed(), lookup),
        "a written word means what its text meant");
    // Equal expansions do not prove equal entries: "$PATH" is one entry, yet it expands to
    // /usr/bin:/bin, just as those two entries written out do.
    Fuzz::require(
        DefinitionText::entries(back.text).size() == DefinitionText::entries(text.trimmed()).size(),
        "a written word has the entries its text had");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray word(reinterpret_cast<const char *>(data), int(size));

    const DefinitionText::Editable shown = DefinitionText::fromWord(word);
    if (shown.isEditable()) {
        Fuzz::require(DefinitionText::isComplete(shown.text), "shown text is complete");
        // toUtf8() yields valid UTF-8 only, so a word holding other bytes passes only if fromWord
        // reports an obstacle for it.
        Fuzz::require(DefinitionText::toWord(shown.text, word).toUtf8() == word,
            "text left alone gives the file's word byte for byte");
        writtenMeansText(shown.text);
    } else {
        Fuzz::require(
            !DefinitionText::describe(shown.obstacle).isEmpty(), "a word shown read-only says why");
    }

    // Bytes that are not valid UTF-8 become replacement characters here, so any input serves as
    // typed text. Splitting and joining must lose nothing even in incomplete text; a word is
    // demanded only of complete text.
    const QString text = QString::fromUtf8(word);
    Fuzz::require(DefinitionText::joined(DefinitionText::entries(text)) == text,
        "entries join back to the text");
    if (DefinitionText::isComplete(text))
        writtenMeansText(text);
    return 0;
}
