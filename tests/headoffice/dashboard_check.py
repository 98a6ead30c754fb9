#!/usr/bin/env python3
"""The head office dashboard in a real headless Chromium, driven by Selenium.

    dashboard_check.py URL TOKEN EXPECT_JSON SCREENSHOT_PREFIX

Logs in with TOKEN, waits for every site of EXPECT_JSON ({"sites": {name: {"trucks": n,
"tonnes": "1,234.5"}}, "new_ticket": "...", "new_text": "..."}) to show its trucks on site
and today's tonnage, and for the chart of 30 days; prints "READY" and waits for a line on
its standard input (the test ships a new weighing meanwhile); then waits for the new
weighing to appear in the latest weighings without the page being loaded again. Prints
"PASS" or "FAIL: why" as its last line; screenshots are SCREENSHOT_PREFIX-*.png.
"""
import json
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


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


def main():
    url, token, expect_json, shots = sys.argv[1:5]
    expect = json.loads(expect_json)
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
              "--window-size=1280,1100", "--lang=th-TH"):
        options.add_argument(a)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        started = time.time()
        driver.get(url)
        first_paint = driver.execute_script(
            "const p = performance.getEntriesByType('paint').find(e => e.name === 'first-contentful-paint');"
            "return p ? p.startTime : performance.timing.domContentLoadedEventEnd - performance.timing.navigationStart;")
        driver.find_element(By.ID, "token").send_keys(token)
        driver.find_element(By.CSS_SELECTOR, "#login button").click()
        # A mark on the page that a reload would lose.
        driver.execute_script("window.notReloaded = true;")

        for site, want in expect["sites"].items():
            sel = f'.tile[data-site="{site}"]'
            wait_for(f"{site}: {want['trucks']} trucks on site",
                     lambda: driver.find_element(By.CSS_SELECTOR, sel + " .trucks").text == str(want["trucks"]))
            wait_for(f"{site}: {want['tonnes']} t today",
                     lambda: driver.find_element(By.CSS_SELECTOR, sel + " .tonnage").text == want["tonnes"])
        # The chart: one line of 30 days for each site.
        for site in expect["sites"]:
            line = wait_for(f"the chart's line of {site}", lambda: driver.find_element(
                By.CSS_SELECTOR, f'#chart svg[data-days="30"] polyline[data-site="{site}"]'))
            points = line.get_attribute("points").split()
            assert len(points) == 30, f"{site}: {len(points)} points"
        board_ms = (time.time() - started) * 1000
        driver.save_screenshot(shots + "-board.png")
        print(f"first paint {first_paint:.0f} ms, board filled {board_ms:.0f} ms", flush=True)

        print("READY", flush=True)
        sys.stdin.readline()
        shipped = time.time()
        wait_for("the new weighing in the latest weighings", lambda: expect["new_ticket"] in
                 driver.find_element(By.ID, "weighings").text, 15)
        row = [r.text for r in driver.find_elements(By.CSS_SELECTOR, "#weighings tbody tr")
               if expect["new_ticket"] in r.text][0]
        assert expect["new_text"] in row, f"the new row reads {row!r}"
        assert driver.execute_script("return window.notReloaded === true;"), "the page was loaded again"
        print(f"new weighing shown {(time.time() - shipped) * 1000:.0f} ms after shipping", flush=True)
        driver.save_screenshot(shots + "-new.png")
        driver.set_window_size(390, 1800)
        time.sleep(0.5)
        driver.save_screenshot(shots + "-phone.png")
        width = driver.execute_script("return document.documentElement.scrollWidth;")
        assert width <= 400, f"the page is {width} px wide on a phone"
        print("PASS", flush=True)
    except AssertionError as e:
        driver.save_screenshot(shots + "-failed.png")
        print(f"FAIL: {e}", flush=True)
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
