#!/usr/bin/env python3
"""A fake of the HamQTH XML callbook, the eQSL member page, the Russian QRZ
callbook API and the three user-list downloads for the look-up tests.

Usage: callbooks_peer.py PORT
Listens on 127.0.0.1:PORT, prints "LISTENING" once it accepts, and answers:
  GET /xml.php?u=U&p=P            HamQTH log-in: a session id for "tester" with
                                  password "p&ss word", else the service's error
  GET /xml.php?id=ID&callsign=C   HamQTH look-up of C, "Callsign not found"
  GET /Member.cfm?CALL            the eQSL member page of CALL (the whole query)
  GET /login?u=U&p=P&agent=A      QRZ.ru log-in: a session id
  GET /callsign?id=ID&callsign=C  QRZ.ru look-up; REFUSED always gets 403,
                                  LIMIT1 the request-limit notice, others 404
  GET /lotw/lotw1.txt, /qslcard/DownloadedFiles/AGMemberList.txt,
      /api/lists/callsign-all.txt the list set by /_list?size=N (N characters)
  GET /_log                       every request so far, one a line
"""

import threading
import urllib.parse

import loopback_fake

USER = "tester"
PASSWORD = "p&ss word"

HAMQTH = {
    "OK1ABC": ["<nick>Pavel &amp; Co</nick>", "<qth>Praha</qth>", "<grid>JO70FC</grid>", "<oblast>Praha</oblast>",
               "<us_state>XX</us_state>", "<district>Praha 5</district>", "<iota>EU-001</iota>",
               "<qsl_via>OK1XYZ</qsl_via>", "<email>pavel@example.com</email>"],
    "W1AW": ["<nick>Hiram</nick>", "<us_state>CT</us_state>", "<oblast>Hartford</oblast>",
             "<latitude>41.71</latitude>", "<longitude>-72.73</longitude>", "<us_county>Hartford</us_county>",
             "<adr_name>a <b> c</adr_name>"],
}

EQSL = {
    "K1ABC": '<html><H2> John Smith </H2><table><TD CLASS="clsTD" WIDTH="390">Boston, MA<BR>Suffolk County<BR>'
             'USA<BR></TD></table><p>Grid Square FN42ab (see map below)</p></html>',
    "DL1ABC": '<html><H2>Hans M&#252;ller</H2><TD CLASS="clsTD" WIDTH="390">Berlin, Mitte<BR>Germany<BR>'
              '<p>Grid Square JO62qm (see map below)</p></html>',
    "DL1ABC/P": '<html><H2>Portable Hans</H2></html>',
}

QRZRU = {
    "UA3ABC": {"call": "UA3ABC", "name": "Иван", "ename": "Ivan", "city": "Москва", "state": "MO-05",
               "qthloc": "KO85UR", "file": ""},
    "UA9XYZ": {"call": "UA9XYZ", "name": "Пётр", "ename": "Petr", "city": "Omsk", "state": "OM",
               "latitude": "54.98", "longitude": "73.37"},
}

lock = threading.Lock()
requests = loopback_fake.RequestLog()
list_size = [0]
next_id = [0]


class Handler(loopback_fake.Handler):
    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        if url.path == "/_log":
            self.answer(requests.text(), "text/plain")
            return
        if url.path == "/_list":
            list_size[0] = int(query["size"])
            self.answer("ok", "text/plain")
            return
        requests.add(self.path)
        if url.path == "/xml.php":
            self.hamqth(query)
        elif url.path == "/Member.cfm":
            self.eqsl(urllib.parse.unquote(url.query))
        elif url.path == "/login":
            self.qrzru_login(query)
        elif url.path == "/callsign":
            self.qrzru_lookup(query)
        elif url.path in ("/lotw/lotw1.txt", "/qslcard/DownloadedFiles/AGMemberList.txt",
                          "/api/lists/callsign-all.txt"):
            self.user_list()
        else:
            self.send_error(404)

    def session_id(self):
        with lock:
            next_id[0] += 1
            return "ID%d" % next_id[0]

    def hamqth(self, query):
        if "u" in query:
            if query["u"] == USER and query.get("p") == PASSWORD:
                body = "<session><session_id>%s</session_id></session>" % self.session_id()
            else:
                body = "<session><error>Wrong user name or password</error></session>"
        else:
            call = query.get("callsign", "")
            if call in HAMQTH and query.get("id", "").startswith("ID"):
                body = "<search>\n" + "\n".join("  " + line for line in HAMQTH[call]) + "\n</search>"
            else:
                body = "<session><error>Callsign not found</error></session>"
        self.answer('<?xml version="1.0"?>\n<HamQTH version="2.7">\n%s\n</HamQTH>' % body)

    def eqsl(self, call):
        page = EQSL.get(call, "<html><p>%s is not registered yet</p></html>" % call)
        self.answer(page, "text/html")

    def qrzru_login(self, query):
        if query.get("u") == USER and query.get("p") == PASSWORD:
            self.answer("<URLResponse><session_id>%s</session_id></URLResponse>" % self.session_id())
        else:
            self.answer("<URLResponse><error>Wrong login</error><errorcode>401</errorcode></URLResponse>")

    def qrzru_lookup(self, query):
        call = query.get("callsign", "")
        if call == "REFUSED":
            body = "<error>Session expired</error><errorcode>403</errorcode>"
        elif call == "LIMIT1":
            body = "<Callsign><call>LIMIT1</call><comment>Превышен лимит запросов</comment></Callsign>"
        elif call == "ERR1X":
            body = "<error>Database busy</error><errorcode>500</errorcode>"
        elif call in QRZRU:
            body = "<Callsign>%s</Callsign>" % "".join(
                "<%s>%s</%s>" % (k, v, k) for k, v in QRZRU[call].items())
        else:
            body = "<error>Not found</error><errorcode>404</errorcode>"
        self.answer("<URLResponse>%s</URLResponse>" % body)

    def user_list(self):
        # Calls of 6 characters and a line break, cut to the size asked for.
        line = "DL 1ABC\n"
        text = ("CALLSIGNS OF THE LIST, A HEADING\n" + line * (list_size[0] // len(line) + 1))[:list_size[0]]
        self.answer(text.encode("latin-1"), "text/plain")


if __name__ == "__main__":
    loopback_fake.serve(Handler)
