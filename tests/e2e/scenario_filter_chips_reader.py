#!/usr/bin/python3
"""The Ports tab's filter chips as one persistent screen-reader connection reads and works
them (atspi_client.py: one AT-SPI connection for the whole run, walking the tree as a reader
does).

An agent-like process of the test's own (a shell under the executable name "codex" whose
child listens on 127.0.0.1) and a plain listener of the test's own run. The panel opens on
the Agents tab; the agent's row is opened and its ports button ("View related ports", or
"View Codex ports" when the relation is not exact) takes the panel to the Ports tab with a
filter the panel chose itself: exactly that chip must read checked. Then the reader removes
the agent scope and works the chips with its own actions, the Toggle action and the press:
each must choose that chip as a click does, so that exactly it reads checked and the list
shows the plain listener's row under "All ports" and not under "Agent ports".

The machine may run other agents and listeners: the scenario looks only at its own rows."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quaylight_e2e as e2e  # noqa: E402
from scenario_agents_tab import ONBOARDED, centre, start_codex_like  # noqa: E402
from scenario_lists_shrink_reader import open_panel_read, start_app_read, subtree_of  # noqa: E402

ALL = "All ports filter"
AGENTS = "Agent ports filter \u2014 ports attributed to agents"
CODEX = "Codex ports filter \u2014 ports attributed to Codex"
# A whole walk of the panel takes the reader seconds on a busy machine.
READ = max(e2e.TIMEOUT, 60)


def chips(tree):
    """The chips the reader finds in the rail ("Filters"), showing: {name: checked}."""
    return {n["name"]: "checked" in n["states"] for n in subtree_of(tree, "Filters") or []
            if n["name"] and " filter" in n["name"] and "showing" in n["states"]}


def checked(tree):
    return sorted(name for name, on in chips(tree).items() if on)


def test(run):
    run.write_settings(ONBOARDED)
    agent = start_codex_like(run, "; exit 0")
    e2e.ok(f"agent-like process {agent.pid} (codex) with a listening child")
    listener, port = e2e.start_own_listener(run)
    listener_pid = f"PID {listener.pid}"

    client, tree = start_app_read(run)

    def showing(t, name):
        return next((n for n in t["nodes"] if n["name"] == name and "showing" in n["states"]), None)

    panel = open_panel_read(run)
    if not any(n["name"] == "Agents view" and "checked" in n["states"] for n in tree()["nodes"]):
        run.click(panel["x"] + 102, panel["y"] + 81)
    pid_text = f"PID {agent.pid},"
    row = e2e.wait_for("the reader: the agent's row", lambda: next(
        (n for n in tree()["nodes"] if (n["name"] or "").startswith("Codex, ") and pid_text in n["name"]
         and "showing" in n["states"]), None), timeout=READ, interval=0.3)
    run.click(*centre(row))

    # ---- the panel chooses the filter itself
    def ports_button():
        t = tree()
        return showing(t, "View related ports") or showing(t, "View Codex ports")
    button = e2e.wait_for("the reader: the open row's ports button", ports_button, timeout=READ, interval=0.3)
    run.click(*centre(button))
    chosen = [AGENTS] if button["name"] == "View related ports" else [CODEX]
    e2e.wait_for("the reader: the Ports view selected", lambda: any(
        n["name"] == "Ports view" and "checked" in n["states"] for n in tree()["nodes"]), timeout=READ, interval=0.3)

    faults = []

    def reads(what, want, listed=None):
        """Waits until the reader reads exactly `want` checked (and our listener's row listed or
        not); a reading that never comes is a fault, reported with the others at the end."""
        def right():
            t = tree()
            rows = {n["name"] for n in subtree_of(t, "Listeners") or [] if "showing" in n["states"]}
            if checked(t) == want and (listed is None or (listener_pid in rows) == listed):
                return t
            return None
        try:
            e2e.wait_for(what, right, timeout=READ, interval=0.3)
            e2e.ok(what)
        except e2e.Fail:
            t = tree()
            rows = {n["name"] for n in subtree_of(t, "Listeners") or [] if "showing" in n["states"]}
            faults.append(f"{what}: the reader reads {chips(t)}; the plain listener's row "
                          f"{'listed' if listener_pid in rows else 'not listed'}")
            e2e.log(f"FAULT {faults[-1]}")

    reads(f"after {button['name']!r} exactly {chosen} reads checked", chosen)

    scope = e2e.wait_for("the reader: the agent scope chip", lambda: next(
        (n for n in tree()["nodes"] if (n["name"] or "").startswith("Remove exact agent scope")
         and "showing" in n["states"]), None), timeout=READ, interval=0.3) if chosen == [AGENTS] else None
    if scope:
        client.press(scope["name"])
        e2e.wait_for("the reader: the scope removed", lambda: not any(
            (n["name"] or "").startswith("Remove exact agent scope") and "showing" in n["states"]
            for n in tree()["nodes"]), timeout=READ, interval=0.3)

    # ---- the reader's own actions on the chips: each chooses, as a click does
    for name, action, listed in [(ALL, "toggle", True), (AGENTS, "toggle", False), (ALL, None, True),
                                 (AGENTS, None, False)]:
        done = client.press(name, action)
        e2e.check(done["pressed"] and not done["error"],
                  f"the reader's {action or 'press'} on {name!r} ({done['actions']})")
        reads(f"after the reader's {action or 'press'} on {name!r} exactly it reads checked, and the plain "
              f"listener's row is {'listed' if listed else 'not listed'}", [name], listed)

    e2e.check(not faults, "the chips read as the filter is:\n  " + "\n  ".join(faults))
    e2e.check(run.app.poll() is None, "the application lives")
    client.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test))
