-- The materials database of the speeds and feeds calculator. Built into speedsfeeds.db at build
-- time (tools/databases); edit this text, not the database.
--
-- SAMPLE DATA. The rows below are a small illustrative sample of workpiece and tool materials,
-- rounded from the general starting values that machining handbooks publish for turning. They
-- are suggestions only: take real values from a machining handbook or the tool maker's data.
--
-- MaterialCategory: the categories; Turning = 1 offers a category in the calculator; Table Name
--   names the table that holds the category's materials.
-- A material table: Material; optional Hardness (Brinell, as text) and Material Condition (a code
--   of MaterialCodes); per tool material T: Tool_T (cutting speed, surface feet a minute; above 0
--   when T suits the row), FeedMin_T and FeedMax_T (feed, thousandths of an inch a revolution).
-- MaterialCodes: the wording the calculator shows for a condition code.

CREATE TABLE About (Note TEXT);
INSERT INTO About VALUES ('Sample cutting data for demonstration, rounded from published handbook starting values. Not a reference: check a machining handbook or the tool maker''s data.');

CREATE TABLE MaterialCategory (
  "Material Category" TEXT NOT NULL COLLATE NOCASE,
  Turning INTEGER NOT NULL,
  "Table Name" TEXT NOT NULL
);
INSERT INTO MaterialCategory VALUES ('Carbon and Alloy Steels (sample)', 1, 'Steels');
INSERT INTO MaterialCategory VALUES ('Aluminium Alloys (sample)', 1, 'AluminiumAlloys');
INSERT INTO MaterialCategory VALUES ('Plastics (sample)', 1, 'Plastics');
INSERT INTO MaterialCategory VALUES ('Cast Irons, drilling only (sample)', 0, 'CastIrons');

CREATE TABLE MaterialCodes (
  ConditionCode TEXT NOT NULL COLLATE NOCASE,
  Description TEXT NOT NULL COLLATE NOCASE
);
INSERT INTO MaterialCodes VALUES ('HR', 'Hot Rolled');
INSERT INTO MaterialCodes VALUES ('CD', 'Cold Drawn');
INSERT INTO MaterialCodes VALUES ('A', 'Annealed');
INSERT INTO MaterialCodes VALUES ('QT', 'Quenched and Tempered');
INSERT INTO MaterialCodes VALUES ('T6', 'Solution Treated and Aged');

-- Steels: hardness and condition.
CREATE TABLE Steels (
  Material TEXT COLLATE NOCASE, Hardness TEXT COLLATE NOCASE, "Material Condition" TEXT COLLATE NOCASE,
  Tool_HSS REAL, FeedMin_HSS INTEGER, FeedMax_HSS INTEGER,
  Tool_Carbide REAL, FeedMin_Carbide INTEGER, FeedMax_Carbide INTEGER
);
INSERT INTO Steels VALUES ('1018 Low Carbon Steel', '125-175', 'HR', 130, 4, 10, 550, 7, 20);
INSERT INTO Steels VALUES ('1018 Low Carbon Steel', '175-225', 'CD', 115, 4, 10, 500, 7, 20);
INSERT INTO Steels VALUES ('1045 Medium Carbon Steel', '175-225', 'HR', 95, 4, 10, 450, 7, 18);
INSERT INTO Steels VALUES ('1045 Medium Carbon Steel', '225-275', 'QT', 75, 4, 8, 375, 7, 15);
INSERT INTO Steels VALUES ('4140 Alloy Steel', '175-225', 'A', 85, 4, 10, 425, 7, 18);
INSERT INTO Steels VALUES ('4140 Alloy Steel', '275-325', 'QT', 60, 4, 8, 325, 7, 15);
INSERT INTO Steels VALUES ('12L14 Free Machining Steel', '150-200', 'CD', 160, 8, 8, 700, 10, 20);

-- Aluminium: no hardness column; conditions by temper.
CREATE TABLE AluminiumAlloys (
  Material TEXT COLLATE NOCASE, "Material Condition" TEXT COLLATE NOCASE,
  Tool_HSS REAL, FeedMin_HSS INTEGER, FeedMax_HSS INTEGER,
  Tool_Carbide REAL, FeedMin_Carbide INTEGER, FeedMax_Carbide INTEGER
);
INSERT INTO AluminiumAlloys VALUES ('6061 Aluminium', 'T6', 600, 7, 20, 1500, 7, 20);
INSERT INTO AluminiumAlloys VALUES ('2024 Aluminium', 'T6', 500, 7, 15, 1200, 7, 20);
INSERT INTO AluminiumAlloys VALUES ('7075 Aluminium', 'T6', 450, 7, 15, 1100, 7, 15);

-- Plastics: neither hardness nor condition; HSS only for acrylic.
CREATE TABLE Plastics (
  Material TEXT COLLATE NOCASE, "Material Condition" TEXT COLLATE NOCASE,
  Tool_HSS REAL, FeedMin_HSS INTEGER, FeedMax_HSS INTEGER,
  Tool_Carbide REAL, FeedMin_Carbide INTEGER, FeedMax_Carbide INTEGER
);
INSERT INTO Plastics VALUES ('Acetal (POM)', NULL, 500, 5, 15, 800, 5, 15);
INSERT INTO Plastics VALUES ('Nylon 6/6', NULL, 400, 5, 15, 700, 5, 15);
INSERT INTO Plastics VALUES ('Acrylic (PMMA)', NULL, 300, 3, 8, 0, 0, 0);

CREATE TABLE CastIrons (
  Material TEXT COLLATE NOCASE, Hardness TEXT COLLATE NOCASE,
  Tool_HSS REAL, FeedMin_HSS INTEGER, FeedMax_HSS INTEGER
);
INSERT INTO CastIrons VALUES ('Grey Cast Iron', '190-220', 80, 4, 10);
