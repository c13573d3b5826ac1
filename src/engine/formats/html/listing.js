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
