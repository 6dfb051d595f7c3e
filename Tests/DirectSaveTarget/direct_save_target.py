#!/usr/bin/python3
"""A small X drop target: one window that takes drops by the XDND protocol, as a file manager's
folder view does, in one of three ways.

    direct_save_target.py MODE [FOLDER]

MODE:
  direct-save  the target of the direct-save protocol (XdndDirectSave0, version 0.4): on the drop
               it reads the file name the source suggests from the property XdndDirectSave0 of
               the source window, writes there the file URI of that name in FOLDER
               ("file://<host>/<path>"), converts XdndSelection to XdndDirectSave0 and reads the
               one-letter answer ("S" saved, "F" failed: try another type, "E" error); then it
               tells the source the drop is finished, accepted with the copy action only for "S"
  uri-list     an ordinary file target: on the drop it converts XdndSelection to text/uri-list
  vanish       the window goes away (destroyed, the program ends) at the first position message
               of a drag, before any drop

It prints, one line each, flushed:
    READY window=<id> x=<x> y=<y> width=<w> height=<h>   once mapped (root coordinates); the file
                                                        "port" of the working folder then holds 0
    ENTER source=<id> types=<name,name,..>              a drag came in
    AT <x> <y>                                          a position of the drag (root coordinates),
                                                        answered with the copy action accepted
    NAME <hex>                                          the suggested name (direct-save)
    URI <hex>                                           the URI written back (direct-save)
    RESULT <hex>                                        the bytes of the conversion ("none" when
                                                        the source refused it)
    FINISHED accepted=<0|1>
    VANISHED
Ends after FINISHED, after VANISHED, or after 120 seconds.
"""

import os
import select
import socket
import sys
import time
import urllib.parse

from Xlib import X, Xatom, display, protocol

SIZE = 200
LIFETIME = 120


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Target:
    def __init__(self, mode, folder):
        self.mode = mode
        self.folder = folder
        self.d = display.Display()
        screen = self.d.screen()
        self.root = screen.root
        self.window = self.root.create_window(
            300, 200, SIZE, SIZE, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
            background_pixel=screen.white_pixel,
            event_mask=X.StructureNotifyMask | X.ExposureMask)
        self.window.set_wm_name("direct save target")
        self.window.change_property(self.atom("XdndAware"), Xatom.ATOM, 32, [5])
        self.source = None
        self.types = []
        self.drop_time = X.CurrentTime
        self.done = False

    def atom(self, name):
        return self.d.intern_atom(name)

    def name(self, atom):
        return self.d.get_atom_name(atom)

    def send(self, kind, data):
        event = protocol.event.ClientMessage(window=self.source, client_type=self.atom(kind),
                                             data=(32, (data + [0] * 5)[:5]))
        self.source.send_event(event)
        self.d.flush()

    def show(self):
        self.window.map()
        self.d.flush()
        while True:
            event = self.d.next_event()
            if event.type == X.MapNotify:
                break
        # The window manager may have placed it elsewhere: its place on the root, asked now.
        place = self.window.translate_coords(self.root, 0, 0)
        say("READY window=%d x=%d y=%d width=%d height=%d" % (self.window.id, -place.x, -place.y, SIZE, SIZE))
        with open("port", "w") as out:
            out.write("0\n")

    def enter(self, data):
        self.source = self.d.create_resource_object("window", data[0])
        if data[1] & 1:
            listed = self.source.get_full_property(self.atom("XdndTypeList"), Xatom.ATOM)
            atoms = list(listed.value) if listed else []
        else:
            atoms = [a for a in data[2:5] if a]
        self.types = [self.name(a) for a in atoms]
        say("ENTER source=%d types=%s" % (self.source.id, ",".join(self.types)))

    def position(self, data):
        if self.mode == "vanish":
            self.window.destroy()
            self.d.flush()
            say("VANISHED")
            self.done = True
            return
        self.send("XdndStatus", [self.window.id, 1, 0, 0, self.atom("XdndActionCopy")])
        say("AT %d %d" % (data[2] >> 16, data[2] & 0xFFFF))

    def drop(self, data):
        self.drop_time = data[2]
        if self.mode == "direct-save" and "XdndDirectSave0" in self.types:
            prop = self.source.get_full_property(self.atom("XdndDirectSave0"), X.AnyPropertyType)
            suggested = bytes(prop.value) if prop else b""
            say("NAME " + suggested.hex())
            path = os.path.join(self.folder, suggested.decode("utf-8", "replace"))
            uri = ("file://" + socket.gethostname() + urllib.parse.quote(path)).encode()
            say("URI " + uri.hex())
            self.source.change_property(self.atom("XdndDirectSave0"), self.atom("text/plain"), 8, uri)
            wanted = "XdndDirectSave0"
        else:
            wanted = "text/uri-list"
        self.window.convert_selection(self.atom("XdndSelection"), self.atom(wanted), self.atom("DROP_RESULT"),
                                      self.drop_time)
        self.d.flush()

    def converted(self, event):
        if event.property == X.NONE:
            say("RESULT none")
            answer = b""
        else:
            prop = self.window.get_full_property(self.atom("DROP_RESULT"), X.AnyPropertyType)
            answer = bytes(prop.value) if prop else b""
            say("RESULT " + answer.hex())
        accepted = answer == b"S" if self.mode == "direct-save" else bool(answer)
        self.send("XdndFinished", [self.window.id, 1 if accepted else 0,
                                   self.atom("XdndActionCopy") if accepted else 0])
        say("FINISHED accepted=%d" % accepted)
        self.done = True

    def handle(self, event):
        if event.type == X.ClientMessage:
            kind = self.name(event.client_type)
            data = list(event.data[1])
            if kind == "XdndEnter":
                self.enter(data)
            elif kind == "XdndPosition":
                self.position(data)
            elif kind == "XdndDrop":
                self.drop(data)
            elif kind == "XdndLeave":
                say("LEAVE")
        elif event.type == X.SelectionNotify:
            self.converted(event)

    def run(self):
        self.show()
        end = time.monotonic() + LIFETIME
        while not self.done and time.monotonic() < end:
            while self.d.pending_events() and not self.done:
                self.handle(self.d.next_event())
            if self.done:
                break
            select.select([self.d.fileno()], [], [], 0.5)


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "direct-save"
    folder = sys.argv[2] if len(sys.argv) > 2 else "/tmp"
    Target(mode, folder).run()


if __name__ == "__main__":
    main()
