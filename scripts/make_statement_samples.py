#!/usr/bin/env python3
"""Makes the sample bank statement files under samples/statements/: the same month of a small
business's account once as CAMT.053 (XML) and once as MT940, so that importing the one after the
other shows every line recognised by the bank's reference. Every name, account and amount is made
up; the IBANs carry valid check digits.

Needs only python3. Usage: scripts/make_statement_samples.py [OUTPUT_DIR] [--entries N]
(--entries makes a larger CAMT.053 file of N entries, for trying the import's progress)."""
import os
import random
import sys
from xml.sax.saxutils import escape

ACCOUNT_BANK, ACCOUNT_NUMBER = "QVBK", 4100007919


def iban(bank, number):
    bban = bank + "%010d" % number
    digits = "".join(str(int(c, 36)) for c in bban + "NL00")
    return "NL%02d%s" % (98 - int(digits) % 97, bban)


ACCOUNT = iban(ACCOUNT_BANK, ACCOUNT_NUMBER)

# day, counterparty, their account (or None), description, cents (negative: money out)
LINES = [
    (1, "Huisbank Zakelijk", iban("HBZK", 1000000017), "Kosten zakelijke rekening april", -1850),
    (4, "Betaalnet Pinservice", iban("BTNL", 5503221904), "Uitbetaling pinbetalingen t/m 03-05-2026", 48215),
    (5, "Drukkerij Letterzet", iban("LVRN", 7000001234), "Factuur 2026-118", -24200),
    (6, "Bouwmarkt Hamerslag", None, "BEA, Betaalpas Bouwmarkt Hamerslag,PAS123 NR:40412 06.05.26/14.02 Utrecht", -3995),
    (8, "Webwinkel Kantoorplein", iban("KTPL", 6870215333), "Retour bestelling 4471-203", 2450),
    (11, "Betaalnet Pinservice", iban("BTNL", 5503221904), "Uitbetaling pinbetalingen t/m 10-05-2026", 51260),
    (12, "Tankstation De Waaier", None, "BEA, Betaalpas Tankstation De Waaier,PAS123 NR:51877 12.05.26/08.41 Houten", -7412),
    (15, "Groothandel Vers & Co", iban("GVCO", 3300044120), "Factuur VC-88213", -61850),
    (18, "Betaalnet Pinservice", iban("BTNL", 5503221904), "Uitbetaling pinbetalingen t/m 17-05-2026", 46930),
    (24, "M. de Wit", iban("ZUID", 3021774651), "Salaris mei", -184250),
    (25, "Privérekening eigenaar", iban("QVBK", 4100007920), "Privéopname", -200000),
    (25, "Betaalnet Pinservice", iban("BTNL", 5503221904), "Uitbetaling pinbetalingen t/m 24-05-2026", 50115),
    (28, "Belastingdienst", iban("RKSB", 2445588), "Loonheffingen april 2026", -41300),
]


def reference(i):
    return "SMP-2026-05-%04d" % (i + 1)


def camt(lines, month="2026-05"):
    opening = 1250000
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02">',
           "<BkToCstmrStmt>",
           "  <GrpHdr><MsgId>SMP-%s</MsgId><CreDtTm>%s-31T18:00:00</CreDtTm></GrpHdr>" % (month, month),
           "  <Stmt>",
           "    <Id>SMP-%s</Id>" % month,
           "    <Acct><Id><IBAN>%s</IBAN></Id><Ccy>EUR</Ccy></Acct>" % ACCOUNT,
           '    <Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy="EUR">%.2f</Amt>'
           "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>%s-01</Dt></Dt></Bal>" % (opening / 100, month)]
    for i, (day, party, account, text, cents) in enumerate(lines):
        out_going = cents < 0
        role = "Cdtr" if out_going else "Dbtr"
        acct = "<%sAcct><Id><IBAN>%s</IBAN></Id></%sAcct>" % (role, account, role) if account else ""
        out += ["    <Ntry>",
                '      <Amt Ccy="EUR">%.2f</Amt>' % (abs(cents) / 100),
                "      <CdtDbtInd>%s</CdtDbtInd>" % ("DBIT" if out_going else "CRDT"),
                "      <Sts>BOOK</Sts>",
                "      <BookgDt><Dt>%s-%02d</Dt></BookgDt>" % (month, day),
                "      <ValDt><Dt>%s-%02d</Dt></ValDt>" % (month, day),
                "      <AcctSvcrRef>%s</AcctSvcrRef>" % reference(i),
                "      <BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RCDT</Cd><SubFmlyCd>ESCT</SubFmlyCd></Fmly></Domn></BkTxCd>",
                "      <NtryDtls><TxDtls>",
                "        <RltdPties><%s><Nm>%s</Nm></%s>%s</RltdPties>" % (role, escape(party), role, acct),
                "        <RmtInf><Ustrd>%s</Ustrd></RmtInf>" % escape(text),
                "      </TxDtls></NtryDtls>",
                "    </Ntry>"]
    out += ["  </Stmt>", "</BkToCstmrStmt>", "</Document>", ""]
    return "\n".join(out)


def mt940(lines):
    out = [":20:SMP-2026-05", ":25:%sEUR" % ACCOUNT, ":28C:00005", ":60F:C260501EUR12500,00"]
    balance = 1250000
    for i, (day, party, account, text, cents) in enumerate(lines):
        balance += cents
        amount = ("%.2f" % (abs(cents) / 100)).replace(".", ",")
        out.append(":61:2605%02d05%02d%s%sNTRFNONREF//%s" % (day, day, "D" if cents < 0 else "C", amount, reference(i)))
        info = "/NAME/%s/" % party
        if account:
            info += "IBAN/%s/" % account
        info += "REMI/USTD//%s" % text
        # Information lines are at most 65 characters.
        out.append(":86:" + info[:61])
        rest = info[61:]
        while rest:
            out.append(rest[:65])
            rest = rest[65:]
    out.append(":62F:%s260531EUR%s" % ("C" if balance >= 0 else "D", ("%.2f" % (abs(balance) / 100)).replace(".", ",")))
    out.append("-")
    return "\r\n".join(out) + "\r\n"


def many(n):
    dice = random.Random(2026)
    lines = []
    for i in range(n):
        day, party, account, text, cents = LINES[dice.randrange(len(LINES))]
        lines.append((1 + i * 28 // n, party, account, text + " #%d" % (i + 1), cents + dice.randrange(-500, 500) or 1))
    return lines


def main():
    args = sys.argv[1:]
    entries = 0
    if "--entries" in args:
        at = args.index("--entries")
        entries = int(args[at + 1])
        del args[at:at + 2]
    out = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples", "statements")
    os.makedirs(out, exist_ok=True)
    if entries:
        with open(os.path.join(out, "groot-%d.camt053.xml" % entries), "w", encoding="utf-8") as f:
            f.write(camt(many(entries)))
        return
    with open(os.path.join(out, "mei-2026.camt053.xml"), "w", encoding="utf-8") as f:
        f.write(camt(LINES))
    with open(os.path.join(out, "mei-2026.sta"), "w", encoding="utf-8", newline="") as f:
        f.write(mt940(LINES))


main()
