#!/usr/bin/python3
"""Measures the game's web page in headless Chromium, served from localhost, beside the native game
in one run: the bytes the page transfers (gzipped), the time from navigation to the first box
against the native game's start to its first box, the page's processor time while the game
waits for input against a blank page, and the time from an input event to the new die drawn.

Usage: measure/web.py SITE_FOLDER NATIVE_GAME [RUNS]   (Debian's /usr/bin/python3)
       measure/web.py --first-ok SITE_FOLDER [RUNS]    (only the drawing and Enter on the first box)
       measure/web.py --trace SITE_FOLDER [SLOWDOWN] [RUNS]   (names the long tasks while drawing)

How each figure is taken:
 - bytes: every file of the site compressed with gzip -9 (what a server that compresses sends),
   all of them, and those the page has asked for when its first box shows.
 - first box: performance.mark at the box's showModal, from the navigation's start, in a new tab
   with the browser's cache and the service worker bypassed; the native game's time is the
   measuring probe's first_ms (measure/game_probe.cpp: start to the first window that
   shows content, the first box) on a private Xvfb. Runs alternate; medians. In the same tabs:
   the time the page spends drawing the pictures once the first box shows (performance.measure).
 - processor time: the DevTools protocol's TaskDuration of the page's main thread over 10 s
   while the game waits for input, and the same for a tab with about:blank.
 - input to die: event.timeStamp of a key W to the first row copied into the canvas after it,
   30 rolls; median and largest.
 - the first OK: Enter pressed as soon as the first box shows (the pictures are being drawn then),
   from the key's event.timeStamp to the second box's performance.mark, and the longest task of
   the page's main thread from the first box until the pictures are drawn (PerformanceObserver,
   "longtask", which reports tasks over 50 ms), as fast as the machine goes and with Chromium's
   processor slowed four times (Emulation.setCPUThrottlingRate, about a phone); medians. Beside
   it the longest of the tasks begun after the first box's mark: the task that shows the box ends
   before the box is on the screen, so no key can wait for it.
 - --trace: the DevTools protocol's trace (Tracing.start with the timeline's categories and the
   sampling profiler) of the same: each task over 50 ms with the longest events in it and the
   functions the profiler saw most in it (build with --profiling-funcs for the WebAssembly's names).
A goal missed is said with MISSED and makes the exit status 1."""
import base64
import gzip
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import chromium  # noqa: E402


def gzipped(path):
    return len(gzip.compress(open(path, "rb").read(), 9))


def native_first_box(game, runs):
    scratch = tempfile.mkdtemp(prefix="kribbelnest-measure-web-")
    # The measuring probe is built beside the game (make measure-web: -DKRIBBELNEST_MEASURE=ON).
    probe = os.path.join(os.path.dirname(os.path.abspath(game)), "measure", "game_probe")
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    display = ""
    while not display.endswith("\n"):
        display += os.read(read, 16).decode()
    os.close(read)
    env = dict(os.environ, DISPLAY=":" + display.strip())
    times = []
    try:
        for run in range(runs + 1):
            work = os.path.join(scratch, "run%d" % run)
            os.makedirs(work)
            out = subprocess.run([probe, "window", work, os.path.abspath(game)], env=env, capture_output=True,
                                 text=True, timeout=120).stdout
            values = [line.split()[1] for line in out.splitlines() if line.startswith("first_ms")]
            if run and values and values[0] != "none":
                times.append(float(values[0]))  # the first start only fills the caches
            yield
    finally:
        xvfb.terminate()
        xvfb.wait()
    native_first_box.times = times


def web_first_box(browser, site):
    page = browser.page()
    page.send("Network.enable")
    page.send("Network.setCacheDisabled", cacheDisabled=True)
    page.send("Network.setBypassServiceWorker", bypass=True)
    page.emulate(800, 600, 1)
    site.requests.clear()
    page.navigate(site.url)
    page.wait_for("document.body && document.body.dataset.waiting === 'box'")
    first = page.evaluate("performance.getEntriesByName('kribbelnest-box')[0].startTime")
    asked = list(site.requests)
    drawing = page.wait_for("(performance.getEntriesByName('kribbelnest-pictures')[0] || {}).duration")
    page.close()
    return first, asked, drawing


