#!/usr/bin/env python3
"""Reads a workbook written by orven-reports the way a spreadsheet program would (openpyxl) and prints
what the test compares with the report's page dump, as JSON."""
import datetime
import json
import sys

import openpyxl


def kind(value):
    if value is None:
        return "empty"
    if isinstance(value, bool):
        return "bool"
    if isinstance(value, (int, float)):
        return "number"
    if isinstance(value, datetime.datetime):
        return "date"
    return "text"


def plain(value):
    if isinstance(value, datetime.datetime):
        return value.strftime("%d/%m/%Y %H:%M:%S")
    if isinstance(value, float) and value.is_integer():
        return int(value)
    return value


def main(path):
    book = openpyxl.load_workbook(path)
    detail = book["Detalhe"]
    header = [c.value for c in detail[1]]
    rows = [[c for c in r] for r in detail.iter_rows(min_row=2)]
    columns = {}
    for i, caption in enumerate(header):
        cells = [r[i] for r in rows]
        columns[caption] = {
            "kinds": sorted({kind(c.value) for c in cells}),
            "formats": sorted({c.number_format for c in cells if c.value is not None}),
            "values": [plain(c.value) for c in cells],
        }
    totals = book["Totais"]
    lines = [[plain(c.value) for c in r] for r in totals.iter_rows()]
    generated = totals.cell(row=2, column=2).value
    # blocks: a blank row, a title, the captions, the rows up to the next blank row
    blocks = {}
    i = 0
    while i < len(lines):
        if all(v is None for v in lines[i]) and i + 2 < len(lines):
            title = lines[i + 1][0]
            captions = [v for v in lines[i + 2] if v is not None]
            body = []
            j = i + 3
            while j < len(lines) and not all(v is None for v in lines[j]):
                body.append(lines[j][: len(captions)])
                j += 1
            blocks[title] = {"captions": captions, "rows": body}
            i = j
        else:
            i += 1
    print(json.dumps({
        "sheets": book.sheetnames,
        "header": header,
        "freeze": detail.freeze_panes,
        "autofilter": detail.auto_filter.ref,
        "widths": {k: v.width for k, v in detail.column_dimensions.items()},
        "rows": len(rows),
        "columns": columns,
        "top": [l[:2] for l in lines[:8]],
        "generated": kind(generated),
        "blocks": blocks,
    }, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
