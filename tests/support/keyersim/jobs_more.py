"""The device commands of the remaining device jobs, kept apart from keyersim.py and jobs.py.

Imported by keyersim.py after jobs.py; it registers its commands into keyersim's COMMANDS and
wraps the FTP handler in place. Its options are taken out of sys.argv before keyersim parses
its own:

  --product TEXT          what "PROD_INFO" names (default KEYR; "GTAK" has no play list).
  --reply NAME=TEXT       NAME answers TEXT as it stands: "NNN text", lines separated by "|"
                          (a multi-line reply); for malformed replies. May be repeated.
  --restart-seconds S     how long the device stays away after "reboot" (default 0.3).
  --upgrade-fault F       "short-store": an uploaded "app" keeps only half its bytes;
                          "verify": the device drops the new image at its restart;
                          "no-restart": the device never comes back after "reboot".
  --users LIST            accounts the device holds at start: "name:password,name:password"
                          (a name without ":password" gets the password "pw").
  --max-users N           the device holds at most N accounts: a further USR_ADD answers an
                          error (default: no limit).

Device state: every file under the root is a media of the folder it sits in. Bracket
devices (types other than 5, 10, 11) name folders "[name]" on disk; the lists give paths as
"[folder]name", slash devices as "/folder/name". Media cued or faded in (jobs.py CONTROL) show
as cued or on air in the lists, "state" and "show sources".

Commands added: FORMAT, BYPASS, PROD_INFO, SET_POSITION, SET (TAG/ROUTE), SETDAT, USR_LS
(comma list), USR_ADD and USR_RM (with the account limit and the preset accounts), HOSTINFO, DEVICE_LS, GPI, SCHEDULE (-q and set), SCHEDULE_ENABLE,
SCHEDULE_DISABLE, GETREPEAT, SETREPEAT, CACHE_INFO, MEDIA_LS (-a, -p, -l), FONT_LS, SHOW
sources, STATE, REBOOT; SIZE in any transfer type; RETR of "PrVw<media>" serves the media's preview image.
"""

import os
import sys
import time

_sim = sys.modules.get("__main__")
if not hasattr(_sim, "COMMANDS"):
    _sim = sys.modules["keyersim"]
import jobs  # noqa: E402

Reply = _sim.Reply


class More:
    product = "KEYR"
    replies = {}
    restart_seconds = 0.3
    upgrade_fault = None
    users = {}
    max_users = None


def _take_reply(value):
    name, _, text = value.partition("=")
    More.replies[name.upper()] = text


def _take_users(value):
    for entry in filter(None, value.split(",")):
        name, _, password = entry.partition(":")
        More.users[name] = password or "pw"


_sim.take_options(sys.argv, {
    "--product": lambda v: setattr(More, "product", v),
    "--reply": _take_reply,
    "--restart-seconds": lambda v: setattr(More, "restart_seconds", float(v)),
    "--upgrade-fault": lambda v: setattr(More, "upgrade_fault", v),
    "--users": _take_users,
    "--max-users": lambda v: setattr(More, "max_users", int(v)),
})


def _device_type():
    return jobs.Options.device_type


def _slash_form():
    return _device_type() in (5, 10, 11)


# ---------------------------------------------------------------------------------------
# Media of the device

def _media(device):
    """(folder on disk, name, size) of every media file, folders in name order."""
    out = []
    root = device.root
    for folder in sorted(os.listdir(root)):
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            p = os.path.join(path, name)
            if os.path.isfile(p):
                out.append((folder, name, os.path.getsize(p)))
    return out


def _path_of(folder, name, slash=None):
    if slash is None:
        slash = _slash_form()
    if slash:
        return "/%s/%s" % (folder, name)
    key = folder if folder.startswith("[") else "[%s]" % folder
    return key + name


def _play_state(device, name):
    """0x4 cued, 0x8 on air, by the last control command for the media."""
    state = 0
    with device.lock:
        played = list(device.__dict__.get("played", []))
    for word, media in played:
        media = media.split(" +port ")[0]
        if word in ("FADEALLOUT",):
            state = 0
        if media != name:
            continue
        if word in ("CUE", "VCUE", "ASYNC CUE"):
            state = 0x4
        elif word in ("FADEIN", "ASYNC IN", "PLAY", "VPLAY"):
            state = 0x8
        elif word in ("FADEOUT", "ASYNC OUT", "STOP", "VSTOP", "UNLOAD"):
            state = 0
    return state


