#!/usr/bin/python3
"""Checks the results workbook by reading it back with xlrd.

Usage: check_results_workbook.py WRITE_RESULTS_WORKBOOK
The tool writes the workbook of a specimen given as JSON; every case here writes one
and compares the sheet, cell by cell, with the layout the application promises.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

import xlrd
from xlrd.formatting import excel_default_palette_b8

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'platform'))
import xls_dump  # noqa: E402

TOOL = None

SHEET_NAME = 'Результаты измерений'
MERGED = {  # (first row, last row, first column, last column), 0-based inclusive
    (1, 1, 1, 2), (2, 2, 1, 2), (1, 1, 3, 7), (2, 2, 3, 7),
    (4, 4, 2, 7), (4, 6, 1, 1), (5, 5, 2, 4), (5, 5, 5, 7),
}
THIN, THICK = 1, 5
LEFT, CENTRE, RIGHT, GENERAL = 1, 2, 3, 0
V_CENTRE, V_BOTTOM = 1, 2
GREY = 22


def cell_name(row, column):
    return '%s%d' % ('ABCDEFGH'[column], row + 1)


def specimen_label(number):
    return 'Образец №%d' % int(number)  # int() truncates toward zero


def expected_cells(case):
    """{(row, column): (record, value)} of every stored cell of the sheet."""
    n = max(len(s) for s in case['samples'])
    cells = {}
    # Rows 2 and 3: the captions and the entries across their merged areas.
    for row, caption, entry in ((1, 'Поставщик: ', case['supplier']), (2, 'Дата: ', case['date'])):
        cells[(row, 1)] = ('LABELSST', caption)
        cells[(row, 2)] = ('BLANK', '')
        cells[(row, 3)] = ('LABELSST', entry) if entry else ('BLANK', '')
        for column in range(4, 8):
            cells[(row, column)] = ('BLANK', '')
    # The framed block B5:H(n + 7), blank unless given below.
    for row in range(4, n + 7):
        for column in range(1, 8):
            cells[(row, column)] = ('BLANK', '')
    cells[(4, 1)] = ('LABELSST', '№ п.п.')
    cells[(4, 2)] = ('LABELSST', specimen_label(case['number']))
    cells[(5, 2)] = ('LABELSST', 'Длина, мм')
    cells[(5, 5)] = ('LABELSST', 'Ширина, мм')
    for k, label in enumerate(['№1', '№2', '№3', '№1', '№2', '№3']):
        cells[(6, 2 + k)] = ('LABELSST', label)
    for r in range(1, n + 1):
        cells[(6 + r, 1)] = ('RK', float(r))
    for k, sample in enumerate(case['samples']):
        for i, (length, width) in enumerate(sample):
            cells[(7 + i, 2 + k)] = ('NUMBER', length)
            cells[(7 + i, 5 + k)] = ('NUMBER', width)
    return cells


def expected_format(row, column, n):
    """(font name, bold, italic, horizontal, vertical, fill, (left, right, top, bottom))."""
    if row in (1, 2) and column in (1, 2):
        return ('Tahoma', False, False, RIGHT, V_BOTTOM, None, (0, 0, 0, 0))
    if row in (1, 2):
        return ('Times New Roman', True, True, LEFT, V_BOTTOM, None, (0, 0, 0, THIN))
    last = n + 6
    lines = (THICK if column == 1 else THIN, THICK if column == 7 else THIN,
             THICK if row == 4 else THIN, THICK if row == last else THIN)
    header = row <= 6
    vertical = V_CENTRE if column == 1 and header else V_BOTTOM
    return ('Tahoma', False, False, CENTRE if header else GENERAL, vertical,
            GREY if header else None, lines)


class ResultsWorkbook(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def write(self, case, name='results.xls'):
        """Runs the tool; returns (exit code, error text, path)."""
        source = os.path.join(self.folder.name, 'input.json')
        with open(source, 'w', encoding='utf-8') as f:
            json.dump(case, f, ensure_ascii=False)
        path = os.path.join(self.folder.name, name)
        run = subprocess.run([TOOL, source, path], capture_output=True, text=True)
        return run.returncode, run.stderr.strip(), path

    def check(self, case):
        code, error, path = self.write(case)
        self.assertEqual(code, 0, error)
        book = xlrd.open_workbook(path, formatting_info=True)
        self.assertEqual(book.nsheets, 1)
        sheet = book.sheet_by_index(0)
        self.assertEqual(sheet.name, SHEET_NAME)
        n = max(len(s) for s in case['samples'])
        self.assertEqual((sheet.nrows, sheet.ncols), (n + 7, 8))
        self.assertEqual({(a, b - 1, c, d - 1) for a, b, c, d in sheet.merged_cells}, MERGED)

        cells = expected_cells(case)
        records = xls_dump.record_kinds(path)[0]
        self.assertEqual(set(records), set(cells), 'the stored cells')
        for (row, column), (record, value) in cells.items():
            where = cell_name(row, column)
            self.assertIn(records[(row, column)], ('BLANK', 'MULBLANK') if record == 'BLANK'
                          else (record,), where)
            self.assertEqual(sheet.cell_value(row, column), value, where)
            self.check_format(book, sheet, row, column, expected_format(row, column, n))
        return path

    def check_format(self, book, sheet, row, column, expected):
        where = cell_name(row, column)
        name, bold, italic, horizontal, vertical, fill, lines = expected
        xf = book.xf_list[sheet.cell_xf_index(row, column)]
        font = book.font_list[xf.font_index]
        self.assertEqual((font.name, font.weight >= 700, bool(font.italic), font.height),
                         (name, bold, italic, 200), where)
        self.assertEqual((xf.alignment.hor_align, xf.alignment.vert_align),
                         (horizontal, vertical), where)
        border = xf.border
        self.assertEqual((border.left_line_style, border.right_line_style,
                          border.top_line_style, border.bottom_line_style), lines, where)
        colours = (border.left_colour_index, border.right_colour_index,
                   border.top_colour_index, border.bottom_colour_index)
        self.assertEqual(colours, tuple(64 if s else 0 for s in lines), where)
        if fill is None:
            self.assertEqual(xf.background.fill_pattern, 0, where)
        else:
            self.assertEqual((xf.background.fill_pattern, xf.background.pattern_colour_index),
                             (1, fill), where)
            self.assertEqual(book.colour_map[fill], (192, 192, 192), where)

    def test_all_grids_empty(self):
        self.check({'supplier': 'ООО «Нива»', 'date': '05.03.2024', 'number': 1,
                    'samples': [[], [], []]})

    def test_grids_of_ten_five_and_no_rows(self):
        first = [(5.3 + k, 2.1 + k / 10) for k in range(10)]
        second = [(12.9, 3.7), (0.1, 0.2), (7.0, 4.0), (6.25, 2.5), (10.75, 1.3)]
        self.check({'supplier': 'Поставщик 7', 'date': '31.12.2023', 'number': -3,
                    'samples': [first, second, []]})

    def test_specimen_number_is_truncated_toward_zero(self):
        for number, label in ((1, '1'), (-3, '-3'), (12.9, '12'), (-3.7, '-3'), (0.5, '0')):
            with self.subTest(number=number):
                path = self.check({'supplier': 'x', 'date': 'y', 'number': number,
                                   'samples': [[(1.5, 0.5)], [], []]})
                sheet = xlrd.open_workbook(path).sheet_by_index(0)
                self.assertEqual(sheet.cell_value(4, 2), 'Образец №' + label)

    def test_empty_supplier_and_date_leave_formatted_blanks(self):
        self.check({'supplier': '', 'date': '', 'number': 2, 'samples': [[(5.3, 2.0)]] * 3})

    def test_palette_is_the_standard_one(self):
        code, error, path = self.write({'supplier': '', 'date': '', 'number': 1,
                                        'samples': [[], [], []]})
        self.assertEqual(code, 0, error)
        book = xlrd.open_workbook(path, formatting_info=True)
        for index, colour in enumerate(excel_default_palette_b8):
            self.assertEqual(book.colour_map[8 + index], colour, index + 8)

    def test_saving_twice_gives_the_same_file(self):
        case = {'supplier': 'А', 'date': 'Б', 'number': 4,
                'samples': [[(1.1, 2.2)], [(3.3, 4.4), (5.5, 6.6)], []]}
        _, _, first = self.write(case, 'first.xls')
        _, _, second = self.write(case, 'second.xls')
        with open(first, 'rb') as a, open(second, 'rb') as b:
            self.assertEqual(a.read(), b.read())

    def test_large_sheet_replaces_an_existing_file(self):
        path = os.path.join(self.folder.name, 'results.xls')
        with open(path, 'wb') as f:
            f.write(b'old')
        many = [(float(k) / 10, float(k) / 20) for k in range(700)]
        self.check({'supplier': 's', 'date': 'd', 'number': 9, 'samples': [many, many[:300], []]})

    def test_number_out_of_range_writes_nothing(self):
        path = os.path.join(self.folder.name, 'results.xls')
        with open(path, 'wb') as f:
            f.write(b'old')
        code, error, _ = self.write({'supplier': '', 'date': '', 'number': 3e9,
                                     'samples': [[], [], []]})
        self.assertEqual(code, 1)
        self.assertIn('Номер образца', error)
        with open(path, 'rb') as f:
            self.assertEqual(f.read(), b'old')
        self.assertEqual(sorted(os.listdir(self.folder.name)), ['input.json', 'results.xls'])


if __name__ == '__main__':
    TOOL = sys.argv.pop(1)
    unittest.main()
