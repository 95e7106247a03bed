#!/bin/sh
# Makes the sample documents of the stand-in service under service/samples/: purchase invoices of
# invented suppliers as small hand-written PDFs, a till receipt photographed as a PNG, a till's
# monthly sales report and a delivery platform's payout statement. Every business, address and
# number in them is made up. The stand-in's simulated reader reads the "Label: value" lines that
# they print (see service/src/reading.h); the demo seed uploads them for demo@quorvel.test.
#
# Needs only python3 (its standard library); the files are committed, so the demo never runs this.
# Usage: scripts/make-samples.sh [OUTPUT_DIR]
set -eu
out="${1:-$(dirname "$0")/../service/samples}"
mkdir -p "$out"
exec python3 - "$out" <<'PY'
import os, struct, sys, zlib

out = sys.argv[1]
BUYER = ["Bakkerij De Vries", "Dorpsstraat 12", "1234AB Voorbeeldam"]

def cents(text):
    return int(text.replace(".", "").replace(",", ""))

def euro(c):
    whole, frac = divmod(c, 100)
    return "\u20ac " + f"{whole:,}".replace(",", ".") + f",{frac:02d}"

def vat(net, rate):
    return (net * rate + 50) // 100

# ---------------------------------------------------------------------------------------------
# PDF: one A4 page, Helvetica in WinAnsi (so the euro sign is byte 0x80), text strings unescaped.

def pdf_text(s):
    s = s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    return s.encode("cp1252")

def write_pdf(name, items):
    """items: (x, y, size, bold, text) in points from the bottom left."""
    ops = [b"0.93 0.95 0.94 rg 0 770 595 72 re f 0 0 0 rg"]
    for x, y, size, bold, text in items:
        ops.append(b"BT /%s %d Tf %d %d Td (" % (b"F2" if bold else b"F1", size, x, y) + pdf_text(text) + b") Tj ET")
    ops.append(b"0.6 G 40 250 m 555 250 l S")
    content = b"\n".join(ops) + b"\n"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> /Contents 6 0 R >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream",
        b"<< /Title (%s) /Producer (Quorvel sample maker) >>" % pdf_text(name),
    ]
    data = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, obj in enumerate(objects, 1):
        offsets.append(len(data))
        data += b"%d 0 obj\n" % i + obj + b"\nendobj\n"
    xref = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        data += b"%010d 00000 n \n" % off
    data += b"trailer\n<< /Size %d /Root 1 0 R /Info 7 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(os.path.join(out, name), "wb") as f:
        f.write(bytes(data))

def invoice(name, supplier, address, kvk, number, date, rows, kind="Factuur"):
    """rows: (description, quantity, unit price text, VAT rate)."""
    items = [(40, 800, 20, True, supplier)]
    items += [(40, 782 - 12 * i, 9, False, line) for i, line in enumerate(address + ["KvK " + kvk + "   btw NL00" + kvk + "B01"])]
    items += [(40, 700, 16, True, "FACTUUR"), (330, 720, 10, False, "Aan:")]
    items += [(330, 706 - 13 * i, 10, False, line) for i, line in enumerate(BUYER)]
    items += [(40, 680, 10, False, "Soort: " + kind), (40, 666, 10, False, "Leverancier: " + supplier),
              (40, 652, 10, False, "Factuurnummer: " + number), (40, 638, 10, False, "Factuurdatum: " + date)]
    y = 600
    items += [(40, y, 10, True, "Omschrijving"), (330, y, 10, True, "Aantal"), (390, y, 10, True, "Prijs"),
              (460, y, 10, True, "Btw"), (500, y, 10, True, "Bedrag")]
    nets = {}
    for desc, qty, price, rate in rows:
        y -= 16
        amount = qty * cents(price)
        nets[rate] = nets.get(rate, 0) + amount
        items += [(40, y, 10, False, desc), (340, y, 10, False, str(qty)), (390, y, 10, False, price),
                  (460, y, 10, False, f"{rate}%"), (500, y, 10, False, euro(amount))]
    y = 230
    total = 0
    for rate in sorted(nets):
        net, tax = nets[rate], vat(nets[rate], rate)
        total += net + tax
        items += [(330, y, 10, False, f"Netto {rate}%: {euro(net)}"), (330, y - 14, 10, False, f"Btw {rate}%: {euro(tax)}")]
        y -= 30
    items += [(330, y - 4, 12, True, f"Totaal: {euro(total)}"),
              (40, 120, 9, False, "Betaling binnen 14 dagen op NL00 TEST 0123 4567 89 o.v.v. " + number + "."),
              (40, 106, 9, False, "Voorbeeldfactuur van een verzonnen leverancier, gemaakt voor de Quorvel-demo.")]
    write_pdf(name, items)
    return total

