#!/usr/bin/python3
"""RTSP peer for the gateway's RTSP client tests.

Modes none, basic and digest run GStreamer's RTSP server (videotestsrc,
H.264) on 127.0.0.1 with a port the system picks; "badchallenge" answers
every request with a 401 that carries no usable challenge (GStreamer cannot
be made to send one). Prints "PORT <n>" once it listens. Credentials of the
auth modes: user "admin", password "secret".
"""
import socket
import sys
import threading


def serve_bad_challenge():
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(8)
    print("PORT %d" % srv.getsockname()[1], flush=True)

    def handle(conn):
        data = b""
        while True:
            chunk = conn.recv(4096)
            if not chunk:
                break
            data += chunk
            while b"\r\n\r\n" in data:
                head, data = data.split(b"\r\n\r\n", 1)
                cseq = b"0"
                for line in head.split(b"\r\n"):
                    if line.lower().startswith(b"cseq:"):
                        cseq = line.split(b":", 1)[1].strip()
                conn.sendall(b"RTSP/1.0 401 Unauthorized\r\nCSeq: " + cseq +
                             b"\r\nWWW-Authenticate: Negotiate\r\n\r\n")
        conn.close()

    while True:
        conn, _ = srv.accept()
        threading.Thread(target=handle, args=(conn,), daemon=True).start()


def serve_gstreamer(mode):
    import gi
    gi.require_version("Gst", "1.0")
    gi.require_version("GstRtsp", "1.0")
    gi.require_version("GstRtspServer", "1.0")
    from gi.repository import GLib, GObject, Gst, GstRtsp, GstRtspServer

    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service("0")
    factory = GstRtspServer.RTSPMediaFactory()
    factory.set_launch("( videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate=25/1 "
                       "! x264enc tune=zerolatency ! rtph264pay name=pay0 pt=96 )")
    factory.set_shared(True)
    if mode != "none":
        auth = GstRtspServer.RTSPAuth()
        token = GstRtspServer.RTSPToken()
        token.set_string("media.factory.role", "user")
        if mode == "basic":
            auth.add_basic(GstRtspServer.RTSPAuth.make_basic("admin", "secret"), token)
            auth.set_supported_methods(GstRtsp.RTSPAuthMethod.BASIC)
        else:
            auth.add_digest("admin", "secret", token)
            auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
        server.set_auth(auth)
        factory.add_role_from_structure(Gst.Structure.new_from_string(
            "user, media.factory.access=(boolean)true, media.factory.construct=(boolean)true"))
    server.get_mount_points().add_factory("/test", factory)
    server.attach(None)
    print("PORT %d" % server.get_bound_port(), flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    mode = sys.argv[1] if len(sys.argv) > 1 else "none"
    if mode == "badchallenge":
        serve_bad_challenge()
    else:
        serve_gstreamer(mode)
