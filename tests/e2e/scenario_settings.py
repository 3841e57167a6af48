#!/usr/bin/python3
"""First run and the settings popout, the way a person does them: a fresh start shows the
launch-at-login offer, then the welcome tour, then the list; in the settings popout "Row
size" makes the listener rows shorter, "Open Quaylight at login" writes the autostart
entry, and the shortcut switch decides whether Super+Alt+P opens the panel. Each change is
read back from the settings file and from what the user sees (accessibility tree, X11).
With Settings open the keyboard stays in the panel (no window of its own takes it under a
window manager): a key typed into the shortcut key field is stored, and Escape closes the
panel. A row-field flag saved into the file by hand (a copy renamed over it) while Settings
is open stays when another row-field tile is clicked, and its switch turns on."""
# profiles: bare xfce lxqt tint2
import configparser
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quaylight_e2e as e2e  # noqa: E402

def settings_path(run):
    return os.path.join(run.home, ".config", "Quaylight", "Quaylight.conf")


def stored(run):
    """The settings file as the application wrote it: {group: {key: value}}."""
    parser = configparser.RawConfigParser()
    parser.optionxform = str
    parser.read(settings_path(run))
    return {s: dict(parser.items(s)) for s in parser.sections()}


def stored_value(run, key):
    for values in stored(run).values():
        if key in values:
            return values[key]
    return None


def shown(tree, name, role=None):
    return next((n for n in tree["nodes"] if n["name"] == name and "showing" in n["states"]
                 and (role is None or n["role"] == role)), None)


