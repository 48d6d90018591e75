#!/usr/bin/env python3
"""The Wi-Fi transfer page's web page in a real browser (headless chromium through
chromedriver): it opens the address the phone shows, uploads a book through the page's own
form, sees it listed with its size, downloads it, deletes it; without the code in the address
the page asks for it; it is usable at a phone's and a desktop's width.

Usage: wifi_transfer_page.py COMMAND...   COMMAND runs the transfer page and prints a line
"wifi-transfer-address: http://ADDR:PORT/?k=CODE" once its server listens; its home folder
is given in PELMARO_HOME_FOR_TEST (the books are in its "Documents").
Exits 77 (skipped) with a message when the browser cannot start."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def main():
    if len(sys.argv) < 2:
        fail("no command to run the page")
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import WebDriverWait
    except ImportError as e:
        print("SKIP: python3-selenium is missing (%s); scripts/setup installs it" % e, flush=True)
        sys.exit(SKIP)
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver_path = shutil.which("chromedriver")
    if not chromium or not driver_path:
        print("SKIP: chromium or chromedriver is missing; scripts/setup installs them", flush=True)
        sys.exit(SKIP)

    work = tempfile.mkdtemp(prefix="pelmaro-browser-")
    home = os.path.join(work, "home")
    downloads = os.path.join(work, "downloads")
    os.makedirs(os.path.join(home, "Documents"))
    os.makedirs(downloads)
    env = dict(os.environ)
    env.update({
        "PELMARO_HOME_FOR_TEST": home,
        "PELMARO_WIFI_TRANSFER_PORT": "0",
        "PELMARO_WIFI_INTERFACE": "lo",
        "SDL_VIDEODRIVER": "dummy",
    })
    command = [a.replace("{home}", home) for a in sys.argv[1:]]
    page = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    address = None
    deadline = time.time() + 60
    log = []
    while time.time() < deadline:
        line = page.stdout.readline()
        if not line:
            break
        log.append(line)
        if line.startswith("wifi-transfer-address: "):
            address = line.split(": ", 1)[1].strip()
            break
    if not address:
        page.kill()
        fail("the page printed no address:\n" + "".join(log[-30:]))

    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--user-data-dir=" + os.path.join(work, "profile"), "--window-size=1280,800"):
        options.add_argument(arg)
    options.add_experimental_option("prefs", {
        "download.default_directory": downloads,
        "download.prompt_for_download": False,
        "safebrowsing.enabled": False,
    })
    try:
        browser = webdriver.Chrome(service=Service(driver_path), options=options)
    except Exception as e:  # the browser could not start here
        page.kill()
        print("SKIP: the browser did not start: %s" % str(e).splitlines()[0], flush=True)
        sys.exit(SKIP)

    try:
        wait = WebDriverWait(browser, 15)
        book = os.path.join(work, "uploaded book.txt")
        content = ("第一章 开始\n" * 400).encode("utf-8")
        with open(book, "wb") as f:
            f.write(content)
        stored = os.path.join(home, "Documents", "uploaded book.txt")

        # Without the code the page asks for it; with it, it lists the (empty) folder.
        browser.get(address.split("?")[0])
        wait.until(lambda b: b.find_element(By.ID, "code-input").is_displayed())
        if browser.find_element(By.ID, "main").is_displayed():
            fail("the books show before the code was given")
        browser.find_element(By.ID, "code-input").send_keys("000000")
        browser.find_element(By.ID, "code-submit").click()
        wait.until(lambda b: "不对" in b.find_element(By.ID, "status").text)
        browser.get(address)
        wait.until(lambda b: b.find_element(By.ID, "main").is_displayed())

        # Upload through the page's own form.
        browser.find_element(By.ID, "file-input").send_keys(book)
        browser.find_element(By.ID, "upload-button").click()
        wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#book-list tr.book")) == 1)
        row = browser.find_element(By.CSS_SELECTOR, "#book-list tr.book")
        name = row.find_element(By.CSS_SELECTOR, ".name").text
        size = row.find_element(By.CSS_SELECTOR, ".size").text
        expected_size = "%.1fKB" % (len(content) / 1024.0)
        if name != "uploaded book.txt" or size != expected_size:
            fail("listed %r %r, expected 'uploaded book.txt' %r" % (name, size, expected_size))
        with open(stored, "rb") as f:
            if f.read() != content:
                fail("the stored book differs from the uploaded one")

        # Both widths: nothing wider than the window, the controls on screen.
        for width, height in ((375, 667), (1280, 800)):
            browser.set_window_size(width, height)
            time.sleep(0.3)
            inner = browser.execute_script("return window.innerWidth")
            scroll = browser.execute_script("return document.documentElement.scrollWidth")
            if scroll > inner:
                fail("at %dpx the page is %dpx wide (window %dpx)" % (width, scroll, inner))
            for selector in ("#upload-button", "#book-list .download", "#book-list .delete"):
                el = browser.find_element(By.CSS_SELECTOR, selector)
                right = browser.execute_script("var r = arguments[0].getBoundingClientRect(); return r.right;", el)
                if not el.is_displayed() or right > inner:
                    fail("at %dpx %s is off screen" % (width, selector))

        # Download.
        browser.find_element(By.CSS_SELECTOR, "#book-list .download").click()
        target = os.path.join(downloads, "uploaded book.txt")
        for _ in range(100):
            if os.path.exists(target) and not os.path.exists(target + ".crdownload"):
                break
            time.sleep(0.1)
        if not os.path.exists(target):
            fail("the download did not arrive: %s" % os.listdir(downloads))
        with open(target, "rb") as f:
            if f.read() != content:
                fail("the downloaded book differs")

        # Delete (the page confirms first).
        browser.find_element(By.CSS_SELECTOR, "#book-list .delete").click()
        wait.until(lambda b: b.switch_to.alert).accept()
        wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#book-list tr.book")) == 0)
        if os.path.exists(stored):
            fail("the deleted book is still in Documents")
        print("PASS: upload, listing, download and delete in the browser at 375 and 1280 px", flush=True)
    finally:
        browser.quit()
        page.terminate()
        try:
            page.wait(10)
        except subprocess.TimeoutExpired:
            page.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
