/ Arc profile: a rounded end on a 1 inch bar. A 0.25 radius dome by centre
/ offsets (G75, I and K from the start point), a straight, and a 0.1 radius
/ fillet into a shoulder given by its radius R.
G70    /Inch
G90    /Absolute Mode
G75    /Multiple Quadrant Mode
G00 X0 Z0.05
G01 Z0 F20
G03 X0.25 Z-0.25 I0 K-0.25  / Dome
G01 Z-0.6
G02 X0.35 Z-0.7 R0.1  / Fillet
G01 X0.5
G00 X0.55
Z0.05
/ Return Tool to Start
M25
M02
