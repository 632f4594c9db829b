#!/usr/bin/env python3
"""Reads a Tellico or GCstar file as those programs' own readers would see it
and prints what it holds as JSON, with the format's rules checked on the way."""
import hashlib
import json
import os
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

NS = '{http://periapsis.org/tellico/}'


def digest(data):
    return hashlib.sha1(data).hexdigest()


def tellico(path):
    problems = []
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        xml = z.read('tellico.xml')
        images = {n[len('images/'):]: digest(z.read(n)) for n in names if n.startswith('images/')}
    if not xml.startswith(b'<?xml'):
        problems.append('tellico.xml does not begin with <?xml')
    head = xml[:400].decode('utf-8')
    if "<!DOCTYPE tellico PUBLIC '-//Robby Stephenson/DTD Tellico V11.0//EN' " \
       "'http://periapsis.org/tellico/dtd/v11/tellico.dtd'>" not in head:
        problems.append('no Tellico DOCTYPE')
    root = ET.fromstring(xml)
    if root.tag != NS + 'tellico':
        problems.append('root is ' + root.tag)
    if root.get('syntaxVersion') != '11':
        problems.append('syntaxVersion ' + str(root.get('syntaxVersion')))
    collection = root.find(NS + 'collection')
    if collection is None or collection.get('type') != '3':
        problems.append('no video collection')
        return {'problems': problems}
    declared = {}
    for f in collection.find(NS + 'fields'):
        declared[f.get('name')] = f.get('type')
    entries = []
    for e in collection.findall(NS + 'entry'):
        item = {'id': e.get('id')}
        for child in e:
            name = child.tag[len(NS):]
            if name.endswith('s') and name[:-1] in declared and name not in declared:
                field = name[:-1]
                values = []
                for v in child:
                    if v.tag != NS + field:
                        problems.append('wrapper %s holds %s' % (name, v.tag))
                    cols = v.findall(NS + 'column')
                    values.append([c.text or '' for c in cols] if cols else (v.text or ''))
                item[field] = values
                continue
            if name not in declared:
                problems.append('field %s is not declared' % name)
            if declared.get(name) == '4' and child.text != 'true':
                problems.append('bool %s written as %r' % (name, child.text))
            if declared.get(name) == '8' or (name in ('genre', 'nationality', 'director', 'cast')):
                problems.append('multiple field %s without its "s" wrapper' % name)
            item[name] = child.text or ''
        entries.append(item)
    image_elements = {}
    imgs = collection.find(NS + 'images')
    if imgs is not None:
        for i in imgs.findall(NS + 'image'):
            image_elements[i.get('id')] = [i.get('format'), i.get('width'), i.get('height')]
            if (i.text or '').strip():
                problems.append('zip image element carries data')
    loans = {}
    borrowers = root.find(NS + 'borrowers')
    if borrowers is not None:
        for b in borrowers.findall(NS + 'borrower'):
            for loan in b.findall(NS + 'loan'):
                if not re.match(r'^\d{4}-\d{2}-\d{2}$', loan.get('loanDate') or ''):
                    problems.append('loan date ' + str(loan.get('loanDate')))
                loans[loan.get('entryRef')] = b.get('name')
    ids = [e['id'] for e in entries]
    if len(set(ids)) != len(ids):
        problems.append('entry ids repeat')
    for e in entries:
        for key in ('cover', 'screenshot1', 'screenshot2', 'screenshot3'):
            if key in e and (e[key] not in images or e[key] not in image_elements):
                problems.append('image %s of entry %s is missing' % (e[key], e['id']))
    return {'problems': problems, 'entries': entries, 'images': images,
            'imageElements': image_elements, 'loans': loans, 'fields': declared}


def gcstar(path):
    problems = []
    raw = open(path, 'rb').read()
    if not raw.startswith(b'<?xml version="1.0" encoding="UTF-8"?>'):
        problems.append('no XML declaration first')
    root = ET.fromstring(raw)
    if root.tag != 'collection' or root.get('type') != 'GCfilms':
        problems.append('not GCfilms')
    items = root.findall('item')
    if root.get('items') != str(len(items)):
        problems.append('items=%s for %d items' % (root.get('items'), len(items)))
    info = root.find('information')
    max_id = info.find('maxId').text if info is not None and info.find('maxId') is not None else None
    base = os.path.dirname(os.path.abspath(path))
    out = []
    for it in items:
        item = dict(it.attrib)
        for key in ('added', 'lendDate'):
            if item.get(key) and not re.match(r'^\d{2}/\d{2}/\d{4}$', item[key]):
                problems.append('%s date %s' % (key, item[key]))
        for child in it:
            lines = child.findall('line')
            if lines:
                item[child.tag] = [[c.text or '' for c in line.findall('col')] for line in lines]
            else:
                item[child.tag] = child.text or ''
        pictures = {}
        for key, value in it.attrib.items():
            if key in ('image', 'backpic') or key.startswith('tvkScreenshot'):
                if value:
                    p = os.path.join(base, value)
                    if not os.path.isfile(p):
                        problems.append('picture %s missing' % value)
                    else:
                        pictures[key] = digest(open(p, 'rb').read())
        item['pictures'] = pictures
        out.append(item)
    return {'problems': problems, 'items': out, 'maxId': max_id}


if __name__ == '__main__':
    kind, path = sys.argv[1], sys.argv[2]
    print(json.dumps(tellico(path) if kind == 'tellico' else gcstar(path), ensure_ascii=False))
