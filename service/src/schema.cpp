/*
 * Holds the database's schema as one ordered list of SQL scripts, each a raw string literal that
 * may hold many statements, which migrations() hands out by reference. Later scripts lean on
 * earlier ones: they add columns to tables made before them (users, organizations, invitations,
 * bank_lines, payroll_settings), rebuild sales_statements to widen its state CHECK with SET_ASIDE,
 * and fill accounts made in the books script. Whatever applies the scripts must therefore run them
 * in list order, each at most once. Amounts are integer cents throughout, and most rows hang off
 * an organization with ON DELETE CASCADE.
 */
#include "schema.h"

namespace quorvel::service {

// Each entry moves the schema one version up. Never edit an entry that has shipped: add one.
const std::vector<std::string>& migrations() {
    // A function-local static is built on the first call only, with thread-safe initialization
    // under C++11, so every caller shares one vector and no script text is copied per call. New
    // steps go at the end: a script placed earlier would run before tables it alters exist. The
    // sales_statements rebuild copies every row into sales_statements_next, drops the old table
    // and renames the new one, then creates sales_statements_org again, because SQLite drops a
    // table's indexes with it. The depreciation script's INSERT OR IGNORE gives account 4800 to
    // each organization that has any account, and UNIQUE (org_id, code) skips any that already
    // hold a 4800.
    static const std::vector<std::string> list = {
        R"sql(
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  phone TEXT UNIQUE,
  password_hash TEXT NOT NULL,
  user_kind TEXT NOT NULL DEFAULT 'OWNER',
  profile_completed INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL
);
CREATE TABLE organizations (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  legal_form TEXT NOT NULL,
  activation_status TEXT NOT NULL DEFAULT 'ACTIVE',
  is_demo INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE TABLE memberships (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  role TEXT NOT NULL,
  PRIMARY KEY (user_id, org_id)
);
CREATE TABLE sessions (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  cookie_hash TEXT NOT NULL UNIQUE,
  token_hash TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL
);
CREATE TABLE login_failures (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL COLLATE NOCASE,
  at TEXT NOT NULL
);
CREATE INDEX login_failures_email ON login_failures(email, at);
CREATE TABLE documents (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  uploaded_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  workflow TEXT NOT NULL,
  file_name TEXT NOT NULL,
  mime TEXT NOT NULL,
  size INTEGER NOT NULL,
  content BLOB NOT NULL,
  status TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE handover_evidence (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  status TEXT NOT NULL,
  file_name TEXT NOT NULL,
  mime TEXT NOT NULL,
  size INTEGER NOT NULL,
  content BLOB NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE outbox (
  id INTEGER PRIMARY KEY,
  to_addr TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  links TEXT NOT NULL,
  created_at TEXT NOT NULL
);
)sql",
        // Account security: two-step sign-in, recovery codes, passkeys, password resets.
        R"sql(
CREATE TABLE two_step (
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  -- Base32 keys, kept readable because the codes are computed from them. Good enough for a
  -- development service; a production store would keep them encrypted under a server key.
  secret TEXT,            -- the active key; two-step sign-in is on while it is set
  pending_secret TEXT,    -- made by set-up, active once a code from it is confirmed
  last_step INTEGER       -- the last 30-second step whose code was accepted; never accepted twice
);
CREATE TABLE recovery_codes (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL,
  used_at TEXT
);
CREATE INDEX recovery_codes_user ON recovery_codes(user_id, code_hash);
CREATE TABLE mfa_challenges (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  challenge_hash TEXT NOT NULL UNIQUE,
  expires_at TEXT NOT NULL
);
-- Refused codes (and passwords on the two-step routes), per account.
CREATE TABLE mfa_failures (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  at TEXT NOT NULL
);
CREATE INDEX mfa_failures_user ON mfa_failures(user_id, at);
CREATE TABLE passkeys (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  last_used_at TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX passkeys_user ON passkeys(user_id);
CREATE TABLE password_resets (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  used_at TEXT
);
CREATE INDEX password_resets_user ON password_resets(user_id, created_at);
)sql",
        R"sql(
ALTER TABLE users ADD COLUMN email_verified INTEGER NOT NULL DEFAULT 0;
CREATE TABLE invitations (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  email TEXT NOT NULL COLLATE NOCASE,
  role TEXT NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  accepted_at TEXT
);
CREATE TABLE email_confirmations (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  expires_at TEXT NOT NULL,
  used_at TEXT
);
)sql",
        // The books: chart of accounts, journal, purchase invoices, bank lines, sales days, VAT filings.
        // Amounts are integer cents. A journal line keeps its entry's date and whether the entry is
        // booked (POSTED or REVERSED), so that the books are aggregates over one indexed table.
        R"sql(
CREATE TABLE accounts (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  code TEXT NOT NULL,
  name_nl TEXT NOT NULL,
  name_en TEXT NOT NULL,
  name_ar TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('ASSET', 'LIABILITY', 'EQUITY', 'REVENUE', 'EXPENSE')),
  -- what the books use the account for: BANK, CASH, CARD_RECEIPTS, RECEIVABLES, PAYABLES, VAT_DUE,
  -- VAT_INPUT, VAT_SETTLEMENT, RESULT_CARRIED (takes the results of earlier years), or NULL
  purpose TEXT,
  UNIQUE (org_id, code)
);
CREATE TABLE journal_entries (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  entry_date TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('DRAFT', 'POSTED', 'REVERSED')),
  source TEXT,
  memo TEXT,
  document_id INTEGER REFERENCES documents(id) ON DELETE SET NULL,
  reversal_of INTEGER REFERENCES journal_entries(id),
  created_at TEXT NOT NULL
);
CREATE INDEX journal_entries_date ON journal_entries(org_id, entry_date);
CREATE TABLE journal_lines (
  id INTEGER PRIMARY KEY,
  entry_id INTEGER NOT NULL REFERENCES journal_entries(id) ON DELETE CASCADE,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  entry_date TEXT NOT NULL,
  booked INTEGER NOT NULL DEFAULT 0,
  debit_cents INTEGER NOT NULL DEFAULT 0 CHECK (debit_cents >= 0),
  credit_cents INTEGER NOT NULL DEFAULT 0 CHECK (credit_cents >= 0),
  vat_code TEXT,
  memo TEXT
);
CREATE INDEX journal_lines_entry ON journal_lines(entry_id);
CREATE INDEX journal_lines_period ON journal_lines(org_id, entry_date, account_id, debit_cents, credit_cents)
  WHERE booked = 1;
CREATE INDEX journal_lines_account ON journal_lines(org_id, account_id, entry_date) WHERE booked = 1;
CREATE TABLE purchase_invoices (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  entry_id INTEGER NOT NULL REFERENCES journal_entries(id),
  invoice_date TEXT NOT NULL,
  supplier TEXT NOT NULL,
  invoice_number TEXT NOT NULL,
  net_cents INTEGER NOT NULL,
  vat_cents INTEGER NOT NULL,
  gross_cents INTEGER NOT NULL,
  credited_cents INTEGER NOT NULL DEFAULT 0,
  document_id INTEGER REFERENCES documents(id) ON DELETE SET NULL
);
CREATE INDEX purchase_invoices_date ON purchase_invoices(org_id, invoice_date);
CREATE TABLE bank_lines (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  booking_date TEXT NOT NULL,
  counterparty TEXT NOT NULL,
  description TEXT NOT NULL,
  amount_cents INTEGER NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('OPEN', 'BOOKED', 'REVIEW_DUPLICATE')),
  entry_id INTEGER REFERENCES journal_entries(id)
);
CREATE INDEX bank_lines_date ON bank_lines(org_id, booking_date);
-- Which purchase invoices a bank line pays, and how much of each.
CREATE TABLE bank_allocations (
  bank_line_id INTEGER NOT NULL REFERENCES bank_lines(id) ON DELETE CASCADE,
  purchase_invoice_id INTEGER NOT NULL REFERENCES purchase_invoices(id) ON DELETE CASCADE,
  amount_cents INTEGER NOT NULL,
  PRIMARY KEY (bank_line_id, purchase_invoice_id)
);
CREATE INDEX bank_allocations_invoice ON bank_allocations(purchase_invoice_id);
CREATE TABLE sales_days (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  sales_date TEXT NOT NULL,
  source TEXT NOT NULL,
  gross_9_cents INTEGER NOT NULL DEFAULT 0,
  gross_21_cents INTEGER NOT NULL DEFAULT 0,
  vat_9_cents INTEGER NOT NULL DEFAULT 0,
  vat_21_cents INTEGER NOT NULL DEFAULT 0,
  cash_cents INTEGER NOT NULL DEFAULT 0,
  card_cents INTEGER NOT NULL DEFAULT 0,
  online_cents INTEGER NOT NULL DEFAULT 0,
  entry_id INTEGER REFERENCES journal_entries(id)
);
CREATE INDEX sales_days_date ON sales_days(org_id, sales_date);
CREATE TABLE vat_filings (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  period_start TEXT NOT NULL,
  period_end TEXT NOT NULL,
  reference TEXT NOT NULL,
  filed_at TEXT NOT NULL,
  filed_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  UNIQUE (org_id, period_start)
);
)sql",
        // The owner's account and business details, the processing agreement, team invitations that
        // can be withdrawn, e-mail changes awaiting confirmation, deletion requests, and the address
        // register the address look-up answers from.
        R"sql(
