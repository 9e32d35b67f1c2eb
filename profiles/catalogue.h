#pragma once

#include <QString>

#include <array>

// The built-in catalogue of well-known variables: description and critical flag.
namespace Catalogue {

struct Entry
{
    const char *name;
    bool critical;
    // Untranslated source text; translate it in the context "EveModel" when it is shown.
    const char *description;
};

constexpr int size = 66;

const std::array<Entry, size> &entries();

// The entry named exactly `name` (case-sensitive), or nullptr.
const Entry *find(const QString &name);

} // namespace Catalogue
