#!/usr/bin/python3
"""What one persistent screen-reader connection (atspi_client.py) reads of the panel's views:
only what stands in a view's visible part reads "showing", and every object the keys land on
has a name to say.

Agents tab: agent-like processes of the test's own (shells under the executable name
"codex", in a project folder of the test's own, found by a search for it) run under four
host apps (shells copied under terminal and editor names), so the tab lists four host
sections, more than its view holds. The headers that stand in the view read showing, those
below it (and, once the list is scrolled to its end, above it) do not.

Settings: the controls in the visible part read showing, those below the fold do not; then
Tab walks the controls, and every object that takes the focus has a name.

Ports list: a listener of the test's own, narrowed to its row by a search, is stopped with k
and Return; on the card (Tab included) and on the list the stop emptied, the focused object
has a name."""
import os
import shutil
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quaylight_e2e as e2e  # noqa: E402
from scenario_agents_tab import agent_project  # noqa: E402
from scenario_lists_shrink_reader import open_panel_read, search_for, show_view_read, start_app_read  # noqa: E402

PROJECT = "readerview"
# Executables the host recognition knows, and the section names they read as.
HOSTS = {"alacritty": "Alacritty", "wezterm": "WezTerm", "ghostty": "Ghostty", "code": "VS Code"}
# Enough rows that the sections outgrow the view; few, and ended once read, since the agents of
# every scenario running at the same time are listed in each one's Agents tab.
PER_HOST = 2
# A whole walk of the panel takes the reader seconds on a busy machine.
READ = max(e2e.TIMEOUT, 60)
SETTINGS_TABS = 12


def subtree(tree, at):
    nodes = tree["nodes"]
    end = at + 1
    while end < len(nodes) and nodes[end]["depth"] > nodes[at]["depth"]:
        end += 1
    return nodes[at:end]


def parent_index(nodes, at):
    return next((i for i in range(at - 1, -1, -1) if nodes[i]["depth"] == nodes[at]["depth"] - 1), None)