ALTER TABLE users ADD COLUMN first_name TEXT;
ALTER TABLE users ADD COLUMN last_name TEXT;
ALTER TABLE users ADD COLUMN mobile TEXT;
ALTER TABLE users ADD COLUMN home_address TEXT;
ALTER TABLE organizations ADD COLUMN kvk_number TEXT;
ALTER TABLE organizations ADD COLUMN address TEXT;
-- set once the Chamber of Commerce registration is confirmed; name and number are then fixed
ALTER TABLE organizations ADD COLUMN identity_verified INTEGER NOT NULL DEFAULT 0;
ALTER TABLE invitations ADD COLUMN revoked_at TEXT;
ALTER TABLE invitations ADD COLUMN invited_by INTEGER REFERENCES users(id) ON DELETE SET NULL;
-- an e-mail change: the new address becomes the account's address when the link is followed
ALTER TABLE email_confirmations ADD COLUMN new_email TEXT;
CREATE TABLE agreement_versions (
  kind TEXT NOT NULL,
  version INTEGER NOT NULL,
  published_at TEXT NOT NULL,
  PRIMARY KEY (kind, version)
);
INSERT INTO agreement_versions(kind, version, published_at) VALUES('DPA', 1, '2026-01-01T00:00:00Z');
CREATE TABLE agreement_acceptances (
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  version INTEGER NOT NULL,
  accepted_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  accepted_at TEXT NOT NULL,
  PRIMARY KEY (org_id, kind, version)
);
CREATE TABLE account_deletion_requests (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  status TEXT NOT NULL DEFAULT 'RECEIVED',
  created_at TEXT NOT NULL
);
CREATE TABLE register_addresses (
  id INTEGER PRIMARY KEY,
  street TEXT NOT NULL,
  number INTEGER NOT NULL,
  letter TEXT NOT NULL DEFAULT '',
  addition TEXT NOT NULL DEFAULT '',
  postcode TEXT NOT NULL,
  town TEXT NOT NULL
);
CREATE INDEX register_addresses_postcode ON register_addresses(postcode, number);
-- Invented streets in real towns, for the address look-up of the forms.
INSERT INTO register_addresses(street, number, letter, addition, postcode, town) VALUES
('Dorpsstraat', 12, '', '', '1234AB', 'Voorbeeldam'),
('Dorpsstraat', 12, 'B', '', '1234AB', 'Voorbeeldam'),
('Dorpsstraat', 12, '', 'A1', '1234AB', 'Voorbeeldam'),
('Dorpsstraat', 14, '', '', '1234AB', 'Voorbeeldam'),
('Dorpsstraat', 16, '', '1', '1234AB', 'Voorbeeldam'),
('Dorpsstraat', 16, '', '2', '1234AB', 'Voorbeeldam'),
('Lindelaan', 8, '', '', '3511AB', 'Utrecht'),
('Molenweg', 3, '', '', '3511CD', 'Utrecht'),
('Molenweg', 5, 'A', '', '3511CD', 'Utrecht'),
('Molenweg', 5, 'B', '', '3511CD', 'Utrecht'),
('Havenkade', 21, '', '', '9711EF', 'Groningen'),
('Havenkade', 23, '', '', '9711EF', 'Groningen'),
('Kastanjehof', 4, '', '', '1017GH', 'Amsterdam'),
('Kastanjehof', 6, '', 'III', '1017GH', 'Amsterdam'),
('Kastanjehof', 6, '', 'HS', '1017GH', 'Amsterdam'),
('Zuiderpark', 101, '', '', '2514JK', 'Den Haag'),
('Beukenlaan', 7, '', '', '5611LM', 'Eindhoven'),
('Beukenlaan', 9, '', '', '5611LM', 'Eindhoven'),
('Stationsplein', 2, '', '', '3013AK', 'Rotterdam'),
('Vlasakker', 15, '', '', '6811NP', 'Arnhem'),
('Wilgenstraat', 30, '', '', '8011RS', 'Zwolle'),
('Wilgenstraat', 32, '', '', '8011RS', 'Zwolle'),
('Sluisweg', 1, '', '', '4811TV', 'Breda'),
('Brinkweg', 44, 'C', '', '7511WX', 'Enschede'),
('Marktstraat', 18, '', '', '6211XY', 'Maastricht');
)sql",
        // Documents read and reviewed: the reading of each document, what became of its booking
        // proposal, one purchase invoice at most per document, approvals by idempotency key, the
        // conversations with the assistant (one per language) and the sales statements read from
        // till reports and platform payouts. A document's revision goes up with every change of its
        // review; an approval names the revision it was given.
        R"sql(
