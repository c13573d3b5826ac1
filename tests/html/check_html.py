#!/usr/bin/env python3
"""The HTML snapshot in a real browser: quarvo-list writes the page for a
fixture tree, headless Chromium opens it from disk, and the checks drive it
over the DevTools protocol (a pipe, no network, no extra modules) as a user
would: look at the rows, open a folder, type into the search field, sort.

    check_html.py QUARVO_LIST [CHROMIUM]
"""
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, file=sys.stderr)


class Browser:
    """Chromium with its DevTools endpoint on file descriptors 3 and 4."""

    def __init__(self, program, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        # Out of the way of 3 and 4, so that wiring one cannot close the other.
        for name in ("to_browser_r", "from_browser_w"):
            fd = locals()[name]
            high = fcntl.fcntl(fd, fcntl.F_DUPFD, 10)
            os.close(fd)
            if name == "to_browser_r":
                to_browser_r = high
            else:
                from_browser_w = high

        def wire():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.process = subprocess.Popen(
            [program, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--remote-debugging-pipe", "--user-data-dir=" + profile, "--window-size=1000,700",
             "about:blank"],
            pass_fds=(3, 4, to_browser_r, from_browser_w), preexec_fn=wire,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self.buffer:
                chunk = os.read(self.from_browser, 1 << 20)
                if not chunk:
                    raise RuntimeError("the browser went away")
                self.buffer += chunk
            raw, self.buffer = self.buffer.split(b"\0", 1)
            reply = json.loads(raw)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()


class Page:
    def __init__(self, browser, url):
        self.browser = browser
        target = browser.call("Target.createTarget", {"url": url})["targetId"]
        self.session = browser.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]

    def eval(self, expression):
        result = self.browser.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                        "awaitPromise": True}, self.session)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.eval(expression):
                return True
            time.sleep(0.05)
        return False

    def settle(self):
        # Two frames: the search waits for one before it filters.
        self.eval("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")

    def rows(self):
        return self.eval("""Array.from(document.querySelectorAll('#rows .row'))
            .filter(r => r.style.display !== 'none')
            .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top))
            .map(r => [r.querySelector('b').textContent, r.querySelector('.s').textContent,
                       r.querySelector('.p').textContent])""")

    def screenshot(self, name):
        # Kept only when asked for, to look at the page by eye.
        folder = os.environ.get("QUARVO_HTML_SHOTS")
        if folder:
            import base64
            data = self.browser.call("Page.captureScreenshot", {"format": "png"}, self.session)["data"]
            with open(os.path.join(folder, name + ".png"), "wb") as f:
                f.write(base64.b64decode(data))

    def names(self):
        return [row[0] for row in self.rows()]

    def type(self, text):
        self.eval("document.getElementById('q').focus()")
        self.browser.call("Input.insertText", {"text": text}, self.session)
        self.settle()

    def click_row(self, name):
        self.eval(f"""Array.from(document.querySelectorAll('#rows .row'))
            .find(r => r.style.display !== 'none' && r.querySelector('b').textContent === {json.dumps(name)})
            .querySelector('i').click()""")
        self.settle()


def make_fixture(base):
    # The folder's own path holds markup that would end the data's script
    # element and start another if it were not escaped.
    root = os.path.join(base.encode(), b"<", b"script><script>window.pwned=1<", b"script>")
    os.makedirs(root)
    files = {
        b"docs/guide.md": 1200, b"docs/api/index.html": 3_400_000, b"src/main.c": 10,
        b"src/<img src=x onerror=window.pwned=2>.c": 5, b"notes.txt": 1, b"bad\xff.txt": 3,
    }
    for name, size in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"x" * size)
    os.makedirs(os.path.join(root, b"many"))
    for i in range(3000):
        open(os.path.join(root, b"many", b"file%04d.dat" % i), "wb").close()
    return root


def main():
    quarvo_list = sys.argv[1]
    chromium = sys.argv[2] if len(sys.argv) > 2 else (shutil.which("chromium") or shutil.which("chromium-browser"))
    if not chromium:
        print("FAIL: chromium is needed (build.sh installs it)", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory() as work:
        root = make_fixture(work)
        page_file = os.path.join(work, "snapshot.html")
        env = dict(os.environ, LC_ALL="C.UTF-8", TZ="UTC")
        subprocess.run([quarvo_list, "--depth=recursive", "--format=html", "--output", page_file, root],
                       check=True, env=env)
        html = open(page_file, "rb").read()
        check(b"<script src" not in html and b"http://" not in html and b"https://" not in html,
              "the page refers to nothing outside itself")

        browser = Browser(chromium, os.path.join(work, "profile"))
        try:
            page = Page(browser, "file://" + page_file)
            check(page.wait_for("document.body && document.body.dataset.ready === '1'"), "the page gets ready")
            check(page.eval("window.pwned") is None, "names and the folder's path stay text")
            check(page.eval("document.title") == "script>", "the title is the folder's name")
            check(page.eval("document.getElementById('where').textContent")
                  == root.decode() , "the folder's path is shown as it is")

            # Folders first, each in natural order; totals beside folders.
            rows = page.rows()
            check([r[0] for r in rows] == ["docs", "many", "src", "bad\ufffd.txt", "notes.txt"],
                  f"top level in listing order: {rows}")
            check(rows[0][1] == "[2 files, 3.4 MB]", f"folder totals in the table's size texts: {rows[0]}")
            check(rows[4][1] == "1 byte", f"file size text: {rows[4]}")

            page.click_row("docs")
            page.screenshot("html-open-folder")
            check(page.names()[:4] == ["docs", "api", "guide.md", "many"], f"docs opens: {page.names()}")
            page.click_row("docs")
            check(page.names()[:2] == ["docs", "many"], f"docs closes: {page.names()}")

            # 3,000 rows, but only those on screen exist.
            page.click_row("many")
            count = page.eval("document.querySelectorAll('#rows .row').length")
            check(count < 100, f"rows are made for the screen only ({count} elements)")
            check(page.eval("document.getElementById('rows').offsetHeight") > 3000 * 20,
                  "the scroll height covers every row")

            page.type("ONERROR")
            rows = page.rows()
            check([r[0] for r in rows] == ["<img src=x onerror=window.pwned=2>.c"] and rows[0][2] == "src",
                  f"search ignores case and shows where the match is: {rows}")
            check(page.eval("document.getElementById('status').textContent") == "1 match", "matches counted")
            page.screenshot("html-search")
            page.type("x")  # "onerrorx": nothing
            check(page.names() == [], f"nothing matches: {page.names()}")
            page.eval("const q = document.getElementById('q'); q.value = 'file299'; "
                      "q.dispatchEvent(new Event('input'))")
            page.settle()
            check(len(page.names()) == 10 and page.names()[0] == "file2990.dat", f"a new search: {page.names()}")

            # Sorting: size, largest last, then largest first.
            page.eval("document.getElementById('q').value = ''; document.getElementById('q').dispatchEvent(new Event('input'))")
            page.settle()
            page.click_row("many")
            page.eval("document.querySelector('#cols [data-k=size]').click()")
            page.settle()
            check(page.names()[-1] == "docs", f"by size, smallest first: {page.names()}")
            page.eval("document.querySelector('#cols [data-k=size]').click()")
            page.settle()
            check(page.names()[0] == "docs", f"by size, largest first: {page.names()}")
            check(page.eval("window.pwned") is None, "still nothing ran")
        finally:
            browser.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
