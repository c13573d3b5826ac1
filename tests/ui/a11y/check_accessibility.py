#!/usr/bin/env python3
"""The window as a screen reader sees it, over the accessibility bus (AT-SPI).

check_accessibility.py QUARVO QUARVO_LIST

Starts a virtual X server, the accessibility bus and the window (in English,
then in Russian) with a small folder listed, and goes through it as a screen
reader's user would: in the text, table and tree previews, every control that
can take the keys must have a name in the window's language and a role a
screen reader can say; the table and the tree expose their rows; a path that
is no folder, typed and applied through the bus, brings an alert that says so;
the File menu offers Print..., the "..." menu Save As PDF... and Compare with
Saved Listing..., which, chosen and answered in its file dialog with a listing
saved by QUARVO_LIST before the folder changed, brings the comparison, whose
previews are gone through the same way (Changes only and End Comparison
among their controls).
Run it inside a session bus of its own:
`dbus-run-session -- /usr/bin/python3 check_accessibility.py build/src/app/quarvo build/src/cli/quarvo-list`.
Exits 0 when all holds, 1 with each fault on standard error.
"""

import os
import select
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

# Roles that say nothing about what a control does.
SPEECHLESS = {pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_FILLER, pyatspi.ROLE_INVALID}


def start_display(timeout=60.0):
    """A virtual X server on a display of its own. Xvfb picks the number and
    holds its lock before saying it: two suites starting at once (or another
    session's server) cannot end up on one display, where one would read the
    other's accessibility bus from the root window and lose its display when
    the other ends."""
    reader, writer = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(writer,))
    os.close(writer)
    said = b""
    end = time.time() + timeout
    with os.fdopen(reader, "rb") as pipe:
        while not said.endswith(b"\n") and time.time() < end:
            ready, _, _ = select.select([pipe], [], [], max(0.0, end - time.time()))
            if not ready:
                break
            chunk = os.read(pipe.fileno(), 16)
            if not chunk:
                break  # Xvfb ended
            said += chunk
    if not said.strip().isdigit():
        server.kill()
        raise SystemExit("check_accessibility: Xvfb did not start")
    return server, ":" + said.strip().decode()


def bus_address(timeout=30.0):
    """The accessibility bus's address once it answers (a window started before would not find it)."""
    end = time.time() + timeout
    while time.time() < end:
        asked = subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        said = asked.stdout.decode(errors="replace")
        if asked.returncode == 0 and "unix:" in said:
            return said[said.index('"') + 1:said.rindex('"')]
        time.sleep(0.2)
    return None


