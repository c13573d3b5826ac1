<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>Baseline</name>
    <message>
        <source>this is not JSON</source>
        <translation>это не JSON</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is missing</source>
        <translation>нет «%1»</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a path below the folder</source>
        <translation>«%1» — не путь внутри папки</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a type</source>
        <translation>«%1» — не тип</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a modification time</source>
        <translation>«%1» — не дата изменения</translation>
    </message>
    <message>
        <source>a number that is not a whole number</source>
        <translation>число не целое</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a value of that option</source>
        <translation>«%1» — недопустимое значение параметра</translation>
    </message>
    <message>
        <source>the path &quot;%1&quot; is listed twice</source>
        <translation>путь «%1» указан дважды</translation>
    </message>
    <message>
        <source>it says it holds %1 items but holds %2</source>
        <translation>в нём указано элементов: %1, а на деле: %2</translation>
    </message>
    <message>
        <source>a text is longer than 64 MiB</source>
        <translation>текст длиннее 64 МиБ</translation>
    </message>
    <message>
        <source>a name is longer than 64 KiB</source>
        <translation>имя длиннее 64 КиБ</translation>
    </message>
    <message>
        <source>it is nested more than 64 levels deep</source>
        <translation>вложенность глубже 64 уровней</translation>
    </message>
    <message>
        <source>it holds more items than can be compared</source>
        <translation>в нём больше элементов, чем можно сравнить</translation>
    </message>
    <message>
        <source>Cannot read the saved listing %1: %2</source>
        <translation>Не удалось прочитать сохранённый список %1: %2</translation>
    </message>
    <message>
        <source>%1 is not a listing saved by Quarvo as JSON</source>
        <translation>%1 — не список, сохранённый Quarvo в формате JSON</translation>
    </message>
    <message>
        <source>The saved listing %1 is damaged at line %2: %3</source>
        <translation>Сохранённый список %1 повреждён в строке %2: %3</translation>
    </message>
    <message>
        <source>The saved listing %1 is cut off at line %2: it ends before its last item</source>
        <translation>Сохранённый список %1 обрывается в строке %2: он кончается раньше последнего элемента</translation>
    </message>
    <message>
        <source>The saved listing %1 is too large to compare: %2</source>
        <translation>Сохранённый список %1 слишком велик для сравнения: %2</translation>
    </message>
    <message>
        <source>Reading the saved listing %1 was stopped</source>
        <translation>Чтение сохранённого списка %1 остановлено</translation>
    </message>
    <message>
        <source>The saved listing %1 is damaged: %2</source>
        <translation>Сохранённый список %1 повреждён: %2</translation>
    </message>
</context>
<context>
    <name>CompareRun</name>
    <message>
        <source>none</source>
        <translation>нет</translation>
    </message>
    <message>
        <source>%1 (saved: %2)</source>
        <translation>%1 (в сохранённом: %2)</translation>
    </message>
    <message>
        <source>off</source>
        <translation>выкл.</translation>
    </message>
    <message>
        <source>the saved listing is of %1, which is not a folder now; name the FOLDER to compare it with</source>
        <translation>сохранённый список — список папки %1, которой больше нет; укажите ПАПКУ для сравнения</translation>
    </message>
    <message>
        <source>(standard input)</source>
        <translation>(стандартный ввод)</translation>
    </message>
    <message>
        <source>the saved listing is of %1; comparing it with %2</source>
        <translation>сохранённый список — список папки %1; он сравнивается с %2</translation>
    </message>
    <message>
        <source>comparing with other options than the saved listing&apos;s: %1; differences may come from the options, not from the folder</source>
        <translation>параметры сравнения отличаются от параметров сохранённого списка: %1; различия могут быть вызваны параметрами, а не изменениями в папке</translation>
    </message>
