#!/usr/bin/env python3
"""Checks the messages a mailing left in smtp-sink's dump folder.

Usage: check_messages.py <dump folder> <expected.json>
expected.json: [{"address": ..., "merge": [texts the message must hold]}, ...]
Every message must parse without defects, go to exactly one expected address
(each address once) and hold that recipient's merged texts. Prints one line
per problem and "OK <count>" when there is none.
"""
import email
import email.policy
import json
import os
import sys
from email.utils import getaddresses


def texts_of(message):
    for part in message.walk():
        if part.get_content_maintype() == "text":
            yield part.get_content()


def main(folder, expected_path):
    with open(expected_path, encoding="utf-8") as f:
        expected = {entry["address"].lower(): entry for entry in json.load(f)}
    problems = []
    seen = set()
    names = sorted(os.listdir(folder))
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            message = email.message_from_binary_file(f, policy=email.policy.default)
        if message.defects:
            problems.append(f"{name}: defects {message.defects}")
        to = [address.lower() for _, address in getaddresses(message.get_all("To", []))]
        if len(to) != 1 or to[0] not in expected:
            problems.append(f"{name}: unexpected To {to}")
            continue
        if to[0] in seen:
            problems.append(f"{name}: second message to {to[0]}")
        seen.add(to[0])
        body = "\n".join(texts_of(message))
        for text in expected[to[0]]["merge"]:
            if text not in body:
                problems.append(f"{name}: {text!r} missing for {to[0]}")
    for address in sorted(set(expected) - seen):
        problems.append(f"no message to {address}")
    for problem in problems:
        print(problem)
    if not problems:
        print(f"OK {len(names)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
