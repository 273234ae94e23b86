#!/usr/bin/env python3
"""A web server for the request tests, on Python's http.server.

Usage: http_peer.py PORT FOLDER [CERTIFICATE]
Serves the files of FOLDER on 127.0.0.1:PORT (HTTPS with CERTIFICATE, a PEM
file holding certificate and key), prints "LISTENING" once it accepts, and
answers these paths besides:
  GET/POST /status/N        status N with a small HTML page
  GET/POST /stall           reads the request, then sends nothing
  GET /stallbody            headers and part of a 100000-byte body, then nothing
  GET /reset                reads the request, then resets the connection
  GET /big?size=N           N bytes (0, 1, ..., 255, 0, ...) in 4096-byte writes
  GET /slow?chunks=N&gap=MS N chunks of 100 bytes, MS ms apart
  GET /held/PATH            the file PATH of FOLDER: its first 100 bytes, the
                            rest once /release was asked
  GET /release              lets the held answers finish
  POST /echo                the request's Content-Type, X-Test and body
  POST /upload              the form part of a multipart body, as a mail
                            parser reads it: name, file name, content
"""

import email.parser
import email.policy
import http.server
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse

# A stalled answer waits at most this long for the client to go.
STALL_LIMIT_S = 120

# Set by /release: the held answers go on.
RELEASED = threading.Event()


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass

    def route(self):
        url = urllib.parse.urlsplit(self.path)
        return url.path, urllib.parse.parse_qs(url.query)

    def read_body(self):
        length = int(self.headers.get("Content-Length", "0"))
        return self.rfile.read(length)

    def answer(self, code, body, content_type="application/octet-stream"):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def wait_for_client_to_go(self):
        self.connection.settimeout(STALL_LIMIT_S)
        try:
            self.rfile.read(1)
        except OSError:
            pass
        self.close_connection = True

    def reset(self):
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.connection.close()
        self.close_connection = True

    def common(self, path):
        """Answers the paths of both methods; False for others."""
        if path.startswith("/status/"):
            code = int(path[len("/status/"):])
            self.answer(code, b"<html><body>Error page</body></html>", "text/html")
        elif path == "/stall":
            self.wait_for_client_to_go()
        else:
            return False
        return True

    def do_GET(self):
        path, query = self.route()
        if self.common(path):
            return
        if path == "/stallbody":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            self.wait_for_client_to_go()
        elif path == "/reset":
            self.reset()
        elif path == "/big":
            size = int(query["size"][0])
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            body = bytes(i % 256 for i in range(size))
            for start in range(0, size, 4096):
                self.wfile.write(body[start:start + 4096])
        elif path.startswith("/held/"):
            with open(self.translate_path(path[len("/held"):]), "rb") as file:
                body = file.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:100])
            self.wfile.flush()
            RELEASED.wait(STALL_LIMIT_S)
            self.wfile.write(body[100:])
        elif path == "/release":
            RELEASED.set()
            self.answer(200, b"released")
        elif path == "/slow":
            chunks, gap = int(query["chunks"][0]), int(query["gap"][0])
            self.send_response(200)
            self.send_header("Content-Length", str(chunks * 100))
            self.end_headers()
            for _ in range(chunks):
                self.wfile.write(b"s" * 100)
                self.wfile.flush()
                time.sleep(gap / 1000)
        else:
            super().do_GET()

    def do_POST(self):
        path, _ = self.route()
        if path == "/stall":
            self.read_body()
        if self.common(path):
            return
        body = self.read_body()
        content_type = self.headers.get("Content-Type", "")
        if path == "/echo":
            head = "Content-Type: %s\nX-Test: %s\n\n" % (content_type, self.headers.get("X-Test", ""))
            self.answer(200, head.encode() + body)
        elif path == "/upload":
            mail = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
                b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body)
            part = next(mail.iter_parts())
            head = "name=%s\nfilename=%s\n\n" % (part.get_param("name", header="content-disposition"),
                                                part.get_filename())
            self.answer(200, head.encode() + part.get_payload(decode=True))
        else:
            self.answer(404, b"<html>no such form</html>", "text/html")


def main():
    port, folder = int(sys.argv[1]), sys.argv[2]

    class Server(http.server.ThreadingHTTPServer):
        daemon_threads = True

    server = Server(("127.0.0.1", port), lambda *args: Handler(*args, directory=folder))
    if len(sys.argv) > 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("LISTENING", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
