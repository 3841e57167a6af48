#!/usr/bin/python3
"""What a screen reader hears of an agent row while its elapsed label ticks: one listener
stays connected while the Agents tab shows a fresh session of the test's own (a shell under
the executable name "codex"). The shown label moves every second in the session's first
minute; the row's name says its age in whole minutes, so the reader is never told of a new
name while only the seconds move, nor of an unchanged one (Qt tells readers of every name
set), for the row or for the header's search button."""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quaylight_e2e as e2e  # noqa: E402
from scenario_agents_tab import ONBOARDED, open_agents_tab, start_codex_like  # noqa: E402

EVENTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_events.py")
NAME_CHANGED = "object:property-change:accessible-name"


def heard(run):
    with open(os.path.join(run.dir, "events.log")) as f:
        return [json.loads(line) for line in f if line.startswith("{")]


def row_and_label(tree, pid_text):
    """The row naming the agent's PID and the text of its elapsed label (the "7s" under it)."""
    nodes = tree["nodes"]
    for i, n in enumerate(nodes):
        name = n["name"] or ""
        if name.startswith("Codex, ") and pid_text in name and "showing" in n["states"]:
            for child in nodes[i + 1:]:
                if child["depth"] <= n["depth"]:
                    break
                if re.fullmatch(r"\d+s|1m", child["name"] or ""):
                    return n, child["name"]
            return n, None
    return None, None


def test(run):
    run.write_settings(ONBOARDED)
    agent = start_codex_like(run, "; exit 0")
    run.start_app()
    run.spawn("events", [e2e.SYS_PY, EVENTS, e2e.APP_NAME, NAME_CHANGED])
    e2e.wait_for("the screen reader's listener", lambda: os.path.exists(os.path.join(run.dir, "events.log"))
                 and any(e.get("ready") for e in heard(run)))
    open_agents_tab(run)

    pid_text = f"PID {agent.pid},"

    def shown_row():
        found, label = row_and_label(run.atspi(), pid_text)
        return found if found and label else None

    row = e2e.wait_for("AT-SPI: the agent's row and its elapsed label", shown_row)
    e2e.ok(f"the row: {row['name']}")

    labels = []

    def label_moved(times):
        def moved():
            found, label = row_and_label(run.atspi(), pid_text)
            if found and label and (not labels or labels[-1] != label):
                labels.append(label)
            return len(labels) > times
        return moved

    # From one tick on, so that what the row's first showing told the reader is past.
    e2e.wait_for("the elapsed label moving", label_moved(1))
    before = len(heard(run))
    e2e.wait_for("the elapsed label moving three times more", label_moved(4))
    e2e.ok(f"the elapsed label showed {', '.join(labels)}")
    # The row, and the header's search button that the same redraw brings up to date.
    renamed = [e for e in heard(run)[before:]
               if e.get("type") == NAME_CHANGED and (pid_text in (e.get("name") or "") or e.get("name") == "Search agents")]
    e2e.check(not renamed, f"no name was announced for the row or the search button meanwhile (heard {len(renamed)}: "
              f"{[e['name'] for e in renamed[:4]]})")
    final, _ = row_and_label(run.atspi(), pid_text)
    e2e.check(final is not None and final["name"] == row["name"], f"the row is still named '{row['name']}'")


if __name__ == "__main__":
    sys.exit(e2e.main(test))
