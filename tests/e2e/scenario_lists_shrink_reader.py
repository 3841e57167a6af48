#!/usr/bin/python3
"""Rows leave the two lists while one persistent screen-reader connection walks them and asks
for children by the indexes it counted a moment before (atspi_client.py asks every node that
has fewer children than on its walk before for the ones it had).

Agents tab: agent-like processes of the test's own (shells under the executable name
"codex", each with a child listening on 127.0.0.1, in a project folder of the test's own,
found by a search for it) fill the list past one screen: its scroll area, "Agent sessions",
shows a vertical scroll bar. Then they end one by one until the list fits and the bar hides:
the reader, which counted the bar as the area's second child, asks for it by that index.

Ports list: listeners of the test's own fill the list past one screen; a search for one of
their ports narrows it to one row, the search is cleared, and then the listeners end.

The application must live through all of it, and the reader must have asked the scroll area
and the list for the children they had. The machine may run other agents and listeners: the
scenario acts only on its own and counts only its own rows."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quaylight_e2e as e2e  # noqa: E402
from atspi_client import AtspiClient  # noqa: E402
from scenario_agents_tab import project_agents  # noqa: E402

AGENTS = 9      # closed rows: more than the Agents list shows at once
LISTENERS = 14  # rows: more than the Ports list shows at once
PROJECT = "shrinkdemo"
# An agent's row leaves when the process inventory next looks, or, for a session counted as
# working, when its finished row expires half a minute later.
ROW_LEAVES = max(e2e.TIMEOUT, 45)
# A whole walk of the panel takes the reader seconds on a busy machine (every row of both lists
# and their parts): what it reads after a change may come a few walks later.
READ = max(e2e.TIMEOUT, 60)


def subtree_of(tree, name):
    """The node named `name` and the nodes under it, or None."""
    nodes = tree["nodes"]
    at = next((i for i, n in enumerate(nodes) if n["name"] == name), None)
    if at is None:
        return None
    end = at + 1
    while end < len(nodes) and nodes[end]["depth"] > nodes[at]["depth"]:
        end += 1
    return nodes[at:end]


def children_of(tree, name):
    nodes = subtree_of(tree, name)
    return [n for n in nodes[1:] if n["depth"] == nodes[0]["depth"] + 1] if nodes else None


def scroll_bar_shown(tree, name):
    nodes = subtree_of(tree, name) or []
    return any(n["role"] == "scroll bar" and "showing" in n["states"] for n in nodes)


def start_app_read(run):
    """One persistent reader, then the application: the client and a read of its latest walk
    that fails at once when the application died under it."""
    client = AtspiClient(run)
    run.start_app()

    def tree():
        if run.app.poll() is not None:
            raise e2e.Fail(f"the application died (status {run.app.returncode}) under the reader")
        return client.tree()
    return client, tree


def open_panel_read(run):
    """A click on the icon opens the panel, with the keyboard in it: its window."""
    icon = run.docked_icon()
    run.click(icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2)
    panel = run.wait_panel(True, "a click on the icon")
    e2e.wait_for("keyboard focus on the panel", lambda: run.focused_window() == panel["id"])
    return panel


def search_for(run, panel, text):
    """Types `text` into the search field (right of the mode switch)."""
    run.click(panel["x"] + 400, panel["y"] + 81)
    run.run("xdotool", "type", "--delay", "30", text)


def show_view_read(run, panel, tree, view, x):
    """One click on the mode switch's segment `view`, x px into the panel; the reader (`tree`
    reads its latest walk) then reads it selected."""
    run.click(panel["x"] + x, panel["y"] + 81)
    e2e.wait_for(f"the reader: the {view} selected", lambda: any(
        n["name"] == view and "checked" in n["states"] for n in tree()["nodes"]), timeout=READ, interval=0.3)


def test(run):
    run.write_settings("[bool]\nlaunchAtLoginOfferCompleted=true\nquaylightOnboardingComplete=true\n"
                       "walkthroughCompleted=true\n[text]\ndisplay.defaultFilter=all\n")
    spawn = project_agents(run, PROJECT)
    agents = [spawn() for _ in range(AGENTS)]
    e2e.ok(f"{AGENTS} agent-like processes (codex) in {PROJECT}, each with a listening child")

    client, tree = start_app_read(run)

    def rows_naming(t, texts):
        return [n for n in t["nodes"] if any(text in (n["name"] or "") for text in texts)]

    panel = open_panel_read(run)

    def show_view(view, x):
        show_view_read(run, panel, tree, view, x)

    # ---- the Agents list
    show_view("Agents view", 102)
    search_for(run, panel, PROJECT)
    agent_texts = [f"PID {a.pid}," for a in agents]

    def every_agent_row_and_the_bar():
        t = tree()
        rows = {n["name"] for n in rows_naming(t, agent_texts) if n["role"] == "list item"}
        return t if len(rows) == AGENTS and scroll_bar_shown(t, "Agent sessions") else None
    t = e2e.wait_for("the reader: every agent's row, and the list's scroll bar showing",
                     every_agent_row_and_the_bar, timeout=READ, interval=0.3)
    counted = len(children_of(t, "Agent sessions"))
    e2e.ok(f"the reader counts {counted} children of 'Agent sessions', its scroll bar among them")

    for agent in agents[1:]:
        agent.terminate()
    e2e.wait_for("the ended agents", lambda: all(a.poll() is not None for a in agents[1:]))
    gone = [f"PID {a.pid}," for a in agents[1:]]

    def fits():
        t = tree()
        left = rows_naming(t, gone)
        return t if not left and not scroll_bar_shown(t, "Agent sessions") else None
    t = e2e.wait_for("the reader: the ended agents' rows gone and the list's scroll bar hidden", fits,
                     timeout=ROW_LEAVES, interval=0.3)
    e2e.check(rows_naming(t, agent_texts[:1]), "the one agent left still has its row")
    dropped = tree()["fewer_children"]
    area = next((what for what in dropped if what.endswith("'Agent sessions'")), None)
    e2e.check(area is not None, f"the reader asked 'Agent sessions' for the children it had ({area}: "
              f"{dropped.get(area)})")

    # ---- the Ports list (its listeners start only now: every row is a part of each walk)
    listeners = [e2e.start_own_listener(run) for _ in range(LISTENERS)]
    show_view("Ports view", 42)
    # The search field is the tab's own: cleared, the list shows every port of the machine.
    run.click(panel["x"] + 400, panel["y"] + 81)
    run.key("ctrl+a", "BackSpace")
    ports = [str(port) for _, port in listeners]
    pids = [f"PID {listener.pid}" for listener, _ in listeners]

    def listed(t):
        """What the Listeners list says of our rows: a row's PID label names one of ours."""
        return [n for n in subtree_of(t, "Listeners") or [] if n["name"] in pids]

    def every_listener():
        t = tree()
        return t if len(children_of(t, "Listeners") or []) >= LISTENERS else None
    t = e2e.wait_for("the reader: a row for every listener", every_listener, timeout=READ, interval=0.3)
    e2e.ok(f"the reader counts {len(children_of(t, 'Listeners'))} rows in 'Listeners'")

    run.run("xdotool", "type", "--delay", "30", ports[0])

    def narrowed():
        t = tree()
        rows = children_of(t, "Listeners") or []
        return t if len(rows) == 1 and {n["name"] for n in listed(t) if "showing" in n["states"]} == {pids[0]} else None
    e2e.wait_for("the reader: one row left by the search", narrowed, timeout=READ, interval=0.3)
    run.key("ctrl+a", "BackSpace")
    e2e.wait_for("the reader: every row back", every_listener, timeout=READ, interval=0.3)

    for listener, _ in listeners:
        listener.stdin.close()
    e2e.wait_for("the ended listeners", lambda: all(listener.poll() is not None for listener, _ in listeners))
    e2e.wait_for("the reader: the ended listeners' rows gone", lambda: not listed(tree()), timeout=READ, interval=0.3)
    final = tree()
    dropped = final["fewer_children"]
    shrunk = next((what for what in dropped if what.endswith("'Listeners'")), None)
    e2e.check(shrunk is not None, f"the reader asked 'Listeners' for the rows it had ({shrunk}: {dropped.get(shrunk)})")
    e2e.check(run.app.poll() is None, f"the application lives: {final['walks']} walks, "
              f"{final['old_index_asks']} questions by an index the node no longer had")
    client.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test))
