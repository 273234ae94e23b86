#!/usr/bin/env python3
"""A web server for the DX information window tests.

Usage: dxinfo_peer.py PORT FOLDER
Serves the files of FOLDER on 127.0.0.1:PORT and prints "LISTENING" once it
accepts. For a request /PATH?a=X&b=Y it answers the first of the files
PATH@X, PATH@Y, PATH that exists (404 when none). A query value holding
"SLOW" makes the answer wait one second. GET /_log gives every request
answered so far, one a line.
"""

import os
import sys
import time
import urllib.parse

import loopback_fake

LOG = loopback_fake.RequestLog()


class Handler(loopback_fake.Handler):
    # One request a connection.
    protocol_version = "HTTP/1.0"

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/_log":
            self.answer(LOG.text(), "text/html")
            return
        values = [value for _, value in urllib.parse.parse_qsl(url.query)]
        if any("SLOW" in value for value in values):
            time.sleep(1)
        LOG.add(self.path)
        base = os.path.join(self.server.folder, url.path.lstrip("/"))
        for name in [base + "@" + value for value in values] + [base]:
            if os.path.isfile(name):
                with open(name, "rb") as page:
                    self.answer(page.read(), "text/html")
                return
        self.answer(b"<html>not found</html>", "text/html", 404)


if __name__ == "__main__":
    loopback_fake.serve(Handler, folder=sys.argv[2])
