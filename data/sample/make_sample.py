# Writes the sample year (taxpayers.csv, wages.csv, bonus.csv) into OUT.
#   python3 make_sample.py PATH/TO/kqhost OUT
# The entered amounts are below; the computed columns of the returns (income
# with the employer's tax, exempt income, taxable income, rate, deduction,
# tax) are what the settlement module computes for them, so that the sample's
# settlement checks clean. One month of Søren Ødegaard is withheld 300 short.
import calendar, csv, json, os, subprocess, sys, shutil, tempfile
KQ = sys.argv[1]
OUT = sys.argv[2]
YEAR = 2013

people = [
  # nsrid, name, zzlx, zzhm, gj, lhsj, mode, base, extra
  dict(id="N1001", xm="Alice O'Brien", gj="840", zzhm="US5501234", lhsj="2010-08-15", mode=0,
       pay=dict(JNSDJNZF=32000), allow=dict(ZFBT=4000, HSBT=1200, XYF=300), bonus=(0, "201301", 120000)),
  dict(id="N1002", xm="김민준", gj="410", zzhm="M12345678", lhsj="2011-03-01", mode=1,
       pay=dict(JNSDJNZF=18000), allow=dict(ZFBT=3000, ZNJYF=2500), bonus=(1, "201302", 50000)),
  dict(id="N1003", xm="Nguyễn Thị Ánh", gj="704", zzhm="B7654321", lhsj="2012-05-20", mode=2,
       pay=dict(JNSDJNZF=22000), allow=dict(HSBT=800), fixed=1500),
  dict(id="N1004", xm="Hans Müller", gj="276", zzhm="C01X00T47", lhsj="2009-11-02", mode=3,
       pay=dict(JNSDJNZF=40000, JWSDJWZF=10000), allow=dict(ZFBT=6000, BQF=0), share=0.5, abroad=True),
  dict(id="N1005", xm="Jean-Luc D'Arcy", gj="250", zzhm="09AB12345", lhsj="2012-01-10", mode=0,
       pay=dict(JNSDJNZF=25000, JNSDJWZF=5000), allow=dict(TQF=2000), donation=("201312", 1000)),
  dict(id="N1006", xm="田中 博", gj="392", zzhm="TK1234567", lhsj="2008-04-01", mode=0,
       pay=dict(JNSDJNZF=28000), allow=dict(ZFBT=5000, YYPXF=600), bonus=(0, "201312", 36000)),
  dict(id="N1007", xm="Emily Watson", gj="826", zzhm="GB9988776", lhsj="2013-02-18", mode=1,
       pay=dict(JNSDJNZF=15000), allow=dict(CCBT=1500)),
  dict(id="N1008", xm="Søren Ødegaard", gj="208", zzhm="DK2468013", lhsj="2011-09-05", mode=0,
       pay=dict(JNSDJNZF=26000), allow=dict(YYPXF=1000, QTFY=400), short=("201306", 300)),
]

def months():
  return ["%d%02d" % (YEAR, m) for m in range(1, 13)]

def wage_rows(final=None):
  rows = []
  for p in people:
    for i, m in enumerate(months()):
      d = calendar.monthrange(YEAR, i + 1)[1]
      r = dict(NSRID=p["id"], SDYF=m, SKFDFS=p["mode"], FYKCBZ=4800, YXLZJZBL="2")
      # a raise in July
      factor = 1.1 if i >= 6 else 1.0
      for k, v in p["pay"].items(): r[k] = round(v * factor)
      for k, v in p["allow"].items(): r[k] = v
      if p.get("abroad"):
        r.update(JNJZTS=d - 6, JWGXTS=2, JWPXTS=1)
      else:
        r.update(JNJZTS=d)
      if "fixed" in p: r["GZFDSE"] = p["fixed"]
      if "share" in p: r["GZFDBL"] = p["share"]
      if "donation" in p and p["donation"][0] == m: r["SJJZE"] = p["donation"][1]
      if final: r.update(final[(p["id"], m)])
      rows.append(r)
  return rows

