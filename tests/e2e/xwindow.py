#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The two X requests the end-to-end test needs and xdotool lacks, made
through libX11 with ctypes (no window manager, no extra modules).

  xwindow.py close WINDOW          asks the window to close as a window
                                   manager's close button does (a
                                   WM_DELETE_WINDOW message); xdotool
                                   windowclose destroys the window instead,
                                   so the program never hears of it.
  xwindow.py ink WINDOW X Y W H    prints how many pixels of that rectangle of
                                   the window are not white: the main window is
                                   white where nothing is drawn.

DISPLAY names the X server; WINDOW is an id as xdotool prints it.
"""
import ctypes
import ctypes.util
import sys

CLIENT_MESSAGE = 33
NO_EVENT_MASK = 0
CURRENT_TIME = 0
ALL_PLANES = ctypes.c_ulong(-1).value
Z_PIXMAP = 2
NEAR_WHITE = 0xE0


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class Event(ctypes.Union):
    # XEvent is 24 longs whatever the kind of event.
    _fields_ = [("client", ClientMessageEvent), ("pad", ctypes.c_long * 24)]


def load_x11():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.c_void_p]
    return x11


def close(x11, display, window):
    event = Event()
    event.client.type = CLIENT_MESSAGE
    event.client.window = window
    event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = CURRENT_TIME
    sent = x11.XSendEvent(display, window, 0, NO_EVENT_MASK, ctypes.byref(event))
    x11.XFlush(display)
    if not sent:
        sys.exit("xwindow.py: the close message could not be sent")


def ink(x11, display, window, x, y, width, height):
    image = x11.XGetImage(display, window, x, y, width, height, ALL_PLANES, Z_PIXMAP)
    if not image:
        sys.exit("xwindow.py: cannot read the window's pixels")
    count = 0
    for row in range(height):
        for column in range(width):
            pixel = x11.XGetPixel(image, column, row)
            red, green, blue = (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF
            if min(red, green, blue) < NEAR_WHITE:
                count += 1
    x11.XDestroyImage(image)
    print(count)


def main():
    args = sys.argv[1:]
    if not ((len(args) == 2 and args[0] == "close") or (len(args) == 6 and args[0] == "ink")):
        sys.exit(__doc__)
    x11 = load_x11()
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("xwindow.py: cannot open the display")
    window = int(args[1], 0)
    if args[0] == "close":
        close(x11, display, window)
    else:
        ink(x11, display, window, *(int(value) for value in args[2:]))
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    main()