def statement(name, title, lines):
    items = [(40, 800, 18, True, title)]
    items += [(40, 760 - 16 * i, 11, False, line) for i, line in enumerate(lines)]
    items += [(40, 106, 9, False, "Voorbeeldoverzicht, verzonnen cijfers, gemaakt voor de Quorvel-demo.")]
    write_pdf(name, items)

invoice("factuur-meelfabriek-de-molen.pdf", "Meelfabriek De Molen", ["Molendijk 4", "9999ZZ Korenhoven"], "99000011",
        "MDM-2026-0412", "02-12-2026",
        [("Tarwebloem type 550, zak 25 kg", 20, "21,50", 9), ("Roggemeel, zak 25 kg", 4, "14,05", 9)])
invoice("factuur-groothandel-van-der-berg.pdf", "Groothandel Van der Berg", ["Industrieweg 88", "9998YY Handelstad"], "99000012",
        "GVB-7731", "05-12-2026",
        [("Roomboter, blok 5 kg", 6, "38,40", 9), ("Eieren, doos 180 stuks", 2, "41,00", 9),
         ("Schoonmaakmiddel, can 5 l", 5, "9,70", 21), ("Afvalzakken, rol 50", 4, "9,50", 21)])
invoice("factuur-energiebedrijf-polderstroom.pdf", "Energiebedrijf Polderstroom", ["Polderweg 1", "9997XX Windhoek"], "99000013",
        "EP-2026-11-0087", "01-12-2026", [("Levering elektriciteit november 2026", 1, "214,88", 21)])
statement("omzetrapport-kassa-november-2026.pdf", "Omzetrapport kassa november 2026",
          ["Soort: Omzetrapport", "Naam: Bakkerij De Vries", "Periode van: 01-11-2026", "Periode tot en met: 30-11-2026",
           "Omzet incl. btw: \u20ac 19.876,40", "Waarvan 9%: \u20ac 17.491,23", "Waarvan 21%: \u20ac 2.385,17",
           "Contant: \u20ac 5.962,92", "Pin: \u20ac 12.919,54", "Online: \u20ac 993,94"])
statement("uitbetaling-bestelplatform-november-2026.pdf", "Uitbetalingsoverzicht november 2026",
          ["Soort: Uitbetaling", "Platform: Bestelplatform Snelbezorgd", "Naam: Bakkerij De Vries",
           "Periode van: 01-11-2026", "Periode tot en met: 30-11-2026", "Omzet incl. btw: \u20ac 1.840,00",
           "Commissie: \u20ac 276,00", "Btw op commissie: \u20ac 57,96", "Terugbetaald: \u20ac 22,94",
           "Btw op terugbetaald: \u20ac 2,06", "Fooien: \u20ac 35,50", "Uitbetaald: \u20ac 1.516,54"])

# ---------------------------------------------------------------------------------------------
# PNG: a till receipt on a table, photographed a little unevenly; a 5x7 font, upper case as a
# receipt printer prints. The printed lines are kept in a text chunk too (what a reader would
# have recognised).

