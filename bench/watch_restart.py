#!/usr/bin/env python3
"""Save-to-restart time of --watch in the window, and the show's memory over many reloads.

Runs SHOW --content (a copy of CONTENT_DIR) --watch under a virtual X server and saves show.txt
RELOADS times as editors do (a temporary file renamed over it); every tenth save breaks the file
first, so the window shows the faults, and the next mends it. The time of a save is taken just
before the rename; the restart is the show's line "the show starts again", which it prints once
the new run's first frame is presented. Prints the median, p95 and maximum of the good saves and
the show's resident memory after the first 20 reloads and at the end.
  bench/watch_restart.py [BUILD_DIR] [RELOADS]      (defaults build and 300)
"""
import os
import queue
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build"))
reloads = int(sys.argv[2]) if len(sys.argv) > 2 else 300
show = os.path.join(build, "scrollshow-demo")
work = tempfile.mkdtemp(prefix="watch_restart_")
content = os.path.join(work, "content")
shutil.copytree(os.path.join(root, "content", "scrollshow-demo"), content)
show_txt = os.path.join(content, "show.txt")
good = open(show_txt).read()
broken = good.replace("slide_in_step = ", "slide_in_step = 3 #", 1)

env = dict(os.environ, SDL_AUDIODRIVER="dummy")
runner = subprocess.Popen(
    [os.path.join(root, "tools", "with_xvfb.sh"), show, "--content", content, "--watch",
     "--scale", "1"], stderr=subprocess.PIPE, text=True, env=env)
lines = queue.Queue()


def read_stderr():
    for line in runner.stderr:
        lines.put((time.monotonic(), line.rstrip("\n")))


threading.Thread(target=read_stderr, daemon=True).start()


def save(text):
    temporary = os.path.join(content, ".show.txt.swp")
    with open(temporary, "w") as f:
        f.write(text)
    saved = time.monotonic()
    os.rename(temporary, show_txt)
    return saved


def wait_for(word, timeout=10):
    deadline = time.monotonic() + timeout
    while True:
        at, line = lines.get(timeout=max(0.01, deadline - time.monotonic()))
        if word in line:
            return at


def show_pid():
    """The show itself: the child of the script that started the X server."""
    for _ in range(100):
        for task in os.listdir(f"/proc/{runner.pid}/task"):
            with open(f"/proc/{runner.pid}/task/{task}/children") as f:
                for pid in f.read().split():
                    try:  # the script's short-lived helpers come and go
                        if os.path.basename(os.readlink(f"/proc/{pid}/exe")) == "scrollshow-demo":
                            return int(pid)
                    except OSError:
                        pass
        time.sleep(0.05)
    raise SystemExit("the show did not start")


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])


try:
    pid = show_pid()
    time.sleep(1.0)  # the window and the first run
    times_ms, rss_early = [], None
    for n in range(1, reloads + 1):
        if n % 10 == 0:
            save(broken)
            wait_for("slide_in_step")
            time.sleep(0.1)
        saved = save(good)
        times_ms.append((wait_for("starts again") - saved) * 1000)
        time.sleep(0.1)  # a little of the show before the next save
        if n == 20:
            rss_early = resident_kib(pid)
    rss_end = resident_kib(pid)
    times_ms.sort()
    p95 = times_ms[int(0.95 * (len(times_ms) - 1))]
    print(f"save to restart over {reloads} reloads: median {statistics.median(times_ms):.1f} ms, "
          f"p95 {p95:.1f} ms, maximum {times_ms[-1]:.1f} ms")
    print(f"resident memory: {rss_early} KiB after 20 reloads, {rss_end} KiB after {reloads}")
finally:
    runner.terminate()
    runner.wait()
    shutil.rmtree(work)