ALTER TABLE documents ADD COLUMN revision INTEGER NOT NULL DEFAULT 1;
CREATE TABLE document_readings (
  document_id INTEGER PRIMARY KEY REFERENCES documents(id) ON DELETE CASCADE,
  state TEXT NOT NULL,
  kind TEXT NOT NULL,
  result TEXT NOT NULL,
  read_at TEXT NOT NULL
);
CREATE TABLE proposal_decisions (
  document_id INTEGER PRIMARY KEY REFERENCES documents(id) ON DELETE CASCADE,
  state TEXT NOT NULL CHECK (state IN ('REJECTED', 'AUTO_POSTED', 'UNDONE')),
  reason TEXT,
  decided_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  decided_at TEXT NOT NULL
);
CREATE UNIQUE INDEX purchase_invoices_one_per_document ON purchase_invoices(document_id) WHERE document_id IS NOT NULL;
CREATE TABLE approvals (
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  idempotency_key TEXT NOT NULL,
  entry_id INTEGER NOT NULL REFERENCES journal_entries(id),
  revision INTEGER NOT NULL,
  approved_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  approved_at TEXT NOT NULL,
  PRIMARY KEY (org_id, idempotency_key)
);
CREATE TABLE conversations (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  locale TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE (org_id, locale)
);
CREATE TABLE messages (
  id INTEGER PRIMARY KEY,
  conversation_id INTEGER NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('user', 'assistant')),
  author_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  body TEXT NOT NULL,
  payload TEXT,
  document_id INTEGER REFERENCES documents(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX messages_conversation ON messages(conversation_id, id);
CREATE TABLE conversation_journals (
  conversation_id INTEGER NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  entry_id INTEGER NOT NULL REFERENCES journal_entries(id),
  linked_at TEXT NOT NULL,
  PRIMARY KEY (conversation_id, entry_id)
);
CREATE TABLE sales_statements (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  document_id INTEGER REFERENCES documents(id) ON DELETE SET NULL,
  kind TEXT NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('PROPOSED', 'NEEDS_REVIEW', 'POSTED')),
  figures TEXT NOT NULL,
  entry_id INTEGER REFERENCES journal_entries(id),
  created_at TEXT NOT NULL
);
CREATE INDEX sales_statements_org ON sales_statements(org_id, state);
)sql",
        // Business assets written off over their months: one plan per invoice line booked on an asset
        // account with "assetMonths". Its monthly entries (4800 Afschrijvingen against the asset
        // account) are booked when the invoice's entry is posted, and each names its plan. Businesses
        // that already have a chart get the depreciation account.
        R"sql(
