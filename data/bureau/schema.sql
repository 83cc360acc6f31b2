-- The tax bureau simulator's own database (never the agent's). Amounts are
-- INTEGER counts of ten-thousandths, exactly as the files gave them.

-- One received declaration per serial; a declaration sent again replaces
-- the one held (its rows, entries and checks go with it).
CREATE TABLE IF NOT EXISTS declarations (
  id          INTEGER PRIMARY KEY,
  WYSBH       TEXT NOT NULL UNIQUE,   -- the serial of the request
  sender      TEXT NOT NULL,          -- the agent's identification number in the envelope
  DJXH        TEXT NOT NULL,          -- the agent's registration sequence number
  SDYF        TEXT NOT NULL,          -- income month, "" when the files did not say
  BBLB        TEXT NOT NULL,
  SBLX        INTEGER NOT NULL,       -- -1 when the files did not say
  taxpayers   INTEGER NOT NULL,
  row_count   INTEGER NOT NULL,
  tax         INTEGER NOT NULL,       -- the rows' tax still to pay (ybtse)
  accepted    INTEGER NOT NULL,       -- 1 when every check passed
  received_at TEXT NOT NULL,          -- "yyyy-mm-dd hh:mm:ss" UTC
  -- What the feedback has told the agent so far (0: nothing yet).
  feedback_state INTEGER NOT NULL DEFAULT 0
);

-- The rows of the withholding report.
CREATE TABLE IF NOT EXISTS declaration_rows (
  declaration_id INTEGER NOT NULL REFERENCES declarations(id) ON DELETE CASCADE,
  xh      INTEGER NOT NULL,
  nsrxm   TEXT NOT NULL,
  zzlxdm  TEXT NOT NULL,
  zzhm    TEXT NOT NULL,
  nsrsbh  TEXT NOT NULL,
  sdxmdm  TEXT NOT NULL,
  zspmDm  TEXT NOT NULL,
  sdqjq   TEXT NOT NULL,
  sdqjz   TEXT NOT NULL,
  sre     INTEGER NOT NULL,
  ynssde  INTEGER NOT NULL,
  sl1     INTEGER NOT NULL,
  ynse    INTEGER NOT NULL,
  ybtse   INTEGER NOT NULL,
  PRIMARY KEY (declaration_id, xh)
);

-- The levy entries of the collection certificate.
CREATE TABLE IF NOT EXISTS levy_entries (
  declaration_id INTEGER NOT NULL REFERENCES declarations(id) ON DELETE CASCADE,
  xh          INTEGER NOT NULL,
  zspmDm      TEXT NOT NULL,
  grsdssdxmDm TEXT NOT NULL,
  skssqq      TEXT NOT NULL,
  skssqz      TEXT NOT NULL,
  sl1         INTEGER NOT NULL,
  sre         INTEGER NOT NULL,
  ynssde      INTEGER NOT NULL,
  ynse        INTEGER NOT NULL,
  ybtse       INTEGER NOT NULL,
  kjskrc      INTEGER NOT NULL,
  zfsrrc      INTEGER NOT NULL,
  PRIMARY KEY (declaration_id, xh)
);

-- The outcome of each check, in the order they ran.
CREATE TABLE IF NOT EXISTS declaration_checks (
  declaration_id INTEGER NOT NULL REFERENCES declarations(id) ON DELETE CASCADE,
  seq     INTEGER NOT NULL,
  name    TEXT NOT NULL,
  ok      INTEGER NOT NULL,
  message TEXT NOT NULL,
  PRIMARY KEY (declaration_id, seq)
);

-- The next answer to a business code, used once.
CREATE TABLE IF NOT EXISTS next_answers (
  business_code TEXT PRIMARY KEY,
  result        INTEGER NOT NULL,
  message       TEXT NOT NULL,
  silent        INTEGER NOT NULL  -- 1: no answer at all (the link times out)
);

-- The feedback side ("6022", "6047"). What the next feedback reports for a
-- declaration, set through the control interface, used once.
CREATE TABLE IF NOT EXISTS verdicts (
  WYSBH   TEXT PRIMARY KEY,
  result  INTEGER NOT NULL,   -- the sfcg reported
  message TEXT NOT NULL
);

