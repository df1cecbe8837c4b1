#!/usr/bin/env python3
"""Start-up, memory and idle CPU of desktop programs on a private X server, rounds interleaved.

  measure_gui.py [--runs N] [--warmup N] [--idle S] [--settle S] [--tray] [--json PATH]
                 --label NAME [--setup CMD] [--hide CMD] PROGRAM [--label NAME ... PROGRAM]

Each round starts every program once, in order (A B A B ...), each with its own empty
XDG_CONFIG_HOME/XDG_DATA_HOME/XDG_CACHE_HOME (the --setup command runs first in the same
environment), on one Xvfb (and a trayer when --tray) inside a private D-Bus session. Per start:

  map_ms        spawn -> the program's first top-level window (>= 64x64) is mapped: MapNotify
                on the root window, the window told by its _NET_WM_PID
  paint_ms      spawn -> the first grab of that window holding more than one colour (polled
                with GetImage every few milliseconds: Xvfb has no compositor to ask)
  pss_mib       PSS after --settle seconds (/proc/<pid>/smaps_rollup), pss_anon_mib its
                anonymous part
  shown_cpu_ms  CPU over --idle seconds left alone, shown: utime+stime of /proc/<pid>/stat
  shown_sched_ms  the same from every thread's /proc/<pid>/task/*/schedstat (nanoseconds)
  hidden_*      after the --hide command: the same, and hidden_ctxsw the main thread's
                context switches (its wake-ups) over the idle time

The X side speaks the core protocol over the server's Unix socket (no library needed); the
server is started here, so it needs no authorisation. Prints a table of medians per label
and writes every start to --json.
"""
import argparse
import json
import os
import shlex
import select
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

TICK_MS = 1000.0 / os.sysconf("SC_CLK_TCK")


