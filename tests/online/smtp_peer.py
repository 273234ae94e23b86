#!/usr/bin/env python3
"""A mail server for the e-mail tests, on aiosmtpd (Debian python3-aiosmtpd).

Usage: smtp_peer.py PORT MODE CERTIFICATE FOLDER
MODE "starttls": STARTTLS with CERTIFICATE (a PEM file holding certificate
and key) is required before anything else; "plain": no STARTTLS offered, and
a log-in would be taken in the clear. Accepts the log-in "op" with the
password "secret" only. Writes each log-in attempt's user name as a line to
FOLDER/auth.log and each received message to FOLDER/message-N.eml, then
prints "LISTENING" once it accepts.
"""

import os
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


class Handler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        name = os.path.join(self.folder, "message-%d.eml" % self.count)
        with open(name + ".part", "wb") as out:
            out.write(envelope.original_content or envelope.content)
        os.rename(name + ".part", name)
        return "250 OK"


def main():
    port, mode, certificate, folder = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]

    def authenticate(server, session, envelope, mechanism, auth_data):
        with open(os.path.join(folder, "auth.log"), "a") as log:
            log.write("%s\n" % auth_data.login.decode())
        return AuthResult(success=auth_data.login == b"op" and auth_data.password == b"secret", handled=False)

    options = dict(authenticator=authenticate, auth_require_tls=False)
    if mode == "starttls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate)
        options.update(tls_context=context, require_starttls=True, auth_require_tls=True)
    controller = Controller(Handler(folder), hostname="127.0.0.1", port=port, **options)
    controller.start()
    print("LISTENING", flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    main()
