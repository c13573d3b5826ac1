/*
 * Writes a listing as one self-contained page. writeHtml() builds the tree and appends head,
 * style, headings, two JSON blocks and the script to a single buffer, which goes to the sink in
 * pieces as it fills. The script parses both blocks as soon as it runs, so they have to stand
 * before it in the page. The writer's loop and the script share the layout of an entry by position
 * alone: a value added, dropped or moved in one has to change in the other, and so does the
 * script's W.
 */
#include "Formats.h"

#include "Formatting.h"
#include "ListingTree.h"
#include "Text.h"
#include "Translations.h"

#include <charconv>

using namespace Qt::StringLiterals;

// The HTML snapshot: one file that opens from disk with no network. The
// listing travels as one flat JSON array, six values per entry in tree
// order (parent index, name, kind, size, modification second, file count),
// which the page's script turns into the rows on screen only as they scroll
// into view: a million entries stay one text node and one array, never a
// million elements.

namespace formats {

// The result brings its own quotes: callers append it where a JSON value is due and add none. The
// signature is repeated here by hand and has to follow the definition.
QByteArray jsonStringForScript(QByteArrayView utf8); // Formats.cpp

namespace {

// Makes text fit for element content and for quoted attribute values, as the search box's
// placeholder needs.
QByteArray htmlEscaped(const QString &text)
{
    // The apostrophe is replaced last: done first, the "&" of its "&#39;" would be escaped again
    // and the page would show the entity's letters.
    return text.toHtmlEscaped().replace(u'\'', u"&#39;"_s).toUtf8();
}

// The row height of 22px is also the script's H, which turns scroll positions into row numbers, so
// the two change together. Rows are placed absolutely inside #rows, whose height the script sets
// for the whole list, so the scroll bar fits rows that have no element. The classes d, h and p are
// given to folders, hidden entries and the path shown beside a search match.
const char kStyle[] = R"css(
:root{color-scheme:light dark;--line:#8884;--dim:#888;--hi:#4a90e233}
*{box-sizing:border-box}
body{margin:0;font:14px/1.4 system-ui,sans-serif;display:flex;flex-direction:column;height:100vh}
header{padding:10px 14px;border-bottom:1px solid var(--line)}
h1{font-size:18px;margin:0 0 2px}
#where{color:var(--dim);word-break:break-all}
#bar{display:flex;gap:12px;align-items:center;margin-top:8px}
#q{flex:0 1 360px;font:inherit;padding:4px 8px}
#status{color:var(--dim)}
.grid{display:grid;grid-template-columns:minmax(0,1fr) 17em 12em;gap:0 12px;padding:0 14px}
#cols{border-bottom:1px solid var(--line);font-weight:600;user-select:none}
#cols span{cursor:pointer;padding:4px 0}
#cols span+span{text-align:right}
#cols span[data-dir]::after{content:attr(data-dir);margin-left:4px}
#view{flex:1;overflow-y:auto;position:relative}
#rows{position:relative}
.row{position:absolute;left:0;right:0;height:22px;line-height:22px;white-space:nowrap}
.row:hover{background:var(--hi)}
.row span{overflow:hidden;text-overflow:ellipsis}
.n{display:flex;min-width:0}
.n i{font-style:normal;width:1.2em;flex:none;color:var(--dim);cursor:pointer}
.n b{font-weight:normal;overflow:hidden;text-overflow:ellipsis}
.d b{font-weight:600}
.h b{color:var(--dim)}
.p{color:var(--dim);margin-left:8px;overflow:hidden;text-overflow:ellipsis}
.s,.m{text-align:right;font-variant-numeric:tabular-nums}
)css";

// One forward pass links each entry into its parent's child list and reads the parent's depth, so
// a parent has to come before its children in the data. Index n, ROOT, stands for the scanned
// folder itself. The list vis holds the entry numbers to show, in order: the open folders'
// contents, or the flat matches of a search. draw() fills a small pool of row elements from the
// part of vis in view. A click on a folder splices its rows into or out of vis, while a search or
// a new sort order rebuilds it.
const char kScript[] = R"js(
(function () {
"use strict";
var T = JSON.parse(document.getElementById("texts").textContent);
T.found = window.FOUND;
var D = JSON.parse(document.getElementById("data").textContent);
var W = 6, n = D.length / W, ROOT = n, H = 22;
var par = new Int32Array(n), first = new Int32Array(n + 1).fill(-1), next = new Int32Array(n).fill(-1);
var lastKid = new Int32Array(n + 1).fill(-1), depth = new Uint16Array(n + 1), open = new Uint8Array(n + 1);
for (var i = 0; i < n; i++) {
  var p = D[i * W]; if (p < 0) p = ROOT;
  par[i] = p; depth[i] = p === ROOT ? 0 : depth[p] + 1;
  if (lastKid[p] < 0) first[p] = i; else next[lastKid[p]] = i;
  lastKid[p] = i;
}
lastKid = null;
function name(i) { return D[i * W + 1]; }
function isDir(i) { return (D[i * W + 2] & 7) === 1; }
function size(i) { return D[i * W + 3]; }
function mtime(i) { var t = D[i * W + 4]; return t === null ? -Infinity : t; }

function bytes(b) {
  if (b < 1000) return b + " " + (b === 1 ? T.byte : T.bytes);
  var div = 1000;
  for (var k = 0; k < 6; k++, div *= 1000) {
    var digits = k === 0 ? 0 : (k === 1 ? 1 : 2), p10 = Math.pow(10, digits), step = div / p10;
    var scaled = Math.floor(b / step);
    if ((b - scaled * step) * 2 >= step) scaled++;
    if (scaled >= 1000 * p10 && k < 5) continue;
    var whole = Math.floor(scaled / p10), frac = scaled % p10, fd = digits;
    while (fd > 0 && frac % 10 === 0) { frac /= 10; fd--; }
    var s = String(whole);
    if (fd > 0) s += T.point + String(frac).padStart(fd, "0");
    return s + " " + T.units[k];
  }
}
function files(c) { return T.files(c); }
T.files = function (c) {
  var f = T.fileForms, word;
  if (f.length === 2) word = c === 1 ? f[0] : f[1];
  else { var t = c % 100, o = c % 10; word = t >= 11 && t <= 14 ? f[2] : o === 1 ? f[0] : o >= 2 && o <= 4 ? f[1] : f[2]; }
  return c + " " + word;
};
function two(x) { return x < 10 ? "0" + x : "" + x; }
function date(i) {
  var t = D[i * W + 4];
  if (t === null) return T.missing;
  var d = new Date(t * 1000);
  return d.getFullYear() + "-" + two(d.getMonth() + 1) + "-" + two(d.getDate()) + " " + two(d.getHours()) + ":" + two(d.getMinutes());
}
function sizeText(i) { return isDir(i) ? "[" + files(D[i * W + 5]) + ", " + bytes(size(i)) + "]" : bytes(size(i)); }
function pathOf(i) {
  var parts = [];
  for (var p = par[i]; p !== ROOT; p = par[p]) parts.push(name(p));
  return parts.reverse().join("/");
}

// Order: the listing's own (tree order), or a column, up or down. Each
// column is ranked once, the first time it is chosen.
var sortKey = null, sortDir = 1, ranks = {};
function rankOf(key) {
  if (ranks[key]) return ranks[key];
  var idx = new Int32Array(n);
  for (var i = 0; i < n; i++) idx[i] = i;
  var cmp;
  if (key === "name") {
    var low = lower();
    cmp = function (a, b) { return low[a] < low[b] ? -1 : low[a] > low[b] ? 1 : a - b; };
  } else if (key === "size") {
    cmp = function (a, b) { return size(a) - size(b) || a - b; };
  } else {
    cmp = function (a, b) { var x = mtime(a), y = mtime(b); return x < y ? -1 : x > y ? 1 : a - b; };
  }
  idx.sort(cmp);
  var r = new Int32Array(n);
  for (var j = 0; j < n; j++) r[idx[j]] = j;
  return ranks[key] = r;
}
function order(list) {
  if (!sortKey) return list.sort(function (a, b) { return a - b; });
  var r = rankOf(sortKey), dir = sortDir;
  return list.sort(function (a, b) { return (r[a] - r[b]) * dir; });
}
function kids(f) {
  var list = [];
  for (var c = first[f]; c >= 0; c = next[c]) list.push(c);
  return order(list);
}
function expand(f, out) {
  var k = kids(f);
  for (var j = 0; j < k.length; j++) {
    out.push(k[j]);
    if (open[k[j]]) expand(k[j], out);
  }
  return out;
}

var lowNames = null;
function lower() {
  if (!lowNames) {
    lowNames = new Array(n);
    for (var i = 0; i < n; i++) lowNames[i] = name(i).toLowerCase();
  }
  return lowNames;
}

var vis = [], query = "", matches = null, lastQuery = "";
open[ROOT] = 1;
var view = document.getElementById("view"), rows = document.getElementById("rows");
var status = document.getElementById("status"), box = document.getElementById("q");

function rebuild() {
  if (query) {
    var low = lower(), src = matches && lastQuery && query.indexOf(lastQuery) >= 0 ? matches : null, out = [];
    if (src) { for (var j = 0; j < src.length; j++) if (low[src[j]].indexOf(query) >= 0) out.push(src[j]); }
    else { for (var i = 0; i < n; i++) if (low[i].indexOf(query) >= 0) out.push(i); }
    matches = out; lastQuery = query;
    vis = order(out.slice());
    status.textContent = T.found(vis.length);
  } else {
    matches = null; lastQuery = "";
    vis = expand(ROOT, []);
    status.textContent = "";
  }
  rows.style.height = vis.length * H + "px";
  draw(true);
}

var pool = [];
function rowEl(k) {
  if (pool[k]) return pool[k];
  var r = document.createElement("div");
  r.className = "row grid";
  r.innerHTML = '<span class="n"><i></i><b></b><span class="p"></span></span><span class="s"></span><span class="m"></span>';
  rows.appendChild(r);
  return pool[k] = r;
}
function draw(force) {
  var top = Math.max(0, Math.floor(view.scrollTop / H) - 5);
  var count = Math.ceil(view.clientHeight / H) + 10;
  for (var k = 0; k < count; k++) {
    var r = rowEl(k), at = top + k;
    if (at >= vis.length) { r.style.display = "none"; continue; }
    var i = vis[at], d = isDir(i);
    if (!force && r.dataset.i === String(i) && r.dataset.at === String(at)) continue;
    r.dataset.i = i; r.dataset.at = at;
    r.style.display = ""; r.style.top = at * H + "px";
    r.className = "row grid" + (d ? " d" : "") + (D[i * W + 2] & 8 ? " h" : "");
    var cells = r.children, nm = cells[0];
    nm.style.paddingLeft = query ? "0" : depth[i] * 1.2 + "em";
    nm.children[0].textContent = d && first[i] >= 0 && !query ? (open[i] ? "\u25BE" : "\u25B8") : "";
    nm.children[1].textContent = name(i);
    nm.children[2].textContent = query ? pathOf(i) : "";
    nm.title = pathOf(i) ? pathOf(i) + "/" + name(i) : name(i);
    cells[1].textContent = sizeText(i);
    cells[2].textContent = date(i);
  }
}
view.addEventListener("scroll", function () { draw(false); });
window.addEventListener("resize", function () { draw(true); });
rows.addEventListener("click", function (e) {
  var r = e.target.closest(".row");
  if (!r || query) return;
  var at = +r.dataset.at, i = vis[at];
  if (!isDir(i) || first[i] < 0) return;
  if (open[i]) {
    var end = at + 1;
    while (end < vis.length && depth[vis[end]] > depth[i]) end++;
    vis.splice(at + 1, end - at - 1);
    open[i] = 0;
  } else {
    open[i] = 1;
    var sub = expand(i, []);
    for (var s = 0; s < sub.length; s += 65536)
      Array.prototype.splice.apply(vis, [at + 1 + s, 0].concat(sub.slice(s, s + 65536)));
  }
  rows.style.height = vis.length * H + "px";
  draw(true);
});
var pending = 0;
box.addEventListener("input", function () {
  if (pending) return;
  pending = requestAnimationFrame(function () {
    pending = 0;
    var q = box.value.trim().toLowerCase();
    if (q === query) return;
    query = q; view.scrollTop = 0; rebuild();
  });
});
document.getElementById("cols").addEventListener("click", function (e) {
  var key = e.target.dataset && e.target.dataset.k;
  if (!key) return;
  if (sortKey === key && sortDir === 1) sortDir = -1;
  else if (sortKey === key) { sortKey = null; sortDir = 1; }
  else { sortKey = key; sortDir = 1; }
  var spans = this.querySelectorAll("span");
  for (var j = 0; j < spans.length; j++) {
    if (spans[j].dataset.k === sortKey) spans[j].setAttribute("data-dir", sortDir > 0 ? "\u25B2" : "\u25BC");
    else spans[j].removeAttribute("data-dir");
  }
  rebuild();
});
rebuild();
document.body.setAttribute("data-ready", "1");
})();
)js";

// Builds the object the script reads as T. Each word is cut out of a text formatted for a known
// value, which relies on the number coming first and one space following it.
QByteArray textsObject(const Options &options)
{
    // The size texts are the table's: the page copies the locale's decimal
    // point and unit words from them rather than knowing them itself.
    const QString oneAndHalf = formatting::byteCount(1500000); // "1.5 MB"
    // Everything between the "1" and the "5" is the decimal point: in "1.5 MB" the "5" is at index
    // 2, so one character is taken from index 1.
    const QString point = oneAndHalf.mid(1, oneAndHalf.indexOf(u'5') - 1);
    QByteArray out = "{\"point\": " + jsonStringForScript(point.toUtf8());
    // The script's bytes() picks from this list by its own step number: 0 for thousands up to 5
    // for 10^18. For 1500000 it passes over step 0, where 1500 is too large, and shows 1.5 with
    // the word at index 1.
    out += ", \"units\": [";
    qint64 unit = 1;
    for (int k = 0; k < 6; ++k) {
        // Multiplied before use: one step past the exabyte overflows.
        unit *= 1000;
        const QString one = formatting::byteCount(unit); // "1 KB"
        // In "1 KB" the space is at index 1, so the text from index 2, "KB", is kept.
        out += (k ? ", " : "") + jsonStringForScript(one.sliced(one.indexOf(u' ') + 1).toUtf8());
    }
    // One and two give the singular and the plural; the script uses the plural for zero as well.
    // Both numbers have a single digit, so dropping two characters removes the number and the
    // space.
    const QString byte = formatting::byteCount(1), bytes = formatting::byteCount(2);
    out += "], \"byte\": " + jsonStringForScript(byte.sliced(2).toUtf8());
    out += ", \"bytes\": " + jsonStringForScript(bytes.sliced(2).toUtf8());
    // Shown by the script's date() for an entry whose time is null.
    out += ", \"missing\": " + jsonStringForScript(formatting::missingMark().toUtf8());
    // The word after a count of files in each of the language's plural
    // forms, as the tree and Markdown say it: the page picks one by the
    // forms' number, two (English rule) or three (Russian rule).
    out += ", \"fileForms\": [";
    // Kept in the order of first appearance, because the script picks by position: the form for 1,
    // then for 2, then for 5. English gives "file", "files" and "files" again, so two remain;
    // Russian gives three different words.
    QStringList forms;
    for (const qint64 n : {1, 2, 5}) {
        const QString counted = formats::countedFiles(n, options.lang);
        const QString word = counted.sliced(counted.indexOf(u' ') + 1);
        if (!forms.contains(word))
            forms.append(word);
    }
    for (qsizetype i = 0; i < forms.size(); ++i)
        out += (i ? ", " : "") + jsonStringForScript(forms[i].toUtf8());
    out += "]";
    out += '}';
    return out;
}

} // namespace