def press(run, name, role=None):
    """Clicks a control found by its accessible name, in the panel's visible part."""
    last = {}

    def find():
        node = shown(run.atspi(), name, role)
        if not node or not node["extents"]:
            return None
        x, y, w, h = node["extents"]
        if not 0 < y + h // 2 < 800:
            return None
        # A control that is still sliding in moves between two reads: click it once it rests.
        resting = last.get("extents") == node["extents"]
        last["extents"] = node["extents"]
        return node if resting else None
    node = e2e.wait_for(f"AT-SPI: '{name}' on screen", find)
    x, y, w, h = node["extents"]
    run.click(x + w // 2, y + h // 2)
    return node


def save_by_rename(run, key, value):
    """A hand edit of one Boolean, saved the way editors save: a copy renamed over the file."""
    path = settings_path(run)
    with open(path) as f:
        lines = f.read().splitlines()
    kept = [line for line in lines if not line.startswith(key + "=")]
    if "[bool]" not in kept:
        kept.append("[bool]")
    kept.insert(kept.index("[bool]") + 1, f"{key}={value}")
    with open(path + ".edited", "w") as f:
        f.write("\n".join(kept) + "\n")
    os.rename(path + ".edited", path)


def scroll_to(run, panel, name, role):
    """Turns the wheel over the settings until the control stands well inside the panel."""
    run.run("xdotool", "mousemove", str(panel["x"] + 350), str(panel["y"] + 300))

    def placed():
        # Out of the view a control does not read as showing, and a card scrolled wholly out
        # lists none of its controls: the wheel turns down until it comes.
        node = next((n for n in run.atspi()["nodes"] if n["name"] == name and n["role"] == role and n["extents"]),
                    None)
        if not node:
            run.run("xdotool", "click", "5")
            return None
        middle = node["extents"][1] + node["extents"][3] // 2
        if middle < panel["y"] + 140:
            run.run("xdotool", "click", "4")
        elif middle > panel["y"] + panel["h"] - 80:
            run.run("xdotool", "click", "5")
        elif "showing" in node["states"]:
            return node
        return None
    return e2e.wait_for(f"'{name}' scrolled into the panel", placed)


def checked(run, name):
    node = shown(run.atspi(), name, "check box")
    return node is not None and "checked" in node["states"]


def row_height(run, pid):
    """Height of the list row that names `pid` (the label's parent in the tree)."""
    nodes = run.atspi()["nodes"]
    for i, n in enumerate(nodes):
        if n["name"] == f"PID {pid}" and "showing" in n["states"]:
            for p in reversed(nodes[:i]):
                if p["depth"] == n["depth"] - 1:
                    return p["extents"][3] if p["extents"] else None
    return None


def test(run):
    listener, port = e2e.start_own_listener(run)

    # A fresh first run: no settings file at all.
    run.start_app()
    icon = run.docked_icon()
    cx, cy = icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2
    if not run.panel_window(True)():
        run.click(cx, cy)
    panel = run.wait_panel(True, "the first start")
    e2e.wait_for("AT-SPI: the launch-at-login offer", lambda: shown(run.atspi(), "Open at Login", "push button"))
    e2e.ok("the offer shows first")
    if os.environ.get("E2E_SHOTS"):
        run.screenshot("shot-offer")
    press(run, "Not now")
    e2e.wait_for("AT-SPI: the welcome tour", lambda: shown(run.atspi(), "Skip"))
    e2e.ok("then the welcome tour")
    if os.environ.get("E2E_SHOTS"):
        run.screenshot("shot-tour")
    press(run, "Skip")
    # The panel opens on Agents while agents run on the machine: choose Ports first.
    press(run, "Ports view")
    e2e.wait_view_selected(run, "Ports view")
    # ...and every port: with an agent running, the list opens on the agents' ports.
    press(run, "All ports filter")
    e2e.wait_for("AT-SPI: the list's search field", lambda: shown(run.atspi(), "Search listeners"))
    e2e.ok("then the list")
    for key in ("launchAtLoginOfferCompleted", "walkthroughCompleted", "quaylightOnboardingComplete"):
        e2e.check(stored_value(run, key) == "true", f"{key} stored true")
    e2e.check(stored_value(run, "launchAtLoginEnabled") == "false", "launchAtLoginEnabled stored false")

    # Our row, alone under the search, at its comfortable height.
    run.click(panel["x"] + 400, panel["y"] + 81)
    run.run("xdotool", "type", "--delay", "30", str(port))
    comfortable = e2e.wait_for("the listener's row", lambda: row_height(run, listener.pid))
    e2e.ok(f"the row is {comfortable}px high")

    # Row size: Compact, stored, and the row is shorter.
    press(run, "Settings", "push button")
    press(run, "Row size", "combo box")
    press(run, "Compact")
    e2e.wait_for("display.rowDensity stored compact", lambda: stored_value(run, "display.rowDensity") == "compact")
    e2e.ok("Row size: compact stored")
    if os.environ.get("E2E_SHOTS"):
        run.screenshot("shot-settings")

    # The shortcut switch: off stores false; Super+Alt+P no longer opens the panel.
    press(run, "Keyboard shortcut", "check box")
    e2e.wait_for("the shortcut stored off", lambda: stored_value(run, "controls.globalShortcutEnabled") == "false")
    e2e.ok("the shortcut switch: off stored")

    # Open Quaylight at login: on writes the autostart entry and stores true.
    autostart = os.path.join(run.home, ".config", "autostart", "quaylight.desktop")
    e2e.check(not os.path.exists(autostart), "no autostart entry yet")
    run.run("xdotool", "mousemove", str(panel["x"] + 350), str(panel["y"] + 300))
    for _ in range(12):
        run.run("xdotool", "click", "5")
    press(run, "Open Quaylight at login", "check box")
    e2e.wait_for("the autostart entry", lambda: os.path.exists(autostart))
    with open(autostart) as f:
        entry = f.read()
    program = next((line[len("Exec="):].split()[0].strip('"') for line in entry.splitlines()
                    if line.startswith("Exec=")), None)
    e2e.check(program and os.path.realpath(program) == os.path.realpath(run.app_path),
              f"the autostart entry starts the quaylight command ({program})")
    e2e.wait_for("launchAtLoginEnabled stored true", lambda: stored_value(run, "launchAtLoginEnabled") == "true")
    e2e.ok("Open Quaylight at login: the entry exists and true is stored")

    # Back to the list: the row is shorter now.
    press(run, "Close Settings", "push button")
    compact = e2e.wait_for("the listener's row", lambda: row_height(run, listener.pid))
    e2e.check(compact < comfortable, f"the compact row ({compact}px) is shorter than the comfortable one "
              f"({comfortable}px)")

    run.key("Escape")
    run.wait_panel(False, "Escape")
    run.key("super+alt+p")
    e2e.stays("Super+Alt+P leaves the panel closed with the shortcut off", run.panel_window(False))
    run.click(cx, cy)
    run.wait_panel(True, "a click on the icon")
    press(run, "Settings", "push button")
    press(run, "Keyboard shortcut", "check box")
    e2e.wait_for("the shortcut stored on", lambda: stored_value(run, "controls.globalShortcutEnabled") == "true")
    run.key("Escape")
    # The switch grabbed the key before the panel took the Escape: nothing to wait for here.
    run.wait_panel(False, "Escape")
    run.key("super+alt+p")
    panel = run.wait_panel(True, "Super+Alt+P with the shortcut on again")
    e2e.ok("the shortcut switch decides whether Super+Alt+P opens the panel")

    # Settings keeps the keyboard: typing into the shortcut key field, then Escape. (Settings
    # was left open, so the panel opens on it; opened again, to go through its opening.)
    if e2e.wait_for("AT-SPI: the panel's tree", lambda: run.atspi()["found"]) and shown(run.atspi(), "Close Settings"):
        press(run, "Close Settings", "push button")
    press(run, "Settings", "push button")
    e2e.wait_for("AT-SPI: the shortcut key field", lambda: shown(run.atspi(), "Shortcut key"))
    e2e.wait_for("keyboard focus on the panel with Settings open", lambda: run.focused_window() == panel["id"])
    e2e.ok("with Settings open the keyboard is in the panel")
    before = stored_value(run, "controls.globalShortcut")
    press(run, "Shortcut key")
    run.key("ctrl+a")
    run.run("xdotool", "type", "--delay", "30", "k")
    e2e.wait_for("the typed key stored", lambda: (stored_value(run, "controls.globalShortcut") or "") != (before or "")
                 and "K" in (stored_value(run, "controls.globalShortcut") or "").upper())
    e2e.ok(f"a key typed into the shortcut key field is stored ({stored_value(run, 'controls.globalShortcut')})")
    run.key("Escape")
    run.wait_panel(False, "Escape with Settings open")
    e2e.ok("Escape closes the panel with Settings open")

    # A row-field flag saved by hand (by rename) while Settings is open stays when another
    # tile is clicked, and the switches show what the file says then.
    run.click(cx, cy)
    panel = run.wait_panel(True, "a click on the icon")
    e2e.wait_for("AT-SPI: the panel's tree", lambda: run.atspi()["found"])
    if not shown(run.atspi(), "Close Settings"):
        press(run, "Settings", "push button")
    scroll_to(run, panel, "Port number", "check box")
    e2e.check(checked(run, "Port number") and not checked(run, "CPU usage"), "the Port tile on, the CPU tile off")
    save_by_rename(run, "display.showCPU", "true")
    press(run, "Port number", "check box")
    e2e.wait_for("display.showPort stored false", lambda: stored_value(run, "display.showPort") == "false")
    e2e.check(stored_value(run, "display.showCPU") == "true",
              f"display.showCPU saved by hand stays true (the file says {stored_value(run, 'display.showCPU')})")
    e2e.wait_for("the CPU tile on and the Port tile off", lambda: checked(run, "CPU usage")
                 and not checked(run, "Port number"))
    e2e.ok("a flag saved by hand while Settings is open stays, and its tile shows it")
    run.key("Escape")
    run.wait_panel(False, "Escape after the row fields")


if __name__ == "__main__":
    sys.exit(e2e.main(test))