</context>
<context>
    <name>Comparing</name>
    <message>
        <source>Compare with Saved Listing</source>
        <translation>Сравнение с сохранённым списком</translation>
    </message>
    <message>
        <source>JSON listings (*.json)</source>
        <translation>Списки JSON (*.json)</translation>
    </message>
    <message>
        <source>The saved listing %1 is of %2, which is not a folder now; open the folder to compare it with first</source>
        <translation>Сохранённый список %1 — список папки %2, которой больше нет; сначала откройте папку, с которой его сравнить</translation>
    </message>
    <message>
        <source>The saved listing %1 is of %2, not of the folder shown, %3. Compare it with %3 anyway?</source>
        <translation>Сохранённый список %1 — список папки %2, а не открытой папки %3. Всё равно сравнить его с %3?</translation>
    </message>
    <message>
        <source>Compare Anyway</source>
        <translation>Всё равно сравнить</translation>
    </message>
    <message>
        <source>The saved listing %1 and the folder are too large to compare together</source>
        <translation>Сохранённый список %1 и папка слишком велики, чтобы сравнить их</translation>
    </message>
    <message>
        <source>depth</source>
        <translation>глубина</translation>
    </message>
    <message>
        <source>item type</source>
        <translation>тип элементов</translation>
    </message>
    <message>
        <source>visibility</source>
        <translation>видимость</translation>
    </message>
    <message>
        <source>exclusions</source>
        <translation>исключения</translation>
    </message>
    <message>
        <source>.gitignore</source>
        <translation>.gitignore</translation>
    </message>
    <message>
        <source>search</source>
        <translation>поиск</translation>
    </message>
    <message>
        <source>Options differ from the saved listing&apos;s (%1): entries may show as added or removed because of them, not because the folder changed</source>
        <translation>Параметры отличаются от параметров сохранённого списка (%1): элементы могут оказаться добавленными или удалёнными из-за них, а не из-за изменений в папке</translation>
    </message>
</context>
<context>
    <name>Comparison</name>
    <message>
        <source>folder</source>
        <translation>папка</translation>
    </message>
    <message>
        <source>link</source>
        <translation>ссылка</translation>
    </message>
    <message>
        <source>other</source>
        <translation>другое</translation>
    </message>
    <message>
        <source>file</source>
        <translation>файл</translation>
    </message>
    <message>
        <source>type</source>
        <translation>тип</translation>
    </message>
    <message>
        <source>size</source>
        <translation>размер</translation>
    </message>
    <message>
        <source>modified</source>
        <translation>изменён</translation>
    </message>
    <message>
        <source>target</source>
        <translation>цель ссылки</translation>
    </message>
    <message>
        <source>Added</source>
        <translation>Добавлено</translation>
    </message>
    <message>
        <source>Removed</source>
        <translation>Удалено</translation>
    </message>
    <message>
        <source>Changed</source>
        <translation>Изменено</translation>
    </message>
    <message>
        <source>Moved</source>
        <translation>Перемещено</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Статус</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Путь</translation>
    </message>
    <message>
        <source>Old Path</source>
        <translation>Прежний путь</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>Изменения</translation>
    </message>
    <message>
        <source>Old Size (bytes)</source>
        <translation>Прежний размер (байт)</translation>
    </message>
    <message>
        <source>New Size (bytes)</source>
        <translation>Новый размер (байт)</translation>
    </message>
    <message>
        <source>Old Modified</source>
        <translation>Прежняя дата изменения</translation>
    </message>
    <message>
        <source>New Modified</source>
        <translation>Новая дата изменения</translation>
    </message>
    <message>
        <source>Files Inside</source>
        <translation>Файлов внутри</translation>
    </message>
    <message>
        <source>Folders Inside</source>
        <translation>Папок внутри</translation>
    </message>
    <message>
        <source>No differences</source>
        <translation>Различий нет</translation>
    </message>
    <message>
        <source>%1 added, %2 removed, %3 changed, %4 moved</source>
        <translation>добавлено: %1, удалено: %2, изменено: %3, перемещено: %4</translation>
    </message>
    <message>
        <source>moved from %1</source>
        <translation>перемещён из %1</translation>
    </message>
