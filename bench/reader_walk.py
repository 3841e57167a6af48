#!/usr/bin/python3
"""What a screen reader's full walk of a long Ports list costs: the application on a private
desktop like the end-to-end tests' (Xvfb, trayer, private buses), the panel open on the Ports
list while bench-listener-farm holds N listeners (2,000 by default, in 20 processes), then one
AT-SPI client walks the application's whole tree as a reader does (every node's role, name,
states, place and text, its children by index), a few times in a row. It reports, per walk:
the nodes, the nodes that read "showing", the showing ones that lie outside the list's
viewport, the list's items, and the seconds the walk took.

    ./scripts/build.sh && bench/reader_walk.py [build/quaylight] [--listeners 2000] [--walks 3]

Not a test: it prints figures.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
import quaylight_e2e as e2e  # noqa: E402
from app_resources import Build, Farm, settle  # noqa: E402

# The walk itself, in the system Python that has pyatspi: prints one JSON line per walk.
_WALKER = r"""
import json, sys, time
import pyatspi

def walk(acc, out, view):
    try:
        showing = acc.getState().contains(pyatspi.STATE_SHOWING)
        role, name = acc.getRoleName(), acc.name
    except Exception:
        return
    try:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        extents = (e.x, e.y, e.width, e.height)
    except Exception:
        extents = None
    try:
        t = acc.queryText()
        t.getText(0, t.characterCount)
    except Exception:
        pass
    if role == "list" and name == "Listeners":
        view = extents
    # Inside the list: does the node lie wholly outside the list's own place on screen?
    outside = bool(view and extents and view is not extents and (
        extents[1] + extents[3] <= view[1] or extents[1] >= view[1] + view[3]))
    out.append((role, showing, outside, view is not None))
    try:
        children = [acc.getChildAtIndex(i) for i in range(acc.childCount)]
    except Exception:
        children = []
    for child in children:
        if child is not None:
            walk(child, out, view)

desktop = pyatspi.Registry.getDesktop(0)
app = next(a for a in (desktop.getChildAtIndex(i) for i in range(desktop.childCount))
           if a is not None and a.name == sys.argv[1])
for _ in range(int(sys.argv[2])):
    nodes = []
    start = time.monotonic()
    walk(app, nodes, None)
    seconds = time.monotonic() - start
    print(json.dumps({"seconds": seconds, "nodes": len(nodes),
                      "showing": sum(1 for n in nodes if n[1]),
                      "list_nodes": sum(1 for n in nodes if n[3]),
                      "showing_outside_list": sum(1 for n in nodes if n[1] and n[2]),
                      "list_items": sum(1 for n in nodes if n[0] == "list item" and n[3])}), flush=True)
"""


def list_items(run):
    """How many items the Ports list has, as a new reader sees it."""
    r = run.run(e2e.SYS_PY, "-c", r"""
import pyatspi, sys
def find(acc, depth=0):
    if acc is None or depth > 30: return None
    try:
        if acc.getRoleName() == "list" and acc.name == "Listeners": return acc
        kids = [acc.getChildAtIndex(i) for i in range(min(acc.childCount, 50))]
    except Exception: return None
    for k in kids:
        f = find(k, depth + 1)
        if f is not None: return f
d = pyatspi.Registry.getDesktop(0)
for i in range(d.childCount):
    a = d.getChildAtIndex(i)
    if a is not None and a.name == sys.argv[1]:
        l = find(a)
        print(l.childCount if l is not None else 0)
""", e2e.APP_NAME, check=False, timeout=60)
    try:
        return int(r.stdout.strip().splitlines()[-1])
    except (ValueError, IndexError):
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("app", nargs="?", default=os.path.join(HERE, "..", "build", "quaylight"))
    parser.add_argument("--listeners", type=int, default=2000)
    parser.add_argument("--processes", type=int, default=20)
    parser.add_argument("--walks", type=int, default=3)
    parser.add_argument("--farm", default=None, help="bench-listener-farm (default: beside the build)")
    args = parser.parse_args()
    farm_binary = args.farm or os.path.join(os.path.dirname(os.path.abspath(args.app)), "bench",
                                            "bench-listener-farm")
    if not shutil.which(farm_binary):
        print(f"{farm_binary} not found: build the bench-listener-farm target", file=sys.stderr)
        return 2
    e2e._libc.prctl(e2e.PR_SET_CHILD_SUBREAPER, 1)
    e2e.sweep_stale_runs()
    build = Build("build", args.app)
    failed = 0
    farm = None
    try:
        build.start()
        farm = Farm(farm_binary, args.listeners, args.processes)
        build.open_panel()
        e2e.wait_for(f"the Ports list holding at least {args.listeners} rows",
                     lambda: list_items(build.run) >= args.listeners, timeout=180, interval=2)
        e2e.log(f"the list settled after {settle([build.app.pid]):.0f} s more")
        walker = subprocess.run([e2e.SYS_PY, "-c", _WALKER, e2e.APP_NAME, str(args.walks)], env=build.run.env,
                                capture_output=True, text=True, timeout=1800)
        walks = [json.loads(line) for line in walker.stdout.splitlines() if line.startswith("{")]
        if not walks:
            raise e2e.Fail(f"the walker printed nothing: {walker.stderr[-500:]}")
        print("\n| walk | nodes | showing | list items | nodes in the list | showing outside the list's view "
              "| seconds |")
        print("|---|---|---|---|---|---|---|")
        for i, w in enumerate(walks, 1):
            print(f"| {i} | {w['nodes']} | {w['showing']} | {w['list_items']} | {w['list_nodes']} | "
                  f"{w['showing_outside_list']} | {w['seconds']:.2f} |")
        sys.stdout.flush()
    except e2e.Fail as e:
        failed = 1
        e2e.log(f"FAIL {e}")
    finally:
        if farm:
            farm.stop()
        left = build.run.teardown()
        if left:
            e2e.log(f"teardown: {len(left)} leftover process(es) had to be killed")
        shutil.rmtree(build.run.dir, ignore_errors=True)
    return failed


if __name__ == "__main__":
    sys.exit(main())
