"""A minimal system tray for a bare X server: it owns the tray selection, docks the icons that
ask for it into one 64 x 64 window at the screen's bottom-right corner, where a taskbar's tray
would be, and prints a line for each ("docked WINDOW"). A test then clicks the icon there as a
user would."""

from Xlib import X, display
from Xlib.protocol import event

REQUEST_DOCK = 0
SIZE = 64

screen_display = display.Display()
screen = screen_display.screen()
root = screen.root
tray = root.create_window(
    screen.width_in_pixels - SIZE, screen.height_in_pixels - SIZE, SIZE, SIZE, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
    background_pixel=screen.black_pixel,
    event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask,
)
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
