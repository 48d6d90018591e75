#!/usr/bin/env python3
"""A Wi-Fi transfer web page in a real browser (headless chromium through chromedriver): it
opens the address the phone shows, uploads a file through the page's own form, sees it listed
with its size, downloads it, deletes it; without the code in the address the page asks for
it; it is usable at a phone's and a desktop's width. Two pages: the book transfer (default)
and, with --fonts, the font upload (a real font file, listed among the uploaded fonts).

Usage: wifi_transfer_page.py [--fonts] COMMAND...   COMMAND runs the page and prints a line
"wifi-transfer-address: http://ADDR:PORT/?k=CODE" (books) or "font-upload-address: ..."
(fonts) once its server listens; its home folder is given in PELMARO_HOME_FOR_TEST.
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


BOOKS = {
    "address": "wifi-transfer-address: ",
    "rows": "#book-list tr.book",
    "list": "#book-list",
}
FONTS = {
    "address": "font-upload-address: ",
    "rows": "#font-list tr.font",
    "list": "#font-list",
}


def main():
    args = sys.argv[1:]
    kind = BOOKS
    if args and args[0] == "--fonts":
        kind = FONTS
        args = args[1:]
    if not args:
        fail("no command to run the page")
    try:
        import selenium.webdriver  # noqa: F401 (play imports what it uses)
    except ImportError as e:
        print("SKIP: python3-selenium is missing (%s); scripts/setup installs it" % e, flush=True)
        sys.exit(SKIP)
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver_path = shutil.which("chromedriver")
    if not chromium or not driver_path:
        print("SKIP: chromium or chromedriver is missing; scripts/setup installs them", flush=True)
        sys.exit(SKIP)

    work = tempfile.mkdtemp(prefix="pelmaro-browser-")
    try:
        play(kind, args, chromium, driver_path, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def play(kind, args, chromium, driver_path, work):
    """The page's run and the browser's, all in the folder work (removed by the caller)."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait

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
    command = [a.replace("{home}", home) for a in args]
    page = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    address = None
    deadline = time.time() + 120  # a program starting on a busy machine
    log = []
    while time.time() < deadline:
        line = page.stdout.readline()
        if not line:
            break
        log.append(line)
        if line.startswith(kind["address"]):
            address = line.split(": ", 1)[1].strip()
            break
    if not address:
        page.kill()
        fail("the page printed no address:\n" + "".join(log[-30:]))

    # The browser's home, its settings, caches and runtime files are its own, in work: none of
    # them lands in the home of whoever runs the test.
    browser_home = os.path.join(work, "browser-home")
    browser_env = dict(os.environ)
    browser_env.update({
        "HOME": browser_home,
        "XDG_CONFIG_HOME": os.path.join(browser_home, ".config"),
        "XDG_CACHE_HOME": os.path.join(browser_home, ".cache"),
        "XDG_DATA_HOME": os.path.join(browser_home, ".local", "share"),
        "XDG_STATE_HOME": os.path.join(browser_home, ".local", "state"),
        "XDG_RUNTIME_DIR": os.path.join(work, "browser-runtime"),
    })
    os.makedirs(browser_home)
    os.makedirs(browser_env["XDG_RUNTIME_DIR"], mode=0o700)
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
        browser = webdriver.Chrome(service=Service(driver_path, env=browser_env), options=options)
    except Exception as e:  # the browser could not start here
        page.kill()
        print("SKIP: the browser did not start: %s" % str(e).splitlines()[0], flush=True)
        sys.exit(SKIP)

    try:
        wait = WebDriverWait(browser, 60)  # generous: a real browser on a busy machine
        if kind is FONTS:
            upload_name = "SmileySans-Oblique.ttf"
            source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "fonts", upload_name)
            with open(source, "rb") as f:
                content = f.read()
        else:
            upload_name = "uploaded book.txt"
            content = ("第一章 开始\n" * 400).encode("utf-8")
        book = os.path.join(work, upload_name)
        with open(book, "wb") as f:
            f.write(content)

        def stored_path():
            if kind is BOOKS:
                return os.path.join(home, "Documents", upload_name)
            for root, _, files in os.walk(home):
                if upload_name in files and os.path.basename(root) == "localFont":
                    return os.path.join(root, upload_name)
            return None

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
        wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, kind["rows"])) == 1)
        row = browser.find_element(By.CSS_SELECTOR, kind["rows"])
        name = row.find_element(By.CSS_SELECTOR, ".name").text
        size = row.find_element(By.CSS_SELECTOR, ".size").text
        kb = len(content) / 1024.0
        expected_size = "%.1fKB" % kb if kb < 1000 else "%.1fMB" % (kb / 1024.0)
        if name != upload_name or size != expected_size:
            fail("listed %r %r, expected %r %r" % (name, size, upload_name, expected_size))
        stored = stored_path()
        if not stored:
            fail("the upload is not in the folder")
        with open(stored, "rb") as f:
            if f.read() != content:
                fail("the stored book differs from the uploaded one")

        # Both widths: nothing wider than the window, the controls on screen.
        for width, height in ((375, 667), (1280, 800)):
            before = browser.execute_script("return window.innerWidth")
            browser.set_window_size(width, height)
            wait.until(lambda b: b.execute_script("return window.innerWidth") != before)
            inner = browser.execute_script("return window.innerWidth")
            scroll = browser.execute_script("return document.documentElement.scrollWidth")
            if scroll > inner:
                fail("at %dpx the page is %dpx wide (window %dpx)" % (width, scroll, inner))
            for selector in ("#upload-button", kind["list"] + " .download", kind["list"] + " .delete"):
                el = browser.find_element(By.CSS_SELECTOR, selector)
                right = browser.execute_script("var r = arguments[0].getBoundingClientRect(); return r.right;", el)
                if not el.is_displayed() or right > inner:
                    fail("at %dpx %s is off screen" % (width, selector))

        # Download.
        browser.find_element(By.CSS_SELECTOR, kind["list"] + " .download").click()
        target = os.path.join(downloads, upload_name)
        for _ in range(600):
            if os.path.exists(target) and not os.path.exists(target + ".crdownload"):
                break
            time.sleep(0.1)
        if not os.path.exists(target):
            fail("the download did not arrive: %s" % os.listdir(downloads))
        with open(target, "rb") as f:
            if f.read() != content:
                fail("the downloaded book differs")

        # Delete (the page confirms first).
        browser.find_element(By.CSS_SELECTOR, kind["list"] + " .delete").click()
        wait.until(lambda b: b.switch_to.alert).accept()
        wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, kind["rows"])) == 0)
        if os.path.exists(stored):
            fail("the deleted file is still on the phone")
        print("PASS: upload, listing, download and delete in the browser at 375 and 1280 px", flush=True)
    finally:
        browser.quit()
        page.terminate()
        try:
            page.wait(10)
        except subprocess.TimeoutExpired:
            page.kill()


if __name__ == "__main__":
    main()