# Installed before the page's own script: the time of the first Enter and the long tasks.
FIRST_OK_PROBE = """
window.kbLongTasks = [];
window.addEventListener('keydown', function (event) {
    if (event.key === 'Enter' && window.kbEnter === undefined) window.kbEnter = event.timeStamp;
}, true);
try {
    new PerformanceObserver(function (list) {
        list.getEntries().forEach(function (entry) { kbLongTasks.push([entry.startTime, entry.duration]); });
    }).observe({ type: 'longtask', buffered: true });
} catch (error) {}
"""


def first_ok_page(browser, slowdown):
    """A fresh page for the first OK: no cache nor service worker, 800 x 600 at ratio 1, the
    probe in place, the processor slowed."""
    page = browser.page()
    page.send("Network.enable")
    page.send("Network.setCacheDisabled", cacheDisabled=True)
    page.send("Network.setBypassServiceWorker", bypass=True)
    page.emulate(800, 600, 1)
    page.send("Page.addScriptToEvaluateOnNewDocument", source=FIRST_OK_PROBE)
    if slowdown > 1:
        page.send("Emulation.setCPUThrottlingRate", rate=slowdown)
    return page


def first_ok(browser, site, slowdown):
    """Enter at once on the first box: (ms to the second box, longest task in ms while drawing)."""
    page = first_ok_page(browser, slowdown)
    page.navigate(site.url)
    page.wait_for("document.body && document.body.dataset.waiting === 'box'", 120)
    page.key("Enter")
    page.wait_for("performance.getEntriesByName('kribbelnest-box').length >= 2", 120)
    page.wait_for("performance.getEntriesByName('kribbelnest-pictures').length > 0", 120)
    delay, longest, after = page.evaluate(
        "(function(){var boxes=performance.getEntriesByName('kribbelnest-box');"
        "var drawn=performance.getEntriesByName('kribbelnest-pictures')[0];"
        "var end=drawn.startTime+drawn.duration;var longest=0,after=0;"
        "kbLongTasks.forEach(function(t){if(t[0]+t[1]>boxes[0].startTime&&t[0]<end)"
        "longest=Math.max(longest,t[1]);if(t[0]>boxes[0].startTime&&t[0]<end)after=Math.max(after,t[1]);});"
        "return [boxes[1].startTime-kbEnter, longest, after];})()")
    page.send("Emulation.setCPUThrottlingRate", rate=1)
    page.close()
    return delay, longest, after


def first_ok_figures(browser, site, runs):
    """Enter on the first box at the processor's own speed and slowed four times: prints the
    figures and returns whether Enter was handled within 100 ms in every run slowed four times."""
    every = True
    for slowdown in (1, 4):
        figures = [first_ok(browser, site, slowdown) for _ in range(runs)]
        delays = [f[0] for f in figures]
        longest = [f[1] for f in figures]
        after = [f[2] for f in figures]
        print("Enter on the first box to the second box, processor %s: %.0f ms median (%s); longest task "
              "from the first box until the pictures are drawn %.0f ms median (%s; 0: none over 50 ms), of "
              "those begun after the first box (the box on the screen) %.0f ms median (%s)" % (
                  "as it is" if slowdown == 1 else "slowed %d times" % slowdown, statistics.median(delays),
                  ", ".join("%.0f" % d for d in delays), statistics.median(longest),
                  ", ".join("%.0f" % t for t in longest), statistics.median(after),
                  ", ".join("%.0f" % t for t in after)))
        if slowdown == 4:
            every = max(delays) <= 100
    return every


# What the DevTools protocol's trace records of the page: the tasks of its main thread, what ran in
# them, and the JavaScript and WebAssembly functions the sampling profiler saw.
TRACE_CATEGORIES = ",".join(["toplevel", "devtools.timeline", "disabled-by-default-devtools.timeline",
                             "blink.user_timing", "v8.execute", "disabled-by-default-v8.cpu_profiler", "v8.wasm", "disabled-by-default-v8.wasm.detailed"])