</context>
<context>
    <name>Csv</name>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Расширение</translation>
    </message>
    <message>
        <source>Size (bytes)</source>
        <translation>Размер (байт)</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Дата изменения</translation>
    </message>
    <message>
        <source>Full Path</source>
        <translation>Полный путь</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Папка</translation>
    </message>
</context>
<context>
    <name>DropZoneView</name>
    <message>
        <source>Browse...</source>
        <translation>Обзор...</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Interface language</source>
        <translation>Язык интерфейса</translation>
    </message>
    <message>
        <source>Enter folder path (e.g. ~/Documents, /var/log)...</source>
        <translation>Вставьте путь к папке (например: ~/Documents)...</translation>
    </message>
    <message>
        <source>Folder path</source>
        <translation>Путь к папке</translation>
    </message>
    <message>
        <source>Clear path</source>
        <translation>Очистить путь</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Перейти</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Выбрать</translation>
    </message>
    <message>
        <source>Choose folder to scan</source>
        <translation>Выберите папку для сканирования</translation>
    </message>
    <message>
        <source>Drop folder here</source>
        <translation>Перетяните папку сюда</translation>
    </message>
    <message>
        <source>or paste/enter path below</source>
        <translation>или укажите путь вручную ниже</translation>
    </message>
</context>
<context>
    <name>ExclusionRules</name>
    <message>
        <source>Folder custom icon file (Icon\r)</source>
        <translation>Служебный файл иконки папки (Icon\r)</translation>
    </message>
    <message>
        <source>Finder desktop metadata</source>
        <translation>Служебный файл метаданных Finder</translation>
    </message>
    <message>
        <source>macOS folder localization</source>
        <translation>Системный файл локализации macOS</translation>
    </message>
    <message>
        <source>Git version control directory</source>
        <translation>Каталог системы контроля версий Git</translation>
    </message>
    <message>
        <source>Git ignore rules</source>
        <translation>Файл исключений Git</translation>
    </message>
    <message>
        <source>Environment variables file</source>
        <translation>Файл переменных окружения</translation>
    </message>
    <message>
        <source>Obsidian vault settings</source>
        <translation>Папка настроек Obsidian</translation>
    </message>
    <message>
        <source>Node.js package directory</source>
        <translation>Модули Node.js</translation>
    </message>
    <message>
        <source>Python bytecode cache</source>
        <translation>Кэш байт-кода Python</translation>
    </message>
    <message>
        <source>VS Code workspace settings</source>
        <translation>Настройки Visual Studio Code</translation>
    </message>
    <message>
        <source>JetBrains project settings</source>
        <translation>Настройки JetBrains IDE</translation>
    </message>
    <message>
        <source>macOS Trash folder</source>
        <translation>Корзина macOS</translation>
    </message>
    <message>
        <source>Custom: %1</source>
        <translation>Исключение: %1</translation>
    </message>
</context>
<context>
    <name>ExclusionsView</name>
    <message>
        <source>Remove custom exclusion</source>
        <extracomment>The remove button of a custom rule&apos;s cell, named after its pattern.</extracomment>
        <translation>Удалить исключение</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>Удалить %1</translation>
    </message>
    <message>
        <source>Excluded files and folders:</source>
        <translation>Исключаемые файлы и папки:</translation>
    </message>
    <message>
        <source>Enable all</source>
        <translation>Включить все</translation>
    </message>
    <message>
        <source>Disable all</source>
        <translation>Снять все</translation>
    </message>
    <message>
        <source>Respect .gitignore files</source>
        <translation>Учитывать файлы .gitignore</translation>
    </message>
    <message>
        <source>Add pattern(s), e.g. .log, .pdf, dist...</source>
        <translation>Добавить исключения, напр. .log, .pdf, dist...</translation>
    </message>
    <message>
        <source>New exclusion patterns</source>
        <translation>Новые шаблоны исключений</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Exclusion rules</source>
        <translation>Правила исключения</translation>
    </message>
