#!/usr/bin/env python3
"""A plain mail merge over one list file, the yardstick of the sender benchmark.

Reads the list's AddressList table, builds one personalised message per row
with the standard email package (greeting, two merge fields, HTML with a text
alternative and one embedded image), sends them all over one SMTP connection
and marks each accepted address, committed before the next message goes out.
Prints its rate and peak memory.
"""
import argparse
import resource
import smtplib
import sqlite3
import sys
import time
from email.message import EmailMessage
from email.utils import formatdate, make_msgid

TEXT = ("{greeting}\r\n\r\nWe are glad to tell you, {first}, that our new store in {city} opens "
        "next week.\r\nCome and see us.\r\n")
HTML = ("<html><body><p>{greeting}</p><p>We are glad to tell you, {first}, that our new store in "
        "{city} opens next week.</p><p><img src=\"cid:{cid}\"></p><p>Come and see us.</p></body></html>")


def build(row, sender, image, cid):
    address, first, last, city = row
    name = " ".join(part for part in (first, last) if part)
    greeting = "Dear " + (name or "Friend") + ","
    message = EmailMessage()
    message["From"] = sender
    message["To"] = f'"{name or address}" <{address}>'
    message["Subject"] = f"News for {first or 'you'}"
    message["Date"] = formatdate(localtime=True)
    message.set_content(TEXT.format(greeting=greeting, first=first or "", city=city or ""))
    message.add_alternative(HTML.format(greeting=greeting, first=first or "", city=city or "",
                                        cid=cid[1:-1]), subtype="html")
    message.get_payload()[1].add_related(image, "image", "jpeg", cid=cid)
    return message


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", required=True, help="list file (SQLite, table AddressList)")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--sender", default="news@example.com")
    parser.add_argument("--image", required=True)
    parser.add_argument("--sent-flag", default="SentPy")
    args = parser.parse_args()

    with open(args.image, "rb") as f:
        image = f.read()
    cid = make_msgid()
    db = sqlite3.connect(args.list)
    rows = db.execute("SELECT EAddress, FirstName, LastName, City FROM AddressList ORDER BY EAddress").fetchall()

    start = time.monotonic()
    sent = 0
    with smtplib.SMTP(args.host, args.port) as smtp:
        smtp.helo("example.com")
        for row in rows:
            refused = smtp.send_message(build(row, args.sender, image, cid), from_addr=args.sender,
                                        to_addrs=[row[0]])
            if not refused:
                db.execute("UPDATE AddressList SET Sent = ? WHERE EAddress = ?", (args.sent_flag, row[0]))
                db.commit()
                sent += 1
    elapsed = time.monotonic() - start
    peak_kb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f"python-mailmerge messages={sent} seconds={elapsed:.2f} "
          f"msgs_per_sec={sent / elapsed:.1f} peak_rss_kb={peak_kb}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
