#!/usr/bin/env python3
"""A fake of the online QSL services (LoTW, eQSL, Club Log, QRZ logbook,
HRDlog) for the upload and download tests.

Usage: qsl_peer.py PORT
Listens on 127.0.0.1:PORT, prints "LISTENING" once it accepts, and answers:
  POST /_answer?path=P&status=S&delay=D   the next answers to P (any method):
        status S with the request's body, after D seconds; kept until set again
  GET  /_log     every request so far as JSON: method, path, query, body
                 (bytes as latin-1 text)
  GET  /_clear   forgets the requests
  any other      the answer set for its path, else 404
"""

import http.server
import json
import sys
import threading
import time
import urllib.parse

lock = threading.Lock()
requests = []
answers = {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def reply(self, status, body, content_type="text/html"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def handle_any(self, method):
        url = urllib.parse.urlsplit(self.path)
        data = self.body()
        if url.path == "/_answer":
            query = dict(urllib.parse.parse_qsl(url.query))
            with lock:
                answers[query["path"]] = (int(query.get("status", "200")), data, float(query.get("delay", "0")))
            self.reply(200, b"ok", "text/plain")
            return
        if url.path == "/_log":
            with lock:
                text = json.dumps(requests)
            self.reply(200, text.encode("utf-8"), "application/json")
            return
        if url.path == "/_clear":
            with lock:
                requests.clear()
            self.reply(200, b"ok", "text/plain")
            return
        with lock:
            requests.append({"method": method, "path": url.path, "query": url.query,
                             "body": data.decode("latin-1"),
                             "type": self.headers.get("Content-Type") or ""})
            answer = answers.get(url.path)
        if answer is None:
            self.reply(404, b"not found", "text/plain")
            return
        status, body, delay = answer
        time.sleep(delay)
        self.reply(status, body)

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
    server.daemon_threads = True
    print("LISTENING", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
