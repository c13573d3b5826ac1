#include "Exclusions.h"

namespace {

ExclusionItem builtIn(const char *pattern, const char *description)
{
    return ExclusionItem(QString::fromUtf8(pattern), false, false, QString::fromUtf8(description));
}

} // namespace

const QList<ExclusionItem> &exclusions::defaultExclusions()
{
    // The descriptions are English sources; ExclusionItem::localizedDesc()
    // gives them in a language.
    static const QList<ExclusionItem> rules = {
        // The icon file's real name ends in a carriage return; the
        // descriptions spell it as the two characters backslash and r.
        builtIn("Icon?", QT_TRANSLATE_NOOP("ExclusionRules", "Folder custom icon file (Icon\\r)")),
        builtIn(".DS_Store", QT_TRANSLATE_NOOP("ExclusionRules", "Finder desktop metadata")),
        builtIn(".localized", QT_TRANSLATE_NOOP("ExclusionRules", "macOS folder localization")),
        builtIn(".git", QT_TRANSLATE_NOOP("ExclusionRules", "Git version control directory")),
        builtIn(".gitignore", QT_TRANSLATE_NOOP("ExclusionRules", "Git ignore rules")),
        builtIn(".env", QT_TRANSLATE_NOOP("ExclusionRules", "Environment variables file")),
        builtIn(".obsidian", QT_TRANSLATE_NOOP("ExclusionRules", "Obsidian vault settings")),
        builtIn("node_modules", QT_TRANSLATE_NOOP("ExclusionRules", "Node.js package directory")),
        builtIn("__pycache__", QT_TRANSLATE_NOOP("ExclusionRules", "Python bytecode cache")),
        builtIn(".vscode", QT_TRANSLATE_NOOP("ExclusionRules", "VS Code workspace settings")),
        builtIn(".idea", QT_TRANSLATE_NOOP("ExclusionRules", "JetBrains project settings")),
        builtIn(".Trash", QT_TRANSLATE_NOOP("ExclusionRules", "macOS Trash folder")),
    };
    return rules;
}
