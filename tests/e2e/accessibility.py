# Driven by accessibility.sh: reads and drives the running program over the accessibility bus.
import os
import subprocess
import sys
import time

import pyatspi

OPENED = os.environ["E2E_OPENED"]
ROWS = int(os.environ["E2E_ROWS"])
failures = []


def check(ok, what):
    print(("ok - " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_for(pred, secs=10.0):
    end = time.time() + secs
    while time.time() < end:
        value = pred()
        if value:
            return value
        time.sleep(0.1)
    return pred()


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for win in app:
            if win is not None and win.name == " Quendra:":
                return app
    return None


def walk(node, out):
    """Every object below node, except the cells of a table (thousands of rows)."""
    out.append(node)
    if node.getRole() == pyatspi.ROLE_TABLE:
        return out
    for child in node:
        if child is not None:
            walk(child, out)
    return out


def objects():
    return walk(APP, [])


def one(role, name, where=None):
    found = [o for o in (where or objects()) if o.getRole() == role and o.name == name]
    check(len(found) == 1, f"one {pyatspi.Atspi.Role(role).value_nick if hasattr(pyatspi, 'Atspi') else role} named {name!r} (found {len(found)})")
    return found[0] if found else None


def related(obj, relation):
    targets = []
    for rel in obj.getRelationSet():
        if rel.getRelationType() == relation:
            targets += [rel.getTarget(i) for i in range(rel.getNTargets())]
    return targets


def state(obj, s):
    return obj.getState().contains(s)


def opened():
    with open(OPENED, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def expect_open(action, address, what):
    before = len(opened())
    action()
    got = wait_for(lambda: opened()[before:], 10)
    check(got == [address], f"{what} opens {address!r} (opened {got!r})")


def press(obj):
    action = obj.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    i = names.index("Press") if "Press" in names else 0
    action.doAction(i)


APP = wait_for(find_app, 30)
if not APP:
    print("FAIL: the program is not on the accessibility bus")
    sys.exit(1)

# Names and roles of the controls a user works with.
edit = one(pyatspi.ROLE_TEXT, "Keresendő kifejezés:") or one(pyatspi.ROLE_ENTRY, "Keresendő kifejezés:")
prompt = one(pyatspi.ROLE_LABEL, "Keresendő kifejezés:")
if edit and prompt:
    check(related(edit, pyatspi.RELATION_LABELLED_BY) == [prompt], "the search field is labelled by its prompt")
    check(related(prompt, pyatspi.RELATION_LABEL_FOR) == [edit], "the prompt is the label for the search field")
grid = one(pyatspi.ROLE_TABLE, "Lexikon")
search = one(pyatspi.ROLE_PUSH_BUTTON, "Keresés indítása")
reset = one(pyatspi.ROLE_PUSH_BUTTON, "Korábbi keresés törlése /alaphelyzet/")
caption = one(pyatspi.ROLE_LABEL, "Keresés eredménye /találat/:")
counts = [o for o in objects() if o.getRole() == pyatspi.ROLE_LABEL and caption and related(o, pyatspi.RELATION_LABELLED_BY) == [caption]]
check(len(counts) == 1, "one control labelled by the result caption")
count = counts[0] if counts else None
if count and caption:
    check(related(caption, pyatspi.RELATION_LABEL_FOR) == [count], "the caption is the label for the hit count")
    check(count.name == str(ROWS), f"the hit count reads the whole lexicon at start ({count.name!r})")
hint = one(pyatspi.ROLE_LABEL, "Tipp")

if grid:
    table = grid.queryTable()
    head = [table.getColumnDescription(c) for c in range(table.nColumns)]
    check(head == ["Kifejezés", "Jelentés"], f"the grid's columns are named {head!r}")
    indicator = table.getRowHeader(0)
    check(indicator is not None and indicator.name == "Sorjelölő" and indicator.getRole() == pyatspi.ROLE_TABLE_ROW_HEADER,
          "the indicator column is named Sorjelölő " + (repr((indicator.name, indicator.getRoleName())) if indicator else "(none)"))

# Every control that takes the focus has a role and a name.
for o in objects():
    if state(o, pyatspi.STATE_FOCUSABLE) and state(o, pyatspi.STATE_SHOWING):
        check(o.getRole() not in (pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_INVALID) and o.name.strip() != "",
              f"focusable {o.getRoleName()} has a name ({o.name!r}, in {o.parent.getRoleName()} {o.parent.name!r}, {o.getAttributes()})")

# A search through the accessibility bus: text in, button pressed, count read.
if edit and search and count and reset:
    # Each count differs from the one before it, so a stale reading cannot pass.
    cases = [("jog", lambda n: 0 < n < ROWS), ("qqxyzzyqq", lambda n: n == 0)]
    for text, good in cases:
        before = count.name
        edit.queryEditableText().setTextContents(text)
        press(search)
        wait_for(lambda: count.name != before, 10)
        n = int(count.name) if count.name.isdigit() else -1
        check(good(n), f"search {text!r} through the bus: hit count {count.name!r}")
    press(reset)
    wait_for(lambda: count.name == str(ROWS), 10)
    check(count.name == str(ROWS), f"reset through the bus: hit count {count.name!r}")
    check(edit.queryText().getText(0, -1) == "", "reset empties the search field")

# The viewer, opened with a real double click on the grid: its text is named.
if grid:
    x, y, w, h = grid.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + 80), str(y + 40), "click", "--repeat", "2", "--delay", "80", "1"], check=True)
    viewer = wait_for(lambda: next((w for w in APP if w is not None and w.name == " Találat:"
                                    and state(w, pyatspi.STATE_SHOWING)), None), 10)
    if check(viewer is not None, "a double click on the grid opens the viewer"):
        texts = [o for o in walk(viewer, []) if o.getRole() == pyatspi.ROLE_TEXT]
        check([t.name for t in texts] == ["Jelentés"], f"the viewer's text is named Jelentés {[t.name for t in texts]!r}")
        check(bool(texts) and texts[0].queryText().getText(0, -1).strip() != "", "the viewer's text holds the meaning")
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        wait_for(lambda: not state(viewer, pyatspi.STATE_SHOWING), 10)
    # The mouse rests on the grid: the hint panel reads the grid's hint as its description.
    if hint:
        subprocess.run(["xdotool", "mousemove", str(x + 80), str(y + 60)], check=True)
        wait_for(lambda: hint.description, 10)
        check(hint.description == "Dupla klikk: aktuális tétel megtekintése.",
              f"the hint panel describes the grid's hint ({hint.description!r})")