CREATE TABLE asset_depreciations (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  purchase_invoice_id INTEGER NOT NULL REFERENCES purchase_invoices(id) ON DELETE CASCADE,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  amount_cents INTEGER NOT NULL CHECK (amount_cents > 0),
  months INTEGER NOT NULL CHECK (months BETWEEN 1 AND 600)
);
CREATE INDEX asset_depreciations_invoice ON asset_depreciations(purchase_invoice_id);
ALTER TABLE journal_entries ADD COLUMN depreciation_id INTEGER REFERENCES asset_depreciations(id);
CREATE INDEX journal_entries_depreciation ON journal_entries(depreciation_id) WHERE depreciation_id IS NOT NULL;
INSERT OR IGNORE INTO accounts(org_id, code, name_nl, name_en, name_ar, kind)
  SELECT DISTINCT org_id, '4800', 'Afschrijvingen', 'Depreciation', 'الإهلاك', 'EXPENSE' FROM accounts;
)sql",
        // A sales statement the owner says holds no sales of the business (its day's takings are in
        // the books already, or it is a platform's fee invoice) is set aside: kept, never booked,
        // no longer waiting. SQLite cannot widen a CHECK in place, so the table is rebuilt.
        R"sql(
CREATE TABLE sales_statements_next (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  document_id INTEGER REFERENCES documents(id) ON DELETE SET NULL,
  kind TEXT NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('PROPOSED', 'NEEDS_REVIEW', 'POSTED', 'SET_ASIDE')),
  figures TEXT NOT NULL,
  entry_id INTEGER REFERENCES journal_entries(id),
  created_at TEXT NOT NULL
);
INSERT INTO sales_statements_next(id, org_id, document_id, kind, state, figures, entry_id, created_at)
  SELECT id, org_id, document_id, kind, state, figures, entry_id, created_at FROM sales_statements;
