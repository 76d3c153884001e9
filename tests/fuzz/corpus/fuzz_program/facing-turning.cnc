/ Facing and turning: squares the end of a 1 inch bar, then turns a 0.75 inch
/ diameter 1.25 long in three roughing passes and one finishing pass.
/ X is the radius, Z0 the face of the bar. Inch units.
G70    /Inch
G90    /Absolute Mode
G00 X0.55 Z0.05  / Clear of the bar
/ Face the end in two cuts of 0.01
G00 Z-0.01
G01 X0 F20
G00 Z0.05
G00 X0.55
G00 Z-0.02
G01 X0 F20
G00 Z0.05
/ Rough the diameter in steps of 0.03 on the radius
G00 X0.47
G01 Z-1.25 F50
G00 X0.5
Z0.05
X0.44
G01 Z-1.25
G00 X0.5
Z0.05
X0.41
G01 Z-1.25
G00 X0.5
Z0.05
/ Finishing pass to 0.75 diameter with the shoulder
G00 X0.375
G01 Z-1.25 F20
X0.5
G00 X0.55 Z0.05
/ Return Tool to Start
M25
M02
