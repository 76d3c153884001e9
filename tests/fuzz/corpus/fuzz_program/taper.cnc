/ Taper: turns a 10 degree taper (on the side) from 0.6 to 0.8 inch
/ diameter over 0.567 long, roughing with incremental cuts, then the finished line.
G70    /Inch
G90    /Absolute Mode
G00 X0.55 Z0.05  / Move to initial cutting position
/ Rough the taper in three layers
G00 X0.46
G01 Z-0.567 F50
G00 X0.5
Z0.05
X0.42
G01 Z-0.34
G00 X0.5
Z0.05
X0.36
G01 Z-0.115
G00 X0.5
Z0.05
/ Perform final pass
G00 X0.3 Z0.05
G01 Z0 F20
G01 X0.4 Z-0.567
G01 X0.5
G00 X0.55 Z0.05
/ Return Tool to Start
M25
M02