DROP TABLE sales_statements;
ALTER TABLE sales_statements_next RENAME TO sales_statements;
CREATE INDEX sales_statements_org ON sales_statements(org_id, state);
)sql",
        // Questions put to the owner, with the partners and employees they are about, the hint
        // requests counted against the monthly budget, the choices kept from answers, and the smart
        // uploads (a large ZIP is sorted after the answer; its record says when it is done).
        R"sql(
CREATE TABLE partners (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  share_bp INTEGER NOT NULL DEFAULT 0 CHECK (share_bp BETWEEN 0 AND 10000),
  account_code TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX partners_org ON partners(org_id);
CREATE TABLE employees (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  kind TEXT NOT NULL DEFAULT 'ON_CALL',
  birth_date TEXT,
  bsn TEXT,
  home_address TEXT,
  payout_holder TEXT,
  payout_confirmed INTEGER,
  created_at TEXT NOT NULL
);
CREATE INDEX employees_org ON employees(org_id);
CREATE TABLE questions (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  grp TEXT NOT NULL DEFAULT 'BOOKS',
  facts TEXT NOT NULL,
  options TEXT NOT NULL,
  hintable INTEGER NOT NULL DEFAULT 0,
  hint TEXT,
  state TEXT NOT NULL DEFAULT 'OPEN' CHECK (state IN ('OPEN', 'ANSWERED')),
  snoozed_until TEXT,
  answer TEXT,
  answered_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  answered_at TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX questions_open ON questions(org_id, state);
CREATE TABLE hint_uses (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  month TEXT NOT NULL,
  question_id INTEGER REFERENCES questions(id) ON DELETE SET NULL,
  used_at TEXT NOT NULL
);
CREATE INDEX hint_uses_month ON hint_uses(org_id, month);
CREATE TABLE business_choices (
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  topic TEXT NOT NULL,
  value TEXT NOT NULL,
  chosen_at TEXT NOT NULL,
  PRIMARY KEY (org_id, topic)
);
CREATE TABLE smart_uploads (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  file_name TEXT NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('PROCESSING', 'DONE', 'FAILED')),
  result TEXT NOT NULL,
  created_at TEXT NOT NULL,
  finished_at TEXT
);
ALTER TABLE handover_evidence ADD COLUMN content_hash TEXT;
CREATE INDEX handover_evidence_hash ON handover_evidence(org_id, content_hash);
)sql",
        // The operators' checks of a new business: the Chamber of Commerce details as found in the
        // register (each check kept; the newest counts), and the note that asks for a new copy of
        // an uploaded proof.
        R"sql(
