-- The thread database of the threading wizard: one row per standard thread.
-- Built into threads.db at build time (tools/databases); edit this text, not the database.
--
-- Thread: the name shown in the wizard's list; a name that begins with "NPT" is a tapered pipe
--   thread, whose EffectiveThreadLength becomes the thread length and whose taper is 1.78 degrees.
-- Units: "Inches" or "Metric"; Diameter (basic major diameter) and Lead are in those units.
-- OrderGroup: first sort key of the list (1 UNC, 2 UNF, 3 NPT; 1 metric coarse, 2 metric fine).
--
-- Values: unified inch screw threads, coarse (UNC) and fine (UNF) series, #0 to 1-1/2 inch:
-- basic major diameter (#N = 0.060 + 0.013 N inch) and threads per inch of the unified standard
-- series (lead = 1 / threads per inch, to 6 decimals). ISO general purpose metric threads, M1 to
-- M36: the coarse pitch of each diameter and the usual fine pitches of the ISO selection.
-- NPT taper pipe threads 1/16 to 2 inch: outside diameter of the pipe, threads per inch and the
-- effective thread length L2 of the American pipe thread standard.

CREATE TABLE Threads (
  Thread TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
  Units TEXT NOT NULL COLLATE NOCASE,
  OrderGroup INTEGER NOT NULL,
  Diameter REAL NOT NULL,
  Lead REAL NOT NULL,
  EffectiveThreadLength REAL
);

-- Unified coarse (UNC)
INSERT INTO Threads VALUES ('#1-64 UNC', 'Inches', 1, 0.073, 0.015625, NULL);
INSERT INTO Threads VALUES ('#2-56 UNC', 'Inches', 1, 0.086, 0.017857, NULL);
INSERT INTO Threads VALUES ('#3-48 UNC', 'Inches', 1, 0.099, 0.020833, NULL);
INSERT INTO Threads VALUES ('#4-40 UNC', 'Inches', 1, 0.112, 0.025, NULL);
INSERT INTO Threads VALUES ('#5-40 UNC', 'Inches', 1, 0.125, 0.025, NULL);
INSERT INTO Threads VALUES ('#6-32 UNC', 'Inches', 1, 0.138, 0.03125, NULL);
INSERT INTO Threads VALUES ('#8-32 UNC', 'Inches', 1, 0.164, 0.03125, NULL);
INSERT INTO Threads VALUES ('#10-24 UNC', 'Inches', 1, 0.19, 0.041667, NULL);
INSERT INTO Threads VALUES ('#12-24 UNC', 'Inches', 1, 0.216, 0.041667, NULL);
INSERT INTO Threads VALUES ('1/4-20 UNC', 'Inches', 1, 0.25, 0.05, NULL);
INSERT INTO Threads VALUES ('5/16-18 UNC', 'Inches', 1, 0.3125, 0.055556, NULL);
INSERT INTO Threads VALUES ('3/8-16 UNC', 'Inches', 1, 0.375, 0.0625, NULL);
INSERT INTO Threads VALUES ('7/16-14 UNC', 'Inches', 1, 0.4375, 0.071429, NULL);
INSERT INTO Threads VALUES ('1/2-13 UNC', 'Inches', 1, 0.5, 0.076923, NULL);
INSERT INTO Threads VALUES ('9/16-12 UNC', 'Inches', 1, 0.5625, 0.083333, NULL);
INSERT INTO Threads VALUES ('5/8-11 UNC', 'Inches', 1, 0.625, 0.090909, NULL);
INSERT INTO Threads VALUES ('3/4-10 UNC', 'Inches', 1, 0.75, 0.1, NULL);
INSERT INTO Threads VALUES ('7/8-9 UNC', 'Inches', 1, 0.875, 0.111111, NULL);
INSERT INTO Threads VALUES ('1-8 UNC', 'Inches', 1, 1, 0.125, NULL);
INSERT INTO Threads VALUES ('1-1/8-7 UNC', 'Inches', 1, 1.125, 0.142857, NULL);
INSERT INTO Threads VALUES ('1-1/4-7 UNC', 'Inches', 1, 1.25, 0.142857, NULL);
INSERT INTO Threads VALUES ('1-3/8-6 UNC', 'Inches', 1, 1.375, 0.166667, NULL);
INSERT INTO Threads VALUES ('1-1/2-6 UNC', 'Inches', 1, 1.5, 0.166667, NULL);

-- Unified fine (UNF)
INSERT INTO Threads VALUES ('#0-80 UNF', 'Inches', 2, 0.06, 0.0125, NULL);
INSERT INTO Threads VALUES ('#1-72 UNF', 'Inches', 2, 0.073, 0.013889, NULL);
INSERT INTO Threads VALUES ('#2-64 UNF', 'Inches', 2, 0.086, 0.015625, NULL);
INSERT INTO Threads VALUES ('#3-56 UNF', 'Inches', 2, 0.099, 0.017857, NULL);
INSERT INTO Threads VALUES ('#4-48 UNF', 'Inches', 2, 0.112, 0.020833, NULL);
INSERT INTO Threads VALUES ('#5-44 UNF', 'Inches', 2, 0.125, 0.022727, NULL);
INSERT INTO Threads VALUES ('#6-40 UNF', 'Inches', 2, 0.138, 0.025, NULL);
INSERT INTO Threads VALUES ('#8-36 UNF', 'Inches', 2, 0.164, 0.027778, NULL);
INSERT INTO Threads VALUES ('#10-32 UNF', 'Inches', 2, 0.19, 0.03125, NULL);
INSERT INTO Threads VALUES ('#12-28 UNF', 'Inches', 2, 0.216, 0.035714, NULL);
INSERT INTO Threads VALUES ('1/4-28 UNF', 'Inches', 2, 0.25, 0.035714, NULL);
INSERT INTO Threads VALUES ('5/16-24 UNF', 'Inches', 2, 0.3125, 0.041667, NULL);
INSERT INTO Threads VALUES ('3/8-24 UNF', 'Inches', 2, 0.375, 0.041667, NULL);
INSERT INTO Threads VALUES ('7/16-20 UNF', 'Inches', 2, 0.4375, 0.05, NULL);
INSERT INTO Threads VALUES ('1/2-20 UNF', 'Inches', 2, 0.5, 0.05, NULL);
INSERT INTO Threads VALUES ('9/16-18 UNF', 'Inches', 2, 0.5625, 0.055556, NULL);
INSERT INTO Threads VALUES ('5/8-18 UNF', 'Inches', 2, 0.625, 0.055556, NULL);
INSERT INTO Threads VALUES ('3/4-16 UNF', 'Inches', 2, 0.75, 0.0625, NULL);
INSERT INTO Threads VALUES ('7/8-14 UNF', 'Inches', 2, 0.875, 0.071429, NULL);
INSERT INTO Threads VALUES ('1-12 UNF', 'Inches', 2, 1, 0.083333, NULL);
INSERT INTO Threads VALUES ('1-1/8-12 UNF', 'Inches', 2, 1.125, 0.083333, NULL);
INSERT INTO Threads VALUES ('1-1/4-12 UNF', 'Inches', 2, 1.25, 0.083333, NULL);
INSERT INTO Threads VALUES ('1-3/8-12 UNF', 'Inches', 2, 1.375, 0.083333, NULL);
INSERT INTO Threads VALUES ('1-1/2-12 UNF', 'Inches', 2, 1.5, 0.083333, NULL);

-- Taper pipe threads (NPT): pipe outside diameter, lead, effective thread length L2
INSERT INTO Threads VALUES ('NPT 1/16-27', 'Inches', 3, 0.3125, 0.037037, 0.2611);
INSERT INTO Threads VALUES ('NPT 1/8-27', 'Inches', 3, 0.405, 0.037037, 0.2639);
INSERT INTO Threads VALUES ('NPT 1/4-18', 'Inches', 3, 0.54, 0.055556, 0.4018);
INSERT INTO Threads VALUES ('NPT 3/8-18', 'Inches', 3, 0.675, 0.055556, 0.4078);
INSERT INTO Threads VALUES ('NPT 1/2-14', 'Inches', 3, 0.84, 0.071429, 0.5337);
INSERT INTO Threads VALUES ('NPT 3/4-14', 'Inches', 3, 1.05, 0.071429, 0.5457);
INSERT INTO Threads VALUES ('NPT 1-11.5', 'Inches', 3, 1.315, 0.086957, 0.6828);
INSERT INTO Threads VALUES ('NPT 1-1/4-11.5', 'Inches', 3, 1.66, 0.086957, 0.7068);
INSERT INTO Threads VALUES ('NPT 1-1/2-11.5', 'Inches', 3, 1.9, 0.086957, 0.7235);
INSERT INTO Threads VALUES ('NPT 2-11.5', 'Inches', 3, 2.375, 0.086957, 0.7565);

-- ISO metric coarse
INSERT INTO Threads VALUES ('M1 x 0.25', 'Metric', 1, 1, 0.25, NULL);
INSERT INTO Threads VALUES ('M1.2 x 0.25', 'Metric', 1, 1.2, 0.25, NULL);
INSERT INTO Threads VALUES ('M1.4 x 0.3', 'Metric', 1, 1.4, 0.3, NULL);
INSERT INTO Threads VALUES ('M1.6 x 0.35', 'Metric', 1, 1.6, 0.35, NULL);
INSERT INTO Threads VALUES ('M1.8 x 0.35', 'Metric', 1, 1.8, 0.35, NULL);
INSERT INTO Threads VALUES ('M2 x 0.4', 'Metric', 1, 2, 0.4, NULL);
INSERT INTO Threads VALUES ('M2.2 x 0.45', 'Metric', 1, 2.2, 0.45, NULL);
INSERT INTO Threads VALUES ('M2.5 x 0.45', 'Metric', 1, 2.5, 0.45, NULL);
INSERT INTO Threads VALUES ('M3 x 0.5', 'Metric', 1, 3, 0.5, NULL);
INSERT INTO Threads VALUES ('M3.5 x 0.6', 'Metric', 1, 3.5, 0.6, NULL);
INSERT INTO Threads VALUES ('M4 x 0.7', 'Metric', 1, 4, 0.7, NULL);
INSERT INTO Threads VALUES ('M4.5 x 0.75', 'Metric', 1, 4.5, 0.75, NULL);
INSERT INTO Threads VALUES ('M5 x 0.8', 'Metric', 1, 5, 0.8, NULL);
INSERT INTO Threads VALUES ('M6 x 1', 'Metric', 1, 6, 1, NULL);
INSERT INTO Threads VALUES ('M7 x 1', 'Metric', 1, 7, 1, NULL);
INSERT INTO Threads VALUES ('M8 x 1.25', 'Metric', 1, 8, 1.25, NULL);
INSERT INTO Threads VALUES ('M10 x 1.5', 'Metric', 1, 10, 1.5, NULL);
INSERT INTO Threads VALUES ('M12 x 1.75', 'Metric', 1, 12, 1.75, NULL);
INSERT INTO Threads VALUES ('M14 x 2', 'Metric', 1, 14, 2, NULL);
INSERT INTO Threads VALUES ('M16 x 2', 'Metric', 1, 16, 2, NULL);
INSERT INTO Threads VALUES ('M18 x 2.5', 'Metric', 1, 18, 2.5, NULL);
INSERT INTO Threads VALUES ('M20 x 2.5', 'Metric', 1, 20, 2.5, NULL);
INSERT INTO Threads VALUES ('M22 x 2.5', 'Metric', 1, 22, 2.5, NULL);
INSERT INTO Threads VALUES ('M24 x 3', 'Metric', 1, 24, 3, NULL);
INSERT INTO Threads VALUES ('M27 x 3', 'Metric', 1, 27, 3, NULL);
INSERT INTO Threads VALUES ('M30 x 3.5', 'Metric', 1, 30, 3.5, NULL);
INSERT INTO Threads VALUES ('M33 x 3.5', 'Metric', 1, 33, 3.5, NULL);
INSERT INTO Threads VALUES ('M36 x 4', 'Metric', 1, 36, 4, NULL);

-- ISO metric fine
INSERT INTO Threads VALUES ('M1 x 0.2 Fine', 'Metric', 2, 1, 0.2, NULL);
INSERT INTO Threads VALUES ('M1.2 x 0.2 Fine', 'Metric', 2, 1.2, 0.2, NULL);
INSERT INTO Threads VALUES ('M1.4 x 0.2 Fine', 'Metric', 2, 1.4, 0.2, NULL);
INSERT INTO Threads VALUES ('M1.6 x 0.2 Fine', 'Metric', 2, 1.6, 0.2, NULL);
INSERT INTO Threads VALUES ('M1.8 x 0.2 Fine', 'Metric', 2, 1.8, 0.2, NULL);
INSERT INTO Threads VALUES ('M2 x 0.25 Fine', 'Metric', 2, 2, 0.25, NULL);
INSERT INTO Threads VALUES ('M2.2 x 0.25 Fine', 'Metric', 2, 2.2, 0.25, NULL);
INSERT INTO Threads VALUES ('M2.5 x 0.35 Fine', 'Metric', 2, 2.5, 0.35, NULL);
INSERT INTO Threads VALUES ('M3 x 0.35 Fine', 'Metric', 2, 3, 0.35, NULL);
INSERT INTO Threads VALUES ('M3.5 x 0.35 Fine', 'Metric', 2, 3.5, 0.35, NULL);
INSERT INTO Threads VALUES ('M4 x 0.5 Fine', 'Metric', 2, 4, 0.5, NULL);
INSERT INTO Threads VALUES ('M4.5 x 0.5 Fine', 'Metric', 2, 4.5, 0.5, NULL);
INSERT INTO Threads VALUES ('M5 x 0.5 Fine', 'Metric', 2, 5, 0.5, NULL);
INSERT INTO Threads VALUES ('M6 x 0.75 Fine', 'Metric', 2, 6, 0.75, NULL);
INSERT INTO Threads VALUES ('M7 x 0.75 Fine', 'Metric', 2, 7, 0.75, NULL);
INSERT INTO Threads VALUES ('M8 x 1 Fine', 'Metric', 2, 8, 1, NULL);
INSERT INTO Threads VALUES ('M10 x 1.25 Fine', 'Metric', 2, 10, 1.25, NULL);
INSERT INTO Threads VALUES ('M10 x 1 Fine', 'Metric', 2, 10, 1, NULL);
INSERT INTO Threads VALUES ('M12 x 1.5 Fine', 'Metric', 2, 12, 1.5, NULL);
INSERT INTO Threads VALUES ('M12 x 1.25 Fine', 'Metric', 2, 12, 1.25, NULL);
INSERT INTO Threads VALUES ('M14 x 1.5 Fine', 'Metric', 2, 14, 1.5, NULL);
INSERT INTO Threads VALUES ('M16 x 1.5 Fine', 'Metric', 2, 16, 1.5, NULL);
INSERT INTO Threads VALUES ('M18 x 1.5 Fine', 'Metric', 2, 18, 1.5, NULL);
INSERT INTO Threads VALUES ('M18 x 2 Fine', 'Metric', 2, 18, 2, NULL);
INSERT INTO Threads VALUES ('M20 x 1.5 Fine', 'Metric', 2, 20, 1.5, NULL);
INSERT INTO Threads VALUES ('M20 x 2 Fine', 'Metric', 2, 20, 2, NULL);
INSERT INTO Threads VALUES ('M22 x 1.5 Fine', 'Metric', 2, 22, 1.5, NULL);
INSERT INTO Threads VALUES ('M22 x 2 Fine', 'Metric', 2, 22, 2, NULL);
INSERT INTO Threads VALUES ('M24 x 2 Fine', 'Metric', 2, 24, 2, NULL);
INSERT INTO Threads VALUES ('M27 x 2 Fine', 'Metric', 2, 27, 2, NULL);
INSERT INTO Threads VALUES ('M30 x 2 Fine', 'Metric', 2, 30, 2, NULL);
INSERT INTO Threads VALUES ('M33 x 2 Fine', 'Metric', 2, 33, 2, NULL);
INSERT INTO Threads VALUES ('M36 x 3 Fine', 'Metric', 2, 36, 3, NULL);
