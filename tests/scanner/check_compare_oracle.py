#!/usr/bin/env python3
"""quarvo-list --compare held against find.

A fixture tree is listed as JSON, then changed in every way a comparison
must tell apart (a file added, removed, grown, touched, touched within its
second, moved to another folder, renamed in place, a folder removed with its
contents, a folder added, a link retargeted, a name that is not UTF-8, one
with a line feed). Two `find -printf` snapshots, before and after, compared
in a few lines below, say what the answer must be; quarvo-list's JSON,
CSV and text answers are held against it, folders taken in whole and not.

    check_compare_oracle.py QUARVO_LIST
"""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
from decimal import Decimal, ROUND_FLOOR

QUARVO_LIST = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def snapshot(root):
    """path -> (type, size, whole seconds, link target), from find."""
    out = subprocess.run(["find", root, "-mindepth", "1", "-printf", "%P\\t%y\\t%s\\t%T@\\t%l\\0"],
                         check=True, stdout=subprocess.PIPE).stdout
    entries = {}
    for record in out.split(b"\0")[:-1]:
        path, kind, size, stamp, target = record.rsplit(b"\t", 4)
        seconds = int(Decimal(stamp.decode()).to_integral_value(rounding=ROUND_FLOOR))
        entries[path] = (kind, int(size), seconds, target)
    return entries


def oracle(before, after, fold):
    """The differences as a set of (status, path, from, changes)."""
    found = {}
    for path in before.keys() & after.keys():
        (k0, s0, t0, l0), (k1, s1, t1, l1) = before[path], after[path]
        changes = set()
        if k0 != k1:
            changes.add("type")
        elif k1 != b"d":
            if s0 != s1:
                changes.add("size")
            if t0 != t1:
                changes.add("modified")
            if k1 == b"l" and l0 != l1:
                changes.add("target")
        if changes:
            found[path] = ("changed", None, frozenset(changes))
    removed = {p for p in before.keys() - after.keys()}
    added = {p for p in after.keys() - before.keys()}

    def key(entries, p):
        kind, size, seconds, _ = entries[p]
        return (os.path.basename(p), kind, size, seconds)

    moves = {}
    for side, entries in (("removed", before), ("added", after)):
        for p in (removed if side == "removed" else added):
            if entries[p][0] != b"d":
                moves.setdefault(key(entries, p), {"removed": [], "added": []})[side].append(p)
    for group in moves.values():
        if len(group["removed"]) == 1 and len(group["added"]) == 1:
            old, new = group["removed"][0], group["added"][0]
            removed.discard(old)
            added.discard(new)
            found[new] = ("moved", old, frozenset())

    def folded(paths, entries):
        # An entry whose folder is itself added (removed) is taken in by the
        # topmost such folder.
        kept = {}
        for p in paths:
            top, parent = p, os.path.dirname(p)
            while fold and parent in paths and entries[parent][0] == b"d":
                top, parent = parent, os.path.dirname(parent)
            kept.setdefault(top, []).append(p)
        return kept

    for status, paths, entries in (("added", added, after), ("removed", removed, before)):
        for top, members in folded(paths, entries).items():
            inside = [m for m in members if m != top]
            contents = None
            if fold and entries[top][0] == b"d":
                contents = (sum(entries[m][0] != b"d" for m in inside), sum(entries[m][0] == b"d" for m in inside),
                            sum(entries[m][1] for m in inside if entries[m][0] != b"d"))
            found[top] = (status, None, contents)
    return {(s, p, f, c) for p, (s, f, c) in found.items()}


def exact(entry, key):
    """A path from quarvo-list's JSON, as bytes."""
    if key + "_base64" in entry:
        return base64.b64decode(entry[key + "_base64"])
    return entry[key].encode()


def answer(diffs):
    got = set()
    for d in diffs["differences"]:
        path = exact(d, "path")
        if d["status"] == "changed":
            got.add(("changed", path, None, frozenset(d["changes"])))
        elif d["status"] == "moved":
            got.add(("moved", path, exact(d, "from"), frozenset()))
        else:
            c = d.get("contents")
            got.add((d["status"], path, None, (c["files"], c["folders"], c["bytes"]) if c else None))
    return got