CREATE TABLE kvk_checks (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  kvk_number TEXT NOT NULL,
  name TEXT NOT NULL,
  legal_form TEXT NOT NULL,
  note TEXT NOT NULL,
  issues TEXT NOT NULL,
  checked_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  checked_at TEXT NOT NULL
);
CREATE INDEX kvk_checks_org ON kvk_checks(org_id, id);
ALTER TABLE handover_evidence ADD COLUMN review_note TEXT;
-- Whether a document has its posted entry is asked per document (the office's tasks, the overview).
CREATE INDEX journal_entries_document ON journal_entries(document_id);
)sql",
        R"sql(
ALTER TABLE users ADD COLUMN office_name TEXT;
ALTER TABLE users ADD COLUMN office_kvk TEXT;
CREATE TABLE terms_acceptances (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  version INTEGER NOT NULL,
  accepted_at TEXT NOT NULL,
  PRIMARY KEY (user_id, kind, version)
);
CREATE TABLE handover_state (
  org_id INTEGER PRIMARY KEY REFERENCES organizations(id) ON DELETE CASCADE,
  path TEXT,
  business_stage TEXT,
  cutover_date TEXT,
  updated_at TEXT NOT NULL
);
)sql",
        // Payroll: the staff on the payroll, their hours per month, the business's payroll settings,
        // the calculated months and one payslip per employee and month.
        R"sql(
CREATE TABLE payroll_employees (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  full_name TEXT NOT NULL,
  job_title TEXT NOT NULL DEFAULT '',
  hourly_wage_cents INTEGER NOT NULL CHECK (hourly_wage_cents >= 0),
  status TEXT NOT NULL DEFAULT 'DRAFT' CHECK (status IN ('DRAFT', 'ACTIVE', 'ENDED')),
  start_on TEXT,
  term_type TEXT NOT NULL DEFAULT 'INDEFINITE',
  employment_type TEXT NOT NULL DEFAULT 'PART_TIME',
  email TEXT,
  bsn TEXT,
  apply_tax_credit INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL
);
CREATE INDEX payroll_employees_org ON payroll_employees(org_id);
CREATE TABLE payroll_hours (
  employee_id INTEGER NOT NULL REFERENCES payroll_employees(id) ON DELETE CASCADE,
  month TEXT NOT NULL,
  hundredths INTEGER NOT NULL CHECK (hundredths >= 0),
  PRIMARY KEY (employee_id, month)
);
CREATE TABLE payroll_settings (
  org_id INTEGER PRIMARY KEY REFERENCES organizations(id) ON DELETE CASCADE,
  enabled INTEGER NOT NULL DEFAULT 0,
  wage_tax_number TEXT,
  holiday_payout_month INTEGER NOT NULL DEFAULT 5 CHECK (holiday_payout_month BETWEEN 1 AND 12)
);
CREATE TABLE payroll_runs (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  month TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('DRAFT', 'POSTED', 'REVERSED')),
  entry_id INTEGER REFERENCES journal_entries(id),
  reversal_entry_id INTEGER REFERENCES journal_entries(id),
  reason TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX payroll_runs_org ON payroll_runs(org_id, month);
CREATE TABLE payroll_slips (
  id INTEGER PRIMARY KEY,
  run_id INTEGER NOT NULL REFERENCES payroll_runs(id) ON DELETE CASCADE,
  employee_id INTEGER NOT NULL REFERENCES payroll_employees(id) ON DELETE CASCADE,
  full_name TEXT NOT NULL,
  hundredths INTEGER NOT NULL,
  figures TEXT NOT NULL
);
CREATE INDEX payroll_slips_run ON payroll_slips(run_id);
)sql",
        // Bank connections through the bank-data provider, and what the bank tells of each line: its own
        // reference (a line fetched again is not stored twice), the counterparty's account, the
        // connection it came from, and what it was booked as.
        R"sql(
