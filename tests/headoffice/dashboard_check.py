#!/usr/bin/env python3
"""The head office dashboard in a real headless browser.

    dashboard_check.py URL TOKEN EXPECT_JSON SCREENSHOT_PREFIX [chromium|firefox]

Chromium (the default) is driven by Selenium and chromedriver; Firefox ESR by WebDriver
BiDi on its own remote port (python3-websocket), as Debian ships no geckodriver.

Logs in with TOKEN, waits for every site of EXPECT_JSON ({"sites": {name: {"trucks": n,
"tonnes": "1,234.5"}}, "new_ticket": "...", "new_text": "..."}) to show its trucks on site
and today's tonnage, and for the chart of 30 days; prints "READY" and waits for a line on
its standard input (the test ships a new weighing meanwhile); then waits for the new
weighing to appear in the latest weighings without the page being loaded again. Prints
"PASS" or "FAIL: why" as its last line; screenshots are SCREENSHOT_PREFIX-*.png.
"""
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time


def wait_for(what, test, seconds=20):
    end = time.time() + seconds
    last = None
    while time.time() < end:
        try:
            last = test()
            if last:
                return last
        except Exception as e:  # the page is mid-refresh
            last = e
        time.sleep(0.1)
    raise AssertionError(f"{what} (last seen: {last!r})")


class ChromiumPage:
    """A page in headless Chromium through Selenium."""

    def __init__(self):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.by import By
        self.by = By
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                  "--window-size=1280,1100", "--lang=th-TH"):
            options.add_argument(a)
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)

    def open(self, url):
        self.driver.get(url)

    def js(self, body):
        return self.driver.execute_script(body)

    def type(self, selector, text):
        self.driver.find_element(self.by.CSS_SELECTOR, selector).send_keys(text)

    def click(self, selector):
        self.driver.find_element(self.by.CSS_SELECTOR, selector).click()

    def screenshot(self, path):
        self.driver.save_screenshot(path)

    def resize(self, width, height):
        self.driver.set_window_size(width, height)

    def quit(self):
        self.driver.quit()


