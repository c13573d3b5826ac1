<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Baseline</name>
    <message>
        <source>this is not JSON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a path below the folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a modification time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a number that is not a whole number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a value of that option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the path &quot;%1&quot; is listed twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it says it holds %1 items but holds %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a text is longer than 64 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a name is longer than 64 KiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is nested more than 64 levels deep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds more items than can be compared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the saved listing %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a listing saved by Quarvo as JSON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved listing %1 is damaged at line %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved listing %1 is cut off at line %2: it ends before its last item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved listing %1 is too large to compare: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the saved listing %1 was stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved listing %1 is damaged: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CompareRun</name>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (saved: %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the saved listing is of %1, which is not a folder now; name the FOLDER to compare it with</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(standard input)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the saved listing is of %1; comparing it with %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>comparing with other options than the saved listing&apos;s: %1; differences may come from the options, not from the folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Comparing</name>
    <message>
        <source>Compare with Saved Listing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON listings (*.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved listing %1 is of %2, which is not a folder now; open the folder to compare it with first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved listing %1 is of %2, not of the folder shown, %3. Compare it with %3 anyway?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare Anyway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved listing %1 and the folder are too large to compare together</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>depth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>item type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>visibility</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>exclusions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>.gitignore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options differ from the saved listing&apos;s (%1): entries may show as added or removed because of them, not because the folder changed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Comparison</name>
    <message>
        <source>folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Old Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Old Size (bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Size (bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Old Modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files Inside</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folders Inside</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No differences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 added, %2 removed, %3 changed, %4 moved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>moved from %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Csv</name>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extension</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size (bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DropZoneView</name>
    <message>
        <source>Browse...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interface language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter folder path (e.g. ~/Documents, /var/log)...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose folder to scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drop folder here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>or paste/enter path below</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExclusionRules</name>
    <message>
        <source>Folder custom icon file (Icon\r)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finder desktop metadata</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>macOS folder localization</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Git version control directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Git ignore rules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Environment variables file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Obsidian vault settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Node.js package directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Python bytecode cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VS Code workspace settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JetBrains project settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>macOS Trash folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExclusionsView</name>
    <message>
        <source>Remove custom exclusion</source>
        <extracomment>The remove button of a custom rule&apos;s cell, named after its pattern.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Excluded files and folders:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Respect .gitignore files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add pattern(s), e.g. .log, .pdf, dist...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New exclusion patterns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exclusion rules</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExportBarView</name>
    <message>
        <source>Show in Finder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dismiss error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dismiss notice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save .TXT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save list to ~/Downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save .CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save CSV table to ~/Downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As .TXT...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As .CSV...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As Tree (.txt)...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As JSON...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As Markdown...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As HTML Page...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Downloads Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare with Saved Listing...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExtensionMode</name>
    <message>
        <source>With ext</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No ext</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Formats</name>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n folder(s)</source>
        <translation>
            <numerusform>%n folder</numerusform>
            <numerusform>%n folders</numerusform>
        </translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extension</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HtmlPage</name>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>var FOUND = function (c) { return c === 1 ? &quot;1 match&quot; : c + &quot; matches&quot;; };</source>
        <extracomment>A line of JavaScript: FOUND(c) returns how the page says that c rows match.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ItemTableModel</name>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ext</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+ Added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>− Removed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>~ Changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>↦ Moved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ItemTreeModel</name>
    <message>
        <source>Items</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n change(s)</source>
        <translation>
            <numerusform>%n change</numerusform>
            <numerusform>%n changes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ItemTypeFilter</name>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folders</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ListingFiles</name>
    <message>
        <source>CSV files (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Markdown files (*.md)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Web pages (*.html)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ListingPrinter</name>
    <message>
        <source>Print...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As PDF...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preparing pages...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Preview: pages 1–%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printing...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not print: the printer did not accept the pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not saved: pages are being printed; save again when they are done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing PDF...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Specified path is not a folder: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to save file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refused to follow another user&apos;s link in a shared folder: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not locate Downloads folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copied to clipboard (%1 items)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved to Downloads: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stale file handle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>quarvo-list: cannot read &apos;%1&apos;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n folder(s) could not be read</source>
        <translation>
            <numerusform>%n folder could not be read</numerusform>
            <numerusform>%n folders could not be read</numerusform>
        </translation>
    </message>
    <message>
        <source>Ignore file not read, it is not a regular file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignore file not read, it is larger than 8 MiB: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignore file not read: %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repository not obeyed, it belongs to another user (git&apos;s safe.directory setting can allow it): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n ignore file(s) or repositories were not obeyed</source>
        <translation>
            <numerusform>%n ignore file or repository was not obeyed</numerusform>
            <numerusform>%n ignore files or repositories were not obeyed</numerusform>
        </translation>
    </message>
    <message>
        <source>Scan stopped — the listing is incomplete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pattern &apos;%1&apos; contains &apos;/&apos; and matches nothing; patterns match names</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OptionsPanelView</name>
    <message>
        <source>Show:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Path:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extension:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Depth:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Visibility:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort by:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exclusions (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+ .gitignore files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Respecting .gitignore files</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PageContent</name>
    <message>
        <source>Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>(at most %n level(s))</source>
        <translation>
            <numerusform>(at most %n level)</numerusform>
            <numerusform>(at most %n levels)</numerusform>
        </translation>
    </message>
    <message>
        <source>Depth: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Path: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extension: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Visibility: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort by: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Excluded: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What .gitignore files ignore is left out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter: “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanned %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PathMode</name>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Path</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreviewAreaView</name>
    <message>
        <source>Filter results...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanning directory...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop scanning (Esc); what was found so far stays listed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drop a folder here or enter path above</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contents will appear here automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder could not be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No items matching selected filters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check visibility, item type, or exclusion settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Listing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Listing by folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Total: %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entries found: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only what was added, removed, changed or moved since the listing was saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End Comparison</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No differences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder holds what the saved listing holds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compared with %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A listing saved of %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreviewMode</name>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tree</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProceedQuestion</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScanDepth</name>
    <message>
        <source>1st level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recursive</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SortOrder</name>
    <message>
        <source>Folders first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alphabetical</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date modified</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VisibilityFilter</name>
    <message>
        <source>Visible only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All (incl. hidden)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hidden only</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
