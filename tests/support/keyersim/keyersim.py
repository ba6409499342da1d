#!/usr/bin/python3
"""A simulated keyer for the tests: the device's FTP server with its "SITE" commands and
its command line, both on 127.0.0.1.

Start it with --ftp-port 0 --telnet-port 0; it prints "ftp <port>", "telnet <port>" and
"ready" on stdout once both listen. Every command line it receives is appended to the
journal file (--journal) before it is answered, so a test that has read a reply may read
the journal.

Device commands come from one table (COMMANDS): each takes the device, the argument text
and returns a Reply. A later device job adds its commands there; the FTP "SITE <NAME>" form
and the command line "[<channel> ]site <NAME> ..." both reach the same handler.

Faults (--fault NAME=ACTION, repeatable; NAME is an FTP command such as RETR or USER, a
device command such as ECHO, GREETING for the FTP banner, or * for every command):
  hang      never answer
  close     close the connection instead of answering
  garbage   answer a line without a reply code
  long:N    answer with a reply line of N characters
  split     answer, but send the reply line in two pieces 200 ms apart
Also --refuse-login (every login gets 530) and --drop-after N (a data transfer breaks off,
data and control connection, after N bytes).
"""

import argparse
import logging
import os
import socket
import socketserver
import sys
import threading
import time

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

PROMPT = "keyer>"
ETX = "\x03"


class Reply:
    """A device reply: a code and its lines. style is "plain" (one line, or a multi-line
    reply when there are several lines), or "etx" (the reply ends with an end-of-text byte
    instead of a line end)."""

    def __init__(self, code, lines, style="plain"):
        self.code = code
        self.lines = lines if isinstance(lines, list) else [lines]
        self.style = style

    def ftp_text(self):
        if len(self.lines) == 1:
            return "%d %s\r\n" % (self.code, self.lines[0])
        out = ["%d-%s" % (self.code, self.lines[0])]
        out += [" %s" % l for l in self.lines[1:]]
        out.append("%d end" % self.code)
        return "\r\n".join(out) + "\r\n"

    def line_text(self):
        if self.style == "etx":
            return "%d %s%s" % (self.code, " ".join(self.lines), ETX)
        if len(self.lines) == 1:
            return "%d %s\r\n" % (self.code, self.lines[0])
        # The command line closes a multi-line reply with "<code> e...".
        out = ["%d-%s" % (self.code, self.lines[0])]
        out += self.lines[1:]
        out.append("%d end" % self.code)
        return "\r\n".join(out) + "\r\n"


class Device:
    """What the keyer holds between commands."""

    def __init__(self, root):
        self.root = root
        self.users = {}
        self.lock = threading.Lock()


def cmd_echo(device, arg):
    return Reply(200, arg or "OK")


def cmd_status(device, arg):
    return Reply(200, ["status follows", "engine running", "200 items cached"])


def cmd_etx(device, arg):
    return Reply(200, arg or "done", style="etx")


def cmd_fail(device, arg):
    return Reply(550, "command failed")


def cmd_refuse(device, arg):
    return Reply(201, "not done")


def cmd_usr_add(device, arg):
    parts = arg.split(" ")
    if len(parts) != 2 or not parts[0]:
        return Reply(501, "usage: USR_ADD <name> <password>")
    with device.lock:
        device.users[parts[0]] = parts[1]
    return Reply(200, "user added")


def cmd_usr_rm(device, arg):
    with device.lock:
        if device.users.pop(arg.strip(), None) is None:
            return Reply(550, "no such user")
    return Reply(200, "user removed")


def cmd_usr_ls(device, arg):
    with device.lock:
        names = sorted(device.users)
    if not names:
        return Reply(200, "no users")
    return Reply(200, ["users"] + names)