class FirefoxPage:
    """A page in headless Firefox ESR through WebDriver BiDi on its remote port."""

    def __init__(self):
        import websocket
        self.profile = tempfile.mkdtemp(prefix="ts-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as prefs:
            prefs.write('user_pref("intl.accept_languages", "th-TH, th, en");\n'
                        'user_pref("browser.shell.checkDefaultBrowser", false);\n'
                        'user_pref("datareporting.policy.dataSubmissionEnabled", false);\n'
                        'user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);\n')
        self.process = subprocess.Popen(
            ["/usr/bin/firefox-esr", "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port", "0", "--window-size=1280,1100", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.socket = None
        try:  # a browser that cannot be driven is not left running
            address = None
            end = time.time() + 60
            while address is None and time.time() < end:
                line = self.process.stderr.readline()
                if not line:
                    break
                found = re.search(r"WebDriver BiDi listening on (ws://\S+)", line)
                if found:
                    address = found.group(1)
            if address is None:
                raise RuntimeError("Firefox did not open its WebDriver BiDi port")
            # Firefox keeps writing to its standard error; read it so that it never blocks.
            threading.Thread(target=lambda: [None for _ in self.process.stderr], daemon=True).start()
            self.socket = websocket.create_connection(address.rstrip("/") + "/session", timeout=60,
                                                        suppress_origin=True)  # the port refuses any Origin
            self.next_id = 0
            self.call("session.new", {"capabilities": {}})
            self.context = self.call("browsingContext.getTree", {})["contexts"][0]["context"]
            self.resize(1280, 1100)
        except BaseException:
            self.quit()
            raise

    def call(self, method, params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") != self.next_id:
                continue  # an event
            if message.get("type") == "error":
                raise RuntimeError(f"{method}: {message.get('error')}: {message.get('message')}")
            return message["result"]

    @staticmethod
    def value(remote):
        kind = remote.get("type")
        if kind == "array":
            return [FirefoxPage.value(v) for v in remote.get("value", [])]
        if kind == "object":
            return {k: FirefoxPage.value(v) for k, v in remote.get("value", [])}
        if kind in ("undefined", "null"):
            return None
        if kind in ("node", "window"):
            return remote
        return remote.get("value")

    def open(self, url):
        self.call("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def evaluate(self, body):
        result = self.call("script.callFunction", {
            "functionDeclaration": "function() {" + body + "}", "awaitPromise": False,
            "target": {"context": self.context}, "resultOwnership": "none"})
        if result.get("type") == "exception":
            raise RuntimeError(result["exceptionDetails"].get("text"))
        return result["result"]

    def js(self, body):
        return self.value(self.evaluate(body))

    def element(self, selector):
        node = self.evaluate(f"return document.querySelector({json.dumps(selector)});")
        if node.get("type") != "node":
            raise RuntimeError(f"no {selector} on the page")
        return {"type": "element", "element": {"sharedId": node["sharedId"]}}

    def click(self, selector):
        self.call("input.performActions", {"context": self.context, "actions": [{
            "type": "pointer", "id": "mouse", "actions": [
                {"type": "pointerMove", "x": 0, "y": 0, "origin": self.element(selector)},
                {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})

    def type(self, selector, text):
        self.click(selector)
        keys = []
        for c in text:
            keys += [{"type": "keyDown", "value": c}, {"type": "keyUp", "value": c}]
        self.call("input.performActions", {"context": self.context,
                                           "actions": [{"type": "key", "id": "keyboard", "actions": keys}]})

    def screenshot(self, path):
        shot = self.call("browsingContext.captureScreenshot", {"context": self.context, "origin": "document"})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def resize(self, width, height):
        self.call("browsingContext.setViewport",
                  {"context": self.context, "viewport": {"width": width, "height": height}})

    def quit(self):
        try:
            if self.socket:
                self.call("session.end", {})
        except Exception:
            pass
        self.process.terminate()
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def text(page, selector):
    return page.js(f"const e = document.querySelector({json.dumps(selector)}); return e ? e.textContent : null;")


def main():
    url, token, expect_json, shots = sys.argv[1:5]
    browser = sys.argv[5] if len(sys.argv) > 5 else "chromium"
    expect = json.loads(expect_json)
    page = FirefoxPage() if browser == "firefox" else ChromiumPage()
    try:
        started = time.time()
        page.open(url)
        first_paint = page.js(
            "const p = performance.getEntriesByType('paint').find(e => e.name === 'first-contentful-paint');"
            "return p ? p.startTime : performance.timing.domContentLoadedEventEnd - performance.timing.navigationStart;")
        page.type("#token", token)
        page.click("#login button")
        # A mark on the page that a reload would lose.
        page.js("window.notReloaded = true;")

        for site, want in expect["sites"].items():
            sel = f'.tile[data-site="{site}"]'
            wait_for(f"{site}: {want['trucks']} trucks on site",
                     lambda: text(page, sel + " .trucks") == str(want["trucks"]))
            wait_for(f"{site}: {want['tonnes']} t today",
                     lambda: text(page, sel + " .tonnage") == want["tonnes"])
        # The chart: one line of 30 days for each site.
        for site in expect["sites"]:
            points = wait_for(f"the chart's line of {site}", lambda: page.js(
                f"const l = document.querySelector('#chart svg[data-days=\"30\"] polyline[data-site=\"{site}\"]');"
                "return l ? l.getAttribute('points') : null;"))
            assert len(points.split()) == 30, f"{site}: {len(points.split())} points"
        board_ms = (time.time() - started) * 1000
        page.screenshot(shots + "-board.png")
        print(f"first paint {first_paint:.0f} ms, board filled {board_ms:.0f} ms", flush=True)

        print("READY", flush=True)
        sys.stdin.readline()
        shipped = time.time()
        wait_for("the new weighing in the latest weighings", lambda: expect["new_ticket"] in
                 text(page, "#weighings"), 15)
        row = page.js(f"return [...document.querySelectorAll('#weighings tbody tr')].map(r => r.innerText)"
                      f".find(t => t.includes({json.dumps(expect['new_ticket'])}));")
        assert expect["new_text"] in row, f"the new row reads {row!r}"
        assert page.js("return window.notReloaded === true;"), "the page was loaded again"
        print(f"new weighing shown {(time.time() - shipped) * 1000:.0f} ms after shipping", flush=True)
        page.screenshot(shots + "-new.png")
        page.resize(390, 1800)
        time.sleep(0.5)
        page.screenshot(shots + "-phone.png")
        width = page.js("return document.documentElement.scrollWidth;")
        assert width <= 400, f"the page is {width} px wide on a phone"
        print("PASS", flush=True)
    except AssertionError as e:
        page.screenshot(shots + "-failed.png")
        print(f"FAIL: {e}", flush=True)
    finally:
        page.quit()


if __name__ == "__main__":
    main()
