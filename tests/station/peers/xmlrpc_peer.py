#!/usr/bin/python3
"""XML-RPC peers for the radio tests, on 127.0.0.1.

serve PORT        Python's own (strict) XML-RPC server: echo(x) returns x,
                  and rig.get_vfo / rig.get_mode / rig.get_ptt answer like
                  flrig, so the script can stand in for flrig.
status PORT CODE  answers every POST with HTTP status CODE and a complete
                  methodResponse body.
Prints LISTENING once it accepts connections.
"""
import http.server
import sys
from xmlrpc.server import SimpleXMLRPCServer


class StatusHandler(http.server.BaseHTTPRequestHandler):
    code = 500

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-length", "0")))
        body = (b'<?xml version="1.0"?>\r\n<methodResponse><params><param>'
                b"<value>14074000</value></param></params></methodResponse>\r\n")
        self.send_response(self.code)
        self.send_header("Content-length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def serve(port):
    server = SimpleXMLRPCServer(("127.0.0.1", port), logRequests=False, allow_none=True)
    server.register_function(lambda x: x, "echo")
    server.register_function(lambda: "14074000", "rig.get_vfo")
    server.register_function(lambda: "14074000", "rig.get_vfoA")
    server.register_function(lambda: "7074000", "rig.get_vfoB")
    server.register_function(lambda: "CW", "rig.get_mode")
    server.register_function(lambda: 0, "rig.get_ptt")
    return server


def main():
    port = int(sys.argv[2])
    if sys.argv[1] == "serve":
        server = serve(port)
    else:
        StatusHandler.code = int(sys.argv[3])
        server = http.server.HTTPServer(("127.0.0.1", port), StatusHandler)
    print("LISTENING", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