CREATE TABLE bank_connections (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  institution TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('PENDING', 'LINKED', 'EXPIRED', 'REFUSED', 'DISCONNECTED')),
  consent_token_hash TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL,
  consented_at TEXT,
  expires_at TEXT,
  last_synced_at TEXT,
  synced_through TEXT
);
CREATE INDEX bank_connections_org ON bank_connections(org_id, status);
ALTER TABLE bank_lines ADD COLUMN reference TEXT;
ALTER TABLE bank_lines ADD COLUMN counterparty_iban TEXT;
ALTER TABLE bank_lines ADD COLUMN connection_id INTEGER REFERENCES bank_connections(id) ON DELETE SET NULL;
ALTER TABLE bank_lines ADD COLUMN category TEXT;
ALTER TABLE bank_lines ADD COLUMN expense_code TEXT;
ALTER TABLE bank_lines ADD COLUMN choice TEXT;
CREATE UNIQUE INDEX bank_lines_reference ON bank_lines(org_id, reference) WHERE reference IS NOT NULL;
CREATE INDEX bank_lines_status ON bank_lines(org_id, status);
)sql",
        // Payroll's sector agreement per business, the hirer of each agency worker, the settings the
        // employer keeps beyond the payroll tax number, and the extra allowances of the agreement.
        R"sql(
CREATE TABLE payroll_agreements (
  org_id INTEGER PRIMARY KEY REFERENCES organizations(id) ON DELETE CASCADE,
  cao TEXT NOT NULL,
  variant TEXT,
  confirmed INTEGER NOT NULL DEFAULT 0,
  pending_name TEXT
);
CREATE TABLE payroll_hirers (
  employee_id INTEGER PRIMARY KEY REFERENCES payroll_employees(id) ON DELETE CASCADE,
  hirer_name TEXT NOT NULL,
  hirer_cao TEXT NOT NULL,
  hirer_variant TEXT,
  cao_job TEXT,
  prior_years INTEGER NOT NULL DEFAULT 0 CHECK (prior_years BETWEEN 0 AND 60)
);
CREATE TABLE payroll_allowances (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('PER_HOUR_PERCENT', 'PER_HOUR_AMOUNT', 'PER_MONTH_AMOUNT')),
  value INTEGER NOT NULL CHECK (value > 0),
  active INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX payroll_allowances_org ON payroll_allowances(org_id);
ALTER TABLE payroll_settings ADD COLUMN employer_size TEXT NOT NULL DEFAULT 'SMALL';
ALTER TABLE payroll_settings ADD COLUMN whk_bp INTEGER NOT NULL DEFAULT 177;
ALTER TABLE payroll_settings ADD COLUMN holiday_payout TEXT NOT NULL DEFAULT 'YEARLY';
ALTER TABLE payroll_settings ADD COLUMN travel_rate_cents INTEGER NOT NULL DEFAULT 23;
)sql",
        // Payroll employees entered through the app: the sealed citizen service number, birth date,
        // home address and weekly hours; the identity copies the employer keeps; sick cases and
        // their steps; hours worked on public holidays; a month's extras per employee.
        R"sql(
ALTER TABLE payroll_employees ADD COLUMN bsn_sealed TEXT;
ALTER TABLE payroll_employees ADD COLUMN birth_date TEXT;
ALTER TABLE payroll_employees ADD COLUMN home_address TEXT;
ALTER TABLE payroll_employees ADD COLUMN weekly_minutes INTEGER NOT NULL DEFAULT 0;
ALTER TABLE payroll_employees ADD COLUMN tax_credit_form_on TEXT;
ALTER TABLE payroll_employees ADD COLUMN previous_year_wage_cents INTEGER;
CREATE TABLE payroll_identity_copies (
  employee_id INTEGER NOT NULL REFERENCES payroll_employees(id) ON DELETE CASCADE,
  side TEXT NOT NULL CHECK (side IN ('FRONT', 'BACK')),
  bytes BLOB NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (employee_id, side)
);
CREATE TABLE payroll_sick_cases (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  employee_id INTEGER NOT NULL REFERENCES payroll_employees(id) ON DELETE CASCADE,
  starts_on TEXT NOT NULL,
  ends_on TEXT,
  cause TEXT NOT NULL CHECK (cause IN ('ILLNESS', 'WORK_ACCIDENT', 'AGGRESSION')),
  created_at TEXT NOT NULL
);
CREATE INDEX payroll_sick_cases_org ON payroll_sick_cases(org_id, employee_id);
CREATE TABLE payroll_sick_steps (
  case_id INTEGER NOT NULL REFERENCES payroll_sick_cases(id) ON DELETE CASCADE,
  code TEXT NOT NULL,
  due TEXT NOT NULL,
  done_at TEXT,
  PRIMARY KEY (case_id, code)
);
CREATE TABLE payroll_holiday_hours (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  employee_id INTEGER NOT NULL REFERENCES payroll_employees(id) ON DELETE CASCADE,
  holiday_date TEXT NOT NULL,
  hundredths INTEGER NOT NULL CHECK (hundredths > 0),
  given_on TEXT,
  UNIQUE (employee_id, holiday_date)
);
CREATE TABLE payroll_inputs (
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  employee_id INTEGER NOT NULL REFERENCES payroll_employees(id) ON DELETE CASCADE,
  month TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('ALLOWANCE', 'TRAVEL')),
  allowance_id INTEGER NOT NULL DEFAULT 0,
  quantity INTEGER NOT NULL CHECK (quantity >= 0),
  PRIMARY KEY (employee_id, month, kind, allowance_id)
);
)sql",
        // A partner's private account.
        R"sql(
