#!/usr/bin/env python3
"""Records what reaches an X display's keyboard and pointer: a window over the whole screen takes
the input focus and appends one line per key and button event to the file given (the keysym in hex as
"ev press 0048", "ev bpress 1 100 120"); "ev ready" once it has the focus."""
import sys

from Xlib import X, display


def main():
    d = display.Display()
    screen = d.screen()
    mask = X.KeyPressMask | X.KeyReleaseMask | X.ButtonPressMask | X.ButtonReleaseMask | X.ExposureMask
    window = screen.root.create_window(0, 0, screen.width_in_pixels, screen.height_in_pixels, 0, screen.root_depth,
                                       X.InputOutput, X.CopyFromParent, background_pixel=screen.white_pixel,
                                       override_redirect=1, event_mask=mask)
    window.map()
    d.sync()
    out = open(sys.argv[1], "a", buffering=1)
    focused = False
    while True:
        event = d.next_event()
        if event.type == X.Expose and not focused:
            window.set_input_focus(X.RevertToParent, X.CurrentTime)
            d.sync()
            focused = True
            out.write("ev ready\n")
        elif event.type in (X.KeyPress, X.KeyRelease):
            shifted = 1 if event.state & X.ShiftMask else 0
            keysym = d.keycode_to_keysym(event.detail, shifted) or d.keycode_to_keysym(event.detail, 0)
            out.write("ev %s %04x\n" % ("press" if event.type == X.KeyPress else "release", keysym))
        elif event.type in (X.ButtonPress, X.ButtonRelease):
            kind = "bpress" if event.type == X.ButtonPress else "brelease"
            out.write("ev %s %d %d %d\n" % (kind, event.detail, event.event_x, event.event_y))


if __name__ == "__main__":
    main()
