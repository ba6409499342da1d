"""What the device jobs need of the simulated keyer, kept apart from keyersim.py.

Imported by keyersim.py; it registers its device commands into keyersim's COMMANDS and puts
its own FTP and command-line handlers in place of keyersim's before main() builds the
servers. Its options are taken out of sys.argv before keyersim parses its own:

  --device-type N         the listing format of LIST: 1, 2, 3, 12 bracket names ("Listing of"
                          header, name in columns 0-23, size from column 25); 4 "<DIR>" columns
                          ("550 No files found." for an empty folder); 5, 10 EPLF (CWD takes
                          the folder in single quotes); 6, 7, 11 (and 0) "ls -l".
  --video-standard TEXT   what "vid_std" answers (default 1080i50).
  --synthetic-entries N   the root listing shows N more files that do not exist (benchmarks).
  --refuse-store TEXT     every STOR is refused with "550 TEXT" before the file is touched.

Device commands added: CUE, FADEIN, FADEOUT, FADEALLOUT, CACHE, CACHE_REPEAT, UNLOAD, VCUE,
PAUSE, PLAY, VPLAY, RESUME, STOP, VSTOP, ASYNC (CUE/IN/OUT), VID_STD, and on the command line
UPLOAD <name> <folder> <size> followed by exactly size raw bytes. A media command for a file
the device does not hold is refused (550) over FTP; the command line accepts it and reports
" - ERROR" in the reply text, as the devices do.
"""

import os
import stat
import sys
import time

_sim = sys.modules.get("__main__")
if not hasattr(_sim, "COMMANDS"):
    _sim = sys.modules["keyersim"]


class Options:
    device_type = 0
    video_standard = "1080i50"
    synthetic_entries = 0
    refuse_store = None


_sim.take_options(sys.argv, {
    "--device-type": lambda v: setattr(Options, "device_type", int(v)),
    "--video-standard": lambda v: setattr(Options, "video_standard", v),
    "--synthetic-entries": lambda v: setattr(Options, "synthetic_entries", int(v)),
    "--refuse-store": lambda v: setattr(Options, "refuse_store", v),
})


def _end_with_parent():
    """A test that crashes never stops its device; the device then ends by itself, so it does
    not hold the test runner's output pipe open for ever."""
    import threading
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


_end_with_parent()

Reply = _sim.Reply


# ---------------------------------------------------------------------------------------
# Media control

def _holds_media(device, name):
    for _dirpath, _dirs, files in os.walk(device.root):
        if name in files:
            return True
    return False


def _media_command(word, needs_media=True):
    def handler(device, arg):
        name = arg.strip()
        if needs_media:
            # " +port N" belongs to the video commands, not to the name.
            media = name.split(" +port ")[0]
            if not media:
                return Reply(501, "%s - FAIL: no media name" % word)
            if not _holds_media(device, media):
                return Reply(550, "%s %s - ERROR: media not found" % (word, media))
        with device.lock:
            device.__dict__.setdefault("played", []).append((word, name))
        return Reply(200, ("%s %s - OK" % (word, name)).replace("  ", " "))
    return handler


def cmd_cache_repeat(device, arg):
    parts = arg.rsplit(" ", 1)
    if len(parts) != 2 or not parts[1].isdigit():
        return Reply(501, "usage: cache_repeat <media> <count>")
    return _media_command("CACHE_REPEAT")(device, parts[0])


def cmd_async(device, arg):
    word, _, rest = arg.partition(" ")
    word = word.upper()
    if word not in ("CUE", "IN", "OUT"):
        return Reply(501, "usage: ASYNC CUE|IN|OUT <media>")
    return _media_command("ASYNC " + word)(device, rest)


def cmd_vid_std(device, arg):
    return Reply(200, Options.video_standard)