class X:
    """Just enough of the X11 core protocol: events on the root, properties and images."""

    def __init__(self, display):
        # The abstract socket first, as Xlib does: the file in /tmp/.X11-unix may belong to
        # another server when several namespaces share /tmp. Tried for a few seconds, in case
        # the server is slow to listen.
        for attempt in range(50):
            for path in ("\0/tmp/.X11-unix/X%d" % display, "/tmp/.X11-unix/X%d" % display):
                try:
                    self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    self.sock.connect(path)
                    self.sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
                    head = self._read(8)
                    if head[0] == 1:
                        break
                except (OSError, RuntimeError):
                    pass
                self.sock.close()
            else:
                time.sleep(0.1)
                continue
            break
        else:
            raise RuntimeError("no X server answers on :%d" % display)
        setup = self._read(struct.unpack_from("<H", head, 6)[0] * 4)
        vendor_len, = struct.unpack_from("<H", setup, 16)
        formats = setup[21]
        screen = 32 + ((vendor_len + 3) & ~3) + 8 * formats
        self.root, = struct.unpack_from("<I", setup, screen)
        self.seq = 0
        self.events = []
        # SubstructureNotify on the root: MapNotify for every top-level window.
        self._request(struct.pack("<BxHIII", 2, 4, self.root, 0x800, 1 << 19))
        self.pid_atom = self.intern("_NET_WM_PID")

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise RuntimeError("X connection closed")
            data += chunk
        return data

    def _request(self, data):
        self.sock.sendall(data)
        self.seq = (self.seq + 1) & 0xFFFF
        return self.seq

    def _reply(self, seq):
        while True:
            packet = self._read(32)
            kind = packet[0]
            if kind == 1:
                extra = self._read(struct.unpack_from("<I", packet, 4)[0] * 4)
                if struct.unpack_from("<H", packet, 2)[0] == seq:
                    return packet + extra
            elif kind == 0:
                if struct.unpack_from("<H", packet, 2)[0] == seq:
                    return None  # an error: the window went away, say
            else:
                self.events.append((time.monotonic(), packet))

    def intern(self, name):
        raw = name.encode()
        pad = (4 - len(raw) % 4) % 4
        seq = self._request(struct.pack("<BBHHxx", 16, 0, 2 + (len(raw) + pad) // 4, len(raw)) +
                            raw + b"\0" * pad)
        return struct.unpack_from("<I", self._reply(seq), 8)[0]

    def window_pid(self, window):
        seq = self._request(struct.pack("<BBHIIIII", 20, 0, 6, window, self.pid_atom, 0, 0, 1))
        reply = self._reply(seq)
        if not reply or struct.unpack_from("<I", reply, 16)[0] < 1:
            return None
        return struct.unpack_from("<I", reply, 32)[0]

    def geometry(self, window):
        reply = self._reply(self._request(struct.pack("<BxHI", 14, 2, window)))
        if not reply:
            return None
        return struct.unpack_from("<HH", reply, 16)

    def colours(self, window, width, height):
        """How many distinct pixels a grab of the window holds (2 means "more than one")."""
        seq = self._request(struct.pack("<BBHIhhHHI", 73, 2, 5, window, 0, 0, width, height,
                                        0xFFFFFFFF))
        reply = self._reply(seq)
        if not reply:
            return 0
        data = reply[32:]
        first = data[0:3]
        for i in range(0, len(data) - 3, 4 * 7):
            if data[i:i + 3] != first:
                return 2
        return 1

    def pump(self, timeout):
        """Reads the events that arrive within `timeout` seconds."""
        end = time.monotonic() + timeout
        while select.select([self.sock], [], [], max(0.0, end - time.monotonic()))[0]:
            packet = self._read(32)
            if packet[0] == 1:
                self._read(struct.unpack_from("<I", packet, 4)[0] * 4)
            elif packet[0] != 0:
                self.events.append((time.monotonic(), packet))


def proc_pss(pid):
    pss = anon = None
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            if line.startswith("Pss:"):
                pss = int(line.split()[1]) / 1024.0
            elif line.startswith("Pss_Anon:"):
                anon = int(line.split()[1]) / 1024.0
    return pss, anon


def proc_cpu(pid):
    """utime+stime in ms, and each thread's run time in ms by thread id."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    threads = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                threads[task] = int(f.read().split()[0]) / 1e6
        except OSError:
            pass
    return ticks * TICK_MS, threads


def main_thread_switches(pid):
    with open("/proc/%d/task/%d/status" % (pid, pid)) as f:
        return sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)


def idle_cost(pid, seconds):
    # Per thread: a thread that ends meanwhile must not take its whole past run time off the sum
    # (a worker that built something at start), and one that starts counts from nothing.
    cpu0, threads0 = proc_cpu(pid)
    time.sleep(seconds)
    cpu1, threads1 = proc_cpu(pid)
    sched = sum(ms - threads0.get(task, 0.0) for task, ms in threads1.items())
    return cpu1 - cpu0, sched


def one_start(x, program, env, args, timeout=30.0):
    metrics = {}
    x.events.clear()
    start = time.monotonic()
    proc = subprocess.Popen(shlex.split(program["command"]), env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    window = None
    deadline = start + timeout
    try:
        while window is None and time.monotonic() < deadline:
            x.pump(0.005)
            while x.events:
                when, packet = x.events.pop(0)
                if packet[0] & 0x7F != 19:  # MapNotify
                    continue
                mapped, = struct.unpack_from("<I", packet, 8)
                if x.window_pid(mapped) != proc.pid:
                    continue
                size = x.geometry(mapped)
                if size and size[0] >= 64 and size[1] >= 64:
                    window, metrics["map_ms"] = (mapped, size), (when - start) * 1000
                    break
            if proc.poll() is not None:
                raise RuntimeError("%s exited with %s" % (program["label"], proc.returncode))
        if window is None:
            raise RuntimeError("%s showed no window in %.0f s" % (program["label"], timeout))
        mapped, (width, height) = window
        while time.monotonic() < deadline:
            if x.colours(mapped, width, height) > 1:
                metrics["paint_ms"] = (time.monotonic() - start) * 1000
                break
            time.sleep(0.003)
        time.sleep(args.settle)
        metrics["pss_mib"], metrics["pss_anon_mib"] = proc_pss(proc.pid)
        cpu, sched = idle_cost(proc.pid, args.idle)
        metrics["shown_cpu_ms"], metrics["shown_sched_ms"] = cpu, sched
        if program.get("hide"):
            subprocess.run(shlex.split(program["hide"]), env=env, timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)
            ctx0 = main_thread_switches(proc.pid)
            cpu, sched = idle_cost(proc.pid, args.idle)
            metrics["hidden_ctxsw"] = main_thread_switches(proc.pid) - ctx0
            metrics["hidden_cpu_ms"], metrics["hidden_sched_ms"] = cpu, sched
    finally:
        os.killpg(proc.pid, signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
    return metrics


def parse(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--idle", type=float, default=60)
    parser.add_argument("--settle", type=float, default=3)
    parser.add_argument("--tray", action="store_true")
    parser.add_argument("--json")
    common, programs, current = [], [], None
    i = 0
    while i < len(argv):
        arg = argv[i]
        if arg == "--label":
            current = {"label": argv[i + 1]}
            i += 2
        elif current is not None and arg in ("--setup", "--hide"):
            current[arg[2:]] = argv[i + 1]
            i += 2
        elif current is not None:
            current["command"] = arg
            programs.append(current)
            current = None
            i += 1
        else:
            common.append(arg)
            i += 1
    args = parser.parse_args(common)
    if not programs:
        parser.error("no --label NAME PROGRAM given")
    return args, programs


def main():
    args, programs = parse(sys.argv[1:])
    if not os.environ.get("HOURLUNE_MEASURE_INNER"):
        # Everything below in a private session bus, which ends with us.
        env = dict(os.environ, HOURLUNE_MEASURE_INNER="1")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv,
                   env)

    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                             "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    # The server writes the number and then a newline: read both before closing, or its second
    # write fails and it exits.
    line = b""
    while not line.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        line += chunk
    os.close(read)
    display = int(line.decode().strip())
    scratch = tempfile.mkdtemp(prefix="measure-gui-")
    helpers = [xvfb]
    try:
        base = dict(os.environ, DISPLAY=":%d" % display, QT_QPA_PLATFORM="xcb")
        base.pop("WAYLAND_DISPLAY", None)
        x = X(display)
        if args.tray:
            helpers.append(subprocess.Popen(
                ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                 "--height", "24", "--SetDockType", "false", "--SetPartialStrut", "false"],
                env=base, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            time.sleep(1)
        runs = []
        for rnd in range(args.warmup + args.runs):
            for program in programs:
                home = os.path.join(scratch, "%s-%d" % (program["label"], rnd))
                env = dict(base, HOME=home, XDG_CONFIG_HOME=home + "/config",
                           XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache")
                for d in ("config", "data", "cache"):
                    os.makedirs(os.path.join(home, d))
                record = {"label": program["label"], "round": rnd, "warmup": rnd < args.warmup}
                try:
                    if program.get("setup"):
                        subprocess.run(shlex.split(program["setup"]), env=env, check=True,
                                       timeout=60, stdout=subprocess.DEVNULL)
                    record["metrics"], record["ok"] = one_start(x, program, env, args), True
                except Exception as error:  # a failed start is recorded, the rounds go on
                    record["metrics"], record["ok"], record["error"] = {}, False, str(error)
                runs.append(record)
                state = "warm-up" if record["warmup"] else "round %d" % (rnd - args.warmup + 1)
                print("%-14s %-9s %s" % (program["label"], state,
                                         " ".join("%s=%.1f" % (k, v) for k, v in
                                                  sorted(record["metrics"].items())
                                                  if v is not None)
                                         or record.get("error", "")), flush=True)
    finally:
        for helper in reversed(helpers):
            helper.terminate()
            helper.wait()
        shutil.rmtree(scratch, ignore_errors=True)

    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    doc = {"settings": {"runs": args.runs, "idle": args.idle, "settle": args.settle},
           "machine": {"nproc": os.cpu_count(), "loadavg_at_end": load}, "runs": runs}
    if args.json:
        with open(args.json, "w") as f:
            json.dump(doc, f, indent=1)
    print("\n%-14s %9s %9s %9s %9s %11s %11s %9s" % ("medians", "map ms", "paint ms", "PSS MiB",
                                                     "anon MiB", "shown CPU", "hidden CPU",
                                                     "wake-ups"))
    for program in programs:
        done = [r["metrics"] for r in runs
                if r["label"] == program["label"] and r["ok"] and not r["warmup"]]

        def med(key):
            values = [m[key] for m in done if m.get(key) is not None]
            return "%9.1f" % statistics.median(values) if values else "%9s" % "-"
        print("%-14s %s %s %s %s  %s  %s %s" % (program["label"], med("map_ms"), med("paint_ms"),
                                               med("pss_mib"), med("pss_anon_mib"),
                                               med("shown_sched_ms"), med("hidden_sched_ms"),
                                               med("hidden_ctxsw")))
    failed = sum(1 for r in runs if not r["ok"])
    print("%d of %d starts failed" % (failed, len(runs)) if failed else "all starts measured")
    return 1 if failed == len(runs) else 0


if __name__ == "__main__":
    sys.exit(main())