def _blocks(size):
    return (size + 131071) // 131072


def _positions(device):
    return device.__dict__.setdefault("positions", {})


def cmd_media_ls(device, arg):
    mode = arg.strip()
    lines = ["media list"]
    for folder, name, size in _media(device):
        path = _path_of(folder, name)
        state = 0x2 | _play_state(device, name)
        if mode == "-a":
            lines.append("A %x %d %s" % (state, _blocks(size), path))
        elif mode == "-p":
            word = "IN" if state & 0x8 else "CUED" if state & 0x4 else "--"
            lines.append("%s %s" % (word, path))
        else:
            x, y = _positions(device).get(name, (0, 0))
            lines.append("%d %d 1 2 3 4 %s 0 0 %x %d %s" % (x, y, "?" if mode != "-l" else "L-" + name.split(".")[0],
                                                          state, _blocks(size), path))
    return Reply(200, lines)


def cmd_font_ls(device, arg):
    # The header names the font folder in the list's own path form.
    slash = _device_type() in (10, 11)
    lines = ["fonts %s" % ("/fonts/" if slash else "[fonts]")]
    for i, (folder, name, _size) in enumerate(_media(device)):
        if not name.lower().endswith(".ttf"):
            continue
        face = "Face " + name.rsplit(".", 1)[0]
        lines.append("%04d %s %s" % (i, face, _path_of(folder, name, slash)))
    return Reply(200, lines)


def cmd_show(device, arg):
    if arg.strip().lower() != "sources":
        return Reply(501, "usage: show sources")
    lines = ["sources"]
    source = 1
    for folder, name, _size in _media(device):
        state = _play_state(device, name)
        if not state:
            continue
        word = "PLAY" if state & 0x8 else "CUE"
        lines.append("%d,%d:0,%s,0,0,%s" % (source, source, word, _path_of(folder, name, True)))
        source += 1
    lines.append("end of sources")
    return Reply(200, lines)


def _find_media(device, name):
    for folder, media, size in _media(device):
        if media == name:
            return folder, size
    return None


def cmd_state(device, arg):
    name = arg.strip()
    if _find_media(device, name) is None:
        return Reply(550, "state %s - ERROR: media not found" % name)
    state = _play_state(device, name)
    n = 3 if state & 0x8 else 2 if state & 0x4 else 4
    return Reply(200, "state:%d %s" % (n, name))


