#!/usr/bin/env python3
"""The Oracle check of one test run (called by scripts/oracle-check.sh).

usage: oracle_check.py TOOL_DIR TRACE_DIR ROOT

Reads the statement trace the test run left in TRACE_DIR (<sha1>.sql, .wire, .callers, written by
db::StatementTrace), keeps apart the statements tests wrote for the embedded database (no caller under
src/), and runs the independent Oracle tools of TOOL_DIR over the rest:
  check -s     every traced library statement and every stored .sql statement (outside src/plantdb),
               each one statement exactly as the driver gets it;
  check        the Oracle script (src/plantdb/oracle/*.sql), split like SQL*Plus;
  semantic.py  the traced library statements (pitfalls no grammar sees);
  xcheck.py    the traced library statements against the names the Oracle script defines and grants.
A finding fails the run unless an entry of scripts/oracle-check.allow (one known false report of a
tool, with its reason) covers it. Prints every finding with its file, line and message, then the
counts. Exit status 1 on any finding not allowed, 2 on a broken set-up.
"""
import glob
import os
import re
import subprocess
import sys


class Item:
    """One checked unit: a traced statement, a stored statement file or an Oracle script file."""

    def __init__(self, kind, path, label, context):
        self.kind = kind          # 'traced', 'stored', 'script'
        self.path = path          # file given to the tools
        self.label = label        # how a finding names it
        self.context = context    # what an allow-list entry's WHERE is searched in
        self.findings = []        # (tool, message)
        self.allowed = []         # (tool, message, reason)


def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def first_line(text):
    for line in text.splitlines():
        if line.strip():
            return line.strip()[:100]
    return ''


def load_allow_list(path):
    entries = []
    for n, line in enumerate(read(path).splitlines(), 1):
        if not line.strip() or line.lstrip().startswith('#'):
            continue
        parts = [p.strip() for p in line.split(' | ')]
        if len(parts) != 4 or not all(parts) or parts[0] not in ('check', 'semantic', 'xcheck'):
            sys.exit(f'{path}:{n}: an entry is "TOOL | WHERE | FINDING | REASON", TOOL one of check, '
                     f'semantic, xcheck, every field filled in')
        try:
            entries.append({'line': n, 'tool': parts[0], 'where': re.compile(parts[1], re.S),
                            'finding': re.compile(parts[2]), 'reason': parts[3], 'used': 0})
        except re.error as e:
            sys.exit(f'{path}:{n}: {e}')
    return entries


def run(cmd):
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if p.returncode not in (0, 1):
        sys.stderr.write(p.stderr)
        sys.exit(f'oracle-check: {" ".join(cmd[:2])} ... failed to run (exit {p.returncode})')
    return p.stdout


def main():
    tool, trace, root = sys.argv[1:4]
    oracle_dir = os.path.join(root, 'src/plantdb/oracle')
    allow = load_allow_list(os.path.join(root, 'scripts/oracle-check.allow'))

    traced, test_only = [], 0
    for path in sorted(glob.glob(os.path.join(trace, '*.sql'))):
        base = path[:-4]
        callers = read(base + '.callers').split() if os.path.exists(base + '.callers') else []
        if not any(c.startswith('src/') for c in callers):
            test_only += 1
            continue
        text = read(path)
        ours = sorted({c for c in callers if c.startswith('src/')})
        label = f'{os.path.relpath(path, root) if path.startswith(root) else path} (from {", ".join(ours)})'
        traced.append(Item('traced', path, label, '\n'.join(callers) + '\n' + text))

    stored = []
    for top in ('src', 'apps'):
        for path in sorted(glob.glob(os.path.join(root, top, '**', '*.sql'), recursive=True)):
            rel = os.path.relpath(path, root)
            if rel.startswith('src/plantdb/'):
                continue  # the embedded database's own SQLite scripts, and the Oracle script below
            stored.append(Item('stored', path, rel, rel))
    scripts = [Item('script', p, os.path.relpath(p, root), os.path.relpath(p, root))
               for p in sorted(glob.glob(os.path.join(oracle_dir, '*.sql')))]
    if not traced:
        sys.exit(f'oracle-check: no library statement in the trace {trace}: was ORVEN_SQL_TRACE set for the run?')

    by_path = {os.path.abspath(i.path): i for i in traced + stored + scripts}

    def item_of(path):
        return by_path.get(os.path.abspath(path))

    # check: "FILE:LINE: ERR l:c message | first line"; -s reports line 1 and the position inside.
    err = re.compile(r'^(.*?):(\d+): ERR (?:(\d+):(\d+) )?(.*?)(?: \| (.*))?$')

    def grammar(items, sent):
        if not items:
            return
        out = run([os.path.join(tool, 'check'), '-q'] + (['-s'] if sent else []) + [i.path for i in items])
        for line in out.splitlines():
            m = err.match(line)
            if not m:
                continue
            item = item_of(m.group(1))
            if item is None:
                continue
            where = f'{m.group(3)}:{m.group(4)}' if m.group(3) else m.group(2)
            if not sent:
                where = f'{m.group(3) or m.group(2)}:{m.group(4) or 0}'
            item.findings.append(('check', f'{where}: {m.group(5)} | {m.group(6) or ""}'))

    grammar(traced + stored, sent=True)
    grammar(scripts, sent=False)

    paths = [i.path for i in traced]
    for line in run([sys.executable, os.path.join(tool, 'semantic.py'), oracle_dir] + paths).splitlines():
        m = re.match(r'^(.*?\.sql): (.*)$', line)
        if m and item_of(m.group(1)):
            item_of(m.group(1)).findings.append(('semantic', m.group(2)))
    script_item = Item('script', oracle_dir, os.path.relpath(oracle_dir, root) + '/', 'src/plantdb/oracle/')
    for line in run([sys.executable, os.path.join(tool, 'xcheck.py'), oracle_dir] + paths).splitlines():
        m = re.match(r'^(.*?\.sql): (.*)$', line)
        if m and item_of(m.group(1)):
            item_of(m.group(1)).findings.append(('xcheck', m.group(2)))
        elif line.startswith('SCRIPT: '):
            script_item.findings.append(('xcheck', line[len('SCRIPT: '):]))
        elif 'NOT GRANTED' in line:
            script_item.findings.append(('xcheck', line.strip()))

    failed = []
    for item in traced + stored + scripts + [script_item]:
        for tool_name, message in item.findings:
            entry = next((e for e in allow if e['tool'] == tool_name and e['where'].search(item.context)
                          and e['finding'].search(message)), None)
            if entry:
                entry['used'] += 1
                item.allowed.append((tool_name, message, entry['reason']))
            else:
                failed.append(item)
                print(f'ORACLE CHECK FAILED [{tool_name}] {item.label}: {message}')
                if item.kind == 'traced':
                    print(f'    statement: {first_line(read(item.path))}')

    for e in allow:
        if not e['used']:
            print(f'note: scripts/oracle-check.allow:{e["line"]} matched no finding this run')
    units = traced + stored + scripts
    failed_units = {id(i) for i in failed}
    allowed_units = [i for i in units if i.allowed and id(i) not in failed_units]
    ok = [i for i in units if not i.findings]
    print(f'oracle-check: {len(traced) + test_only} distinct statements traced: {len(traced)} from the library, '
          f'{test_only} written by tests for the embedded database only (not checked)')
    print(f'oracle-check: checked {len(traced)} traced statements, {len(stored)} stored statement files and '
          f'{len(scripts)} Oracle script files: {len(ok)} OK, {len(allowed_units)} allow-listed '
          f'({sum(len(i.allowed) for i in units + [script_item])} findings), {len(failed_units)} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
