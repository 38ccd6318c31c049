#!/usr/bin/env python3
"""Through the real AT-SPI bus, as Orca would: finds the client's login button by its name,
presses it through its Action interface and reads the hint the client answers with."""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

TIMEOUT = 30  # seconds; only reached when something is broken


def wait_for(what, find):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    sys.exit(f"atspi_login: FAIL: {what} never appeared")


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.get_child_count()):
        try:
            yield from walk(node.get_child_at_index(i), depth + 1)
        except gi.repository.GLib.Error:
            continue


def client_app(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def named(app, role, name):
    for node in walk(app):
        if node.get_role() == role and node.get_name() == name:
            return node
    return None


def main():
    client = subprocess.Popen([sys.argv[1]])
    try:
        app = wait_for("the client on the accessibility bus", lambda: client_app(client.pid))
        button = wait_for(
            'the push button "登录"',
            lambda: named(app, Atspi.Role.PUSH_BUTTON, "登录"),
        )
        wait_for("the window, named 星湾", lambda: named(app, Atspi.Role.FRAME, "星湾"))
        fields = [
            n for n in walk(app) if n.get_role() in (Atspi.Role.TEXT, Atspi.Role.PASSWORD_TEXT)
        ]
        names = sorted(f.get_name() for f in fields)
        if names != ["请输入密码", "请输入账号"]:
            sys.exit(f"atspi_login: FAIL: the text fields are named {names}")
        actions = [button.get_action_name(i) for i in range(button.get_n_actions())]
        if "Press" not in actions:
            sys.exit(f"atspi_login: FAIL: the button offers {actions}, no Press")
        button.do_action(actions.index("Press"))
        wait_for(
            'the status "账号和密码都要填"',
            lambda: named(app, Atspi.Role.STATUS_BAR, "账号和密码都要填"),
        )
        print("atspi_login: PASS: pressed 登录 over AT-SPI and read 账号和密码都要填")
    finally:
        client.terminate()
        try:
            client.wait(timeout=10)
        except subprocess.TimeoutExpired:
            client.kill()


if __name__ == "__main__":
    main()
