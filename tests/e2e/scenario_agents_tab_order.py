#!/usr/bin/python3
"""Tab from the search field of the Agents tab reaches the first row, as in the Ports list,
and goes on down the rows in the order they stand.

Agent-like processes of the test's own (shells under the executable name "codex", each
with a child listening on 127.0.0.1, in a project folder of the test's own) start while the
open panel's search names that folder, and fill the list past one screen. Then, each time
after a click into the search field, Tab four times, with the keyboard focus read from the
accessibility tree after each: as opened, opened again, after the wheel scrolled the list
down and up, after it scrolled down to the end (the rows at the top then have no widgets), after a search that left no row and the folder's again, and after the search
typed anew letter by letter. Each time the four rows at the top come in order.

The machine may run other agents: the search leaves only the test's own rows."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quaylight_e2e as e2e  # noqa: E402
from scenario_agents_tab import ONBOARDED, project_agents  # noqa: E402
from scenario_lists_shrink_reader import subtree_of  # noqa: E402

AGENTS = 19
PROJECT = "taborderdemo"
READ = max(e2e.TIMEOUT, 60)


def test(run):
    run.write_settings(ONBOARDED)
    spawn = project_agents(run, PROJECT)
    run.start_app()
    icon = run.docked_icon()
    run.click(icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2)
    panel = run.wait_panel(True, "a click on the icon")
    e2e.wait_for("keyboard focus on the panel", lambda: run.focused_window() == panel["id"])
    run.click(panel["x"] + 102, panel["y"] + 81)
    e2e.wait_view_selected(run, "Agents view")
    run.click(panel["x"] + 400, panel["y"] + 81)
    run.run("xdotool", "type", "--delay", "30", PROJECT)
    # They start while the panel shows the search: their rows come into the open list.
    agents = [spawn() for _ in range(AGENTS)]
    e2e.ok(f"{AGENTS} agent-like processes (codex) in {PROJECT}, each with a listening child")
    pids = [f"PID {a.pid}," for a in agents]

    def rows():
        """The rows of the list as the tree lists them (the order they stand on screen), once
        every agent has one."""
        tree = run.atspi()
        listed = [n for n in subtree_of(tree, "Agent sessions") or [] if n["role"] == "list item"
                  and any(p in (n["name"] or "") for p in pids)]
        names = [n["name"] for n in listed]
        return (tree, names) if len(names) == AGENTS else None
    tree, names = e2e.wait_for("AT-SPI: a row for every agent", rows, timeout=READ, interval=0.3)
    e2e.ok(f"the list shows {len(names)} rows of our agents")
    def focused_row():
        tree = run.atspi()
        focused = [n for n in tree["nodes"] if "focused" in n["states"] and any(p in (n["name"] or "") for p in pids)]
        return focused[0]["name"] if len(focused) == 1 else None

    def tabs(when):
        """Into the search field by a click, then Tab four times: the rows reached, by place."""
        run.click(panel["x"] + 400, panel["y"] + 81)
        e2e.wait_for("the search field focused", lambda: next(
            (n for n in run.atspi()["nodes"] if n["name"] == "Search agents" and "focused" in n["states"]), None))
        reached = []
        for step in range(4):
            run.key("Tab")
            try:
                name = e2e.wait_for(f"a row focused after Tab #{step + 1}", focused_row)
            except e2e.Fail as e:
                focused = [f"{n['role']} {n['name']!r} {n['states']}" for n in run.atspi()["nodes"]
                           if "focused" in n["states"]]
                raise e2e.Fail(f"{when}: {e}; focused: {focused}") from None
            pid = next(p for p in pids if p in name)
            reached.append(next((i + 1 for i, n in enumerate(names) if pid in n), None))
        e2e.log(f"{when}: Tab from the search field reaches rows {reached}")
        return reached

    results = {"as opened": tabs("as opened")}
    run.key("Escape")
    run.wait_panel(False, "Escape")
    run.click(icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2)
    run.wait_panel(True, "a click on the icon")
    e2e.wait_view_selected(run, "Agents view")
    results["opened again"] = tabs("opened again")
    run.run("xdotool", "mousemove", str(panel["x"] + 300), str(panel["y"] + 300))
    for _ in range(12):
        run.run("xdotool", "click", "5")
    for _ in range(12):
        run.run("xdotool", "click", "4")
    results["scrolled down and up"] = tabs("scrolled down and up")
    # Scrolled down to the end: the first rows have no widgets then, and the first Tab still
    # brings the first row into view.
    run.run("xdotool", "mousemove", str(panel["x"] + 300), str(panel["y"] + 300))
    for _ in range(12):
        run.run("xdotool", "click", "5")
    results["scrolled down"] = tabs("scrolled down")
    # A search that matches none of them, then the project again: every row comes back.
    run.click(panel["x"] + 400, panel["y"] + 81)
    run.key("ctrl+a")
    run.run("xdotool", "type", "--delay", "30", "qqzzxx")
    e2e.wait_for("AT-SPI: no row left", lambda: not any(
        n["role"] == "list item" and "showing" in n["states"] and any(p in (n["name"] or "") for p in pids)
        for n in run.atspi()["nodes"]))
    run.key("ctrl+a")
    run.run("xdotool", "type", "--delay", "30", PROJECT)
    e2e.wait_for("AT-SPI: every row back", rows, timeout=READ, interval=0.3)
    results["searched away and back"] = tabs("searched away and back")
    # The search cleared and typed again letter by letter.
    run.click(panel["x"] + 400, panel["y"] + 81)
    run.key("ctrl+a", "BackSpace")
    run.run("xdotool", "type", "--delay", "120", PROJECT)
    e2e.wait_for("AT-SPI: every row back", rows, timeout=READ, interval=0.3)
    results["typed again"] = tabs("typed again")
    e2e.check(all(r == [1, 2, 3, 4] for r in results.values()), f"Tab reaches rows 1, 2, 3, 4 each time: {results}")

if __name__ == "__main__":
    sys.exit(e2e.main(test))