CONTROL = {
    "CUE": _media_command("CUE"),
    "FADEIN": _media_command("FADEIN"),
    "FADEOUT": _media_command("FADEOUT"),
    "FADEALLOUT": _media_command("FADEALLOUT", needs_media=False),
    "CACHE": _media_command("CACHE"),
    "CACHE_REPEAT": cmd_cache_repeat,
    "UNLOAD": _media_command("UNLOAD"),
    "VCUE": _media_command("VCUE"),
    "PAUSE": _media_command("PAUSE"),
    "PLAY": _media_command("PLAY"),
    "VPLAY": _media_command("VPLAY"),
    "RESUME": _media_command("RESUME"),
    "STOP": _media_command("STOP"),
    "VSTOP": _media_command("VSTOP"),
    "ASYNC": cmd_async,
    "VID_STD": cmd_vid_std,
}
_sim.COMMANDS.update(CONTROL)


# ---------------------------------------------------------------------------------------
# Listings

def _entries(folder):
    out = []
    for name in sorted(os.listdir(folder)):
        try:
            st = os.stat(os.path.join(folder, name))
        except OSError:
            continue
        is_dir = stat.S_ISDIR(st.st_mode)
        size = 0
        if is_dir:
            for sub in os.listdir(os.path.join(folder, name)):
                p = os.path.join(folder, name, sub)
                if os.path.isfile(p):
                    size += os.path.getsize(p)
        else:
            size = st.st_size
        out.append((name, is_dir, size, int(st.st_mtime)))
    return out


def _synthetic(is_root):
    if not is_root:
        return []
    now = int(time.time())
    return [("clip%06d.vlg" % i, False, 1000 + i, now) for i in range(Options.synthetic_entries)]


def listing_lines(device_type, ftp_path, entries):
    """The lines of a LIST answer, or None for "550 No files found."."""
    if device_type in (1, 2, 3, 12):
        lines = ["Listing of %s" % ftp_path]
        for name, _is_dir, size, _mtime in entries:
            lines.append("%-24s %d" % (name, size))
        return lines
    if device_type == 4:
        if not entries:
            return None
        lines = ["Listing of %s" % ftp_path, "%-10s %10d <DIR>" % (".", 0), "%-10s %10d <DIR>" % ("..", 0)]
        for name, is_dir, size, _mtime in entries:
            if is_dir:
                lines.append("%-10s %10d <DIR>" % (name, size))
            else:
                lines.append("%-10s %10d" % (name, size))
        return lines
    if device_type in (5, 10):
        lines = []
        for name, is_dir, size, mtime in entries:
            if is_dir:
                lines.append("+/,m%d,\t%s" % (mtime, name))
            else:
                lines.append("+r,s%d,m%d,\t%s" % (size, mtime, name))
        return lines
    lines = []
    for name, is_dir, size, mtime in entries:
        when = time.strftime("%b %d %H:%M", time.gmtime(mtime))
        lines.append("%s 1 keyer keyer %12d %s %s" % ("drwxrwxrwx" if is_dir else "-rw-rw-rw-", size, when, name))
    return lines


_BaseFTPHandler = _sim.KeyerFTPHandler
_BaseLineHandler = _sim.LineHandler


class JobsFTPHandler(_BaseFTPHandler):

    def pre_process_command(self, line, cmd, arg):
        # Devices take the full form "TYPE A N" (ASCII, non-print) that pyftpdlib refuses.
        if cmd == "TYPE" and arg and arg.upper().replace(" ", "") in ("AN", "EN"):
            arg = arg[0]
        # EPLF devices take a folder path in single quotes.
        if cmd == "CWD" and Options.device_type in (5, 10) and arg and len(arg) >= 2 \
                and arg[0] == "'" and arg[-1] == "'":
            arg = arg[1:-1]
        _BaseFTPHandler.pre_process_command(self, line, cmd, arg)

    def ftp_STOR(self, file, mode="w"):
        if Options.refuse_store is not None:
            self.respond("550 %s" % Options.refuse_store)
            return None
        return _BaseFTPHandler.ftp_STOR(self, file, mode)

    def ftp_LIST(self, path):
        try:
            if not self.fs.isdir(path):
                raise OSError("not a folder")
            entries = _entries(path) + _synthetic(os.path.realpath(path) == os.path.realpath(self.fs.root))
        except OSError as err:
            self.respond("550 %s." % err)
            return None
        lines = listing_lines(Options.device_type, self.fs.fs2ftp(path), entries)
        if lines is None:
            self.respond("550 No files found.")
            return None
        data = "".join(l + "\r\n" for l in lines).encode("utf-8", errors="surrogateescape")
        self.push_dtp_data(data, isproducer=False, cmd="LIST")
        return path


