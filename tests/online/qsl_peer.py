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

import json
import threading
import time
import urllib.parse

import loopback_fake

lock = threading.Lock()
requests = loopback_fake.RequestLog()
answers = {}


class Handler(loopback_fake.Handler):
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
            self.answer(b"ok", "text/plain")
            return
        if url.path == "/_log":
            self.answer(json.dumps(requests.copy()), "application/json")
            return
        if url.path == "/_clear":
            requests.clear()
            self.answer(b"ok", "text/plain")
            return
        requests.add({"method": method, "path": url.path, "query": url.query, "body": data.decode("latin-1"),
                      "type": self.headers.get("Content-Type") or ""})
        with lock:
            answer = answers.get(url.path)
        if answer is None:
            self.answer(b"not found", "text/plain", 404)
            return
        status, body, delay = answer
        time.sleep(delay)
        self.answer(body, "text/html", status)

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")


if __name__ == "__main__":
    loopback_fake.serve(Handler)