// Returns false once the sink has refused a piece; what went out before that stays out, so the
// caller is left with a partial page.
bool writeHtml(const Listing &listing, const Options &options, const FileScanner::ByteSink &sink)
{
    const i18n::Texts words = i18n::in(options.lang);
    // The position of a node in tree.nodes is its entry number in the page, and tree.parent refers
    // to the same positions.
    const ListingTree tree = ListingTree::build(listing.listed, listing.scanned, options.sortOrder);
    // On a terminal the page is read as text, where the folder's path could
    // carry escape sequences that HTML's own escapes leave alone.
    const QString folderText = text::fromUtf8(options.nameFilter ? options.nameFilter(listing.folder) : listing.folder);
    // Takes the last component that isn't empty, so a trailing slash does no harm: "/srv/data/"
    // gives "data".
    QString title = folderText.section(u'/', -1, -1, QString::SectionSkipEmpty);
    // A path of slashes alone, such as "/", has no such component and is shown whole.
    if (title.isEmpty())
        title = folderText;

    QByteArray out;
    out.reserve(qsizetype(1) << 20);
    bool failed = false;
    // Without `always`, a piece goes out only once a megabyte (1048576 bytes) has gathered, which
    // spares the sink a call per entry. A failure sticks: after it the sink is not called again,
    // even by the last flush. An empty buffer is never sent.
    auto flush = [&](bool always) {
        if ((always || out.size() >= (qsizetype(1) << 20)) && !failed && !out.isEmpty()) {
            failed = !sink(out);
            out.clear();
        }
    };

    out += "<!DOCTYPE html>\n<html lang=\"";
    // The language's enum value serves as the key here, so the codes have to keep the order of the
    // enum.
    out += i18n::languageCodes().value(int(options.lang)).toUtf8();
    // The policy forbids the page to load anything and permits only the style and script written
    // into it. Without 'unsafe-inline' the browser would drop those too; an image, font or outside
    // script added later would be blocked.
    out += "\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
           "script-src 'unsafe-inline'\">\n<title>";
    out += htmlEscaped(title);
    out += "</title>\n<style>";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<header>\n<h1>";
    out += htmlEscaped(title);
    out += "</h1>\n<div id=\"where\">";
    out += htmlEscaped(folderText);
    out += "</div>\n<div id=\"bar\"><input id=\"q\" type=\"search\" autofocus placeholder=\"";
    out += htmlEscaped(words.translate("HtmlPage", "Search"));
    out += "\"><span id=\"summary\">";
    // These totals describe the whole listing and stay as they are during a search; the number of
    // matches goes to the separate status element.
    out += htmlEscaped(countsText(tree.folders, tree.files, options.lang) + u", "_s
                       + formatting::byteCount(listing.totals.grand().bytes));
    out += "</span><span id=\"status\"></span></div>\n</header>\n<div id=\"cols\" class=\"grid\">";
    const QStringList columns{words.translate("HtmlPage", "Name"), words.translate("HtmlPage", "Size"),
                              words.translate("HtmlPage", "Modified")};
    // The script sorts by these keys, read from data-k. They stand in the order of the headings
    // above, and a key rankOf() doesn't name would be ranked by time.
    const char *keys[] = {"name", "size", "mtime"};
    for (int c = 0; c < 3; ++c) {
        out += "<span data-k=\"";
        out += keys[c];
        out += "\">";
        out += htmlEscaped(columns[c]);
        out += "</span>";
    }
    // The script looks up #view and #rows when it runs, so they come first. The JSON type keeps
    // the browser from running the two blocks as code; they are only read as text.
    out += "</div>\n<div id=\"view\"><div id=\"rows\"></div></div>\n"
           "<script id=\"texts\" type=\"application/json\">";
    out += textsObject(options);
    out += "</script>\n<script id=\"data\" type=\"application/json\">[";

    // The longest value, -9223372036854775808, takes 20 characters. to_chars() writes no
    // terminating zero, so the length comes from the end pointer it returns.
    char number[24];
    auto appendNumber = [&](qint64 value) {
        const auto end = std::to_chars(number, number + sizeof number, value).ptr;
        out.append(number, end - number);
    };
    // Stops at the first entry after a failed flush, as nothing more would be sent.
    for (std::size_t i = 0; i < tree.nodes.size() && !failed; ++i) {
        const ScannedItem &item = *tree.nodes[i];
        if (i > 0)
            out += ',';
        // A negative parent marks an entry directly in the scanned folder; the script files it
        // under ROOT.
        appendNumber(tree.parent[i]);
        out += ',';
        out += jsonStringForScript(item.nameBytes());
        out += ',';
        // The numbers are part of the page's format: the script takes 1 for a folder and treats
        // the rest as plain entries.
        int kind = 0;
        switch (item.kind()) {
        case ScannedItem::Kind::file: kind = 0; break;
        case ScannedItem::Kind::folder: kind = 1; break;
        case ScannedItem::Kind::symlink: kind = 2; break;
        case ScannedItem::Kind::other: kind = 3; break;
        }
        // The low three bits hold the kind and the next one the hidden flag. A hidden folder is 1
        // | 8 = 9, from which the script gets 9 & 7 = 1 and 9 & 8 = 8.
        appendNumber(kind | (item.isHidden() ? 8 : 0));
        out += ',';
        // A folder's size and file count come from the totals, not from its own record; one
        // without totals counts as zero in both.
        const FolderTotals *totals = item.isDirectory() ? listing.totals.of(item) : nullptr;
        appendNumber(item.isDirectory() ? (totals ? totals->bytes : 0) : item.size());
        out += ',';
        // A missing time is null rather than 0, since 0 is a real date in 1970. The script sorts
        // null before every date when going up.
        if (item.hasModificationDate())
            appendNumber(item.modificationTime().seconds);
        else
            out += "null";
        out += ',';
        // Written for files as well, where it is 0: the script divides the array's length by six,
        // so every entry needs all its values.
        appendNumber(totals ? totals->files : 0);
        // Checked only after a whole entry, so a piece may run somewhat past a megabyte.
        flush(false);
    }
    // FOUND has to be defined before the main script, which copies it from window at its start.
    // The translation goes into the page as code, without escaping, so each language's text must
    // be a complete, valid statement.
    out += "]</script>\n<script>\n";
    // The count of matches is said in the page's language, by a script
    // function each language words as it needs.
    //: A line of JavaScript: FOUND(c) returns how the page says that c rows match.
    out += words.translate("HtmlPage", "var FOUND = function (c) { return c === 1 ? \"1 match\" : c + \" matches\"; };")
               .toUtf8();
    out += '\n';
    out += kScript;
    out += "</script>\n</body>\n</html>\n";
    // Sends what is left below the size limit; a short page goes out here in one piece.
    flush(true);
    return !failed;
}

} // namespace formats
