/ Subprogram call: three grooves 0.05 deep at 0.4 inch spacing, cut by one
/ label subprogram (#GROOVE) that each G25 call runs; M17 returns.
G70    /Inch
G90    /Absolute Mode
G00 X0.55 Z-0.3
G25 #GROOVE
G00 Z-0.7
G25 #GROOVE
G00 Z-1.1
G25 #GROOVE
G00 X0.55 Z0.05
/ Return Tool to Start
M25
M02
/ The groove: plunge, dwell a quarter second, back out
#GROOVE
G01 X0.45 F10
G04 D0.25
G00 X0.55
M17
