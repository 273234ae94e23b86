"""What the web fakes of the online tests share: a quiet request handler
that answers whole bodies, the log of the requests a fake has answered, and
the server on 127.0.0.1 at the port of the command line, which prints
"LISTENING" once it accepts."""

import http.server
import sys
import threading


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def answer(self, body, content_type="text/xml", code=200):
        """Status code with body (text goes as UTF-8) and its length."""
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class RequestLog:
    """The requests a fake has answered, in order; any thread."""

    def __init__(self):
        self.lock = threading.Lock()
        self.entries = []

    def add(self, entry):
        with self.lock:
            self.entries.append(entry)

    def count(self):
        with self.lock:
            return len(self.entries)

    def copy(self):
        with self.lock:
            return list(self.entries)

    def clear(self):
        with self.lock:
            self.entries.clear()

    def text(self):
        """The entries (strings), one a line."""
        return "\n".join(self.copy())


def serve(handler, **attributes):
    """Serves with handler, one thread a connection, until killed; the
    attributes are set on the server for the handler to read."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), handler)
    server.daemon_threads = True
    for name, value in attributes.items():
        setattr(server, name, value)
    print("LISTENING", flush=True)
    server.serve_forever()
