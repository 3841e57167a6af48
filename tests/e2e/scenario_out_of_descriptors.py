#!/usr/bin/python3
"""Quaylight lives through running out of descriptors, and its ways in come back with them.

With the running application's descriptor limit lowered to exactly what it has open (and a
few more, in turn), a click on the tray icon asks it to open the panel: it must not die,
whatever it can or cannot show then. Once the limit is raised again, within a few seconds
the hook server takes a relay's call and a second launch is heard (exit 0) and opens the
panel."""
import os
import resource
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quaylight_e2e as e2e  # noqa: E402


def open_descriptors(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def hook_server_takes_a_call(run):
    """True once the hook server accepted a connection and closed it after reading a line:
    a connection left in the backlog is never closed by the other end."""
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(1.0)
    try:
        s.connect(run.socket_path)
        s.sendall(b"{}\n")
        s.shutdown(socket.SHUT_WR)
        while s.recv(256):
            pass
        return True
    except OSError:  # refused, no socket yet, or no answer within the second
        return False
    finally:
        s.close()


def test(run):
    run.write_settings("[bool]\nagentConnections.claude.configured=true\n"
                       "launchAtLoginOfferCompleted=true\nquaylightOnboardingComplete=true\n"
                       "walkthroughCompleted=true\n")
    app = run.start_app_with_usual_descriptor_limit()
    icon = run.docked_icon()
    cx, cy = icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2
    e2e.wait_for("the hook server takes a call", lambda: hook_server_takes_a_call(run))

    for spare in (0, 1, 2, 4, 6):
        _, app_hard = resource.prlimit(app.pid, resource.RLIMIT_NOFILE)
        limit = open_descriptors(app.pid) + spare
        resource.prlimit(app.pid, resource.RLIMIT_NOFILE, (limit, app_hard))
        run.click(cx, cy)
        e2e.stays(f"the application lives after a click with {spare} descriptors to spare",
                  lambda: app.poll() is None, duration=2.0)
        if os.environ.get("E2E_SHOTS"):
            run.screenshot(f"shot-{spare}-spare")
        resource.prlimit(app.pid, resource.RLIMIT_NOFILE, (1024, app_hard))
        e2e.check(app.poll() is None, "the application still runs")
        e2e.wait_for("the hook server takes a call again", lambda: hook_server_takes_a_call(run), timeout=e2e.patient(8))
        if run.panel_window(True)():
            run.key("Escape")
            run.wait_panel(False, "Escape")
        e2e.launch_again_heard(run)
        run.wait_panel(True, "the second launch")
        run.key("Escape")
        run.wait_panel(False, "Escape")
        e2e.check(app.poll() is None, "the application still runs")
        e2e.ok(f"with {spare} descriptors to spare the application lived and its sockets came back")

    # The panel showed its error where it could not scan; the log says why, once an opening.
    with open(os.path.join(run.dir, "app.log"), errors="replace") as f:
        failed = [line for line in f if "The panel could not read the local ports" in line]
    e2e.check(1 <= len(failed) <= 5 and "no descriptor is left" in failed[0],
              f"each failed opening logged one line saying no descriptor was left ({failed})")


# The undefined-behaviour sanitizer checks an object's type by copying its memory through a
# pipe: with no descriptor left it cannot, and reports every object it has not met before as
# broken (nor can it read its suppressions then, which it reads only at its first report).
test.unsanitized_only = "the sanitizer's type check needs free descriptors of its own"


if __name__ == "__main__":
    sys.exit(e2e.main(test))
