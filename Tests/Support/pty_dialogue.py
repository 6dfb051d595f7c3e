#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal of its own (its controlling terminal) and holds a dialogue
with it, as a person at a terminal would.

    pty_dialogue.py [--timeout S] [--expect TEXT --send LINE]... -- PROGRAM [ARGUMENT...]

Each --expect waits, for at most the time-out, until TEXT appears in what the program has written
since the last expected text; the --send after it then types LINE and Return. Everything the
program wrote is printed, followed by a last line "status N": its exit status, 124 when an
expected text did not come or the program did not end within the time-out, 125 when it could not
be started.
"""

import os
import pty
import select
import signal
import sys
import time


def parse(arguments):
    timeout, steps = 60.0, []
    while arguments and arguments[0] != "--":
        option = arguments.pop(0)
        if option == "--timeout":
            timeout = float(arguments.pop(0))
        elif option == "--expect":
            steps.append(["expect", arguments.pop(0)])
        elif option == "--send":
            steps.append(["send", arguments.pop(0)])
        else:
            raise SystemExit("unknown option " + option)
    if not arguments:
        raise SystemExit("no program")
    return timeout, steps, arguments[1:]


def read_some(fd, until):
    remaining = until - time.monotonic()
    if remaining <= 0:
        return None
    ready, _, _ = select.select([fd], [], [], min(remaining, 0.5))
    if not ready:
        return b""
    try:
        return os.read(fd, 4096) or None
    except OSError:  # the program has ended and closed the terminal
        return None


def main():
    timeout, steps, program = parse(sys.argv[1:])
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.execvp(program[0], program)
        finally:
            os._exit(125)
    written, seen, status = b"", 0, None
    deadline = time.monotonic() + timeout
    for kind, text in steps:
        if kind == "send":
            os.write(fd, text.encode() + b"\r")
            continue
        wanted = text.encode()
        while written.find(wanted, seen) < 0:
            more = read_some(fd, deadline)
            if more is None:
                status = 124
                break
            written += more
        if status is not None:
            break
        seen = written.find(wanted, seen) + len(wanted)
    while status is None:
        more = read_some(fd, deadline)
        if more is None:
            break
        written += more
    if status is None and time.monotonic() < deadline:
        _, code = os.waitpid(pid, 0)
        status = os.waitstatus_to_exitcode(code)
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        status = 124
    sys.stdout.write(written.decode(errors="replace"))
    sys.stdout.write("\nstatus %d\n" % status)


main()
