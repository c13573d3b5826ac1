#!/usr/bin/env python3
"""The window as a screen reader sees it, over the accessibility bus (AT-SPI).

check_accessibility.py QUARVO

Starts a virtual X server, the accessibility bus and the window (in English,
then in Russian) with a small folder listed, and goes through it as a screen
reader's user would: in the text, table and tree previews, every control that
can take the keys must have a name in the window's language and a role a
screen reader can say; the table and the tree expose their rows; a path that
is no folder, typed and applied through the bus, brings an alert that says so.
Run it inside a session bus of its own:
`dbus-run-session -- /usr/bin/python3 check_accessibility.py build/src/app/quarvo`.
Exits 0 when all holds, 1 with each fault on standard error.
"""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

# Roles that say nothing about what a control does.
SPEECHLESS = {pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_FILLER, pyatspi.ROLE_INVALID}


def start_display():
    for number in range(73, 120):
        if not os.path.exists(f"/tmp/.X{number}-lock"):
            break
    server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(f"/tmp/.X11-unix/X{number}"):
            return server, f":{number}"
        time.sleep(0.05)
    raise SystemExit("check_accessibility: Xvfb did not start")


def wait_for_bus(timeout=30.0):
    """Waits until the accessibility bus answers: a window started before would not find it."""
    end = time.time() + timeout
    while time.time() < end:
        asked = subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if asked.returncode == 0 and b"unix:" in asked.stdout:
            return True
        time.sleep(0.2)
    return False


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


def check(quarvo, folder, display, language, expected):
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
            # A path that is no folder, typed and applied, for a notice.
            for node in walk(app):
                if node.getRole() == pyatspi.ROLE_TEXT and node.name == expected["path"]:
                    text = node.queryEditableText()
                    text.deleteText(0, text.characterCount)
                    text.insertText(0, "not-a-folder", len("not-a-folder"))
            time.sleep(0.3)
            # The notice must be said as it appears: heard as an alert that shows.
            heard = []

            def hear(event):
                try:
                    if event.source.getRole() == pyatspi.ROLE_ALERT and event.detail1:
                        heard.append(event.source.name)
                except Exception:
                    pass
            pyatspi.Registry.registerEventListener(hear, "object:state-changed:showing")
            for node in walk(app):
                if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == expected["go"]:
                    act(node, "press")
            end = time.time() + 3
            while time.time() < end and not heard:
                pump()
                time.sleep(0.05)
            pyatspi.Registry.deregisterEventListener(hear, "object:state-changed:showing")
            if not any(name.startswith(expected["alert"]) for name in heard):
                faults.append(f"{language}: the notice was not heard as it appeared ({heard})")
            names = set()
            for mode, role in ((expected["text"], None), (expected["table"], pyatspi.ROLE_TABLE),
                               (expected["tree"], pyatspi.ROLE_TREE)):
                if not press(app, mode):
                    faults.append(f"{language}: no '{mode}' segment to press")
                    continue
                time.sleep(0.5)
                names |= controls(app, f"{language}, {mode}", faults)
                if role is not None:
                    views = [n for n in walk(app) if n.getRole() == role
                             and n.getState().contains(pyatspi.STATE_SHOWING)]
                    if not views:
                        faults.append(f"{language}: the {mode} view is not on the bus")
                    for view in views:
                        rows = view.queryTable().nRows
                        wanted = expected["rows"] if role == pyatspi.ROLE_TABLE else 1
                        if rows < wanted:
                            faults.append(f"{language}: the {mode} view exposes {rows} rows, not {wanted}")
            for name in expected["names"]:
                if name not in names:
                    faults.append(f"{language}: no focusable control named '{name}'")
            # A notice is an alert, named by what it says.
            pump()
            alerts = [n for n in walk(app) if n.getRole() == pyatspi.ROLE_ALERT]

            if not any(a.name.startswith(expected["alert"]) for a in alerts):
                faults.append(f"{language}: no alert says '{expected['alert']}...' "
                              f"(alerts: {[a.name for a in alerts]})")
        finally:
            window.terminate()
            try:
                window.wait(10)
            except subprocess.TimeoutExpired:
                window.kill()
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    quarvo = sys.argv[1]
    made = tempfile.TemporaryDirectory()
    folder = made.name
    for name in ("notes.txt", "report.md", "main.c"):
        open(os.path.join(folder, name), "w").close()
    server, display = start_display()
    bus = None
    try:
        os.environ["DISPLAY"] = display
        launcher = "/usr/libexec/at-spi-bus-launcher"
        if os.path.exists(launcher):
            bus = subprocess.Popen([launcher, "--launch-immediately"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        if not wait_for_bus():
            print("check_accessibility: the accessibility bus did not start", file=sys.stderr)
            print("0 passed, 1 failed")
            return 1
        rows = len([n for n in os.listdir(folder) if not n.startswith(".")])
        faults = []
        faults += check(quarvo, folder, display, "en", {
            "copy": "Copy", "rows": rows, "text": "Text", "table": "Table", "tree": "Tree",
            "path": "Folder path", "go": "Go", "alert": "Specified path is not a folder: not-a-folder",
            "names": ["Browse...", "Interface language", "Folder path", "Show", "Visibility", "Sort by",
                      "Filter results", "Preview", "Listing", "Copy", "Save .TXT", "Save .CSV", "More"]})
        faults += check(quarvo, folder, display, "ru", {
            "copy": "Скопировать", "rows": rows, "text": "Текст", "table": "Таблица", "tree": "Дерево",
            "path": "Путь к папке", "go": "Перейти", "alert": "Указанный путь не является папкой: not-a-folder",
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
