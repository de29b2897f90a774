#!/usr/bin/env python3
"""Prints a new xdg-activation token of the Wayland compositor at argv[1] (a socket path), as a
launcher gets one for a program it starts: a bare client of the Wayland wire protocol, which
binds xdg_activation_v1, asks for a token and prints the one the compositor gives."""
import socket
import struct
import sys


def message(object_id, opcode, payload=b""):
    return struct.pack("<II", object_id, ((8 + len(payload)) << 16) | opcode) + payload


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def read_string(payload, at):
    (length,) = struct.unpack_from("<I", payload, at)
    text = payload[at + 4:at + 4 + length - 1].decode()
    return text, at + 4 + length + (-length % 4)


def main():
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.settimeout(10)
    connection.connect(sys.argv[1])
    # Client object ids are given in order: the registry, the end of its list, then ours.
    DISPLAY, REGISTRY, LISTED, ACTIVATION, TOKEN = 1, 2, 3, 4, 5
    connection.sendall(message(DISPLAY, 1, struct.pack("<I", REGISTRY)) + message(DISPLAY, 0, struct.pack("<I", LISTED)))
    received = b""
    activation_bound = False
    while True:
        while len(received) < 8 or len(received) < (struct.unpack_from("<I", received, 4)[0] >> 16):
            chunk = connection.recv(65536)
            if not chunk:
                sys.exit("the compositor closed the connection")
            received += chunk
        object_id, word = struct.unpack_from("<II", received)
        size, opcode = word >> 16, word & 0xFFFF
        payload, received = received[8:size], received[size:]
        if object_id == DISPLAY and opcode == 0:
            sys.exit("the compositor reported a protocol error")
        if object_id == REGISTRY and opcode == 0:
            (name,) = struct.unpack_from("<I", payload)
            interface, at = read_string(payload, 4)
            if interface == "xdg_activation_v1" and not activation_bound:
                activation_bound = True
                bind = struct.pack("<I", name) + string(interface) + struct.pack("<II", 1, ACTIVATION)
                connection.sendall(message(REGISTRY, 0, bind) + message(ACTIVATION, 1, struct.pack("<I", TOKEN))
                                   + message(TOKEN, 3))
        elif object_id == LISTED and opcode == 0 and not activation_bound:
            sys.exit("the compositor offers no xdg_activation_v1")
        elif object_id == TOKEN and opcode == 0:
            token, _ = read_string(payload, 0)
            print(token)
            return


main()
