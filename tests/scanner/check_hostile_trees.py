#!/usr/bin/env python3
# quarvo-list on the hostile trees that tests/fixtures/make-hostile-tree builds:
# every entry the file system holds is listed exactly once, with its exact
# bytes; nothing is followed through a link; what an ordinary user cannot
# read is named on standard error with exit status 1; dates are what stat
# says, however far from 1970.
#
#   check_hostile_trees.py QUARVO_LIST MAKE_HOSTILE_TREE
#
# Run by root (as CI is), quarvo-list runs as nobody, so that the permission
# tree means something; the expected listing is read as root, minus what lies
# inside the folder nobody may open.

import base64
import datetime
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile

QUARVO_LIST, MAKE_TREE = sys.argv[1], sys.argv[2]
AS_ROOT = os.geteuid() == 0
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def file_system_view(top):
    """Relative path (bytes) -> lstat, for everything below top, walked by
    descriptor so that chains longer than PATH_MAX are read too; the folders
    that could not be opened; and relative path -> target of every link."""
    found, unopenable, targets = {}, set(), {}
    stack = [(os.open(top, os.O_RDONLY | os.O_DIRECTORY), b"")]
    while stack:
        fd, rel = stack.pop()
        try:
            for name in map(os.fsencode, os.listdir(fd)):
                path = rel + b"/" + name if rel else name
                st = os.stat(name, dir_fd=fd, follow_symlinks=False)
                found[path] = st
                if stat.S_ISLNK(st.st_mode):
                    targets[path] = os.readlink(name, dir_fd=fd)
                if stat.S_ISDIR(st.st_mode):
                    try:
                        child = os.open(name, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW, dir_fd=fd)
                        stack.append((child, path))
                    except PermissionError:
                        unopenable.add(path)
        finally:
            os.close(fd)
    return found, unopenable, targets


def listing(tree):
    command = [QUARVO_LIST, "--depth", "recursive", "--visibility", "all",
               "--path-mode", "fullPath", "--format", "json", tree]
    if AS_ROOT:
        command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"] + command
    run = subprocess.run(command, capture_output=True, timeout=300)
    document = json.loads(run.stdout.decode("utf-8"))
    items = {}
    for item in document["items"]:
        raw = base64.b64decode(item["path_base64"]) if "path_base64" in item else item["path"].encode("utf-8")
        check(raw not in items, f"{tree}: {raw!r} listed twice")
        items[raw] = item
    return run.returncode, run.stderr.decode("utf-8", "replace"), items


def main():
    os.umask(0o022)
    work = tempfile.mkdtemp(prefix="quarvo-hostile-")
    try:
        os.chmod(work, 0o755)
        # A copy nobody may run: the build folder can lie where nobody cannot enter.
        program_dir = os.path.join(work, "bin")
        os.mkdir(program_dir)
        global QUARVO_LIST
        QUARVO_LIST = shutil.copy(QUARVO_LIST, program_dir)
        os.chmod(QUARVO_LIST, 0o755)
        trees = os.path.join(work, "trees")
        subprocess.run([MAKE_TREE, trees], check=True, timeout=300)

        for name in ("perms", "links", "deep", "names", "dates"):
            tree = os.path.join(trees, name)
            expected, _, targets = file_system_view(tree)
            if name == "perms":
                expected = {p: st for p, st in expected.items() if not p.startswith(b"closed/")}
            status, errors, items = listing(tree)
            check(set(items) == set(expected),
                  f"{name}: missing {sorted(set(expected) - set(items))[:5]}, "
                  f"extra {sorted(set(items) - set(expected))[:5]}")
            if name == "perms":
                check(status == 1, f"perms: exit status {status}, expected 1")
                check("closed" in errors and "Permission denied" in errors,
                      f"perms: the closed folder is not named on standard error: {errors!r}")
            else:
                check(status == 0, f"{name}: exit status {status}: {errors!r}")
            for path, target in targets.items():
                item = items.get(path, {})
                shown = base64.b64decode(item["target_base64"]) if "target_base64" in item \
                    else (item.get("target") or "").encode("utf-8")
                check(shown == target, f"{name}: {path[-40:]!r} points to {target!r}, listed as {shown!r}")
            if name == "links":
                for link in (b"dangling", b"loop-a", b"self", b"to-dir", b"to-parent"):
                    check(items.get(link, {}).get("type") == "symlink", f"links: {link!r} is not a link")
            if name == "dates":
                for path, st in expected.items():
                    shown = items.get(path, {}).get("modified")
                    check(shown is not None, f"dates: {path!r} has no date")
                    if shown is not None:
                        seconds = datetime.datetime.fromisoformat(shown).timestamp()
                        check(int(seconds) == st.st_mtime_ns // 1_000_000_000,
                              f"dates: {path!r} shown as {shown}, stat says {st.st_mtime_ns} ns")
            if name == "deep":
                check(len(items) > 3000, f"deep: only {len(items)} entries")
    finally:
        closed = os.path.join(work, "trees", "perms", "closed")
        if os.path.isdir(closed):
            os.chmod(closed, 0o755)
        # rm copes with chains deeper than any recursion limit.
        subprocess.run(["rm", "-rf", work])

    for failure in failures:
        print("FAIL:", failure)
    print("hostile trees:", "FAILED" if failures else "all entries listed once, exactly")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