ALTER TABLE partners ADD COLUMN iban TEXT;
)sql",
        // Statement files imported by the owner, and which of the bank lines came from one.
        R"sql(
CREATE TABLE bank_imports (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  file_name TEXT NOT NULL,
  format TEXT NOT NULL,
  imported_at TEXT NOT NULL,
  added INTEGER NOT NULL DEFAULT 0,
  known INTEGER NOT NULL DEFAULT 0
);
ALTER TABLE bank_lines ADD COLUMN import_id INTEGER REFERENCES bank_imports(id) ON DELETE SET NULL;
)sql",
        // The autopilot's runs and every decision each took (a booked bank line or an automatic
        // posting of a document), so that a run, or one of its decisions, can be undone exactly.
        R"sql(
CREATE TABLE autopilot_runs (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  started_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  undone_at TEXT
);
CREATE INDEX autopilot_runs_org ON autopilot_runs(org_id, id);
CREATE TABLE autopilot_decisions (
  id INTEGER PRIMARY KEY,
  run_id INTEGER NOT NULL REFERENCES autopilot_runs(id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('BANK_LINE', 'DOCUMENT')),
  subject_id INTEGER NOT NULL,
  entry_id INTEGER REFERENCES journal_entries(id),
  counterparty TEXT NOT NULL,
  reference TEXT NOT NULL DEFAULT '',
  amount_cents INTEGER NOT NULL,
  undone_at TEXT
);
CREATE INDEX autopilot_decisions_run ON autopilot_decisions(run_id);
CREATE INDEX autopilot_decisions_subject ON autopilot_decisions(kind, subject_id);
)sql",
        // VAT beside the ordinary return: corrections of filed returns (into_period: the first day of
        // the return that takes it, NULL for one that needs a supplementary return, sent_at once that
        // is sent) and the small-business scheme's registration.
        R"sql(
CREATE TABLE vat_corrections (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organizations(id) ON DELETE CASCADE,
  filing_id INTEGER NOT NULL REFERENCES vat_filings(id) ON DELETE CASCADE,
  box TEXT NOT NULL,
  base_cents INTEGER NOT NULL DEFAULT 0,
  vat_cents INTEGER NOT NULL DEFAULT 0,
  memo TEXT,
  into_period TEXT,
  recorded_at TEXT NOT NULL,
  recorded_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  sent_at TEXT,
  sent_by INTEGER REFERENCES users(id) ON DELETE SET NULL
);
CREATE INDEX vat_corrections_org ON vat_corrections(org_id, into_period);
CREATE TABLE kor_registrations (
  org_id INTEGER PRIMARY KEY REFERENCES organizations(id) ON DELETE CASCADE,
  starts_on TEXT NOT NULL,
  reference TEXT NOT NULL,
  recorded_at TEXT NOT NULL,
  recorded_by INTEGER REFERENCES users(id) ON DELETE SET NULL
);
)sql",
    };
    // Returns a reference to the static, which stays valid until the program ends; with the
    // scripts above the list holds nineteen entries, and a script's place in the list is all that
    // tells it from the others.
    return list;
}

}  // namespace quorvel::service
