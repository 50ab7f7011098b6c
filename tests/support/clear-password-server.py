#!/usr/bin/env python3
"""A fake MariaDB server on 127.0.0.1 that asks clients for the clear-text password.

    clear-password-server.py MODE RECORD

MODE "greeting": the greeting itself names mysql_clear_password; MODE "switch": the greeting
names mysql_native_password and the server then switches the client to mysql_clear_password.
Prints its port on stdout, then serves connections until killed, appending every byte a client
sends to the file RECORD (and one line "connection" per connection to RECORD.log).
"""
import os
import socket
import struct
import sys
import threading

CAPS = (0x1 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x10000 | 0x20000 | 0x80000 | 0x200000)
SCRAMBLE = b"abcdefghijklmnopqrst"


def packet(seq, payload):
    return struct.pack("<I", len(payload))[:3] + bytes([seq]) + payload


def greeting(plugin):
    return (b"\x0a" + b"5.5.5-10.11.0-fake\x00" + struct.pack("<I", 7) + SCRAMBLE[:8] + b"\x00" +
            struct.pack("<H", CAPS & 0xFFFF) + b"\x2d" + struct.pack("<H", 2) +
            struct.pack("<H", CAPS >> 16) + bytes([21]) + b"\x00" * 10 + SCRAMBLE[8:] + b"\x00" +
            plugin + b"\x00")


def serve(conn, mode, record):
    with conn, open(record, "ab") as out, open(record + ".log", "a") as log:
        log.write("connection\n")
        log.flush()
        conn.settimeout(10)

        def receive():
            try:
                data = conn.recv(65536)
            except OSError:
                return b""
            out.write(data)
            out.flush()
            return data

        first = b"mysql_clear_password" if mode == "greeting" else b"mysql_native_password"
        try:
            conn.sendall(packet(0, greeting(first)))
            if not receive():
                return
            if mode == "switch":
                conn.sendall(packet(2, b"\xfe" + b"mysql_clear_password\x00"))
                if not receive():
                    return
            # Whatever came, refuse: the point is what the client sent, not a session.
            conn.sendall(packet(4, b"\xff" + struct.pack("<H", 1045) + b"#28000Access denied"))
        except OSError:
            pass


def main():
    mode, record = sys.argv[1], sys.argv[2]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    print(server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, mode, record), daemon=True).start()


if __name__ == "__main__":
    main()