def bus_owned():
    """Whether the accessibility bus's launcher holds its name; asking does not start one."""
    asked = subprocess.run(["dbus-send", "--session", "--dest=org.freedesktop.DBus", "--print-reply",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return asked.returncode == 0 and b"boolean true" in asked.stdout


def wait_until(condition, timeout=30.0):
    """Waits on a condition, not a clock: a sanitizer build on a loaded machine is slow.
    A control that goes while the condition reads it (a dialog closing) only
    means the answer is not there yet."""
    end = time.time() + timeout
    while True:
        pump()
        try:
            if condition():
                return True
        except GLib.GError:
            pass
        if time.time() >= end:
            return False
        time.sleep(0.1)


# Generous: a sanitizer build on a loaded machine starts slowly.
def find_application(name, timeout=90.0):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def pump():
    """Lets the changes the window told of (names, showing) reach the cache they are read from."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def settle(app, needed, timeout=60.0):
    """Waits until a control named `needed` is on show: the window is built and the folder listed."""
    end = time.time() + timeout
    while time.time() < end:
        for node in walk(app):
            if node.name == needed and node.getState().contains(pyatspi.STATE_SHOWING):
                return True
        time.sleep(0.2)
    return False


def act(node, wanted):
    """Does the node's action of that name, as a screen reader's user would."""
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == wanted:
            action.doAction(i)
            return True
    print(f"check_accessibility: '{node.name}' has no action '{wanted}', only "
          f"{[action.getName(i) for i in range(action.nActions)]}", file=sys.stderr)
    return False


def press(app, name):
    for node in walk(app):
        if node.name == name and node.getRole() == pyatspi.ROLE_PAGE_TAB:
            return act(node, "press")
    return False


def label_of(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets() > 0:
            return relation.getTarget(0).name
    return ""


def controls(app, where, faults):
    """The names of the focusable controls on show; a fault for each one a screen reader cannot name."""
    names = set()
    for node in walk(app):
        state = node.getState()
        if not (state.contains(pyatspi.STATE_FOCUSABLE) and state.contains(pyatspi.STATE_SHOWING)):
            continue
        if node.getRole() == pyatspi.ROLE_LIST_ITEM:
            continue  # the entries of a closed pop-up
        role = node.getRoleName()
        name = node.name.strip()
        # A pop-up's name is its value; what it sets is told by its label.
        if node.getRole() == pyatspi.ROLE_COMBO_BOX:
            name = label_of(node).rstrip(":")
        if not name:
            faults.append(f"{where}: a focusable {role} has no name")
        if node.getRole() in SPEECHLESS:
            faults.append(f"{where}: '{name}' has a role a screen reader cannot say ({role})")
        names.add(name)
        print(f"  {where}: {role:16} {name}", file=sys.stderr)
    return names


def named(app, role, name):
    """The control of that role and name on show, if there is one."""
    for node in walk(app):
        if node.getRole() == role and node.name == name and node.getState().contains(pyatspi.STATE_SHOWING):
            return node
    return None


def enabled(node):
    return node is not None and node.getState().contains(pyatspi.STATE_ENABLED)


def type_into(node, text):
    editable = node.queryEditableText()
    editable.deleteText(0, editable.characterCount)
    editable.insertText(0, text, len(text.encode()))


def menu_items(app, menu_name):
    """The names and enabled states of the items of a menu of the menu bar (read without opening it)."""
    for node in walk(app):
        if node.getRole() == pyatspi.ROLE_MENU_ITEM and node.name == menu_name:
            for popup in (node.getChildAtIndex(i) for i in range(node.childCount)):
                return {item.name: enabled(item) for item in (popup.getChildAtIndex(j) for j in range(popup.childCount))
                        if item is not None and item.getRole() == pyatspi.ROLE_MENU_ITEM}
    return {}


def modes(app, language, expected, faults, where):
    """Each preview in turn: the names of the focusable controls on show; the table and the tree expose their rows."""
    names = set()
    for mode, role in ((expected["text"], None), (expected["table"], pyatspi.ROLE_TABLE),
                       (expected["tree"], pyatspi.ROLE_TREE)):
        if not press(app, mode):
            faults.append(f"{language}: no '{mode}' segment to press")
            continue
        wanted = expected["rows"] if role == pyatspi.ROLE_TABLE else 1
        # Until the preview shows that mode: its view on show, with its rows.
        shown = lambda: [n for n in walk(app) if n.getRole() == (role or pyatspi.ROLE_TEXT)
                         and n.name in expected["listings"] and n.getState().contains(pyatspi.STATE_SHOWING)
                         and (role is None or n.queryTable().nRows >= wanted)]
        if not wait_until(shown):
            faults.append(f"{language}{where}: the {mode} view is not on the bus with {wanted} rows or more")
        names |= controls(app, f"{language}{where}, {mode}", faults)
    return names


def check(quarvo, folder, saved, display, language, expected):
    faults = []
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1", LC_ALL="C.UTF-8")
    # A sanitizer build: libxkbcommon-x11 (the X keyboard, read as the window
    # starts) hands strndup() names that are not NUL-terminated within the
    # length it gives, which strndup allows; strict string checks read on
    # past that length and call it an overflow in a library not ours.
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":strict_string_checks=0"
    with tempfile.TemporaryDirectory() as home:
        env["HOME"] = home
        log = open(os.path.join(home, "window.log"), "w+")
        window = subprocess.Popen([quarvo, "--language", language, folder], env=env,
                                  stdout=log, stderr=log)
        try:
            app = find_application("Quarvo")
            if app is None:
                log.seek(0)
                said = log.read()[:3000]
                state = "running" if window.poll() is None else f"ended with {window.returncode}"
                return [f"{language}: the window never appeared on the accessibility bus ({state}): {said}"]
            if not settle(app, expected["copy"]):
                return [f"{language}: the window did not show its listing"]

            # The File menu: Print... named and usable, as a screen reader reads the menu.
            items = menu_items(app, "File")
            for item in ("Open Folder...", expected["print"]):
                if not items.get(item):
                    faults.append(f"{language}: the File menu has no usable '{item}' ({items})")

            # A path that is no folder, typed and applied, for a notice.
            path = named(app, pyatspi.ROLE_TEXT, expected["path"])
            if path is None:
                return faults + [f"{language}: no text field named '{expected['path']}'"]
            type_into(path, "not-a-folder")
            go = lambda: named(app, pyatspi.ROLE_PUSH_BUTTON, expected["go"])
            if not wait_until(lambda: enabled(go())):
                faults.append(f"{language}: '{expected['go']}' is not enabled by a typed path")
            # The notice must be said as it appears: heard as an alert that shows.
            heard = []

            def hear(event):
                try:
                    if event.source.getRole() == pyatspi.ROLE_ALERT and event.detail1:
                        heard.append(event.source.name)
                except Exception:
                    pass
            pyatspi.Registry.registerEventListener(hear, "object:state-changed:showing")
            if go() is not None:
                act(go(), "press")
            wait_until(lambda: any(name.startswith(expected["alert"]) for name in heard))
            pyatspi.Registry.deregisterEventListener(hear, "object:state-changed:showing")
            if not any(name.startswith(expected["alert"]) for name in heard):
                faults.append(f"{language}: the notice was not heard as it appeared ({heard})")
            names = modes(app, language, expected, faults, "")
            for name in expected["names"]:
                if name not in names:
                    faults.append(f"{language}: no focusable control named '{name}'")
            # A notice is an alert, named by what it says.
            alerts = [n for n in walk(app) if n.getRole() == pyatspi.ROLE_ALERT]
            if not any(a.name.startswith(expected["alert"]) for a in alerts):
                faults.append(f"{language}: no alert says '{expected['alert']}...' "
                              f"(alerts: {[a.name for a in alerts]})")

            # The "..." menu: Save As PDF... and Compare with Saved Listing...,
            # the second chosen there; its file dialog, filled in and
            # accepted, brings the comparison.
            more = named(app, pyatspi.ROLE_PUSH_BUTTON, expected["more"])
            if more is None or not act(more, "press"):
                return faults + [f"{language}: no '{expected['more']}' button to press"]
            entries = {}

            def menu_on_show():
                entries.clear()
                entries.update({n.name: enabled(n) for n in walk(app) if n.getRole() == pyatspi.ROLE_MENU_ITEM
                                and n.getState().contains(pyatspi.STATE_SHOWING)})
                return expected["compare"] in entries
            wait_until(menu_on_show)
            for entry in (expected["pdf"], expected["compare"]):
                if not entries.get(entry):
                    faults.append(f"{language}: the '{expected['more']}' menu has no usable '{entry}' ({entries})")
            compare = named(app, pyatspi.ROLE_MENU_ITEM, expected["compare"])
            if compare is None or not act(compare, "press"):
                return faults + [f"{language}: '{expected['compare']}' cannot be chosen"]
            dialogs = lambda: [n for n in walk(app) if n.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FILE_CHOOSER)
                               and n.getState().contains(pyatspi.STATE_SHOWING)]
            if not wait_until(dialogs):
                return faults + [f"{language}: no file dialog after '{expected['compare']}'"]
            dialog = dialogs()[0]
            fields = [n for n in walk(dialog) if n.getRole() == pyatspi.ROLE_TEXT
                      and n.getState().contains(pyatspi.STATE_EDITABLE) and n.getState().contains(pyatspi.STATE_SHOWING)
                      and n.getState().contains(pyatspi.STATE_FOCUSED)]
            if not fields:
                return faults + [f"{language}: the file dialog has no focused file name field"]
            type_into(fields[0], saved)
            opener = lambda: named(dialog, pyatspi.ROLE_PUSH_BUTTON, "Open")
            if not wait_until(lambda: enabled(opener())) or not act(opener(), "press"):
                return faults + [f"{language}: the file dialog's Open cannot be pressed"]
            if not wait_until(lambda: named(app, pyatspi.ROLE_PUSH_BUTTON, expected["end"]) is not None, 60.0):
                return faults + [f"{language}: no '{expected['end']}' after comparing"]
            names = modes(app, language, expected, faults, ", comparing")
            for name in expected["names"] + [expected["changes"], expected["end"]]:
                if name not in names:
                    faults.append(f"{language}, comparing: no focusable control named '{name}'")
        finally:
            window.terminate()
            try:
                window.wait(10)
            except subprocess.TimeoutExpired:
                window.kill()
    return faults


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    quarvo, quarvo_list = sys.argv[1], sys.argv[2]
    made = tempfile.TemporaryDirectory()
    folder = os.path.join(made.name, "folder")
    os.mkdir(folder)
    for name in ("notes.txt", "report.md", "main.c"):
        open(os.path.join(folder, name), "w").close()
    # A listing saved before one file went and one came.
    saved = os.path.join(made.name, "saved.json")
    subprocess.run([quarvo_list, "--format", "json", "--output", saved, folder], check=True,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    os.remove(os.path.join(folder, "notes.txt"))
    open(os.path.join(folder, "todo.txt"), "w").close()
    # Its own runtime folder: the accessibility bus's socket is made there,
    # not where another suite's would be.
    runtime = os.path.join(made.name, "runtime")
    os.mkdir(runtime, 0o700)
    os.environ["XDG_RUNTIME_DIR"] = runtime
    server, display = start_display()
    bus = None
    try:
        os.environ["DISPLAY"] = display
        # Started here, on this display: it puts the bus's address on the
        # display for the window and the reader to find. Asked for its
        # address only once it holds its name, since an earlier question
        # would start a second one through the session bus, without the
        # display.
        bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_until(lambda: bus_owned() or bus.poll() is not None) or bus_address() is None:
            print("check_accessibility: the accessibility bus did not start", file=sys.stderr)
            print("0 passed, 1 failed")
            return 1
        rows = len([n for n in os.listdir(folder) if not n.startswith(".")])
        faults = []
        faults += check(quarvo, folder, saved, display, "en", {
            "copy": "Copy", "rows": rows, "text": "Text", "table": "Table", "tree": "Tree",
            "listings": ("Listing", "Listing by folder"),
            "path": "Folder path", "go": "Go", "alert": "Specified path is not a folder: not-a-folder",
            "print": "Print...", "more": "More", "pdf": "Save As PDF...", "compare": "Compare with Saved Listing...",
            "changes": "Changes only", "end": "End Comparison",
            "names": ["Browse...", "Interface language", "Folder path", "Show", "Visibility", "Sort by",
                      "Filter results", "Preview", "Listing", "Copy", "Save .TXT", "Save .CSV", "More"]})
        faults += check(quarvo, folder, saved, display, "ru", {
            "copy": "Скопировать", "rows": rows, "text": "Текст", "table": "Таблица", "tree": "Дерево",
            "listings": ("Список", "Список по папкам"),
            "path": "Путь к папке", "go": "Перейти", "alert": "Указанный путь не является папкой: not-a-folder",
            "print": "Печать...", "more": "Ещё", "pdf": "Сохранить как PDF...",
            "compare": "Сравнить с сохранённым списком...",
            "changes": "Только изменения", "end": "Завершить сравнение",
            "names": ["Обзор...", "Язык интерфейса", "Путь к папке", "Показывать", "Видимость", "Сортировка",
                      "Фильтр в результатах", "Просмотр", "Список", "Скопировать", "Скачать .TXT",
                      "Скачать .CSV", "Ещё"]})
        for fault in faults:
            print("check_accessibility: " + fault, file=sys.stderr)
        print(f"{0 if faults else 1} passed, {len(faults)} failed")
        return 1 if faults else 0
    finally:
        if bus:
            bus.terminate()
        server.terminate()
        made.cleanup()


if __name__ == "__main__":
    sys.exit(main())
