#!/usr/bin/env python3
"""Reads exported files back as a browser or a spreadsheet program would.

html PAGE...: for every page the text of each table cell by row, every link
and image source, and the text of the whole page, as JSON. The pages are
decoded with the code page they declare.
csv FILE: the records as Python's csv module reads them, as JSON.
"""
import csv
import html.parser
import json
import re
import sys


class PageReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None
        self.links = []
        self.images = []
        self.text = []
        self.scripts = 0

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = []
        elif tag == "a" and "href" in attrs:
            self.links.append(attrs["href"])
        elif tag == "img" and "src" in attrs:
            self.images.append(attrs["src"])
        elif tag == "script":
            self.scripts += 1

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.rows[-1].append("".join(self.cell))
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)
        self.text.append(data)


def read_page(path):
    raw = open(path, "rb").read()
    charset = re.search(rb"charset=([A-Za-z0-9-]+)", raw).group(1).decode()
    reader = PageReader()
    reader.feed(raw.decode(charset))
    reader.close()
    return {"charset": charset, "rows": reader.rows, "links": reader.links,
            "images": reader.images, "scripts": reader.scripts,
            "text": "".join(reader.text)}


def main():
    if sys.argv[1] == "html":
        result = [read_page(p) for p in sys.argv[2:]]
    else:
        with open(sys.argv[2], encoding="utf-8-sig", newline="") as f:
            result = list(csv.reader(f))
    json.dump(result, sys.stdout, ensure_ascii=True)


main()
