#!/usr/bin/env python3
"""Writes the hand-made seeds of fuzz_pdf_import: small well-formed PDF
documents (one page with boxes and text, two pages, a form field with its own
appearance, a rotated page, a page without pages) with correct cross-reference
tables, so that the fuzzer starts from documents the reader takes whole."""
import os
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_pdf_import")


def pdf(objects):
    out = b"%PDF-1.7\n"
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def stream(data, compress=False, extra=b""):
    if compress:
        data = zlib.compress(data)
        extra += b" /Filter /FlateDecode"
    return b"<< /Length %d%s >>\nstream\n" % (len(data), extra) + data + b"\nendstream"


FONT = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
CONTENT = b"0 g 144 648 144 72 re f 1 0 0 rg 36 556 72 36 re f BT /F1 14 Tf 36 492 Td (Page 1: Name) Tj ET"


def one_page():
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        stream(CONTENT, compress=True),
        FONT,
    ])


def two_pages():
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 420 595] >>",
        b"<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /Font << /F1 6 0 R >> >> >>",
        b"<< /Type /Page /Parent 2 0 R /Rotate 90 /Contents 5 0 R /Resources << /Font << /F1 6 0 R >> >> >>",
        stream(CONTENT),
        FONT,
    ])


def form_field():
    appearance = b"0.9 g 0 0 200 20 re f 0 g BT /F1 10 Tf 2 6 Td (Filled in) Tj ET"
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [4 0 R] >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (Filled in) /Rect [50 100 250 120] /P 3 0 R /AP << /N 5 0 R >> >>",
        stream(appearance, extra=b" /Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /F1 6 0 R >> >>"),
        FONT,
    ])


def no_pages():
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [] /Count 0 >>",
    ])


os.makedirs(HERE, exist_ok=True)
for name, data in [("one-page.pdf", one_page()), ("two-pages.pdf", two_pages()),
                   ("form-field.pdf", form_field()), ("no-pages.pdf", no_pages())]:
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
