/*
 * Holds the built-in exclusion rules, each a name pattern with an English and a Russian
 * description, in one shared read-only list. A caller that wants rules switched on or added copies
 * the list first, as the command-line run does, so the defaults stay the same for everyone else.
 */
#include "FileScanner.h"

using namespace Qt::StringLiterals;

const QList<ExclusionItem> &FileScanner::defaultExclusions()
{
    // Built on the first call; the language makes that initialization thread-safe, and later calls
    // return the same object. The reference stays valid after the call because the list is static.
    static const QList<ExclusionItem> rules = {
        // The icon file's real name ends in a carriage return; the
        // descriptions spell it as the two characters backslash and r.
        {u"Icon?"_s, false, false, u"Folder custom icon file (Icon\\r)"_s,
         u"Служебный файл иконки папки (Icon\\r)"_s},
        {u".DS_Store"_s, false, false, u"Finder desktop metadata"_s,
         u"Служебный файл метаданных Finder"_s},
        {u".localized"_s, false, false, u"macOS folder localization"_s,
         u"Системный файл локализации macOS"_s},
        {u".git"_s, false, false, u"Git version control directory"_s,
         u"Каталог системы контроля версий Git"_s},
        {u".gitignore"_s, false, false, u"Git ignore rules"_s, u"Файл исключений Git"_s},
        {u".env"_s, false, false, u"Environment variables file"_s, u"Файл переменных окружения"_s},
        {u".obsidian"_s, false, false, u"Obsidian vault settings"_s, u"Папка настроек Obsidian"_s},
        {u"node_modules"_s, false, false, u"Node.js package directory"_s, u"Модули Node.js"_s},
        {u"__pycache__"_s, false, false, u"Python bytecode cache"_s, u"Кэш байт-кода Python"_s},
        {u".vscode"_s, false, false, u"VS Code workspace settings"_s,
         u"Настройки Visual Studio Code"_s},
        {u".idea"_s, false, false, u"JetBrains project settings"_s, u"Настройки JetBrains IDE"_s},
        {u".Trash"_s, false, false, u"macOS Trash folder"_s, u"Корзина macOS"_s},
    };
    return rules;
}
