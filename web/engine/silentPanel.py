"""A desktop panel that holds the tray's bus name and never answers: it owns
org.kde.StatusNotifierWatcher on the session bus named by DBUS_SESSION_BUS_ADDRESS, prints "ready"
once it does, and for each call made to it prints a line ("asked INTERFACE.MEMBER") and lets it go
unanswered, as a panel that hung does. The caller waits for the bus' own timeout (25 s)."""

import sys

from gi.repository import Gio, GLib

NAME = "org.kde.StatusNotifierWatcher"


def swallow(connection, message, incoming):
    if incoming and message.get_destination() == NAME:
        print("asked %s.%s" % (message.get_interface(), message.get_member()), flush=True)
        return None
    return message


def owned(connection, name):
    print("ready", flush=True)


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.add_filter(swallow)
Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, owned, None)
sys.stdout.flush()
GLib.MainLoop().run()
