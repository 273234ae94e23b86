#!/usr/bin/env python3
"""A fake of the QRZ XML callbook and its station pages for the look-up tests.

Usage: qrz_peer.py PORT
Listens on 127.0.0.1:PORT, prints "LISTENING" once it accepts, and answers:
  GET /xml/current/?username=U;password=P;agent=A
        a session key for user "tester" with password "p&ss word", else the
        service's "Username/password incorrect" error
  GET /xml/current/?s=KEY;callsign=CALL
        the record of CALL with a fresh session, "Not found", "Session
        Timeout" for a key it did not give or has expired, an empty body for
        EMPTY1, another error for ERR1X, and SLOW1 after 20 s
  GET /db/CALL         the station page; it links its photo under /pics/
  GET /pics/NAME       a small PNG picture
  GET /_log            every request so far (path and query), one a line
  GET /_expire         forgets every key it gave (a server-side time-out)
"""

import base64
import threading
import time
import urllib.parse

import loopback_fake

USER = "tester"
PASSWORD = "p&ss word"

RECORDS = {
    "K1ABC": {"fname": "John", "name": "Smith", "name_fmt": "John Q. Smith", "addr1": "12 Main St",
              "addr2": "Boston", "state": "MA", "county": "Suffolk", "grid": "FN42", "lat": "42.36",
              "lon": "-71.06", "email": "john@example.com", "qslmgr": "W1XYZ"},
    "K2NOG": {"name": "Doe", "addr2": "Albany", "state": "NY", "county": "Albany", "lat": "42.65",
              "lon": "-73.70"},
    "K3ADR": {"fname": "J&#252;rgen", "name": "Lee", "addr1": "5 Elm St", "lat": "40.0"},
    "EXE1X": {"fname": "Evil", "name": "Exe", "grid": "JO01"},
    "K4JPG": {"fname": "Ann", "name": "Photo", "grid": "EM12"},
}

# A 1x1 PNG picture.
PNG = base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")

lock = threading.Lock()
requests = loopback_fake.RequestLog()
keys = set()
next_key = [0]


def xml(body):
    return ('<?xml version="1.0" encoding="utf-8" ?>\n<QRZDatabase version="1.34">%s</QRZDatabase>'
            % body).encode("utf-8")


def session(key):
    return "<Session><Key>%s</Key><Count>%d</Count></Session>" % (key, requests.count())


class Handler(loopback_fake.Handler):
    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/_log":
            self.answer(requests.text(), "text/plain")
            return
        if url.path == "/_expire":
            with lock:
                keys.clear()
            self.answer(b"ok", "text/plain")
            return
        requests.add(self.path)
        if url.path == "/xml/current/":
            self.xml_request(url.query)
        elif url.path.startswith("/db/"):
            self.station_page(url.path[len("/db/"):])
        elif url.path.startswith("/pics/"):
            self.answer(PNG, "image/png")
        else:
            self.send_error(404)

    def xml_request(self, query):
        # The service separates its query parts with ";".
        parts = dict(urllib.parse.unquote(p).split("=", 1) for p in query.split(";") if "=" in p)
        if "username" in parts:
            if parts["username"] == USER and parts.get("password") == PASSWORD:
                with lock:
                    next_key[0] += 1
                    key = "KEY%d" % next_key[0]
                    keys.add(key)
                self.answer(xml(session(key)))
            else:
                self.answer(xml("<Session><Error>Username/password incorrect</Error></Session>"))
            return
        key, call = parts.get("s", ""), parts.get("callsign", "")
        with lock:
            known = key in keys
        if not known:
            self.answer(xml("<Session><Error>Session Timeout</Error></Session>"))
        elif call == "EMPTY1":
            self.answer(b"")
        elif call == "ERR1X":
            self.answer(xml("<Session><Error>Database busy</Error>%s</Session>" % session(key)))
        elif call == "SLOW1":
            time.sleep(20)
            self.answer(xml("<Session><Error>Not found: SLOW1</Error></Session>"))
        elif call in RECORDS:
            fields = "".join("<%s>%s</%s>" % (k, v, k) for k, v in RECORDS[call].items())
            self.answer(xml("<Callsign><call>%s</call>%s</Callsign>%s" % (call, fields, session(key))))
        else:
            self.answer(xml("<Session><Error>Not found: %s</Error>%s</Session>" % (call, session(key))))

    def station_page(self, call):
        picture = "http://127.0.0.1:%d/pics/%s%s" % (
            self.server.server_port, call, ".exe" if call == "EXE1X" else ".png")
        page = ('<html><body><a href="http://127.0.0.1:%d/other.html">x</a>'
                '<a href="%s" target="_blank"><img src="x"></a>'
                '<!-- begin calldata --><p>Licensed in <b>1975</b> &amp; active.</p><p>More.</p>'
                '<!-- end biodata --></body></html>' % (self.server.server_port, picture))
        self.answer(page.encode("utf-8"), "text/html")


if __name__ == "__main__":
    loopback_fake.serve(Handler)
