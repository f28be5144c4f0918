#!/usr/bin/env python3
"""Checks the include directions of src/ against cmake/layers.txt, that only the folders it
names include QtWidgets headers, and that only the folders it names open a modal dialog (a message
or a question to the operator): a dialog's event loop opened inside the logic's work would run that
work again inside it. Prints each violation as file:line and fails when there is any.

usage: check-layers.py <source dir> <QtWidgets include dir>
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
MODAL = re.compile(r'\b(?:ui::)?Current\(\)\s*\.\s*(?:Message|Confirm)\s*\(|\bQMessageBox\b|\bQInputDialog\b|->exec\(\)|\.exec\(\)')


def read_layers(path):
    levels, widgets, dialogs, allowed = {}, set(), set(), set()
    level = 0
    for raw in path.read_text().splitlines():
        words = raw.split('#', 1)[0].split()
        if not words:
            continue
        if words[0] == 'widgets':
            widgets.update(words[1:])
        elif words[0] == 'dialogs':
            dialogs.update(words[1:])
        elif words[0] == 'allow':
            if len(words) != 3:
                sys.exit(f'{path}: "allow" takes two folders: {raw}')
            allowed.add((words[1], words[2]))
        else:
            for folder in words:
                levels[folder] = level
            level += 1
    return levels, widgets, dialogs, allowed


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root = pathlib.Path(sys.argv[1])
    widget_headers = {p.name for p in pathlib.Path(sys.argv[2]).iterdir() if p.is_file()}
    levels, widgets, dialogs, allowed = read_layers(root / 'cmake' / 'layers.txt')
    violations = []
    src = root / 'src'
    for file in sorted(p for p in src.rglob('*') if p.suffix in ('.h', '.hpp', '.cpp', '.cc')):
        folder = file.relative_to(src).parts[0]
        if folder not in levels:
            violations.append(f'{file.relative_to(root)}: folder "{folder}" is not in cmake/layers.txt')
            continue
        for number, line in enumerate(file.read_text(errors='replace').splitlines(), 1):
            code = line.split('//', 1)[0]
            if folder not in dialogs and MODAL.search(code):
                violations.append(f'{file.relative_to(root)}:{number}: {folder} opens a modal dialog (only {", ".join(sorted(dialogs))}): '
                                  'report to the caller or the view instead')
            m = INCLUDE.match(line)
            if not m:
                continue
            where = f'{file.relative_to(root)}:{number}'
            if m.group(1) == '"':
                target = m.group(2).split('/', 1)[0]
                if '/' not in m.group(2) or target not in levels or target == folder:
                    continue
                if levels[target] < levels[folder] or (folder, target) in allowed:
                    continue
                direction = 'up' if levels[target] > levels[folder] else 'sideways'
                violations.append(f'{where}: {folder} includes {m.group(2)} ({direction}, {folder} -> {target} not allowed)')
            else:
                header = m.group(2).removeprefix('QtWidgets/')
                if (header in widget_headers or m.group(2).startswith('QtWidgets')) and folder not in widgets:
                    violations.append(f'{where}: {folder} includes the widget header <{m.group(2)}> (only {", ".join(sorted(widgets))})')
    for v in violations:
        print(v)
    if violations:
        print(f'{len(violations)} layer violation(s)')
        return 1
    print('layers: no violations')
    return 0


if __name__ == '__main__':
    sys.exit(main())