def intersects(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def showing(n):
    return "showing" in n["states"]


def where(n):
    return f"{n['role']} {n['name']!r} at {n['extents']}"


def test(run):
    run.write_settings("[bool]\nlaunchAtLoginOfferCompleted=true\nquaylightOnboardingComplete=true\n"
                       "walkthroughCompleted=true\n[text]\ndisplay.defaultFilter=all\n")
    project, codex, script = agent_project(run, PROJECT)
    agents = []
    for host in HOSTS:
        path = os.path.join(run.dir, host)
        shutil.copy("/bin/dash", path)
        for i in range(PER_HOST):
            agents.append(run.spawn(f"{host}{i}", [path, "-c", f"{codex} -c 'cd {project} && {e2e.SYS_PY} {script};"
                                                   f" exit 0'; exit 0"]))
    e2e.ok(f"{len(agents)} agent-like processes (codex) in {PROJECT} under {', '.join(HOSTS)}")
    listener, port = e2e.start_own_listener(run)

    client, tree = start_app_read(run)

    panel = open_panel_read(run)

    def show_view(view, x):
        show_view_read(run, panel, tree, view, x)

    # ---- Agents: the host sections' headers
    show_view("Agents view", 102)
    search_for(run, panel, PROJECT)

    def sections(t):
        """The 'Agent sessions' view's place, and its host sections (the nodes that list rows)."""
        nodes = t["nodes"]
        at = next((i for i, n in enumerate(nodes) if n["name"] == "Agent sessions"), None)
        if at is None or not nodes[at]["extents"]:
            return None, []
        found = []
        for n in subtree(t, at):
            if any((n["name"] or "").startswith(f"{name}, ") and (n["name"] or "").endswith(f"{PER_HOST} agents")
                   for name in HOSTS.values()):
                found.append(n)
        return nodes[at]["extents"], found

    def every_section():
        t = tree()
        view, found = sections(t)
        return (view, found) if len(found) == len(HOSTS) else None
    view, found = e2e.wait_for("the reader: every agent's row in its host's section", every_section,
                               timeout=READ, interval=0.3)

    def headers_follow_the_view(view, found):
        inside = [n for n in found if n["extents"] and intersects(n["extents"], view)]
        outside = [n for n in found if n not in inside]
        wrong = [where(n) for n in inside if not showing(n)] + [where(n) for n in outside if showing(n)]
        e2e.check(not wrong, f"headers in the view {view} read showing, the others not (wrong: {wrong})")
        return inside, outside
    inside, outside = headers_follow_the_view(view, found)
    e2e.check(inside and outside, f"some headers in the view ({len(inside)}) and some below it ({len(outside)})")
    e2e.ok(f"{len(inside)} headers in the view read showing, {len(outside)} below it do not")

    # Scrolled to the end: the first header is above the view.
    x, y, w, h = view
    run.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2))
    for _ in range(30):
        run.run("xdotool", "click", "5")

    def first_above():
        view, found = sections(tree())
        above = [n for n in found if n["extents"] and n["extents"][1] + n["extents"][3] <= view[1]]
        return (view, found) if above else None
    view, found = e2e.wait_for("the reader: a header above the scrolled view", first_above, timeout=READ, interval=0.3)
    headers_follow_the_view(view, found)
    e2e.ok("scrolled to the end, the headers above the view do not read showing")
    for agent in agents:
        for pid in e2e._descendants(agent.pid):
            os.kill(pid, signal.SIGTERM)
        agent.terminate()

    def focused_names(t):
        """Every object that reads focused now: each must have a name."""
        return [n for n in t["nodes"] if "focused" in n["states"]]

    def check_focus_named(what, since):
        t = tree()
        # An object gone before the reader could ask it (a row that left) is no stop to name.
        heard = [f for f in t["focus"][since:] if f["role"] is not None]
        nameless = [f for f in heard if not (f["name"] or "").strip()]
        nameless += [where(n) for n in focused_names(t) if not (n["name"] or "").strip()]
        e2e.check(not nameless, f"{what}: every focused object has a name (heard {heard[-3:]}; nameless: {nameless})")
        return t

    def tabs_land_on_names(what, presses, since):
        """Tab `presses` times: whatever holds the keys meanwhile has a name."""
        for _ in range(presses):
            run.key("Tab")
        e2e.stays(f"{what} after Tab: every focused object has a name",
                  lambda: not [n for n in focused_names(tree()) if not (n["name"] or "").strip()], duration=2)
        check_focus_named(f"{what}, after Tab", since)

    # ---- Settings: below the fold, and every Tab stop
    client.press("Settings")

    def settings_column():
        t = tree()
        nodes = t["nodes"]
        at = next((i for i, n in enumerate(nodes) if n["name"] == "Settings cards" and showing(n)), None)
        if at is None:
            return None
        viewport = nodes[parent_index(nodes, at)]
        below = [n for n in subtree(t, at)[1:] if n["extents"] and n["extents"][1] >= viewport["extents"][1]
                 + viewport["extents"][3]]
        return (viewport["extents"], subtree(t, at)[1:], below) if below else None
    view, column, below = e2e.wait_for("the reader: the settings, some of them below the fold", settings_column,
                                       timeout=READ, interval=0.3)
    wrong = [where(n) for n in column if n["extents"] and not intersects(n["extents"], view) and showing(n)]
    e2e.check(not wrong, f"nothing of the settings outside the view {view} reads showing (wrong: {wrong[:8]}"
              f"{' …' if len(wrong) > 8 else ''}; {len(wrong)} in all)")
    visible = [n for n in column if n["role"] == "combo box" and n["name"] == "Open showing"]
    e2e.check(visible and showing(visible[0]), "the first setting, 'Open showing', reads showing")
    e2e.ok("only the settings in the view read showing")

    heard = len(tree()["focus"])
    seen = []
    for i in range(SETTINGS_TABS):
        run.key("Tab")
        e2e.wait_for(f"the reader hears Tab {i + 1} land", lambda: len(tree()["focus"]) > heard, timeout=READ,
                     interval=0.2)
        t = check_focus_named(f"Settings, Tab {i + 1}", heard)
        heard = len(t["focus"])
        seen.append(t["focus"][-1]["name"])
    e2e.ok(f"every Tab stop in Settings has a name: {seen}")
    client.press("Close Settings")
    e2e.wait_for("the reader: the settings closed", lambda: not any(
        n["name"] == "Settings cards" and showing(n) for n in tree()["nodes"]), timeout=READ, interval=0.3)

    # ---- Ports: the stop card and the list it empties
    show_view("Ports view", 42)
    run.click(panel["x"] + 400, panel["y"] + 81)
    run.key("ctrl+a", "BackSpace")
    run.run("xdotool", "type", "--delay", "30", str(port))
    e2e.wait_for("the reader: our listener's row alone", lambda: [
        n["name"] for n in tree()["nodes"] if n["role"] == "label" and (n["name"] or "").startswith("PID ")
        and showing(n)] == [f"PID {listener.pid}"], timeout=READ, interval=0.3)
    run.key("Down")
    e2e.wait_for("the reader: the list holds the keys", lambda: any(
        n["name"] == "Listeners" and "focused" in n["states"] for n in tree()["nodes"]), timeout=READ, interval=0.3)
    before = len(tree()["focus"])
    run.key("k")
    e2e.wait_for("the reader: the kill card", lambda: any(
        (n["name"] or "").endswith(f"(PID {listener.pid})?") and showing(n) for n in tree()["nodes"]),
        timeout=READ, interval=0.3)
    e2e.wait_for("the reader hears the card take the focus", lambda: len(tree()["focus"]) > before, timeout=READ,
                 interval=0.2)
    check_focus_named("the stop card", before)
    tabs_land_on_names("the stop card", 3, before)
    e2e.ok("on the stop card, every focused object has a name")

    before = len(tree()["focus"])
    run.key("Return")
    e2e.wait_for("the listener ended", lambda: listener.poll() is not None)
    e2e.wait_for("the reader: the emptied list", lambda: not any(
        (n["name"] or "") == f"PID {listener.pid}" and showing(n) for n in tree()["nodes"]), timeout=READ,
        interval=0.3)
    e2e.wait_for("the reader: something holds the keys", lambda: focused_names(tree()), timeout=READ, interval=0.3)
    check_focus_named("the list the stop emptied", before)
    tabs_land_on_names("the list the stop emptied", 2, before)
    e2e.ok(f"on the emptied list, the keys are on named objects: {[f['name'] for f in tree()['focus'][before:]]}")
    client.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test))