</context>
<context>
    <name>ExportBarView</name>
    <message>
        <source>Show in Finder</source>
        <translation>Показать в Finder</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Показать в файловом менеджере</translation>
    </message>
    <message>
        <source>Dismiss error</source>
        <translation>Закрыть сообщение об ошибке</translation>
    </message>
    <message>
        <source>Show list</source>
        <translation>Показать список</translation>
    </message>
    <message>
        <source>Dismiss notice</source>
        <translation>Закрыть уведомление</translation>
    </message>
    <message>
        <source>Save .TXT</source>
        <translation>Скачать .TXT</translation>
    </message>
    <message>
        <source>Save list to ~/Downloads</source>
        <translation>Сохранить файл со списком в ~/Downloads</translation>
    </message>
    <message>
        <source>Save .CSV</source>
        <translation>Скачать .CSV</translation>
    </message>
    <message>
        <source>Save CSV table to ~/Downloads</source>
        <translation>Сохранить таблицу CSV в ~/Downloads</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Ещё</translation>
    </message>
    <message>
        <source>Save As .TXT...</source>
        <translation>Сохранить как .TXT...</translation>
    </message>
    <message>
        <source>Save As .CSV...</source>
        <translation>Сохранить как .CSV...</translation>
    </message>
    <message>
        <source>Save As Tree (.txt)...</source>
        <translation>Сохранить как дерево (.txt)...</translation>
    </message>
    <message>
        <source>Save As JSON...</source>
        <translation>Сохранить как JSON...</translation>
    </message>
    <message>
        <source>Save As Markdown...</source>
        <translation>Сохранить как Markdown...</translation>
    </message>
    <message>
        <source>Save As HTML Page...</source>
        <translation>Сохранить как HTML-страницу...</translation>
    </message>
    <message>
        <source>Open Downloads Folder</source>
        <translation>Открыть папку Загрузки</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Скопировать</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Compare with Saved Listing...</source>
        <translation>Сравнить с сохранённым списком...</translation>
    </message>
</context>
<context>
    <name>ExtensionMode</name>
    <message>
        <source>With ext</source>
        <translation>С расш.</translation>
    </message>
    <message>
        <source>No ext</source>
        <translation>Без расш.</translation>
    </message>
</context>
<context>
    <name>Formats</name>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n файл</numerusform>
            <numerusform>%n файла</numerusform>
            <numerusform>%n файлов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n folder(s)</source>
        <translation>
            <numerusform>%n папка</numerusform>
            <numerusform>%n папки</numerusform>
            <numerusform>%n папок</numerusform>
        </translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Расширение</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Дата изменения</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Путь</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Папка</translation>
    </message>
</context>
<context>
    <name>HtmlPage</name>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Дата изменения</translation>
    </message>
    <message>
        <source>var FOUND = function (c) { return c === 1 ? &quot;1 match&quot; : c + &quot; matches&quot;; };</source>
        <extracomment>A line of JavaScript: FOUND(c) returns how the page says that c rows match.</extracomment>
        <translation>var FOUND = function (c) { return &quot;Найдено: &quot; + c; };</translation>
    </message>
</context>
<context>
    <name>ItemTableModel</name>
    <message>
        <source>Folder</source>
        <translation>Папка</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Ext</source>
        <translation>Расш.</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>+ Added</source>
        <translation>+ Добавлен</translation>
    </message>
    <message>
        <source>− Removed</source>
        <translation>− Удалён</translation>
    </message>
    <message>
        <source>~ Changed</source>
        <translation>~ Изменён</translation>
    </message>
    <message>
        <source>↦ Moved</source>
        <translation>↦ Перемещён</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Статус</translation>
    </message>
</context>
<context>
    <name>ItemTreeModel</name>
    <message>
        <source>Items</source>
        <translation>Элементы</translation>
    </message>
    <message>
        <source>not read</source>
        <translation>не прочитано</translation>
    </message>
    <message>
        <source>Could not be read: %1</source>
        <translation>Не удалось прочитать: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s)</source>
        <translation>
            <numerusform>%n изменение</numerusform>
            <numerusform>%n изменения</numerusform>
            <numerusform>%n изменений</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ItemTypeFilter</name>
    <message>
        <source>All</source>
        <translation>Все</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Файлы</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Папки</translation>
    </message>
