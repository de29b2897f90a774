#!/usr/bin/env python3
"""A recording desktop notification service (freedesktop Notifications over D-Bus) for the tests.

It owns org.freedesktop.Notifications on the session bus of DBUS_SESSION_BUS_ADDRESS and writes
one JSON line to standard output per event: {"ready": true} once the name is owned, then
{"call": "Notify", ...} and {"call": "CloseNotification", "id": n} as they come. Standard input
takes one JSON command per line:
  {"invoke": id}             the person clicks it: ActionInvoked "default", then NotificationClosed
                             (reason 2, dismissed)
  {"invoke": id, "token": t} the same, with ActivationToken t first (freedesktop Desktop Notifications 1.2)
  {"dismiss": id}            NotificationClosed (reason 2)
  {"silent": true|false}     Notify is never answered (a hung service) or answered again
  {"delay": ms}              Notify is answered ms milliseconds after it came (a slow service)
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


def emit(record):
    sys.stdout.write(json.dumps(record, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def plain(value):
    """D-Bus values as JSON: an image-data structure as its geometry and byte count."""
    if isinstance(value, dbus.Struct) and len(value) == 7:
        width, height, stride, alpha, bits, channels, data = value
        return {"width": int(width), "height": int(height), "stride": int(stride), "alpha": bool(alpha),
                "bits": int(bits), "channels": int(channels), "bytes": len(data)}
    if isinstance(value, (dbus.String, str)):
        return str(value)
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Byte, dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16, dbus.UInt32, dbus.UInt64)):
        return int(value)
    return repr(value)


class Service(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.last_id = 0
        self.silent = False
        self.delay_ms = 0

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "body-markup", "actions", "icon-static"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("recording-service", "tests", "1", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u",
                         async_callbacks=("reply", "error"))
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout, reply, error):
        if replaces_id:
            number = int(replaces_id)
        else:
            self.last_id += 1
            number = self.last_id
        emit({"call": "Notify", "id": number, "app_name": str(app_name), "replaces_id": int(replaces_id),
              "app_icon": str(app_icon), "summary": str(summary), "body": str(body),
              "actions": [str(a) for a in actions], "hints": {str(k): plain(v) for k, v in hints.items()},
              "expire_timeout": int(timeout), "answered": not self.silent})
        if self.silent:
            return
        def answer():
            reply(dbus.UInt32(number))
            return False  # once

        if self.delay_ms:
            GLib.timeout_add(self.delay_ms, answer)
        else:
            answer()

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, number):
        emit({"call": "CloseNotification", "id": int(number)})
        self.NotificationClosed(number, 3)

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, number, reason):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, number, action):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActivationToken(self, number, token):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = Service(bus)
    bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    loop = GLib.MainLoop()

    def command(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        order = json.loads(line)
        if "invoke" in order:
            number = dbus.UInt32(order["invoke"])
            if "token" in order:
                service.ActivationToken(number, order["token"])
            service.ActionInvoked(number, "default")
            service.NotificationClosed(number, 2)
        if "dismiss" in order:
            service.NotificationClosed(dbus.UInt32(order["dismiss"]), 2)
        if "silent" in order:
            service.silent = bool(order["silent"])
        if "delay" in order:
            service.delay_ms = int(order["delay"])
        emit({"done": order})
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
    emit({"ready": True})
    loop.run()


if __name__ == "__main__":
    main()
