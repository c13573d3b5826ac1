#!/usr/bin/env python3
"""Completes folder names the way a person does: an interactive bash on a
pseudo-terminal, quarvo-list's completion sourced (with bash-completion
loaded and without), words typed and Tab pressed, and what readline puts on
the line held against the names, spaces and backslashes included.

    check_bash_completion.py COMPLETION_FILE
"""
import os
import pty
import select
import shutil
import sys
import tempfile
import time

completion = os.path.abspath(sys.argv[1])
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"

# Typed, then one Tab (the line is completed) or two (the choices are shown).
CASES = [
    ("My\\ F", "\t", "quarvo-list My\\ Folder/"),
    ("'My O", "\t", "quarvo-list 'My Other'/"),
    ("back", "\t", "quarvo-list back\\\\slash\\ dir/"),
    ("My\\ ", "\t\t", "My Folder/"),
    ("My\\ ", "\t\t", "My Other/"),
    ("--path-mode rel", "\t", "--path-mode relativePath "),
]


def read_until(fd, wanted, timeout=15.0):
    """What the terminal shows until `wanted` appears (or the time is up)."""
    seen = b""
    end = time.monotonic() + timeout
    while wanted.encode() not in seen and time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if ready:
            try:
                seen += os.read(fd, 4096)
            except OSError:
                break
    return seen.decode(errors="replace")


def run(folder, with_bash_completion, typed, keys, wanted):
    rc = os.path.join(folder, ".rc")
    with open(rc, "w") as f:
        if with_bash_completion:
            f.write(f"source {BASH_COMPLETION}\n")
        f.write(f"source '{completion}'\nPS1='READY$ '\nbind 'set bell-style none'\n")
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execvp("bash", ["bash", "--noprofile", "--rcfile", rc, "-i"])
    try:
        read_until(fd, "READY$ ")
        os.write(fd, ("quarvo-list " + typed + keys).encode())
        shown = read_until(fd, wanted)
    finally:
        os.write(fd, b"\x15exit\n")
        os.waitpid(pid, 0)
        os.close(fd)
    return wanted in shown, shown


def main():
    folder = tempfile.mkdtemp(prefix="quarvo-completion.")
    failures = 0
    try:
        for name in ("My Folder", "My Other", "plain", "back\\slash dir"):
            os.mkdir(os.path.join(folder, name))
        setups = [False] + ([True] if os.path.exists(BASH_COMPLETION) else [])
        if len(setups) == 1:
            print("bash-completion is not installed: checked without it only")
        for with_bc in setups:
            for typed, keys, wanted in CASES:
                ok, shown = run(folder, with_bc, typed, keys, wanted)
                if not ok:
                    failures += 1
                    print(f"FAIL ({'with' if with_bc else 'without'} bash-completion): "
                          f"{typed!r} + Tab gives {shown!r}, wanted {wanted!r}", file=sys.stderr)
    finally:
        shutil.rmtree(folder)
    if failures:
        sys.exit(1)
    print("bash completes folder names with spaces and backslashes whole")


main()