def trace_events(page):
    """Ends the trace started on the page and returns its events."""
    page.send("Tracing.end")
    while True:
        done = [e for e in page.events if e.get("method") == "Tracing.tracingComplete"]
        if done:
            break
        page._note(json.loads(page.socket.recv()))
    stream = done[0]["params"]["stream"]
    text = ""
    while True:
        chunk = page.send("IO.read", handle=stream, size=1 << 20)
        text += base64.b64decode(chunk["data"]).decode() if chunk.get("base64Encoded") else chunk["data"]
        if chunk.get("eof"):
            break
    page.send("IO.close", handle=stream)
    data = json.loads(text)
    return data["traceEvents"] if isinstance(data, dict) else data


def what_ran(event):
    data = event.get("args", {}).get("data", {}) or {}
    words = [event["name"]]
    for key in ("type", "functionName", "url"):
        if data.get(key):
            words.append(str(data[key]).rsplit("/", 1)[-1] + (":%s" % data["lineNumber"] if key == "url" and
                                                               data.get("lineNumber") else ""))
    return " ".join(words)


def long_tasks(events, limit_ms):
    """The main thread's tasks over limit_ms from the first box until the pictures are drawn: for
    each its start (ms after the first box), its length, the longest events in it and the functions
    the profiler saw most often in it."""
    marks = [e for e in events if e.get("name") == "kribbelnest-box" and e.get("cat") == "blink.user_timing"]
    pid, tid = marks[0]["pid"], marks[0]["tid"]
    first = min(e["ts"] for e in marks)
    drawn = [e["ts"] for e in events if e.get("name") == "kribbelnest-pictures" and e["pid"] == pid]
    end = max(drawn) if drawn else max(e["ts"] for e in events if e["pid"] == pid)
    own = [e for e in events if e.get("pid") == pid and e.get("tid") == tid and e.get("ph") == "X" and "dur" in e]
    tasks = [e for e in own if e["name"] in ("RunTask", "ThreadControllerImpl::RunTask")
             and e["ts"] + e["dur"] > first and e["ts"] < end and e["dur"] > limit_ms * 1000]
    # Nested RunTask events of one task: the outermost only.
    tasks = [t for t in tasks if not any(o is not t and o["ts"] <= t["ts"] and o["ts"] + o["dur"] >= t["ts"] + t["dur"]
                                         and o["dur"] > t["dur"] for o in tasks)]
    # The profiler's samples: (time, node), each profile's clock from its start on.
    nodes, samples, clock = {}, [], {}
    for e in events:
        if e.get("pid") != pid:
            continue
        if e.get("name") == "Profile":
            clock[e["id"]] = e["args"]["data"]["startTime"]
        elif e.get("name") == "ProfileChunk":
            data = e["args"]["data"]
            profile = data.get("cpuProfile", {})
            for node in profile.get("nodes", []):
                nodes[node["id"]] = node
            at = clock.get(e["id"], e["ts"])
            for sample, delta in zip(profile.get("samples", []), data.get("timeDeltas", [])):
                at += delta
                samples.append((at, sample))
            clock[e["id"]] = at

    def stack(node_id):
        names = []
        while node_id in nodes:
            frame = nodes[node_id]["callFrame"]
            names.append(frame.get("functionName") or "(%s)" % frame.get("url", "?").rsplit("/", 1)[-1])
            node_id = nodes[node_id].get("parent")
        return names

    found = []
    for task in sorted(tasks, key=lambda t: t["ts"]):
        inside = [e for e in own if e is not task and e["ts"] >= task["ts"] and e["ts"] + e["dur"] <= task["ts"] + task["dur"]
                  and e["name"] not in ("RunTask", "ThreadControllerImpl::RunTask")]
        inside.sort(key=lambda e: -e["dur"])
        counts = {}
        for at, sample in samples:
            if task["ts"] <= at <= task["ts"] + task["dur"]:
                names = [n for n in stack(sample) if n not in ("(root)", "(program)")]
                leaf = " < ".join(names[:3]) or "(idle or outside JavaScript)"
                counts[leaf] = counts.get(leaf, 0) + 1
        found.append(((task["ts"] - first) / 1000, task["dur"] / 1000,
                      [(what_ran(e), e["dur"] / 1000) for e in inside[:8]],
                      sorted(counts.items(), key=lambda item: -item[1])[:8]))
    return found


