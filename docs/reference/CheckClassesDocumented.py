#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The test docs.EveryClassDocumented: Doxygen does not warn about a class that has no documentable
member of its own (an exception class that only takes its base's constructors), so this reads
Doxygen's XML of the installed headers and fails on every class, struct or namespace there without
a description. Arguments: doxygen, the test's Doxyfile, a scratch folder."""
import glob
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

doxygen, doxyfile, work = sys.argv[1:4]
os.makedirs(work, exist_ok=True)
config = os.path.join(work, 'Doxyfile')
with open(config, 'w') as f:
    f.write(f'@INCLUDE = {doxyfile}\nOUTPUT_DIRECTORY = {work}\nGENERATE_HTML = NO\nGENERATE_XML = YES\n')
run = subprocess.run([doxygen, config], cwd=work, capture_output=True, text=True)
if run.returncode != 0:
    sys.exit(f'doxygen failed:\n{run.stdout}{run.stderr}')


def empty(element):
    return element is None or not ''.join(element.itertext()).strip()


missing = []
for path in sorted(glob.glob(os.path.join(work, 'xml', '*.xml'))):
    if os.path.basename(path) == 'index.xml':
        continue
    for compound in ET.parse(path).getroot().iter('compounddef'):
        if compound.get('kind') not in ('class', 'struct', 'union', 'namespace'):
            continue
        if compound.get('prot', 'public') == 'private':
            continue
        if empty(compound.find('briefdescription')) and empty(compound.find('detaileddescription')):
            location = compound.find('location')
            where = location.get('file') if location is not None else '?'
            missing.append(f'{where}: {compound.get("kind")} {compound.find("compoundname").text} has no description')
if missing:
    sys.exit('\n'.join(missing))
print('every class, struct and namespace of the installed headers has a description')
