#!/usr/bin/python3
"""Launching Quaylight again while it runs (from the application menu or a terminal) opens the
running one's panel, as a click on its icon would, with the keyboard in it; the second launch
prints "Quaylight is already running." and exits 0, and the first keeps running. Launched
again while the panel is open, the panel stays open.

The way in stays open whatever else connects: the application runs with the session's usual
1,024 descriptors, and 1,100 idle connections to its socket neither stop a launch from
opening the panel while they are held nor after they are gone. A launch that gets no answer
(the running one is stopped) says so in one "error: " line, exits 1, and the panel does not
open behind its back once the running one goes on."""
# profiles: bare xfce
import os
import signal
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quaylight_e2e as e2e  # noqa: E402


def doorbell_path(run):
    # Beside the instance lock while the path stays below 104 bytes, else in the runtime folder.
    preferred = os.path.join(run.home, ".local/share/Quaylight/instance.sock")
    if len(preferred.encode()) < 104:
        return preferred
    return os.path.join(run.xdg, "quaylight", "instance.sock")


def open_and_close_panel(run, after):
    e2e.launch_again_heard(run)
    run.wait_panel(True, after)
    run.key("Escape")
    run.wait_panel(False, "Escape")


def test(run):
    run.write_settings("[bool]\nlaunchAtLoginOfferCompleted=true\nquaylightOnboardingComplete=true\n"
                       "walkthroughCompleted=true\n")
    app = run.start_app_with_usual_descriptor_limit()
    with open(f"/proc/{app.pid}/limits") as limits:
        e2e.check(any(line.startswith("Max open files") and line.split()[3] == "1024" for line in limits),
                  "the application may have 1,024 descriptors")
    run.docked_icon()
    e2e.stays("the panel is closed after the start", run.panel_window(False), duration=0.3)

    e2e.launch_again_heard(run)
    panel = run.wait_panel(True, "a second launch")
    e2e.wait_for("keyboard focus on the panel", lambda: run.focused_window() == panel["id"])
    e2e.ok("a second launch opened the panel with the keyboard in it")

    e2e.launch_again_heard(run)
    e2e.stays("the panel stays open after another launch", run.panel_window(True), duration=0.5)
    e2e.check(app.poll() is None, "the first instance still runs")
    run.key("Escape")
    run.wait_panel(False, "Escape")

    # 1,100 callers that never say a word, more than the application has descriptors.
    path = doorbell_path(run)
    idle = []
    for _ in range(1100):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.setblocking(False)
        idle.append(s)

        def connected(s=s):
            try:
                s.connect(path)
                return True
            except BlockingIOError:  # the backlog is full until the application takes some
                return False
        e2e.wait_for("a connection past a full backlog", connected, interval=0.005)
    e2e.ok("1,100 idle connections made")
    open_and_close_panel(run, "a launch while 1,100 idle connections are held")
    for s in idle:
        s.close()
    open_and_close_panel(run, "a launch after the idle connections closed")
    e2e.check(app.poll() is None, "the first instance still runs")

    # Stopped, the running one cannot answer: the launch says so and fails.
    os.kill(app.pid, signal.SIGSTOP)
    try:
        r = e2e.launch_again(run)
    finally:
        os.kill(app.pid, signal.SIGCONT)
    lines = r.stderr.splitlines()
    e2e.check(r.returncode == 1 and len(lines) == 1 and lines[0].startswith("error: ") and
              "did not answer" in lines[0], f"an unanswered launch says so in one line and exits 1 ({r.stderr!r})")
    e2e.stays("the panel stays closed once the stopped instance goes on", run.panel_window(False), duration=1.0)
    open_and_close_panel(run, "a launch after the instance went on")


if __name__ == "__main__":
    sys.exit(e2e.main(test))
