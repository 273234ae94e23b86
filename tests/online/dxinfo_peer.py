#!/usr/bin/env python3
"""A web server for the DX information window tests.

Usage: dxinfo_peer.py PORT FOLDER
Serves the files of FOLDER on 127.0.0.1:PORT and prints "LISTENING" once it
accepts. For a request /PATH?a=X&b=Y it answers the first of the files
PATH@X, PATH@Y, PATH that exists (404 when none). A query value holding
"SLOW" makes the answer wait one second. GET /_log gives every request
answered so far, one a line.
"""

import http.server
import os
import sys
import threading
import time
import urllib.parse

LOG = []
LOG_LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, format, *args):
        pass

    def answer(self, code, body):
        self.send_response(code)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/_log":
            with LOG_LOCK:
                self.answer(200, "".join(line + "\n" for line in LOG).encode())
            return
        values = [value for _, value in urllib.parse.parse_qsl(url.query)]
        if any("SLOW" in value for value in values):
            time.sleep(1)
        with LOG_LOCK:
            LOG.append(self.path)
        base = os.path.join(self.server.folder, url.path.lstrip("/"))
        for name in [base + "@" + value for value in values] + [base]:
            if os.path.isfile(name):
                with open(name, "rb") as page:
                    self.answer(200, page.read())
                return
        self.answer(404, b"<html>not found</html>")


def main():
    port, folder = int(sys.argv[1]), sys.argv[2]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    server.folder = folder
    print("LISTENING", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