# ---------------------------------------------------------------------------------------
# Command line upload

def _inside(root, path):
    root = os.path.realpath(root)
    path = os.path.realpath(path)
    return path == root or path.startswith(root + os.sep)


class JobsLineHandler(_BaseLineHandler):
    """The command line with the "upload" command: after its line come exactly size raw
    bytes, then the device answers with "- SUCCESS" or "- FAIL: <why>"."""

    def handle(self):
        self.send(_sim.PROMPT)
        buf = b""
        pending = None
        while True:
            progressed = True
            while progressed:
                progressed = False
                if pending is not None:
                    need = pending["size"] - len(pending["data"])
                    pending["data"] += buf[:need]
                    buf = buf[need:]
                    if len(pending["data"]) == pending["size"]:
                        if not self.finish_upload(pending):
                            return
                        pending = None
                        progressed = True
                elif b"\n" in buf:
                    raw, buf = buf.split(b"\n", 1)
                    line = raw.rstrip(b"\r").decode("utf-8", errors="surrogateescape")
                    pending = self.start_upload(line)
                    if pending is None and not self.answer(line):
                        return
                    progressed = True
            try:
                data = self.request.recv(65536)
            except OSError:
                return
            if not data:
                return
            buf += data

    def start_upload(self, line):
        name, _, arg = _sim.command_text(line).partition(" ")
        if name.upper() != "UPLOAD":
            return None
        _sim.journal("telnet", line)
        parts = arg.rsplit(" ", 2)
        size = int(parts[2]) if len(parts) == 3 and parts[2].isdigit() else 0
        return {"args": parts, "size": size, "data": b""}

    def finish_upload(self, pending):
        action = _sim.fault_for("UPLOAD")
        if action == "hang":
            return True
        if action == "close":
            return False
        out = _sim.fault_text(action) if action else None
        if out is None:
            parts = pending["args"]
            if len(parts) != 3 or not parts[2].isdigit():
                out = "501 upload - FAIL: usage: upload <name> <folder> <size>\r\n"
            else:
                name, folder = parts[0], parts[1].strip("/")
                root = self.device.root
                target_folder = os.path.join(root, folder)
                target = os.path.join(target_folder, name)
                if not _inside(root, target) or "/" in name:
                    out = "550 upload %s - FAIL: bad path\r\n" % name
                elif not os.path.isdir(target_folder):
                    out = "550 upload %s - FAIL: no such folder %s\r\n" % (name, folder)
                else:
                    with open(target, "wb") as f:
                        f.write(pending["data"])
                    out = "200 upload %s - SUCCESS\r\n" % name
        self.send(out + _sim.PROMPT)
        return True

    def answer(self, line):
        text = _sim.command_text(line)
        name = text.partition(" ")[0].upper()
        if name in CONTROL and not _sim.fault_for(name):
            _sim.journal("telnet", line)
            reply = CONTROL[name](self.device, text.partition(" ")[2])
            # The command line takes a media command and tells an error in the text.
            if reply.code >= 500 and " - ERROR" in reply.lines[0]:
                reply = Reply(200, reply.lines[0])
            self.send(reply.line_text() + _sim.PROMPT)
            return True
        return _BaseLineHandler.answer(self, line)


_sim.KeyerFTPHandler = JobsFTPHandler
_sim.LineHandler = JobsLineHandler
