#!/usr/bin/env python3
"""The service manager's end of NOTIFY_SOCKET, for tests on machines without
systemd as their init: binds the datagram socket NAME in the abstract
namespace (NOTIFY_SOCKET=@NAME) and writes each message it receives to LOG as
"SECONDS MESSAGE", the time since the epoch first, the message's lines joined
by "|". Runs until ended with SIGTERM.
    notify-manager.py NAME LOG
"""
import signal
import socket
import sys
import time

name, log = sys.argv[1], sys.argv[2]
sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
sock.bind("\0" + name)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
with open(log, "a", buffering=1) as out:
    out.write("%.3f listening\n" % time.time())
    while True:
        message = sock.recv(4096).decode("utf-8", "replace")
        out.write("%.3f %s\n" % (time.time(), message.strip().replace("\n", "|")))
