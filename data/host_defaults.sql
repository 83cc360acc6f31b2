-- The host's starting values, written by `kqhost init` when absent: the
-- withholding agent and the named settings. Existing rows are kept.

INSERT OR IGNORE INTO KJYWRXX (KJYWRID, KJYWRMC, NSRSBH, SWDJZH, DJXH, HYDM,
  SSHYBZ, DJZCLXDM, DWLSGXDM, ZGSWJGDM, ZGSWJGMC, ZGSWSKFJDM, SSGLYDM, FDDBRXM,
  JBRXM, BTFDWBH, DZBSZHH, BMSBMS, BMBH, BMMC, DQSSYF)
VALUES (1, '北京示例国际咨询有限公司', '911101087000000001', '110108700000001',
  '10111010800000001', '7240', 0, '159', '90', '11101080000', '北京市海淀区税务局',
  '11101080100', '11101080088', '王明', '李华', 'BT0001', 'DZ0001', 0, '', '', '');

-- Identifiers of the submission envelope.
INSERT OR IGNORE INTO XTSZ (MC, Z) VALUES ('DeclareChannelId', 'KQ01');
INSERT OR IGNORE INTO XTSZ (MC, Z) VALUES ('DeclareTransactionId', 'SB.GS.JWRYNDSB');
INSERT OR IGNORE INTO XTSZ (MC, Z) VALUES ('InvalidateChannelId', 'KQ01');
INSERT OR IGNORE INTO XTSZ (MC, Z) VALUES ('InvalidateTransactionId', 'SB.GS.SBZF');

-- The declaration files and their submission envelope: the TaxML
-- data namespace (NS), the XML Schema-instance namespace
-- (XSI), the envelope's service namespace, the fixed "dzqjbs" item
-- (yyyymmddhhnn), the envelope password (never logged) and the request
-- source identifier of a declaration's request parameters.
INSERT OR IGNORE INTO XTSZ (MC, Z) VALUES ('TaxMLNamespace', 'http://taxml.bureau.example/data/');
INSERT OR IGNORE INTO XTSZ (MC, Z) VALUES ('XsiNamespace', 'http://www.w3.org/2001/XMLSchema-instance');
INSERT OR IGNORE INTO XTSZ (MC, Z) VALUES ('ServiceNamespace', 'http://taxml.bureau.example/service/');
INSERT OR IGNORE INTO XTSZ (MC, Z) VALUES ('dzqjbs', '201101010000');
INSERT OR IGNORE INTO XTSZ (MC, Z) VALUES ('Password', '6913');
INSERT OR IGNORE INTO XTSZ (MC, Z) VALUES ('reqsource', 'KQ.GRSDS.KJXT');

-- The most bytes one extraction of an archive may write (100 MiB).
INSERT OR IGNORE INTO XTSZ (MC, Z) VALUES ('UnzipSizeLimit', '104857600');

-- The payer of a payment request: the tripartite (taxpayer, bank, treasury)
-- agreement number the bureau deducts under. The registration serial and the
-- tax office are the agent's (DJXH, ZGSWJGDM).
INSERT OR IGNORE INTO XTSZ (MC, Z) VALUES ('SFXYH', '3201000000001');