def bonus_rows(final=None):
  rows = []
  for p in people:
    if "bonus" not in p: continue
    mode, m, amount = p["bonus"]
    r = dict(NSRID=p["id"], SDYF=m, SKFDFS=mode, SRE=amount, JNSDJNZF=amount)
    if final: r.update(final[(p["id"], "bonus")])
    rows.append(r)
  return rows

def write(path, rows, restval=0):
  cols = []
  for r in rows:
    for k in r:
      if k not in cols: cols.append(k)
  with open(path, "w", newline="") as f:
    w = csv.DictWriter(f, fieldnames=cols, lineterminator="\n", restval=restval)
    w.writeheader()
    for r in rows: w.writerow(r)

def taxpayers(path):
  rows = []
  for p in people:
    rows.append(dict(NSRID=p["id"], XM=p["xm"], ZZLX="2", ZZHM=p["zzhm"], GJ=p["gj"], LHSJ=p["lhsj"], SFWJRY=1,
                     JNRZDWMC="北京示例国际咨询有限公司", JNRZDWBM="911101087000000001",
                     JNRZDWDZ="北京市海淀区中关村大街1号", JNRZDWYZBM="100080",
                     JWPQDWMC="Sample Consulting Group Inc.", JWPQDWDZ="1 Market Street, San Francisco",
                     JWZFFMC="Sample Consulting Group Inc.", JWZFFDZ="1 Market Street, San Francisco", JWZFFYZBM="94105"))
  rows.append(dict(NSRID="N1009", XM="王伟", ZZLX="1", ZZHM="110108198001010011", GJ="156", LHSJ="2005-06-01", SFWJRY=0))
  write(path, rows, "")

def kq(tmp, *args):
  cmd = [KQ, "--db", tmp + "/kq.db", "--work", tmp + "/work", "--month", "201403", "--json"] + list(args)
  r = subprocess.run(cmd, capture_output=True, text=True)
  if r.returncode not in (0, 1): raise SystemExit(" ".join(cmd) + "\n" + r.stdout + r.stderr)
  return json.loads(r.stdout) if r.stdout.strip() else None

def bootstrap(prior=None):
  tmp = tempfile.mkdtemp(prefix="kq-sample-")
  shutil.rmtree(tmp, ignore_errors=True); os.makedirs(tmp)
  taxpayers(tmp + "/taxpayers.csv"); write(tmp + "/wages.csv", wage_rows(prior)); write(tmp + "/bonus.csv", bonus_rows(prior))
  kq(tmp, "init")
  for kind in ("taxpayers", "wages", "bonus"): kq(tmp, "import", kind, tmp + "/%s.csv" % kind)
  gen = kq(tmp, "settle", "generate")
  final = {}
  for s in gen["summaries"]:
    wyid = s["WYID"]; nsrid = s["NSRID"]
    p = next(p for p in people if p["id"] == nsrid)
    if "bonus" in p:
      kq(tmp, "settle", "set", wyid, "bonus", "SKFDFS=%d" % p["bonus"][0])
    shown = kq(tmp, "settle", "show", wyid)
    for row in shown["rows"]:
      key = (nsrid, row["MXSDYF"]) if row["SDXM"] == "0101" else (nsrid, "bonus")
      ynse = float(row["YNSE"])
      vals = dict(MSSD=row["MSSD"], YNSSDE=row["YNSSDE"], SL=row["SL"], SSKCS=row["SSKCS"],
                  ZYKCJZE=row["ZYKCJZE"])
      if row["SDXM"] == "0101":
        vals.update(SRE=row["SRE"], SRE_JN=row["JNSD"], SRE_JW=row["JWSD"], JNGZTS=row["JNGZTS"], JWGZTS=row["JWGZTS"])
      withheld = ynse
      if "short" in p and p["short"][0] == row["MXSDYF"] and row["SDXM"] == "0101": withheld -= p["short"][1]
      vals.update(YNSE="%.2f" % withheld, SJYNSE="%.2f" % withheld)
      final[key] = vals
  return final

final = bootstrap()
final = bootstrap(final)  # the bonus takes the month's wage as it is finally stored
os.makedirs(OUT, exist_ok=True)
taxpayers(OUT + "/taxpayers.csv")
write(OUT + "/wages.csv", wage_rows(final))
write(OUT + "/bonus.csv", bonus_rows(final))
print("ok")
