#pragma once

// The window's interface language is the catalogue installed in the
// application: installing another sends every widget a LanguageChange, on
// which each one sets its texts again in place, keeping its state (focus,
// selection, scroll position, what was typed).

#include "Enums.h"

namespace uilanguage {

// Installs the catalogue of `language` instead of the one before; nothing
// when it is the one installed.
void install(AppLanguage language);
AppLanguage installed();

} // namespace uilanguage