def cmd_cache_info(device, arg):
    used = sum(_blocks(s) for _f, _n, s in _media(device))
    return Reply(200, "Free: %d Unlocked: %d Total: %d blocks" % (4096 - used, 4096 - used // 2, 4096))


def cmd_bypass(device, arg):
    word = arg.strip().upper()
    with device.lock:
        if word == "YES":
            device.bypass = True
        elif word == "NO":
            device.bypass = False
        elif word:
            return Reply(501, "usage: bypass [YES|NO]")
        active = getattr(device, "bypass", False)
    return Reply(200, "bypass %s" % ("active" if active else "not active"))


def cmd_prod_info(device, arg):
    return Reply(200, "INFO:%s." % More.product)


def cmd_format(device, arg):
    target = arg.strip()
    path = os.path.join(device.root, target)
    if not target or "/" in target or target in (".", "..") or not os.path.isdir(path):
        return Reply(550, "format %s - ERROR: no such target" % target)
    for name in os.listdir(path):
        p = os.path.join(path, name)
        if os.path.isfile(p):
            os.unlink(p)
    return Reply(200, "format %s - OK" % target)


def cmd_set_position(device, arg):
    parts = arg.split(" ", 2)
    if len(parts) != 3 or _find_media(device, parts[2]) is None:
        return Reply(550, "set_position - ERROR")
    try:
        x, y = int(parts[0]), int(parts[1])
    except ValueError:
        return Reply(501, "set_position - ERROR: bad number")
    with device.lock:
        _positions(device)[parts[2]] = (x, y)
    return Reply(200, "position: %d %d." % (x, y))


def cmd_set(device, arg):
    what, _, rest = arg.partition(" ")
    what = what.upper()
    parts = rest.split(" ")
    if what == "ROUTE" and len(parts) == 2 and all(parts):
        with device.lock:
            device.__dict__.setdefault("routes", {})[parts[0]] = parts[1]
        return Reply(200, "route %s -> %s" % (parts[0], parts[1]))
    if what == "TAG" and len(parts) == 4:
        with device.lock:
            device.__dict__.setdefault("tags", []).append(tuple(parts))
        return Reply(200, "tag set")
    return Reply(501, "usage: SET ROUTE <src> <dest> | SET TAG <media> <object> <tag> <value>")


def cmd_setdat(device, arg):
    parts = arg.split(" ")
    if len(parts) != 2:
        return Reply(501, "usage: SETDAT <media> <file>")
    return Reply(200, "data set")


def _accounts(device):
    """The device's accounts, with the preset ones put in at the first use."""
    with device.lock:
        if not device.__dict__.get("accounts_preset"):
            device.users.update(More.users)
            device.accounts_preset = True
    return device.users


def cmd_usr_add(device, arg):
    accounts = _accounts(device)
    name = arg.split(" ")[0]
    with device.lock:
        full = More.max_users is not None and name not in accounts and len(accounts) >= More.max_users
    if full:
        return Reply(550, "USR_ADD - ERROR: maximum of %d users" % More.max_users)
    return _sim.cmd_usr_add(device, arg)


def cmd_usr_rm(device, arg):
    _accounts(device)
    return _sim.cmd_usr_rm(device, arg)


def cmd_usr_ls(device, arg):
    accounts = _accounts(device)
    with device.lock:
        names = sorted(accounts)
    if not names:
        return Reply(200, "No users have been added")
    return Reply(200, ", ".join(names))


def cmd_hostinfo(device, arg):
    return Reply(200, "primary")


def cmd_device_ls(device, arg):
    return Reply(200, ["devices", "keyer1 127.0.0.1", "keyer2 127.0.0.2"])


def cmd_gpi(device, arg):
    parts = arg.split(" ")
    if len(parts) < 3 or parts[1] not in ("open", "close"):
        return Reply(501, "usage: GPI <n> open|close <action> <argument>")
    return Reply(200, "gpi set")


def _schedules(device):
    return device.__dict__.setdefault("schedules", {})


def cmd_schedule(device, arg):
    parts = arg.split(" ")
    if parts and parts[0] == "-q":
        name = " ".join(parts[1:])
        if _find_media(device, name) is None:
            return Reply(550, "schedule - ERROR: media not found")
        with device.lock:
            entry = _schedules(device).get(name)
        numbers = entry["numbers"] if entry else [0] * 10
        return Reply(200, " ".join(str(n) for n in numbers))
    if len(parts) < 11:
        return Reply(501, "usage: schedule n1 .. n10 <media>")
    try:
        numbers = [int(p) for p in parts[:10]]
    except ValueError:
        return Reply(501, "schedule - ERROR: bad number")
    name = " ".join(parts[10:])
    if _find_media(device, name) is None:
        return Reply(550, "schedule - ERROR: media not found")
    with device.lock:
        entry = _schedules(device).get(name)
        if entry and entry["enabled"]:
            # The device takes a new schedule only for a media whose schedule is off.
            return Reply(550, "schedule - ERROR: schedule active")
        _schedules(device)[name] = {"numbers": numbers, "enabled": True}
    return Reply(200, "schedule set")


def _schedule_switch(enable):
    def handler(device, arg):
        name = arg.strip()
        if _find_media(device, name) is None:
            return Reply(550, "schedule - ERROR: media not found")
        with device.lock:
            entry = _schedules(device).setdefault(name, {"numbers": [0] * 10, "enabled": False})
            entry["enabled"] = enable
        return Reply(200, "schedule %s" % ("enabled" if enable else "disabled"))
    return handler


def cmd_getrepeat(device, arg):
    name = arg.strip()
    if _find_media(device, name) is None:
        return Reply(550, "getrepeat - ERROR: media not found")
    with device.lock:
        count = device.__dict__.setdefault("repeats", {}).get(name, 1)
    return Reply(200, "Repeat:%d." % count)


def cmd_setrepeat(device, arg):
    count, _, name = arg.partition(" ")
    if not count.isdigit() or _find_media(device, name) is None:
        return Reply(550, "setrepeat - ERROR")
    with device.lock:
        device.__dict__.setdefault("repeats", {})[name] = int(count)
    return Reply(200, "repeat set")


def cmd_reboot(device, arg):
    with device.lock:
        if More.upgrade_fault == "no-restart":
            device.down_until = float("inf")
        else:
            device.down_until = time.time() + More.restart_seconds
        if More.upgrade_fault == "verify":
            # A device that rejects the new image goes back to the one it had.
            for folder in ("[boot]", "app"):
                p = os.path.join(device.root, folder, "app")
                if os.path.isfile(p):
                    with open(p, "wb") as f:
                        f.write(b"old firmware")
    return Reply(200, "rebooting")


MORE = {
    "FORMAT": cmd_format,
    "BYPASS": cmd_bypass,
    "PROD_INFO": cmd_prod_info,
    "SET_POSITION": cmd_set_position,
    "SET": cmd_set,
    "SETDAT": cmd_setdat,
    "USR_LS": cmd_usr_ls,
    "USR_ADD": cmd_usr_add,
    "USR_RM": cmd_usr_rm,
    "HOSTINFO": cmd_hostinfo,
    "DEVICE_LS": cmd_device_ls,
    "GPI": cmd_gpi,
    "SCHEDULE": cmd_schedule,
    "SCHEDULE_ENABLE": _schedule_switch(True),
    "SCHEDULE_DISABLE": _schedule_switch(False),
    "GETREPEAT": cmd_getrepeat,
    "SETREPEAT": cmd_setrepeat,
    "CACHE_INFO": cmd_cache_info,
    "MEDIA_LS": cmd_media_ls,
    "FONT_LS": cmd_font_ls,
    "SHOW": cmd_show,
    "STATE": cmd_state,
    "REBOOT": cmd_reboot,
}


def _canned(name, handler):
    """The handler, unless --reply gave the command a text of its own."""
    def answer(device, arg):
        text = More.replies.get(name)
        if text is None:
            return handler(device, arg)
        code = int(text[:3]) if text[:3].isdigit() else 200
        body = text[4:] if text[:3].isdigit() else text
        return Reply(code, body.split("|"))
    return answer


for _name, _handler in list(MORE.items()) + [(n, h) for n, h in _sim.COMMANDS.items() if n not in MORE]:
    _sim.COMMANDS[_name] = _canned(_name, _handler)


_BaseFTPHandler = _sim.KeyerFTPHandler


class MoreFTPHandler(_BaseFTPHandler):

    def handle(self):
        # A restarting device takes no sessions.
        with self.device.lock:
            down = time.time() < getattr(self.device, "down_until", 0)
        if down:
            self.push("421 restarting\r\n")
            self.close_when_done()
            return
        _BaseFTPHandler.handle(self)

    def ftp_RETR(self, file, *args, **kwargs):
        base = os.path.basename(file)
        if base.startswith("PrVw") and not os.path.exists(file):
            media = os.path.join(os.path.dirname(file), base[4:])
            if not os.path.isfile(media):
                self.respond("550 no preview for %s." % base[4:])
                return None
            data = ("PREVIEW:" + base[4:]).encode("utf-8", errors="surrogateescape")
            self.push_dtp_data(data, isproducer=False, cmd="RETR")
            return file
        return _BaseFTPHandler.ftp_RETR(self, file, *args, **kwargs)

    def ftp_SIZE(self, path):
        # The devices answer SIZE in any transfer type (pyftpdlib refuses it in ASCII).
        saved = self._current_type
        self._current_type = "i"
        try:
            return _BaseFTPHandler.ftp_SIZE(self, path)
        finally:
            self._current_type = saved

    def on_file_received(self, file):
        if More.upgrade_fault == "short-store" and os.path.basename(file) == "app":
            size = os.path.getsize(file)
            with open(file, "r+b") as f:
                f.truncate(size // 2)
        return _BaseFTPHandler.on_file_received(self, file)


_sim.KeyerFTPHandler = MoreFTPHandler
