"""A minimal system tray for a bare X server: it owns the tray selection, docks the icons that
ask for it into one 64 x 64 window at the screen's bottom-right corner (or its top-right one, with
the argument "top"), where a taskbar's tray would be, and prints a line for each ("docked
WINDOW"). A test then clicks the icon there as a user would. Under a window manager it is a dock
that reserves its strip of the screen, as a panel does, so the available area leaves it out."""

import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event

REQUEST_DOCK = 0
SIZE = 64
AT_TOP = len(sys.argv) > 1 and sys.argv[1] == "top"

screen_display = display.Display()
screen = screen_display.screen()
root = screen.root
width, height = screen.width_in_pixels, screen.height_in_pixels
tray_x, tray_y = width - SIZE, 0 if AT_TOP else height - SIZE
tray = root.create_window(
    tray_x, tray_y, SIZE, SIZE, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
    background_pixel=screen.black_pixel,
    event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask,
)
atom = screen_display.intern_atom
tray.change_property(atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32, [atom("_NET_WM_WINDOW_TYPE_DOCK")])
# left, right, top, bottom, then the start and end of each along its edge.
strut = [0, 0, SIZE, 0, 0, 0, 0, 0, tray_x, width - 1, 0, 0] if AT_TOP else [0, 0, 0, SIZE, 0, 0, 0, 0, 0, 0, tray_x, width - 1]
tray.change_property(atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32, strut)
tray.change_property(atom("_NET_WM_STRUT"), Xatom.CARDINAL, 32, strut[:4])
tray.set_wm_normal_hints(flags=1 | 4, x=tray_x, y=tray_y)  # USPosition | PPosition
tray.map()
selection = screen_display.intern_atom("_NET_SYSTEM_TRAY_S0")
tray.set_selection_owner(selection, X.CurrentTime)
opcode = screen_display.intern_atom("_NET_SYSTEM_TRAY_OPCODE")
manager = screen_display.intern_atom("MANAGER")
root.send_event(
    event.ClientMessage(window=root, client_type=manager, data=(32, [X.CurrentTime, selection, tray.id, 0, 0])),
    event_mask=X.StructureNotifyMask,
)
screen_display.flush()
print("ready", flush=True)

while True:
    received = screen_display.next_event()
    if received.type != X.ClientMessage or received.client_type != opcode:
        continue
    data = received.data[1]
    if data[1] != REQUEST_DOCK:
        continue
    icon = screen_display.create_resource_object("window", data[2])
    icon.reparent(tray, 0, 0)
    icon.configure(x=0, y=0, width=SIZE, height=SIZE)
    icon.map()
    screen_display.flush()
    print(f"docked {data[2]}", flush=True)
