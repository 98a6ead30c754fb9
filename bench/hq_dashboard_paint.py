#!/usr/bin/env python3
"""The head office dashboard's first paint in headless Chromium.

    hq_dashboard_paint.py URL TOKEN

Prints "MS<TAB>detail": the first contentful paint of the page in milliseconds, and the
time from the log-in until the board (the sites and the chart) is drawn.
"""
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


def main():
    url, token = sys.argv[1:3]
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--window-size=1280,1000"):
        options.add_argument(a)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        paints = []
        for _ in range(5):
            driver.get(url + "?fresh=" + str(time.time()))
            # The paint entry comes a moment after the load; wait for it.
            paint = -1
            for _ in range(200):
                paint = driver.execute_script(
                    "const p = performance.getEntriesByType('paint').find(e => e.name === 'first-contentful-paint');"
                    "return p ? p.startTime : -1;")
                if paint >= 0:
                    break
                time.sleep(0.01)
            paints.append(paint)
        driver.find_element(By.ID, "token").send_keys(token)
        started = time.time()
        driver.find_element(By.CSS_SELECTOR, "#login button").click()
        while time.time() - started < 30:
            if driver.find_elements(By.CSS_SELECTOR, ".tile") and driver.find_elements(By.CSS_SELECTOR, "#chart svg"):
                break
            time.sleep(0.01)
        board = (time.time() - started) * 1000
        paints.sort()
        print(f"{paints[len(paints) // 2]:.0f}\tfirst contentful paint, median of 5 loads "
              f"({', '.join(f'{p:.0f}' for p in paints)} ms); board drawn {board:.0f} ms after the log-in")
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