</context>
<context>
    <name>ListingFiles</name>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Файлы CSV (*.csv)</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Текстовые файлы (*.txt)</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>Файлы JSON (*.json)</translation>
    </message>
    <message>
        <source>Markdown files (*.md)</source>
        <translation>Файлы Markdown (*.md)</translation>
    </message>
    <message>
        <source>Web pages (*.html)</source>
        <translation>Веб-страницы (*.html)</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>Файлы PDF (*.pdf)</translation>
    </message>
</context>
<context>
    <name>ListingPrinter</name>
    <message>
        <source>Print...</source>
        <translation>Печать...</translation>
    </message>
    <message>
        <source>Save As PDF...</source>
        <translation>Сохранить как PDF...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Preparing pages...</source>
        <translation>Подготовка страниц...</translation>
    </message>
    <message>
        <source>Print Preview: pages 1–%1 of %2</source>
        <translation>Предварительный просмотр: страницы 1–%1 из %2</translation>
    </message>
    <message>
        <source>Print Preview</source>
        <translation>Предварительный просмотр</translation>
    </message>
    <message>
        <source>Printing...</source>
        <translation>Идёт печать...</translation>
    </message>
    <message>
        <source>Could not print: the printer did not accept the pages</source>
        <translation>Не удалось напечатать: принтер не принял страницы</translation>
    </message>
    <message>
        <source>Not saved: pages are being printed; save again when they are done</source>
        <translation>Не сохранено: идёт печать; сохраните снова, когда она закончится</translation>
    </message>
    <message>
        <source>Writing PDF...</source>
        <translation>Запись PDF...</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Specified path is not a folder: %1</source>
        <translation>Указанный путь не является папкой: %1</translation>
    </message>
    <message>
        <source>Scan error: %1</source>
        <translation>Ошибка сканирования: %1</translation>
    </message>
    <message>
        <source>Failed to save file: %1</source>
        <translation>Не удалось сохранить файл: %1</translation>
    </message>
    <message>
        <source>Refused to follow another user&apos;s link in a shared folder: %1</source>
        <translation>Отказано в переходе по ссылке другого пользователя в общей папке: %1</translation>
    </message>
    <message>
        <source>Could not locate Downloads folder</source>
        <translation>Не удалось найти папку Загрузки</translation>
    </message>
    <message>
        <source>Copied to clipboard (%1 items)</source>
        <translation>Скопировано в буфер (%1 эл.)</translation>
    </message>
    <message>
        <source>Saved to Downloads: %1</source>
        <translation>Сохранено в Downloads: %1</translation>
    </message>
    <message>
        <source>Saved: %1</source>
        <translation>Сохранено: %1</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Отказано в доступе</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>Операция не позволена</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>Нет такого файла или каталога</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>Не является каталогом</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Слишком много уровней символических ссылок</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>Ошибка ввода-вывода</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>Слишком длинное имя файла</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Слишком много открытых файлов</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>Недостаточно памяти</translation>
    </message>
    <message>
        <source>Stale file handle</source>
        <translation>Устаревший дескриптор файла</translation>
    </message>
    <message>
        <source>quarvo-list: cannot read &apos;%1&apos;: %2</source>
        <translation>quarvo-list: не удалось прочитать &apos;%1&apos;: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n folder(s) could not be read</source>
        <translation>
            <numerusform>Не удалось прочитать %n папку</numerusform>
            <numerusform>Не удалось прочитать %n папки</numerusform>
            <numerusform>Не удалось прочитать %n папок</numerusform>
        </translation>
    </message>
    <message>
        <source>Ignore file not read, it is not a regular file: %1</source>
        <translation>Файл исключений не прочитан, это не обычный файл: %1</translation>
    </message>
    <message>
        <source>Ignore file not read, it is larger than 8 MiB: %1</source>
        <translation>Файл исключений не прочитан, он больше 8 МиБ: %1</translation>
    </message>
    <message>
        <source>Ignore file not read: %1: %2</source>
        <translation>Файл исключений не прочитан: %1: %2</translation>
    </message>
    <message>
        <source>Repository not obeyed, it belongs to another user (git&apos;s safe.directory setting can allow it): %1</source>
        <translation>Репозиторий не учтён, он принадлежит другому пользователю (его разрешает настройка git safe.directory): %1</translation>
    </message>
    <message numerus="yes">
        <source>%n ignore file(s) or repositories were not obeyed</source>
        <translation>
            <numerusform>Не учтён %n файл исключений или репозиторий</numerusform>
            <numerusform>Не учтены %n файла исключений или репозитория</numerusform>
            <numerusform>Не учтено %n файлов исключений или репозиториев</numerusform>
        </translation>
    </message>
    <message>
        <source>Scan stopped — the listing is incomplete</source>
        <translation>Сканирование остановлено — список неполный</translation>
    </message>
    <message>
        <source>pattern &apos;%1&apos; contains &apos;/&apos; and matches nothing; patterns match names</source>
        <translation>шаблон &apos;%1&apos; содержит &apos;/&apos; и ни с чем не совпадает; шаблоны сравниваются с именами</translation>
    </message>