# Device commands: NAME -> handler(device, argument text) -> Reply.
COMMANDS = {
    "ECHO": cmd_echo,
    "STATUS": cmd_status,
    "ETX": cmd_etx,
    "FAIL": cmd_fail,
    "REFUSE": cmd_refuse,
    "USR_ADD": cmd_usr_add,
    "USR_RM": cmd_usr_rm,
    "USR_LS": cmd_usr_ls,
}


class Settings:
    faults = {}
    journal = None
    journal_lock = threading.Lock()
    drop_after = None
    refuse_login = False


def take_options(argv, handlers):
    """Takes the "--name value" pairs a module of device commands knows out of argv, giving
    each value to handlers[name]; the rest stays for the options parser."""
    rest = [argv[0]]
    i = 1
    while i < len(argv):
        a = argv[i]
        if a in handlers and i + 1 < len(argv):
            handlers[a](argv[i + 1])
            i += 2
            continue
        rest.append(a)
        i += 1
    argv[:] = rest


def fault_for(name):
    return Settings.faults.get(name.upper()) or Settings.faults.get("*")


def journal(kind, line):
    if not Settings.journal:
        return
    with Settings.journal_lock:
        with open(Settings.journal, "a", encoding="utf-8", errors="surrogateescape") as f:
            f.write("%s: %s\n" % (kind, line))


def fault_text(action, code=200):
    """The bytes a fault sends in place of a reply, or None."""
    if action == "garbage":
        return "this is no reply\r\n"
    if action.startswith("long:"):
        n = int(action.split(":", 1)[1])
        return ("%d " % code) + "x" * max(0, n - 4) + "\r\n"
    return None


# ---------------------------------------------------------------------------------------
# FTP

class RefusingAuthorizer(DummyAuthorizer):
    def validate_authentication(self, username, password, handler):
        raise AuthenticationFailed("login refused")


class DroppingDTPHandler(DTPHandler):
    """Breaks off a transfer, data and control connection, after --drop-after bytes."""

    def _count(self, n):
        self._moved = getattr(self, "_moved", 0) + n
        if Settings.drop_after is not None and self._moved >= Settings.drop_after:
            cmd = self.cmd_channel
            self.close()
            if cmd is not None:
                cmd.close()
            return True
        return False

    def send(self, data):
        n = super().send(data)
        if n:
            self._count(n)
        return n

    def recv(self, size):
        data = super().recv(size)
        if data and self._count(len(data)):
            return b""
        return data


class KeyerFTPHandler(FTPHandler):
    device = None
    _split_next = False

    def handle(self):
        action = fault_for("GREETING") if "GREETING" in Settings.faults else None
        if action == "hang":
            return
        if action == "close":
            self.close()
            return
        text = fault_text(action, 220) if action else None
        if text:
            self.push(text)
            return
        super().handle()

    def respond(self, resp, logfun=logging.debug):
        if self._split_next:
            self._split_next = False
            self.push(resp[:2])
            rest = resp[2:] + "\r\n"
            self.ioloop.call_later(0.2, lambda: None if self._closed else self.push(rest))
            return
        super().respond(resp, logfun)

    def pre_process_command(self, line, cmd, arg):
        journal("ftp", line)
        name = cmd
        if cmd == "SITE" and arg:
            name = arg.split(" ")[0].upper()
        action = fault_for(name)
        if action:
            if action == "hang":
                return
            if action == "close":
                self.close()
                return
            if action == "split":
                self._split_next = True
            else:
                text = fault_text(action)
                if text:
                    self.push(text)
                    return
        super().pre_process_command(line, cmd, arg)

    def site_command(self, name, arg):
        reply = COMMANDS[name](self.device, arg)
        if self._split_next:
            self.respond(reply.ftp_text().rstrip("\r\n"))
        else:
            self.push(reply.ftp_text())


def add_site_commands(handler):
    handler.proto_cmds = dict(handler.proto_cmds)
    for name in COMMANDS:
        key = "SITE " + name
        handler.proto_cmds[key] = dict(perm=None, auth=True, arg=None, help="Syntax: SITE %s" % name)

        def method(self, arg="", _name=name):
            self.site_command(_name, arg or "")

        setattr(handler, "ftp_SITE_" + name, method)