def traced_first_ok(browser, site, slowdown, limit_ms):
    """As first_ok, under the DevTools trace: the long tasks named."""
    page = first_ok_page(browser, slowdown)
    page.send("Tracing.start", categories=TRACE_CATEGORIES, transferMode="ReturnAsStream")
    page.navigate(site.url)
    page.wait_for("document.body && document.body.dataset.waiting === 'box'", 120)
    page.key("Enter")
    page.wait_for("performance.getEntriesByName('kribbelnest-box').length >= 2", 120)
    page.wait_for("performance.getEntriesByName('kribbelnest-pictures').length > 0", 120)
    delay = page.evaluate("performance.getEntriesByName('kribbelnest-box')[1].startTime-kbEnter")
    events = trace_events(page)
    page.send("Emulation.setCPUThrottlingRate", rate=1)
    page.close()
    return delay, long_tasks(events, limit_ms)


def trace_main(folder, slowdown, runs, limit_ms=50):
    """measure/web.py --trace SITE [SLOWDOWN] [RUNS]: names the page's long tasks from the first box
    until the pictures are drawn, with Enter pressed at once on the first box."""
    site = chromium.Site(folder)
    browser = chromium.Browser()
    try:
        for run in range(runs):
            delay, found = traced_first_ok(browser, site, slowdown, limit_ms)
            print("run %d, processor slowed %d times: Enter to the second box %.0f ms; %d tasks over %d ms" % (
                run + 1, slowdown, delay, len(found), limit_ms))
            for start, length, inside, functions in found:
                print("  task at %+.0f ms from the first box, %.0f ms long" % (start, length))
                for name, ms in inside:
                    print("    %6.1f ms  %s" % (ms, name))
                for name, count in functions:
                    print("    %4d samples  %s" % (count, name))
    finally:
        browser.close()
        site.stop()
    return 0


def first_ok_main(folder, runs):
    """measure/web.py --first-ok SITE [RUNS]: only the time drawing the pictures and the figures of
    Enter on the first box."""
    site = chromium.Site(folder)
    browser = chromium.Browser()
    try:
        drawing = [web_first_box(browser, site)[2] for _ in range(runs)]
        print("drawing the pictures while the first box shows: %.0f ms median (%s)" % (
            statistics.median(drawing), ", ".join("%.0f" % t for t in drawing)))
        every = first_ok_figures(browser, site, runs)
    finally:
        browser.close()
        site.stop()
    print("  %s (goal Enter handled within 100 ms in every run, processor slowed 4 times)" % (
        "met" if every else "MISSED"))
    return 0 if every else 1