</context>
<context>
    <name>OptionsPanelView</name>
    <message>
        <source>Show:</source>
        <translation>Показывать:</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>Путь:</translation>
    </message>
    <message>
        <source>Extension:</source>
        <translation>Расширение:</translation>
    </message>
    <message>
        <source>Depth:</source>
        <translation>Глубина:</translation>
    </message>
    <message>
        <source>Visibility:</source>
        <translation>Видимость:</translation>
    </message>
    <message>
        <source>Sort by:</source>
        <translation>Сортировка:</translation>
    </message>
    <message>
        <source>Exclusions (%1)</source>
        <translation>Исключения (%1)</translation>
    </message>
    <message>
        <source>+ .gitignore files</source>
        <translation>+ файлы .gitignore</translation>
    </message>
    <message>
        <source>Respecting .gitignore files</source>
        <translation>С учётом файлов .gitignore</translation>
    </message>
</context>
<context>
    <name>PageContent</name>
    <message>
        <source>Path</source>
        <translation>Путь</translation>
    </message>
    <message numerus="yes">
        <source>(at most %n level(s))</source>
        <translation>
            <numerusform>(не глубже %n уровня)</numerusform>
            <numerusform>(не глубже %n уровней)</numerusform>
            <numerusform>(не глубже %n уровней)</numerusform>
        </translation>
    </message>
    <message>
        <source>Depth: %1</source>
        <translation>Глубина: %1</translation>
    </message>
    <message>
        <source>Show: %1</source>
        <translation>Показывать: %1</translation>
    </message>
    <message>
        <source>Path: %1</source>
        <translation>Путь: %1</translation>
    </message>
    <message>
        <source>Extension: %1</source>
        <translation>Расширение: %1</translation>
    </message>
    <message>
        <source>Visibility: %1</source>
        <translation>Видимость: %1</translation>
    </message>
    <message>
        <source>Sort by: %1</source>
        <translation>Сортировка: %1</translation>
    </message>
    <message>
        <source>Excluded: %1</source>
        <translation>Исключены: %1</translation>
    </message>
    <message>
        <source>What .gitignore files ignore is left out</source>
        <translation>Без того, что исключают файлы .gitignore</translation>
    </message>
    <message>
        <source>Filter: “%1”</source>
        <translation>Фильтр: «%1»</translation>
    </message>
    <message>
        <source>Scanned %1</source>
        <translation>Просканировано %1</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Страница %1 из %2</translation>
    </message>
</context>
<context>
    <name>PathMode</name>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Full Path</source>
        <translation>Полный путь</translation>
    </message>