FONT = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01110 10001 10000 10000 10000 10001 01110", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 10000 11110 10000 10000 11111", "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01110 10001 10000 10111 10001 10001 01111", "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "01110 00100 00100 00100 00100 00100 01110", "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 10100 11000 10100 10010 10001", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 11001 10101 10011 10001 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101", "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110", "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110", "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010", "X": "10001 10001 01010 00100 01010 10001 10001",
    "Y": "10001 10001 01010 00100 00100 00100 00100", "Z": "11111 00001 00010 00100 01000 10000 11111",
    "0": "01110 10001 10011 10101 11001 10001 01110", "1": "00100 01100 00100 00100 00100 00100 01110",
    "2": "01110 10001 00001 00010 00100 01000 11111", "3": "11111 00010 00100 00010 00001 10001 01110",
    "4": "00010 00110 01010 10010 11111 00010 00010", "5": "11111 10000 11110 00001 00001 10001 01110",
    "6": "00110 01000 10000 11110 10001 10001 01110", "7": "11111 00001 00010 00100 01000 01000 01000",
    "8": "01110 10001 10001 01110 10001 10001 01110", "9": "01110 10001 10001 01111 00001 00010 01100",
    ":": "00000 01100 01100 00000 01100 01100 00000", ",": "00000 00000 00000 00000 01100 00100 01000",
    ".": "00000 00000 00000 00000 00000 01100 01100", "-": "00000 00000 00000 11111 00000 00000 00000",
    "%": "11000 11001 00010 00100 01000 10011 00011", "/": "00000 00001 00010 00100 01000 10000 00000",
    "*": "00000 00100 10101 01110 10101 00100 00000", "€": "00111 01000 11110 01000 11110 01000 00111",
    " ": "00000 00000 00000 00000 00000 00000 00000",
}

def receipt_png(name, lines, printed):
    W, H, scale = 500, 640, 2
    px = bytearray()
    seed = 12345
    def noise():
        nonlocal seed
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        return (seed >> 16) % 5 - 2
    # Table (dark wood), the paper slightly tilted, lit from the top left.
    paper = set()
    for y in range(H):
        shift = (y * 3) // 64  # the slant of the paper in the photo
        for x in range(W):
            inside = 36 + shift <= x < W - 64 + shift and 24 <= y < H - 24
            if inside:
                light = 246 - (x + y) // 40
                px += bytes((light, light - 2, light - 8))
            else:
                px += bytes((92 + noise(), 62 + noise(), 40 + noise()))
    def put(x, y, dark):
        i = (y * W + x) * 3
        for k in range(3):
            px[i + k] = max(0, min(255, px[i + k] - dark))
    for row, text in enumerate(lines):
        y0 = 44 + row * 20
        x0 = 52 + (y0 * 3) // 64
        for col, ch in enumerate(text.upper()):
            glyph = FONT.get(ch, FONT[" "]).split()
            for gy, bits in enumerate(glyph):
                for gx, bit in enumerate(bits):
                    if bit == "1":
                        for sy in range(scale):
                            for sx in range(scale):
                                x, y = x0 + col * 11 + gx * scale + sx, y0 + gy * scale + sy
                                if x < W and y < H:
                                    put(x, y, 170)
    raw = b"".join(b"\x00" + bytes(px[y * W * 3:(y + 1) * W * 3]) for y in range(H))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    png += chunk(b"tEXt", b"Description\x00" + ("\n".join(printed) + "\n").encode("latin-1", "replace"))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(out, name), "wb") as f:
        f.write(png)

receipt_png("kassabon-buurtsuper-de-hoek.png",
            ["      BUURTSUPER DE HOEK", "      HOEKSTRAAT 3, PLEINDORP", "", "BON-20261203-17   03-12-2026",
             "--------------------------------", "VOLKORENBROOD       2   6,38", "HAVERMOUT 1 KG      1   2,89",
             "KOFFIEBONEN 1 KG    1  10,73", "AFWASMIDDEL         2   4,99", "--------------------------------",
             "NETTO 9%:               18,35", "BTW 9%:                  1,65", "NETTO 21%:               4,12",
             "BTW 21%:                 0,87", "", "TOTAAL:       EUR      24,99", "", "PIN                     24,99",
             "", "   BEDANKT EN TOT ZIENS", "   * VOORBEELDBON, VERZONNEN *"],
            ["Soort: Kassabon", "Leverancier: Buurtsuper De Hoek", "Bonnummer: BON-20261203-17", "Datum: 03-12-2026",
             "Netto 9%: 18,35", "Btw 9%: 1,65", "Netto 21%: 4,12", "Btw 21%: 0,87", "Totaal: 24,99"])

for name in sorted(os.listdir(out)):
    print(f"{os.path.getsize(os.path.join(out, name)):8d}  {name}")
PY