# The advertisement strip's three lines: links with a Press action, opening the strip's address.
strip_links = []
for o in objects():
    if o.getRole() == pyatspi.ROLE_LINK and o.parent is not None and o.parent.name.strip() == "Hirdetés":
        strip_links.append(o)
check(len(strip_links) == 3, f"the strip has three links ({len(strip_links)})")
if len(strip_links) == 3:
    address = wait_for(lambda: strip_links[2].name, 20)
    for line in strip_links:
        check(state(line, pyatspi.STATE_FOCUSABLE), f"strip line {line.name!r} is focusable")
        expect_open(lambda: press(line), strip_links[2].name, f"strip line {line.name!r} through its action")

# The keyboard and the strip: Ctrl+Tab leaves the grid for the strip's first line (the strip's
# lines come after every control of the page, before the page tabs again), and a rotation
# moves the focus off a focused line, so Enter never opens an address that just arrived.
def focused_object():
    return next((o for o in objects() if state(o, pyatspi.STATE_FOCUSED)), None)


if grid and len(strip_links) == 3:
    subprocess.run(["xdotool", "windowactivate", "--sync", os.environ["E2E_WIN"]], check=False)
    gx, gy, gw, gh = grid.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(gx + 80), str(gy + 40), "click", "1"], check=True)
    time.sleep(0.5)
    # A rotation in the middle of the walk moves the focus on; one more walk covers that moment.
    for attempt in range(2):
        subprocess.run(["xdotool", "mousemove", str(gx + 80), str(gy + 40), "click", "1"], check=True)
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+shift+Tab"], check=True)
        time.sleep(0.4)
        walked = []
        for _ in range(3):
            subprocess.run(["xdotool", "key", "--clearmodifiers", "shift+Tab"], check=True)
            time.sleep(0.4)
            walked.append(focused_object())
        if walked == [strip_links[2], strip_links[1], strip_links[0]]:
            break
    check(walked == [strip_links[2], strip_links[1], strip_links[0]],
          f"Shift+Tab from the page tabs goes back through the strip's lines, last one first ({[w.name if w else None for w in walked]!r})")
    subprocess.run(["xdotool", "mousemove", str(gx + 80), str(gy + 40), "click", "1"], check=True)
    time.sleep(0.5)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+Tab"], check=True)
    on_line = wait_for(lambda: state(strip_links[0], pyatspi.STATE_FOCUSED), 3)
    check(on_line, "Ctrl+Tab from the grid reaches the strip's first line")
    if on_line:
        # The strip changes every 14 s.
        left = wait_for(lambda: not any(state(l, pyatspi.STATE_FOCUSED) for l in strip_links), 30)
        check(left, "a new advertisement moves the focus off the strip's line")
        f = focused_object()
        check(f is not None and f not in strip_links, f"the focus went on within the window ({f.name if f else None!r})")

