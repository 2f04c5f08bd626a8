#!/usr/bin/env python3
"""Sends an MPEG-PS file as RTP (payload type 96) to an address, as a
GB/T 28181 device streams to the address its INVITE named.

usage: send_ps_rtp.py IP PORT FILE [PACKETS]
"""
import socket
import struct
import sys
import time


def main():
    ip, port, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    limit = int(sys.argv[4]) if len(sys.argv) > 4 else 50
    with open(path, "rb") as f:
        data = f.read()
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    seq, ts, ssrc, offset, sent = 1, 0, 0x0100000001 & 0xFFFFFFFF, 0, 0
    while offset < len(data) and sent < limit:
        chunk = data[offset:offset + 1400]
        offset += len(chunk)
        marker = 0x80 if offset >= len(data) else 0
        header = struct.pack("!BBHII", 0x80, marker | 96, seq & 0xFFFF, ts & 0xFFFFFFFF, ssrc)
        sock.sendto(header + chunk, (ip, port))
        seq += 1
        ts += 3600
        sent += 1
        time.sleep(0.002)
    return 0


if __name__ == "__main__":
    sys.exit(main())