-- How the bureau treats a declaration's invalidation request when it comes:
-- "grant", "refuse" (with its message) or "lose" (as never received).
-- Without a rule a request is granted.
CREATE TABLE IF NOT EXISTS invalidation_rules (
  WYSBH     TEXT PRIMARY KEY,
  treatment TEXT NOT NULL,
  message   TEXT NOT NULL
);

-- The invalidation requests received, the latest per declaration.
CREATE TABLE IF NOT EXISTS invalidations (
  WYSBH       TEXT PRIMARY KEY,
  ZFPCH       TEXT NOT NULL,      -- the batch the answer must echo
  QSRQ        TEXT NOT NULL,
  ZZRQ        TEXT NOT NULL,
  treatment   TEXT NOT NULL,      -- "grant" or "refuse"
  message     TEXT NOT NULL,
  reported    INTEGER NOT NULL DEFAULT 0,  -- 1 once a feedback carried its zffk
  received_at TEXT NOT NULL
);

-- Deduction results per declaration, reported in kkfkbody (the latest one);
-- a payment request adds its outcome here the same way.
CREATE TABLE IF NOT EXISTS deductions (
  id      INTEGER PRIMARY KEY,
  WYSBH   TEXT NOT NULL,
  result  INTEGER NOT NULL,   -- the deduction flag sfcg
  due     INTEGER NOT NULL,   -- ykkhj, ten-thousandths
  paid    INTEGER NOT NULL,   -- ykje, ten-thousandths
  message TEXT NOT NULL,
  made_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS IX_deductions_WYSBH ON deductions (WYSBH, id);

-- Identification numbers assigned to taxpayers (document type as the bureau
-- codes it), sent once in a feedback (zrrxx).
CREATE TABLE IF NOT EXISTS assignments (
  id     INTEGER PRIMARY KEY,
  zzlx   TEXT NOT NULL,
  zzhm   TEXT NOT NULL,
  nsrsbh TEXT NOT NULL,
  sent   INTEGER NOT NULL DEFAULT 0
);

-- Every feedback package sent: its fresh digest and the verdict it carried.
CREATE TABLE IF NOT EXISTS feedback_packages (
  digest  TEXT PRIMARY KEY,
  WYSBH   TEXT NOT NULL,
  result  INTEGER NOT NULL,   -- the sfcg of its sbfkbody
  sent_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS IX_feedback_packages_WYSBH ON feedback_packages (WYSBH, sent_at);

-- The next answer to a business code broken in one way (used once).
CREATE TABLE IF NOT EXISTS broken_answers (
  business_code TEXT PRIMARY KEY,
  kind          TEXT NOT NULL
);

-- The levy voucher issued on an accepted declaration's owed tax ("6043"):
-- one per declaration, the same on every ask while it is unpaid.
CREATE TABLE IF NOT EXISTS owed_vouchers (
  declaration_id INTEGER PRIMARY KEY REFERENCES declarations(id) ON DELETE CASCADE,
  yzpzxh    TEXT NOT NULL UNIQUE,
  issued_at TEXT NOT NULL
);

-- The deductions made ("6044"), one per voucher: a voucher is never
-- deducted twice. Each outcome is also entered in `deductions` for the
-- declaration's feedback.
CREATE TABLE IF NOT EXISTS voucher_deductions (
  yzpzxh      TEXT PRIMARY KEY REFERENCES owed_vouchers(yzpzxh),
  dzsphm      TEXT NOT NULL UNIQUE,   -- the electronic tax receipt number
  amount      INTEGER NOT NULL,       -- ten-thousandths deducted
  sfxyh       TEXT NOT NULL,          -- the agreement deducted under
  deducted_at TEXT NOT NULL
);

-- The next reply form of a payment code ("6043", "6044"), used once:
-- "deduction-failed" (return code and message), "no-files", "no-head",
-- "unknown-voucher", "malformed".
CREATE TABLE IF NOT EXISTS payment_answers (
  business_code TEXT PRIMARY KEY,
  form          TEXT NOT NULL,
  return_code   TEXT NOT NULL,
  message       TEXT NOT NULL
);