# The About page, made on first use: its links.
tab = one(pyatspi.ROLE_PAGE_TAB, "Bemutatkozás")
if tab:
    press(tab)
    links = wait_for(lambda: [o for o in objects() if o.getRole() == pyatspi.ROLE_LINK and o not in strip_links
                              and state(o, pyatspi.STATE_SHOWING)], 10) or []
    names = [l.name for l in links]
    check(len(links) == 5, f"the About page has five links {names!r}")
    for link in links:
        check(state(link, pyatspi.STATE_FOCUSABLE), f"About link {link.name!r} is focusable")
    mail = [l for l in links if l.name.startswith("E-mail: ")]
    web = [l for l in links if l.name.startswith("https://")]
    if check(len(mail) == 1 and len(web) >= 3, "an e-mail link and web links"):
        expect_open(lambda: press(mail[0]), "mailto:" + mail[0].name[len("E-mail: "):], "the e-mail link through its action")
        expect_open(lambda: press(web[0]), web[0].name, f"the web link {web[0].name!r} through its action")

    # The keyboard: Tab reaches the links, the focus shows, Return and Space open them.
    def xkey(*keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)
        time.sleep(0.3)

    def focused_link():
        return next((l for l in links if state(l, pyatspi.STATE_FOCUSED)), None)

    def shot(obj):
        x, y, w, h = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "rgb:-"],
                              capture_output=True, check=True).stdout

    subprocess.run(["xdotool", "windowactivate", "--sync", os.environ["E2E_WIN"]], check=False)
    time.sleep(0.3)
    link = None
    for _ in range(30):
        xkey("Tab")
        link = focused_link()
        if link:
            break
    if check(link is not None, "Tab reaches an About link"):
        with_focus = shot(link)
        xkey("Tab")
        check(not state(link, pyatspi.STATE_FOCUSED), "Tab moves on from the link")
        without_focus = shot(link)
        check(with_focus != without_focus, f"the focus on {link.name!r} is visible")
        xkey("shift+Tab")
        check(state(link, pyatspi.STATE_FOCUSED), "Shift+Tab comes back to the link")
        target = ("mailto:" + link.name[len("E-mail: "):]) if link.name.startswith("E-mail: ") else link.name
        expect_open(lambda: xkey("Return"), target, f"Return on {link.name!r}")
        xkey("Tab")
        nxt = focused_link()
        if check(nxt is not None, "Tab goes on to the next About link"):
            target = ("mailto:" + nxt.name[len("E-mail: "):]) if nxt.name.startswith("E-mail: ") else nxt.name
            expect_open(lambda: xkey("space"), target, f"Space on {nxt.name!r}")

sys.exit(1 if failures else 0)
