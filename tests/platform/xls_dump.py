#!/usr/bin/python3
"""Reads an .xls file back for the tests, independently of the writer.

Values, sheet names and merged areas come from xlrd; which cell record stores each
cell (LABELSST, NUMBER, RK, BLANK, MULBLANK) and whether the EXTSST index points at
the right strings come from a small walk over the raw records of the "Workbook"
stream, which xlrd's compound-document reader extracts.

Run as a script it prints one line per fact, for the C++ tests to compare:
  sheet <index> <name>
  merged <index> <first row> <last row> <first column> <last column>  (0-based, inclusive)
  cell <index> <row> <column> <record> <value>   (texts as they are, numbers as repr)
  extsst ok | extsst <what is wrong>
"""
import struct
import sys

import xlrd
from xlrd import compdoc

CELL_RECORDS = {0x00FD: 'LABELSST', 0x0203: 'NUMBER', 0x027E: 'RK', 0x0201: 'BLANK'}
MULBLANK, BOUNDSHEET, EOF, SST, CONTINUE, EXTSST = 0x00BE, 0x0085, 0x000A, 0x00FC, 0x003C, 0x00FF


def workbook_stream(path):
    with open(path, 'rb') as f:
        data = f.read()
    return compdoc.CompDoc(data, logfile=sys.stderr).get_named_stream('Workbook')


def records(stream, position):
    """(position, id, body) of each record from position up to and including EOF."""
    while position + 4 <= len(stream):
        rid, size = struct.unpack_from('<HH', stream, position)
        yield position, rid, stream[position + 4:position + 4 + size]
        if rid == EOF:
            return
        position += 4 + size


def sheet_positions(stream):
    return [struct.unpack_from('<I', body)[0]
            for _, rid, body in records(stream, 0) if rid == BOUNDSHEET]


def record_kinds(path):
    """For each sheet, {(row, column): record name} of every cell record."""
    stream = workbook_stream(path)
    result = []
    for start in sheet_positions(stream):
        kinds = {}
        for _, rid, body in records(stream, start):
            if rid in CELL_RECORDS:
                row, column = struct.unpack_from('<HH', body)
                kinds[(row, column)] = CELL_RECORDS[rid]
            elif rid == MULBLANK:
                row, first = struct.unpack_from('<HH', body)
                last, = struct.unpack_from('<H', body, len(body) - 2)
                for column in range(first, last + 1):
                    kinds[(row, column)] = 'MULBLANK'
        result.append(kinds)
    return result


def check_extsst(path, shared_strings):
    """Checks that every EXTSST entry points at the first string of its bucket."""
    stream = workbook_stream(path)
    sst_records = []  # (start, end) of the SST record and its CONTINUE records
    entries = None
    for position, rid, body in records(stream, 0):
        if rid == SST or (rid == CONTINUE and sst_records and entries is None):
            sst_records.append((position, position + 4 + len(body)))
        elif rid == EXTSST:
            per_bucket, = struct.unpack_from('<H', body)
            entries = [struct.unpack_from('<IH', body, 2 + 8 * k)
                       for k in range((len(body) - 2) // 8)]
    if entries is None:
        return 'no EXTSST record'
    expected_buckets = (len(shared_strings) + per_bucket - 1) // per_bucket
    if len(entries) != expected_buckets:
        return 'EXTSST has %d buckets, expected %d' % (len(entries), expected_buckets)
    for k, (position, offset) in enumerate(entries):
        record = [r for r in sst_records if r[0] < position < r[1]]
        if not record or position - record[0][0] != offset:
            return 'bucket %d: offset %d does not match stream position %d' % (k, offset, position)
        length, flags = struct.unpack_from('<HB', stream, position)
        text = shared_strings[k * per_bucket]
        if length != len(text.encode('utf-16-le')) // 2 or flags != 1:
            return 'bucket %d does not start at string %d' % (k, k * per_bucket)
    return 'ok'


def main(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    kinds = record_kinds(path)
    for index in range(book.nsheets):
        sheet = book.sheet_by_index(index)
        print('sheet %d %s' % (index, sheet.name))
        for rlo, rhi, clo, chi in sheet.merged_cells:
            print('merged %d %d %d %d %d' % (index, rlo, rhi - 1, clo, chi - 1))
        for (row, column), record in sorted(kinds[index].items()):
            value = sheet.cell_value(row, column)
            shown = value if isinstance(value, str) else repr(value)
            print('cell %d %d %d %s %s' % (index, row, column, record, shown))
    # xlrd keeps the shared-string table only while a book opened on demand is open.
    strings = xlrd.open_workbook(path, on_demand=True)._sharedstrings
    print('extsst ' + check_extsst(path, strings))


if __name__ == '__main__':
    main(sys.argv[1])