def main():
    if sys.argv[1] == "--first-ok":
        return first_ok_main(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 5)
    if sys.argv[1] == "--trace":
        return trace_main(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 4,
                          int(sys.argv[4]) if len(sys.argv) > 4 else 1)
    folder, game = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    missed = []

    def goal(met, text):
        print("  %s (goal %s)" % ("met" if met else "MISSED", text))
        if not met:
            missed.append(text)

    files = sorted(os.listdir(folder))
    total = sum(gzipped(os.path.join(folder, f)) for f in files)
    raw = sum(os.path.getsize(os.path.join(folder, f)) for f in files)
    site = chromium.Site(folder)
    browser = chromium.Browser()
    try:
        web_times = []
        asked = []
        drawing_times = []
        native = native_first_box(game, runs)
        next(native)  # the native game's uncounted first start
        for _ in range(runs):
            first, asked, drawing = web_first_box(browser, site)
            web_times.append(first)
            drawing_times.append(drawing)
            next(native, None)
        for _ in native:
            pass
        native_times = getattr(native_first_box, "times", [])
        before_box = sorted({path.lstrip("/").split("?")[0] or "index.html" for path in asked})
        before_bytes = sum(gzipped(os.path.join(folder, f)) for f in before_box if os.path.exists(os.path.join(folder, f)))
        needed = sum(gzipped(os.path.join(folder, f)) for f in ("index.html", "kribbelnest.js", "kribbelnest.wasm"))

        print("bytes: the whole site %d KB gzipped (%d KB as stored), %d files" % (total / 1000, raw / 1000, len(files)))
        goal(total <= 300_000, "at most 300 KB in all")
        print("bytes before the first box: %d KB gzipped, all the page asked for by then (%s); of it the page, "
              "script and WebAssembly %d KB" % (before_bytes / 1000, ", ".join(before_box), needed / 1000))
        goal(before_bytes <= 100_000, "at most 100 KB before the first box")
        web_median = statistics.median(web_times)
        native_median = statistics.median(native_times) if native_times else float("nan")
        print("first box: page %.0f ms median (%s), native game %.0f ms median (%s)" % (
            web_median, ", ".join("%.0f" % t for t in web_times), native_median,
            ", ".join("%.0f" % t for t in native_times)))
        goal(web_median <= 3 * native_median, "at most 3 times the native time")
        print("drawing the pictures while the first box shows: %.0f ms median (%s)" % (
            statistics.median(drawing_times), ", ".join("%.0f" % t for t in drawing_times)))

        # Enter on the first box while the pictures are drawn.
        goal(first_ok_figures(browser, site, runs), "Enter handled within 100 ms in every run, processor slowed 4 times")

        # Processor time while the game waits for input, against a blank page: each alone in the
        # browser, after 2 s of rest.
        def task_ms(tab):
            tab.send("Performance.enable", timeDomain="threadTicks")
            time.sleep(2)
            def seconds():
                return {m["name"]: m["value"] for m in tab.send("Performance.getMetrics")["metrics"]}["TaskDuration"]
            start = seconds()
            time.sleep(10)
            return (seconds() - start) * 1000

        blank = browser.page()
        blank.navigate("about:blank")
        blank_ms = task_ms(blank)
        blank.send("Page.close")
        page = browser.page()
        page.emulate(800, 600, 1)
        page.navigate(site.url + "?ini=0,100000,10")
        for _ in range(3):
            page.wait_for("document.body.dataset.waiting === 'box'")
            page.key("Enter")
        page.wait_for("document.body.dataset.waiting === 'input'")
        game_ms = task_ms(page)
        print("processor time over 10 s: page waiting for input %.2f ms, blank page %.2f ms" % (game_ms, blank_ms))
        goal(game_ms <= blank_ms + 0.5, "no more than a blank page (within 0.5 ms of measuring)")

        # Input event to the new die drawn: the first rows copied into the canvas after the event.
        # The game runs (and draws) within the page's own key handler, before a listener added here.
        page.evaluate("(function(){var draw=Module.kbDrawRows;window.kbDraws=[];window.kbKeys=[];"
                      "Module.kbDrawRows=function(){kbDraws.push(performance.now());"
                      "return draw.apply(this,arguments);};"
                      "window.addEventListener('keydown',function(e){kbKeys.push(e.timeStamp);},true);})()")
        delays = []
        for _ in range(30):
            page.wait_for("document.body.dataset.waiting")
            if page.evaluate("document.body.dataset.waiting") == "box":
                page.key("Enter")
                continue
            page.key("w")
            page.wait_for("document.body.dataset.waiting")
            delays.append(page.evaluate("(function(){var k=kbKeys[kbKeys.length-1];"
                                        "var d=kbDraws.filter(function(t){return t>=k;});return d[0]-k;})()"))
        print("input to the new die drawn: median %.2f ms, largest %.2f ms, %d rolls" % (
            statistics.median(delays), max(delays), len(delays)))
        goal(statistics.median(delays) <= 2, "median at most 2 ms")
        errors = page.errors()
        if errors:
            print("console errors:", errors)
    finally:
        browser.close()
        site.stop()
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
