#!/usr/bin/env python3
"""The program's DLL commands on a real COM port under Wine: COM7 of the prefix is mapped to a
pseudo-terminal, serial_probe.exe opens it through them, sets 19200 8N1 and writes one frame;
the far end must receive exactly that frame at that speed, the write time-out must be the
whole-frame floor, and once the port is closed the line must have its speed from before."""
import os, pty, select, subprocess, sys, termios, time

def main():
    if len(sys.argv) != 4:
        print("usage: serial_under_wine.py WINE_RUN PREFIX SERIAL_PROBE", file=sys.stderr)
        return 2
    wine_run, prefix, probe = sys.argv[1:]
    master, slave = pty.openpty()
    # Raw at our end, so the frame's bytes arrive as they are.
    attrs = termios.tcgetattr(slave)
    attrs[0] = attrs[1] = attrs[3] = 0
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    speed_before = termios.tcgetattr(slave)[4]
    subprocess.run([wine_run, prefix, "cmd", "/c", "exit"], check=True, capture_output=True)
    link = os.path.join(prefix, "dosdevices", "com7")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(os.ttyname(slave), link)
    try:
        run = subprocess.Popen([wine_run, prefix, probe, "//./COM7"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        received = b""
        speeds = set()
        deadline = time.monotonic() + 60
        while run.poll() is None and time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                received += os.read(master, 64)
            speeds.add(termios.tcgetattr(slave)[4])
        out, err = run.communicate(timeout=30)
        ready, _, _ = select.select([master], [], [], 0.2)
        if ready:
            received += os.read(master, 64)
        speed_after = termios.tcgetattr(slave)[4]
    finally:
        os.remove(link)
    out = out.decode(errors="replace").replace("\r\n", "\n")
    print(out + err.decode(errors="replace"), end="")
    problems = []
    if run.returncode != 0:
        problems.append(f"serial_probe ended with {run.returncode}")
    if received != bytes([0x00, 0x00, 0x0A, 0x01, 0x00, 0x0E, 0x00, 0xAB, 0xCD]):
        problems.append(f"received {received.hex(' ')}")
    if termios.B19200 not in speeds:
        problems.append(f"line speed codes {sorted(speeds)} while open, never 19200 baud")
    if speed_after != speed_before:
        problems.append(f"line speed code {speed_after} after close, not {speed_before} as before")
    if "write time-out 50 ms" not in out:
        problems.append("the write time-out is not the whole-frame floor")
    for p in problems:
        print("serial_under_wine:", p, file=sys.stderr)
    return 1 if problems else 0

sys.exit(main())
