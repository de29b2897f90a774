#!/usr/bin/env python3
"""A recording desktop file chooser (the xdg-desktop-portal FileChooser interface) for the tests.

It owns org.freedesktop.portal.Desktop on the session bus of DBUS_SESSION_BUS_ADDRESS, answers
version 3 for org.freedesktop.portal.FileChooser, and writes one JSON line to standard output per
event: {"ready": true} once the name is owned, then {"call": "OpenFile" | "SaveFile", "parent":
..., "title": ..., "options": {...}} for each call. Each call is answered, a moment after its
request handle went back, with the person's choice: the file named by the first argument.
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
CHOOSER = "org.freedesktop.portal.FileChooser"
REQUEST = "org.freedesktop.portal.Request"


def emit(record):
    sys.stdout.write(json.dumps(record, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def plain(value):
    if isinstance(value, (dbus.String, str, dbus.ObjectPath)):
        return str(value)
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Array, list, dbus.Struct, tuple)):
        if all(isinstance(v, dbus.Byte) for v in value) and len(value):
            return bytes(value).rstrip(b"\0").decode("utf-8", "replace")
        return [plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (dbus.Byte, dbus.UInt32, dbus.Int32, dbus.UInt64, dbus.Int64)):
        return int(value)
    return str(value)


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method(REQUEST)
    def Close(self):
        pass


class Desktop(dbus.service.Object):
    def __init__(self, bus, chosen):
        super().__init__(bus, PATH)
        self.bus = bus
        self.chosen = chosen
        self.count = 0

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == CHOOSER and name == "version":
            return dbus.UInt32(3)
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.InvalidArgs")

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"version": dbus.UInt32(3)} if interface == CHOOSER else {}

    def answer(self, call, parent, title, options, sender):
        self.count += 1
        path = "/org/freedesktop/portal/desktop/request/%s/t%d" % (sender[1:].replace(".", "_"), self.count)
        request = Request(self.bus, path)
        emit({"call": call, "parent": str(parent), "title": str(title), "options": plain(options)})
        uri = "file://" + self.chosen

        def respond():
            request.Response(dbus.UInt32(0), {"uris": dbus.Array([uri], signature="s")})
            return False

        GLib.timeout_add(300, respond)
        return dbus.ObjectPath(path)

    @dbus.service.method(CHOOSER, in_signature="ssa{sv}", out_signature="o", sender_keyword="sender")
    def OpenFile(self, parent, title, options, sender=None):
        return self.answer("OpenFile", parent, title, options, sender)

    @dbus.service.method(CHOOSER, in_signature="ssa{sv}", out_signature="o", sender_keyword="sender")
    def SaveFile(self, parent, title, options, sender=None):
        return self.answer("SaveFile", parent, title, options, sender)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = Desktop(bus, sys.argv[1])
    name = dbus.service.BusName(NAME, bus)
    emit({"ready": True})
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
