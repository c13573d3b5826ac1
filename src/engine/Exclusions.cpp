#include "Exclusions.h"

#include "Text.h"

#include <QHash>

using namespace Qt::StringLiterals;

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

namespace exclusions {

bool toggleExclusion(QList<ExclusionItem> &rules, const QString &id)
{
    for (ExclusionItem &rule : rules) {
        if (rule.id() == id) {
            rule.isEnabled = !rule.isEnabled;
            return true;
        }
    }
    return false;
}

void setAllExclusions(QList<ExclusionItem> &rules, bool enabled)
{
    for (ExclusionItem &rule : rules)
        rule.isEnabled = enabled;
}

bool addCustomExclusions(QList<ExclusionItem> &rules, const QString &input)
{
    // The first row of each pattern, by a key that ignores case and the
    // difference between composed and decomposed letters: one look-up per
    // part instead of a walk over every row, which made a paste of
    // thousands of patterns quadratic.
    QHash<QString, qsizetype> firstRow;
    qsizetype indexedRows = -1;
    const auto index = [&]() {
        firstRow.clear();
        firstRow.reserve(rules.size());
        // Backwards, so that of rows with one key the first one stays.
        for (qsizetype i = rules.size() - 1; i >= 0; --i)
            firstRow.insert(text::caselessKey(rules[i].pattern), i);
        indexedRows = rules.size();
    };

    bool changed = false;
    qsizetype start = 0;
    const qsizetype n = input.size();
    while (start <= n) {
        qsizetype end = start;
        while (end < n && input[end] != u',' && input[end] != u';' && input[end] != u'\n')
            ++end;
        const QString part = text::trimmed(QStringView(input).sliced(start, end - start));
        start = end + 1;
        if (part.isEmpty())
            continue;
        // A receiver of the change may have edited the list itself.
        if (indexedRows != rules.size())
            index();

        // Over the current list, so that a pattern repeated later in the
        // same input finds the row its first mention added.
        QString key = text::caselessKey(part);
        const auto existing = firstRow.constFind(key);
        if (existing == firstRow.cend()) {
            firstRow.insert(std::move(key), rules.size());
            ++indexedRows;
            rules.append(ExclusionItem(part, true, true));
        } else if (!rules[*existing].isEnabled) {
            rules[*existing].isEnabled = true;
        } else {
            continue;
        }
        changed = true;
    }
    return changed;
}

bool removeCustomExclusion(QList<ExclusionItem> &rules, const QString &pattern)
{
    return rules.removeIf([&pattern](const ExclusionItem &rule) {
        return rule.isCustom && rule.pattern == pattern;
    }) > 0;
}

} // namespace exclusions