def run(*args):
    return subprocess.run([QUARVO_LIST, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def write(path, data, stamp):
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, ns=(stamp, stamp))


def main():
    work = tempfile.mkdtemp(prefix="quarvo-compare-")
    try:
        root = os.path.join(work, "tree").encode()
        j = lambda *parts: os.path.join(root, *parts)
        t = 1_700_000_000 * 10**9
        for folder in (b"a", b"b", b"r", b"dead", b"dead/sub", b"keepdir"):
            os.makedirs(j(folder))
        write(j(b"keep.txt"), b"same", t)
        write(j(b"gone.txt"), b"bye", t)
        write(j(b"grow.log"), b"12", t)
        write(j(b"touch.txt"), b"t", t)
        write(j(b"subsecond.txt"), b"s", t + 100_000_000)
        write(j(b"a", b"moved.bin"), b"payload", t + 5 * 10**9)
        write(j(b"r", b"old-name.txt"), b"renamed", t)
        write(j(b"dead", b"x"), b"xx", t)
        write(j(b"dead", b"sub", b"y"), b"yyy", t)
        write(j(b"bad\xff.txt"), b"not utf-8", t)
        write(j(b"line\nfeed.txt"), b"lf", t)
        write(j(b"keepdir", b"inner.txt"), b"in", t)
        os.symlink(b"keep.txt", j(b"link"))
        os.utime(j(b"link"), ns=(t, t), follow_symlinks=False)

        base = os.path.join(work, "base.json")
        with open(base, "wb") as f:
            listed = run("--depth", "recursive", "--visibility", "all", "--format", "json", root)
            check(listed.returncode == 0, f"listing the fixture: status {listed.returncode}")
            f.write(listed.stdout)

        same = run("--compare", base)
        check(same.returncode == 0, f"an unchanged tree: status {same.returncode}, {same.stderr!r}")
        check(same.stdout == b"No differences\n", f"an unchanged tree says {same.stdout!r}")
        before = snapshot(root)

        os.remove(j(b"gone.txt"))
        write(j(b"grow.log"), b"12345", t + 60 * 10**9)
        os.utime(j(b"touch.txt"), ns=(t + 3600 * 10**9,) * 2)
        os.utime(j(b"subsecond.txt"), ns=(t + 900_000_000,) * 2)
        os.rename(j(b"a", b"moved.bin"), j(b"b", b"moved.bin"))
        os.rename(j(b"r", b"old-name.txt"), j(b"r", b"new-name.txt"))
        shutil.rmtree(j(b"dead"))
        os.makedirs(j(b"fresh", b"deeper"))
        write(j(b"fresh", b"one"), b"1", t)
        write(j(b"fresh", b"deeper", b"two"), b"22", t)
        write(j(b"added.txt"), b"new", t)
        write(j(b"line\nfeed.txt"), b"lf grown", t)
        write(j(b"bad\xff.txt"), b"not utf-8 either", t)
        os.remove(j(b"link"))
        os.symlink(b"grow.log", j(b"link"))
        os.utime(j(b"link"), ns=(t, t), follow_symlinks=False)
        after = snapshot(root)

        for fold, extra in ((True, ()), (False, ("--compare-all",))):
            result = run("--compare", base, "--format", "json", *extra)
            label = "whole folders" if fold else "--compare-all"
            check(result.returncode == 1, f"{label}: status {result.returncode}, {result.stderr!r}")
            diffs = json.loads(result.stdout)
            want, got = oracle(before, after, fold), answer(diffs)
            for missing in sorted(want - got, key=repr):
                failures.append(f"{label}: quarvo-list does not report {missing}")
            for extra_found in sorted(got - want, key=repr):
                failures.append(f"{label}: quarvo-list reports {extra_found}, find does not")
            totals = diffs["totals"]
            check(sum(totals.values()) == len(diffs["differences"]) == diffs["count"],
                  f"{label}: totals {totals} against {len(diffs['differences'])} differences")

            # The text: one line per difference, however odd the name, then the summary.
            text = run("--compare", base, *extra).stdout.decode("utf-8")
            lines = text.split("\n")
            check(len(lines) == len(diffs["differences"]) + 3 and lines[-3] == "" and lines[-1] == "",
                  f"{label}: the text is not one line per difference:\n{text}")
            check(lines[-2] == f"{totals['added']} added, {totals['removed']} removed, "
                               f"{totals['changed']} changed, {totals['moved']} moved",
                  f"{label}: summary {lines[-2]!r}")
            # The CSV: a header and one row per difference.
            csv = run("--compare", base, "--format", "csv", *extra).stdout
            rows = csv.count(b"\r\n")
            check(csv.startswith(b"\xef\xbb\xbf\"Status\"") and rows == len(diffs["differences"]),
                  f"{label}: CSV rows {rows} for {len(diffs['differences'])} differences")

        # A baseline that is no listing, or is cut off, is trouble, not a difference.
        for name, data in (("empty.json", b""), ("other.json", b"[1, 2, 3]\n"),
                           ("cut.json", open(base, "rb").read()[: os.path.getsize(base) // 2])):
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(data)
            bad = run("--compare", path, root)
            check(bad.returncode == 2 and bad.stdout == b"" and bad.stderr,
                  f"{name}: status {bad.returncode}, output {bad.stdout[:80]!r}, message {bad.stderr!r}")
    finally:
        shutil.rmtree(work, ignore_errors=True)

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("compare oracle: all cases agree with find")


main()