</context>
<context>
    <name>PreviewAreaView</name>
    <message>
        <source>Filter results...</source>
        <translation>Фильтр в результатах...</translation>
    </message>
    <message>
        <source>Filter results</source>
        <translation>Фильтр в результатах</translation>
    </message>
    <message>
        <source>Clear filter</source>
        <translation>Очистить фильтр</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Просмотр</translation>
    </message>
    <message>
        <source>Scanning directory...</source>
        <translation>Сканирование каталога...</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Остановить</translation>
    </message>
    <message>
        <source>Stop scanning (Esc); what was found so far stays listed</source>
        <translation>Остановить сканирование (Esc); найденное останется в списке</translation>
    </message>
    <message>
        <source>Drop a folder here or enter path above</source>
        <translation>Перетяните сюда папку или укажите путь выше</translation>
    </message>
    <message>
        <source>Contents will appear here automatically</source>
        <translation>Список файлов и папок появится здесь автоматически</translation>
    </message>
    <message>
        <source>The folder could not be read</source>
        <translation>Не удалось прочитать папку</translation>
    </message>
    <message>
        <source>No items matching selected filters</source>
        <translation>Нет элементов, соответствующих выбранным фильтрам</translation>
    </message>
    <message>
        <source>Check visibility, item type, or exclusion settings</source>
        <translation>Попробуйте изменить видимость, тип или исключения</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Скопировать</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Выделить всё</translation>
    </message>
    <message>
        <source>Listing</source>
        <translation>Список</translation>
    </message>
    <message>
        <source>Listing by folder</source>
        <translation>Список по папкам</translation>
    </message>
    <message>
        <source>%1 folders</source>
        <translation>%1 папок</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 файлов</translation>
    </message>
    <message>
        <source>(Total: %1)</source>
        <translation>(Всего: %1)</translation>
    </message>
    <message>
        <source>Entries found: %1</source>
        <translation>Найдено элементов: %1</translation>
    </message>
    <message>
        <source>Changes only</source>
        <translation>Только изменения</translation>
    </message>
    <message>
        <source>Only what was added, removed, changed or moved since the listing was saved</source>
        <translation>Только то, что добавлено, удалено, изменено или перемещено после сохранения списка</translation>
    </message>
    <message>
        <source>End Comparison</source>
        <translation>Завершить сравнение</translation>
    </message>
    <message>
        <source>No differences</source>
        <translation>Различий нет</translation>
    </message>
    <message>
        <source>The folder holds what the saved listing holds</source>
        <translation>В папке то же, что в сохранённом списке</translation>
    </message>
    <message>
        <source>Compared with %1</source>
        <translation>Сравнение с %1</translation>
    </message>
    <message>
        <source>A listing saved of %1</source>
        <translation>Сохранённый список папки %1</translation>
    </message>
</context>
<context>
    <name>PreviewMode</name>
    <message>
        <source>Text</source>
        <translation>Текст</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Таблица</translation>
    </message>
    <message>
        <source>Tree</source>
        <translation>Дерево</translation>
    </message>
</context>
<context>
    <name>ProceedQuestion</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>ScanDepth</name>
    <message>
        <source>1st level</source>
        <translation>1-й уровень</translation>
    </message>
    <message>
        <source>Recursive</source>
        <translation>Рекурсивно</translation>
    </message>
</context>
<context>
    <name>SortOrder</name>
    <message>
        <source>Folders first</source>
        <translation>Сначала папки</translation>
    </message>
    <message>
        <source>Alphabetical</source>
        <translation>По алфавиту</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>По размеру</translation>
    </message>
    <message>
        <source>Date modified</source>
        <translation>По дате</translation>
    </message>
</context>
<context>
    <name>VisibilityFilter</name>
    <message>
        <source>Visible only</source>
        <translation>Только видимые</translation>
    </message>
    <message>
        <source>All (incl. hidden)</source>
        <translation>Все (вкл. скрытые)</translation>
    </message>
    <message>
        <source>Hidden only</source>
        <translation>Только скрытые</translation>
    </message>
</context>
</TS>