# ---------------------------------------------------------------------------------------
# Command line

def command_text(line):
    """A command line without its "<channel> " and "site " in front: the command and its
    argument."""
    text = line
    if text.startswith("<") and "> " in text:
        text = text.split("> ", 1)[1]
    if text.lower().startswith("site "):
        text = text[5:]
    return text


class LineHandler(socketserver.BaseRequestHandler):
    device = None

    def send(self, text):
        self.request.sendall(text.encode("utf-8", errors="surrogateescape"))

    def handle(self):
        self.send(PROMPT)
        buf = b""
        while True:
            try:
                data = self.request.recv(4096)
            except OSError:
                return
            if not data:
                return
            buf += data
            while b"\n" in buf:
                raw, buf = buf.split(b"\n", 1)
                line = raw.rstrip(b"\r").decode("utf-8", errors="surrogateescape")
                if not self.answer(line):
                    return

    def answer(self, line):
        journal("telnet", line)
        name, _, arg = command_text(line).partition(" ")
        name = name.upper()
        if name == "QUIT":
            self.send("221 bye\r\n")
            return False
        action = fault_for(name)
        if action == "hang":
            return True
        if action == "close":
            return False
        out = fault_text(action) if action else None
        if out is None:
            handler = COMMANDS.get(name)
            reply = handler(self.device, arg) if handler else Reply(500, "unknown command")
            out = reply.line_text()
        if action == "split":
            self.send(out[:2])
            time.sleep(0.2)
            out = out[2:]
        self.send(out + PROMPT)
        return True


class LineServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    p = argparse.ArgumentParser(description="simulated keyer")
    p.add_argument("--ftp-port", type=int, default=0)
    p.add_argument("--telnet-port", type=int, default=0)
    p.add_argument("--root", default=os.getcwd())
    p.add_argument("--user", default="user")
    p.add_argument("--password", default="secret")
    p.add_argument("--journal")
    p.add_argument("--fault", action="append", default=[])
    p.add_argument("--refuse-login", action="store_true")
    p.add_argument("--drop-after", type=int)
    a = p.parse_args()

    for f in a.fault:
        name, _, action = f.partition("=")
        Settings.faults[name.upper()] = action
    Settings.journal = a.journal
    Settings.drop_after = a.drop_after
    Settings.refuse_login = a.refuse_login
    logging.basicConfig(level=logging.WARNING)

    device = Device(a.root)
    authorizer = RefusingAuthorizer() if a.refuse_login else DummyAuthorizer()
    authorizer.add_user(a.user, a.password, a.root, perm="elradfmwMT")

    handler = KeyerFTPHandler
    handler.device = device
    handler.authorizer = authorizer
    handler.banner = "keyer ready"
    # pyftpdlib holds back a refusal for seconds to slow down guessing; tests need no wait.
    handler.auth_failed_timeout = 0
    if a.drop_after is not None:
        handler.dtp_handler = DroppingDTPHandler
        handler.use_sendfile = False
    add_site_commands(handler)
    ftp = FTPServer(("127.0.0.1", a.ftp_port), handler)

    LineHandler.device = device
    line = LineServer(("127.0.0.1", a.telnet_port), LineHandler)
    threading.Thread(target=line.serve_forever, daemon=True).start()

    print("ftp %d" % ftp.socket.getsockname()[1])
    print("telnet %d" % line.server_address[1])
    print("ready", flush=True)
    try:
        ftp.serve_forever(handle_exit=True)
    finally:
        line.shutdown()


import jobs  # noqa: E402  the device jobs' commands, listing formats and command-line upload
import jobs_more  # noqa: E402  the commands of the remaining device jobs


if __name__ == "__main__":
    main()
